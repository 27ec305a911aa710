#pragma once
// The task panel inside the task dialog; the tasks' work grows it (its rows, the chapter's progress).
// For now it holds the chapter-reward button, where the bar's chapter-reward flight starts, and the
// list of its task rows, which stays empty until the panel fills it.
//
// Template setting: "rewardBtn" (a path below the panel).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"
#include "host/ref.h"

namespace fh {

class TaskPanelManager final : public SceneSingleton<TaskPanelManager> {
public:
    host::Ref<host::Object> rewardBtn;
    std::vector<host::Ref<host::Object>> taskSonPanelList;  // the rows, first row first

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

private:
    std::string rewardBtnPath_;
};

}  // namespace fh
