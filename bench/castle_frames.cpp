// The castle's cost with all its content: loading the castle scene to its first frame, and a castle
// frame with every room and item in view, all built (a tour's save), at rest and during its heaviest
// build (the Garden lawn laid anew: the most effects at once), headless with drawing off and in the
// window (SDL's offscreen driver, the software renderer). CPU time of this thread; the busiest and
// the median frame of a build are counters.
//   castle_frames [--benchmark_filter=Headless]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "CastleRun.h"
#include "GameRun.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "host/components.h"

namespace {

// A data folder whose save has every item built and every room open, made once by a tour.
const std::string& BuiltFolder() {
    static bench::DataFolder folder;
    static const bool toured = folder.ok() && bench::RunInChild([] { return castle_run::Tour(folder.path()); }) == 0;
    static const std::string none;
    return toured ? folder.path() : none;
}

// The whole castle in view: the camera over the middle of the rooms, zoomed out past them.
void ViewAll() {
    fh::CameraControl* facade = fh::CameraControl::Instance();
    fh::CastleManager* castle = fh::CastleManager::Instance();
    host::Vec3 middle;
    const auto count = static_cast<float>(castle->rooms.size());
    for (const auto& room : castle->rooms) middle = middle + room->object().position() * (1 / count);
    facade->BuildControlMoveToPosition(middle, 0);
    facade->camera3D->cam->orthographicSize = 8.5f;
}

// Runs one frame with everything in view (the camera eases back in from so far out otherwise).
void Frame(host::Engine& e) {
    fh::CameraControl::Instance()->camera3D->cam->orthographicSize = 8.5f;
    e.RunFrame();
}

bool Enter(benchmark::State& state, bool window) {
    const std::string& folder = BuiltFolder();
    if (folder.empty() || !castle_run::EnterCastle(folder, window)) {
        state.SkipWithError("the built castle was not reached");
        return false;
    }
    ViewAll();
    host::Engine::Get().Step(castle_tour::Frames(1));
    return true;
}

void SceneLoad(benchmark::State& state) {
    if (!Enter(state, false)) return;
    host::Engine& e = host::Engine::Get();
    for (auto _ : state) {
        if (!e.LoadScene("_Scenes/CastleScene")) {
            state.SkipWithError("the castle scene did not load");
            break;
        }
        e.RunFrame();
        state.PauseTiming();
        e.Step(castle_tour::Frames(0.5));  // the last scene's leftovers go before the next load
        state.ResumeTiming();
    }
    castle_run::Leave();
}

void AtRest(benchmark::State& state, bool window) {
    if (!Enter(state, window)) return;
    host::Engine& e = host::Engine::Get();
    for (auto _ : state) Frame(e);
    castle_run::Leave();
}

// Lays the Garden lawn again (a style of its own each time) and times each frame of the build.
void DuringBuild(benchmark::State& state, bool window) {
    if (!Enter(state, window)) return;
    host::Engine& e = host::Engine::Get();
    std::vector<double> frames;
    int style = 0;
    for (auto _ : state) {
        state.PauseTiming();
        style = (style + 1) % 3;
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig.isSet = true;
        action->buildConfig.roomID = 5;
        action->buildConfig.itemID = 0;
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        fh::PlotManager::Instance()->StartNewPlot(task);
        fh::CastleSceneUIManager* bar = fh::CastleSceneUIManager::Instance();
        if (!e.StepUntil([&] { return bar->GetSelectItemUIStatu(); }, castle_tour::Frames(10)) ||
            !host::ClickPath(std::string(castle_tour::kPanel) + "Style" + std::to_string(style) + "/Icon") ||
            !host::ClickPath(std::string(castle_tour::kPanel) + "Confirm")) {
            state.SkipWithError("the lawn's picker did not answer");
            break;
        }
        state.ResumeTiming();
        for (int f = 0; f < castle_tour::Frames(30) && !fh::PlotManager::isPlotFinish; ++f) {
            const double start = bench::ThreadCpuSeconds();
            Frame(e);
            frames.push_back(bench::ThreadCpuSeconds() - start);
        }
        state.PauseTiming();
        e.Step(castle_tour::Frames(3));
        state.ResumeTiming();
    }
    if (!frames.empty()) {
        state.counters["frames"] = static_cast<double>(frames.size()) / static_cast<double>(state.iterations());
        state.counters["p50_us"] = bench::Percentile(frames, 0.5) * 1e6;
        state.counters["p99_us"] = bench::Percentile(frames, 0.99) * 1e6;
        state.counters["busiest_us"] = *std::max_element(frames.begin(), frames.end()) * 1e6;
    }
    castle_run::Leave();
}

void BM_CastleSceneLoadToFirstFrame(benchmark::State& s) { SceneLoad(s); }
void BM_AllBuiltAtRestHeadless(benchmark::State& s) { AtRest(s, false); }
void BM_AllBuiltAtRestWindow(benchmark::State& s) { AtRest(s, true); }
void BM_LawnBuildHeadless(benchmark::State& s) { DuringBuild(s, false); }
void BM_LawnBuildWindow(benchmark::State& s) { DuringBuild(s, true); }

BENCHMARK(BM_CastleSceneLoadToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllBuiltAtRestHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllBuiltAtRestWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LawnBuildHeadless)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LawnBuildWindow)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

FH_BENCHMARK_MAIN();
