#pragma once
// Small board records written in place, for the board and cell tests.
#include <initializer_list>
#include <utility>
#include <vector>

#include "level/LevelData.h"
#include "match3/GameLogicState.h"
#include "match3/ProcessTool.h"

namespace board_test {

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
