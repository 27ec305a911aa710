#pragma once
#include "core/scene/SceneSingleton.h"

namespace fh {
// The tutorial overlay; the level work grows it. It sets GlobalVariables.ShowingTutorial while one
// of its overlays shows.
class TutorialManager final : public SceneSingleton<TutorialManager> {
public:
    void ShowOverlay();
    void FinishTutorial();
};
}  // namespace fh
