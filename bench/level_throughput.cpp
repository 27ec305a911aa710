// How many whole games of one level the machine plays: N games auto-played with the seeds 1..N,
// spread over one worker process per core (the game's state is process-wide); each worker plays its
// games one after another in the level scene, each with a fresh engine and data folder (in memory
// unless --disk). Reports the wall time, the CPU seconds of all workers and how the games ended.
//   level_throughput [games = 100] [level = 1] [--jobs J] [--process-per-game] [--disk] [--debug]
// --process-per-game plays every game in a process of its own instead.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/level/LevelSoak.h"
#include "GameRun.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "host/platform.h"
#include "host/resources.h"
#include "match3/ProcessTool.h"

namespace {

struct Tally {
    int won = 0, lost = 0, other = 0;
    long frames = 0;
};

level_soak::End PlayOne(int level, std::uint64_t seed, bool onDisk, long& frames) {
    bench::DataFolder folder(onDisk);
    std::filesystem::create_directories(folder.path() + "/Level");
    host::DataFolder::Set(folder.path());
    level_soak::StartEngine(seed);
    const level_soak::Game g = level_soak::Play(level, 20000, false);
    host::Engine::Get().SendAppPause(true);
    host::Engine::Stop();
    frames = g.frames;
    return g.end;
}

void Count(Tally& t, level_soak::End e, long frames) {
    t.frames += frames;
    if (e == level_soak::End::GameEnd) ++t.won;
    else if (e == level_soak::End::Lost) ++t.lost;
    else ++t.other;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = bench::Positional(argc, argv, {"--jobs"});
    const int games = !args.empty() ? std::atoi(args[0].c_str()) : 100;
    const int level = args.size() > 1 ? std::atoi(args[1].c_str()) : 1;
    int jobs = bench::IntFlag(argc, argv, "--jobs", static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
    jobs = std::max(1, std::min(jobs, games));
    const bool perGame = bench::HasFlag(argc, argv, "--process-per-game");
    const bool onDisk = bench::HasFlag(argc, argv, "--disk");
    const bool debug = bench::HasFlag(argc, argv, "--debug");
    if (!host::Resources::Exists("Levels/Level_" + std::to_string(level))) {
        std::fprintf(stderr, "level_throughput: there is no level %d\n", level);
        return 2;
    }
    fh::ProcessTool::recordCalls = false;

    // Each worker writes its tally to its own pipe.
    std::vector<int> readers;
    std::vector<pid_t> workers;
    const double wall0 = bench::WallSeconds();
    const double cpu0 = bench::ChildrenCpuSeconds();
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        workers.push_back(bench::Spawn([&, w] {
            ::close(fds[0]);
            fh::DebugUtils::DebugMode = debug;
            Tally t;
            for (int k = w; k < games; k += jobs) {
                const auto seed = static_cast<std::uint64_t>(k + 1);
                long frames = 0;
                if (perGame) {
                    const int status = bench::RunInChild([&] {
                        fh::DebugUtils::DebugMode = debug;
                        return 10 + static_cast<int>(PlayOne(level, seed, onDisk, frames));
                    });
                    Count(t, status >= 10 ? static_cast<level_soak::End>(status - 10) : level_soak::End::Fault, 0);
                } else {
                    const level_soak::End end = PlayOne(level, seed, onDisk, frames);
                    Count(t, end, frames);
                }
            }
            const bool ok = ::write(fds[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
            ::close(fds[1]);
            return ok ? 0 : 1;
        }));
        ::close(fds[1]);
        readers.push_back(fds[0]);
    }
    Tally all;
    int failed = 0;
    for (std::size_t w = 0; w < workers.size(); ++w) {
        Tally t;
        if (::read(readers[w], &t, sizeof t) != static_cast<ssize_t>(sizeof t)) ++failed;
        ::close(readers[w]);
        if (bench::Wait(workers[w]) != 0) ++failed;
        all.won += t.won;
        all.lost += t.lost;
        all.other += t.other;
        all.frames += t.frames;
    }
    const double wall = bench::WallSeconds() - wall0;
    const double cpu = bench::ChildrenCpuSeconds() - cpu0;
    std::printf("level %d: %d games on %d %s: %.3f s wall, %.3f CPU seconds; %d won, %d lost, %d other", level, games,
                jobs, jobs == 1 ? "process" : "processes", wall, cpu, all.won, all.lost, all.other);
    if (!perGame) std::printf("; %ld frames", all.frames);
    std::printf("%s\n", perGame ? " (a process per game)" : "");
    return failed == 0 && all.other == 0 ? 0 : 1;
}
