#pragma once
// The build step of a cutscene's item build; the style-picker work grows it (StartBuild, the
// picker, FinishStep). For now: whether a step runs, and the castle camera's report that the build
// move has ended.
#include "core/scene/SceneSingleton.h"

namespace fh {

class BuildManager final : public SceneSingleton<BuildManager> {
public:
    void OnWake() override;

    bool isStepFinished = true;       // no build step runs
    bool isCameraMoveFinish = false;  // the camera part of the running step is done

    // The castle camera's build move has ended; counts only while a step runs.
    void MoveFinish();
};

}  // namespace fh
