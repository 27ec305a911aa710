#pragma once
// What the whole-game benchmarks share: a throw-away data folder, the calling thread's CPU clock,
// a run in a child process (the game's state is process-wide, so every game starts as a fresh
// process does) and percentiles.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A data folder of its own under /dev/shm when there is one (the disk stays out of the figures
// unless asked), else under the temporary folder; removed with everything in it.
class DataFolder {
public:
    explicit DataFolder(bool onDisk = false) {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        std::error_code ec;
        if (!onDisk && std::filesystem::is_directory("/dev/shm", ec)) base = "/dev/shm";
        std::string pattern = (base / "fh_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const std::string& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

inline double ThreadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds (user + system) of the children waited for so far.
inline double ChildrenCpuSeconds() {
    rusage ru{};
    ::getrusage(RUSAGE_CHILDREN, &ru);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(ru.ru_utime) + s(ru.ru_stime);
}

// Starts `body` in a child process; its return value is the child's exit status. The child's
// output is flushed before it ends. Answers the child's id, or -1.
inline pid_t Spawn(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int status = 1;
    try {
        status = body();
    } catch (...) {
        status = 1;
    }
    std::fflush(nullptr);
    ::_exit(status);
}

// Waits for a child; its exit status, or 1 when it did not end normally.
inline int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs `body` in a child process and waits for it.
inline int RunInChild(const std::function<int()>& body) { return Wait(Spawn(body)); }

// The value below which a share p (0..1) of the samples lie (nearest rank).
inline double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(p * static_cast<double>(samples.size()));
    std::size_t i = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return samples[std::min(i, samples.size() - 1)];
}

inline bool HasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

// The value after a flag that takes one ("--runs 5"), or `otherwise`.
inline int IntFlag(int argc, char** argv, const char* flag, int otherwise) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return std::atoi(argv[i + 1]);
    return otherwise;
}

// The arguments that are neither flags ("--...") nor the values of `valued` flags, in order.
inline std::vector<std::string> Positional(int argc, char** argv, std::vector<std::string> valued = {}) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            out.emplace_back(argv[i]);
            continue;
        }
        if (std::find(valued.begin(), valued.end(), argv[i]) != valued.end()) ++i;
    }
    return out;
}

}  // namespace bench
