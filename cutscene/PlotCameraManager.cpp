/*
 * Turns the end of a camera part into one entry in reportedSteps and forwards lock requests to
 * CameraControl, skipping them when it has no instance.
 */
#include "cutscene/PlotCameraManager.h"

#include "castle/camera/CameraControl.h"
#include "core/debug/DebugUtils.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PlotCameraManager);

void PlotCameraManager::OnWake() {
    SceneSingleton::OnWake();
    isStepFinished = true;
}

void PlotCameraManager::FinishStep() {
    if (isStepFinished) return;
    DebugUtils::Log(DebugType::Plot, "PlotCameraFinish");
    // Closed before the camera call, so a report made from inside it would return at the check
    // above.
    isStepFinished = true;
    if (auto* facade = CameraControl::Instance()) facade->UnlockToBrisenne();
    reportedSteps.push_back(plotStep);
}

void PlotCameraManager::LockCamera() {
    if (auto* facade = CameraControl::Instance()) facade->LockCamera();
}

void PlotCameraManager::UnlockCamera() {
    if (auto* facade = CameraControl::Instance()) facade->UnlockCamra();
}

}  // namespace fh
