#pragma once
// The cutscene player's camera handler; the cutscene work grows it. For now: the story lock of the
// castle camera, passed on to the camera facade, and the camera's end-of-part report, which is
// accepted once per part and kept in `reportedSteps` until the player takes it.
#include <vector>

#include "core/scene/SceneSingleton.h"

namespace fh {

class PlotCameraManager final : public SceneSingleton<PlotCameraManager> {
public:
    void OnWake() override;

    bool isStepFinished = true;  // the camera part has reported back (true at rest)
    int plotStep = 0;            // the action's step number the report carries
    std::vector<int> reportedSteps;

    // The end of the camera part: once per part, with the heroine follow cleared.
    void FinishStep();
    void LockCamera();
    void UnlockCamera();
};

}  // namespace fh
