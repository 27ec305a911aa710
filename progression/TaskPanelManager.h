#pragma once
// The task panel inside the task dialog; the tasks' work grows it (its rows, the chapter's progress).
// For now it holds the chapter-reward button, where the bar's chapter-reward flight starts.
//
// Template setting: "rewardBtn" (a path below the panel).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"
#include "host/ref.h"

namespace fh {

class TaskPanelManager final : public SceneSingleton<TaskPanelManager> {
public:
    host::Ref<host::Object> rewardBtn;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

private:
    std::string rewardBtnPath_;
};

}  // namespace fh
