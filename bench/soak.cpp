// Soak: on each authored level, many random accepted swaps, each followed by frames until the board
// is still, checking the board after every one. Run by hand, best with the sanitizer build:
//   soak [swaps] [seed] [level from-swap column] [--debug]
// A throw-away data folder; debug logging only with --debug.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/match3/Soak.h"
#include "GameRun.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/platform.h"
#include "host/resources.h"
#include "match3/ProcessTool.h"

int main(int argc, char** argv) {
    const auto args = bench::Positional(argc, argv);
    const std::size_t n = args.size();
    soak::Options o;
    if (n > 0) o.swaps = std::atoi(args[0].c_str());
    if (n > 1) o.seed = std::strtoull(args[1].c_str(), nullptr, 10);
    int onlyLevel = 0;
    if (n > 4) {  // soak swaps seed level fromSwap column: trace one column of one level
        onlyLevel = std::atoi(args[2].c_str());
        o.traceFromSwap = std::atoi(args[3].c_str());
        o.traceCol = std::atoi(args[4].c_str());
    }
    fh::DebugUtils::DebugMode = bench::HasFlag(argc, argv, "--debug");
    bench::DataFolder folder;
    host::DataFolder::Set(folder.path());
    fh::ProcessTool::recordCalls = false;
    int failed = 0;
    for (int level = 1;; ++level) {
        if (!host::Resources::LoadText("Levels/Level_" + std::to_string(level))) break;
        if (onlyLevel && level != onlyLevel) continue;
        host::EngineOptions eo;
        eo.fixedFrameTime = 1.0 / 64.0;
        eo.seed = o.seed;
        host::Engine::Start(std::move(eo));
        fh::GlobalVariables::probabilityList.reset();
        const soak::Result r = soak::Run(level, o);
        host::Engine::Stop();
        std::printf("level %d: %d swaps accepted of %d asked, %ld frames, longest settle %d frames (%.2f s), %.0f frames/s, "
                    "busiest frame %.3f ms, %zu faults\n",
                    level, r.swaps, r.attempts, r.frames, r.longestSettle, r.longestSettle / 64.0,
                    r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0, r.busiestFrameMs, r.faults.size());
        for (const std::string& f : r.faults) std::printf("  fault: %s\n", f.c_str());
        failed += !r.faults.empty();
    }
    return failed == 0 ? 0 : 1;
}
