// Level soak: every authored level auto-played to its end many times with different seeds,
// headless, checking the board after every step; also the whole levels per second and the
// busiest frame. Run by hand, best with the sanitizer build:
//   level_soak [games per level] [first seed] [--debug] [--each]
// Debug logging only with --debug; --each prints every game's end, frames and moves (two runs of
// the same seeds can then be compared line by line).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/level/LevelSoak.h"
#include "GameRun.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "host/platform.h"
#include "host/resources.h"
#include "match3/ProcessTool.h"

int main(int argc, char** argv) {
    const auto args = bench::Positional(argc, argv);
    const int games = !args.empty() ? std::atoi(args[0].c_str()) : 200;
    const std::uint64_t firstSeed = args.size() > 1 ? std::strtoull(args[1].c_str(), nullptr, 10) : 1;
    fh::DebugUtils::DebugMode = bench::HasFlag(argc, argv, "--debug");
    const bool each = bench::HasFlag(argc, argv, "--each");
    fh::ProcessTool::recordCalls = false;
    const auto dir = std::filesystem::temp_directory_path() / ("fh_level_soak_" + std::to_string(::getpid()));
    int failed = 0;
    for (int level = 1;; ++level) {
        if (!host::Resources::LoadText("Levels/Level_" + std::to_string(level))) break;
        int won = 0, lost = 0, other = 0;
        long frames = 0, longest = 0;
        double seconds = 0, busiest = 0;
        long busiestAt = 0;
        for (int k = 0; k < games; ++k) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir / "Level");
            host::DataFolder::Set(dir.string());
            const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(k);
            level_soak::StartEngine(seed);
            const level_soak::Game g = level_soak::Play(level, 20000);
            host::Engine::Stop();
            frames += g.frames;
            longest = std::max(longest, g.frames);
            seconds += g.seconds;
            if (g.busiestFrameMs > busiest) {
                busiest = g.busiestFrameMs;
                busiestAt = g.busiestFrame;
            }
            if (each)
                std::printf("  level %d seed %llu: %s after %ld frames, %d moves, %d steps\n", level,
                            static_cast<unsigned long long>(seed), level_soak::Name(g.end), g.frames, g.moves, g.steps);
            if (g.end == level_soak::End::GameEnd) ++won;
            else if (g.end == level_soak::End::Lost) ++lost;
            else ++other;
            if (g.end != level_soak::End::GameEnd && g.end != level_soak::End::Lost) {
                std::printf("  level %d seed %llu: %s after %ld frames\n", level,
                            static_cast<unsigned long long>(seed), level_soak::Name(g.end), g.frames);
                ++failed;
            }
            for (const std::string& f : g.faults) {
                std::printf("  level %d seed %llu fault: %s\n", level, static_cast<unsigned long long>(seed), f.c_str());
                ++failed;
            }
        }
        std::printf("level %d: %d games: %d won, %d lost, %d other; %ld frames, longest game %ld frames; "
                    "%.1f whole levels per second; busiest frame %.3f ms (frame %ld of its game)\n",
                    level, games, won, lost, other, frames, longest, seconds > 0 ? games / seconds : 0.0, busiest, busiestAt);
    }
    std::filesystem::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
