/*
 * Holds the guide's scripts as constant tables keyed by level number, with lookups that answer
 * null or an empty string for a level without an entry. Board, tool and obstacle levels have
 * separate tables, and no level appears in two of them. Each table is built on first use and never
 * changed afterwards. IsGuidedLevel reads its own list instead of the tables, so a new level must
 * be added in both places.
 */
#include "level/tutorial/GuideScripts.h"

#include <algorithm>
#include <array>
#include <map>

namespace fh::guide {

namespace {

const std::map<int, std::vector<BoardStep>>& BoardScripts() {
    using H = Hole;
    // Entries are positional and must follow the field order of BoardStep. Rows count upward, so
    // {7, 1} to {6, 1} is a move one row down. Cross steps list the four neighbours of the centre
    // cell as the hand's end points. A rotation of 0.0f is a given angle, not the same as nullopt.
    // Anchors run on across levels: 0 and 1 here, 2 and 3 from the level 1 constants in the
    // header, then 4 to 17.
    static const std::map<int, std::vector<BoardStep>> scripts = {
        {1,
         {
             {{5, 2}, {{4, 2}}, H::Pair, "standard", std::nullopt, 0, true, std::nullopt, false},
             {{1, 4}, {{1, 3}}, H::Pair, "standard", -90.0f, 1, true, std::nullopt, false},
         }},
        {2,
         {
             {{7, 1}, {{6, 1}}, H::Pair, "flybomb", std::nullopt, 4, false, std::nullopt, false},
             {{5, 1}, {}, H::Cell, "oneCell", std::nullopt, 5, false, GuideCell{5, 1}, false},
             {{2, 3}, {{2, 4}}, H::Pair, "flybomb2", std::nullopt, 6, true, std::nullopt, false},
             {{2, 4}, {{1, 4}, {2, 3}, {3, 4}, {2, 5}}, H::Cross, "szTip", std::nullopt, 7, true, GuideCell{2, 4}, true},
         }},
        {3,
         {
             {{7, 3}, {{7, 4}}, H::Pair, "vhbomb", 90.0f, 8, true, std::nullopt, false},
             {{5, 4}, {}, H::Cell, "oneCell", std::nullopt, 9, true, GuideCell{5, 4}, false},
             {{2, 4}, {{1, 4}}, H::Pair, "vhbomb", 0.0f, 10, true, std::nullopt, false},
             {{1, 4}, {{0, 4}, {1, 3}, {2, 4}, {1, 5}}, H::Cross, "szTip", std::nullopt, 11, true, GuideCell{1, 4}, true},
         }},
        {4,
         {
             {{7, 5}, {{7, 4}}, H::Pair, "areabomb", std::nullopt, 12, true, std::nullopt, false},
             {{6, 4}, {}, H::Cell, "oneCell", std::nullopt, 13, true, GuideCell{6, 4}, false},
             {{3, 4}, {{2, 4}, {3, 3}, {4, 4}, {3, 5}}, H::Cross, "szTip", std::nullopt, 14, true, GuideCell{3, 4}, true},
         }},
        {5,
         {
             {{7, 5}, {{6, 5}}, H::Pair, "colorbomb", std::nullopt, 15, true, std::nullopt, false},
             {{6, 5}, {{5, 5}}, H::Pair, "twoCell", std::nullopt, 16, true, GuideCell{6, 5}, true},
             {{1, 5}, {}, H::Cell, "oneCell", std::nullopt, 17, true, std::nullopt, false},
         }},
    };
    return scripts;
}

const std::map<int, ToolScript>& ToolScripts() {
    // Each tool level uses two anchors, the first for the button tip and the second inside the
    // nested cell step: level 9 has 18 and 19. The last is 23, which fills the range of
    // Guide::kAnchorCount (24). Only level 28 has an end cell, (2, 5) to (3, 5), hence its Pair
    // hole.
    static const std::map<int, ToolScript> scripts = {
        {9, {DropType::Spoon, 0, "dropTipSpoon", 18, {{8, 5}, {}, Hole::Cell, "oneCell", std::nullopt, 19, true, std::nullopt, false}}},
        {19, {DropType::Hammer, 1, "dropTipHammar", 20, {{6, 5}, {}, Hole::Cell, "oneCell", std::nullopt, 21, true, std::nullopt, false}}},
        {28, {DropType::Glove, 2, "dropTipGlove", 22, {{2, 5}, {{3, 5}}, Hole::Pair, "twoCell", 180.0f, 23, true, std::nullopt, false}}},
    };
    return scripts;
}

const std::map<int, std::string>& ObstacleTemplates() {
    static const std::map<int, std::string> templates = {
        {6, "Effect/Eff/UI/eff_ui_6gongge_lvshu"},
        {8, "Effect/Eff/UI/eff_ui_6gongge_shutengtiao"},
        {11, "Effect/Eff/UI/eff_ui_6gongge_lvshu_caoping"},
        {13, "Effect/Eff/UI/eff_ui_6gongge_xiangzi"},
        {16, "Effect/Eff/UI/eff_ui_6gongge_shu"},
        {21, "Effect/Eff/UI/eff_ui_6gongge_fengmi_hudie"},
        {31, "Effect/Eff/UI/eff_ui_6gongge_tengtiao"},
        {51, "Effect/Eff/UI/eff_ui_6gongge_jiezhi"},
        {71, "Effect/Eff/UI/eff_ui_6gongge_heidong_pingguo"},
        {91, "Effect/Eff/UI/eff_ui_6gongge_1yun"},
        {121, "Effect/Eff/UI/eff_ui_6gongge_cuansongmen"},
        {151, "Effect/Eff/UI/eff_ui_6gongge_wuyun"},
        {181, "Effect/Eff/UI/eff_ui_6gongge_cuansongdai2"},
        {221, "Effect/Eff/UI/eff_ui_6gongge_shoushihe"},
    };
    return templates;
}

}  // namespace

bool IsGuidedLevel(int level) {
    // The size must match the list: too small does not compile, too large pads with zeros and
    // would make level 0 guided.
    static constexpr std::array<int, 22> kGuided{1, 2, 3, 4, 5, 6, 8, 9, 11, 13, 16, 19, 21, 28, 31, 51, 71, 91, 121, 151, 181, 221};
    return std::find(kGuided.begin(), kGuided.end(), level) != kGuided.end();
}

const std::vector<BoardStep>* BoardSteps(int level) {
    // The result points into the static table, so it stays valid until the program ends and the
    // caller must not free it. The first step is at index 0.
    auto it = BoardScripts().find(level);
    return it == BoardScripts().end() ? nullptr : &it->second;
}

const ToolScript* ToolStep(int level) {
    auto it = ToolScripts().find(level);
    return it == ToolScripts().end() ? nullptr : &it->second;
}

std::string ObstacleTemplate(int level) {
    auto it = ObstacleTemplates().find(level);
    return it == ObstacleTemplates().end() ? std::string() : it->second;
}

}  // namespace fh::guide
