// The CPU cost of the game's own frames, headless, as `fernhallow --headless` runs them: the start-up
// scene with the interface and every dialog made as start-up makes them, then each authored level
// entered and auto-played to its end (and 240 frames past it, so the win or lose frames and the
// save they ask for are in), and separately 600 frames of the title. Every game runs in a process
// of its own with a throw-away data folder. Run by hand:
//   frame_cost [seeds per level = 3] [title frames = 600] [--runs R] [--debug] [--disk]
// --debug turns the debug logging on as `--debug` does; --disk keeps the data folder on the disk
// instead of in memory. Per run: the CPU of the scene load before the first frame, of the slowest
// start-up frame, of the phase's frames at p50, p99, p99.9 and their maximum, and of the frame in
// which the level ends ("end us"), with how the level ended (the same seed must end the same way on
// the same frame). --runs plays every game R times and keeps each frame's least CPU: a frame that
// another program on the machine slowed down once does not pass for a busy one. The runs of one
// game must end alike, or it counts as failed.
//   frame_cost --replay LEVEL:SEED:FRAME [--repeat N]
// plays one level to the frame before FRAME (a phase frame, as "max at" names them) and then runs
// that frame N times (default 200), each in a child forked from the same state, and prints the
// frame's least and median CPU: a busy frame can then be profiled (perf record -e cycles:u) on its
// own. The children's first writes to shared pages are not the game's cost; read the least.
// --pools prints, at the end of each game, every effect pool that made more copies than it held at
// the start ("pools level L id made count"): what the pools' reserve for play is set from.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GameRun.h"
#include "core/app/CommandLine.h"
#include "core/app/InitGame.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/pool/PoolManager.h"
#include "host/audio.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/resources.h"
#include "level/controller/GameLogic.h"

namespace {

constexpr int kAfterEnd = 240;
constexpr long kMaxLevelFrames = 30000;
constexpr long kMaxStartFrames = 3000;
bool gPrintPools = false;  // --pools

struct RunResult {
    int ok = 0;
    double sceneLoadMs = 0;
    double slowestStartMs = 0;
    long slowestStartFrame = 0;
    long startFrames = 0;
    long frames = 0;  // of the phase
    double p50us = 0, p99us = 0, p999us = 0, maxUs = 0;
    long maxFrame = 0;      // which frame of the phase
    long endFrame = 0;      // the level's end, frames into the phase (0: none)
    double endUs = 0;       // the CPU of that frame
    int end = 0;            // 1 won, 2 lost, 3 out of time
    int moves = 0;
    int coins = 0;
    int level = 0;          // the record's level after the game
};

const char* EndName(int e) {
    switch (e) {
        case 1: return "won";
        case 2: return "lost";
        case 3: return "out of time";
        default: return "-";
    }
}

// The CPU of every frame of one game: the start-up frames (ms) and the phase's (us).
struct Samples {
    std::vector<double> startMs;
    std::vector<double> us;
};

// Set for a replay: the phase frame to run over and over, and how many times.
struct Replay {
    long frame = 0;
    int repeats = 0;
    std::vector<double> us;  // the frame's CPU in each child
};

bool WriteAll(int fd, const void* data, std::size_t size);
bool ReadAll(int fd, void* data, std::size_t size);

// Runs the next frame in `repeats` children forked from this state, one after another.
void RunReplays(host::Engine& engine, Replay& replay) {
    for (int k = 0; k < replay.repeats; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const pid_t pid = bench::Spawn([&] {
            ::close(fds[0]);
            const double t0 = bench::ThreadCpuSeconds();
            engine.RunFrame();
            const double us = (bench::ThreadCpuSeconds() - t0) * 1e6;
            const bool written = WriteAll(fds[1], &us, sizeof us);
            ::close(fds[1]);
            std::fflush(nullptr);
            ::_exit(written ? 0 : 1);  // the game's teardown is not part of the frame
            return 0;
        });
        ::close(fds[1]);
        double us = 0;
        if (ReadAll(fds[0], &us, sizeof us)) replay.us.push_back(us);
        ::close(fds[0]);
        bench::Wait(pid);
    }
}

// Plays one game in this (child) process. level 0: the title.
RunResult Play(int level, std::uint64_t seed, int titleFrames, bool debug, bool onDisk, Samples& samples,
               Replay* replay = nullptr) {
    RunResult r;
    bench::DataFolder folder(onDisk);
    if (!folder.ok()) return r;
    fh::CommandLine cl;
    cl.headless = true;
    cl.level = level;
    cl.autoplay = level > 0;
    cl.debug = debug;
    fh::ApplyDeveloperAids(cl);
    host::DataFolder::Set(folder.path());
    host::Audio::EnableDevice(false);
    host::EngineOptions options;
    options.headless = true;
    options.fixedFrameTime = 1.0 / 60.0;
    options.seed = seed;
    auto& engine = host::Engine::Start(std::move(options));
    engine.SetExceptionSink([](const std::string& what, const std::string& where) {
        fh::DebugUtils::PlatformLog(fh::LogType::Exception, what, where);
    });
    bool ended = false;
    int tag = 0;
    fh::MessageDispatcher::Instance().RegisterMessageHandler(
        fh::MessageDispatcherType::GameEnd,
        fh::MessageHandler(&tag, "benchGameEnd", [&](std::uint32_t, const std::any&) { ended = true; }));

    double t0 = bench::ThreadCpuSeconds();
    const bool loaded = engine.LoadScene("_Scenes/LogoScene");
    r.sceneLoadMs = (bench::ThreadCpuSeconds() - t0) * 1e3;
    if (!loaded) {
        host::Engine::Stop();
        return r;
    }

    auto phaseBegun = [&] {
        if (level == 0) {
            auto* init = fh::InitGame::Instance();
            return init && init->titleShown;
        }
        auto* logic = fh::GameLogic::Instance();
        return logic && logic->levelLoaded;
    };
    long frame = 0;
    while (!engine.quitRequested() && frame < kMaxStartFrames && !phaseBegun()) {
        t0 = bench::ThreadCpuSeconds();
        engine.RunFrame();
        samples.startMs.push_back((bench::ThreadCpuSeconds() - t0) * 1e3);
        ++frame;
    }
    r.startFrames = frame;
    if (!phaseBegun()) {
        host::Engine::Stop();
        return r;
    }

    std::vector<double>& us = samples.us;
    long after = -1;  // frames left after the end
    const long limit = level == 0 ? titleFrames : kMaxLevelFrames;
    while (!engine.quitRequested() && static_cast<long>(us.size()) < limit && after != 0) {
        if (replay && static_cast<long>(us.size()) + 1 == replay->frame) {
            RunReplays(engine, *replay);
            break;
        }
        t0 = bench::ThreadCpuSeconds();
        engine.RunFrame();
        us.push_back((bench::ThreadCpuSeconds() - t0) * 1e6);
        if (after > 0) --after;
        if (level > 0 && after < 0) {
            auto* logic = fh::GameLogic::Instance();
            const bool lost = logic && logic->isLost;
            if (ended || lost) {
                r.end = ended ? 1 : 2;
                r.endFrame = static_cast<long>(us.size());
                r.moves = logic ? logic->TotleMoveCount() : 0;
                after = kAfterEnd;
            }
        }
    }
    if (level > 0 && r.end == 0) r.end = 3;
    if (gPrintPools) {
        for (const auto& [id, pool] : fh::PoolManager::Ins().PoolScriptsDic) {
            const std::size_t made = pool->ReadyCount() + pool->PrefabActiveList.size();
            if (made > static_cast<std::size_t>(pool->PrefabForInstantiateNum))
                std::printf("pools level %d %d %zu %d\n", level, id, made, pool->PrefabForInstantiateNum);
        }
    }
    r.frames = static_cast<long>(us.size());
    if (fh::UserDataManager::Instance().HasRecord()) {
        r.coins = fh::UserDataManager::Instance().GetService().coin;
        r.level = fh::UserDataManager::Instance().GetService().level;
    }
    // Leaving as the game does: an application pause (which saves), then the end.
    engine.SendAppPause(true);
    host::Engine::Stop();
    host::Audio::Shutdown();
    r.ok = 1;
    return r;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteSamples(int fd, const std::vector<double>& v) {
    const std::uint64_t n = v.size();
    return WriteAll(fd, &n, sizeof n) && WriteAll(fd, v.data(), n * sizeof(double));
}

bool ReadSamples(int fd, std::vector<double>& v) {
    std::uint64_t n = 0;
    if (!ReadAll(fd, &n, sizeof n) || n > (1u << 24)) return false;
    v.resize(n);
    return ReadAll(fd, v.data(), n * sizeof(double));
}

// Runs Play in a child process and reads its result and frame samples back through a pipe.
RunResult PlayInChild(int level, std::uint64_t seed, int titleFrames, bool debug, bool onDisk, Samples& samples) {
    int fds[2];
    RunResult r;
    if (::pipe(fds) != 0) return r;
    const pid_t pid = bench::Spawn([&] {
        ::close(fds[0]);
        Samples mine;
        const RunResult result = Play(level, seed, titleFrames, debug, onDisk, mine);
        const bool written = WriteAll(fds[1], &result, sizeof result) && WriteSamples(fds[1], mine.startMs) &&
                             WriteSamples(fds[1], mine.us);
        ::close(fds[1]);
        return written && result.ok ? 0 : 1;
    });
    ::close(fds[1]);
    if (!ReadAll(fds[0], &r, sizeof r) || !ReadSamples(fds[0], samples.startMs) || !ReadSamples(fds[0], samples.us))
        r = RunResult{};
    ::close(fds[0]);
    bench::Wait(pid);
    return r;
}

// Each frame's least CPU over the runs (all of one length).
void KeepLeast(std::vector<double>& least, const std::vector<double>& run) {
    if (least.empty()) {
        least = run;
        return;
    }
    for (std::size_t i = 0; i < least.size() && i < run.size(); ++i) least[i] = std::min(least[i], run[i]);
}

bool SameEnd(const RunResult& a, const RunResult& b) {
    return a.ok == b.ok && a.startFrames == b.startFrames && a.frames == b.frames && a.endFrame == b.endFrame &&
           a.end == b.end && a.moves == b.moves && a.coins == b.coins && a.level == b.level;
}

// Plays a game `runs` times; the figures come from each frame's least CPU. Not ok when a run failed
// or the runs did not end alike.
RunResult PlayRuns(int level, std::uint64_t seed, int titleFrames, bool debug, bool onDisk, int runs) {
    RunResult first;
    Samples least;
    double load = 0;
    for (int k = 0; k < runs; ++k) {
        Samples one;
        const RunResult r = PlayInChild(level, seed, titleFrames, debug, onDisk, one);
        if (!r.ok || one.startMs.size() != static_cast<std::size_t>(r.startFrames) ||
            one.us.size() != static_cast<std::size_t>(r.frames))
            return RunResult{};
        if (k == 0) {
            first = r;
            load = r.sceneLoadMs;
        } else if (!SameEnd(first, r)) {
            std::printf("level %d seed %llu: run %d ended unlike the first\n", level,
                        static_cast<unsigned long long>(seed), k + 1);
            return RunResult{};
        }
        load = std::min(load, r.sceneLoadMs);
        KeepLeast(least.startMs, one.startMs);
        KeepLeast(least.us, one.us);
    }
    RunResult r = first;
    r.sceneLoadMs = load;
    for (std::size_t i = 0; i < least.startMs.size(); ++i)
        if (least.startMs[i] > r.slowestStartMs) {
            r.slowestStartMs = least.startMs[i];
            r.slowestStartFrame = static_cast<long>(i) + 1;
        }
    for (std::size_t i = 0; i < least.us.size(); ++i)
        if (least.us[i] > r.maxUs) {
            r.maxUs = least.us[i];
            r.maxFrame = static_cast<long>(i) + 1;
        }
    if (r.endFrame > 0 && static_cast<std::size_t>(r.endFrame) <= least.us.size())
        r.endUs = least.us[static_cast<std::size_t>(r.endFrame) - 1];
    r.p50us = bench::Percentile(least.us, 0.50);
    r.p99us = bench::Percentile(least.us, 0.99);
    r.p999us = bench::Percentile(least.us, 0.999);
    return r;
}

}  // namespace

// The replay mode: LEVEL:SEED:FRAME.
int ReplayMain(const char* what, int repeats) {
    int level = 0, frame = 0;
    unsigned long long seed = 0;
    if (std::sscanf(what, "%d:%llu:%d", &level, &seed, &frame) != 3 || level < 1 || frame < 1 || repeats < 1) {
        std::fprintf(stderr, "usage: frame_cost --replay LEVEL:SEED:FRAME [--repeat N]\n");
        return 2;
    }
    Replay replay;
    replay.frame = frame;
    replay.repeats = repeats;
    Samples samples;
    Play(level, seed, 0, false, false, samples, &replay);
    if (replay.us.empty()) {
        std::printf("level %d seed %llu: frame %d was not reached\n", level, seed, frame);
        return 1;
    }
    std::printf("level %d seed %llu frame %d: least %.1f us, median %.1f us over %zu runs\n", level, seed, frame,
                *std::min_element(replay.us.begin(), replay.us.end()), bench::Percentile(replay.us, 0.5),
                replay.us.size());
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--replay") == 0) return ReplayMain(argv[i + 1], bench::IntFlag(argc, argv, "--repeat", 200));
    const auto args = bench::Positional(argc, argv, {"--runs", "--replay", "--repeat"});
    const int seeds = !args.empty() ? std::atoi(args[0].c_str()) : 3;
    const int titleFrames = args.size() > 1 ? std::atoi(args[1].c_str()) : 600;
    const bool debug = bench::HasFlag(argc, argv, "--debug");
    const bool onDisk = bench::HasFlag(argc, argv, "--disk");
    const int runs = std::max(1, bench::IntFlag(argc, argv, "--runs", 1));
    gPrintPools = bench::HasFlag(argc, argv, "--pools");
    int levels = 0;
    while (host::Resources::Exists("Levels/Level_" + std::to_string(levels + 1))) ++levels;

    std::printf("%-10s %5s %9s %9s %7s %7s %8s %8s %8s %8s %9s %8s  %s\n", "run", "seed", "load ms", "slow st", "frames",
                "p50 us", "p99 us", "p99.9 us", "max us", "max at", "end at", "end us", "outcome");
    double worstStart = 0, worstLoad = 0, worstLevelMax = 0, worstTitleMax = 0;
    std::vector<double> levelP50s, levelMaxes, endFrames;
    int failed = 0;
    auto report = [&](const std::string& name, std::uint64_t seed, const RunResult& r) {
        if (!r.ok) {
            std::printf("%-10s %5llu  did not run\n", name.c_str(), static_cast<unsigned long long>(seed));
            ++failed;
            return;
        }
        std::printf("%-10s %5llu %9.2f %9.2f %7ld %7.1f %8.1f %8.1f %8.1f %8ld %9ld %8.1f  %s", name.c_str(),
                    static_cast<unsigned long long>(seed), r.sceneLoadMs, r.slowestStartMs, r.frames, r.p50us, r.p99us,
                    r.p999us, r.maxUs, r.maxFrame, r.endFrame, r.endUs, EndName(r.end));
        if (r.end) std::printf(", %d moves, %d coins, level %d", r.moves, r.coins, r.level);
        std::printf("  (slowest start-up frame %ld of %ld)\n", r.slowestStartFrame, r.startFrames);
        worstStart = std::max(worstStart, r.slowestStartMs);
        worstLoad = std::max(worstLoad, r.sceneLoadMs);
    };
    for (int level = 1; level <= levels; ++level)
        for (int s = 1; s <= seeds; ++s) {
            const RunResult r = PlayRuns(level, static_cast<std::uint64_t>(s), titleFrames, debug, onDisk, runs);
            report("level " + std::to_string(level), static_cast<std::uint64_t>(s), r);
            if (r.ok) {
                worstLevelMax = std::max(worstLevelMax, r.maxUs);
                levelP50s.push_back(r.p50us);
                levelMaxes.push_back(r.maxUs);
                if (r.endFrame > 0) endFrames.push_back(r.endUs);
            }
        }
    const RunResult title = PlayRuns(0, 1, titleFrames, debug, onDisk, runs);
    report("title", 1, title);
    if (title.ok) worstTitleMax = title.maxUs;
    std::printf("\nlevel frames: p50 of the runs' p50s %.1f us, busiest level frame %.1f us; title busiest %.1f us\n",
                bench::Percentile(levelP50s, 0.5), worstLevelMax, worstTitleMax);
    std::printf("level busiest frames: median %.1f us; the level's end frame: median %.1f us, at most %.1f us\n",
                bench::Percentile(levelMaxes, 0.5), bench::Percentile(endFrames, 0.5),
                endFrames.empty() ? 0.0 : *std::max_element(endFrames.begin(), endFrames.end()));
    std::printf("start-up: slowest frame %.2f ms, scene load before the first frame %.2f ms\n", worstStart, worstLoad);
    return failed == 0 ? 0 : 1;
}
