#pragma once
// A per-frame job of the frame loop's update lists.
#include <functional>
#include <memory>

namespace fh {

class IUpdate {
public:
    virtual ~IUpdate() = default;
    virtual void ToUpdate(float deltaTime) = 0;  // advance by the frame time in seconds
    virtual bool IsFinish() = 0;                 // done?
    virtual void Finish() = 0;                   // called once when the runner removes it
};

// A job made of a function called every frame until it answers true, and an optional function
// called once when the job is removed.
class ActionUpdate final : public IUpdate {
public:
    using Action = std::function<bool(float)>;
    using FinishAction = std::function<void()>;
    ActionUpdate(Action action, FinishAction finishAction = nullptr)
        : action(std::move(action)), finishAction(std::move(finishAction)) {}
    void ToUpdate(float deltaTime) override {
        if (!isFinish) isFinish = action(deltaTime);
    }
    bool IsFinish() override { return isFinish; }
    void Finish() override {
        if (finishAction) finishAction();
    }

    bool isFinish = false;
    Action action;
    FinishAction finishAction;
};

using UpdatePtr = std::shared_ptr<IUpdate>;

inline UpdatePtr MakeAction(ActionUpdate::Action action, ActionUpdate::FinishAction finish = nullptr) {
    return std::make_shared<ActionUpdate>(std::move(action), std::move(finish));
}

}  // namespace fh
