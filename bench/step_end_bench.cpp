// The level controller's step end, headless: the dead-board search on the largest authored board,
// the frame that ends a step, the frame of its dead-board check, and the frame of a reshuffle that
// has to give up after twelve tries. Frames are timed alone (manual time, CPU of the thread), with
// the frame loop and a render queue running as in a level.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/resources.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelFile.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"

namespace {

// CPU seconds of this thread: the machine may be busy with others.
double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The board record with the most cells among the authored levels, and its level.
struct Largest {
    fh::LevelData level;
    int board = -1;
};

// Level texts are looked up in a data folder's overrides too: a throw-away one, never the player's.
void UseScratchDataFolder() {
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("fh_step_end_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    host::DataFolder::Set(dir);
}

Largest LargestBoard() {
    UseScratchDataFolder();
    Largest best;
    std::size_t cells = 0;
    for (int n = 1;; ++n) {
        fh::GlobalVariables::probabilityList.reset();
        fh::LevelData d;
        if (!host::Resources::LoadText(fh::LevelFile::ResourcePath(n)) || !fh::LevelFile::Load(n, d)) break;
        for (std::size_t k = 0; k < d.boardData.size(); ++k)
            if (d.boardData[k].map.size() > cells) {
                cells = d.boardData[k].map.size();
                best.level = d;
                best.board = static_cast<int>(k);
            }
    }
    return best;
}

// A headless engine with the frame loop and a render queue, and a controller playing one board.
class Level {
public:
    Level() {
        fh::DebugUtils::DebugMode = false;
        fh::ProcessTool::recordCalls = false;
        host::EngineOptions o;
        o.fixedFrameTime = 1.0 / 64.0;
        host::Engine::Start(std::move(o));
        fh::InstallMatchRules();
        host::Engine& e = host::Engine::Get();
        e.CreateObject("InitGame").Add<fh::UpdateManager>();
        e.CreateObject("RenderManager").Add<fh::RenderManager>().player = [](const fh::RenderMessageEvent&) {};
        logic = std::make_unique<fh::GameLogic>();
    }
    ~Level() {
        board.reset();
        logic.reset();
        host::Engine::Stop();
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    bool Build(const fh::LevelData& level, int index) {
        board = std::make_unique<fh::Board>();
        board->SetLogic(logic.get());
        logic->levelData = level;
        logic->probabilityList = level.probabilityList;
        logic->WeightDic = fh::PlayGameData::Instance().WeightDic;
        board->IsRefeshElementByInit = [this](fh::Board& b) { logic->IsRefeshElementByInit(b); };
        if (!board->Create(level, index)) return false;
        logic->currentBoard = board.get();
        // Emptied cells stay empty: the frames timed are the controller's, not a refill's.
        board->onCellEmptied = [](fh::Cell&) {};
        host::Engine::Get().Step(2);
        return true;
    }
    // Seconds of CPU of one frame.
    double Frame() {
        const double t0 = CpuNow();
        host::Engine::Get().Step(1);
        logic->StepEndUpdate(1.0f / 64.0f);
        logic->HintUpdate(1.0f / 64.0f);
        return CpuNow() - t0;
    }

    std::unique_ptr<fh::GameLogic> logic;
    std::unique_ptr<fh::Board> board;
};

// Builds the largest authored board into `level`; false (the benchmark skipped) when none builds.
bool BuildLargest(benchmark::State& state, Level& level) {
    const Largest largest = LargestBoard();
    if (largest.board < 0 || !level.Build(largest.level, largest.board)) {
        state.SkipWithError("no authored board builds");
        return false;
    }
    state.counters["cells"] = static_cast<double>(level.board->MaxRow * level.board->MaxCol);
    return true;
}

void BM_DeadBoardSearchOnTheLargestBoard(benchmark::State& state) {
    Level level;
    if (!BuildLargest(state, level)) return;
    for (auto _ : state) benchmark::DoNotOptimize(level.logic->isDie(*level.board));
}
BENCHMARK(BM_DeadBoardSearchOnTheLargestBoard);

// The frames of a step end with a spent move on the largest board: arg 0 the frame in which the
// still board ends its step (the clouds' and treasures' turn, the praise), 1 the next, 2 the one
// after, in which the dead-board check (also the hint search) runs and input opens.
void BM_StepEndFrame(benchmark::State& state) {
    Level level;
    if (!BuildLargest(state, level)) return;
    const int timed = static_cast<int>(state.range(0));
    // As on a board's last area: the step end goes on to the dead-board check.
    level.logic->isAreaMoving = true;
    for (auto _ : state) {
        level.logic->isDestroyAnyThing = true;
        level.logic->isMoveCountReduce = true;
        level.logic->StepFinish = 0.41f;
        for (int k = 0; k < 4; ++k) {
            const double t = level.Frame();
            if (k == timed) state.SetIterationTime(t);
        }
    }
}
BENCHMARK(BM_StepEndFrame)->DenseRange(0, 2)->UseManualTime();

// A board no reshuffle can save, as large as the largest authored one: every plain piece stands
// among boxes, so no swap can match.
fh::LevelData Hopeless(int width, int height) {
    fh::LevelData d;
    d.move = 30;
    d.probabilityList = std::vector<int>{1, 1, 1, 1, 1};
    fh::BoardData b;
    b.width = width;
    b.height = height;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) b.map.push_back((r + c) % 2 ? 31 : 0);
    fh::Area a;
    a.start = {0, height - 1};
    a.end = {width - 1, 0};
    b.areaList.push_back(a);
    d.boardData.push_back(b);
    return d;
}

// The frame of an in-play reshuffle that tries twelve times and gives up.
void BM_HopelessReshuffleFrame(benchmark::State& state) {
    const Largest largest = LargestBoard();
    const fh::BoardData& shape = largest.level.boardData.at(static_cast<std::size_t>(std::max(largest.board, 0)));
    Level level;
    if (!level.Build(Hopeless(shape.width, shape.height), 0)) {
        state.SkipWithError("the hopeless board does not build");
        return;
    }
    state.counters["cells"] = shape.width * shape.height;
    for (auto _ : state) {
        level.logic->IsRefeshElement(*level.board);
        double worst = 0;
        for (int k = 0; k < 64; ++k) worst = std::max(worst, level.Frame());
        state.SetIterationTime(worst);
    }
}
BENCHMARK(BM_HopelessReshuffleFrame)->UseManualTime();

// For comparison: a frame of a still board with nothing to do.
void BM_IdleFrame(benchmark::State& state) {
    Level level;
    if (!BuildLargest(state, level)) return;
    for (int k = 0; k < 200; ++k) level.Frame();
    for (auto _ : state) state.SetIterationTime(level.Frame());
}
BENCHMARK(BM_IdleFrame)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
