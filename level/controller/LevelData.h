#pragma once
// The records of a level file: the level, its boards and their paths, areas and spawners.
#include <cstdint>
#include <optional>
#include <vector>

namespace fh {

struct Pos {
    int x = 0;  // column
    int y = 0;  // row, 0 at the bottom
    bool operator==(const Pos&) const = default;
};

// An ordered list of cells; in a flow path the first is the head.
struct Path {
    std::vector<Pos> v;
};

// Kept for the level editor; play does not use it.
struct Trans {
    std::vector<Pos> v;
};

// A window of a board: columns start.x..end.x, rows end.y..start.y (start is the top-left corner).
struct Area {
    int index = 0;
    Pos start;
    Pos end;
};

// A spawner on a path head: `index` is the spawn kind 1..13, `probability` a percent per spawn.
struct Creater {
    int index = 0;
    int probability = 0;
    Pos p;
};

struct BoardData {
    int width = 0;
    int height = 0;
    std::vector<Area> areaList;
    std::vector<Path> pathList;
    std::optional<std::vector<Path>> transporterPathList;  // absent when the file has none
    std::optional<std::vector<Path>> catPathList;          // absent when the file has none
    std::vector<Trans> transList;
    std::vector<Creater> createrList;
    std::vector<std::int32_t> map;  // width * height codes, index column + row * width
};

struct LevelData {
    int level = 0;  // a scene setting; the reader never writes it
    int move = 0;
    int hard = 0;
    std::vector<int> probabilityList;
    std::vector<int> skillProbabilityList;
    std::vector<int> targetList;
    std::vector<int> targetListByCollect;
    std::vector<BoardData> boardData;
};

}  // namespace fh
