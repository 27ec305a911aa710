#include "core/loop/UpdateManager.h"

#include <algorithm>
#include <string>

#include "core/config/TestConfig.h"
#include "core/debug/DebugUtils.h"
#include "core/pool/PoolManager.h"
#include "host/engine.h"
#include "host/templates.h"
#include "level/render/RenderManager.h"
#include "match3/LogicStep.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(UpdateManager);

UpdateManager::LogicExecutor& UpdateManager::Executor() {
    static LogicExecutor executor;
    return executor;
}

void UpdateManager::OnWake() {
    SceneSingleton::OnWake();
    SetRunsFirst(true);
}

void UpdateManager::AddUpdateToManager(UpdatePtr job) { UpdateList.push_back(std::move(job)); }
void UpdateManager::AddNormalUpdateToManager(UpdatePtr job) { NormalUpdateList.push_back(std::move(job)); }
void UpdateManager::AddMessageToLogicUpdate(LogicMessageEvent e) { logicMessageList.push_back(std::move(e)); }

void UpdateManager::ClearLogicList() {
    if (!logicMessageList.empty()) logicMessageList.clear();
}

void UpdateManager::RunList(std::vector<UpdatePtr>& L, std::vector<UpdatePtr>& S, bool general, float dt) {
    if (general && L.empty()) return;
    S.clear();
    S.insert(S.end(), L.begin(), L.end());
    // A job that throws is logged and removed without its finish action; the rest run on.
    std::vector<bool> failed(S.size(), false);
    for (std::size_t i = 0; i < S.size(); ++i) {
        // Held here: a level teardown inside the call empties both lists, which must not free the job under itself.
        UpdatePtr running = S[i];
        try {
            running->ToUpdate(dt);
        } catch (const std::exception& ex) {
            failed[i] = true;
            host::Engine::Get().ReportException(ex.what(), general ? "general update job" : "level update job");
        } catch (...) {
            failed[i] = true;
            host::Engine::Get().ReportException("unknown exception", general ? "general update job" : "level update job");
        }
    }
    // Finished jobs leave from the last down, so index i of S and of L hold the same job.
    bool listIntact = L.size() >= S.size();
    for (std::size_t i = S.size(); i-- > 0;) {
        // Held across its finish action, which may empty both lists (a level teardown).
        const UpdatePtr job = S[i];
        bool done = failed[i];
        if (!done) {
            try {
                if (job->IsFinish()) {
                    job->Finish();
                    done = true;
                }
            } catch (const std::exception& ex) {
                done = true;
                std::string text = ex.what();
                if (general)
                    text += "\nnormalLogicUpdateList : " + std::to_string(S.size()) +
                            "\nNormalUpdateList : " + std::to_string(L.size()) + "\nindex is : " + std::to_string(i);
                DebugUtils::LogError(DebugType::Other, text);
                host::Engine::Get().ReportException(text, general ? "general update job" : "level update job");
            }
        }
        if (!done) continue;
        if (i >= S.size() || S[i] != job) {
            // The finish action tore the list down: the jobs still to be looked at went with it.
            if (auto it = std::find(L.begin(), L.end(), job); it != L.end()) L.erase(it);
            break;
        }
        S.erase(S.begin() + static_cast<std::ptrdiff_t>(i));
        if (listIntact && i < L.size() && L[i] == job) {
            L.erase(L.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // The live list was changed under the run (a teardown from inside a job): find the job.
            listIntact = false;
            auto it = std::find(L.begin(), L.end(), job);
            if (it != L.end()) L.erase(it);
        }
    }
    if (!general) S.clear();
}

void UpdateManager::logicMessageUpdate() {
    // Messages queued from here on go to the pending list and wait for the next frame.
    currentlogicMessageList.insert(currentlogicMessageList.end(), std::make_move_iterator(logicMessageList.begin()),
                                   std::make_move_iterator(logicMessageList.end()));
    ClearLogicList();
    const LogicExecutor& exec = Executor();
    for (std::size_t i = 0; i < currentlogicMessageList.size(); ++i) {
        const LogicMessageEvent& e = currentlogicMessageList[i];
        const int kind = static_cast<int>(e.type);
        if (kind < 1 || kind > 14) continue;
        // A message that throws is reported; the rest of the frame's messages run on.
        try {
            if (exec) exec(e);
            else LogicStep::Execute(e);
        } catch (const std::exception& ex) {
            host::Engine::Get().ReportException(ex.what(), "logic message " + std::to_string(kind));
        } catch (...) {
            host::Engine::Get().ReportException("unknown exception", "logic message " + std::to_string(kind));
        }
    }
    currentlogicMessageList.clear();
}

host::Until UpdateManager::WaitLevelTime(float seconds) {
    auto counter = std::make_shared<float>(0.0f);
    // Compared before it is advanced: the wait takes at least one frame more than asked. The job
    // lives on the level list, so it stands still while the level is paused.
    AddUpdateToManager(MakeAction([counter, seconds](float dt) {
        if (*counter > seconds) return true;
        *counter += dt;
        return false;
    }));
    return host::Until{[counter, seconds] { return *counter > seconds; }};
}

void UpdateManager::AfterLevelTime(float seconds, std::weak_ptr<host::AliveToken> alive, std::function<void()> action) {
    UpdateManager* loop = Instance();
    if (!loop) return;
    auto clock = std::make_shared<float>(0.0f);
    loop->AddUpdateToManager(MakeAction([clock, seconds, alive = std::move(alive), action = std::move(action)](float dt) {
        if (alive.expired()) return true;
        if (*clock > seconds) {
            action();
            return true;
        }
        *clock += dt;
        return false;
    }));
}

void UpdateManager::AfterMoreThan(float seconds, std::weak_ptr<host::AliveToken> alive, std::function<void()> action) {
    UpdateManager* loop = Instance();
    if (!loop) {
        if (!alive.expired()) action();
        return;
    }
    auto elapsed = std::make_shared<float>(0.0f);
    loop->AddUpdateToManager(MakeAction([elapsed, seconds, alive = std::move(alive), action = std::move(action)](float dt) {
        if (alive.expired()) return true;
        *elapsed += dt;
        if (*elapsed <= seconds) return false;
        action();
        return true;
    }));
}

template <class List>
static void Prune(List& list) {
    for (std::size_t i = list.size(); i-- > 0;) {
        auto& t = list[i];
        if (!t || t->IsComplete() || !t->IsActive() || !t->IsPlaying()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void UpdateManager::OnFrame() {
    auto& engine = host::Engine::Get();
    float dt = engine.clock().deltaTime;
    // 1. the debug pause key, in developer runs only
    if (TestConfig::active && engine.input().KeyDown(host::Key::O)) {
        if (isP) PauseGame();
        else PlayGame();
        isP = !isP;
    }
    // 2. the board's render queue
    if (isCanRenderUpdateInGameScene && RenderManager::Instance()) RenderManager::Instance()->RenderUpdate();
    // 3. the level half; the flag is read once here, so a job that pauses does not stop this frame's step
    if (_isCanUpdateInGameScene) {
        RunList(UpdateList, logicUpdateList, false, dt);
        logicMessageUpdate();
        Prune(logicSequence);
        Prune(logicTween);
    }
    // 4. the general list, always
    RunList(NormalUpdateList, normalLogicUpdateList, true, dt);
}

void UpdateManager::AddTweenToList(host::TweenPtr tween) {
    if (!tween) return;
    if (std::find(logicTween.begin(), logicTween.end(), tween) != logicTween.end()) return;
    logicTween.push_back(tween);
    if (Instance() && Instance()->isPause) tween->Pause();
}

void UpdateManager::AddSequenceToList(host::SequencePtr sequence) {
    if (!sequence) return;
    if (std::find(logicSequence.begin(), logicSequence.end(), sequence) != logicSequence.end()) return;
    logicSequence.push_back(sequence);
    if (Instance() && Instance()->isPause) sequence->Pause();
}

host::SequencePtr UpdateManager::GetSequence() {
    auto seq = host::MakeSequence();
    host::Engine::Get().tweens().Add(seq);
    AddSequenceToList(seq);
    return seq;
}

void UpdateManager::PauseGame() {
    isPause = true;
    for (auto& s : logicSequence) s->Pause();
    for (auto& t : logicTween) t->Pause();
    _isCanUpdateInGameScene = false;
    isCanRenderUpdateInGameScene = false;
    PoolManager::Ins().PauseEffect();
}

void UpdateManager::PlayGame() {
    isPause = false;
    for (auto& s : logicSequence) s->Play();
    for (auto& t : logicTween) t->Play();
    _isCanUpdateInGameScene = true;
    isCanRenderUpdateInGameScene = true;
    PoolManager::Ins().PlayEffect();
}

void UpdateManager::ClearTween() { logicTween.clear(); }
void UpdateManager::ClearSequence() { logicSequence.clear(); }

void UpdateManager::ClearLogicUpdata() {
    logicUpdateList.clear();
    UpdateList.clear();
}

void UpdateManager::ClearRenderUpdate() {
    if (RenderManager::Instance()) RenderManager::Instance()->ClearData();
}

host::RoutineHandle UpdateManager::StartLevelRoutine(host::Routine routine) {
    std::erase_if(levelRoutines_, [](const host::RoutineHandle& h) { return h.Done(); });
    levelRoutines_.push_back(StartRoutine(std::move(routine)));
    return levelRoutines_.back();
}

void UpdateManager::EndLevel() {
    for (const auto& h : levelRoutines_) StopRoutine(h);
    levelRoutines_.clear();
    ClearLogicList();
    currentlogicMessageList.clear();
    ClearSequence();
    ClearTween();
    ClearLogicUpdata();
    ClearRenderUpdate();
}

void UpdateManager::ClearLoopData() {
    for (const auto& h : levelRoutines_) StopRoutine(h);
    levelRoutines_.clear();
    ClearSequence();
    ClearTween();
    ClearLogicUpdata();
    ClearRenderUpdate();
    host::Engine::Get().tweens().KillAll(false);
}

}  // namespace fh
