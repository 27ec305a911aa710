// The level report: auto-plays every level (1 up to the first missing number) with N seeds, headless
// and with the guide off, spread over processes, and writes the table of Resources/Levels/README.md
// below its hand-written top: each level's grade, budget, colours, boards and areas, targets and
// features, the games, wins and win share against the share it is tuned to, and the mean moves left
// on a win; then the totals (coins and scrolls the whole set pays), what the set covers, and how
// long reading, checking and building each level takes. Run by hand:
//   level_report [--games N] [--procs P] [--first-seed S] [--readme FILE]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/level/LevelSoak.h"
#include "../tests/level/content/LevelFeatures.h"
#include "../tests/level/content/LevelPlan.h"
#include "LevelWorkers.h"
#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/controller/LevelFile.h"
#include "match3/Board.h"
#include "match3/ProcessTool.h"

namespace {

using level_plan::Family;
namespace lf = level_features;

// The line of the README below which this program writes; everything above it is kept.
const char* kMarker = "<!-- Everything below is written by bench/level_report. -->";

// One level's line in the table. The level, data and features are set when the levels are read;
// the counts are added up from the game results, where each game raises games and exactly one of
// wins, lost and other. While results come in, movesLeft and coins hold sums over the won games,
// and they are divided by wins only as the table is written, so a level with no win must be
// handled apart.
struct Row {
    int level = 0;
    fh::LevelData data;
    lf::Features features;
    int games = 0, wins = 0, lost = 0, other = 0;
    double movesLeft = 0;  // mean over the wins
    double coins = 0;      // mean over the wins
    double seconds = 0;    // CPU of the games' frames
    int nudges = 0;        // searches for a move run for the auto-play
    std::vector<std::string> faults;
};

// The format must take exactly one double. Text longer than 63 characters is cut, not overrun.
std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A slot's index picks both its count and its name, so the loop stops at the shorter of the
// level's list and the name table. Slots with a zero count are left out: counts of 12 and 5 in
// slots 0 and 2 give the two names with their numbers, parted by a comma.
std::string Targets(const fh::LevelData& d) {
    std::string s;
    for (int slot = 0; slot < static_cast<int>(d.targetList.size()) && slot < lf::kTargetSlots; ++slot) {
        const int n = d.targetList[static_cast<std::size_t>(slot)];
        if (!n) continue;
        if (!s.empty()) s += ", ";
        s += lf::kSlotNames[slot];
        // The grass and cloud counts only mark the target: the level counts them at its start.
        if (slot != 8 && slot != 11) s += " " + std::to_string(n);
    }
    return s;
}

// The families come out in the order of the debut table, not in the order a level uses them, so
// rows can be compared by eye. Port cells and spawners follow, and a level with none of these gets
// a dash to keep its table cell filled.
std::string FeatureText(const lf::Features& f) {
    std::vector<std::string> parts;
    for (const auto& d : level_plan::kDebuts)
        if (f.Has(d.family)) {
            std::string name = d.name;
            // Belts are one family in the debut table, but the report tells the two kinds apart,
            // so the table's name is replaced by one built from the flags.
            if (d.family == Family::Belt)
                name = f.openBelt && f.closedBelt ? "open and closed belts" : f.openBelt ? "open belt" : "closed belt";
            parts.push_back(name);
        }
    if (f.portCells) parts.push_back("port cells");
    if (!f.spawnKinds.empty()) {
        // The kinds share one entry: kinds 1 and 3 give "spawners 1 3".
        std::string s = "spawners";
        for (int k : f.spawnKinds) s += " " + std::to_string(k);
        parts.push_back(s);
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? "-" : out;
}

// Indexed by the skill colour less one: colour 1 is green and colour 7 is purple. A skill colour
// of 0 means the level has none and must not be looked up here.
const char* kColourNames[7] = {"green", "blue", "cyan", "orange", "red", "yellow", "purple"};

// Median and slowest time of reading, checking and building each level's boards, in ms.
std::pair<double, double> BuildTimes(const std::vector<Row>& rows) {
    host::EngineOptions eo;
    eo.fixedFrameTime = 1.0 / 64.0;
    host::Engine::Start(std::move(eo));
    std::vector<double> perLevel;
    for (const Row& r : rows) {
        // The text is loaded before the clock starts, so the times cover reading the text into
        // level data, checking it and building boards, but not fetching it.
        const std::string text = host::Resources::LoadText(fh::LevelFile::ResourcePath(r.level)).value_or("");
        std::vector<double> runs;
        for (int k = 0; k < 5; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            // Each run starts with this global list cleared, so the five runs of a level do the
            // same work.
            fh::GlobalVariables::probabilityList.reset();
            fh::LevelData d;
            fh::LevelProblem p;
            if (fh::LevelFile::ReadText(text, d, p, r.level)) {
                for (std::size_t b = 0; b < d.boardData.size(); ++b) {
                    // The logic must outlive the board, which keeps a pointer to it and a callback
                    // that refers to it; declaring it first makes it the last destroyed.
                    fh::GameLogic logic;
                    fh::Board board;
                    board.SetLogic(&logic);
                    board.IsRefeshElementByInit = [&logic](fh::Board& x) { logic.IsRefeshElementByInit(x); };
                    board.Create(d, static_cast<int>(b));
                }
            }
            // The boards have left their scope by now, so the time of taking them down is
            // included.
            runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(runs.begin(), runs.end());
        // With five runs this is the third fastest, so one run held up by the system does not
        // change the level's time.
        perLevel.push_back(runs[runs.size() / 2]);
    }
    host::Engine::Stop();
    std::sort(perLevel.begin(), perLevel.end());
    if (perLevel.empty()) return {0, 0};
    // The list is sorted, so the last entry is the slowest level. With an even number of levels
    // the median is the upper of the middle two: index 2 of 4.
    return {perLevel[perLevel.size() / 2], perLevel.back()};
}

// Works from the level data alone, so the outcome of the games has no effect on this part of the
// report.
std::string Coverage(const std::vector<Row>& rows) {
    lf::Coverage c;
    for (const Row& r : rows) c.Add(r.level, r.data);
    // A set iterates in rising order without duplicates, so the numbers print sorted; an empty set
    // prints as "none".
    auto list = [](const std::set<int>& s) {
        std::string out;
        for (int v : s) out += (out.empty() ? "" : ", ") + std::to_string(v);
        return out.empty() ? std::string("none") : out;
    };
    std::ostringstream o;
    o << "- Families, levels holding each: ";
    bool first = true;
    for (const auto& d : level_plan::kDebuts) {
        // Each family is looked up with count before at, because at throws for a family that no
        // level holds. Such a family prints 0 levels and a dash for its first level, next to the
        // debut the plan gives it.
        o << (first ? "" : ", ") << d.name << " " << (c.families.count(d.family) ? c.families.at(d.family) : 0)
          << " (first " << (c.first.count(d.family) ? std::to_string(c.first.at(d.family)) : "-") << ", debut "
          << d.level << ")";
        first = false;
    }
    o << ".\n";
    o << "- Stages: ice " << list(c.iceStages) << "; brambles " << list(c.brambleStages) << "; honey "
      << list(c.honeyStages) << "; boxes " << list(c.boxStages) << "; buttons " << list(c.buttonStages) << "; vases "
      << list(c.vaseCodes) << ".\n";
    o << "- White clouds in " << c.whiteClouds << " levels, black clouds in " << c.blackClouds << ", treasures in "
      << c.treasures << ", empty treasures in " << c.emptyTreasures << ", cats with 14 target counts in " << c.cats14
      << ".\n";
    o << "- Spawner kinds: " << list(c.spawnKinds) << ". Portals in " << c.portals << " levels; open belts in "
      << c.openBelts << ", closed belts in " << c.closedBelts << ".\n";
    o << "- Levels with two or more areas on a board: " << c.multiArea << "; with two boards: " << c.twoBoards << ".\n";
    o << "- Target slots used: " << list(c.targetSlots) << " (of 0 to 13).\n";
    o << "- A skill colour on " << c.skillLevels << " of " << c.levels
      << " levels; skill colours used: " << list(c.skillColours) << ".\n";
    const std::vector<std::string> missing = c.Missing();
    if (missing.empty()) {
        o << "- Nothing the set must show is missing.\n";
    } else {
        o << "- Missing:";
        for (std::size_t i = 0; i < missing.size(); ++i) o << (i ? "; " : " ") << missing[i];
        o << ".\n";
    }
    return o.str();
}

// Exit code 2 marks a wrong command line; 1 is used when the levels cannot be read or there are
// none.
int Usage() {
    std::fprintf(stderr, "usage: level_report [--games N] [--procs P] [--first-seed S] [--readme FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int games = level_plan::kReportGames, procs = 6;
    std::uint64_t firstSeed = level_plan::kFirstSeed;
    std::filesystem::path readme = std::filesystem::path(host::Resources::Root()) / "Levels" / "README.md";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so an option at the end of the line, or one with an empty
        // value, leads to the usage text.
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (v.empty()) return Usage();
        ++i;
        if (a == "--games") {
            // atoi gives 0 for text that is not a number, which becomes one game here. The count
            // must stay above zero because the item numbers are divided by it below.
            games = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--procs") {
            // Held between 1 and 8 whatever is asked for: 0 becomes 1 and 20 becomes 8.
            procs = std::clamp(std::atoi(v.c_str()), 1, 8);
        } else if (a == "--first-seed") {
            firstSeed = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--readme") {
            readme = v;
        } else {
            return Usage();
        }
    }
    fh::DebugUtils::DebugMode = false;
    fh::ProcessTool::recordCalls = false;

    std::vector<std::string> problems;
    std::vector<Row> rows;
    // Taken by non-const reference so the level data can be moved into the row instead of copied.
    // The features are then worked out from the row's copy, since the moved one is no longer
    // usable.
    for (lf::NumberedLevel& l : lf::ReadBuiltIn(problems)) {
        Row r;
        r.level = l.number;
        r.data = std::move(l.data);
        r.features = lf::Analyse(r.data);
        rows.push_back(std::move(r));
    }
    for (const std::string& p : problems) std::fprintf(stderr, "%s: the level cannot be read\n", p.c_str());
    // All unreadable levels are named before stopping, and no game is played: a table with levels
    // left out would give wrong totals.
    if (!problems.empty()) return 1;
    if (rows.empty()) {
        std::fprintf(stderr, "no level in %s\n", host::Resources::Root().c_str());
        return 1;
    }

    // One work item per game, so the slow levels spread over the processes too.
    const int items = static_cast<int>(rows.size()) * games;
    const auto t0 = std::chrono::steady_clock::now();
    // The process id in the name keeps two reports running at once out of each other's scratch
    // files.
    const auto scratch = std::filesystem::temp_directory_path() / ("fh_level_report_" + std::to_string(::getpid()));
    const auto results = level_workers::Run(items, procs, scratch, [&](int i, const std::filesystem::path& dir) {
        // Item numbers run through all seeds of one level before the next level: with 200 games,
        // item 405 is the third row with the first seed plus 5. The loop that collects the results
        // splits the number the same way, so the two must change together.
        const Row& row = rows[static_cast<std::size_t>(i / games)];
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(i % games);
        const level_soak::Game g = level_soak::PlayFresh(row.level, seed, dir, {});
        // Progress only: it marks the end of the level's last-numbered game, while other games of
        // that level may still be running in other processes.
        if (i % games == games - 1) std::fprintf(stderr, "level %d played\n", row.level);
        // The result goes back as text because the games run in other processes. The keys must
        // match those read when the results are collected, where a missing key silently takes a
        // default.
        nlohmann::json j = {{"end", static_cast<int>(g.end)}, {"moves", g.moves},
                            {"atGoal", g.movesAtGoal},        {"coins", g.coins},
                            {"seconds", g.seconds},           {"faults", g.faults},
                            {"nudges", g.nudges}};
        return j.dump();
    });
    // Taken before the build timing, so it covers the games alone.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    double cpu = 0;
    int played = 0;
    for (int i = 0; i < items; ++i) {
        Row& row = rows[static_cast<std::size_t>(i / games)];
        ++row.games;
        const auto& res = results[static_cast<std::size_t>(i)];
        const nlohmann::json j = res ? nlohmann::json::parse(*res, nullptr, false) : nlohmann::json();
        // A missing result and one that does not parse both count as a crash. Parsing is told not
        // to throw, so one broken result costs one game and not the whole report.
        if (!res || j.is_discarded()) {
            ++row.other;
            row.faults.push_back("seed " + std::to_string(firstSeed + static_cast<std::uint64_t>(i % games)) +
                                 ": the game crashed");
            continue;
        }
        const auto end = static_cast<level_soak::End>(j.value("end", 0));
        row.seconds += j.value("seconds", 0.0);
        row.nudges += j.value("nudges", 0);
        cpu += j.value("seconds", 0.0);
        // Counts the games that returned a result, however they ended; crashed games are left out
        // here but still count in the row's games, and so lower the win share.
        ++played;
        if (end == level_soak::End::GameEnd) {
            ++row.wins;
            // The moves left are the budget less the moves used when the goal was met: a budget of
            // 25 with the goal met at move 18 adds 7. The default makes a missing value add
            // nothing.
            row.movesLeft += row.data.move - j.value("atGoal", row.data.move);
            row.coins += j.value("coins", 0);
        } else if (end == level_soak::End::Lost) {
            ++row.lost;
        } else {
            // An end that is neither a win nor a loss is also listed as a fault under its seed, so
            // that the game can be played again.
            ++row.other;
            row.faults.push_back("seed " + std::to_string(firstSeed + static_cast<std::uint64_t>(i % games)) + ": " +
                                 level_soak::Name(end));
        }
        // Faults are kept from won and lost games too, so a level can have a good win share and
        // still be marked as out of band.
        for (const auto& f : j.value("faults", std::vector<std::string>{})) row.faults.push_back(f);
    }

    const fh::DemoConfig tuning = fh::DemoConfig::Load();
    // Timed after the games are over, so the worker processes do not compete with it for the
    // processor.
    const auto [medianBuild, slowestBuild] = BuildTimes(rows);

    std::ostringstream table;
    table << kMarker << "\n\n## The levels as auto-play finds them\n\n";
    table << "Each level auto-played " << games << " times (seeds " << firstSeed << " to "
          << firstSeed + static_cast<std::uint64_t>(games) - 1
          << "), headless, the guide off, from a fresh save; \"in band\" when its win share lies in the band of its "
             "target.\n\n";
    table << "| level | grade | moves | colours | boards, areas | targets | features | games | wins | share | target | "
             "in band | moves left on a win |\n";
    table << "| ---: | ---: | ---: | ---: | --- | --- | --- | ---: | ---: | ---: | ---: | --- | ---: |\n";
    int inBand = 0;
    double coins = 0;
    int scrolls = 0;
    std::vector<int> outOfBand;
    for (const Row& r : rows) {
        const level_plan::Band band = level_plan::WinBand(r.level);
        const double share = r.games ? 100.0 * r.wins / r.games : 0;
        // The share alone is not enough: one crashed or unfinished game, or one fault, marks the
        // level "no" even when its share lies inside the band.
        const bool ok = band.Holds(share) && r.other == 0 && r.faults.empty();
        inBand += ok;
        if (!ok) outOfBand.push_back(r.level);
        const int hard = r.data.hard;
        // Scrolls and coins split the grades differently: only grade 2 pays the hard scroll
        // number, while grades 1 and 2 both pay the hard coin base.
        scrolls += hard == 2 ? tuning.hardBookNum : tuning.normalBookNum;
        // A level no game won still pays its base once a player wins it.
        coins += r.wins ? r.coins / r.wins : (hard == 1 || hard == 2 ? tuning.hardCoinNum : tuning.normalCoinNum);
        std::string colours = std::to_string(r.features.colours);
        if (r.features.skillColour) colours += " (skill " + std::string(kColourNames[r.features.skillColour - 1]) + ")";
        std::string bands = Fmt("%.0f", band.target) + " (" + Fmt("%.0f", band.lo) + "-" + Fmt("%.0f", band.hi) + ")";
        // The draft test comes first, so a level that is both a draft and hand-authored is shown
        // as a draft.
        table << "| " << r.level
              << (level_plan::IsDraft(r.level)         ? " (draft)"
                  : level_plan::IsHandAuthored(r.level) ? " (hand)"
                                                        : "")
              << " | " << hard << " | " << r.data.move << " | " << colours << " | " << r.features.boards << ", "
              << r.features.areas << " | " << Targets(r.data) << " | " << FeatureText(r.features) << " | " << r.games
              << " | " << r.wins << " | " << Fmt("%.0f %%", share) << " | " << bands << " | " << (ok ? "yes" : "**no**")
              << " | " << (r.wins ? Fmt("%.1f", r.movesLeft / r.wins) : "-") << " |\n";
    }
    table << "\n## Totals\n\n";
    table << "- " << rows.size() << " levels, " << inBand << " in band ("
          << Fmt("%.0f %%", 100.0 * inBand / rows.size()) << ").";
    if (!outOfBand.empty()) {
        table << " Out of band:";
        for (int n : outOfBand) table << " " << n;
        table << ".";
    }
    table << "\n";
    table << "- Winning every level once pays " << Fmt("%.0f", coins) << " coins (the base of " << tuning.normalCoinNum
          << ", or " << tuning.hardCoinNum << " at grades 1 and 2, plus the specials made of the moves left, at their "
          << "mean over the games won) and " << scrolls << " scrolls (" << tuning.normalBookNum << " a level, "
          << tuning.hardBookNum << " at grade 2).\n";
    // The rate divides by the summed frame time of the games, not by the wall time, so it does not
    // scale with the number of processes: 1000 games with 50 seconds of frames give 20.0.
    table << "- Auto-play: " << played << " games in " << Fmt("%.0f", wall) << " s with " << procs << " processes; "
          << Fmt("%.1f", cpu > 0 ? played / cpu : 0.0)
          << " whole auto-played levels per second of one core's frames.\n";
    int nudges = 0, nudged = 0;
    // Adds up the searches and, beside them, the number of levels that had at least one.
    for (const Row& r : rows) nudges += r.nudges, nudged += r.nudges > 0;
    table << "- The auto-play found no move offered and searched for one itself " << nudges << " times, in "
          << nudged << " levels.\n";
    table << "- Reading, checking and building each level's boards: median " << Fmt("%.2f", medianBuild)
          << " ms, slowest " << Fmt("%.2f", slowestBuild) << " ms (median of five runs each).\n";
    int faults = 0;
    // Counts every fault only to decide whether the section is needed; the list itself stops at
    // five a level so that one bad level cannot flood the README.
    for (const Row& r : rows) faults += static_cast<int>(r.faults.size());
    if (faults) {
        table << "\n## Faults seen in play\n\n";
        for (const Row& r : rows)
            for (std::size_t k = 0; k < r.faults.size() && k < 5; ++k)
                table << "- level " << r.level << ": " << r.faults[k] << "\n";
    }
    table << "\n## What the set covers\n\n" << Coverage(rows);

    // Keep the hand-written top of the README.
    std::string top;
    {
        // Read and written in binary, so the line ends of the hand-written part stay as they are.
        // A file that cannot be opened leaves the text empty.
        std::ifstream in(readme, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        top = ss.str();
        const auto at = top.find(kMarker);
        // Cuts the marker too, because the new table starts with it; otherwise each run would add
        // another. Without a marker the whole file is kept and the table goes after it.
        if (at != std::string::npos) top.erase(at);
        // Must come before the check of the last character, which an empty string does not have.
        if (top.empty()) top = "# Levels\n\n";
        if (top.back() != '\n') top += "\n";
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename. Writing beside the README and then renaming means that a run stopped halfway
    // through writing leaves the old file in place.
    std::ofstream(readme.string() + ".tmp", std::ios::binary) << top << table.str();
    std::filesystem::rename(readme.string() + ".tmp", readme);
    std::printf("%zu levels, %d in band; %d games in %.0f s; the table is in %s\n", rows.size(), inBand, played, wall,
                readme.c_str());
    // Levels out of band and faults seen in play do not change the exit code; they are reported in
    // the table only.
    return 0;
}
