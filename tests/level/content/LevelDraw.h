#pragma once
// The level generator's drawing: a level drawn from the set's seed, its number and a variant, at a
// scale of its target counts: board shapes, colours, targets, the obstacles already debuted,
// spawners and paths, and the schedule of what particular levels must carry so the set shows every
// kind. No auto-play here: bench/gen_levels sets the move budgets; the content tests check what is
// drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LevelFeatures.h"
#include "LevelPlan.h"
#include "level/controller/LevelData.h"
#include "match3/MapCode.h"

namespace level_draw {

using level_plan::Band;
using level_plan::Family;

// ---- Randomness of our own, so the output does not depend on the standard library's distributions.
struct Rand {
    std::uint64_t s;
    explicit Rand(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t Next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Int(int lo, int hi) {
        return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    double Real() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    bool Chance(double p) { return Real() < p; }
    template <typename T>
    void Shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[static_cast<std::size_t>(Int(0, static_cast<int>(i) - 1))]);
    }
    template <typename T>
    const T& Pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(Int(0, static_cast<int>(v.size()) - 1))];
    }
    // An index drawn by the weights.
    int Weighted(const std::vector<double>& w) {
        double sum = 0;
        for (double x : w) sum += std::max(0.0, x);
        double u = Real() * sum;
        for (std::size_t i = 0; i < w.size(); ++i) {
            u -= std::max(0.0, w[i]);
            if (u < 0) return static_cast<int>(i);
        }
        return static_cast<int>(w.size()) - 1;
    }
};

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) { return Rand(a * 1000003ull + b).Next(); }

// ---- A board being drawn. Cells keep their layers apart until the map is written.
struct GCell {
    int hole = 0;  // -1 no cell, -2 / -3 port cells
    int mid = 0, bot = 0, top = 0, last = 0;
    bool reserved = false;  // under a belt or a cat path: nothing else goes there
    bool vase = false;      // a vase covers it
    bool head = false;      // pieces enter the board here
};

// A window: columns c0..c1, rows r0 (bottom) .. r1 (top).
struct Win {
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    int W() const { return c1 - c0 + 1; }
    int H() const { return r1 - r0 + 1; }
    bool Has(int c, int r) const { return c >= c0 && c <= c1 && r >= r0 && r <= r1; }
};

struct GBoard {
    int W = 0, H = 0;
    std::vector<GCell> cells;
    std::vector<Win> wins;
    std::vector<fh::Path> paths, belts, cats;
    std::vector<fh::Creater> spawners;

    GCell& At(int c, int r) { return cells[static_cast<std::size_t>(c + r * W)]; }
    const GCell& At(int c, int r) const { return cells[static_cast<std::size_t>(c + r * W)]; }
    bool In(int c, int r) const { return c >= 0 && c < W && r >= 0 && r < H; }
    bool Field(int c, int r) const { return In(c, r) && At(c, r).hole == 0; }
    int Mirror(int c) const { return W - 1 - c; }
    int FieldCount(const Win& w) const {
        int n = 0;
        for (int r = w.r0; r <= w.r1; ++r)
            for (int c = w.c0; c <= w.c1; ++c) n += Field(c, r);
        return n;
    }
};

// ---- What a level is made of, drawn once per variant; Build turns it into a level at a scale.
enum class Goal { Colours, Grass, Butterflies, Jewels, Vases, Clouds, Treasures, Cats };
inline const char* GoalName(Goal g) {
    switch (g) {
        case Goal::Colours: return "colours";
        case Goal::Grass: return "grass";
        case Goal::Butterflies: return "butterflies";
        case Goal::Jewels: return "jewels";
        case Goal::Vases: return "vases";
        case Goal::Clouds: return "clouds";
        case Goal::Treasures: return "treasures";
        case Goal::Cats: return "cats";
    }
    return "?";
}
inline bool KeepsPlay(Goal g) {
    return g == Goal::Grass || g == Goal::Butterflies || g == Goal::Vases || g == Goal::Jewels;
}

enum class BeltKind { None, Open, Closed, UnderGap };

struct Plan {
    int level = 0;
    int variant = 0;
    bool draft = false;
    Band band;
    int grade = 0;
    std::vector<int> palette;  // colour codes 1..7
    int skillColour = 0, skillCount = 0;
    Goal goal = Goal::Colours;
    std::vector<int> colourTargets;
    std::vector<std::vector<int>> windowsW, windowsH;  // per board, per area
    std::set<Family> obstacles;                        // families laid out as obstacles
    std::set<Family> prominent;                        // shown plainly and in quantity (a debut)
    bool portals = false;
    bool portRow = false;     // the gap between stacked areas is a row of port cells
    bool portCol = false;     // a window split by a column of port cells
    bool holeBand = false;    // a band of holes inside a window, crossed by portals
    bool plainShape = false;  // no holes: room for the largest vases
    BeltKind belt = BeltKind::None;
    bool beltRequired = false;          // the schedule or a debut asks for it: no layout without it
    std::vector<int> spawnKinds;        // besides the goal's own
    int forcedVase = 0;                 // a vase size the set must show
    std::map<Family, int> forcedStage;  // a strength stage the set must show
    bool forcedEmptyTreasure = false;
    int cats = 0;
    std::uint64_t layoutSeed = 0;
    double desired = 20;  // the move budget aimed at
};

// ---- The schedule: what particular generated levels must carry so the set covers every kind.
struct Forced {
    int spawner = 0;
    int areas = 0;   // two or more: one board of that many areas
    int boards = 0;  // two: two boards
    BeltKind belt = BeltKind::None;
    bool portals = false;
    int vase = 0;
    Family stageFamily = Family::Ice;
    int stage = 0;
    bool emptyTreasure = false;
    bool cats = false;
    int skillColour = 0;
};

inline std::map<int, Forced> Schedule() {
    std::map<int, Forced> s;
    // Every spawner kind, each after the debut of what it makes.
    const std::vector<std::pair<int, int>> spawners = {{23, 2},   {33, 3},  {43, 4},  {63, 5}, {58, 8},
                                                       {77, 9},   {98, 11}, {45, 6},  {56, 7}, {85, 10},
                                                       {112, 12}, {52, 1},  {222, 13}};
    for (auto [level, kind] : spawners) s[level].spawner = kind;
    for (int level : {18, 38, 48, 78, 88, 108, 128, 138, 158, 168, 178, 208, 218}) s[level].areas = 2;
    for (int level : {118, 188}) s[level].areas = 3;
    for (int level : {36, 66, 96, 136, 166, 196, 226}) s[level].boards = 2;
    for (int level : {183, 193, 213}) s[level].belt = BeltKind::Open;
    for (int level : {185, 203, 223}) s[level].belt = BeltKind::Closed;
    s[205].belt = BeltKind::UnderGap;
    for (int level : {122, 125, 133}) s[level].portals = true;
    const std::vector<std::pair<int, int>> vases = {{72, 1000000}, {73, 1300000}, {75, 1100000},
                                                    {79, 1400000}, {82, 1200000}, {86, 1500000}};
    for (auto [level, code] : vases) s[level].vase = code;
    s[24].stageFamily = Family::StrongIce, s[24].stage = 300;
    s[35].stageFamily = Family::Bramble, s[35].stage = 13000;
    s[42].stageFamily = Family::StrongBox, s[42].stage = 35;
    s[62].stageFamily = Family::Button, s[62].stage = 74;
    s[65].stageFamily = Family::Honey, s[65].stage = 24000;
    s[155].stageFamily = Family::BlackCloud, s[155].stage = 43;
    s[224].emptyTreasure = true;
    for (int level : {141, 197}) s[level].cats = true;
    // Every colour's skill at least once.
    const std::vector<std::pair<int, int>> skills = {{7, 1}, {10, 2}, {12, 3}, {15, 4}, {22, 5}, {29, 6}, {47, 7}};
    for (auto [level, colour] : skills) s[level].skillColour = colour;
    return s;
}

inline const std::map<int, Forced>& TheSchedule() {
    static const std::map<int, Forced> s = Schedule();
    return s;
}

// The strongest stage of a family usable at a level.
inline int MaxStage(Family f, int n) {
    switch (f) {
        case Family::Ice: return level_plan::Debuted(Family::StrongIce, n) ? std::clamp((n - 10) / 5, 1, 2) : 0;
        case Family::Box: return level_plan::Debuted(Family::StrongBox, n) ? std::clamp((n - 10) / 6, 1, 4) : 0;
        case Family::Bramble: return std::clamp((n - 8) / 8, 0, 3);
        case Family::Honey: return std::clamp((n - 21) / 8, 0, 4);
        case Family::Button: return std::clamp((n - 25) / 8, 0, 3);
        default: return 0;
    }
}

inline bool Allowed(Family f, int n) { return level_plan::Debuted(f, n); }

// ---- Drawing the plan.
inline Plan DrawPlan(int n, int variant, std::uint64_t seed) {
    Plan p;
    p.level = n;
    p.variant = variant;
    p.draft = level_plan::IsHandAuthored(n);
    p.band = level_plan::WinBand(n);
    p.grade = level_plan::Grade(n);
    Rand rng(Mix(Mix(seed, static_cast<std::uint64_t>(n)), static_cast<std::uint64_t>(variant)));
    p.layoutSeed = rng.Next();
    const Forced forced = TheSchedule().count(n) && !p.draft ? TheSchedule().at(n) : Forced{};

    // Families that debut here are shown plainly.
    for (const auto& d : level_plan::kDebuts)
        if (d.level == n) p.prominent.insert(d.family);

    // Colours: four to six of the seven.
    int colours = n <= 10 ? rng.Int(4, 5) : n <= 40 ? rng.Int(4, 6) : rng.Int(5, 6);
    if (p.draft) colours = std::min(colours, 5);
    std::vector<int> all = {1, 2, 3, 4, 5, 6, 7};
    rng.Shuffle(all);
    p.palette.assign(all.begin(), all.begin() + colours);
    if (forced.skillColour && std::find(p.palette.begin(), p.palette.end(), forced.skillColour) == p.palette.end())
        p.palette.back() = forced.skillColour;
    std::sort(p.palette.begin(), p.palette.end());
    if (forced.skillColour) {
        p.skillColour = forced.skillColour;
    } else if (n >= 4 && rng.Chance(0.9)) {
        p.skillColour = rng.Pick(p.palette);
    }
    if (p.skillColour) p.skillCount = rng.Int(14, 22) + (colours - 4) * 2;

    // The goal.
    const int areasForced = forced.areas;
    const int boardsForced = forced.boards;
    std::vector<Goal> goals = {Goal::Colours};
    std::vector<double> weights = {3.0};
    auto offer = [&](Goal g, Family f, double w) {
        if (!Allowed(f, n)) return;
        const int since = n - level_plan::DebutOf(f).level;
        goals.push_back(g);
        weights.push_back(w * (since < 15 ? 1.6 : 1.0));
    };
    offer(Goal::Grass, Family::Grass, 0.7);
    offer(Goal::Butterflies, Family::Butterfly, 1.0);
    offer(Goal::Jewels, Family::Jewel, 1.1);
    offer(Goal::Vases, Family::Vase, 1.4);
    offer(Goal::Clouds, Family::WhiteCloud, 1.0);
    offer(Goal::Treasures, Family::Treasure, 1.5);
    p.goal = goals[static_cast<std::size_t>(rng.Weighted(weights))];
    // A debut of a goal family makes it the goal.
    if (p.prominent.count(Family::Grass)) p.goal = Goal::Grass;
    if (p.prominent.count(Family::Butterfly)) p.goal = Goal::Butterflies;
    if (p.prominent.count(Family::Jewel)) p.goal = Goal::Jewels;
    if (p.prominent.count(Family::Vase)) p.goal = Goal::Vases;
    if (p.prominent.count(Family::WhiteCloud) || p.prominent.count(Family::BlackCloud)) p.goal = Goal::Clouds;
    if (p.prominent.count(Family::Treasure)) p.goal = Goal::Treasures;
    if (forced.cats || p.prominent.count(Family::CatFish)) p.goal = Goal::Cats;
    if (forced.vase) p.goal = Goal::Vases;
    if (forced.spawner == 1) p.goal = Goal::Jewels;
    if (forced.spawner == 13 || forced.emptyTreasure) p.goal = Goal::Treasures;
    if (forced.stageFamily == Family::BlackCloud && forced.stage) p.goal = Goal::Clouds;
    // A goal the schedule or a debut asks for is not traded for one that keeps play in several areas.
    const bool goalForced = forced.cats || forced.vase || forced.spawner == 1 || forced.spawner == 13 ||
                            forced.emptyTreasure || (forced.stageFamily == Family::BlackCloud && forced.stage) ||
                            p.draft;

    // Boards and areas. Several areas need a goal that keeps play in each; two boards one that is
    // not jewels (they do not leave their board).
    int boards = 1, areas = 1;
    if (boardsForced)
        boards = boardsForced;
    else if (areasForced)
        areas = areasForced;
    else if (!goalForced && n >= 15 && rng.Chance(0.06))
        areas = 2;
    else if (!goalForced && n >= 30 && rng.Chance(0.025))
        boards = 2;
    if (boards > 1 || areas > 1) {
        // Grass must cover every area: it keeps play only where nothing else can.
        std::vector<Goal> keep;
        if (Allowed(Family::Grass, n) && !Allowed(Family::Butterfly, n)) keep.push_back(Goal::Grass);
        if (Allowed(Family::Butterfly, n)) keep.push_back(Goal::Butterflies);
        if (Allowed(Family::Vase, n)) keep.push_back(Goal::Vases);
        if (Allowed(Family::Jewel, n) && boards == 1) keep.push_back(Goal::Jewels);
        if (!KeepsPlay(p.goal) || (boards > 1 && p.goal == Goal::Jewels)) {
            if (keep.empty())
                boards = areas = 1;
            else
                p.goal =
                    keep[static_cast<std::size_t>((p.layoutSeed + static_cast<std::uint64_t>(variant)) % keep.size())];
        }
    }
    // Extra colour targets beside a feature goal, and the colour goal's own.
    const int colourTargets =
        p.goal == Goal::Colours ? (n <= 5 ? rng.Int(1, 2) : rng.Int(1, 3)) : (rng.Chance(0.35) ? 1 : 0);
    std::vector<int> pal = p.palette;
    rng.Shuffle(pal);
    p.colourTargets.assign(pal.begin(), pal.begin() + std::min<int>(colourTargets, static_cast<int>(pal.size())));

    // Window sizes: 7x7 up to 9x10; stacked areas and grass keep them smaller.
    for (int b = 0; b < boards; ++b) {
        std::vector<int> ws, hs;
        // Grass must cover every cell: its boards stay small.
        const bool grass = p.goal == Goal::Grass;
        const int w = grass ? (areas > 1 || boards > 1 ? 7 : rng.Int(7, 8)) : rng.Int(n <= 10 ? 8 : 7, 9);
        for (int a = 0; a < areas; ++a) {
            ws.push_back(w);
            hs.push_back(grass || areas > 1 || boards > 1 ? rng.Int(7, 8) : rng.Int(n <= 10 ? 8 : 7, 10));
        }
        p.windowsW.push_back(ws);
        p.windowsH.push_back(hs);
    }

    // Obstacles laid out besides the goal's own pieces.
    std::vector<Family> pool;
    for (Family f : {Family::Ice, Family::Bramble, Family::Box, Family::Honey, Family::Button, Family::Shell})
        if (Allowed(f, n)) pool.push_back(f);
    int count = n < 6 ? 0 : n < 15 ? rng.Int(0, 1) : n < 60 ? rng.Int(1, 2) : rng.Int(1, 3);
    if (p.draft) count = std::min(count, 1);
    // Drawn by weight, so every debuted obstacle keeps coming back; one that debuted in the last
    // twenty levels is drawn more often while it is new to the player.
    std::vector<double> obstacleWeights;
    for (Family f : pool) obstacleWeights.push_back(n - level_plan::DebutOf(f).level < 20 ? 2.5 : 1.0);
    for (int i = 0; i < count && !pool.empty(); ++i) {
        const auto k = static_cast<std::size_t>(rng.Weighted(obstacleWeights));
        p.obstacles.insert(pool[k]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
        obstacleWeights.erase(obstacleWeights.begin() + static_cast<std::ptrdiff_t>(k));
    }
    for (Family f : p.prominent)
        if (f == Family::Ice || f == Family::Bramble || f == Family::Box || f == Family::Honey || f == Family::Button ||
            f == Family::Shell)
            p.obstacles.insert(f);
    if (p.prominent.count(Family::StrongIce)) p.obstacles.insert(Family::Ice);
    if (p.prominent.count(Family::StrongBox)) p.obstacles.insert(Family::Box);
    if (forced.stage) {
        p.forcedStage[forced.stageFamily] = forced.stage;
        if (forced.stageFamily == Family::StrongIce)
            p.obstacles.insert(Family::Ice);
        else if (forced.stageFamily == Family::StrongBox)
            p.obstacles.insert(Family::Box);
        else if (forced.stageFamily != Family::BlackCloud)
            p.obstacles.insert(forced.stageFamily);
    }
    if (p.goal == Goal::Vases) p.obstacles.erase(Family::Ice);  // the vases bring their own
    p.forcedVase = forced.vase;
    p.plainShape = forced.vase != 0;
    p.forcedEmptyTreasure = forced.emptyTreasure;

    // Portals, port cells and belts.
    const bool portalsOk = Allowed(Family::Portal, n);
    p.portals = p.prominent.count(Family::Portal) || forced.portals || (portalsOk && !p.draft && rng.Chance(0.3));
    if (p.portals) {
        if (areas > 1 || (boards == 1 && rng.Chance(0.3))) {
            if (areas == 1) {
                // Two areas joined by portals across a row of port cells.
                if (KeepsPlay(p.goal)) {
                    areas = 2;
                    p.windowsW[0] = {p.windowsW[0][0], p.windowsW[0][0]};
                    p.windowsH[0] = {7, 7};
                } else {
                    p.holeBand = true;
                }
            }
            if (areas > 1) p.portRow = true;
        } else if (rng.Chance(0.5) || p.goal == Goal::Cats) {
            p.holeBand = true;  // a cat path wants whole rows
        } else {
            // A column of port cells splits the window, and the flow jumps a band of holes.
            p.portCol = true;
            p.holeBand = true;
        }
        if (p.portCol)
            for (auto& ws : p.windowsW)
                for (int& w : ws) w = 9;  // the port column in the middle, four columns either side
    }
    if (forced.belt != BeltKind::None)
        p.belt = forced.belt;
    else if (p.prominent.count(Family::Belt))
        p.belt = BeltKind::Closed;
    else if (Allowed(Family::Belt, n) && !p.draft && rng.Chance(0.35))
        p.belt = rng.Chance(0.5) ? BeltKind::Open : BeltKind::Closed;
    p.beltRequired = forced.belt != BeltKind::None || p.prominent.count(Family::Belt);
    if (p.belt == BeltKind::UnderGap) {
        p.portCol = true;
        p.portRow = p.holeBand = false;
        for (auto& ws : p.windowsW)
            for (int& w : ws) w = 9;
    }

    // Spawners.
    if (forced.spawner && forced.spawner != 1 && forced.spawner != 13) p.spawnKinds.push_back(forced.spawner);
    if (!p.draft && n >= 12 && rng.Chance(0.18)) {
        std::vector<int> kinds = {2, 3, 4, 5, 8, 9, 11};
        if (Allowed(Family::Shell, n)) kinds.insert(kinds.end(), {6, 7, 10, 12});
        p.spawnKinds.push_back(rng.Pick(kinds));
    }
    if (p.goal == Goal::Cats) p.cats = (n >= 180 && rng.Chance(0.5)) ? 2 : 1;

    // The budget aimed at grows along the set and with every extra area or board.
    p.desired = 18 + 10.0 * std::min(1.0, n / 230.0) + 9.0 * (areas - 1) + 10.0 * (boards - 1);
    if (p.goal == Goal::Grass) p.desired += 6;
    if (n <= 10) p.desired = 18 + n * 0.3;
    return p;
}

// ---- Laying out one level.
class Builder {
public:
    Builder(const Plan& plan, double scale) : p_(plan), scale_(scale), rng_(plan.layoutSeed) {}

    fh::LevelData Build() {
        const int nb = static_cast<int>(p_.windowsW.size());
        for (int b = 0; b < nb; ++b) boards_.push_back(Shape(b));
        // Belts and cat paths first: they need long straight runs of plain cells.
        for (GBoard& g : boards_) {
            if (p_.belt != BeltKind::None) PlaceBelt(g);
        }
        if (p_.cats > 0) PlaceCats(boards_.back(), p_.cats);
        for (std::size_t b = 0; b < boards_.size(); ++b) PlaceGoal(boards_[b], b + 1 == boards_.size());
        for (GBoard& g : boards_) PlaceObstacles(g);
        for (GBoard& g : boards_) PlaceSpawners(g);
        return Compose();
    }

    std::string problem;  // why the layout failed, empty when it did not

private:
    const Plan& p_;
    double scale_;
    Rand rng_;
    std::vector<GBoard> boards_;
    int jewelTarget_ = 0, treasureTarget_ = 0, butterflies_ = 0, vases_ = 0, clouds_ = 0;
    std::vector<int> colourCounts_;
    std::set<Family> stageShown_;  // the families already laid at the stage the schedule asks for

    int Stage(Family f) {
        auto it = p_.forcedStage.find(f);
        if (it != p_.forcedStage.end()) return it->second;
        return -1;
    }

    // ---- Shapes.
    GBoard Shape(int b) {
        GBoard g;
        const auto& ws = p_.windowsW[static_cast<std::size_t>(b)];
        const auto& hs = p_.windowsH[static_cast<std::size_t>(b)];
        const int areas = static_cast<int>(hs.size());
        const int gap = areas > 1 && (p_.portRow || rng_.Chance(0.25)) ? 1 : 0;
        g.W = ws[0];
        g.H = gap * (areas - 1);
        for (int h : hs) g.H += h;
        g.cells.assign(static_cast<std::size_t>(g.W * g.H), GCell{});
        int top = g.H - 1;
        for (int a = 0; a < areas; ++a) {
            Win w{0, g.W - 1, top - hs[static_cast<std::size_t>(a)] + 1, top};
            g.wins.push_back(w);
            top = w.r0 - 1;
            if (gap && a + 1 < areas) {
                for (int c = 0; c < g.W; ++c) g.At(c, top).hole = p_.portRow ? -2 : -1;
                --top;
            }
        }
        if (p_.portCol)
            for (const Win& w : g.wins)
                for (int r = w.r0; r <= w.r1; ++r) g.At(g.W / 2, r).hole = -3;
        if (p_.holeBand) HoleBand(g, g.wins.back());
        // The shape's holes last: they are undone when they leave too little of the window.
        for (const Win& w : g.wins) Holes(g, w);
        Paths(g);
        return g;
    }

    void SetHole(GBoard& g, int c, int r) {
        if (!g.In(c, r)) return;
        g.At(c, r).hole = -1;
        g.At(g.Mirror(c), r).hole = -1;
    }

    // A cell can take part in a match: three field cells in a row or a column through it.
    static bool Matchable(const GBoard& g, int c, int r) {
        auto run = [&](int dc, int dr) {
            int n = 1;
            for (int k = 1; g.Field(c + dc * k, r + dr * k); ++k) ++n;
            for (int k = 1; g.Field(c - dc * k, r - dr * k); ++k) ++n;
            return n;
        };
        return run(1, 0) >= 3 || run(0, 1) >= 3;
    }

    void Holes(GBoard& g, const Win& w) {
        if (p_.level <= 3 || p_.plainShape) return;
        std::vector<GCell> before = g.cells;
        const int kind = rng_.Int(0, p_.level <= 10 ? 3 : 8);
        const int W = w.W(), H = w.H();
        switch (kind) {
            case 0: break;  // the full window
            case 1: {  // corners cut
                const int k = rng_.Int(1, 2);
                const bool topToo = rng_.Chance(0.6), bottomToo = rng_.Chance(0.6) || !topToo;
                for (int i = 0; i < k; ++i)
                    for (int j = 0; j < k - i; ++j) {
                        if (topToo) SetHole(g, w.c0 + j, w.r1 - i);
                        if (bottomToo) SetHole(g, w.c0 + j, w.r0 + i);
                    }
                break;
            }
            case 2: {  // a notch in the middle of the top or bottom edge
                const int half = rng_.Int(0, 1), depth = rng_.Int(1, 2);
                const bool topEdge = rng_.Chance(0.5);
                for (int d = 0; d < depth; ++d)
                    for (int c = W / 2 - half; c <= (W - 1) / 2 + half; ++c)
                        SetHole(g, w.c0 + c, topEdge ? w.r1 - d : w.r0 + d);
                break;
            }
            case 3: {  // sides pinched
                const int r = w.r0 + rng_.Int(2, H - 3);
                const int len = rng_.Int(1, 3);
                for (int k = 0; k < len && r + k <= w.r1; ++k) SetHole(g, w.c0, r + k);
                break;
            }
            case 4: {  // a hole in the middle
                const int hw = W % 2 ? 1 : 2, hh = rng_.Int(1, 2);
                const int r = w.r0 + H / 2 - hh / 2;
                for (int dr = 0; dr < hh; ++dr)
                    for (int dc = 0; dc < hw; ++dc) SetHole(g, w.c0 + (W - hw) / 2 + dc, r + dr);
                break;
            }
            case 5: {  // a diamond: deep corners
                const int k = rng_.Int(2, 3);
                for (int i = 0; i < k; ++i)
                    for (int j = 0; j < k - i; ++j) {
                        SetHole(g, w.c0 + j, w.r1 - i);
                        SetHole(g, w.c0 + j, w.r0 + i);
                    }
                break;
            }
            case 6: {  // two pillars of holes
                const int c = w.c0 + rng_.Int(1, W / 2 - 2 > 1 ? W / 2 - 2 : 1);
                const int r = w.r0 + rng_.Int(2, std::max(2, H - 5));
                for (int k = 0; k < 2; ++k) SetHole(g, c, r + k);
                break;
            }
            case 7: {  // a stepped top edge
                for (int c = 0; c < W / 2 - 1; ++c)
                    if ((c % 2) == 0) SetHole(g, w.c0 + c, w.r1);
                break;
            }
            default: {  // narrow waist
                const int r = w.r0 + H / 2;
                SetHole(g, w.c0, r);
                SetHole(g, w.c0, r - 1);
                if (W >= 8) SetHole(g, w.c0 + 1, r);
                break;
            }
        }
        // Undo a shape that leaves a cell that can never match, or less than two thirds of the window.
        if (3 * g.FieldCount(w) < 2 * W * H) {
            g.cells = before;
            return;
        }
        for (int r = w.r0; r <= w.r1; ++r)
            for (int c = w.c0; c <= w.c1; ++c)
                if (g.Field(c, r) && !Matchable(g, c, r)) {
                    g.cells = before;
                    return;
                }
    }

    // A short band of holes across the middle of a window; the paths jump it through portals.
    void HoleBand(GBoard& g, const Win& w) {
        const int r = w.r0 + w.H() / 2;
        const int half = rng_.Int(1, 2);
        for (int c = w.c0 + w.W() / 2 - half; c <= w.c0 + (w.W() - 1) / 2 + half; ++c) g.At(c, r).hole = -1;
    }

    // Each column flows down. A run of cells below a gap is fed by portals from the run above when
    // the level has portals, else it has its own head.
    void Paths(GBoard& g) {
        g.paths.clear();
        for (int c = 0; c < g.W; ++c) {
            std::vector<std::vector<fh::Pos>> runs;
            bool inRun = false;
            for (int r = g.H - 1; r >= 0; --r) {
                if (g.Field(c, r)) {
                    if (!inRun) runs.emplace_back();
                    runs.back().push_back({c, r});
                    inRun = true;
                } else {
                    inRun = false;
                }
            }
            std::vector<fh::Pos> current;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                if (!current.empty() && !p_.portals) {
                    g.paths.push_back({current});
                    current.clear();
                }
                current.insert(current.end(), runs[k].begin(), runs[k].end());
            }
            if (!current.empty()) g.paths.push_back({current});
        }
        for (GCell& cell : g.cells) cell.head = false;
        for (const fh::Path& path : g.paths) g.At(path.v.front().x, path.v.front().y).head = true;
    }

    // ---- Belts and cat paths.
    void Reserve(GBoard& g, const std::vector<fh::Pos>& cells) {
        for (const fh::Pos& q : cells) g.At(q.x, q.y).reserved = true;
    }

    bool Plain(const GBoard& g, int c, int r) const {
        if (!g.Field(c, r)) return false;
        const GCell& x = g.At(c, r);
        return !x.reserved && !x.vase && x.mid == 0 && x.top == 0 && x.bot == 0 && x.last == 0;
    }

    void PlaceBelt(GBoard& g) {
        const Win& w = g.wins.back();
        if (p_.belt == BeltKind::UnderGap) {
            // Along a whole row across the port column: pieces slide under the gap. The first row from
            // a drawn one that has no hole.
            const int rows = w.H() - 3, from = rng_.Int(0, rows - 1);
            for (int k = 0; k < rows; ++k) {
                const int r = w.r0 + 1 + (from + k) % rows;
                std::vector<fh::Pos> v;
                bool ok = true;
                for (int c = 0; c < g.W; ++c) {
                    v.push_back({c, r});
                    ok = ok && g.At(c, r).hole != -1 && (!g.Field(c, r) || Plain(g, c, r));
                }
                if (!ok) continue;
                g.belts.push_back({v});
                Reserve(g, v);
                return;
            }
            return;
        }
        for (int tries = 0; tries < 30; ++tries) {
            std::vector<fh::Pos> v;
            if (p_.belt == BeltKind::Open) {
                const int len = rng_.Int(4, g.W);
                const int c0 = (g.W - len) / 2, r = w.r0 + rng_.Int(1, w.H() - 2);
                const bool right = rng_.Chance(0.5);
                for (int k = 0; k < len; ++k) v.push_back({right ? c0 + k : c0 + len - 1 - k, r});
            } else {
                const int bw = rng_.Int(2, std::min(5, g.W - 2)), bh = rng_.Int(2, 3);
                const int c0 = (g.W - bw) / 2, r0 = w.r0 + rng_.Int(1, std::max(1, w.H() - bh - 1));
                // The ring, clockwise from its top-left corner.
                for (int c = c0; c < c0 + bw; ++c) v.push_back({c, r0 + bh - 1});
                for (int r = r0 + bh - 2; r >= r0; --r) v.push_back({c0 + bw - 1, r});
                for (int c = c0 + bw - 2; c >= c0; --c) v.push_back({c, r0});
                for (int r = r0 + 1; r <= r0 + bh - 2; ++r) v.push_back({c0, r});
                if (rng_.Chance(0.5)) std::reverse(v.begin(), v.end());
            }
            bool ok = true;
            for (const fh::Pos& q : v) ok = ok && Plain(g, q.x, q.y);
            if (!ok) continue;
            g.belts.push_back({v});
            Reserve(g, v);
            return;
        }
    }

    void PlaceCats(GBoard& g, int count) {
        const Win& w = g.wins.back();
        for (int k = 0, tries = 0; k < count && tries < 120; ++tries) {
            // Shorter paths once the long ones found no room.
            const int len = rng_.Int(tries < 40 ? 4 : 3, std::min(7, g.W));
            const int r = w.r0 + rng_.Int(0, w.H() / 2);
            const int c0 = rng_.Int(0, g.W - len);
            const bool right = rng_.Chance(0.5);
            std::vector<fh::Pos> v;
            for (int i = 0; i < len; ++i) v.push_back({right ? c0 + i : c0 + len - 1 - i, r});
            bool ok = true;
            for (const fh::Pos& q : v) ok = ok && Plain(g, q.x, q.y) && !g.At(q.x, q.y).head;
            if (!ok) continue;
            g.cats.push_back({v});
            Reserve(g, v);
            g.At(v.front().x, v.front().y).mid = 25;
            g.At(v.back().x, v.back().y).mid = 24;
            ++k;
        }
    }

    // ---- Goals.
    int Scaled(double base, int lo, int hi) { return std::clamp(static_cast<int>(std::lround(base * scale_)), lo, hi); }

    // Cells of a window that can take a piece of the given layer, in a mirrored pair order.
    std::vector<fh::Pos> Free(const GBoard& g, const Win& w, bool middleOrTop) {
        std::vector<fh::Pos> out;
        for (int r = w.r0; r <= w.r1; ++r)
            for (int c = w.c0; c <= w.c1; ++c) {
                if (!Plain(g, c, r)) continue;
                if (middleOrTop && g.At(c, r).head) continue;
                out.push_back({c, r});
            }
        return out;
    }

    // Mirrored picks from `cells`: a cell and its mirror together, a middle cell alone, until `want`.
    std::vector<fh::Pos> PickMirrored(const GBoard& g, std::vector<fh::Pos> cells, int want) {
        rng_.Shuffle(cells);
        std::set<std::pair<int, int>> candidates, taken;
        for (const fh::Pos& q : cells) candidates.insert({q.x, q.y});
        std::vector<fh::Pos> out;
        for (const fh::Pos& q : cells) {
            const int left = want - static_cast<int>(out.size());
            if (left <= 0) break;
            if (taken.count({q.x, q.y})) continue;
            const fh::Pos m{g.Mirror(q.x), q.y};
            if (m.x == q.x) {
                out.push_back(q);
                taken.insert({q.x, q.y});
            } else if (left >= 2 && candidates.count({m.x, m.y}) && !taken.count({m.x, m.y})) {
                out.push_back(q);
                out.push_back(m);
                taken.insert({q.x, q.y});
                taken.insert({m.x, m.y});
            }
        }
        return out;
    }

    void PlaceGoal(GBoard& g, bool lastBoard) {
        const int areas = static_cast<int>(g.wins.size());
        for (int a = 0; a < areas; ++a) {
            const Win& w = g.wins[static_cast<std::size_t>(a)];
            const double share = 1.0 / (areas * static_cast<double>(boards_.size()));
            switch (p_.goal) {
                case Goal::Grass: {
                    // Fewer seeds make a longer spread: about one cell in six at scale 1.
                    const int cells = g.FieldCount(w);
                    const int seeds = std::clamp(static_cast<int>(std::lround(cells / 6.0 / scale_)), 2, cells / 2);
                    for (const fh::Pos& q : PickMirrored(g, Free(g, w, false), seeds)) g.At(q.x, q.y).bot = 600;
                    break;
                }
                case Goal::Butterflies: {
                    const int want = std::max(1, Scaled(6 * share, 1, 14));
                    // The honey that holds them, one stage for the area, so the pattern stays mirrored.
                    const int honey = 20000 + 1000 * rng_.Int(0, std::min(MaxStage(Family::Honey, p_.level), 2));
                    for (const fh::Pos& q : PickMirrored(g, Free(g, w, true), want)) {
                        g.At(q.x, q.y).mid = 23;
                        g.At(q.x, q.y).top = honey;
                        ++butterflies_;
                    }
                    break;
                }
                case Goal::Vases:
                    PlaceVases(g, w, std::max(1, Scaled(4 * share, 1, 8)));
                    break;
                case Goal::Clouds:
                    PlaceClouds(g, w, Scaled(8 * share, 2, 20));
                    break;
                case Goal::Treasures: {
                    const int want = Scaled(4 * share, 2, 10);
                    for (const fh::Pos& q : PickMirrored(g, Free(g, w, true), want)) {
                        g.At(q.x, q.y).mid = 52;
                        ++treasureTarget_;
                    }
                    if (p_.forcedEmptyTreasure || rng_.Chance(0.5))
                        for (const fh::Pos& q : PickMirrored(g, Free(g, w, true), 2)) g.At(q.x, q.y).mid = 62;
                    break;
                }
                case Goal::Jewels:
                    if (a == 0) {
                        jewelTarget_ += Scaled(4 * (lastBoard ? 1.0 : 0.5), 2, 10);
                        // One jewel stands in the top area from the start.
                        auto cells = Free(g, w, true);
                        if (!cells.empty()) {
                            const fh::Pos q = rng_.Pick(cells);
                            g.At(q.x, q.y).mid = 22;
                        }
                    }
                    break;
                default: break;
            }
        }
        if (colourCounts_.empty()) {
            const double each = (p_.goal == Goal::Colours ? 32.0 : 14.0) * (4.5 / p_.palette.size()) * boards_.size() *
                                p_.windowsH.front().size();
            for (std::size_t i = 0; i < p_.colourTargets.size(); ++i)
                colourCounts_.push_back(Scaled(
                    each * (p_.level <= 10 ? 0.75 : 1.0) / std::sqrt(static_cast<double>(p_.colourTargets.size())), 6,
                    99));
        }
    }

    void PlaceVases(GBoard& g, const Win& w, int want) {
        std::vector<int> codes;
        if (p_.forcedVase) codes.push_back(p_.forcedVase);
        const std::vector<int> sizes = {1000000, 1300000, 1100000, 1400000, 1000000, 1300000};
        while (static_cast<int>(codes.size()) < 3) codes.push_back(rng_.Pick(sizes));
        // The vases' debut keeps the ice under them at its first stage.
        const int iceMax = p_.prominent.count(Family::Vase) ? 0 : MaxStage(Family::Ice, p_.level);
        int placed = 0;
        for (int tries = 0; tries < 200 && placed < want; ++tries) {
            // The first vase is the one the schedule asks for, as long as room is found for it.
            const bool first = placed == 0 && tries < 150;
            const int code =
                codes[static_cast<std::size_t>(first ? 0 : rng_.Int(0, static_cast<int>(codes.size()) - 1))];
            const std::pair<int, int> size = fh::VaseSize(code);
            const int vw = size.first, vh = size.second;
            if (vw > w.W() || vh > w.H()) continue;
            const int c = w.c0 + rng_.Int(0, w.W() - vw);
            const int r = w.r0 + vh - 1 + rng_.Int(0, w.H() - vh);
            auto fits = [&](int cc) {
                for (int dc = 0; dc < vw; ++dc)
                    for (int dr = 0; dr < vh; ++dr)
                        if (!Plain(g, cc + dc, r - dr)) return false;
                return true;
            };
            const int mc = g.W - (c + vw);  // the mirror's anchor
            // A vase and its mirror, unless they would overlap: a wide vase stands alone.
            const bool pair = mc != c && placed + 2 <= want && !(mc < c + vw && mc + vw > c);
            if (!fits(c)) continue;
            if (pair && !fits(mc)) continue;
            for (int cc : pair ? std::vector<int>{c, mc} : std::vector<int>{c}) {
                g.At(cc, r).last = code;
                for (int dc = 0; dc < vw; ++dc)
                    for (int dr = 0; dr < vh; ++dr) {
                        GCell& x = g.At(cc + dc, r - dr);
                        x.vase = true;
                        x.bot = 100 * (1 + rng_.Int(0, iceMax));
                    }
                ++placed;
                ++vases_;
            }
        }
    }

    void PlaceClouds(GBoard& g, const Win& w, int want) {
        const bool black = Allowed(Family::BlackCloud, p_.level) && (Stage(Family::BlackCloud) > 0 || rng_.Chance(0.5));
        const bool white = !black || rng_.Chance(0.5) || p_.prominent.count(Family::WhiteCloud);
        // A block of clouds in the lower half.
        auto cells = Free(g, w, true);
        std::vector<fh::Pos> low;
        for (const fh::Pos& q : cells)
            if (q.y <= w.r0 + w.H() / 2) low.push_back(q);
        int placed = 0;
        for (const fh::Pos& q : PickMirrored(g, low, want)) {
            int code = 41;
            if (black && (!white || placed % 2))
                code = Stage(Family::BlackCloud) > 0 ? Stage(Family::BlackCloud) : (rng_.Chance(0.5) ? 43 : 42);
            g.At(q.x, q.y).mid = code;
            ++placed;
        }
        clouds_ += placed;
    }

    // ---- Obstacles.
    void PlaceObstacles(GBoard& g) {
        for (const Win& w : g.wins) {
            const double field = g.FieldCount(w);
            for (Family f : p_.obstacles) {
                const bool loud = p_.prominent.count(f) ||
                                  (f == Family::Ice && p_.prominent.count(Family::StrongIce)) ||
                                  (f == Family::Box && p_.prominent.count(Family::StrongBox));
                double share = loud ? 0.3 : 0.08 + 0.1 * std::min(1.0, p_.level / 150.0);
                if (f == Family::Ice) share *= 1.8;
                if (f == Family::Button || f == Family::Shell) share *= 0.7;
                const int want = std::max(2, static_cast<int>(std::lround(field * share)));
                PlaceFamily(g, w, f, want);
            }
        }
    }

    // A blocking piece never sits on a head (it would stop the column's refill) and a row keeps at
    // least two open cells.
    bool RowKeepsRoom(const GBoard& g, const Win& w, int r) const {
        int open = 0;
        for (int c = w.c0; c <= w.c1; ++c) {
            if (!g.Field(c, r)) continue;
            const GCell& x = g.At(c, r);
            open += x.mid == 0 && x.top == 0;
        }
        return open >= 4;
    }

    // Cells of the left half in one of several patterns, each to be laid with its mirror.
    std::vector<fh::Pos> Pattern(const GBoard& g, const Win& w, int want) {
        std::vector<fh::Pos> out;
        const int kind = rng_.Int(0, 4);
        const int W = w.W(), H = w.H();
        // The left half only: the mirror goes with each cell.
        auto add = [&](int c, int r) {
            if (w.Has(c, r) && c <= g.Mirror(c)) out.push_back({c, r});
        };
        switch (kind) {
            case 0:  // rows from the bottom
                for (int r = w.r0; r <= w.r1 && static_cast<int>(out.size()) < want; ++r)
                    for (int c = w.c0; c < w.c0 + (W + 1) / 2; ++c) add(c, r);
                break;
            case 1:  // a block in the middle
                for (int d = 0; d < H && static_cast<int>(out.size()) < want; ++d) {
                    const int r = w.r0 + H / 2 + (d % 2 ? -(d + 1) / 2 : d / 2);
                    for (int c = w.c0 + 1; c < w.c0 + (W + 1) / 2; ++c) add(c, r);
                }
                break;
            case 2:  // a checkerboard
                for (int r = w.r0; r <= w.r1; ++r)
                    for (int c = w.c0; c < w.c0 + (W + 1) / 2; ++c)
                        if ((r + c) % 2 == 0) add(c, r);
                break;
            case 3:  // columns at the sides
                for (int c = w.c0; c < w.c0 + 2; ++c)
                    for (int r = w.r0; r <= w.r1; ++r) add(c, r);
                break;
            default:  // scattered
                for (int r = w.r0; r <= w.r1; ++r)
                    for (int c = w.c0; c < w.c0 + (W + 1) / 2; ++c) add(c, r);
                break;
        }
        if (kind == 2 || kind == 4) rng_.Shuffle(out);
        return out;
    }

    int StageFor(Family f, int base, int step, int maxStage) {
        const int forced = Stage(f == Family::Ice ? Family::StrongIce : f == Family::Box ? Family::StrongBox : f);
        // A stage the schedule asks for: the first group laid has it, about half the others too.
        if (forced > 0 && (stageShown_.insert(f).second || rng_.Chance(0.5))) return forced;
        return base + step * rng_.Int(0, maxStage);
    }

    // Whether a piece of family `f` can be laid on the cell.
    bool Takes(const GBoard& g, const Win& w, Family f, const fh::Pos& q) const {
        if (!g.Field(q.x, q.y) || !w.Has(q.x, q.y)) return false;
        const GCell& x = g.At(q.x, q.y);
        if (x.reserved || x.vase) return false;
        const bool blocking = f != Family::Ice && f != Family::Bramble;
        if (blocking && (x.head || !RowKeepsRoom(g, w, q.y))) return false;
        if (f == Family::Ice) return x.bot == 0;
        return x.mid == 0 && x.top == 0;
    }

    void Lay(GBoard& g, Family f, const fh::Pos& q, int code) {
        GCell& x = g.At(q.x, q.y);
        if (f == Family::Ice)
            x.bot = code;
        else if (f == Family::Bramble || f == Family::Honey)
            x.top = code;
        else
            x.mid = code;
    }

    int CodeFor(Family f) {
        switch (f) {
            case Family::Ice: return StageFor(f, 100, 100, MaxStage(Family::Ice, p_.level));
            case Family::Bramble: return StageFor(f, 10000, 1000, MaxStage(Family::Bramble, p_.level));
            case Family::Honey: return StageFor(f, 20000, 1000, MaxStage(Family::Honey, p_.level));
            case Family::Box: return StageFor(f, 31, 1, MaxStage(Family::Box, p_.level));
            case Family::Button: return StageFor(f, 71, 1, MaxStage(Family::Button, p_.level));
            case Family::Shell: return 21;
            default: return 0;
        }
    }

    // Lays about `want` pieces of the family in a pattern, each with its mirror and the same code.
    // Buttons come in tied pairs, one above the other.
    void PlaceFamily(GBoard& g, const Win& w, Family f, int want) {
        int placed = 0;
        for (const fh::Pos& q : Pattern(g, w, want)) {
            if (placed >= want) break;
            std::vector<fh::Pos> group = {q};
            if (f == Family::Button) group.push_back({q.x, q.y + 1});
            std::vector<fh::Pos> cells;
            for (const fh::Pos& c : group) {
                cells.push_back(c);
                if (g.Mirror(c.x) != c.x) cells.push_back({g.Mirror(c.x), c.y});
            }
            bool ok = true;
            for (const fh::Pos& c : cells) ok = ok && Takes(g, w, f, c);
            if (!ok) continue;
            const int code = CodeFor(f);
            for (const fh::Pos& c : cells) Lay(g, f, c, code);
            placed += static_cast<int>(cells.size());
        }
    }

    // ---- Spawners: on heads of the top area.
    void PlaceSpawners(GBoard& g) {
        std::vector<fh::Pos> heads;
        const Win& top = g.wins.front();
        for (const fh::Path& path : g.paths) {
            const fh::Pos& h = path.v.front();
            if (top.Has(h.x, h.y) && h.y == top.r1) heads.push_back(h);
        }
        if (heads.empty())
            for (const fh::Path& path : g.paths) heads.push_back(path.v.front());
        std::sort(heads.begin(), heads.end(), [](const fh::Pos& a, const fh::Pos& b) { return a.x < b.x; });
        auto add = [&](int kind, int probability, const fh::Pos& at) {
            for (const fh::Creater& c : g.spawners)
                if (c.p == at) return;
            g.spawners.push_back({kind, probability, at});
        };
        if (p_.goal == Goal::Jewels && !heads.empty()) {
            // The jewel spawners, in the middle and at the sides.
            add(1, 100, heads[heads.size() / 2]);
            if (heads.size() > 4 && rng_.Chance(0.5)) {
                add(1, 100, heads[1]);
                add(1, 100, heads[heads.size() - 2]);
            }
        }
        if (p_.goal == Goal::Treasures && !heads.empty()) {
            add(13, rng_.Int(4, 8), heads[heads.size() / 2]);
            treasureTarget_ += Scaled(2, 1, 4);
        }
        for (int kind : p_.spawnKinds) {
            if (heads.empty()) break;
            const bool shells = kind == 6 || kind == 7 || kind == 10 || kind == 12;
            const int probability = shells ? rng_.Int(5, 10) : rng_.Int(3, 7);
            const int k = rng_.Int(0, static_cast<int>(heads.size()) / 2 - 1);
            add(kind, probability, heads[static_cast<std::size_t>(std::max(0, k))]);
            add(kind, probability, heads[heads.size() - 1 - static_cast<std::size_t>(std::max(0, k))]);
        }
    }

    // ---- The record.
    fh::LevelData Compose() {
        fh::LevelData d;
        d.move = 30;
        d.hard = p_.grade;
        d.probabilityList.assign(7, 0);
        for (int c : p_.palette) d.probabilityList[static_cast<std::size_t>(c - 1)] = 1;
        d.skillProbabilityList.assign(7, 0);
        if (p_.skillColour) d.skillProbabilityList[static_cast<std::size_t>(p_.skillColour - 1)] = p_.skillCount;
        d.targetList.assign(p_.goal == Goal::Cats ? 14 : 13, 0);
        for (std::size_t i = 0; i < p_.colourTargets.size(); ++i)
            d.targetList[static_cast<std::size_t>(p_.colourTargets[i] - 1)] = colourCounts_[i];
        if (p_.goal == Goal::Vases) d.targetList[7] = vases_;
        if (p_.goal == Goal::Grass) d.targetList[8] = 1;
        if (p_.goal == Goal::Butterflies) d.targetList[9] = butterflies_;
        if (p_.goal == Goal::Jewels) d.targetList[10] = jewelTarget_;
        if (p_.goal == Goal::Clouds) d.targetList[11] = 1;
        if (p_.goal == Goal::Treasures) d.targetList[12] = treasureTarget_;
        if (p_.goal == Goal::Cats) {
            int cats = 0;
            for (const GBoard& g : boards_) cats += static_cast<int>(g.cats.size());
            d.targetList[13] = cats;
        }
        for (const GBoard& g : boards_) {
            fh::BoardData b;
            b.width = g.W;
            b.height = g.H;
            for (std::size_t a = 0; a < g.wins.size(); ++a) {
                const Win& w = g.wins[a];
                b.areaList.push_back({static_cast<int>(a), {w.c0, w.r1}, {w.c1, w.r0}});
            }
            b.pathList = g.paths;
            if (!g.belts.empty()) b.transporterPathList = g.belts;
            if (!g.cats.empty()) b.catPathList = g.cats;
            b.createrList = g.spawners;
            for (int r = 0; r < g.H; ++r)
                for (int c = 0; c < g.W; ++c) {
                    const GCell& x = g.At(c, r);
                    b.map.push_back(x.hole < 0 ? x.hole : x.last + x.top + x.bot + x.mid);
                }
            d.boardData.push_back(std::move(b));
        }
        int targets = 0;
        for (int t : d.targetList) targets += t > 0;
        if (!targets) problem = "no target was laid out";
        if (p_.goal == Goal::Vases && vases_ == 0) problem = "no vase fits";
        if (p_.goal == Goal::Cats && d.targetList[13] == 0) problem = "no cat path fits";
        if (p_.goal == Goal::Butterflies && butterflies_ == 0) problem = "no butterfly fits";
        if (p_.beltRequired && std::none_of(boards_.begin(), boards_.end(), [](const GBoard& g) { return !g.belts.empty(); }))
            problem = "no belt fits";
        if (problem.empty()) problem = level_features::RuleProblem(p_.level, d);
        return d;
    }
};

// ---- Writing a level text: the editor's key order, one map row a line.
inline std::string Text(const fh::LevelData& d) {
    using json = nlohmann::ordered_json;
    auto list = [](const std::vector<int>& v) {
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        return s + "]";
    };
    auto pos = [](const fh::Pos& p) { return json{{"x", p.x}, {"y", p.y}}; };
    auto paths = [&](const std::vector<fh::Path>& ps, const std::string& indent) {
        if (ps.empty()) return std::string("[]");
        std::string s = "[\n";
        for (std::size_t i = 0; i < ps.size(); ++i) {
            json v = json::array();
            for (const fh::Pos& p : ps[i].v) v.push_back(pos(p));
            s += indent + "  " + json{{"v", v}}.dump() + (i + 1 < ps.size() ? ",\n" : "\n");
        }
        return s + indent + "]";
    };
    std::ostringstream o;
    o << "{\n";
    o << "  \"move\": " << d.move << ",\n";
    o << "  \"hard\": " << d.hard << ",\n";
    o << "  \"probabilityList\": " << list(d.probabilityList) << ",\n";
    o << "  \"skillProbabilityList\": " << list(d.skillProbabilityList) << ",\n";
    o << "  \"targetList\": " << list(d.targetList) << ",\n";
    o << "  \"boardData\": [\n";
    for (std::size_t bi = 0; bi < d.boardData.size(); ++bi) {
        const fh::BoardData& b = d.boardData[bi];
        const std::string in = "      ";
        o << "    {\n";
        o << in << "\"width\": " << b.width << ",\n";
        o << in << "\"height\": " << b.height << ",\n";
        json areas = json::array();
        for (const fh::Area& a : b.areaList)
            areas.push_back({{"index", a.index}, {"start", pos(a.start)}, {"end", pos(a.end)}});
        o << in << "\"areaList\": " << areas.dump() << ",\n";
        o << in << "\"pathList\": " << paths(b.pathList, in) << ",\n";
        if (b.transporterPathList) o << in << "\"transporterPathList\": " << paths(*b.transporterPathList, in) << ",\n";
        if (b.catPathList) o << in << "\"catPathList\": " << paths(*b.catPathList, in) << ",\n";
        o << in << "\"transList\": [],\n";
        json spawners = json::array();
        for (const fh::Creater& c : b.createrList)
            spawners.push_back({{"index", c.index}, {"probability", c.probability}, {"p", pos(c.p)}});
        o << in << "\"createrList\": " << spawners.dump() << ",\n";
        o << in << "\"map\": [\n";
        for (int r = 0; r < b.height; ++r) {
            o << in << "  ";
            for (int c = 0; c < b.width; ++c) {
                o << b.map[static_cast<std::size_t>(c + r * b.width)];
                if (c + 1 < b.width || r + 1 < b.height) o << ",";
                if (c + 1 < b.width) o << " ";
            }
            o << "\n";
        }
        o << in << "]\n";
        o << "    }" << (bi + 1 < d.boardData.size() ? "," : "") << "\n";
    }
    o << "  ]\n}\n";
    return o.str();
}

// One level drawn: the record (its budget a placeholder until tuned) and why the layout failed,
// empty when it did not.
struct Drawn {
    fh::LevelData data;
    std::string problem;
};

inline Drawn Draw(const Plan& plan, double scale) {
    Builder builder(plan, scale);
    Drawn d;
    d.data = builder.Build();
    d.problem = builder.problem;
    return d;
}

}  // namespace level_draw
