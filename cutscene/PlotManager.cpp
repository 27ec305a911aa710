/*
 * Runs a task as a coroutine that waits on flags set by other objects. StartNewPlot takes the
 * camera and bar and starts ActionLoop, which hands each action to StartNewAction and polls every
 * frame until it is done. Handlers answer through FinishOneCondition, which closes one condition
 * per report. After the last action DealNewPlotFinish returns the camera, saves and shows the bar,
 * while CancelAllStep leaves without saving. The progress flags are static, so they outlive the
 * object and have to be put back to rest.
 */
#include "cutscene/PlotManager.h"

#include <algorithm>

#include "castle/camera/CameraControl.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "cutscene/PlotCameraManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/components.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PlotManager);

void PlotManager::OnWake() {
    SceneSingleton::OnWake();
    isPlotFinish = true;
}

void PlotManager::OnStart() {
    // Resets what an earlier scene may have left in the static flags, before a developer build can
    // start.
    isStepFinished = isPlotFinish = delayTimeFinish = true;
    // A developer build replaces every other cutscene of the run, the first-launch one included.
    if (TestConfig::active && TestConfig::devBuild) StartRoutine(DeveloperBuild(*TestConfig::devBuild));
}

// Only the registered instance resets the shared flags, so destroying another copy does not
// disturb a running cutscene. The comparison comes before the base call because it needs
// Instance() to still name this object.
void PlotManager::OnDestroy() {
    // Outside the castle nothing plays.
    if (Instance() == this) ResetForTests();
    SceneSingleton::OnDestroy();
}

// Whether the castle's camera shows that world point now.
static bool OnScreen(host::Vec3 world) {
    const host::Camera* camera = host::Camera::Main();
    // Without a camera the point counts as visible, so no camera move is requested.
    if (!camera) return true;
    const host::Vec3 at = camera->WorldToScreen(world);
    // The edges count as visible: in a 1920 by 1080 view, (1920, 0) is on screen and (-1, 500) is
    // not.
    return at.x >= 0 && at.y >= 0 && at.x <= static_cast<float>(camera->pixelWidth()) &&
           at.y <= static_cast<float>(camera->pixelHeight());
}

host::Routine PlotManager::DeveloperBuild(TestConfig::DevBuild part) {
    co_await host::Seconds(2.0);
    // As from a closed task dialog: the gift or bank dialog of a developer run may be open.
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
    co_await host::Seconds(0.5);  // the bar's close-all wait has slid its buttons back by now
    auto action = std::make_shared<CDAction>();
    action->buildConfig.isSet = true;
    action->buildConfig.roomID = part.room;
    action->buildConfig.itemID = part.item;
    action->buildConfig.stageID = part.stage;
    action->buildConfig.delayTime = 0;
    // Only a build that asks for a style brings its item into view: for the others the aid moves
    // the camera there while the build plays, as a chapter's cutscene would.
    CastleManager* castle = CastleManager::Instance();
    // An item that asks for a style is skipped here at stage 0, but gets the camera move at stage
    // 2 if it is off screen.
    if (ItemAnim* item = castle ? castle->GetItem(part.room, part.item) : nullptr)
        if ((!item->JudgeIsSelectItem() || part.stage > 0) && !OnScreen(item->object().position()))
            if (auto* facade = CameraControl::Instance(); facade && facade->camera3D)
                facade->BuildControlMoveToPosition(item->object().position(), 1.0f);
    auto task = std::make_shared<Task>();
    task->actions.push_back(std::move(action));
    DebugUtils::Log(DebugType::Plot, "developer build: room " + std::to_string(part.room) + " item " +
                                         std::to_string(part.item) + " stage " + std::to_string(part.stage));
    // Has to stay the last statement: StartNewPlot stops all routines of this object, this one
    // among them.
    StartNewPlot(std::move(task));
}

void PlotManager::StartPlot(int plotID) {
    DebugUtils::Log(DebugType::Plot, "StartPlot " + std::to_string(plotID) + ": step-string cutscenes are not played yet");
}

void PlotManager::StartNewPlot(std::shared_ptr<Task> task) {
    // Ends a loop still running, since two of them would write the same step and flags.
    StopAllRoutines();
    currTaskPlot = std::move(task);
    // Collected before playing, because UnlockItem books from this list at the end. A null task
    // leaves it empty and goes straight to the finish.
    unlockItemID.clear();
    if (currTaskPlot)
        for (const auto& a : currTaskPlot->actions)
            if (a && a->buildConfig.isSet) unlockItemID.push_back({a->buildConfig.roomID, a->buildConfig.itemID});
    if (auto* camera = PlotCameraManager::Instance()) camera->LockCamera();
    if (auto* bar = CastleSceneUIManager::Instance()) bar->HideAllBtn();
    StartRoutine(ActionLoop());
}

host::Routine PlotManager::ActionLoop() {
    isPlotFinish = false;
    const std::size_t count = currTaskPlot ? currTaskPlot->actions.size() : 0;
    for (std::size_t index = 0; index < count; ++index) {
        // Counts from 1, since 0 means no action runs. It is set before the action starts because
        // the handler receives it and reports are compared with it.
        currStep = static_cast<int>(index) + 1;
        // If the action ends inside this call, the wait below is skipped without losing a frame.
        StartNewAction(currTaskPlot->actions[index]);
        while (!(isStepFinished && delayTimeFinish)) co_await host::NextFrame();
        if (auto* facade = CameraControl::Instance()) facade->UnlockToRole();
        DebugUtils::Log(DebugType::Plot, "PlotStepFinish");
    }
    DealNewPlotFinish();
}

void PlotManager::StartNewAction(const std::shared_ptr<CDAction>& action) {
    currPlotAction = action;
    stepFinishCondition.clear();
    isStepFinished = false;
    if (action && action->buildConfig.isSet) {
        // The condition is open before the handler is called, so even an immediate report finds an
        // entry to close.
        stepFinishCondition.push_back(false);
        if (auto* handler = PlotItemAniManager::Instance()) handler->StartItemAnimAction(action->buildConfig, currStep);
        else FinishOneCondition(currStep);  // no build handler in this scene: nothing would report
        return;
    }
    // An action without a part it can play ends at once.
    isStepFinished = true;
}

void PlotManager::FinishOneCondition(int step) {
    // A late report for step 1 is dropped while step 2 runs; -1 matches whatever step is current.
    if (step != -1 && step != currStep) return;
    DebugUtils::Log(DebugType::Plot, "FinishOneCondition");
    if (isStepFinished) return;
    // Conditions are anonymous: a report closes the first open one, whichever part sent it. With a
    // single build part, {false} becomes {true} and the step is done.
    auto open = std::find(stepFinishCondition.begin(), stepFinishCondition.end(), false);
    if (open != stepFinishCondition.end()) *open = true;
    isStepFinished = std::all_of(stepFinishCondition.begin(), stepFinishCondition.end(), [](bool b) { return b; });
}

void PlotManager::PlotInsertRoleAction() {
    // The character part comes with the cutscene work; no action carries one yet.
}

bool PlotManager::JudgeIsSelectItem(const CDAction& action) {
    if (!action.buildConfig.isSet) return false;
    auto* castle = CastleManager::Instance();
    ItemAnim* item = castle ? castle->GetItem(action.buildConfig.roomID, action.buildConfig.itemID) : nullptr;
    return item && item->JudgeIsSelectItem();
}

void PlotManager::DealUnFinishstep() {
    if (currStep <= 0) return;
    stepFinishCondition.clear();
    DebugUtils::Log(DebugType::Plot, "skipAllStep CurrentStep " + std::to_string(currStep));
    const auto& action = currPlotAction;
    if (action && action->buildConfig.isSet)
        if (auto* handler = PlotItemAniManager::Instance()) {
            // Marked finished before the animations stop, so a report triggered by stopping them
            // is ignored by FinishStep.
            handler->isStepFinished = true;
            if (handler->currItemAnim) handler->currItemAnim->StopAllAni();
        }
}

void PlotManager::CancelAllStep() {
    if (auto* facade = CameraControl::Instance()) facade->UnlockToBrisenne();
    if (auto* camera = PlotCameraManager::Instance()) camera->UnlockCamera();
    // Must run before currStep is cleared, as it does nothing at step 0.
    DealUnFinishstep();
    // Ends ActionLoop in its wait, so DealNewPlotFinish, and with it the save, is not reached.
    StopAllRoutines();
    currStep = 0;
    isStepFinished = true;
    isPlotFinish = true;
}

void PlotManager::UnlockItem() {
    // In cinema mode neither the items nor the save are touched.
    if (TestConfig::active && TestConfig::cinemaMode) return;
    auto& data = UserDataManager::Instance();
    auto* castle = CastleManager::Instance();
    for (const auto& at : unlockItemID) {
        ItemAnim* item = castle ? castle->GetItem(at.roomIndex, at.itemIndex) : nullptr;
        if (!item) continue;
        // -1 stands for no style chosen and becomes 0; a chosen style such as 2 is kept.
        if (item->selectImage == -1) item->selectImage = 0;
        // Booked under the item's own roomID and itemID, while the lookup above used the positions
        // from the build part.
        data.AddUnlockItemInfo(item->roomID, item->itemID, item->selectImage);
    }
    // One save after the loop covers all items; it also runs when the list is empty.
    data.Save();
}

void PlotManager::DealNewPlotFinish() {
    DebugUtils::Log(DebugType::Plot, "newPlotFinish");
    // The flags go to rest first, so code reached by the calls below already sees no cutscene
    // running.
    currStep = 0;
    isPlotFinish = true;
    if (auto* camera = PlotCameraManager::Instance()) camera->UnlockCamera();
    if (auto* facade = CameraControl::Instance()) facade->UnlockToRole();
    UnlockItem();
    if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowAllBtn();
}

}  // namespace fh
