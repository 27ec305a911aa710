#pragma once
// A scene component with one instance per type, made on first use when the scenes hold none.
// Main thread only, so there is no lock. Not the plain-class holder of core/events/Singleton.h.
#include <vector>

#include "host/engine.h"
#include "host/object.h"
#include "host/ref.h"

namespace fh::Utils {

template <class T>
class Singleton : public host::Behaviour {
public:
    static T* Instance() {
        if (T* t = instance_.get()) return t;
        host::Engine& e = host::Engine::Get();
        if (T* found = FindLoaded(e)) {
            instance_ = found->template ref<T>();
            return found;
        }
        host::Object& o = e.CreateObject("[Singleton]");
        e.KeepAcrossScenes(o);
        T& made = o.template Add<T>();
        instance_ = made.template ref<T>();
        return &made;
    }
    static void SetInstance(T* t) { instance_ = t ? t->template ref<T>() : host::Ref<T>(); }

private:
    // The first component of type T on the active scene's objects, then on the kept ones.
    static T* FindLoaded(host::Engine& e) {
        for (host::Scene* s : {&e.activeScene(), &e.persistentScene()})
            for (auto& root : s->roots()) {
                if (root->DestroyPending()) continue;
                std::vector<T*> all;
                root->template GetAllInChildren<T>(all, false);
                for (T* t : all)
                    if (!t->object().DestroyPending()) return t;
            }
        return nullptr;
    }
    static inline host::Ref<T> instance_;
};

}  // namespace fh::Utils
