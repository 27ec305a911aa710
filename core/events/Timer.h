#pragma once
// Runs a task once after a delay of scaled seconds, tied to a behaviour's object: when the object
// is destroyed or deactivated first, the task never runs. There is no cancel.
#include <functional>

#include "host/object.h"

namespace fh {

class Timer final {
public:
    Timer() = delete;
    using Task = std::function<void()>;
    // Never runs the task in the frame of the call, also for a delay of 0.
    static void Schedule(host::Behaviour* behaviour, float delay, Task task);
    static host::Behaviour* behaviour;  // the owner of the last scheduled task
};

}  // namespace fh
