// The CPU cost of drawing one frame in the window (SDL's offscreen driver, the software renderer):
// building the draw list from the scene, and building it and turning it into pixels. Two screens,
// each reached as a player reaches it from the title: a level (level 3) and the castle. And, for the
// frame budget, a whole headless castle frame, at rest and while the mouse drags the view.
//   draw_frames [--benchmark_filter=Castle]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/FreshGame.h"
#include "BenchMain.h"
#include "host/backend.h"
#include "host/draw_list.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/render.h"

namespace {

enum class Screen { Level, Castle };

struct Game {
    explicit Game(Screen screen, bool window = true) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "fh_draw_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder = pattern;
        // Each benchmark starts the game afresh in this one process.
        ResetForFreshGame(folder);
        fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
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

// Builds the draw list each iteration and, with `present`, turns it into pixels.
void DrawFrames(benchmark::State& state, Screen screen, bool present) {
    Game game(screen);
    if (!game.ready) {
        state.SkipWithError("the screen was not reached");
        return;
    }
    host::Engine& e = host::Engine::Get();
    host::DrawList list;
    for (auto _ : state) {
        host::BuildDrawList(e, list);
        if (present) e.backend().Present(list);
        benchmark::DoNotOptimize(list.commands.data());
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

void BM_LevelDrawList(benchmark::State& s) { DrawFrames(s, Screen::Level, false); }
void BM_LevelDrawFrame(benchmark::State& s) { DrawFrames(s, Screen::Level, true); }
void BM_CastleDrawList(benchmark::State& s) { DrawFrames(s, Screen::Castle, false); }
void BM_CastleDrawFrame(benchmark::State& s) { DrawFrames(s, Screen::Castle, true); }

// CPU time, not wall time: the software renderer works on this thread.
BENCHMARK(BM_LevelDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelDrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleDrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleFrameAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleFrameWhileDragging)->Unit(benchmark::kMicrosecond);

}  // namespace

FH_BENCHMARK_MAIN();
