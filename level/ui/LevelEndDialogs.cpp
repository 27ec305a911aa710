/*
 * Gives the dialogs at a level's end their common steps: a scene switch, a wait and the streak
 * badge. The wait hangs a callback on the frame loop that sums frame time until it is due. The
 * badge uses that wait to lift the input mask it has set.
 */
#include "level/ui/LevelEndDialogs.h"

#include <memory>
#include <string>

#include "core/config/SpriteAsset.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/Timer.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/components.h"
#include "host/templates.h"
#include "match3/GetHaveElementAndCellTool.h"

namespace fh {

void SwitchSceneBehindCurtain(SceneType type) {
    SceneTransManager* switcher = SceneTransManager::Instance();
    if (!switcher || switcher->isReadySwitch) return;
    // The dialogs close inside the callback, not before it, so they stay up until the curtain
    // effect calls back.
    switcher->ChangeSceneWithEffect([type] {
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
        if (SceneTransManager* s = SceneTransManager::Instance()) s->TransToSwitch(type);
    });
}

void AfterAlwaysRunning(float seconds, host::Behaviour& owner, std::function<void()> action) {
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) {
        Timer::Schedule(&owner, seconds, std::move(action));
        return;
    }
    // The lambda's own captures are const, so the running sum sits behind a shared pointer where
    // each frame can add to it.
    auto elapsed = std::make_shared<float>(0.0f);
    loop->AddNormalUpdateToManager(MakeAction([alive = owner.ref(), elapsed, seconds, action = std::move(action)](float dt) {
        if (!alive) return true;
        *elapsed += dt;
        // The sum must pass the limit, not just reach it: with 0.5 seconds and frames of 0.25, the
        // third frame acts. Returning true ends the wait.
        if (*elapsed <= seconds) return false;
        action();
        return true;
    }));
}

bool ShowStreakBadge(host::Object* combo, float maskTime) {
    if (combo) combo->SetActive(false);
    const int streak = GlobalVariables::ComboNum();
    if (!UserDataManager::Instance().GetIsComboing() || streak <= 0) return false;
    if (combo) {
        combo->SetActive(true);
        if (host::Object* icon = combo->Find("Icon"))
            if (auto* image = icon->Get<host::UiImage>())
                if (const SpriteAsset* pic = GetHaveElementAndCellTool::GetComboPicture(streak)) pic->ApplyTo(*image);
    }
    // The badge pops in: taps wait until it stands.
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    if (!dialogs) return true;
    dialogs->MaskAllDlg();
    // The manager owns this wait, not the dialog with the badge, so the mask is lifted even if
    // that dialog closes first.
    AfterAlwaysRunning(maskTime, *dialogs, [] {
        if (DialogManagerTemp* d = DialogManagerTemp::Instance()) d->CancelMaskAllDlg();
    });
    return true;
}

}  // namespace fh
