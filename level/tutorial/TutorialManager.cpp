/*
 * Puts up tutorial overlays as children of the manager and closes them again, keeping the save's
 * progress in step. Which overlay appears depends on the saved stage or on the newest level. Show
 * names the overlay after its kind, and FinishTutorial reads that name back to choose the next
 * stage, so the names are part of the logic.
 */
#include "level/tutorial/TutorialManager.h"

#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TutorialManager);

namespace {
constexpr int kBoosterOverlays = 3;  // area bomb, colour bomb, double bee
}

host::Object* TutorialManager::Shown() const {
    for (std::size_t i = 0; host::Object* child = object().Child(i); ++i)
        if (!child->DestroyPending()) return child;
    return nullptr;
}

void TutorialManager::TakeDownShown() {
    if (host::Object* shown = Shown()) host::Engine::Get().Destroy(*shown);
}

void TutorialManager::Show(int kind) {
    const std::string path = TemplatePath(kind);
    host::Object* overlay = host::Instantiate(path, &object());
    if (!overlay) {
        // Setting the flag without an overlay would leave Escape ignored and the castle bar
        // finishing an overlay that is not there.
        DebugUtils::ContentError(path, "the tutorial overlay cannot be loaded; it is not shown");
        return;
    }
    GlobalVariables::ShowingTutorial = true;
    overlay->SetActive(true);
    overlay->name = std::to_string(kind);
    currentTutorial = overlay->ref();
}

void TutorialManager::ShowTutorial() {
    TakeDownShown();
    const UserData& d = UserDataManager::Instance().GetService();
    DebugUtils::Log(DebugType::Other, "Current tutorial progress is: " + std::to_string(d.tutorialProgress));
    DebugUtils::Log(DebugType::Other, "Current level is:" + std::to_string(d.level));
    // Stages 3 and 4 count only at level 2, stage 7 at any level. At other stages nothing new is
    // shown, though the previous overlay has already been taken down.
    if (d.tutorialProgress == 3 && d.level == 2)
        Show(1);
    else if (d.tutorialProgress == 4 && d.level == 2)
        Show(2);
    else if (d.tutorialProgress == 7)
        Show(3);
}

void TutorialManager::ShowBoosterTutorial() {
    const int level = UserDataManager::Instance().GetService().level;
    for (int i = 0; i < kBoosterOverlays; ++i)
        if (level == GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(i)]) {
            // Booster slots 0 to 2 map to overlays 4 to 6, and the first slot whose unlock level
            // matches wins.
            Show(4 + i);
            return;
        }
}

void TutorialManager::ShowEnterGameBtnMask() {
    TakeDownShown();
    Show(7);
}

void TutorialManager::FinishTutorial() {
    GlobalVariables::ShowingTutorial = false;
    host::Object* shown = Shown();
    if (!shown) return;
    UserDataManager& data = UserDataManager::Instance();
    // A reference into the save data, so the assignments below are what Save writes. For example,
    // stage 3 shows overlay "1"; finishing it sets 4, which at level 2 brings up "2", and that one
    // ends at 5. Other names leave the stage alone.
    int& stage = data.GetService().tutorialProgress;
    if (shown->name == "1")
        stage = 4;
    else if (shown->name == "2")
        stage = 5;
    else if (shown->name == "3")
        stage = 8;
    data.Save();
    host::Engine::Get().Destroy(*shown);
}

void TutorialManager::FinishBoosterTutorial() {
    GlobalVariables::ShowingTutorial = false;
    UserDataManager& data = UserDataManager::Instance();
    UserData& d = data.GetService();
    // A shorter saved list is padded with false first, since the loop indexes all three slots.
    if (d.boosterTutorialShow.size() < kBoosterOverlays) d.boosterTutorialShow.resize(kBoosterOverlays, false);
    for (int i = 0; i < kBoosterOverlays; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Skips slots already recorded or belonging to another level; the break limits each call
        // to one new record.
        if (d.boosterTutorialShow[slot] || d.level != GeneralConfig::ItemUnlockLevel[slot]) continue;
        d.boosterTutorialShow[slot] = true;
        break;
    }
    data.Save();
    TakeDownShown();
}

}  // namespace fh
