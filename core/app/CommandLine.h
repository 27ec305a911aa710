#pragma once
// The command line of `fernhallow`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/PointerScript.h"
#include "core/config/TestConfig.h"

namespace fh {

struct CommandLine {
    bool headless = false;
    int frames = 0;  // 0: run until the window closes
    std::optional<std::string> dataDir;
    std::optional<std::string> screenshot;
    std::optional<std::uint64_t> seed;
    int level = 0;  // developer aid: enter this level after start-up
    bool castle = false;  // developer aid: enter the castle after start-up
    int progress = 0;     // developer aid: the level progress of the run (0: the default)
    // developer aid: enter the castle and play this build part (room, item 0-based; stage 0: none)
    std::optional<TestConfig::DevBuild> build;
    // developer aid: a pointer played by the clock (see PointerScript.h)
    std::vector<PointerStep> pointer;
    bool autoplay = false;
    bool debug = false;
    bool help = false;
};

// Parses argv; on an unknown flag or a bad value answers nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* UsageLine();
// Applies the developer aids to the developer switches: any aid turns the master switch on for the run.
void ApplyDeveloperAids(const CommandLine& cl);

}  // namespace fh
