#pragma once
// The single per-frame driver of the game's own work: the level and general job lists, the level's
// logic message queue, and the level's registered tweens and sequences.
#include <functional>
#include <memory>
#include <vector>

#include "core/loop/IUpdate.h"
#include "core/scene/SceneSingleton.h"
#include "host/ref.h"
#include "host/routine.h"
#include "host/tween.h"
#include "match3/LogicMessageEvent.h"

namespace fh {

struct RemoveElementListMessage;
struct RemoveElementListToBombMessage;

class UpdateManager final : public SceneSingleton<UpdateManager> {
public:
    void OnWake() override;
    void OnFrame() override;

    void AddUpdateToManager(UpdatePtr job);        // the level list
    void AddNormalUpdateToManager(UpdatePtr job);  // the general list
    void AddMessageToLogicUpdate(LogicMessageEvent e);
    void ClearLogicList();

    void AddTweenToList(host::TweenPtr tween);
    void AddSequenceToList(host::SequencePtr sequence);
    host::SequencePtr GetSequence();

    void PauseGame();
    void PlayGame();
    void ClearLoopData();
    void ClearTween();
    void ClearSequence();
    void ClearLogicUpdata();
    void ClearRenderUpdate();
    void LogicUpdatePause() { _isCanUpdateInGameScene = false; }
    void LogicUpdatePlay() { _isCanUpdateInGameScene = true; }
    void RenderUpdatePause() { isCanRenderUpdateInGameScene = false; }
    void RenderUpdatePlay() { isCanRenderUpdateInGameScene = true; }

    bool isCanUpdateInGameScene() const { return _isCanUpdateInGameScene; }

    // The logic step: pending messages into the working list, executed in order; those queued
    // meanwhile run in the next frame.
    void logicMessageUpdate();
    // A wait of `seconds` of level time for the engine's routines: a job of the level list counts
    // it, so it stops while the level is paused, and it lasts at least one frame more.
    host::Until WaitLevelTime(float seconds);
    // Runs `action` once more than `seconds` of level time have passed (at least one frame later),
    // unless `alive` has expired by then. Nothing runs without a frame loop.
    static void AfterLevelTime(float seconds, std::weak_ptr<host::AliveToken> alive, std::function<void()> action);
    // Runs `action` on the first frame after which more than `seconds` of level time have passed,
    // unless `alive` has expired by then. Without a frame loop it runs at once.
    static void AfterMoreThan(float seconds, std::weak_ptr<host::AliveToken> alive, std::function<void()> action);

    // The end of a level: its routines stop, and its jobs, queued logic and render messages and
    // registered tweens are dropped, since they all refer to its boards. Tweens of other scenes
    // (a scene transition running now) are left alone.
    void EndLevel();
    // Starts a routine of the running level; the level's teardown stops it with the level's jobs.
    host::RoutineHandle StartLevelRoutine(host::Routine routine);

    // The removal routines the logic step starts, each with its own copy of the message.
    host::Routine DealElment(RemoveElementListMessage m);
    host::Routine DealElmentToCreateBomb(RemoveElementListToBombMessage m);

    // When set, executes every logic message instead of the engine's own steps (tests watch the
    // queue with it).
    using LogicExecutor = std::function<void(const LogicMessageEvent&)>;
    static LogicExecutor& Executor();

    std::vector<UpdatePtr> UpdateList;
    std::vector<UpdatePtr> NormalUpdateList;
    std::vector<UpdatePtr> logicUpdateList;
    std::vector<UpdatePtr> normalLogicUpdateList;
    std::vector<LogicMessageEvent> logicMessageList;
    std::vector<LogicMessageEvent> currentlogicMessageList;
    std::vector<host::TweenPtr> logicTween;
    std::vector<host::SequencePtr> logicSequence;
    bool _isCanUpdateInGameScene = true;
    bool isCanRenderUpdateInGameScene = true;
    bool isPause = false;
    bool isP = false;

private:
    std::vector<host::RoutineHandle> levelRoutines_;
    void RunList(std::vector<UpdatePtr>& live, std::vector<UpdatePtr>& snapshot, bool general, float dt);
};

}  // namespace fh
