#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {
// The tutorial overlay; the level work grows it. It sets GlobalVariables.ShowingTutorial while one
// of its overlays shows.
class TutorialManager final : public SceneSingleton<TutorialManager> {
public:
    void ShowOverlay();
    void FinishTutorial();
    // Shows the castle overlay the tutorial stage asks for. The overlays come with their templates;
    // for now the shown one is taken down and the stage and level are logged.
    void ShowTutorial();
    // The booster overlay of an unlock level, asked by the pre-level dialog; the overlays come
    // with their templates, so it shows nothing yet.
    void ShowBoosterTutorial() {}
};
}  // namespace fh
