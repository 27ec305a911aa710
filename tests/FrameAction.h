#pragma once
// A behaviour that runs an action once, in its own per-frame call: for changes that must be made in
// the middle of a frame.
#include <functional>

#include "host/object.h"

struct FrameAction : host::Behaviour {
    std::function<void()> once;
    void OnFrame() override {
        if (auto f = std::move(once)) {
            once = nullptr;
            f();
        }
    }
};
