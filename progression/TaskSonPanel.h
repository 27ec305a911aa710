#pragma once
// One row of the task panel: a task of the chapter with its scroll cost and its do-task button.
// The tasks' work grows it (its texts, the scroll flight and the task's cutscene); for now its
// button either asks for scrolls or tells the castle bar that the task step starts.
//
// Template settings: "costScrollNum", "plotID", "hintArrow" (a path below the row).
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "host/object.h"
#include "host/ref.h"

namespace fh {

class TaskSonPanel final : public host::Behaviour {
public:
    int costScrollNum = 1;
    int plotID = 0;
    host::Ref<host::Object> hintArrow;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    // The do-task button: with too few scrolls the lack-of-scrolls dialog, else the task step.
    void TaskBtnClick();

private:
    std::string hintArrowPath_;
};

}  // namespace fh
