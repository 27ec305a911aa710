#pragma once
// Scene objects and their behaviours.
//
// An Object is a node of a scene's tree: name, tag, layer, active flag, a transform and behaviours.
// Objects own their children and behaviours; everyone else refers to them through Ref<T>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/math.h"
#include "host/ref.h"
#include "host/routine.h"

namespace host {

class Object;
class Scene;
class Engine;

// Base of everything that lives on an object and takes part in the frame.
//
// Lifecycle, in the order the engine calls it:
//  - Configure(settings): right after creation from a template, before wake; reads the template's
//    settings for this behaviour. Do not look at other objects here.
//  - OnWake(): once, when the object is first active in the hierarchy (at once when added to an
//    active object). Objects built together wake top-down: a parent's behaviours before its children's.
//  - OnEnable(): after OnWake, and each time the behaviour becomes enabled and active in hierarchy.
//  - OnStart(): once, in the start phase of the next frame, after every object built with it woke,
//    before the first OnFrame. A behaviour that is disabled waits until it is enabled.
//  - OnFixedStep(): in the fixed-step phase, 0..n times a frame.
//  - OnFrame(): once a frame while enabled and active. The frame loop runs first, then the rest in
//    creation order. Structural changes made here (destroy, scene switch) take effect at frame end.
//  - OnDisable(): when disabled, deactivated, or before OnDestroy.
//  - OnDestroy(): once, at the end of the frame in which Destroy was asked (or when its scene goes).
//    Do not start routines here.
//  - OnAppPause(paused), OnAppQuit(): application events, in creation order.
//  - OnInterface(): the immediate-mode overlay pass, after the scene is drawn (developer overlays);
//    only with the window back-end.
//  - OnContactBegin(other) / OnContactEnd(other): a trigger area of this object began or stopped
//    overlapping one of `other` (trigger_area.h): after the fixed steps, or at once when an area
//    goes away.
class Behaviour {
public:
    Behaviour();
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual void Configure(const nlohmann::json& settings);
    virtual void OnWake() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // A behaviour that does not override these is left out of their phase after its first call.
    virtual void OnFixedStep();
    virtual void OnFrame();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppQuit() {}
    virtual void OnInterface() {}
    virtual void OnContactBegin(Object& /*other*/) {}
    virtual void OnContactEnd(Object& /*other*/) {}

    Object& object() const { return *object_; }
    // The registered type name (for templates and logs); "" for types never registered.
    const std::string& TypeName() const { return typeName_; }
    void SetTypeName(std::string n) { typeName_ = std::move(n); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    bool Woken() const { return woken_; }
    bool Started() const { return started_; }
    bool DestroyPending() const { return destroyPending_; }

    // Routines owned by this behaviour.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <class T = Behaviour>
    Ref<T> ref() { return Ref<Behaviour>(this, alive_).template As<T>(); }
    const std::shared_ptr<AliveToken>& aliveToken() const { return alive_; }

    // Runs before every other behaviour's OnFrame (the frame loop).
    void SetRunsFirst(bool first);
    bool RunsFirst() const { return runsFirst_; }
    std::uint64_t Serial() const { return serial_; }

private:
    friend class Object;
    friend class Engine;
    friend struct CallList;
    Object* object_ = nullptr;
    std::string typeName_;
    std::shared_ptr<AliveToken> alive_;
    std::uint64_t serial_ = 0;
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
    bool destroyed_ = false;
    bool runsFirst_ = false;
    // The engine's bookkeeping: which phase lists hold it, which calls it turned out not to have.
    bool inFrameList_ = false;
    bool inFixedList_ = false;
    bool noFrameCall_ = false;
    bool noFixedCall_ = false;
    bool startQueued_ = false;
    bool hadRoutines_ = false;
};

struct TemplateBuilder {
    static Object* Build(const nlohmann::json& n, Object* parent, const std::string& src, std::vector<Object*>& built);
    static void Finish(std::vector<Object*>& built, Object* root);
    static void FinishAll(std::vector<Object*>& built, const std::vector<Object*>& roots);
};

class Object final {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    std::string name;
    std::string tag;
    int layer = 0;

    // Hierarchy.
    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    Object* Child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Moves this object under `newParent` (null: a root of its scene). keepWorld keeps the world
    // placement; otherwise the local placement is kept.
    void SetParent(Object* newParent, bool keepWorld = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A direct child by name, or a descendant by path "A/B/C".
    Object* Find(std::string_view path) const;
    Object* FindDescendant(std::string_view name) const;  // depth-first, includes inactive
    std::string Path() const;  // "Root/Child/This"
    Scene* scene() const { return scene_; }

    // Active state. activeInHierarchy is kept up to date by SetActive and re-parenting.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    // Transform: local position, rotation (quaternion; Euler in degrees through the helpers), scale.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { localRotation_ = q; }
    Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 deg) { localRotation_ = Quat::FromEuler(deg); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    Quat rotation() const;  // world
    void SetRotation(Quat world);
    Vec3 lossyScale() const;  // world scale, ignoring rotation
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Behaviours.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *b;
        Attach(std::move(b), nullptr);
        return ref;
    }
    // Adds a behaviour made elsewhere (templates). settings is given to Configure before wake.
    Behaviour& Attach(std::unique_ptr<Behaviour> b, const nlohmann::json* settings);
    template <class T>
    T* Get() const {
        for (auto& b : behaviours_)
            if (!b->destroyPending_)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = Get<T>()) return t;
        for (auto& c : children_)
            if (auto* t = c->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& b : behaviours_)
            if (!b->destroyPending_)
                if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        for (auto& c : children_) c->GetAllInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->Get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    Ref<Object> ref() { return Ref<Object>(this, alive_); }
    const std::shared_ptr<AliveToken>& aliveToken() const { return alive_; }
    bool DestroyPending() const { return destroyPending_; }
    bool survivesSceneSwitch() const { return persistent_; }
    std::uint64_t Serial() const { return serial_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Behaviour;
    friend struct TemplateBuilder;
    Object(std::string name, Scene* scene);
    void ActivateTree(bool wasActive);        // runs wake/enable or disable on a changed subtree
    void WakeTree();                          // top-down wake of everything active
    void DisableTree();
    void MarkDestroyTree();
    void SetSceneTree(Scene* s);
    // Brings the cached flags of this subtree in line with its parent's.
    void RefreshActiveTree(bool parentActive);
    void RefreshCanvasTree(bool parentInCanvas);
    // Sets the active flag without lifecycle calls (templates, while they are built).
    void SetActiveSelfWhileBuilding(bool on);
    // Tells the interface's hit-test cache that what it holds may have changed.
    void NoteUiChange() const;

    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::shared_ptr<AliveToken> alive_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    std::uint64_t serial_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool inCanvas_ = false;   // on or under an object that carries (or carried) a canvas
    bool ownsCanvas_ = false;  // carries (or carried) a canvas
    bool canvasBelow_ = false;  // this object or one below it carries (or carried) a canvas
    bool destroyPending_ = false;
    bool persistent_ = false;
    bool building_ = false;  // inside a template build: wake waits until the tree is complete
    int iterating_ = 0;      // guards loops over children against changes
};

}  // namespace host
