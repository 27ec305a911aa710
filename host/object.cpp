/*
 * Keeps the scene tree, the cached active and canvas flags, and the lifecycle calls of behaviours
 * in step. A change of active flag or parent first refreshes the cached flags of the subtree, and
 * then runs the wake, enable or disable calls, so callbacks see the finished state. Per-behaviour
 * flags record which calls have been made, so re-entrant changes from a callback do not repeat
 * them. World transforms are not cached: they are worked out from the local values by walking up
 * the parents.
 */
#include "host/object.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/components.h"
#include "host/engine.h"

namespace host {

// ---- Behaviour ----

Behaviour::Behaviour() : alive_(std::make_shared<AliveToken>()) {}

Behaviour::~Behaviour() = default;

void Behaviour::Configure(const nlohmann::json&) {}

// An override that calls this base version would mark itself as having no such call.
void Behaviour::OnFixedStep() { noFixedCall_ = true; }
void Behaviour::OnFrame() { noFrameCall_ = true; }

// The new value is stored even while the object is inactive or not yet woken; WakeTree reads it
// later and makes the calls skipped here.
void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_) object_->NoteUiChange();
    if (!object_ || !woken_ || destroyPending_) return;
    if (!object_->activeInHierarchy()) return;
    if (on) {
        if (!enabledCalled_) {
            enabledCalled_ = true;
            OnEnable();
            Engine::Get().Relist(*this);
        }
        if (!started_) Engine::Get().QueueStart(*this);
    } else if (enabledCalled_) {
        // Cleared before the callback, so an OnDisable that deactivates its own object does not
        // get a second OnDisable from DisableTree.
        enabledCalled_ = false;
        OnDisable();
        Engine::Get().Relist(*this);
    }
}

// A pending destroy does not count here, so this can stay true until the behaviour is really
// destroyed.
bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    hadRoutines_ = true;
    return Engine::Get().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { handle.Stop(); }

void Behaviour::StopAllRoutines() { Engine::Get().StopRoutinesOf(*this); }

void Behaviour::SetRunsFirst(bool first) { runsFirst_ = first; }

// ---- Object ----

Object::Object(std::string n, Scene* s) : name(std::move(n)), scene_(s), alive_(std::make_shared<AliveToken>()) {
    serial_ = Engine::Get().NextSerial();
}

Object::~Object() {
    // Children go first; the engine has already called OnDisable/OnDestroy.
    children_.clear();
    // The engine takes a reference, so each behaviour is unregistered before the vector lets go of
    // it.
    for (auto& b : behaviours_) Engine::Get().UnregisterBehaviour(*b);
    behaviours_.clear();
}

// Changes flags only. Callers keep the old value and pass it to ActivateTree, which decides
// whether lifecycle calls are due.
void Object::RefreshActiveTree(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;  // the flags below already follow this one
    activeInHierarchy_ = now;
    for (auto& c : children_) c->RefreshActiveTree(now);
}

void Object::RefreshCanvasTree(bool parentInCanvas) {
    inCanvas_ = parentInCanvas || ownsCanvas_;
    for (auto& c : children_) c->RefreshCanvasTree(inCanvas_);
}

// Looks both ways: an object inside a canvas matters, and so does one with a canvas somewhere
// below it.
void Object::NoteUiChange() const {
    if (inCanvas_ || canvasBelow_) Engine::Get().NoteUiChange();
}

void Object::SetActiveSelfWhileBuilding(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    RefreshActiveTree(parent_ ? parent_->activeInHierarchy_ : true);
    NoteUiChange();
}

void Object::SetActive(bool on) {
    if (activeSelf_ == on) return;
    // Must be read before the refresh overwrites it. Under an inactive parent it is false before
    // and after, so switching this object on runs no callbacks yet.
    bool was = activeInHierarchy_;
    activeSelf_ = on;
    RefreshActiveTree(parent_ ? parent_->activeInHierarchy_ : true);
    NoteUiChange();
    ActivateTree(was);
}

void Object::ActivateTree(bool wasActive) {
    bool now = activeInHierarchy();
    if (wasActive == now) return;
    if (now) WakeTree();
    else DisableTree();
}

void Object::WakeTree() {
    if (!activeSelf_ || destroyPending_ || building_) return;
    // This object's behaviours first, then its children: top-down.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        // Walked by index because OnWake may attach another behaviour and grow the vector; the
        // pointer stays good since the behaviour itself does not move.
        Behaviour* b = behaviours_[i].get();
        if (b->destroyPending_) continue;
        if (!b->woken_) {
            b->woken_ = true;
            Engine::Get().SafeCall(*b, "wake", &Behaviour::OnWake);
        }
        // Checked afresh, as OnWake may have disabled the behaviour, deactivated the object or
        // asked for its destruction.
        if (b->enabled_ && !b->enabledCalled_ && activeInHierarchy() && !b->destroyPending_) {
            b->enabledCalled_ = true;
            Engine::Get().SafeCall(*b, "enable", &Behaviour::OnEnable);
            Engine::Get().Relist(*b);
        }
        // A behaviour that has started is not queued again, so reactivation brings OnEnable but no
        // second OnStart.
        if (b->enabled_ && !b->started_) Engine::Get().QueueStart(*b);
    }
    // While this is above zero, SetParent and SetSiblingIndex throw rather than reorder the list
    // under the loop.
    ++iterating_;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Object* c = children_[i].get();
        if (c->activeSelf_) c->WakeTree();
    }
    --iterating_;
}

// Leaves enabled_ alone, so a later WakeTree enables the same behaviours again. Children that are
// switched off themselves were already inactive and are skipped.
void Object::DisableTree() {
    // Routines end for good when their object leaves the active hierarchy.
    for (auto& b : behaviours_) {
        Engine::Get().StopRoutinesOf(*b);
        if (b->enabledCalled_) {
            b->enabledCalled_ = false;
            Engine::Get().SafeCall(*b, "disable", &Behaviour::OnDisable);
            Engine::Get().Relist(*b);
        }
    }
    ++iterating_;
    for (auto& c : children_)
        if (c->activeSelf_) c->DisableTree();
    --iterating_;
}

// Only marks; ownership does not change here. Lookups such as Find and Get pass over marked
// entries from now on.
void Object::MarkDestroyTree() {
    NoteUiChange();
    destroyPending_ = true;
    for (auto& b : behaviours_) b->destroyPending_ = true;
    for (auto& c : children_) c->MarkDestroyTree();
}

void Object::SetSceneTree(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->SetSceneTree(s);
}

Behaviour& Object::Attach(std::unique_ptr<Behaviour> b, const nlohmann::json* settings) {
    Behaviour& ref = *b;
    ref.object_ = this;
    ref.serial_ = Engine::Get().NextSerial();
    // Runs with object_ set but before the behaviour joins the list, so Get on this object does
    // not find it yet.
    if (settings) ref.Configure(*settings);
    behaviours_.push_back(std::move(b));
    Engine::Get().RegisterBehaviour(ref);
    if (!ownsCanvas_ && dynamic_cast<const Canvas*>(&ref)) {
        ownsCanvas_ = true;
        // Starts at this object, so it is marked along with its ancestors. These canvas flags are
        // not cleared again.
        for (Object* o = this; o; o = o->parent_) o->canvasBelow_ = true;
        RefreshCanvasTree(parent_ && parent_->inCanvas_);
    }
    NoteUiChange();
    // Otherwise the wake is left to WakeTree, once the build is complete or the object becomes
    // active.
    if (!building_ && activeInHierarchy() && !destroyPending_) {
        ref.woken_ = true;
        Engine::Get().SafeCall(ref, "wake", &Behaviour::OnWake);
        if (ref.enabled_ && !ref.destroyPending_ && activeInHierarchy()) {
            ref.enabledCalled_ = true;
            Engine::Get().SafeCall(ref, "enable", &Behaviour::OnEnable);
            Engine::Get().QueueStart(ref);
        }
    }
    // cppcheck-suppress returnReference ; the behaviour is owned by this object
    return ref;
}

void Object::SetParent(Object* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Starts at the new parent itself, so passing this object as its own parent is refused too.
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this) throw std::logic_error("SetParent: an object cannot become its own descendant");
    if ((parent_ && parent_->iterating_) || (newParent && newParent->iterating_))
        throw std::logic_error("SetParent: the children list is being walked");
    // World values are taken while the old parent chain is still in place.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = activeInHierarchy_;
    // Reported once with the old canvas flags and again after the move with the new ones, so
    // leaving a canvas and entering one both count.
    NoteUiChange();

    // Detach.
    std::unique_ptr<Object> self;
    auto& fromList = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = fromList.begin(); it != fromList.end(); ++it) {
        if (it->get() == this) {
            // Ownership is held here between the two lists; erasing the entry without this move
            // would destroy the object.
            self = std::move(*it);
            fromList.erase(it);
            break;
        }
    }
    if (!self) throw std::logic_error("SetParent: object not found under its parent");
    parent_ = newParent;
    Scene* target = newParent ? newParent->scene_ : scene_;
    if (target != scene_) SetSceneTree(target);
    auto& toList = newParent ? newParent->children_ : scene_->roots_;
    toList.push_back(std::move(self));
    if (keepWorld) {
        // Needs parent_ to be the new parent already, since the setters convert through it.
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent scale
        // is 0 the world value is kept to avoid dividing by zero.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    RefreshActiveTree(newParent ? newParent->activeInHierarchy_ : true);
    RefreshCanvasTree(newParent && newParent->inCanvas_);
    if (canvasBelow_)
        for (Object* p = newParent; p; p = p->parent_) p->canvasBelow_ = true;
    NoteUiChange();
    ActivateTree(wasActive);
}

int Object::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Object::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    if (parent_ && parent_->iterating_) throw std::logic_error("SetSiblingIndex: the children list is being walked");
    int cur = SiblingIndex();
    if (cur < 0) return;
    NoteUiChange();
    // The index is the final position, counted after removal. Moving A to 2 in A, B, C, D leaves
    // B, C, D and then gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[static_cast<std::size_t>(cur)]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
}

// The huge index is clamped to the last position.
void Object::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Object::SetAsFirstSibling() { SetSiblingIndex(0); }

// An empty path returns this object. At each level the first live child with the name is taken,
// with no going back: if two children are called A and only the second has B, "A/B" gives null.
Object* Object::Find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part && !c->destroyPending_) { next = c.get(); break; }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match can win over a
// shallower one further along.
Object* Object::FindDescendant(std::string_view n) const {
    for (auto& c : children_) {
        if (c->name == n && !c->destroyPending_) return c.get();
        if (auto* d = c->FindDescendant(n)) return d;
    }
    return nullptr;
}

std::string Object::Path() const {
    std::string p = name;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

Quat Object::rotation() const {
    Quat q = localRotation_;
    // The parent goes on the left so that its turn is applied after the child's.
    for (const Object* o = parent_; o; o = o->parent_) q = o->localRotation_ * q;
    return q;
}

// The conjugate, which equals the inverse only for unit quaternions.
static Quat Inverse(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

// With the parent at 90 degrees about z and a wanted 120, the local turn becomes 30.
void Object::SetRotation(Quat world) {
    localRotation_ = parent_ ? Inverse(parent_->rotation()) * world : world;
}

Vec3 Object::lossyScale() const {
    Vec3 s = localScale_;
    for (const Object* o = parent_; o; o = o->parent_) s = s.Scaled(o->localScale_);
    return s;
}

// Scale, then rotation, then translation. Point (1,0,0) with scale 2, a 90 degree z turn and
// position (5,0,0) goes to (2,0,0), (0,2,0) and then (5,2,0).
Vec3 Object::TransformPoint(Vec3 local) const {
    Vec3 p = localRotation_.Rotate(local.Scaled(localScale_)) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first. An axis with zero scale cannot be
// undone and yields 0.
Vec3 Object::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = Inverse(localRotation_).Rotate(p - localPosition_);
    return {localScale_.x != 0 ? p.x / localScale_.x : 0, localScale_.y != 0 ? p.y / localScale_.y : 0,
            localScale_.z != 0 ? p.z / localScale_.z : 0};
}

// The local position lies in the parent's space, so this object's own rotation and scale play no
// part.
Vec3 Object::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Object::SetPosition(Vec3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

}  // namespace host
