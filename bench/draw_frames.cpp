// The CPU cost of drawing one frame in the window (SDL's offscreen driver, the software renderer):
// building the draw list from the scene, and building it and turning it into pixels. Two screens,
// each reached as a player reaches it from the title: a level (level 3) and the castle. And, for the
// frame budget, a whole headless castle frame, at rest and while the mouse drags the view.
//   draw_frames [--benchmark_filter=Castle]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/InitGame.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/backend.h"
#include "host/draw_list.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/render.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

namespace {

enum class Screen { Level, Castle };

struct Game {
    explicit Game(Screen screen, bool window = true) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "fh_draw_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder = pattern;
        host::DataFolder::Set(folder);
        // Each benchmark starts the game afresh in this one process.
        host::Prefs::Reload();
        host::Device::Reload();
        fh::TestConfig::ResetForTests();
        fh::DebugUtils::ResetForTests();
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::ResetForTests();
        fh::InitGame::startupFailed = false;
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
        fh::MyAppClientFactory::Reset();
        fh::SdkProxy::Reset();
        if (screen == Screen::Level) {
            fh::TestConfig::active = true;
            fh::TestConfig::devStartLevel = 3;
        }
        host::EngineOptions o;
        o.headless = !window;
        o.fixedFrameTime = 1.0 / 60.0;
        if (window) {
            o.backend = host::MakeSdlBackend("draw bench", true);
            if (!o.backend) return;
        }
        host::Engine& e = host::Engine::Start(std::move(o));
        if (!e.LoadScene("_Scenes/LogoScene")) return;
        const char* target = screen == Screen::Level ? "GameScene" : "CastleScene";
        if (screen == Screen::Castle) {
            if (!e.StepUntil([] { return fh::InitGame::Instance() && fh::InitGame::Instance()->titleShown; }, 900)) return;
            fh::InitGame::Instance()->asyncMainScene->allowSceneActivation = true;
        }
        if (!e.StepUntil([&] { return e.activeScene().name() == target; }, 900)) return;
        e.Step(180);  // the curtain opens, the board settles
        ready = true;
    }
    ~Game() {
        host::Engine::Stop();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    std::string folder;
    bool ready = false;
};

void BuildOnly(benchmark::State& state, Screen screen) {
    Game game(screen);
    if (!game.ready) {
        state.SkipWithError("the screen was not reached");
        return;
    }
    host::Engine& e = host::Engine::Get();
    host::DrawList list;
    for (auto _ : state) {
        host::BuildDrawList(e, list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
}

void BuildAndPresent(benchmark::State& state, Screen screen) {
    Game game(screen);
    if (!game.ready) {
        state.SkipWithError("the screen was not reached");
        return;
    }
    host::Engine& e = host::Engine::Get();
    host::DrawList list;
    for (auto _ : state) {
        host::BuildDrawList(e, list);
        e.backend().Present(list);
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
}

void CastleFrame(benchmark::State& state, bool dragging) {
    Game game(Screen::Castle, false);
    if (!game.ready) {
        state.SkipWithError("the castle was not reached");
        return;
    }
    host::Engine& e = host::Engine::Get();
    auto& in = e.input();
    if (dragging) {
        in.PointerDown({360, 640});
        e.RunFrame();
    }
    float x = 360;
    for (auto _ : state) {
        if (dragging) {
            // Back and forth across the middle, so the view stays inside its limits.
            x = x > 400 ? 330 : x + 1;
            in.PointerMove({x, 640});
        }
        e.RunFrame();
    }
}

void BM_CastleFrameAtRest(benchmark::State& s) { CastleFrame(s, false); }
void BM_CastleFrameWhileDragging(benchmark::State& s) { CastleFrame(s, true); }

void BM_LevelDrawList(benchmark::State& s) { BuildOnly(s, Screen::Level); }
void BM_LevelDrawFrame(benchmark::State& s) { BuildAndPresent(s, Screen::Level); }
void BM_CastleDrawList(benchmark::State& s) { BuildOnly(s, Screen::Castle); }
void BM_CastleDrawFrame(benchmark::State& s) { BuildAndPresent(s, Screen::Castle); }

// CPU time, not wall time: the software renderer works on this thread.
BENCHMARK(BM_LevelDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelDrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleDrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleFrameAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleFrameWhileDragging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
