/*
 * Supplies a complete main as a macro, so a benchmark program expands it once at file scope and
 * gets its flags parsed and its registered benchmarks run.
 */
#pragma once
// The main of the Google Benchmark programs: as a release run, debug logging stays off unless
// --debug is given.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/debug/DebugUtils.h"

// Takes --debug out of argv before the library parses it, since ReportUnrecognizedArguments would
// otherwise reject it and end the program with 1. The other arguments move down in place; kept
// never passes i, so no unread argument is overwritten: {prog, --debug, --benchmark_filter=X}
// becomes {prog, --benchmark_filter=X} with argc 2. Slot 0, the program name, is kept whatever it
// says.
#define FH_BENCHMARK_MAIN()                                                   \
    int main(int argc, char** argv) {                                        \
        bool debug = false;                                                  \
        int kept = 0;                                                        \
        for (int i = 0; i < argc; ++i) {                                     \
            if (i > 0 && std::strcmp(argv[i], "--debug") == 0) debug = true; \
            else argv[kept++] = argv[i];                                     \
        }                                                                    \
        argc = kept;                                                         \
        fh::DebugUtils::DebugMode = debug;                                   \
        benchmark::Initialize(&argc, argv);                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;    \
        benchmark::RunSpecifiedBenchmarks();                                 \
        benchmark::Shutdown();                                               \
        return 0;                                                            \
    }
