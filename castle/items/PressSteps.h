#pragma once
// A press on a castle item runs on the frame loop's general list for as long as it lasts, so an
// item at rest costs no frame.
#include <utility>

#include "core/loop/UpdateManager.h"

namespace fh {

// Lists `step` (called with the frame time until it answers true) unless `listed` says it already
// is; `listed` is set here and cleared by the step when it answers true.
inline void ListPressSteps(bool& listed, ActionUpdate::Action step) {
    auto* loop = UpdateManager::Instance();
    if (listed || !loop) return;
    listed = true;
    loop->AddNormalUpdateToManager(MakeAction(std::move(step)));
}

}  // namespace fh
