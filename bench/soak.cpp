// Soak: on each authored level, many random accepted swaps, each followed by frames until the board
// is still, checking the board after every one. Run by hand, best with the sanitizer build:
//   soak [swaps] [seed] [level from-swap column]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/match3/Soak.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "match3/ProcessTool.h"

int main(int argc, char** argv) {
    soak::Options o;
    if (argc > 1) o.swaps = std::atoi(argv[1]);
    if (argc > 2) o.seed = std::strtoull(argv[2], nullptr, 10);
    int onlyLevel = 0;
    if (argc > 5) {  // soak swaps seed level fromSwap column: trace one column of one level
        onlyLevel = std::atoi(argv[3]);
        o.traceFromSwap = std::atoi(argv[4]);
        o.traceCol = std::atoi(argv[5]);
    }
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
