#pragma once
// The plan of the level set, in one place: which numbers are made by hand, where each obstacle family
// first appears, the grade of every level and the auto-play win share it is tuned to. Read by the
// level generator and the level report in bench/ and by the content tests.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace level_plan {

// The levels of the set: 1 to this one, without a gap.
inline constexpr int kLevels = 230;
// The level report auto-plays every level this many times, seeds kFirstSeed and up; the generator
// tunes on more games from the same first seed.
inline constexpr int kReportGames = 50;
inline constexpr std::uint64_t kFirstSeed = 1;

// The guided levels, the tool levels, the free-booster levels and the debut levels: made by hand,
// never by the generator once written.
inline constexpr std::array<int, 25> kHandAuthored = {1,  2,  3,  4,  5,  6,  8,  9,  11,  13,  14,  16, 19,
                                                      21, 25, 28, 31, 34, 51, 71, 91, 121, 151, 181, 221};
// Hand-authored numbers whose files are the generator's easy drafts, which it rewrites on every run:
// a way to fill a hand-made number before its level is written. None today.
inline constexpr std::array<int, 0> kDrafts = {};

template <std::size_t N>
bool In(const std::array<int, N>& list, int level) {
    return std::find(list.begin(), list.end(), level) != list.end();
}
inline bool IsHandAuthored(int level) { return In(kHandAuthored, level); }
inline bool IsDraft(int level) { return In(kDrafts, level); }
// The numbers the generator writes: every one not made by hand, and the drafts.
inline bool IsGenerated(int level) { return !IsHandAuthored(level) || IsDraft(level); }

// The obstacle families and board features, each with the level where it first appears.
enum class Family {
    Ice,        // ice at its first stage (100)
    StrongIce,  // ice at 200 and 300
    Bramble,
    Grass,
    Box,        // boxes at their first stage (31)
    StrongBox,  // boxes at 32 and up
    Honey,
    Butterfly,
    Button,  // buttons and their ropes
    Shell,
    Jewel,
    Vase,
    WhiteCloud,
    Portal,
    CatFish,  // cat paths: the fish and its cat
    BlackCloud,
    Belt,      // conveyor belts
    Treasure,  // treasures and empty treasures
};
inline constexpr int kFamilies = 18;

struct Debut {
    Family family;
    int level;
    const char* name;
};
// Shells and cats have no guide panel: they first appear in generated levels (41 and 141).
inline constexpr std::array<Debut, kFamilies> kDebuts = {{
    {Family::Ice, 6, "ice"},
    {Family::StrongIce, 16, "strong ice"},
    {Family::Bramble, 8, "brambles"},
    {Family::Grass, 11, "grass"},
    {Family::Box, 13, "boxes"},
    {Family::StrongBox, 16, "strong boxes"},
    {Family::Honey, 21, "honey"},
    {Family::Butterfly, 21, "butterflies"},
    {Family::Button, 31, "buttons"},
    {Family::Shell, 41, "shells"},
    {Family::Jewel, 51, "jewels"},
    {Family::Vase, 71, "vases"},
    {Family::WhiteCloud, 91, "white clouds"},
    {Family::Portal, 121, "portals"},
    {Family::CatFish, 141, "cats and fish"},
    {Family::BlackCloud, 151, "black clouds"},
    {Family::Belt, 181, "belts"},
    {Family::Treasure, 221, "treasures"},
}};

inline const Debut& DebutOf(Family f) { return kDebuts[static_cast<std::size_t>(f)]; }
inline bool Debuted(Family f, int level) { return level >= DebutOf(f).level; }

// The grade rules: from level 11 the 7th of each ten is grade 1, from 41 also the 4th, and from 30 the
// 10th is grade 2. A rule that lands on a hand-authored level moves to the next level that is not.
inline int Grade(int level) {
    int pending = 0;
    int grade = 0;
    for (int n = 1; n <= level; ++n) {
        int rule = 0;
        if (n >= 11 && n % 10 == 7) rule = 1;
        if (n >= 41 && n % 10 == 4) rule = 1;
        if (n >= 30 && n % 10 == 0) rule = 2;
        pending = std::max(pending, rule);
        if (IsHandAuthored(n)) {
            grade = 0;
            continue;
        }
        grade = pending;
        pending = 0;
    }
    return grade;
}

// The auto-play win share a level is tuned to, in percent, and the band it must land in.
struct Band {
    double lo = 0;
    double target = 0;
    double hi = 100;
    bool Holds(double share) const { return share >= lo && share <= hi; }
};

inline constexpr int kCurveFrom = 11;
inline constexpr int kCurveTo = kLevels;

inline Band WinBand(int level) {
    if (level <= 10) return {95, 98, 100};
    if (IsHandAuthored(level)) return {85, 92, 100};
    switch (Grade(level)) {
        case 1: return {45, 55, 65};
        case 2: return {25, 35, 45};
        default: break;
    }
    // Grade 0 falls evenly from 90 % at level 11 to 70 % at level 230, and stays there after.
    const double t = std::clamp(static_cast<double>(level - kCurveFrom) / (kCurveTo - kCurveFrom), 0.0, 1.0);
    const double target = 90.0 - 20.0 * t;
    return {target - 10, target, std::min(100.0, target + 10)};
}

}  // namespace level_plan
