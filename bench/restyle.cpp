// The CPU cost of restyling floors: one swap of a 64 x 64 tile map's styles with four tile groups,
// and the frames of the Antechamber floor's build in the headless castle (confirmed in style 1),
// with the busiest frame and the median as counters.
//   restyle [--benchmark_filter=Swap]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../tests/FreshGame.h"
#include "BenchMain.h"
#include "GameRun.h"
#include "castle/items/ItemTileChange.h"
#include "castle/items/SelectItemUIManager.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "cutscene/CDAction.h"
#include "cutscene/PlotManager.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/tilemap.h"

namespace {

// Four groups of the shipped tiles, their defaults laid in stripes over the whole map.
const char* const kGroups[4][4] = {
    {"StoneLight", "FlagSlate", "FlagMarble", "FlagTerracotta"},
    {"StoneDark", "BorderSlate", "BorderMarble", "BorderTerracotta"},
    {"Grass", "LawnClover", "LawnMoss", "LawnMeadow"},
    {"Flowerbed", "PathPebble", "PathSand", "PathBrick"},
};

// Builds a small isometric floor from JSON in an engine with no scene loaded, then times
// ChangeTiles by itself. No frame runs inside the loop, so the figure leaves out whatever later
// frames do with the changed map.
void BM_TileSwap64x64FourGroups(benchmark::State& state) {
    host::EngineOptions o;
    o.fixedFrameTime = 1.0 / 60.0;
    host::Engine& e = host::Engine::Start(std::move(o));
    // An empty sink swallows the log lines, which keeps printing out of the measured time; the
    // nullptr at the end takes it away again.
    fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
    nlohmann::json palette = nlohmann::json::object(), rows = nlohmann::json::array(), groups = nlohmann::json::array();
    for (int g = 0; g < 4; ++g) {
        // Each group gets one palette letter, standing for the first tile of its row in kGroups:
        // group 0 is 'a' for StoneLight, group 3 is 'd' for Flowerbed.
        palette[std::string(1, static_cast<char>('a' + g))] = std::string("Prefabs/Castle/Tiles/") + kGroups[g][0];
        nlohmann::json tiles = nlohmann::json::array();
        for (const char* t : kGroups[g]) tiles.push_back(std::string("Prefabs/Castle/Tiles/") + t);
        groups.push_back({{"tiles", tiles}});
    }
    for (int y = 0; y < 64; ++y) {
        std::string row;
        // Stripes three cells wide that shift by one group per row: row 0 reads aaabbbcccddd and
        // so on, row 1 starts with bbb. Every row therefore holds all four groups.
        for (int x = 0; x < 64; ++x) row += static_cast<char>('a' + (x / 3 + y) % 4);
        rows.push_back(row);
    }
    nlohmann::json restyle = {{"name", "Restyle"}};
    // The components key does not exist yet; push_back on the null value that operator[] creates
    // turns it into an array. The same holds for the children keys below.
    restyle["components"].push_back({{"type", "ItemTileChange"}, {"tileChangeArray", groups}, {"noEffect", true}});
    nlohmann::json tiles = {{"name", "Tiles"}};
    tiles["components"].push_back({{"type", "Tilemap"}, {"tiles", {{"origin", {0, 0}}, {"palette", palette}, {"rows", rows}}}});
    tiles["children"].push_back(restyle);
    nlohmann::json floor = {{"name", "Floor"}};
    floor["components"].push_back({{"type", "Grid"}, {"cellSize", {0.4, 0.2}}, {"layout", "isometric"}});
    floor["children"].push_back(tiles);
    host::Object* root = host::InstantiateJson(floor, nullptr, "bench");
    e.Step();
    auto* item = root ? root->Find("Tiles/Restyle")->Get<fh::ItemTileChange>() : nullptr;
    // All 4096 cells must be laid, or the time would belong to a smaller map than the benchmark's
    // name says.
    if (!item || !item->tileMap || item->tileMap->TileCount() != 64 * 64) {
        state.SkipWithError("the floor was not made");
        host::Engine::Stop();
        return;
    }
    int style = 0;
    for (auto _ : state) {
        item->ChangeTiles(style);
        // Styles run 0, 1, 2, 0, so no call asks for the style that the call before it laid.
        style = (style + 1) % 3;
    }
    state.counters["cells"] = static_cast<double>(item->tileMap->TileCount());
    fh::DebugUtils::SetSink(nullptr);
    host::Engine::Stop();
}

// Takes the game from the logo scene to the castle, then for each iteration starts a plot with one
// build action, picks a style and runs frames until the plot finishes. The benchmark clock covers
// just the frames after the confirm, while each frame's CPU time is also collected for the
// counters.
void BM_FloorBuildFrames(benchmark::State& state) {
    // SDL's dummy driver lets the game run on a machine without a sound device; it has to be
    // chosen before the engine starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::DataFolder folder;
    ResetForFreshGame(folder.path());
    fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
    fh::TestConfig::active = true;
    fh::TestConfig::devEnterCastle = true;
    host::EngineOptions o;
    o.fixedFrameTime = 1.0 / 60.0;
    host::Engine& e = host::Engine::Start(std::move(o));
    const bool ready = e.LoadScene("_Scenes/LogoScene") &&
                       e.StepUntil([&] { return e.activeScene().name() == "CastleScene"; }, 900);
    fh::CastleSceneUIManager* bar = ready ? fh::CastleSceneUIManager::Instance() : nullptr;
    // Item (0, 4) is the one the build action below names, so its presence is checked before
    // anything is timed.
    if (!bar || !fh::PlotManager::Instance() || !fh::CastleManager::Instance()->GetItem(0, 4)) {
        state.SkipWithError("the castle's floor was not reached");
        host::Engine::Stop();
        return;
    }
    // 180 steps of 1/60 s let three seconds of game time pass, which keeps the arrival in the
    // castle out of the figures.
    e.Step(180);
    std::vector<double> frames;
    double busiest = 0;
    for (auto _ : state) {
        // Starting the plot, waiting for the picker and both clicks happen with the clock paused.
        state.PauseTiming();
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig = {true, 0, 4, 0, 0, fh::BuildType::Select};
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        fh::PlotManager::Instance()->StartNewPlot(task);
        if (!e.StepUntil([&] { return bar->GetSelectItemUIStatu(); }, 600)) {
            state.SkipWithError("the picker did not open");
            break;
        }
        bar->SelectItemUI->ImageClick(1);
        bar->SelectItemUI->ConfirmBtnClick();
        state.ResumeTiming();
        // The cap of 1200 frames, 20 seconds of game time, ends the loop even if the plot never
        // reports its finish.
        for (int f = 0; f < 60 * 20 && !fh::PlotManager::isPlotFinish; ++f) {
            // CPU time of this thread, so waiting and other processes do not count; the
            // bookkeeping after the second reading stays out of the frame's figure too.
            const double start = bench::ThreadCpuSeconds();
            e.RunFrame();
            const double spent = bench::ThreadCpuSeconds() - start;
            frames.push_back(spent);
            busiest = std::max(busiest, spent);
        }
    }
    // Nothing was collected if the picker failed to open the first time; the median would then
    // index an empty vector.
    if (!frames.empty()) {
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        // The vector holds the frames of all builds together, so this is the average per build:
        // 3000 frames over 5 iterations give 600.
        state.counters["frames"] = static_cast<double>(frames.size()) / static_cast<double>(state.iterations());
        // The upper of the two middle values when the count is even: of 4 sorted frames it takes
        // index 2.
        state.counters["p50_us"] = sorted[sorted.size() / 2] * 1e6;
        state.counters["busiest_us"] = busiest * 1e6;
    }
    fh::DebugUtils::SetSink(nullptr);
    host::Engine::Stop();
    fh::SdkProxy::Reset();
    fh::MyAppClientFactory::Reset();
}

BENCHMARK(BM_TileSwap64x64FourGroups)->Unit(benchmark::kMicrosecond);
// The count is fixed because one iteration is a whole build of up to 1200 frames.
BENCHMARK(BM_FloorBuildFrames)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

FH_BENCHMARK_MAIN();
