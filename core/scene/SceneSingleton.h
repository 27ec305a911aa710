#pragma once
#include "host/object.h"

namespace fh {

// A scene manager reached through a static instance that is set when it wakes and cleared when it
// is destroyed. Subclasses that override the hooks call these first. `Base` is the behaviour it
// derives from (an interface manager, a scene manager...).
template <class T, class Base = host::Behaviour>
class SceneSingleton : public Base {
public:
    static T* Instance() { return instance_; }
    void OnWake() override {
        instance_ = static_cast<T*>(this);
        Base::OnWake();
    }
    void OnDestroy() override {
        Base::OnDestroy();
        if (instance_ == this) instance_ = nullptr;
    }

private:
    static inline T* instance_ = nullptr;
};

}  // namespace fh
