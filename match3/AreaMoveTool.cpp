/*
 * Moves a board between its areas: it sets the window of playable rows and columns, slides the
 * container so that the area is centred, and then matches what lies inside. SetAnchorPoint does
 * all of this during play, and SetAnchorPointByInit only places window and container. The window
 * must be set before the scroll, because Sweep reads it on arrival. Sweep also clears the moving
 * flags and hands play back, so each path through SetAnchorPoint without a running tween calls it
 * directly.
 */
#include "match3/AreaMoveTool.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/ExtendMethod.h"
#include "level/controller/GameLogic.h"
#include "match3/Board.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

void PlayBoardMoving() {
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect("board_moving", false, 1.0f);
}

// Null for a negative index or one past the last area.
const Area* AreaAt(const Board& board, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= board.data.areaList.size()) return nullptr;
    return &board.data.areaList[static_cast<std::size_t>(index)];
}

}  // namespace

// Returns a reference to the one shared function, so assigning to it changes all later sweeps. An
// empty function makes Sweep skip the matching but still end the move.
AreaMoveTool::MatchTest& AreaMoveTool::RemoveMatch() {
    // The real match unless a test puts its own in.
    static MatchTest test = [](Board& board, Element& piece) { return RemoveMatchTool::RemoveMatch(board, piece, false); };
    return test;
}

std::map<int, host::Vec2> AreaMoveTool::InitAreaPos(const Board& board) {
    std::map<int, host::Vec2> out;
    const float w = static_cast<float>(board.data.width);
    const float h = static_cast<float>(board.data.height);
    for (std::size_t k = 0; k < board.data.areaList.size(); ++k) {
        const Area& a = board.data.areaList[k];
        // The container is centred on the whole grid; this shift brings the area's centre there.
        const float cx = static_cast<float>(a.start.x + a.end.x) / 2.0f + 0.5f;
        const float cy = static_cast<float>(a.start.y + a.end.y) / 2.0f + 0.5f;
        // On a grid 9 wide, columns 0 to 3 have their centre at 1.5 + 0.5 = 2, so the container
        // moves 4.5 - 2 = 2.5 cells to the right.
        out[static_cast<int>(k)] = {(w / 2.0f - cx) * Board::CellSize, (h / 2.0f - cy) * Board::CellSize};
    }
    return out;
}

bool AreaMoveTool::SetAreaWindow(Board& board, int index) {
    const Area* a = AreaAt(board, index);
    if (!a) {
        DebugUtils::LogError(DebugType::Other, "no area " + std::to_string(index) + " on this board");
        return false;
    }
    board.levelColStart = a->start.x;
    board.levelColEnd = a->end.x;
    // Rows are swapped against the area's corners: start.y is the higher row. With start.y 8 and
    // end.y 0 the window runs from 0 to 8; InWindow and Sweep need the lower bound first.
    board.levelRowStart = a->end.y;
    board.levelRowEnd = a->start.y;
    return true;
}

bool AreaMoveTool::InWindow(const Board& board, int row, int col) {
    return row >= board.levelRowStart && row <= board.levelRowEnd && col >= board.levelColStart &&
           col <= board.levelColEnd;
}

host::TweenPtr AreaMoveTool::ScrollContainer(Board& board, int index, bool animate, std::function<void()> arrived) {
    // The positions are worked out on first need and kept. If the index is still missing after
    // that, the board has no such area.
    if (board.AreaPosDic.find(index) == board.AreaPosDic.end()) board.AreaPosDic = InitAreaPos(board);
    const auto it = board.AreaPosDic.find(index);
    host::Object* container = board.container.get();
    // With nothing to scroll, `arrived` is still called, so a caller waiting for it is not left
    // hanging. The null result means that no tween is running.
    if (it == board.AreaPosDic.end() || !container) {
        if (arrived) arrived();
        return nullptr;
    }
    const host::Vec3 end{it->second.x, it->second.y, 0.0f};
    if (!animate) {
        container->SetLocalPosition(end);
        if (arrived) arrived();
        return nullptr;
    }
    host::TweenPtr t = ExtendMethod::DOGameTweenLocalMove(*container, end, MoveTime);
    t->Delay(MoveDelay);
    if (arrived) t->WhenCompleted(std::move(arrived));
    return t;
}

void AreaMoveTool::SetAnchorPointByInit(Board& board, int index, bool animate) {
    // Used without Sweep: no matching, no moving flag and no message. A bad index leaves window
    // and container alone.
    if (!SetAreaWindow(board, index)) return;
    ScrollContainer(board, index, animate, {});
}

void AreaMoveTool::SetAnchorPoint(Board& board, int index, bool animate) {
    // A bad index keeps the window, but the sweep still ends the change so input comes back.
    const bool known = SetAreaWindow(board, index);
    // Set before the scroll, because without animation Sweep runs inside ScrollContainer and
    // clears it at once.
    board.Logic().isAreaMoving = true;
    if (!known) {
        Sweep(board);
        return;
    }
    if (animate && board.container) PlayBoardMoving();
    // The board may be gone when a late scroll arrives; its container goes with it and kills the tween.
    Board* target = &board;
    ScrollContainer(board, index, animate, [target] { Sweep(*target); });
}

void AreaMoveTool::Sweep(Board& board) {
    GameLogicState* logic = &board.Logic();
    if (const MatchTest& test = RemoveMatch()) {
        // The window is cut to the board: rows 0 to 12 on a board with MaxRow 9 stop at 8.
        for (int row = std::max(board.levelRowStart, 0); row <= std::min(board.levelRowEnd, board.MaxRow - 1); ++row)
            for (int col = std::max(board.levelColStart, 0); col <= std::min(board.levelColEnd, board.MaxCol - 1);
                 ++col) {
                // Each cell is looked up just before its test, since an earlier test gets the
                // board to change and may have altered it.
                Cell* cell = board.GetCell(row, col);
                if (!cell || cell->empty || cell->Blocked() || !cell->element()) continue;
                const ElementType found = test(board, *cell->element());
                if (logic) logic->removeTrue = found;
            }
    }
    // The flags fall only after all cells are tested, and play is allowed last.
    board.canCheckAreaChange = false;
    if (logic) logic->isAreaMoving = false;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
}

// Moves any object at once, without the delay of ScrollContainer, and always plays the sound. The
// action, if given, runs when the move completes.
host::TweenPtr AreaMoveTool::DoMapChange(host::Object& transform, host::Vec3 target, float time,
                                         std::function<void()> action) {
    PlayBoardMoving();
    host::TweenPtr t = ExtendMethod::DOGameTweenLocalMove(transform, target, time);
    if (action) t->WhenCompleted(std::move(action));
    return t;
}

}  // namespace fh
