// Parse and check of the largest built-in level, and the build of its boards, as the level scene does.
#include <string>

#include "BenchMain.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/controller/LevelFile.h"
#include "match3/Board.h"
#include "level/controller/GameLogic.h"

namespace {

// The size in bytes decides. Only a strictly longer text replaces the best so far, so the first
// one listed wins a tie, and the result is empty when no level loads.
std::string LargestLevel() {
    std::string best;
    for (const std::string& path : host::Resources::List("Levels")) {
        auto text = host::Resources::LoadText(path);
        if (text && text->size() > best.size()) best = *text;
    }
    return best;
}

void BM_ReadAndValidateLevel(benchmark::State& state) {
    const std::string text = LargestLevel();
    for (auto _ : state) {
        // Cleared before each read, so no iteration starts from a list that an earlier one left in
        // this global.
        fh::GlobalVariables::probabilityList.reset();
        fh::LevelData d;
        fh::LevelProblem p;
        bool ok = fh::LevelFile::ReadText(text, d, p);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAndValidateLevel);

// Read, check and build every board (with the ready-match recolouring and the dead-board test).
void BM_ReadValidateAndBuildLevel(benchmark::State& state) {
    // Loaded before the timed loop, so the search for the largest level is not measured.
    const std::string text = LargestLevel();
    for (auto _ : state) {
        fh::GlobalVariables::probabilityList.reset();
        fh::LevelData d;
        fh::LevelProblem p;
        if (!fh::LevelFile::ReadText(text, d, p)) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            state.SkipWithError("the largest level does not read");
            return;
        }
        for (std::size_t k = 0; k < d.boardData.size(); ++k) {
            // The logic is declared before the board, so it is destroyed after it: the board holds
            // a pointer to it and a callback that refers to it.
            fh::GameLogic logic;
            fh::Board board;
            board.SetLogic(&logic);
            board.IsRefeshElementByInit = [&logic](fh::Board& b) { logic.IsRefeshElementByInit(b); };
            bool built = board.Create(d, static_cast<int>(k));
            benchmark::DoNotOptimize(built);
        }
    }
}
BENCHMARK(BM_ReadValidateAndBuildLevel);

}  // namespace

FH_BENCHMARK_MAIN();
