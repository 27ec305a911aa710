/*
 * Turns a delayed task into a coroutine that the owning behaviour runs.
 */
#include "core/events/Timer.h"

#include <stdexcept>

#include "host/routine.h"

namespace fh {

host::Behaviour* Timer::behaviour = nullptr;

// Both parameters are taken by value, so the coroutine keeps its own task after Schedule has
// returned.
static host::Routine DelayedTask(float delay, Timer::Task task) {
    co_await host::Seconds(delay);
    task();
}

void Timer::Schedule(host::Behaviour* owner, float delay, Task task) {
    if (!owner) throw std::invalid_argument("Timer.Schedule: no scene object to run on");
    behaviour = owner;
    owner->StartRoutine(DelayedTask(delay, std::move(task)));
}

}  // namespace fh
