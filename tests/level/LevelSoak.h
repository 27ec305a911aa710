#pragma once
// Whole levels auto-played to their end in the level scene, headless, checking the board after
// every step. Shared by the level soak program in bench/ and its short seeded run among the tests.
// The caller runs the engine (1/64 s frames) with the frame loop kept across scenes, the content
// root and a throw-away data folder.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../match3/Soak.h"
#include "core/config/GameConfig.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/platform.h"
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
    int movesAtGoal = -1;   // moves used when the last target was met; -1 when it never was
    int nudges = 0;         // times the search for a move was run for an auto-play that had none
    int coins = 0;          // what the game paid the player
    int scrolls = 0;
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

// Three seconds of frames.
inline constexpr long kIdleFrames = 192;

struct PlayOptions {
    long maxFrames = 20000;
    // Off skips the board checks after every step and the search run for a stalled auto-play (for
    // throughput figures).
    bool check = true;
    // Ends the game as soon as the last target is met, before the leftover moves are played out.
    bool stopAtGoal = false;
};

// Plays level `level` by itself until GameEnd, the lose path or `maxFrames`; `check` off skips the
// board checks (for throughput figures).
inline Game Play(int level, const PlayOptions& o) {
    const long maxFrames = o.maxFrames;
    Game g;
    host::Engine& engine = host::Engine::Get();
    fh::TestConfig::active = true;
    fh::TestConfig::isAutoMatch = true;
    fh::UserData& user = fh::UserDataManager::Instance().GetService();
    user.curLevel = level;
    const int coinsBefore = user.coin;
    const int scrollsBefore = user.scrollNum;
    bool ended = false;
    fh::MessageHandler onEnd = fh::MessageDispatcher::Instance().RegisterMessageHandler(
        fh::MessageDispatcherType::GameEnd, fh::MessageHandler(&g, "soakGameEnd", [&](std::uint32_t, const std::any&) { ended = true; }));
    auto unregister = [&g] {
        fh::MessageDispatcher::Instance().UnRegisterMessageHandler(fh::MessageDispatcherType::GameEnd,
                                                                   fh::MessageHandler(&g, "soakGameEnd", nullptr));
    };
    fh::GameLogic* logic = nullptr;
    fh::UpdateManager* loop = nullptr;
    if (engine.LoadScene("_Scenes/GameScene")) {
        engine.Step(2);
        logic = fh::GameLogic::Instance();
        loop = fh::UpdateManager::Instance();
    }
    if (!logic || !logic->currentBoard || !loop) {
        unregister();
        return g;
    }

    using Clock = std::chrono::steady_clock;
    bool wasStill = false;
    long idleFrames = 0;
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
        if (logic->isFinish && g.movesAtGoal < 0) {
            g.movesAtGoal = logic->TotleMoveCount();
            if (o.stopAtGoal) {
                g.end = End::GameEnd;
                break;
            }
        }
        if (!o.check) continue;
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
        // Input open on a still board and no move played: the controller has no candidate (its
        // search runs at a step end, and an area change that matches nothing ends no step). A
        // player would move; the search is run for the auto-play, and the game counts it.
        idleFrames = still && logic->isUserCanPlay && !logic->isFinish ? idleFrames + 1 : 0;
        if (idleFrames > kIdleFrames) {
            logic->isDie(board);
            ++g.nudges;
            idleFrames = 0;
        }
    }
    if (g.frames >= maxFrames) g.end = End::OutOfTime;
    g.moves = logic->TotleMoveCount();
    const fh::UserData& after = fh::UserDataManager::Instance().GetService();
    g.coins = after.coin - coinsBefore;
    g.scrolls = after.scrollNum - scrollsBefore;
    unregister();
    return g;
}

inline Game Play(int level, long maxFrames, bool check = true) {
    PlayOptions o;
    o.maxFrames = maxFrames;
    o.check = check;
    return Play(level, o);
}

// One game on a fresh engine and save in data folder `dir` (emptied first), seeded with `seed`, the
// guide off; `overrideText`, when given, is played as level `level` in place of the built-in one.
// For the programs in bench/, which run many games one after another in one process.
inline Game PlayFresh(int level, std::uint64_t seed, const std::filesystem::path& dir, const PlayOptions& o,
                      const std::string* overrideText = nullptr) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Level");
    if (overrideText)
        std::ofstream(dir / "Level" / ("level_" + std::to_string(level) + ".txt"), std::ios::binary) << *overrideText;
    host::DataFolder::Set(dir.string());
    StartEngine(seed);
    fh::GameConfig::isActiveGuide = false;
    Game g = Play(level, o);
    host::Engine::Stop();
    return g;
}

}  // namespace level_soak
