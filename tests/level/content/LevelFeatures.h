#pragma once
// What a level holds, read from its record: the obstacle families (spawned ones included), the
// spawner kinds, belts, portals, boards and areas, the targets; and the two rules every level keeps.
// Shared by the level generator and report in bench/ and the content tests.
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LevelPlan.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"
#include "level/controller/LevelData.h"
#include "level/controller/LevelFile.h"
#include "match3/MapCode.h"

namespace level_features {

using level_plan::Family;

inline constexpr int kGrassSlot = 8;
inline constexpr int kVaseSlot = 7;
inline constexpr int kButterflySlot = 9;
inline constexpr int kJewelSlot = 10;
inline constexpr int kTargetSlots = 14;

inline const char* kSlotNames[kTargetSlots] = {"green",  "blue",   "cyan",      "orange", "red",
                                               "yellow", "purple", "vases",     "grass",  "butterflies",
                                               "jewels", "clouds", "treasures", "cats"};

struct Features {
    std::array<bool, level_plan::kFamilies> has{};
    std::set<int> spawnKinds;
    std::set<int> vaseCodes;
    std::set<int> iceStages, brambleStages, honeyStages, boxStages, buttonStages;
    bool openBelt = false;
    bool closedBelt = false;
    bool portCells = false;
    bool whiteCloud = false, blackCloud = false;
    bool treasure = false, emptyTreasure = false;
    int boards = 0;
    int areas = 0;  // over all boards
    int colours = 0;
    int skillColour = 0;           // the first colour with a positive skill count, 0 for none
    std::vector<int> targetSlots;  // the slots with a non-zero count

    bool Has(Family f) const { return has[static_cast<std::size_t>(f)]; }
    void Set(Family f) { has[static_cast<std::size_t>(f)] = true; }
};

inline int Target(const fh::LevelData& d, int slot) {
    return slot < static_cast<int>(d.targetList.size()) ? d.targetList[static_cast<std::size_t>(slot)] : 0;
}

inline bool Neighbours(const fh::Pos& a, const fh::Pos& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

inline int CodeAt(const fh::BoardData& b, int col, int row) {
    return b.map[static_cast<std::size_t>(col + row * b.width)];
}

inline Features Analyse(const fh::LevelData& d) {
    Features f;
    for (int w : d.probabilityList) f.colours += w > 0;
    for (std::size_t i = 0; i < d.skillProbabilityList.size() && !f.skillColour; ++i)
        if (d.skillProbabilityList[i] > 0) f.skillColour = static_cast<int>(i) + 1;
    for (int s = 0; s < static_cast<int>(d.targetList.size()); ++s)
        if (d.targetList[static_cast<std::size_t>(s)] != 0) f.targetSlots.push_back(s);
    f.boards = static_cast<int>(d.boardData.size());
    for (const fh::BoardData& b : d.boardData) {
        f.areas += static_cast<int>(b.areaList.size());
        for (std::size_t i = 0; i < b.map.size(); ++i) {
            const fh::MapCodeLayers l = fh::SplitMapCode(b.map[i]);
            if (l.kind == fh::MapCellKind::Port) f.portCells = true;
            if (l.kind != fh::MapCellKind::Cell) continue;
            switch (l.bottom) {
                case 100:
                    f.Set(Family::Ice);
                    f.iceStages.insert(100);
                    break;
                case 200:
                case 300:
                    f.Set(Family::StrongIce);
                    f.iceStages.insert(l.bottom);
                    break;
                case 600:
                    f.Set(Family::Grass);
                    break;
                default: break;
            }
            if (l.top >= 10000 && l.top <= 13000) f.Set(Family::Bramble), f.brambleStages.insert(l.top);
            if (l.top >= 20000 && l.top <= 24000) f.Set(Family::Honey), f.honeyStages.insert(l.top);
            if (l.last != 0) f.Set(Family::Vase), f.vaseCodes.insert(l.last);
            const int m = l.middle;
            if (m == 21) f.Set(Family::Shell);
            if (m == 22) f.Set(Family::Jewel);
            if (m == 23) f.Set(Family::Butterfly);
            if (m == 24 || m == 25) f.Set(Family::CatFish);
            if (m == 31) f.Set(Family::Box);
            if (m >= 32 && m <= 35) f.Set(Family::StrongBox);
            if (m >= 31 && m <= 35) f.boxStages.insert(m);
            if (m == 41) f.Set(Family::WhiteCloud), f.whiteCloud = true;
            if (m == 42 || m == 43) f.Set(Family::BlackCloud), f.blackCloud = true;
            if (m == 51 || m == 52 || m == 61 || m == 62) f.Set(Family::Treasure);
            if (m == 51 || m == 52) f.treasure = true;
            if (m == 61 || m == 62) f.emptyTreasure = true;
            if (m >= 71 && m <= 74) f.Set(Family::Button), f.buttonStages.insert(m);
        }
        for (const fh::Creater& c : b.createrList) {
            f.spawnKinds.insert(c.index);
            if (c.index == 1) f.Set(Family::Jewel);
            if (c.index == 6 || c.index == 7 || c.index == 10 || c.index == 12) f.Set(Family::Shell);
            if (c.index == 13) f.Set(Family::Treasure), f.treasure = true;
        }
        for (const fh::Path& p : b.pathList)
            for (std::size_t k = 1; k < p.v.size(); ++k)
                if (!Neighbours(p.v[k - 1], p.v[k])) f.Set(Family::Portal);
        if (b.catPathList && !b.catPathList->empty()) f.Set(Family::CatFish);
        if (b.transporterPathList)
            for (const fh::Path& p : *b.transporterPathList) {
                if (p.v.empty()) continue;
                f.Set(Family::Belt);
                (p.v.size() > 2 && Neighbours(p.v.front(), p.v.back()) ? f.closedBelt : f.openBelt) = true;
            }
    }
    return f;
}

inline bool InArea(const fh::Area& a, int col, int row) {
    return col >= a.start.x && col <= a.end.x && row >= a.end.y && row <= a.start.y;
}

// Whether the window of `a` holds a cell whose code satisfies `pred`.
template <typename Pred>
bool AreaHolds(const fh::BoardData& b, const fh::Area& a, Pred pred) {
    for (int row = a.end.y; row <= a.start.y; ++row)
        for (int col = a.start.x; col <= a.end.x; ++col)
            if (col >= 0 && col < b.width && row >= 0 && row < b.height && pred(fh::SplitMapCode(CodeAt(b, col, row))))
                return true;
    return false;
}

// Every cell a vase covers, as (column, row), its anchor at the top-left.
inline std::vector<fh::Pos> VaseCells(const fh::BoardData& b, int col, int row) {
    std::vector<fh::Pos> out;
    const auto [w, h] = fh::VaseSize(fh::SplitMapCode(CodeAt(b, col, row)).last);
    for (int dc = 0; dc < w; ++dc)
        for (int dr = 0; dr < h; ++dr)
            if (col + dc < b.width && row - dr >= 0) out.push_back({col + dc, row - dr});
    return out;
}

// In a level with two or more areas (over all its boards), every area but the last must keep play
// there until its own goal is met: it holds grass, butterflies or vases that are targets, or jewels
// are a target (they move the view themselves). Empty when the level keeps the rule.
inline std::string AreaRuleProblem(const fh::LevelData& d) {
    int total = 0;
    for (const fh::BoardData& b : d.boardData) total += static_cast<int>(b.areaList.size());
    if (total < 2 || Target(d, kJewelSlot) > 0) return {};
    int seen = 0;
    for (std::size_t bi = 0; bi < d.boardData.size(); ++bi) {
        const fh::BoardData& b = d.boardData[bi];
        for (std::size_t ai = 0; ai < b.areaList.size(); ++ai) {
            if (++seen == total) return {};
            const fh::Area& a = b.areaList[ai];
            const bool grass = Target(d, kGrassSlot) > 0 && AreaHolds(b, a, [](const fh::MapCodeLayers& l) {
                                   return l.kind == fh::MapCellKind::Cell && l.bottom == 600;
                               });
            const bool butterflies = Target(d, kButterflySlot) > 0 && AreaHolds(b, a, [](const fh::MapCodeLayers& l) {
                                         return l.kind == fh::MapCellKind::Cell && l.middle == 23;
                                     });
            bool vases = false;
            if (Target(d, kVaseSlot) > 0)
                for (int row = 0; row < b.height && !vases; ++row)
                    for (int col = 0; col < b.width && !vases; ++col)
                        if (fh::SplitMapCode(CodeAt(b, col, row)).last != 0)
                            for (const fh::Pos& p : VaseCells(b, col, row)) vases = vases || InArea(a, p.x, p.y);
            if (!grass && !butterflies && !vases)
                return "board " + std::to_string(bi) + " area " + std::to_string(ai) +
                       " holds no grass, butterfly or vase target and jewels are no target: play would leave it at "
                       "once";
        }
    }
    return {};
}

inline bool Overlap(const fh::Area& a, const fh::Area& b) {
    return a.start.x <= b.end.x && b.start.x <= a.end.x && a.end.y <= b.start.y && b.end.y <= a.start.y;
}

// Spreading grass never shares a board with a vase it can reach before the vase is released. Grass
// spreads only inside the window in play: it reaches an area whose window holds grass from the
// start or overlaps an earlier area it reached. A vase in such a window is safe only when vases are
// a target and it lies wholly in an area played before the grass first reaches any of its cells.
inline std::string GrassVaseProblem(const fh::LevelData& d) {
    for (std::size_t bi = 0; bi < d.boardData.size(); ++bi) {
        const fh::BoardData& b = d.boardData[bi];
        const std::size_t n = b.areaList.size();
        std::vector<bool> reached(n, false);
        for (std::size_t ai = 0; ai < n; ++ai) {
            reached[ai] = AreaHolds(b, b.areaList[ai], [](const fh::MapCodeLayers& l) {
                return l.kind == fh::MapCellKind::Cell && l.bottom == 600;
            });
            for (std::size_t e = 0; e < ai && !reached[ai]; ++e)
                reached[ai] = reached[e] && Overlap(b.areaList[e], b.areaList[ai]);
        }
        for (int row = 0; row < b.height; ++row)
            for (int col = 0; col < b.width; ++col) {
                if (fh::SplitMapCode(CodeAt(b, col, row)).last == 0) continue;
                const std::vector<fh::Pos> cells = VaseCells(b, col, row);
                std::size_t first = n;  // the first grass-reached area touching the vase
                for (std::size_t ai = 0; ai < n && first == n; ++ai)
                    for (const fh::Pos& p : cells)
                        if (reached[ai] && InArea(b.areaList[ai], p.x, p.y)) first = ai;
                if (first == n) continue;
                bool releasedFirst = false;
                if (Target(d, kVaseSlot) > 0)
                    for (std::size_t ai = 0; ai < first && !releasedFirst; ++ai) {
                        bool whole = true;
                        for (const fh::Pos& p : cells) whole = whole && InArea(b.areaList[ai], p.x, p.y);
                        releasedFirst = whole;
                    }
                if (!releasedFirst)
                    return "board " + std::to_string(bi) + ": the vase at (" + std::to_string(col) + "," +
                           std::to_string(row) + ") can be reached by the spreading grass before it is released";
            }
    }
    return {};
}

struct NumberedLevel {
    int number = 0;
    fh::LevelData data;
};

// The built-in levels of the content root, 1, 2, ... up to the first number without a text, each
// read and checked as the game reads it; one that is refused is left out and its problem added to
// `problems`.
inline std::vector<NumberedLevel> ReadBuiltIn(std::vector<std::string>& problems) {
    std::vector<NumberedLevel> out;
    for (int n = 1;; ++n) {
        const auto text = host::Resources::LoadText(fh::LevelFile::ResourcePath(n));
        if (!text) break;
        NumberedLevel l;
        l.number = n;
        fh::GlobalVariables::probabilityList.reset();
        fh::LevelProblem p;
        if (fh::LevelFile::ReadText(*text, l.data, p, n)) out.push_back(std::move(l));
        else problems.push_back("level " + std::to_string(n) + ": " + p.Text());
    }
    fh::GlobalVariables::probabilityList.reset();
    return out;
}

// What one level breaks of the rules every level keeps: it reads and passes the checks, the area
// rule, the grass and vase rule, and no family before its debut. Empty when it keeps them all.
inline std::string RuleProblem(int level, const fh::LevelData& d) {
    if (std::string a = AreaRuleProblem(d); !a.empty()) return a;
    if (std::string a = GrassVaseProblem(d); !a.empty()) return a;
    const Features f = Analyse(d);
    for (const auto& debut : level_plan::kDebuts)
        if (f.Has(debut.family) && level < debut.level) return std::string(debut.name) + " before their debut";
    return {};
}

// What a whole set of levels shows, over all its levels.
struct Coverage {
    int levels = 0;
    std::map<Family, int> families;  // levels holding each
    std::map<Family, int> first;     // the first level holding each
    std::set<int> spawnKinds, vaseCodes, iceStages, brambleStages, honeyStages, boxStages, buttonStages;
    std::set<int> targetSlots, skillColours;
    int skillLevels = 0, multiArea = 0, twoBoards = 0, portals = 0, openBelts = 0, closedBelts = 0;
    int whiteClouds = 0, blackClouds = 0, treasures = 0, emptyTreasures = 0, cats14 = 0;

    void Add(int level, const fh::LevelData& d) {
        const Features f = Analyse(d);
        ++levels;
        for (const auto& debut : level_plan::kDebuts)
            if (f.Has(debut.family)) {
                ++families[debut.family];
                // The lowest level holding it, whatever order the levels come in.
                if (!first.count(debut.family) || level < first[debut.family]) first[debut.family] = level;
            }
        spawnKinds.insert(f.spawnKinds.begin(), f.spawnKinds.end());
        vaseCodes.insert(f.vaseCodes.begin(), f.vaseCodes.end());
        iceStages.insert(f.iceStages.begin(), f.iceStages.end());
        brambleStages.insert(f.brambleStages.begin(), f.brambleStages.end());
        honeyStages.insert(f.honeyStages.begin(), f.honeyStages.end());
        boxStages.insert(f.boxStages.begin(), f.boxStages.end());
        buttonStages.insert(f.buttonStages.begin(), f.buttonStages.end());
        targetSlots.insert(f.targetSlots.begin(), f.targetSlots.end());
        if (f.skillColour) skillColours.insert(f.skillColour), ++skillLevels;
        multiArea += f.areas > f.boards;
        twoBoards += f.boards >= 2;
        portals += f.Has(Family::Portal);
        openBelts += f.openBelt;
        closedBelts += f.closedBelt;
        whiteClouds += f.whiteCloud;
        blackClouds += f.blackCloud;
        treasures += f.treasure;
        emptyTreasures += f.emptyTreasure;
        cats14 += f.Has(Family::CatFish) && d.targetList.size() == kTargetSlots;
    }

    // What the set lacks of what it must show: every family, every stage of ice (3), brambles (4),
    // honey (5), boxes (5) and buttons (4), all six vase sizes, every spawner kind, portals, open
    // and closed belts, ten levels of several areas, five of two boards, all target slots, a skill
    // colour on most levels and each colour's skill once. Empty when it shows everything.
    std::vector<std::string> Missing() const {
        std::vector<std::string> out;
        for (const auto& debut : level_plan::kDebuts)
            if (!families.count(debut.family)) out.push_back(debut.name);
        auto run = [&](const char* what, const std::set<int>& have, int from, int step, int count) {
            for (int k = 0; k < count; ++k)
                if (!have.count(from + k * step))
                    out.push_back(std::string(what) + " " + std::to_string(from + k * step));
        };
        run("ice", iceStages, 100, 100, 3);
        run("brambles", brambleStages, 10000, 1000, 4);
        run("honey", honeyStages, 20000, 1000, 5);
        run("box", boxStages, 31, 1, 5);
        run("button", buttonStages, 71, 1, 4);
        run("vase", vaseCodes, 1000000, 100000, 6);
        run("spawner kind", spawnKinds, 1, 1, 13);
        run("target slot", targetSlots, 0, 1, kTargetSlots);
        run("skill colour", skillColours, 1, 1, 7);
        auto atLeast = [&](const char* what, int have, int want) {
            if (have < want)
                out.push_back(std::string(what) + " in " + std::to_string(have) + " levels, not " +
                              std::to_string(want));
        };
        atLeast("portals", portals, 1);
        atLeast("open belts", openBelts, 1);
        atLeast("closed belts", closedBelts, 1);
        atLeast("white clouds", whiteClouds, 1);
        atLeast("black clouds", blackClouds, 1);
        atLeast("treasures", treasures, 1);
        atLeast("empty treasures", emptyTreasures, 1);
        atLeast("cats with 14 target counts", cats14, 1);
        atLeast("several areas", multiArea, 10);
        atLeast("two boards", twoBoards, 5);
        atLeast("a skill colour", skillLevels, levels / 2 + 1);
        return out;
    }
};

}  // namespace level_features
