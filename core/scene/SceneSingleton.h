#pragma once
#include "host/object.h"

namespace fh {

// A scene manager reached through a static instance that is set when it wakes and cleared when it
// is destroyed. Subclasses that override the hooks call these first.
template <class T>
class SceneSingleton : public host::Behaviour {
public:
    static T* Instance() { return instance_; }
    void OnWake() override { instance_ = static_cast<T*>(this); }
    void OnDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }

private:
    static inline T* instance_ = nullptr;
};

}  // namespace fh
