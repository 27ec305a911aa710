#pragma once
#include "core/scene/SceneSingleton.h"
#include "core/events/GlobalVariables.h"

namespace fh {

// The castle's interface bar; the castle scene grows it. `Instance` is set while the castle
// interface is up. For now: the button slides and the input mask that dialogs reach.
class CastleSceneUIManager : public SceneSingleton<CastleSceneUIManager> {
public:
    void HideAllBtn() { buttonsShown = false; }
    void HideTaskAndEnterGameBtn() { bottomShown = false; }
    void ShowAllBtn() { buttonsShown = bottomShown = true; }
    void MaskCastleUI() { GlobalVariables::IsMaskCastleUI = true; }
    void CancelMaskCastleUI() { GlobalVariables::IsMaskCastleUI = false; }
    bool buttonsShown = true;
    bool bottomShown = true;
};

}  // namespace fh
