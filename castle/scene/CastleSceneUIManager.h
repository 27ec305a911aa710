#pragma once
// The castle's interface bar; the castle work grows it. For now: the counters, the level entry, the
// button slides, the input mask, and its Back-key and CloseAllDialogs handlers.
#include <any>
#include <cstdint>

#include "core/dialog/BaseUI.h"
#include "core/events/GlobalVariables.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class CastleSceneUIManager : public SceneSingleton<CastleSceneUIManager, BaseUIManager> {
public:
    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;
    // Unregisters the bar's handlers; the scene switcher calls it before destroying the bar.
    void Destroy();

    void HideAllBtn();
    void HideTaskAndEnterGameBtn();
    void ShowAllBtn();
    void MaskCastleUI();
    void CancelMaskCastleUI();
    void PressEsc(std::uint32_t, const std::any&);
    void CloseAllDialogs(std::uint32_t, const std::any&);
    void EnterGameBtnClick();
    void RefreshCounters();
    // The lives counter, after a life came back or unlimited time ended.
    void UpdateLifeNumberText();

    bool buttonsShown = true;
    bool bottomShown = true;

private:
    bool registered_ = false;
};

}  // namespace fh
