#pragma once
// The step scripts of the in-level guide: which levels have one and, step by step, the cells, the
// hand's moves, the hole, the board-tip picture, the bubble's anchor and side.
#include <optional>
#include <string>
#include <vector>

#include "match3/DropType.h"

namespace fh::guide {

// [row, column] on the current board, row 0 at the bottom.
struct GuideCell {
    int row = 0;
    int col = 0;
    bool operator==(const GuideCell&) const = default;
};

enum class Hole { Pair, Cell, Cross };

// A step on the board: a move from `from` to each of `to` in turn (none: a tap in place).
struct BoardStep {
    GuideCell from;
    std::vector<GuideCell> to;
    Hole hole = Hole::Pair;
    std::string picture;            // the board-tip object's field name
    std::optional<float> rotation;  // degrees about the axis facing the viewer
    int anchor = 0;                 // the bubble's anchor
    bool left = true;               // bubble side
    std::optional<GuideCell> check; // must hold a special when the step comes
    bool noSecondTap = false;
};

// A tool level: the button tip, then the cell tip once the tool is armed.
struct ToolScript {
    DropType type = DropType::None;
    int slot = 0;
    std::string highlight;  // the tool highlight's field name
    int anchor = 0;
    BoardStep cellTip;
};

// Level 1's two moves are built without the shared tip (see Guide::DirectTip), step 3 is its
// timed pair of tips; its two anchors.
constexpr int kLevel1TargetAnchor = 2;
constexpr int kLevel1MovesAnchor = 3;
constexpr float kLevel1TipSeconds = 6.0f;

// The levels the guide starts on.
bool IsGuidedLevel(int level);
// Steps 1.. of a board level (1 to 5); null on other levels.
const std::vector<BoardStep>* BoardSteps(int level);
// The tool of levels 9, 19 and 28; null on other levels.
const ToolScript* ToolStep(int level);
// The animation template of an obstacle level's panel; empty on other levels.
std::string ObstacleTemplate(int level);

}  // namespace fh::guide
