/*
 * Reads the arguments in one pass into a plain record, and in a separate step copies its developer
 * fields to the global switches. Parsing changes no global state and stops at the first bad
 * argument with error set; rules about pairs of flags are tested once all are read. A flag given
 * twice keeps its last value. The list must not hold the program's name, since the first element
 * is already read as a flag.
 */
#include "core/app/CommandLine.h"

#include <charconv>

#include "core/config/GameConfig.h"
#include "core/config/TestConfig.h"

namespace fh {

const char* UsageLine() {
    return "usage: fernhallow [--headless] [--frames N] [--data-dir DIR] [--screenshot FILE] [--seed N] "
           "[--level N | --castle | --build ROOM:ITEM[:STAGE]] [--progress N] [--pointer SCRIPT] [--autoplay] [--debug]";
}

template <class T>
static bool ParseNumber(const std::string& s, T& out) {
    // The whole text has to be used up: "12x" stops at the x and fails, as do an empty text, a
    // leading space or plus sign, and a number too large for T. A minus sign passes for signed
    // types, so callers test the range themselves.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "ROOM:ITEM" or "ROOM:ITEM:STAGE", each a whole number of 0 or more.
static std::optional<TestConfig::DevBuild> ParseBuild(const std::string& s) {
    // "2:3:1" gives room 2, item 3, stage 1, and "2:3" gives stage 0. "2:" fails on its empty last
    // piece, and a fourth number is caught by the count after the loop.
    std::vector<int> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = s.find(':', from);
        const std::string piece = s.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        int n = 0;
        if (piece.empty() || !ParseNumber(piece, n) || n < 0) return std::nullopt;
        parts.push_back(n);
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    return TestConfig::DevBuild{parts[0], parts[1], parts.size() == 3 ? parts[2] : 0};
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the flag, whatever it looks like: "--data-dir --debug" names a
        // folder "--debug". Moving i on keeps the loop from reading the value as a flag, while a
        // still refers to the flag for the messages.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // Help is only noted here; a bad argument elsewhere on the line still fails the parse.
        if (a == "--headless") cl.headless = true;
        else if (a == "--autoplay") cl.autoplay = true;
        else if (a == "--debug") cl.debug = true;
        else if (a == "--castle") cl.castle = true;
        else if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--frames" || a == "--level" || a == "--progress") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            int n = 0;
            // Zero is refused because in the record it stands for a flag that was not given.
            if (!ParseNumber(*v, n) || n <= 0) {
                error = a + " needs a positive number, not \"" + *v + "\"";
                return std::nullopt;
            }
            (a == "--frames" ? cl.frames : a == "--level" ? cl.level : cl.progress) = n;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            std::uint64_t n = 0;
            // The type is unsigned, so a negative seed already fails in ParseNumber, while 0 is a
            // valid seed.
            if (!ParseNumber(*v, n)) {
                error = "--seed needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.seed = n;
        } else if (a == "--build") {
            const std::string* v = value("ROOM:ITEM[:STAGE]");
            if (!v) return std::nullopt;
            cl.build = ParseBuild(*v);
            if (!cl.build) {
                error = "--build needs ROOM:ITEM[:STAGE] (whole numbers from 0; stage 0 for none), not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--pointer") {
            const std::string* v = value("a script of FRAME:down:X,Y, FRAME:move:X,Y and FRAME:up steps");
            if (!v) return std::nullopt;
            auto steps = PointerScript::Parse(*v, error);
            if (!steps) {
                // Parse has left its reason in error; the flag's name goes in front of it.
                error = "--pointer: " + error;
                return std::nullopt;
            }
            cl.pointer = std::move(*steps);
        } else if (a == "--data-dir" || a == "--screenshot") {
            const std::string* v = value(a == "--data-dir" ? "a folder" : "a file name");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            (a == "--data-dir" ? cl.dataDir : cl.screenshot) = *v;
        } else {
            error = "unknown flag \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Tested after the loop, so the order of the flags does not matter. --castle together with
    // --build is accepted, as both lead to the castle.
    if (cl.build && cl.level > 0) {
        error = "--build plays in the castle and --level enters a level; give one";
        return std::nullopt;
    }
    if (cl.castle && cl.level > 0) {
        error = "--castle and --level each choose where start-up leads; give one";
        return std::nullopt;
    }
    if (cl.screenshot && cl.headless) {
        error = "--screenshot needs the window back-end; drop --headless (it works without a display)";
        return std::nullopt;
    }
    return cl;
}

void ApplyDeveloperAids(const CommandLine& cl) {
    // Only the aids count here: --seed, --frames, --headless, --data-dir and --screenshot leave
    // the master switch as it was.
    if (cl.level > 0 || cl.progress > 0 || cl.castle || cl.build || !cl.pointer.empty() || cl.autoplay || cl.debug)
        TestConfig::active = true;
    // --level 12 alone sets both values to 12; with --progress 40 added, the run enters level 12
    // while startLevel is 40.
    if (cl.level > 0) {
        TestConfig::devStartLevel = cl.level;
        // The rules that read the start level in developer runs see the level entered.
        TestConfig::startLevel = cl.level;
    }
    // The progress asked for wins over the level entered.
    if (cl.progress > 0) TestConfig::startLevel = cl.progress;
    // A build part is played in the castle, so --build implies entering it even without --castle.
    if (cl.castle || cl.build) TestConfig::devEnterCastle = true;
    if (cl.build) TestConfig::devBuild = cl.build;
    if (cl.autoplay) {
        TestConfig::isAutoMatch = true;
        // A guided newest level plays itself only without the guide's mask.
        GameConfig::isActiveGuide = false;
    }
    if (cl.debug) {
        TestConfig::isEnableDebug = true;
        TestConfig::isShowBugWindow = true;
        TestConfig::isEnableFrameAndMemoryInfo = true;
    }
}

}  // namespace fh
