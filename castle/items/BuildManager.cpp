/*
 * Runs one build step at a time as a routine that waits on two flags. StartBuild takes the item
 * and resets the flags, and BuildRoutine waits for the camera, opens the picker, waits for the
 * choice and closes the step. MoveFinish and SelectFinish are the outside signals that raise the
 * flags. The table read on waking plays no part in this and only serves GetAnimItemInfo.
 */
#include "castle/items/BuildManager.h"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "castle/camera/CameraControl.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/config/ContentPath.h"
#include "core/config/TableRows.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BuildManager);

BuildConfigDataList BuildManager::ParseConfig(const nlohmann::json& root, const std::string& source) {
    BuildConfigDataList list;
    std::vector<TableRow> table;
    if (!TableRowsOf(root, source, table)) return list;
    for (const auto& [r, where] : table) {
        BuildConfigData row;
        ReadRowInt(*r, "ID", row.ID, where);
        ReadRowInt(*r, "ItemID", row.ItemID, where);
        ReadRowString(*r, "CameraPositon", row.CameraPositon, where);
        ReadRowString(*r, "CameraMoveTime", row.CameraMoveTime, where);
        list.data.push_back(std::move(row));
    }
    return list;
}

void BuildManager::OnWake() {
    SceneSingleton::OnWake();
    isStepFinished = true;
    buildConfig.clear();
    // Without the file the table stays empty, and GetAnimItemInfo answers -1 for every text.
    if (!host::Resources::Exists(kConfigPath)) return;
    if (auto doc = host::Resources::LoadJson(kConfigPath)) buildConfig = ParseConfig(*doc, ContentPath(kConfigPath)).data;
}

void BuildManager::StartBuild(host::Object& tempTransform) {
    // Tested before any state changes, so a wrong object leaves a running step untouched.
    ItemAnim* item = tempTransform.Get<ItemAnim>();
    if (!item) {
        DebugUtils::ContentError(tempTransform.Path(), "a build step for an object that is no castle item");
        return;
    }
    StopAllRoutines();  // a step left waiting by a cancelled cutscene starts over
    currItemSelect = item->ref<ItemAnim>();
    // The step must count as running, with both waits reset, before the camera is asked to move:
    // MoveFinish is ignored while isStepFinished is true, and a reset after the request could wipe
    // out an early signal.
    isStepFinished = false;
    isCameraMoveFinish = false;
    isSelectStepFinish = false;
    if (item->cameraPositon == 0 || item->cameraPositon == 2) {
        isCameraMoveFinish = true;
    } else if (CameraControl* facade = CameraControl::Instance(); facade && facade->camera3D) {
        // Nothing else starts the camera's build move: the item brings itself into view, and the
        // end of that move releases the wait below.
        facade->BuildControlMoveToPosition(tempTransform.position(), item->cameraMoveTime);
    } else {
        isCameraMoveFinish = true;  // no castle camera to wait for
    }
    StartRoutine(BuildRoutine());
}

host::Routine BuildManager::BuildRoutine() {
    while (!isCameraMoveFinish) co_await host::NextFrame();
    CastleSceneUIManager* bar = CastleSceneUIManager::Instance();
    // The item is tested again here because it may have gone while the routine waited for the
    // camera.
    if (bar && currItemSelect) {
        bar->object().SetActive(true);
        bar->ShowChangeItemUI(currItemSelect->object(), true);
    }
    while (!isSelectStepFinish) co_await host::NextFrame();
    FinishStep();
    co_return;
}

void BuildManager::MoveFinish() {
    if (!isStepFinished) isCameraMoveFinish = true;
}

void BuildManager::SelectFinish() {
    if (!isStepFinished) isSelectStepFinish = true;
}

void BuildManager::FinishStep() {
    if (isStepFinished) return;
    // Set before the item is told, so a call that comes back here from FinishBuild returns at the
    // test above.
    isStepFinished = true;
    if (currItemSelect) currItemSelect->FinishBuild();
}

int BuildManager::GetAnimItemInfo(const std::string& itemAniID) const {
    // The first whole number in the text ("12", "Item_12").
    std::size_t from = 0;
    while (from < itemAniID.size() && !std::isdigit(static_cast<unsigned char>(itemAniID[from]))) ++from;
    // A minus directly before the digits belongs to the number: "Item-12" looks up -12, "Item_12"
    // looks up 12.
    if (from > 0 && itemAniID[from - 1] == '-') --from;
    int id = 0;
    const char* begin = itemAniID.data() + from;
    auto [end, ec] = std::from_chars(begin, itemAniID.data() + itemAniID.size(), id);
    // Covers a text without digits, where the parse starts at the end of the string, and a number
    // too large for int.
    if (ec != std::errc() || end == begin) return -1;
    int found = -1;
    // The search runs through to the end: if ID 5 appears with ItemID 7 and later with 9, the
    // answer is 9.
    for (const auto& row : buildConfig)
        if (row.ID == id) found = row.ItemID;
    return found;
}

}  // namespace fh
