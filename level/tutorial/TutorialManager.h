#pragma once
// The tutorial overlays: one at a time, as the manager's first child, named after its kind ("1" to
// "7"). Three teach the castle's first steps, driven by the save's tutorial stage; four teach the
// pre-level boosters on their unlock levels. GlobalVariables.ShowingTutorial is set while one shows.
#include <string>

#include "core/scene/SceneSingleton.h"
#include "host/ref.h"

namespace fh {

class TutorialManager final : public SceneSingleton<TutorialManager> {
public:
    static std::string TemplatePath(int kind) { return "Prefabs/UI/Tutorials/Tutorial" + std::to_string(kind); }

    host::Ref<host::Object> currentTutorial;  // the overlay made last

    // The castle overlay the stage asks for (stage 3 or 4 at level 2, stage 7), after taking down
    // the one on show.
    void ShowTutorial();
    // The booster overlay of the newest level when it is a booster's unlock level.
    void ShowBoosterTutorial();
    // Swaps the booster overlay for the one over the pre-level dialog's Play.
    void ShowEnterGameBtnMask();
    // Closes the overlay on show; a castle overlay moves the stage on. Saves.
    void FinishTutorial();
    // Closes the Play overlay and records the booster overlay of the newest level as done. Saves.
    void FinishBoosterTutorial();

    // The overlay on show, or null; one taken down this frame no longer counts.
    host::Object* Shown() const;

private:
    void Show(int kind);
    void TakeDownShown();
};

}  // namespace fh
