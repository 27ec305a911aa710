// Frames per second of a headless board playing random accepted swaps until still, with the render
// queue off (pass "render" as a third argument to keep it draining), and the CPU time of the busiest
// frame. On the largest authored level:
//   board_frames [swaps] [seed] [render] [--debug]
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
    soak::Options o;
    o.swaps = !args.empty() ? std::atoi(args[0].c_str()) : 300;
    o.seed = args.size() > 1 ? std::strtoull(args[1].c_str(), nullptr, 10) : 7;
    o.renderOff = !(args.size() > 2 && args[2] == "render");
    fh::DebugUtils::DebugMode = bench::HasFlag(argc, argv, "--debug");
    bench::DataFolder folder;
    host::DataFolder::Set(folder.path());
    fh::ProcessTool::recordCalls = false;
    int largest = 1;
    std::size_t size = 0;
    for (int level = 1;; ++level) {
        auto text = host::Resources::LoadText("Levels/Level_" + std::to_string(level));
        if (!text) break;
        if (text->size() > size) {
            size = text->size();
            largest = level;
        }
    }
    host::EngineOptions eo;
    eo.fixedFrameTime = 1.0 / 64.0;
    eo.seed = o.seed;
    host::Engine::Start(std::move(eo));
    fh::GlobalVariables::probabilityList.reset();
    const soak::Result r = soak::Run(largest, o);
    host::Engine::Stop();
    std::printf("%s, level %d: %d swaps, %ld frames in %.3f s: %.0f frames/s; busiest frame %.3f ms; %zu faults\n", o.renderOff ? "render queue off" : "render queue on", largest,
                r.swaps, r.frames, r.seconds, r.seconds > 0 ? static_cast<double>(r.frames) / r.seconds : 0.0,
                r.busiestFrameMs, r.faults.size());
    return r.faults.empty() ? 0 : 1;
}
