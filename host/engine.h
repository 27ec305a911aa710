#pragma once
// The engine host: scenes, the frame in its fixed order, time, randomness, input, drawing.
//
// One frame, in this order:
//   0. tasks posted to the main thread, then the frame-start hooks
//   1. input is sampled            5. routines resume
//   2. pending starts run          6. tweens advance
//   3. fixed steps (0..n)          7. drawing, then routines waiting for the end of the frame
//   4. per-frame calls             8. structural changes: scene switch, deferred destroys
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/object.h"
#include "host/rng.h"
#include "host/routine.h"

namespace host {

class TweenManager;

// Behaviours in creation order, for one phase of the frame. Entries can be dropped while the phase
// runs (the slot empties); entries added then wait in `pending` until the next Merge, so a phase
// never calls what was added during it.
struct CallList {
    struct Slot {
        std::uint64_t serial;
        Behaviour* b;
    };
    std::vector<Slot> slots;    // sorted by serial; b is null for a dropped entry
    std::vector<Slot> pending;  // added since the last Merge
    bool gaps = false;
    void Append(Behaviour& b);  // b is newer than every entry
    void Add(Behaviour& b);
    void Remove(const Behaviour& b);
    void Merge();  // pending into slots, then Compact
    void Compact();
};

class Scene final {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    Object* Find(std::string_view path) const;  // "Root/Child"

private:
    friend class Engine;
    friend class Object;
    std::string name_;
    std::vector<std::unique_ptr<Object>> roots_;
};

// An asynchronous scene load. Progress runs to 0.9 while activation is held, then to 1 once
// the scene is active.
struct SceneLoad {
    std::string path;
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
};

struct EngineOptions {
    bool headless = true;
    // > 0: every frame lasts exactly this long (tests: 1/64); 0: real time from the back-end.
    double fixedFrameTime = 1.0 / 64.0;
    std::uint64_t seed = 5489u;
    std::unique_ptr<Backend> backend;  // null: headless back-end
};

class Engine final {
public:
    static Engine& Start(EngineOptions options);
    static void Stop();
    static Engine& Get();
    static bool Running();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Frames.
    void RunFrame();
    // True while RunFrame runs (from its first phase to its last).
    bool InFrame() const { return inFrame_; }
    void Step(int frames = 1) { for (int i = 0; i < frames; ++i) RunFrame(); }
    // Runs frames until pred is true or maxFrames have run; answers whether pred became true.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames);

    Clock& clock() { return clock_; }
    Rng& rng() { return rng_; }
    InputState& input() { return input_; }
    TweenManager& tweens() { return *tweens_; }
    Backend& backend() { return *backend_; }
    bool headless() const { return backend_->IsHeadless(); }
    const DrawList& lastDrawList() const { return drawList_; }

    // Objects.
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    Object& CreateObject(const std::string& name, Object* parent = nullptr);
    // Destroys at the end of the frame (OnDisable, then OnDestroy, children first... see Object).
    void Destroy(Object& object);
    void Destroy(Behaviour& behaviour);
    // Keeps a root object (and its subtree) across scene switches.
    void KeepAcrossScenes(Object& object);
    Object* Find(std::string_view path) const;  // in the active scene, then the kept objects
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindAllWithTag(std::string_view tag) const;

    // Scenes. A scene switch replaces the active scene at the end of the frame.
    // A scene built in code replaces the active one: everything not kept is destroyed.
    Scene& NewScene(const std::string& name);
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& path);
    bool LoadScene(const std::string& path);  // builds it now (outside the frame)
    using SceneLoadedHandler = std::function<void(const std::string& sceneName)>;
    int OnSceneLoaded(SceneLoadedHandler h);
    void RemoveSceneLoaded(int id);

    // Application events.
    void SendAppPause(bool paused);
    void SendAppQuit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // Skippable waits: ends every wait of the group at once.
    void SkipWaits(int group);

    // Hooks of the game: an exception caught by a safe form (behaviour call, routine, handler).
    using ExceptionSink = std::function<void(const std::string& what, const std::string& where)>;
    void SetExceptionSink(ExceptionSink sink) { exceptionSink_ = std::move(sink); }
    void ReportException(const std::string& what, const std::string& where);
    // Extra draw pass after the scene (developer overlays, host overlays).
    using OverlayPass = std::function<void(DrawList&)>;
    int AddOverlayPass(OverlayPass pass);
    void RemoveOverlayPass(int id);
    // Called at the start of every frame, after the posted tasks, in the order added.
    int AddFrameStartHook(std::function<void()> hook);
    void RemoveFrameStartHook(int id);
    // Called first thing when the engine stops, in the order added: work that must be over when the
    // game is (files being written).
    void AddStopHook(std::function<void()> hook);

    // Internal: used by Object and Behaviour.
    void RegisterBehaviour(Behaviour& b);
    void UnregisterBehaviour(Behaviour& b);
    // Puts a behaviour in (or takes it out of) the phase lists after its state changed.
    void Relist(Behaviour& b);
    // Something the interface's hit test depends on changed (hierarchy, active or enabled flags).
    void NoteUiChange();
    // Changes with every such note (and with every new engine).
    static std::uint64_t UiVersion();
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutinesOf(const Behaviour& owner);
    void QueueStart(Behaviour& b);
    // Calls one lifecycle function; an exception is reported, never passed on.
    void SafeCall(Behaviour& b, const char* what, void (Behaviour::*fn)());
    std::uint64_t NextSerial() { return ++serial_; }
    std::size_t LiveBehaviourCount() const;
    std::size_t RoutineCount() const;

private:
    explicit Engine(EngineOptions options);
    struct RoutineEntry {
        Behaviour* owner;
        std::weak_ptr<AliveToken> ownerAlive;
        Routine routine;
        std::shared_ptr<RoutineStatus> status;
    };
    void RunStarts();
    void RunFixedSteps();
    void RunFrameCalls();
    enum class Phase { Fixed, Frame, EndOfFrame };
    void ResumeRoutines(Phase phase);
    void RunFrameStart();
    bool Resume(RoutineEntry& e);
    void Draw();
    void ApplyStructuralChanges();
    void DestroyNow(std::unique_ptr<Object> obj);
    void SwitchTo(std::unique_ptr<Scene> scene, const std::string& name);
    bool WaitOver(const WaitState& w, Phase phase) const;
    void DestroyBehaviourNow(Behaviour& b);
    void MergeStartedRoutines();
    void CompactBehaviours();
    template <class Fn>
    void ForEachBehaviour(Fn&& fn);

    EngineOptions options_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<TweenManager> tweens_;
    Clock clock_;
    Rng rng_;
    InputState input_;
    DrawList drawList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    CallList behaviours_;  // every behaviour, in creation order
    CallList frameList_;   // the ones that are live and have a per-frame call
    CallList fixedList_;   // the ones that are live and have a fixed-step call
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Behaviour*> startBatch_;  // the starts being run
    std::vector<RoutineEntry> routines_;
    std::vector<RoutineEntry> startedRoutines_;  // started since the last merge, in start order
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<Ref<Behaviour>> pendingBehaviourDestroy_;
    std::shared_ptr<SceneLoad> pendingLoad_;
    struct PendingScene;
    std::unique_ptr<PendingScene> pendingScene_;
    std::vector<std::pair<int, SceneLoadedHandler>> sceneLoaded_;
    std::vector<std::pair<int, OverlayPass>> overlays_;
    std::vector<std::pair<int, std::function<void()>>> frameStartHooks_;
    std::vector<std::function<void()>> stopHooks_;
    std::vector<int> skipGroups_;
    ExceptionSink exceptionSink_;
    double fixedAccumulator_ = 0;
    double lastRealTime_ = 0;
    std::uint64_t serial_ = 0;
    int nextHandlerId_ = 1;
    bool quitRequested_ = false;
    bool inFrame_ = false;
};

// Shorthands.
inline Clock& Time() { return Engine::Get().clock(); }

}  // namespace host
