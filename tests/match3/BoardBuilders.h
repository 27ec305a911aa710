#pragma once
// Small board records written in place, for the board and cell tests.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "level/controller/LevelData.h"
#include "match3/DealElementTool.h"
#include "match3/GameLogicState.h"
#include "match3/ProcessTool.h"

namespace board_test {

// The rules' call record is off in the game; a test that reads it holds one of these.
struct RuleCallRecord {
    RuleCallRecord() {
        fh::ProcessTool::calls.clear();
        fh::ProcessTool::recordCalls = true;
    }
    ~RuleCallRecord() {
        fh::ProcessTool::recordCalls = false;
        fh::ProcessTool::calls.clear();
    }
    RuleCallRecord(const RuleCallRecord&) = delete;
    RuleCallRecord& operator=(const RuleCallRecord&) = delete;
};

// Takes the special pieces' rules out of DealElementTool's entry points again.
inline void UninstallSpecialRules() {
    fh::DealElementTool::RemoveRow = nullptr;
    fh::DealElementTool::RemoveCol = nullptr;
    fh::DealElementTool::RemoveArea = nullptr;
    fh::DealElementTool::RemoveColor = nullptr;
    fh::DealElementTool::FlyRemoveOneTarger = nullptr;
    fh::DealElementTool::CombineExplode = nullptr;
}

// A w x h record with one area over the whole grid; `map` is row-major from the bottom row.
inline fh::BoardData Record(int w, int h, std::vector<int> map) {
    fh::BoardData d;
    d.width = w;
    d.height = h;
    d.map = std::move(map);
    fh::Area a;
    a.start = {0, h - 1};
    a.end = {w - 1, 0};
    d.areaList.push_back(a);
    return d;
}

// A path through (column, row) positions; the first is the head.
inline fh::Path PathOf(std::initializer_list<std::pair<int, int>> colRow) {
    fh::Path p;
    for (auto [c, r] : colRow) p.v.push_back({c, r});
    return p;
}

// Every column flows from the top row down.
inline void ColumnsDown(fh::BoardData& d) {
    for (int c = 0; c < d.width; ++c) {
        fh::Path p;
        for (int r = d.height - 1; r >= 0; --r) p.v.push_back({c, r});
        d.pathList.push_back(p);
    }
}

// Picture of a board, top row first: 1..7 a colour, '.' a cell without a piece, '#' no cell,
// 'h' colour 1 under honey, 'b' colour 1 under a bramble, 'J' a jewel, 'B' a box.
inline std::vector<int> MapOf(const std::vector<std::string>& art) {
    const int h = static_cast<int>(art.size());
    const int w = static_cast<int>(art.front().size());
    std::vector<int> map(static_cast<std::size_t>(w * h));
    for (int line = 0; line < h; ++line)
        for (int col = 0; col < w; ++col) {
            const char c = art[static_cast<std::size_t>(line)][static_cast<std::size_t>(col)];
            int code = 99;
            if (c >= '1' && c <= '7') code = c - '0';
            else if (c == '#') code = -1;
            else if (c == 'h') code = 20001;
            else if (c == 'b') code = 10001;
            else if (c == 'J') code = 22;
            else if (c == 'B') code = 31;
            map[static_cast<std::size_t>((h - 1 - line) * w + col)] = code;
        }
    return map;
}

// Makes the piece code a target of the level with `left` still to collect (13 target slots).
inline void Target(fh::GameLogicState& logic, int code, int left) {
    const int slot = fh::ProcessTool::TargetSlot(code);
    logic.levelData.targetList.resize(13, 0);
    logic.levelData.targetListByCollect.resize(13, 0);
    logic.levelData.targetList[static_cast<std::size_t>(slot)] = left == 0 ? 1 : left;
    logic.levelData.targetListByCollect[static_cast<std::size_t>(slot)] = left;
    logic.tarIDArray = fh::ProcessTool::TargetIds(logic.levelData.targetList);
}

}  // namespace board_test
