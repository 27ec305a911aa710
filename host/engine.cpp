/*
 * Runs the object world frame by frame: RunFrame advances the clock, then takes input, starts,
 * fixed steps, frame calls, routines, tweens, sound and drawing in a set order. Behaviours are
 * called through lists sorted by serial, whose entries are blanked on removal so that a running
 * walk keeps its indexes. Destroy requests are queued and carried out by ApplyStructuralChanges at
 * the end of the frame, which also advances a pending scene load. Exceptions from behaviour calls
 * and routines are reported, and the frame goes on. One engine exists at a time, between Start and
 * Stop.
 */
#include "host/engine.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "host/audio.h"
#include "host/imgui_layer.h"
#include "host/main_thread.h"
#include "host/press_area.h"
#include "host/render.h"
#include "host/resources.h"
#include "host/templates.h"
#include "host/trigger_area.h"
#include "host/tween.h"
#include "host/ui_input.h"

namespace host {

// The one running engine; null before Start and after Stop.
static std::unique_ptr<Engine> g_engine;

namespace detail {
// These three answer 0 while no engine runs, so they can be called at any time, unlike
// Engine::Get, which throws.
std::uint64_t CurrentFrame() { return g_engine ? g_engine->clock().frameCount : 0; }
double CurrentScaledTime() { return g_engine ? g_engine->clock().time : 0; }
double CurrentRealTime() { return g_engine ? g_engine->clock().realTime : 0; }
}  // namespace detail

// The one scene load under way. `parsed` separates its two steps: first the document is read into
// `doc`, then a later ApplyStructuralChanges switches to it.
struct Engine::PendingScene {
    std::shared_ptr<SceneLoad> load;
    std::shared_ptr<const nlohmann::json> doc;
    bool parsed = false;
};

Scene::~Scene() = default;

// ---- phase lists ----

namespace {
bool BySerial(const CallList::Slot& a, const CallList::Slot& b) { return a.serial < b.serial; }
std::uint64_t& UiVersionCounter() {
    static std::uint64_t version = 0;
    return version;
}
}  // namespace

// Adds at the end without sorting. Remove finds entries by binary search, so behaviours must be
// appended in rising serial order.
void CallList::Append(Behaviour& b) { slots.push_back({b.Serial(), &b}); }

// Waits in `pending` until Merge, so a list being walked neither grows nor reorders.
void CallList::Add(Behaviour& b) { pending.push_back({b.Serial(), &b}); }

// An entry still pending can be erased outright. One in `slots` is only blanked, because a walk
// may be running over it by index; `gaps` tells Compact that there is something to sweep.
void CallList::Remove(const Behaviour& b) {
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (it->b == &b) {
            pending.erase(it);
            return;
        }
    auto it = std::lower_bound(slots.begin(), slots.end(), Slot{b.Serial(), nullptr}, BySerial);
    if (it != slots.end() && it->b == &b) {
        it->b = nullptr;
        gaps = true;
    }
}

// Call it before a walk, not during one: it moves entries. Slots with serials 3 and 9 and a
// pending 5 become 3, 5, 9. Only the pending part is sorted; the slots already are.
void CallList::Merge() {
    Compact();
    if (pending.empty()) return;
    std::sort(pending.begin(), pending.end(), BySerial);
    const auto middle = static_cast<std::ptrdiff_t>(slots.size());
    slots.insert(slots.end(), pending.begin(), pending.end());
    pending.clear();
    std::inplace_merge(slots.begin(), slots.begin() + middle, slots.end(), BySerial);
}

void CallList::Compact() {
    if (!gaps) return;
    std::erase_if(slots, [](const Slot& s) { return s.b == nullptr; });
    gaps = false;
}

std::uint64_t Engine::UiVersion() { return UiVersionCounter(); }

// The counter lives outside the engine, so it keeps rising from one engine to the next and an old
// value does not come back as current.
void Engine::NoteUiChange() { ++UiVersionCounter(); }

// Several roots may share a name. If the rest of the path is not found under one, the search goes
// on with the next. Roots waiting for destruction are passed over.
Object* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != first || r->DestroyPending()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (auto* o = r->Find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

Engine& Engine::Start(EngineOptions options) {
    if (g_engine) throw std::logic_error("Engine::Start: already running");
    g_engine.reset(new Engine(std::move(options)));
    MainThread::Reset();
    return *g_engine;
}

// The engine stays reachable through Get until all hooks and object callbacks have run, since
// these may still use it. It is dropped after that.
void Engine::Stop() {
    if (!g_engine) return;
    Engine& e = *g_engine;
    // The hooks are taken out of the member first, so a hook that adds another does not disturb
    // this loop. One that throws does not keep the others from running.
    for (auto& hook : std::exchange(e.stopHooks_, {})) {
        try {
            hook();
        } catch (const std::exception& ex) {
            e.ReportException(ex.what(), "stop hook");
        } catch (...) {
            e.ReportException("unknown exception", "stop hook");
        }
    }
    e.routines_.clear();
    e.startedRoutines_.clear();
    // Objects end with their scenes: the active scene first, then what was kept.
    for (Scene* s : {e.active_.get(), e.persistent_.get()}) {
        // Takes roots from the back and tests the list anew each time, as the callbacks run by
        // DestroyNow may change it.
        while (!s->roots_.empty()) {
            auto obj = std::move(s->roots_.back());
            s->roots_.pop_back();
            e.DestroyNow(std::move(obj));
        }
    }
    // Cleared a second time, for routines that disable or destroy callbacks started meanwhile.
    e.routines_.clear();
    e.tweens_->KillAll(false);
    e.NoteUiChange();
    g_engine.reset();
    MainThread::Reset();  // tasks posted for this engine must not run in the next one
}

Engine& Engine::Get() {
    if (!g_engine) throw std::logic_error("Engine::Get: the engine is not running");
    return *g_engine;
}

bool Engine::Running() { return g_engine != nullptr; }

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      backend_(options_.backend ? std::move(options_.backend) : MakeHeadlessBackend()),
      tweens_(std::make_unique<TweenManager>()),
      rng_(options_.seed),
      active_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("KeptAcrossScenes")) {
    // The first frame measures its time from here.
    lastRealTime_ = backend_->RealSeconds();
    NoteUiChange();  // nothing an earlier engine's interface held is valid now
}

Engine::~Engine() = default;

// ---- objects ----

Object& Engine::CreateObject(const std::string& name, Object* parent) {
    // A child takes over scene, activity and canvas state from its parent; one without a parent
    // becomes a root of the active scene.
    if (parent) {
        std::unique_ptr<Object> o(new Object(name, parent->scene_));
        o->parent_ = parent;
        o->activeInHierarchy_ = parent->activeInHierarchy_;
        o->inCanvas_ = parent->inCanvas_;
        Object& ref = *o;
        // Growing the vector could move it under the walk. On the throw the new object is freed by
        // its unique_ptr.
        if (parent->iterating_) throw std::logic_error("CreateObject: the parent's children are being walked");
        parent->children_.push_back(std::move(o));
        // cppcheck-suppress returnReference ; the object is owned by its parent
        return ref;
    }
    std::unique_ptr<Object> o(new Object(name, active_.get()));
    Object& ref = *o;
    active_->roots_.push_back(std::move(o));
    // cppcheck-suppress returnReference ; the object is owned by its scene
    return ref;
}

// Only marks the tree and queues it; the object stays in memory until ApplyStructuralChanges. The
// queue holds a ref rather than a pointer, because the object may go earlier with an ancestor.
void Engine::Destroy(Object& object) {
    if (object.destroyPending_) return;
    object.MarkDestroyTree();
    pendingDestroy_.push_back(object.ref());
}

void Engine::Destroy(Behaviour& b) {
    if (b.destroyPending_) return;
    if (b.object_) b.object_->NoteUiChange();
    b.destroyPending_ = true;
    pendingBehaviourDestroy_.push_back(b.ref());
}

// Scenes own their roots, so a child is detached first and then the whole tree changes owner.
// Asking again for an object already kept does nothing.
void Engine::KeepAcrossScenes(Object& object) {
    if (object.parent_) object.SetParent(nullptr, true);
    if (object.scene_ == persistent_.get()) return;
    object.NoteUiChange();
    auto& roots = object.scene_->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == &object) {
            auto own = std::move(*it);
            roots.erase(it);
            own->SetSceneTree(persistent_.get());
            own->persistent_ = true;
            persistent_->roots_.push_back(std::move(own));
            return;
        }
    }
}

Object* Engine::Find(std::string_view path) const {
    if (auto* o = active_->Find(path)) return o;
    return persistent_->Find(path);
}

// A subtree waiting for destruction is skipped whole. An inactive object is not collected itself,
// but its children are still walked.
static void CollectTagged(const Object& o, std::string_view tag, std::vector<Object*>& out) {
    if (o.DestroyPending()) return;
    if (o.activeInHierarchy() && o.tag == tag) out.push_back(const_cast<Object*>(&o));
    for (auto& c : o.children()) CollectTagged(*c, tag, out);
}

// The active scene comes first, so FindWithTag prefers its objects to the kept ones.
std::vector<Object*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (Scene* s : {active_.get(), persistent_.get()})
        for (auto& r : s->roots_) CollectTagged(*r, tag, out);
    return out;
}

Object* Engine::FindWithTag(std::string_view tag) const {
    auto all = FindAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// ---- behaviours ----

void Engine::RegisterBehaviour(Behaviour& b) { behaviours_.Append(b); }

// The engine's lists hold plain pointers, so this must run before the behaviour's memory goes.
// Start entries are set to null instead of erased, as RunStarts may be walking the batch at this
// moment.
void Engine::UnregisterBehaviour(Behaviour& b) {
    behaviours_.Remove(b);
    if (b.inFrameList_) frameList_.Remove(b);
    if (b.inFixedList_) fixedList_.Remove(b);
    b.inFrameList_ = b.inFixedList_ = false;
    if (b.startQueued_) {
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), &b, static_cast<Behaviour*>(nullptr));
        b.startQueued_ = false;
    }
    std::replace(startBatch_.begin(), startBatch_.end(), &b, static_cast<Behaviour*>(nullptr));
    StopRoutinesOf(b);
}

// Brings membership in the frame and fixed lists in line with the behaviour's state. The flags
// inFrameList_ and inFixedList_ mirror the lists, so a repeated call changes nothing and no entry
// is added twice.
void Engine::Relist(Behaviour& b) {
    const bool live = b.started_ && b.enabledCalled_ && !b.destroyPending_ && !b.destroyed_;
    auto set = [&b](CallList& list, bool& in, bool want) {
        if (want == in) return;
        in = want;
        if (want) list.Add(b);
        else list.Remove(b);
    };
    set(frameList_, b.inFrameList_, live && !b.noFrameCall_);
    set(fixedList_, b.inFixedList_, live && !b.noFixedCall_);
}

void Engine::CompactBehaviours() { behaviours_.Compact(); }

template <class Fn>
void Engine::ForEachBehaviour(Fn&& fn) {
    // What is added meanwhile is left for next time; what goes is skipped.
    const std::size_t count = behaviours_.slots.size();
    // By index, because a callback that makes a behaviour may reallocate the slots.
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* b = behaviours_.slots[i].b) fn(*b);
}

std::size_t Engine::LiveBehaviourCount() const {
    return static_cast<std::size_t>(std::count_if(behaviours_.slots.begin(), behaviours_.slots.end(),
                                                  [](const CallList::Slot& s) { return s.b != nullptr; }));
}

// The flag keeps a behaviour from being queued twice, for instance when it is turned on and off
// before its start.
void Engine::QueueStart(Behaviour& b) {
    if (b.started_ || b.startQueued_) return;
    b.startQueued_ = true;
    pendingStarts_.push_back(&b);
}

void Engine::SafeCall(Behaviour& b, const char* what, void (Behaviour::*fn)()) {
    try {
        (b.*fn)();
    } catch (const std::exception& e) {
        ReportException(e.what(), (b.TypeName().empty() ? std::string("behaviour") : b.TypeName()) + " " + what + " on " +
                                      (b.object_ ? b.object_->Path() : std::string("?")));
    } catch (...) {
        ReportException("unknown exception", std::string(what));
    }
}

// A sink that throws is ignored and the message goes to the error stream, so reporting does not
// itself throw the sink's exception.
void Engine::ReportException(const std::string& what, const std::string& where) {
    if (exceptionSink_) {
        try {
            exceptionSink_(what, where);
            return;
        } catch (...) {
        }
    }
    std::cerr << "exception in " << where << ": " << what << "\n";
}

// ---- routines ----

RoutineHandle Engine::StartRoutine(Behaviour& owner, Routine routine) {
    // Set once and not cleared here: it lets StopRoutinesOf skip the search for behaviours that
    // have not started a routine.
    owner.hadRoutines_ = true;
    auto status = std::make_shared<RoutineStatus>();
    if (!routine.handle() || !owner.IsActiveAndEnabled() || owner.destroyPending_) {
        // Like a routine on an inactive object: it never runs.
        status->stopped = true;
        return RoutineHandle(status);
    }
    // The entry keeps the owner's alive token next to the plain pointer; the token is tested
    // before the pointer is used.
    RoutineEntry e{&owner, owner.aliveToken(), std::move(routine), status};
    auto h = e.routine.handle();
    h.promise().wait = {};
    h.promise().wait.frame = clock_.frameCount;
    // Runs synchronously to its first wait.
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            ReportException(ex.what(), "routine of " + owner.object().Path());
        } catch (...) {
            ReportException("unknown exception", "routine of " + owner.object().Path());
        }
        status->done = true;
        return RoutineHandle(status);
    }
    if (h.done()) {
        status->done = true;
        return RoutineHandle(status);
    }
    // Goes to the side list, not to routines_: this call may come from inside ResumeRoutines,
    // which holds a reference into routines_ that growth would break.
    startedRoutines_.push_back(std::move(e));
    return RoutineHandle(status);
}

// Marks routines without erasing them, since the caller may be one of them and still running.
// ResumeRoutines sweeps the marked ones after its loop.
void Engine::StopRoutinesOf(const Behaviour& owner) {
    if (!owner.hadRoutines_) return;
    for (auto& r : routines_)
        if (r.owner == &owner) r.status->stopped = true;
    for (auto& r : startedRoutines_)
        if (r.owner == &owner) r.status->stopped = true;
}

std::size_t Engine::RoutineCount() const {
    std::size_t n = 0;
    for (auto& r : routines_) n += !r.status->stopped && !r.status->done;
    for (auto& r : startedRoutines_) n += !r.status->stopped && !r.status->done;
    return n;
}

void Engine::MergeStartedRoutines() {
    for (auto& r : startedRoutines_) routines_.push_back(std::move(r));
    startedRoutines_.clear();
}

// Group 0 means no group and cannot be skipped.
void Engine::SkipWaits(int group) {
    if (group != 0) skipGroups_.push_back(group);
}

// The order of the tests matters. End-of-frame waits are settled first, so a skip does not touch
// them. A skipped group is over at once, in the fixed or the frame phase, even in the frame in
// which it began to wait.
bool Engine::WaitOver(const WaitState& w, Phase phase) const {
    if (w.kind == WaitKind::EndOfFrame) return phase == Phase::EndOfFrame;
    if (phase == Phase::EndOfFrame) return false;
    const bool fixedPhase = phase == Phase::Fixed;
    if (w.skipGroup != 0 && std::find(skipGroups_.begin(), skipGroups_.end(), w.skipGroup) != skipGroups_.end())
        return true;
    if (clock_.frameCount <= w.frame) return false;  // never in the frame in which it waited
    switch (w.kind) {
        case WaitKind::EndOfFrame: return false;
        case WaitKind::None:
        case WaitKind::NextFrame: return !fixedPhase;
        case WaitKind::FixedStep: return fixedPhase;
        // The small tolerance absorbs rounding in summed times: ten steps of 0.1 in double add up
        // to 0.9999999999999999, which would otherwise wait one more frame for 1.
        case WaitKind::ScaledSeconds: return !fixedPhase && clock_.time + 1e-9 >= w.target;
        case WaitKind::RealSeconds: return !fixedPhase && clock_.realTime + 1e-9 >= w.target;
        // Without a predicate the wait is simply over.
        case WaitKind::Until: return !fixedPhase && (!w.until || w.until());
    }
    return false;
}

bool Engine::Resume(RoutineEntry& e) {
    auto h = e.routine.handle();
    h.resume();
    if (h.promise().error) {
        // The routine may have ended its owner, so the path is read only while the alive token
        // holds.
        std::string where = e.owner && !e.ownerAlive.expired() ? "routine of " + e.owner->object().Path() : "routine";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            ReportException(ex.what(), where);
        } catch (...) {
            ReportException("unknown exception", where);
        }
        e.status->done = true;
        return false;
    }
    if (h.done()) {
        e.status->done = true;
        return false;
    }
    return true;
}

void Engine::ResumeRoutines(Phase phase) {
    MergeStartedRoutines();
    std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Resume may start routines (into startedRoutines_), never grow routines_.
        RoutineEntry& e = routines_[i];
        if (e.status->stopped || e.status->done) continue;
        // A routine whose owner is gone or inactive in the hierarchy is stopped for good. If only
        // the behaviour itself is disabled, the routine is kept and goes on once it is enabled
        // again.
        if (e.ownerAlive.expired() || !e.owner->IsActiveAndEnabled()) {
            if (e.ownerAlive.expired() || !e.owner->object().activeInHierarchy()) e.status->stopped = true;
            continue;
        }
        if (!WaitOver(e.routine.handle().promise().wait, phase)) continue;
        Resume(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return r.status->stopped || r.status->done; }),
                    routines_.end());
    // Those started during this pass join now and are first looked at in the next phase.
    MergeStartedRoutines();
    // Skips last through the fixed steps and the frame phase. One asked for at the end of a frame
    // therefore still counts in the next frame.
    if (phase == Phase::Frame) skipGroups_.clear();
}

// ---- the frame ----

void Engine::RunStarts() {
    // Swapping the queue out means that a start queued by OnStart waits for the next frame. The
    // batch is a member, not a local, so that UnregisterBehaviour can blank entries in it.
    startBatch_.clear();
    startBatch_.swap(pendingStarts_);
    for (Behaviour* b : startBatch_)
        if (b) b->startQueued_ = false;
    // A start may destroy what comes later in the batch (a scene switch): those entries empty.
    for (std::size_t i = 0; i < startBatch_.size(); ++i) {
        Behaviour* b = startBatch_[i];
        // An entry that is inactive now leaves the queue unstarted and has to be queued again.
        if (!b || b->started_ || b->destroyPending_ || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        SafeCall(*b, "start", &Behaviour::OnStart);
        // b may have been freed by its own start. The batch entry is compared first, because it is
        // null in that case.
        if (startBatch_[i] == b) Relist(*b);
    }
    startBatch_.clear();
}

void Engine::RunFixedSteps() {
    fixedAccumulator_ += clock_.deltaTime;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next frame.
    // At most eight steps run per frame.
    while (fixedAccumulator_ + 1e-9 >= clock_.fixedDeltaTime && steps < 8) {
        fixedAccumulator_ -= clock_.fixedDeltaTime;
        ++steps;
        // Merged before every step, so a behaviour turned on in one step takes part from the next.
        fixedList_.Merge();
        const std::size_t count = fixedList_.slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            Behaviour* b = fixedList_.slots[i].b;
            if (!b || !b->started_ || b->destroyPending_ || !b->IsActiveAndEnabled()) continue;
            SafeCall(*b, "fixed step", &Behaviour::OnFixedStep);
            // The call may have ended it (a scene switch): its entry is empty then.
            if (fixedList_.slots[i].b == b && b->noFixedCall_) Relist(*b);
        }
        ResumeRoutines(Phase::Fixed);
    }
    fixedList_.Compact();
    // With a step of 0.02, a frame of 0.3 uses 0.16 in eight steps and drops the other 0.14, so
    // slow frames do not pile up ever more steps.
    if (steps == 8 && fixedAccumulator_ > clock_.fixedDeltaTime) fixedAccumulator_ = 0;  // spiral guard
}

void Engine::RunFrameCalls() {
    // Only what was live when the calls began: a behaviour turned on by one of them waits a frame.
    frameList_.Merge();
    const std::size_t count = frameList_.slots.size();
    // Two walks over the same list: behaviours with runsFirst_ set are called in the first, the
    // others in the second, each in serial order.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            Behaviour* b = frameList_.slots[i].b;
            if (!b || b->runsFirst_ != (pass == 0)) continue;
            if (!b->started_ || b->destroyPending_ || !b->IsActiveAndEnabled()) continue;
            SafeCall(*b, "frame", &Behaviour::OnFrame);
            // When noFrameCall_ is set by now, Relist takes the behaviour off the list and later
            // frames skip the call.
            if (frameList_.slots[i].b == b && b->noFrameCall_) Relist(*b);
        }
    }
    frameList_.Compact();
}

void Engine::Draw() {
    if (backend_->IsHeadless()) return;  // state is kept; nothing to draw
    BuildDrawList(*this, drawList_);
    // Overlay passes get the list after the scene has filled it, so what they append is drawn on
    // top.
    for (auto& [id, pass] : overlays_) pass(drawList_);
    // The immediate-mode pass: behaviours draw their overlays, in creation order.
    if (ImGuiLayer* ui = ImGuiLayer::Current()) {
        ui->NewFrame(clock_.unscaledDeltaTime);
        ForEachBehaviour([this](Behaviour& b) {
            if (b.started_ && !b.destroyPending_ && b.IsActiveAndEnabled()) SafeCall(b, "interface", &Behaviour::OnInterface);
        });
        ui->EndFrame();
    }
    backend_->Present(drawList_);
}

void Engine::DestroyBehaviourNow(Behaviour& b) {
    if (b.destroyed_) return;
    StopRoutinesOf(b);
    if (b.enabledCalled_) {
        // Cleared before the call, so that a callback leading back here does not disable it twice.
        b.enabledCalled_ = false;
        SafeCall(b, "disable", &Behaviour::OnDisable);
    }
    // A behaviour that has not woken gets no destroy call.
    if (b.woken_) SafeCall(b, "destroy", &Behaviour::OnDestroy);
    b.destroyed_ = true;
    Relist(b);
}

// Parents come before their children, which gives DestroyNow its top-down order.
static void CollectTree(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (auto& c : o.children()) CollectTree(*c, out);
}

void Engine::DestroyNow(std::unique_ptr<Object> obj) {
    if (!obj) return;
    obj->NoteUiChange();
    // Marked before any callback runs, so a Destroy call on a member of this tree returns at once.
    obj->MarkDestroyTree();
    std::vector<Object*> tree;
    CollectTree(*obj, tree);
    // Three separate walks: all routines stop, then everything is disabled, then everything is
    // told of its destruction. Memory goes last, so each callback still finds the whole tree in
    // place.
    for (Object* o : tree)
        for (auto& b : o->behaviours_) StopRoutinesOf(*b);
    // Disable then destroy, top-down.
    for (Object* o : tree)
        for (auto& b : o->behaviours_)
            if (b->enabledCalled_) {
                b->enabledCalled_ = false;
                SafeCall(*b, "disable", &Behaviour::OnDisable);
            }
    for (Object* o : tree)
        for (auto& b : o->behaviours_) {
            if (b->woken_ && !b->destroyed_) SafeCall(*b, "destroy", &Behaviour::OnDestroy);
            b->destroyed_ = true;
        }
    obj.reset();
}

void Engine::ApplyStructuralChanges() {
    // Scene loads: parse, then activate when allowed.
    if (pendingScene_) {
        auto& ps = *pendingScene_;
        if (!ps.parsed) {
            ps.parsed = true;
            auto doc = LoadTemplate(ps.load->path);
            if (!doc || !doc->is_object()) {
                std::cerr << "scene: " << ps.load->path << ": cannot be loaded\n";
                ps.load->failed = true;
                ps.load->isDone = true;
                pendingScene_.reset();
            } else {
                ps.doc = std::move(doc);
                ps.load->progress = 0.9f;
            }
        } else if (ps.load->allowSceneActivation) {
            // Load and document are taken out before the pending entry is reset, because `ps`
            // refers into it. With the entry gone, callbacks of the switch can ask for a new load.
            auto load = ps.load;
            std::shared_ptr<const nlohmann::json> doc = std::move(ps.doc);
            pendingScene_.reset();
            // Without a "name" the last part of the path serves: "Scenes/Main" gives "Main". A
            // path without a slash is used whole, as npos + 1 wraps to 0.
            std::string name = doc->value("name", load->path.substr(load->path.rfind('/') + 1));
            auto scene = std::make_unique<Scene>(name);
            SwitchTo(std::move(scene), name);
            if (auto objects = doc->find("objects"); objects != doc->end()) InstantiateScene(*objects, load->path);
            load->progress = 1.0f;
            load->isDone = true;
            // Called from a copy, so a handler may add or remove handlers. The change counts from
            // the next scene.
            auto handlers = sceneLoaded_;
            for (auto& [id, h] : handlers) h(name);
        }
    }
    // Deferred destroys, last.
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : objs) {
        Object* o = r.get();
        if (!o) continue;  // went with an ancestor
        std::unique_ptr<Object> own;
        auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == o) {
                // Taken out of its owner's list before any callback runs, so callbacks no longer
                // find it among the children or roots.
                own = std::move(*it);
                list.erase(it);
                break;
            }
        DestroyNow(std::move(own));
    }
    auto behs = std::move(pendingBehaviourDestroy_);
    pendingBehaviourDestroy_.clear();
    for (auto& r : behs) {
        Behaviour* b = r.get();
        // Null when the behaviour already went with its object.
        if (!b) continue;
        DestroyBehaviourNow(*b);
        auto& list = b->object_->behaviours_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == b) {
                // The lists must forget the pointer before the erase frees the behaviour.
                UnregisterBehaviour(*b);
                list.erase(it);
                break;
            }
    }
    CompactBehaviours();
}

void Engine::SwitchTo(std::unique_ptr<Scene> scene, const std::string&) {
    NoteUiChange();
    std::unique_ptr<Scene> old = std::move(active_);
    // The new scene is in place before the old objects end, so a root object created by their
    // callbacks lands in the new scene and the loop below comes to its end.
    active_ = std::move(scene);
    while (!old->roots_.empty()) {
        auto obj = std::move(old->roots_.back());
        old->roots_.pop_back();
        DestroyNow(std::move(obj));
    }
    CompactBehaviours();
}

// Switches at once, without waiting for the end of the frame, so objects of the old scene are gone
// when it returns.
Scene& Engine::NewScene(const std::string& name) {
    SwitchTo(std::make_unique<Scene>(name), name);
    auto handlers = sceneLoaded_;
    for (auto& [id, h] : handlers) h(name);
    return *active_;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& path) {
    auto load = std::make_shared<SceneLoad>();
    load->path = path;
    if (pendingScene_) {
        // One load at a time: the newer one wins, the older one is reported failed.
        pendingScene_->load->failed = true;
        pendingScene_->load->isDone = true;
    }
    pendingScene_ = std::make_unique<PendingScene>();
    pendingScene_->load = load;
    return load;
}

// The first call parses, the second switches. Both also carry out the destroys queued so far, and
// they do so immediately, even in the middle of a frame.
bool Engine::LoadScene(const std::string& path) {
    auto load = LoadSceneAsync(path);
    ApplyStructuralChanges();
    if (!load->failed) ApplyStructuralChanges();
    return load->isDone && !load->failed;
}

int Engine::OnSceneLoaded(SceneLoadedHandler h) {
    // Scene handlers, overlay passes and frame-start hooks draw their ids from this one counter,
    // so an id belongs to just one of them.
    int id = nextHandlerId_++;
    sceneLoaded_.emplace_back(id, std::move(h));
    return id;
}

void Engine::RemoveSceneLoaded(int id) {
    std::erase_if(sceneLoaded_, [id](auto& p) { return p.first == id; });
}

int Engine::AddOverlayPass(OverlayPass pass) {
    int id = nextHandlerId_++;
    overlays_.emplace_back(id, std::move(pass));
    return id;
}

void Engine::RemoveOverlayPass(int id) {
    std::erase_if(overlays_, [id](auto& p) { return p.first == id; });
}

// Guards each call itself, since SafeCall takes no arguments to pass on.
void Engine::SendAppPause(bool paused) {
    ForEachBehaviour([&](Behaviour& b) {
        if (!b.woken_ || b.destroyPending_) return;
        try {
            b.OnAppPause(paused);
        } catch (const std::exception& e) {
            ReportException(e.what(), "application pause");
        }
    });
}

void Engine::SendAppQuit() {
    ForEachBehaviour([this](Behaviour& b) {
        if (!b.woken_ || b.destroyPending_) return;
        SafeCall(b, "quit", &Behaviour::OnAppQuit);
    });
}

void Engine::RunFrame() {
    // Puts the former value back on every way out, an exception included, so a frame run inside
    // another does not clear the outer one's flag.
    struct InFrame {
        bool& flag;
        bool was;
        explicit InFrame(bool& f) : flag(f), was(f) { flag = true; }
        ~InFrame() { flag = was; }
    } inFrame(inFrame_);
    // Time.
    double dt;
    double now = backend_->RealSeconds();
    // A fixed frame time takes the place of the measured one, which makes runs repeatable in time.
    // Measured time is held between 0 and maximumDeltaTime, so a long stall does not become one
    // huge step.
    if (options_.fixedFrameTime > 0) {
        dt = options_.fixedFrameTime;
    } else {
        dt = now - lastRealTime_;
        if (dt > clock_.maximumDeltaTime) dt = clock_.maximumDeltaTime;
        if (dt < 0) dt = 0;
    }
    lastRealTime_ = now;
    clock_.frameCount += 1;
    clock_.unscaledDeltaTime = static_cast<float>(dt);
    // timeScale affects scaled time alone: at 0.5 a frame of 0.02 adds 0.01 to `time` and 0.02 to
    // `realTime`.
    clock_.deltaTime = static_cast<float>(dt * clock_.timeScale);
    clock_.time += clock_.deltaTime;
    clock_.realTime += dt;

    // 0. work handed to the main thread
    RunFrameStart();
    // 1. input
    backend_->PollInput(input_);
    // Latched: a later frame without the request does not take it back.
    if (input_.quitRequested) quitRequested_ = true;
    DispatchPointer(*this);  // interface events, before anything else sees the frame's input
    DispatchPressAreas(*this);  // then the world's press areas
    // 2. starts
    RunStarts();
    // 3. fixed steps
    RunFixedSteps();
    TriggerArea::TestContacts();
    // 4. per-frame calls
    RunFrameCalls();
    // 5. routines
    ResumeRoutines(Phase::Frame);
    // 6. tweens
    tweens_->Advance(clock_.deltaTime, clock_.unscaledDeltaTime);
    // Sounds keep their own time, unscaled.
    Audio::Get().Advance(clock_.unscaledDeltaTime);
    // 7. drawing
    Draw();
    // After drawing but before the structural changes, so these routines still see objects
    // destroyed in this frame.
    ResumeRoutines(Phase::EndOfFrame);
    // 8. structural changes, deletion last
    ApplyStructuralChanges();
    input_.BeginFrame();

    // Frames of fixed length are not paced and run as fast as they can. Otherwise a target rate of
    // 50 asks for 0.02 seconds per frame.
    if (options_.fixedFrameTime <= 0 && clock_.targetFrameRate > 0) backend_->WaitForFrame(1.0 / clock_.targetFrameRate);
}

void Engine::RunFrameStart() {
    // Posted tasks run before the hooks, so the hooks see their results.
    MainThread::Drain();
    // A hook may add or remove hooks; this frame runs the ones present at its start.
    auto hooks = frameStartHooks_;
    for (auto& [id, hook] : hooks) {
        try {
            hook();
        } catch (const std::exception& ex) {
            ReportException(ex.what(), "frame-start hook");
        } catch (...) {
            ReportException("unknown exception", "frame-start hook");
        }
    }
}

int Engine::AddFrameStartHook(std::function<void()> hook) {
    int id = nextHandlerId_++;
    frameStartHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Engine::AddStopHook(std::function<void()> hook) { stopHooks_.push_back(std::move(hook)); }

void Engine::RemoveFrameStartHook(int id) {
    std::erase_if(frameStartHooks_, [id](const auto& h) { return h.first == id; });
}

// The condition is tested before each frame and once more after the last, so success in the final
// frame counts. With maxFrames 0 it is tested once and no frame runs.
bool Engine::StepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        RunFrame();
    }
    return pred();
}

}  // namespace host
