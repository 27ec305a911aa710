#pragma once
// Work spread over child processes: the engine is one per process, so levels are played in parallel
// by forking. Each child takes the next item from a counter shared with its siblings and leaves
// the item's result in a file of the scratch folder; the parent reads them once all have ended.
#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"

namespace level_workers {

// Runs work(i, scratchOfTheChild) for every i in [0, count) on at most `procs` processes. The
// result of an item whose child died is none.
inline std::vector<std::optional<std::string>> Run(
    int count, int procs, const std::filesystem::path& scratch,
    const std::function<std::string(int item, const std::filesystem::path& childScratch)>& work) {
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    auto* next = static_cast<std::atomic<int>*>(
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (next == MAP_FAILED) {
        std::perror("mmap");
        return std::vector<std::optional<std::string>>(static_cast<std::size_t>(count));
    }
    new (next) std::atomic<int>(0);
    std::vector<pid_t> children;
    for (int k = 0; k < std::max(1, procs); ++k) {
        const pid_t pid = bench::Spawn([&, k] {
            const std::filesystem::path mine = scratch / ("worker" + std::to_string(k));
            for (int i = next->fetch_add(1); i < count; i = next->fetch_add(1)) {
                const std::string out = work(i, mine);
                const std::filesystem::path file = scratch / ("result" + std::to_string(i));
                std::ofstream(file.string() + ".tmp", std::ios::binary) << out;
                std::filesystem::rename(file.string() + ".tmp", file);
            }
            return 0;
        });
        if (pid < 0) {
            std::perror("fork");
            break;
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
        if (bench::Wait(pid) != 0) std::fprintf(stderr, "a worker process (%d) ended abnormally\n", static_cast<int>(pid));
    ::munmap(next, sizeof(std::atomic<int>));
    std::vector<std::optional<std::string>> results(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::ifstream in(scratch / ("result" + std::to_string(i)), std::ios::binary);
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        results[static_cast<std::size_t>(i)] = ss.str();
    }
    std::filesystem::remove_all(scratch);
    return results;
}

}  // namespace level_workers
