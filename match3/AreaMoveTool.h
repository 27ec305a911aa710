#pragma once
// Where a board's container stands so that one of its areas sits in the middle of the screen,
// switching the live window to an area, and the scrolls that take the container there.
#include <functional>
#include <map>

#include "host/math.h"
#include "host/object.h"
#include "host/tween.h"
#include "match3/ElementType.h"

namespace fh {

class Board;
class Element;

class AreaMoveTool final {
public:
    AreaMoveTool() = delete;

    // An area scroll waits this long, then takes this long to arrive.
    static constexpr float MoveDelay = 1.0f;
    static constexpr float MoveTime = 1.0f;

    // One container position per area of the board's record, keyed by the area's place in the list.
    static std::map<int, host::Vec2> InitAreaPos(const Board& board);

    // Makes area `index` the live window. False (logged, window unchanged) when the record has no such area.
    static bool SetAreaWindow(Board& board, int index);
    // Whether a cell lies inside the board's live window.
    static bool InWindow(const Board& board, int row, int col);

    // Sets the window and places the container there, or scrolls it there when animate; no sweep
    // and no messages. Board construction uses it.
    static void SetAnchorPointByInit(Board& board, int index, bool animate);
    // The area change: sets the window, places or scrolls the container, then sweeps the new window
    // for matches and gives the player control back. Without animate it is all done on return.
    static void SetAnchorPoint(Board& board, int index, bool animate);

    // Plays "board_moving" and moves `transform` to the local position `target` in `time` seconds
    // (paused with the level), then runs `action` when given.
    static host::TweenPtr DoMapChange(host::Object& transform, host::Vec3 target, float time,
                                      std::function<void()> action = {});

    // The match test the sweep runs at each piece of the new window (it may start removals).
    // Empty: the sweep matches nothing.
    using MatchTest = std::function<ElementType(Board&, Element&)>;
    static MatchTest& RemoveMatch();

private:
    static host::TweenPtr ScrollContainer(Board& board, int index, bool animate, std::function<void()> arrived);
    static void Sweep(Board& board);
};

}  // namespace fh
