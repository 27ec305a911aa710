// The level generator. Draws every level that is not made by hand (and an easy stand-in for each
// hand-authored number still listed as a draft), from one seed: board shapes, colours, targets, the
// obstacles already debuted, spawners and paths; then sets each move budget by auto-play so the
// level lands in its win-share band, and writes Resources/Levels/Level_N.json. Run by hand:
//   gen_levels [--seed S] [--last N] [--only A[-B]] [--procs P] [--games G] [--out DIR] [--verbose] [--hand]
// With --hand it draws nothing: it sets the move budget of each hand-made level in the range by
// auto-play, the layout as written.
// The same seed gives the same levels with the same engine; a changed engine retunes the budgets.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../tests/level/LevelSoak.h"
#include "../tests/level/content/LevelDraw.h"
#include "../tests/level/content/LevelFeatures.h"
#include "../tests/level/content/LevelPlan.h"
#include "LevelWorkers.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/controller/LevelFile.h"
#include "match3/ProcessTool.h"

namespace {

using namespace level_draw;
namespace lf = level_features;

// ---- Tuning by auto-play.
struct Options {
    std::uint64_t seed = 26;
    int first = 1, last = level_plan::kLevels;
    int procs = 6;
    int games = 100;  // tuning games, seeds 1 and up; the report's own seeds are the first of them
    int pilot = 16;
    int cap = 80;  // the move budget a tuning game is played with
    bool verbose = false;  // every tuning game's end on stderr
    bool hand = false;     // set the budgets of the hand-made levels instead of drawing levels
    std::filesystem::path out;
};

// Plays seeds [from, from + games) of the level at the cap, each until its goal is met, and returns
// the moves each needed: -1 when the goal was never met, kStuck when the game stood still or found a
// fault before it was. A game won at budget B is one that met its goal within B moves: the budget
// changes nothing before the last move.
constexpr int kStuck = -2;
std::vector<int> MovesToGoal(int n, const fh::LevelData& d, int from, int games, const Options& o,
                             const std::filesystem::path& dir) {
    fh::LevelData capped = d;
    capped.move = o.cap;
    const std::string text = Text(capped);
    std::vector<int> out;
    for (int k = from; k < from + games; ++k) {
        level_soak::PlayOptions po;
        po.maxFrames = 64L * 60 * 12;
        po.stopAtGoal = true;
        const level_soak::Game g = level_soak::PlayFresh(n, level_plan::kFirstSeed + static_cast<std::uint64_t>(k),
                                                         dir, po, &text);
        const bool stuck = g.end == level_soak::End::OutOfTime || g.end == level_soak::End::Fault ||
                           g.end == level_soak::End::CannotStart;
        out.push_back(g.end == level_soak::End::GameEnd && g.movesAtGoal > 0 ? g.movesAtGoal : stuck ? kStuck : -1);
        if (o.verbose)
            std::fprintf(stderr, "level %d seed %llu: %s, goal met after %d moves, %ld frames, %d nudges\n", n,
                         static_cast<unsigned long long>(level_plan::kFirstSeed + static_cast<std::uint64_t>(k)),
                         level_soak::Name(g.end), g.movesAtGoal, g.frames, g.nudges);
    }
    return out;
}

double ShareAt(const std::vector<int>& moves, int budget, std::size_t count) {
    count = std::min(count, moves.size());
    int wins = 0;
    for (std::size_t i = 0; i < count; ++i) wins += moves[i] > 0 && moves[i] <= budget;
    return count == 0 ? 0 : 100.0 * wins / static_cast<double>(count);
}
double ShareAt(const std::vector<int>& moves, int budget) { return ShareAt(moves, budget, moves.size()); }

// The budget whose share over all the games comes nearest the target (the smaller on a tie), one
// whose share over the report's games lies in the band too before any other.
struct Budget {
    int moves = 0;
    double share = 0;        // over all the games
    double reportShare = 0;  // over the report's games
    bool inBand = false;     // both shares in the band
};
Budget BudgetFor(const std::vector<int>& moves, const Band& band, int cap) {
    Budget best;
    double bestMiss = 1e18;
    for (int b = 5; b < cap; ++b) {
        Budget c{b, ShareAt(moves, b), ShareAt(moves, b, level_plan::kReportGames), false};
        c.inBand = band.Holds(c.share) && band.Holds(c.reportShare);
        const double miss = std::abs(c.share - band.target) + (c.inBand ? 0 : 1000);
        if (miss < bestMiss - 1e-9) {
            bestMiss = miss;
            best = c;
        }
    }
    return best;
}

struct Outcome {
    int level = 0;
    int variant = 0;
    Budget budget;
    bool estimated = false;  // the goal could not be met by today's auto-play: the budget is a guess
    bool stuck = false;      // some tuning game stood still or found a fault
    std::string goal;
    std::string note;
};

std::string Problems(int n, const fh::LevelData& d) {
    fh::GlobalVariables::probabilityList.reset();
    fh::LevelData back;
    fh::LevelProblem problem;
    if (!fh::LevelFile::ReadText(Text(d), back, problem, n)) return problem.Text();
    return lf::RuleProblem(n, d);
}

// Draws level n and tunes it: up to four variants, each laid out at up to four scales of its target
// counts until its budget lies near the one aimed at and its share in the band.
Outcome MakeLevel(int n, const Options& o, const std::filesystem::path& dir) {
    Outcome best;
    best.level = n;
    double bestMiss = 1e18;
    std::optional<fh::LevelData> bestLevel;
    // The first layout today's auto-play could not win, kept in case no other can be tuned.
    std::optional<std::pair<fh::LevelData, Plan>> unwon;
    // Four variants, and up to four more while the best one is out of band or stood still.
    const int variants = 4, moreVariants = 4;
    bool done = false;  // in band with a budget near the one aimed at
    for (int v = 0; v < variants + moreVariants && !done; ++v) {
        if (v >= variants && bestLevel && best.budget.inBand && !best.stuck) break;
        const Plan plan = DrawPlan(n, v, o.seed);
        const double lo = plan.desired - 5, hi = plan.desired + 9;
        double scale = 1.0;
        for (int iter = 0; iter < 4; ++iter) {
            Drawn drawn = Draw(plan, scale);
            if (!drawn.problem.empty()) break;
            fh::LevelData& d = drawn.data;
            if (const std::string why = Problems(n, d); !why.empty()) {
                std::fprintf(stderr, "level %d variant %d: %s\n", n, v, why.c_str());
                break;
            }
            if (o.verbose) {
                std::string counts;
                for (int t : d.targetList) counts += " " + std::to_string(t);
                std::fprintf(stderr, "level %d variant %d at scale %.2f: targets%s\n", n, v, scale, counts.c_str());
            }
            std::vector<int> moves = MovesToGoal(n, d, 0, o.pilot, o, dir);
            const double pilotMax = ShareAt(moves, o.cap);
            if (pilotMax <= 0) {
                if (!unwon) unwon.emplace(d, plan);
                break;
            }
            const int estimate = BudgetFor(moves, plan.band, o.cap).moves;
            if ((estimate < lo || estimate > hi || pilotMax < plan.band.lo) && iter < 3) {
                const double want = pilotMax < plan.band.lo ? 0.6 : plan.desired / std::max(1, estimate);
                scale *= std::clamp(want, 0.55, 1.7);
                continue;
            }
            const std::vector<int> more = MovesToGoal(n, d, o.pilot, o.games - o.pilot, o, dir);
            moves.insert(moves.end(), more.begin(), more.end());
            const Budget budget = BudgetFor(moves, plan.band, o.cap);
            const bool inRange = budget.moves >= lo && budget.moves <= hi;
            // A layout where play can stand still is kept only when nothing better is found.
            const bool stuck = std::count(moves.begin(), moves.end(), kStuck) > 0;
            // Out of band is worst; then every move outside the range counts as three points of share.
            const double outside = std::max({0.0, lo - budget.moves, budget.moves - hi});
            const double miss = std::abs(budget.share - plan.band.target) + 3 * outside + (budget.inBand ? 0 : 1000) + (stuck ? 2000 : 0);
            if (!bestLevel || miss < bestMiss) {
                bestMiss = miss;
                d.move = budget.moves;
                bestLevel = d;
                best.variant = v;
                best.budget = budget;
                best.stuck = stuck;
                best.goal = GoalName(plan.goal);
            }
            done = budget.inBand && inRange && !stuck;
            if (done || iter == 3) break;
            scale *= std::clamp(inRange ? (budget.share < plan.band.target ? 0.8 : 1.25)
                                        : plan.desired / std::max(1, budget.moves),
                                0.55, 1.7);
        }
    }
    if (!bestLevel && unwon) {
        // Nothing today's auto-play wins (the fish do not swim yet, say): the layout is kept with the
        // budget of its other targets and room for the unmet one, to be tuned once the game plays it.
        auto& [d, plan] = *unwon;
        fh::LevelData without = d;
        if (plan.goal == Goal::Cats && without.targetList.size() > 13) without.targetList[13] = 0;
        int others = 0;
        for (int t : without.targetList) others += t > 0;
        int budget = static_cast<int>(std::lround(plan.desired));
        if (others) {
            const std::vector<int> m = MovesToGoal(n, without, 0, o.pilot, o, dir);
            if (ShareAt(m, o.cap) > 0) budget = BudgetFor(m, plan.band, o.cap).moves + 6;
        }
        d.move = std::min(budget, o.cap);
        bestLevel = d;
        best.variant = plan.variant;
        best.budget.moves = d.move;
        best.estimated = true;
        best.goal = GoalName(plan.goal);
        best.note = "not won by today's auto-play: budget estimated";
    }
    if (bestLevel) {
        const std::filesystem::path file = o.out / ("Level_" + std::to_string(n) + ".json");
        std::ofstream(file.string() + ".tmp", std::ios::binary) << Text(*bestLevel);
        std::filesystem::rename(file.string() + ".tmp", file);
    } else {
        best.note = "no variant could be laid out";
    }
    return best;
}

// A hand-made level keeps its layout: only its budget is set by auto-play, the one whose share comes
// nearest the level's target.
Outcome TuneHandMade(int n, const Options& o, const std::filesystem::path& dir) {
    Outcome r;
    r.level = n;
    r.goal = "hand-made";
    const std::filesystem::path file = o.out / ("Level_" + std::to_string(n) + ".json");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fh::GlobalVariables::probabilityList.reset();
    fh::LevelData d;
    fh::LevelProblem problem;
    if (!fh::LevelFile::ReadText(text, d, problem, n)) {
        r.note = file.string() + ": " + problem.Text();
        return r;
    }
    if (const std::string why = lf::RuleProblem(n, d); !why.empty()) {
        r.note = why;
        return r;
    }
    const std::vector<int> moves = MovesToGoal(n, d, 0, o.games, o, dir);
    r.stuck = std::count(moves.begin(), moves.end(), kStuck) > 0;
    // Their bands start close under their targets: a few points of room, so a small change of the
    // game's play does not push them out.
    level_plan::Band band = level_plan::WinBand(n);
    band.lo = std::min(band.target, band.lo + 3);
    r.budget = BudgetFor(moves, band, o.cap);
    if (ShareAt(moves, o.cap) <= 0) {
        r.note = "not won by today's auto-play: budget left as it was";
        r.budget.moves = d.move;
        return r;
    }
    d.move = r.budget.moves;
    std::ofstream(file.string() + ".tmp", std::ios::binary) << Text(d);
    std::filesystem::rename(file.string() + ".tmp", file);
    return r;
}

int Usage() {
    std::fprintf(stderr, "usage: gen_levels [--seed S] [--last N] [--only A[-B]] [--procs P] [--games G] [--out DIR] [--verbose] [--hand]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.out = std::filesystem::path(host::Resources::Root()) / "Levels";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (a == "--hand") {
            o.hand = true;
            continue;
        }
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (v.empty()) return Usage();
        ++i;
        if (a == "--seed") {
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--last") {
            o.last = std::atoi(v.c_str());
        } else if (a == "--procs") {
            o.procs = std::clamp(std::atoi(v.c_str()), 1, 8);
        } else if (a == "--games") {
            o.games = std::max(level_plan::kReportGames, std::atoi(v.c_str()));
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--only") {
            const auto dash = v.find('-');
            o.first = std::atoi(v.substr(0, dash).c_str());
            o.last = dash == std::string::npos ? o.first : std::atoi(v.substr(dash + 1).c_str());
        } else {
            return Usage();
        }
    }
    if (o.first < 1 || o.last < o.first) return Usage();
    fh::DebugUtils::DebugMode = false;
    fh::ProcessTool::recordCalls = false;
    std::filesystem::create_directories(o.out);

    std::vector<int> levels;
    for (int n = o.first; n <= o.last; ++n)
        if (level_plan::IsGenerated(n) != o.hand) levels.push_back(n);

    const auto t0 = std::chrono::steady_clock::now();
    const auto scratch = std::filesystem::temp_directory_path() / ("fh_gen_levels_" + std::to_string(::getpid()));
    const auto results = level_workers::Run(
        static_cast<int>(levels.size()), o.procs, scratch, [&](int i, const std::filesystem::path& dir) {
            const int n = levels[static_cast<std::size_t>(i)];
            const Outcome r = o.hand ? TuneHandMade(n, o, dir) : MakeLevel(n, o, dir);
            std::fprintf(stderr, "level %d: %d moves, %.0f %%%s%s %s\n", r.level, r.budget.moves, r.budget.share,
                         r.budget.inBand ? "" : " (out of band)", r.stuck ? " (play stood still)" : "", r.note.c_str());
            nlohmann::json j = {{"level", r.level},
                                {"variant", r.variant},
                                {"budget", r.budget.moves},
                                {"share", r.budget.share},
                                {"reportShare", r.budget.reportShare},
                                {"inBand", r.budget.inBand && !r.stuck},
                                {"stuck", r.stuck},
                                {"estimated", r.estimated},
                                {"goal", r.goal},
                                {"note", r.note}};
            return j.dump();
        });
    int inBand = 0, written = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) {
            std::printf("level %d: the worker died\n", levels[i]);
            continue;
        }
        const nlohmann::json j = nlohmann::json::parse(*results[i], nullptr, false);
        if (j.is_discarded()) continue;
        ++written;
        inBand += j.value("inBand", false);
        std::printf("level %3d  %-11s variant %d  %2d moves  %5.1f %% (%5.1f %% over the report's seeds)  %s %s\n",
                    j.value("level", 0), j.value("goal", std::string()).c_str(), j.value("variant", 0),
                    j.value("budget", 0), j.value("share", 0.0), j.value("reportShare", 0.0),
                    j.value("inBand", false) ? "in band" : j.value("stuck", false) ? "PLAY STOOD STILL" : "OUT OF BAND",
                    j.value("note", std::string()).c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d levels written, %d in band over the tuning games; %.0f s with %d processes\n", written, inBand,
                seconds, o.procs);
    return written == static_cast<int>(levels.size()) ? 0 : 1;
}
