// Parse and check of the largest built-in level, as the level scene does before building a board.
#include <benchmark/benchmark.h>

#include <string>

#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/LevelFile.h"

namespace {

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

}  // namespace

BENCHMARK_MAIN();
