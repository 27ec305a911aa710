#pragma once
// The castle as the benchmarks and the room pictures reach it: a developer's castle run on a data
// folder (a first-level player, so no gift dialog waits on arrival), and a tour that builds every
// item through the cutscene's build handler (each in a style of its own, every stage of the staged
// ones) and opens every room, then saves.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/FreshGame.h"
#include "../tests/castle/CastleTour.h"
#include "core/data/UserDataManager.h"
#include "host/backend.h"
#include "host/engine.h"

namespace castle_run {

// Starts the game on `folder` (a castle run of a developer) and waits for the castle at rest.
inline bool EnterCastle(const std::string& folder, bool window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ResetForFreshGame(folder);
    fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
    fh::TestConfig::active = true;
    fh::TestConfig::devEnterCastle = true;
    fh::TestConfig::startLevel = 1;  // a first-level player: no gift dialog on arrival
    host::EngineOptions o;
    o.fixedFrameTime = 1.0 / 64.0;
    if (window) {
        o.headless = false;
        o.backend = host::MakeSdlBackend("castle", true);
        if (!o.backend) return false;
    }
    host::Engine& e = host::Engine::Start(std::move(o));
    if (!e.LoadScene("_Scenes/LogoScene")) return false;
    if (!e.StepUntil([&] { return e.activeScene().name() == "CastleScene" && fh::CastleManager::Instance(); }, 900)) return false;
    e.Step(castle_tour::Frames(3));
    return true;
}

// Ends the game started by EnterCastle.
inline void Leave() {
    host::Engine::Stop();
    fh::SdkProxy::Reset();
    fh::MyAppClientFactory::Reset();
}

// Builds every item and opens every room, then saves.
inline int Tour(const std::string& folder) {
    if (!EnterCastle(folder, false)) return 1;
    int failed = 0;
    for (const auto& p : castle_tour::Places()) {
        fh::ItemAnim* item = castle_tour::ItemAt(p);
        for (int stage : castle_tour::Stages(*item)) {
            const std::string why = castle_tour::Build(p, stage, (p.room + p.item) % 3);
            if (!why.empty()) {
                std::fprintf(stderr, "castle tour: %s: %s\n", p.path.c_str(), why.c_str());
                ++failed;
            }
        }
    }
    auto& data = fh::UserDataManager::Instance();
    for (int r = 1; r < static_cast<int>(fh::CastleManager::Instance()->rooms.size()); ++r) data.AddUnlockRoomInfo(r);
    const bool saved = data.SaveAndWait();
    Leave();
    return failed == 0 && saved ? 0 : 1;
}

}  // namespace castle_run
