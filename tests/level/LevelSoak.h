#pragma once
// Whole levels auto-played to their end in the level scene, headless, checking the board after
// every step. Shared by the level soak program in bench/ and its short seeded run among the tests.
// The caller runs the engine (1/64 s frames) with the frame loop kept across scenes, the content
// root and a throw-away data folder.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../match3/Soak.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "level/controller/GameLogic.h"

namespace level_soak {

enum class End { GameEnd, Lost, OutOfTime, CannotStart, Fault };

inline const char* Name(End e) {
    switch (e) {
        case End::GameEnd: return "won";
        case End::Lost: return "lost";
        case End::OutOfTime: return "out of time";
        case End::CannotStart: return "cannot start";
        case End::Fault: return "a fault";
    }
    return "?";
}

struct Game {
    End end = End::CannotStart;
    long frames = 0;
    int steps = 0;  // still boards checked
    int moves = 0;
    double seconds = 0;
    double busiestFrameMs = 0;
    long busiestFrame = 0;  // which frame of the game
    std::vector<std::string> faults;
};

// Starts a fresh engine for one game on the data folder already set, as the soaks do: 1/64 s frames,
// the process-wide state reset, the frame loop and the dialogs with the target notice (whose closing
// starts each level) kept across scenes.
inline void StartEngine(std::uint64_t seed) {
    host::EngineOptions eo;
    eo.fixedFrameTime = 1.0 / 64.0;
    eo.seed = seed;
    host::Engine::Start(std::move(eo));
    fh::MessageDispatcher::ResetForTests();
    fh::GlobalVariables::ResetForTests();
    fh::UserDataManager::ResetForTests();
    host::Object& loopObject = host::Engine::Get().CreateObject("InitGame");
    loopObject.Add<fh::UpdateManager>();
    host::Engine::Get().KeepAcrossScenes(loopObject);
    host::Object& canvas = host::Engine::Get().CreateObject("DialogCanvas");
    canvas.Add<host::Canvas>();
    host::Engine::Get().KeepAcrossScenes(canvas);
    canvas.Add<fh::DialogManagerTemp>().CreateDialog(fh::DialogType::TargetNoticeDlg);
}

// Plays level `level` by itself until GameEnd, the lose path or `maxFrames`; `check` off skips the
// board checks (for throughput figures).
inline Game Play(int level, long maxFrames, bool check = true) {
    Game g;
    host::Engine& engine = host::Engine::Get();
    fh::TestConfig::active = true;
    fh::TestConfig::isAutoMatch = true;
    fh::UserDataManager::Instance().GetService().curLevel = level;
    bool ended = false;
    fh::MessageHandler onEnd = fh::MessageDispatcher::Instance().RegisterMessageHandler(
        fh::MessageDispatcherType::GameEnd, fh::MessageHandler(&g, "soakGameEnd", [&](std::uint32_t, const std::any&) { ended = true; }));
    if (!engine.LoadScene("_Scenes/GameScene")) return g;
    engine.Step(2);
    fh::GameLogic* logic = fh::GameLogic::Instance();
    fh::UpdateManager* loop = fh::UpdateManager::Instance();
    if (!logic || !logic->currentBoard || !loop) return g;

    using Clock = std::chrono::steady_clock;
    bool wasStill = false;
    while (g.frames < maxFrames) {
        const auto t0 = Clock::now();
        engine.Step(1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        g.seconds += ms / 1000.0;
        ++g.frames;
        if (ms > g.busiestFrameMs) {
            g.busiestFrameMs = ms;
            g.busiestFrame = g.frames;
        }
        if (ended) {
            g.end = End::GameEnd;
            break;
        }
        if (logic->isLost) {
            g.end = End::Lost;
            break;
        }
        if (!check) continue;
        // A still board after something moved: the step is over; check it.
        fh::Board& board = *logic->currentBoard;
        const bool still = soak::Still(board, *loop) && !logic->isAreaMoving;
        if (still && !wasStill) {
            ++g.steps;
            for (std::string& f : soak::Check(board)) g.faults.push_back("step " + std::to_string(g.steps) + ": " + f);
            if (!g.faults.empty()) {
                g.end = End::Fault;
                break;
            }
        }
        wasStill = still;
    }
    if (g.frames >= maxFrames) g.end = End::OutOfTime;
    g.moves = logic->TotleMoveCount();
    fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::GameEnd,
                                                              fh::MessageHandler(&g, "soakGameEnd", nullptr));
    return g;
}

}  // namespace level_soak
