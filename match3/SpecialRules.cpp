// The special pieces' effects and pairings.
#include "match3/SpecialRules.h"

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/tween.h"
#include "level/render/ColorBombLightning.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/BombInfo.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"

namespace fh {

namespace {

using RequestPtr = std::shared_ptr<ElementRemoveInfo>;

const DemoConfig& Tuning() { return PlayGameData::Instance().gameConfig; }

// RemoveColor sends false when it starts and hands the matching true to its final list as that
// list's action, so the two calls belong together.
void SetPlayerCanPlay(bool on) { MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, on); }

// World coordinates, for render messages. Flight distances in FlyRemoveOneTarger use
// ProcessTool::GetPosition directly, which is still in the board's own space.
host::Vec3 CellWorld(const Board& board, int row, int col) {
    return board.ToWorld(ProcessTool::GetPosition(board, row, col));
}

render::BombExplode BlastAt(const Board& board, int row, int col) {
    return render::BombExplode{CellWorld(board, row, col), board.container.get()};
}

// Both ends of the window are inclusive.
bool InWindow(const Board& board, int row, int col) {
    return row >= board.levelRowStart && row <= board.levelRowEnd && col >= board.levelColStart &&
           col <= board.levelColEnd;
}

// Scaling to zero hides the picture while the piece stays in its cell, so a removal request queued
// for that cell later still finds it.
void Hide(Element& piece) { piece.localScale = {0.0f, 0.0f, 0.0f}; }

// A removal request with the effects' usual settings.
RequestPtr Request(Cell* cell, bool grassFlag, std::shared_ptr<BombInfo> info = nullptr, bool force = false,
                   bool showAnim = true, float delay = 0.1f, ElementType removeFrom = ElementType::None) {
    // The constructor takes force and showAnim ahead of grassFlag, unlike this helper. Of its two
    // type slots the first stays None and removeFrom fills the second.
    return std::make_shared<ElementRemoveInfo>(cell, force, showAnim, grassFlag, delay, std::move(info),
                                               ElementType::None, removeFrom, true);
}

RemoveInfoList ListOf(RequestPtr one) {
    RemoveInfoList list = MakeRemoveInfoList();
    list->push_back(std::move(one));
    return list;
}

void QueueList(Board& board, RemoveInfoList list, float delayTime = 0.0f, float delayStartTime = 0.0f,
               std::function<void()> action = nullptr, ElementType removeFromType = ElementType::None) {
    // Without an UpdateManager nothing is queued, and the action is not run from here either.
    if (UpdateManager* um = UpdateManager::Instance())
        um->AddMessageToLogicUpdate({LogicMessageType::RemoveElementList,
                                     RemoveElementListMessage(std::move(list), delayTime, &board, delayStartTime,
                                                              std::move(action), removeFromType)});
}

// A piece an effect holds on to across a wait; it may be gone by then.
struct Held {
    // A raw pointer that does not keep the piece alive; test Alive() or In() before following it.
    Element* piece = nullptr;
    std::weak_ptr<host::AliveToken> alive;
    explicit Held(Element* p)
        : piece(p), alive(p ? std::weak_ptr<host::AliveToken>(p->aliveToken()) : std::weak_ptr<host::AliveToken>()) {}
    bool Alive() const { return piece && !alive.expired(); }
    // The token is tested before the addresses are compared, so a destroyed piece does not count
    // as present even if a newer one sits at the same address.
    bool In(const Cell* cell) const { return Alive() && cell && cell->element() == piece; }
};

// Adds a per-frame job of the level list; it ends with the board. Without a frame loop nothing runs.
void AddLevelJob(Board& board, std::function<bool(float)> step) {
    UpdateManager* um = UpdateManager::Instance();
    if (!um) return;
    // The jobs capture a raw Board pointer. Testing the token before step runs ends the job
    // without touching a board that has gone; otherwise step's true return ends it.
    std::weak_ptr<host::AliveToken> alive = board.aliveToken();
    um->AddUpdateToManager(
        MakeAction([alive, step = std::move(step)](float dt) { return alive.expired() || step(dt); }));
}

// Runs `then` on the first frame after more than `seconds` of level time (at once without a frame loop).
void AfterLevelTime(Board& board, float seconds, std::function<void()> then) {
    UpdateManager::AfterMoreThan(seconds, board.aliveToken(), std::move(then));
}

// Each raise needs exactly one LowerMoving. FlyRemoveOneTarger pairs them per bee, RocketAndArea
// around its delayed column blasts.
void RaiseMoving(Board& board) { board.setMovingCount(board.movingCount() + 1); }
void LowerMoving(Board& board) { board.setMovingCount(board.movingCount() - 1); }

// Honey, boxes, buttons and treasures keep grass off a beam.
bool StopsGrass(const Cell& cell) {
    return cell.HaveHoney() || cell.HaveBox() || cell.HaveButton() || cell.HaveTreasure();
}

// One rocket: the line through (row, col) inside the window, centre first, then alternately one step
// to the low side (left, down) and one to the high side (right, up).
void RemoveLine(Board& board, int row, int col, bool grassFlag, int removeFromType, bool horizontal) {
    Cell* origin = board.GetCell(row, col);
    // A blocker on the centre cell cancels the incoming grass for both beams and for the centre's
    // own request; a beam can still pick grass up further out.
    if (origin && StopsGrass(*origin)) grassFlag = false;
    RenderManager::Send(horizontal ? RenderMessageType::HBombExplode : RenderMessageType::VBombExplode, BlastAt(board, row, col));
    auto info = std::make_shared<BombInfo>(horizontal ? ElementType::HorizontalBomb : ElementType::VerticalBomb,
                                           horizontal ? row : col);
    RemoveInfoList list = MakeRemoveInfoList();
    if (origin)
        if (Element* piece = origin->element(); piece && !piece->moving() && !piece->removed) {
            // Marking the bomb as moving makes a second line from the same cell skip it. When two
            // rockets meet, RemoveRow lists the centre and RemoveCol, called straight after, does
            // not list it again.
            if (piece->IsBomb()) piece->setMoving(true);
            list->push_back(Request(origin, grassFlag, info));
        }

    const int at = horizontal ? col : row;
    const int lo = horizontal ? board.levelColStart : board.levelRowStart;
    const int hi = horizontal ? board.levelColEnd : board.levelRowEnd;
    struct Beam {
        int sign;
        bool open = true;
        bool grass;
    };
    // Each side keeps its own state, so a shell on the left does not stop the right beam, and
    // grass found on one side does not spread to the other.
    Beam beams[2] = {{-1, true, grassFlag}, {1, true, grassFlag}};
    // The list's order sets the timing, so the sides are interleaved by distance. With at = 4 and
    // a window of 0 to 8 the order is 3, 5, 2, 6, 1, 7, 0, 8. Running j up to hi covers the longer
    // side; steps that fall outside the window are skipped.
    for (int j = 1; j <= hi; ++j) {
        for (Beam& beam : beams) {
            const int idx = at + beam.sign * j;
            if (!beam.open || idx < lo || idx > hi) continue;
            Cell* cell = horizontal ? board.GetCell(row, idx) : board.GetCell(idx, col);
            // A hole in the grid does not end the beam; it carries on behind it.
            if (!cell) continue;
            // Set before the request is made, so the cell that supplies the grass is itself
            // requested with it. Once set, the flag stays on for the rest of this side.
            if (!beam.grass && cell->isHavaGrass && !StopsGrass(*cell)) beam.grass = true;
            list->push_back(Request(cell, beam.grass, info));
            Element* shell = cell->element();
            // The shell's own request is already in the list, so closing the beam spares what lies
            // behind it and not the shell. A shell marked by an earlier beam no longer stops a
            // later one.
            if (cell->isTopElementClear() && shell && shell->IsShell() && !shell->isReadyToRemove && !shell->removed) {
                shell->isReadyToRemove = true;
                beam.open = false;  // the shell takes this side's hit
            }
        }
    }
    QueueList(board, std::move(list), 0.02f, 0.24f, nullptr, static_cast<ElementType>(removeFromType));
}

// What a bee does when it reaches its target, by the special it carries.
void BeeHit(Board& board, Cell* target, int type, bool grassFlag) {
    RenderManager::Send(RenderMessageType::BeeHitOne, render::BeeHitOne{CellWorld(board, target->row, target->col),
                                                           static_cast<ElementType>(type), board.container.get()});
    // A bee without cargo carries -1, which matches none of the special cases and ends in default,
    // where just the target cell is requested.
    switch (static_cast<ElementType>(type)) {
        case ElementType::HorizontalBomb:
            SpecialRules::RemoveRow(board, target->row, target->col, grassFlag, -1);
            break;
        case ElementType::VerticalBomb:
            SpecialRules::RemoveCol(board, target->row, target->col, grassFlag, -1);
            break;
        case ElementType::AreaBomb:
            SpecialRules::RemoveArea(board, target->row, target->col, Tuning().AreaBombNum, grassFlag);
            break;
        case ElementType::ColorBomb:
            // The colour is read at landing, not when the target was chosen. If the cell has no
            // piece by then, there is no colour to clear and nothing happens.
            if (Element* piece = target->element())
                SpecialRules::RemoveColor(board, piece->color, target, grassFlag, -1);
            break;
        default:
            QueueList(board, ListOf(Request(target, grassFlag, nullptr, false, false, 0.2f)));
            break;
    }
}

void Repicture(Element& piece, int code) {
    // With a render queue the sprite changes when the message is played, in order with the other
    // queued pictures; without one it changes at once.
    if (RenderManager::Instance())
        RenderManager::Send(RenderMessageType::ChangeSprite, render::ChangeSprite{&piece, code});
    else
        piece.img.sprite = code;
}

bool IsRocket(ElementType t) { return t == ElementType::HorizontalBomb || t == ElementType::VerticalBomb; }

// Rocket with area bomb: three rows after 1 s, three columns 0.6 s later, on the longer removal delay.
void RocketAndArea(Board& board, Cell* cell1, Cell* cell2, bool grassFlag) {
    const int row1 = cell1->row, col1 = cell1->col;
    // The partner's cell goes immediately and uses its own grass state rather than the pair's. The
    // piece in cell1 stays behind, hidden and moving, until the rows are fired.
    QueueList(board, ListOf(Request(cell2, cell2->isHavaGrass, nullptr, false, true, 0.2f)));
    RenderManager::Send(RenderMessageType::CombinAreaAndVHExplode, BlastAt(board, row1, col1));
    Held held(cell1->element());
    if (held.Alive()) {
        held.piece->setMoving(true);
        Hide(*held.piece);
    }
    Board* b = &board;
    AfterLevelTime(board, 1.0f, [b, held, row1, col1, grassFlag] {
        Board& board = *b;
        // This has to come before the rows: RemoveLine leaves out a centre piece that is still
        // moving, so the middle row would not request it.
        if (held.Alive()) held.piece->setMoving(false);
        AudioManager::PlayOnce("boosters_rocket_bomb");
        const int vh3 = static_cast<int>(ElementType::VH3Bomb);
        // Bounded by the area window, as every other blast is: a row past it belongs to another area.
        for (int r : {row1 + 1, row1, row1 - 1})
            if (r >= board.levelRowStart && r <= board.levelRowEnd)
                SpecialRules::RemoveRow(board, r, col1, grassFlag, vh3);
        // Counted from the swap, the rows go at 1 s and the columns at 1.6 s. The raised count
        // spans 1 s to 2.5 s, so the board still counts as moving in the gap between them.
        RaiseMoving(board);
        AfterLevelTime(board, 1.5f, [b] { LowerMoving(*b); });
        AfterLevelTime(board, 0.6f, [b, row1, col1, grassFlag] {
            for (int c : {col1 + 1, col1, col1 - 1})
                if (c >= b->levelColStart && c <= b->levelColEnd) SpecialRules::RemoveCol(*b, row1, c, grassFlag, vh3);
        });
    });
}

}  // namespace

void SpecialRules::RemoveRow(Board& board, int row, int col, bool grassFlag, int removeFromType) {
    RemoveLine(board, row, col, grassFlag, removeFromType, true);
}

void SpecialRules::RemoveCol(Board& board, int row, int col, bool grassFlag, int removeFromType) {
    RemoveLine(board, row, col, grassFlag, removeFromType, false);
}

void SpecialRules::RemoveArea(Board& board, int row, int col, int size, bool grassFlag) {
    // Integer division, so sizes 4 and 5 both give a gap of 2 and a 5 by 5 square.
    const int gap = size / 2;
    // The corners are top left and bottom right and are not clipped to the window, unlike the cell
    // list. For row 4, column 4 and size 3 they are (5, 3) and (3, 5).
    auto info = std::make_shared<BombInfo>(ElementType::AreaBomb,
                                           host::Vec2(static_cast<float>(row + gap), static_cast<float>(col - gap)),
                                           host::Vec2(static_cast<float>(row - gap), static_cast<float>(col + gap)));
    RemoveInfoList list = MakeRemoveInfoList();
    for (int c = col - gap; c <= col + gap; ++c)
        for (int r = row + gap; r >= row - gap; --r)
            if (InWindow(board, r, c))
                if (Cell* cell = board.GetCell(r, c)) list->push_back(Request(cell, grassFlag, info));

    if (size <= 5) {
        RenderManager::Send(RenderMessageType::AreaBombExplode, BlastAt(board, row, col));
        QueueList(board, std::move(list));
        return;
    }
    RenderManager::Send(RenderMessageType::CombineAreaBombExplode, BlastAt(board, row, col));
    Cell* origin = board.GetCell(row, col);
    Held held(origin ? origin->element() : nullptr);
    // Marking the piece as moving reserves it for the 0.05 s wait. If it has left its cell when
    // the wait ends, the whole list is dropped, not just the centre.
    if (held.Alive()) held.piece->setMoving(true);
    Board* b = &board;
    AfterLevelTime(board, 0.05f, [b, origin, held, list] {
        const bool stillThere = held.In(origin);
        // Let go of it either way: a piece left moving would hold the board for good.
        if (held.Alive()) held.piece->setMoving(false);
        if (stillThere) QueueList(*b, list);
    });
}

void SpecialRules::RemoveAll(Board& board, int row, int col, bool grassFlag) {
    // The rings are worked out now, before the 1 s wait, and hold cells rather than pieces. The
    // per-frame job shares the map, so it outlives this call.
    auto rings = std::make_shared<std::map<int, std::vector<Cell*>>>(
        GetHaveElementAndCellTool::GetBombRemoveList(board, row, col, AllRings));
    // The blast's corners are those of the whole window, from its top left to its bottom right.
    auto info = std::make_shared<BombInfo>(
        ElementType::AreaBomb,
        host::Vec2(static_cast<float>(board.levelRowEnd), static_cast<float>(board.levelColStart)),
        host::Vec2(static_cast<float>(board.levelRowStart), static_cast<float>(board.levelColEnd)));
    RenderManager::Send(RenderMessageType::CombineColorBombExplode, BlastAt(board, row, col));
    Cell* origin = board.GetCell(row, col);
    Held held(origin ? origin->element() : nullptr);
    if (held.Alive()) {
        held.piece->setMoving(true);
        Hide(*held.piece);
    }
    Board* b = &board;
    AfterLevelTime(board, 1.0f, [b, origin, held, rings, info, grassFlag] {
        const bool stillThere = held.In(origin);
        if (held.Alive()) held.piece->setMoving(false);
        // Just the centre's request depends on the piece still being there; the rings go out
        // either way.
        if (stillThere) QueueList(*b, ListOf(Request(origin, grassFlag, info)));
        auto clock = std::make_shared<float>(0.0f);
        auto done = std::make_shared<int>(0);
        // At most one ring leaves per frame. With frames of 0.05 s the clock reads 0, 0.05, 0.10,
        // 0.15, 0.20, 0.25 against thresholds of 0, 0, 0.07, 0.14, 0.21, 0.21: the first frame
        // sends nothing, the next three send rings 1 to 3, the fifth waits and the sixth sends
        // ring 4.
        AddLevelJob(*b, [b, rings, info, grassFlag, clock, done](float dt) {
            // The clock runs on every frame, a ring's too, so ring k leaves once more than
            // (k - 1) ring intervals have passed since the first.
            if (*clock > static_cast<float>(*done) * RingInterval) {
                *done += 1;
                RemoveInfoList list = MakeRemoveInfoList();
                // Rings are numbered from 1, hence the increment first. A ring number missing from
                // the map yields an empty vector and so an empty list.
                for (Cell* cell : (*rings)[*done]) list->push_back(Request(cell, grassFlag, info));
                QueueList(*b, std::move(list));
            }
            *clock += dt;
            return *done >= AllRings;
        });
    });
}

void SpecialRules::FlyRemove(Board& board, int row, int col, bool grassFlag) {
    RenderManager::Send(RenderMessageType::CombinBeesExplode, BlastAt(board, row, col));
    RemoveInfoList list = MakeRemoveInfoList();
    static constexpr int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};  // above, below, right, left
    for (const auto& d : around)
        if (InWindow(board, row + d[0], col + d[1]))
            if (Cell* cell = board.GetCell(row + d[0], col + d[1]))
                list->push_back(Request(cell, grassFlag, nullptr, false, true, 0.2f));
    // The centre is requested with force, its neighbours are not.
    if (Cell* self = board.GetCell(row, col)) list->push_back(Request(self, grassFlag, nullptr, true, true, 0.2f));
    QueueList(board, std::move(list));
}

void SpecialRules::FlyRemoveOneTarger(Board& board, int row, int col, int num, int type, bool grassFlag) {
    Cell* origin = board.GetCell(row, col);
    // An empty origin is merely logged; the bees still set out from its position.
    if (Element* piece = origin ? origin->element() : nullptr) {
        Hide(*piece);
        piece->setMoving(true);
        QueueList(board, ListOf(Request(origin, grassFlag, nullptr, true)));
    } else {
        DebugUtils::PlatformLog(LogType::Log, std::to_string(row) + " |null| " + std::to_string(col));
    }

    const DemoConfig& tuning = Tuning();
    const host::Vec3 from = ProcessTool::GetPosition(board, row, col);
    // One bee flies per target returned, so fewer than num may leave. The targets are already
    // marked, which keeps the next group of the same swap away from them.
    for (Cell* target : GetFlyRemoveTarget(board, row, col, num, grassFlag)) {
        RaiseMoving(board);
        const host::Vec3 to = ProcessTool::GetPosition(board, target->row, target->col);
        // A distance of 6 at speed 12 takes 0.5 s. A speed of zero or less gives a flight time of
        // 0 instead of a division by zero, and the bee lands on the first frame that advances
        // time.
        const float flyTime =
            tuning.BeeBoomFlySpeed > 0 ? host::Vec3::Distance(to, from) / tuning.BeeBoomFlySpeed : 0.0f;
        RenderManager::Send(RenderMessageType::SingleBeeExplod,
               render::SingleBeeExplod{CellWorld(board, row, col), board.container.get(), from,
                                       host::Vec2(static_cast<float>(row), static_cast<float>(col)), to, 0.0f, flyTime,
                                       &board, static_cast<ElementType>(type), 99.0f, tuning.BeeBoomFlySpeed});
        Board* b = &board;
        auto elapsed = std::make_shared<float>(0.0f);
        AddLevelJob(board, [b, target, type, grassFlag, flyTime, elapsed](float dt) {
            *elapsed += dt;
            if (*elapsed <= flyTime) return false;
            // The hit comes before the count is lowered, so the board does not look settled while
            // the bee's removal is still to be queued.
            BeeHit(*b, target, type, grassFlag);
            LowerMoving(*b);
            return true;
        });
    }
}

// One pass over the window keeps the num heaviest cells seen so far. With num = 2 and weights 3,
// 5, 4, 5 in scan order, it starts with {3, 5}, then 4 replaces 3 and the last 5 replaces 4,
// leaving {5, 5}. The result is not sorted by weight.
std::vector<Cell*> SpecialRules::GetFlyRemoveTarget(Board& board, int row, int col, int num, bool grassFlag) {
    std::vector<Cell*> chosen;
    const bool table = DebugUtils::DebugMode;
    std::vector<std::string> lines;
    for (int r = board.levelRowStart; r <= board.levelRowEnd; ++r) {
        std::string line;
        for (int c = board.levelColEnd; c >= board.levelColStart; --c) {
            Cell* cell = board.GetCell(r, c);
            const Element* piece = cell ? cell->element() : nullptr;
            if (!cell || cell->empty || (r == row && c == col) || (piece && piece->removed)) {
                // Columns are scanned from high to low, so inserting at the front prints them in
                // ascending order.
                if (table) line.insert(0, " -");
                continue;
            }
            const int w = cell->CalWeight(grassFlag);
            if (table) line.insert(0, " " + std::to_string(w));
            // Tested after the weight is logged, so the debug table also shows cells that other
            // bees have already claimed.
            if (cell->isBeeFlyToThis) continue;
            if (static_cast<int>(chosen.size()) < num) {
                cell->isBeeFlyToThis = true;
                chosen.push_back(cell);
                continue;
            }
            // With num at zero or below nothing is ever chosen, and front() must not be called on
            // an empty vector.
            if (chosen.empty()) continue;
            std::stable_sort(chosen.begin(), chosen.end(),
                             [](const Cell* a, const Cell* b) { return a->totalWeight < b->totalWeight; });
            // The sort has put the lightest choice in front. The comparison is strict, so on equal
            // weights the earlier cell keeps its place.
            if (chosen.front()->totalWeight < w) {
                // The mark must move along with the choice, or the displaced cell would stay
                // closed to later bees.
                chosen.front()->isBeeFlyToThis = false;
                chosen.front() = cell;
                cell->isBeeFlyToThis = true;
            }
        }
        if (table) lines.push_back("bee weights row " + std::to_string(r) + ":" + line);
    }
    for (const std::string& l : lines) DebugUtils::Log(DebugType::UI, l);
    return chosen;
}

void SpecialRules::RemoveColor(Board& board, int color, Cell* colorSelf, bool grassFlag, int type) {
    Element* self = colorSelf ? colorSelf->element() : nullptr;
    if (self) {
        Hide(*self);
        self->setMoving(true);
        // Marked as removed so the scan below passes over it. This matters when a bee carried the
        // colour bomb: the target's own colour is then the one being cleared.
        self->removed = true;
    }
    SetPlayerCanPlay(false);

    RemoveInfoList list = MakeRemoveInfoList();
    // Runs parallel to list: entry i of both stands for the same piece, and anything dropped from
    // one must be dropped from the other.
    auto taken = std::make_shared<std::vector<Held>>();  // by request, for the pieces to let go
    std::vector<host::Vec3> positions;
    std::vector<Element*> pieces;
    for (int r = board.levelRowStart; r <= board.levelRowEnd; ++r)
        for (int c = board.levelColStart; c <= board.levelColEnd; ++c) {
            Cell* cell = board.GetCell(r, c);
            if (!cell || cell->empty) continue;
            Element* piece = cell->element();
            if (!piece || piece->color != color || piece->isReadyToBomb || piece->moving() || piece->removed) continue;
            // A blocked cell is left out unless the blocker is a bramble, which can take the hit.
            if (cell->Blocked() && !cell->HaveBramble()) continue;
            piece->exploded = false;
            // Moving and removed together reserve the piece while the lightning plays, so a second
            // colour bomb scanning in the meantime does not take it too.
            piece->setMoving(true);
            piece->removed = true;
            list->push_back(
                Request(cell, grassFlag || cell->isHavaGrass, nullptr, false, true, 0.1f, ElementType::ColorBomb));
            taken->emplace_back(piece);
            positions.push_back(piece->WorldPosition());
            if (type != -1) pieces.push_back(piece);
        }
    // Counted before positions is moved into the message below. It includes bramble cells erased
    // from the list later, since lightning still strikes them.
    const std::size_t lines = positions.size();

    float between = 0.0f;
    if (type != -1) {
        // A bramble takes the conversion's hit; its piece stays as it is and is not removed later.
        for (std::size_t i = list->size(); i-- > 0;)
            if ((*list)[i]->cell->HaveBramble()) {
                // The loop runs from the end, so erasing does not shift entries still to be
                // visited, and the same index goes from both vectors.
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                taken->erase(taken->begin() + static_cast<std::ptrdiff_t>(i));
            }
        // Converted specials go off one after another, 0.05 s apart; plain pieces keep the 0 above
        // and go together.
        between = 0.05f;
    }

    const host::Vec3 selfPos =
        colorSelf ? CellWorld(board, colorSelf->row, colorSelf->col) : (self ? self->WorldPosition() : host::Vec3{});
    render::ColorBombExplode lightning(selfPos, &board, std::move(positions), std::move(pieces),
                                       static_cast<ElementType>(type));
    if (RenderManager* rm = RenderManager::Instance())
        rm->AddMessageToRenderList({RenderMessageType::ColorBombExplode, std::move(lightning)});
    else
        color_bomb_lightning::Play(lightning, false);  // no queue to play it: the conversions still happen

    Board* b = &board;
    // The removal waits until the last line has had its interval, plus one second. With no
    // matching piece the wait is 1 s.
    const float wait = static_cast<float>(lines) * color_bomb_lightning::kLineInterval + 1.0f;
    AfterLevelTime(board, wait, [b, colorSelf, grassFlag, list, taken, between] {
        if (Element* bomb = colorSelf ? colorSelf->element() : nullptr) {
            // The reservation made at the start is lifted just before the bomb's own removal is
            // queued.
            bomb->setMoving(false);
            bomb->removed = false;
            QueueList(*b, ListOf(Request(colorSelf, grassFlag, nullptr, false, false, 0.2f)));
        }
        // The mark is cleared on pieces that are alive and still in the cell they were taken from;
        // one that has left is not touched.
        for (std::size_t i = 0; i < list->size() && i < taken->size(); ++i)
            if ((*taken)[i].In((*list)[i]->cell)) (*taken)[i].piece->removed = false;
        QueueList(*b, list, between, 0.0f, [] { SetPlayerCanPlay(true); });
    });
}

void SpecialRules::CombineExplode(Board& board, Element* elem1, Element* elem2, bool grassFlag) {
    if (!elem1 || !elem2) return;
    elem1->exploded = true;
    elem2->exploded = true;
    Cell* cell1 = elem1->cell();
    Cell* cell2 = elem2->cell();
    if (!cell1 || !cell2) return;
    // After a swap this is the cell the moved piece has arrived in, and the effects are centred
    // there.
    const int row1 = cell1->row, col1 = cell1->col;
    const ElementType t1 = elem1->type(), t2 = elem2->type();
    // Makes the pairings independent of which piece was moved: a rocket dragged onto an area bomb
    // and the reverse take the same branch.
    auto either = [&](auto isA, auto isB) { return (isA(t1) && isB(t2)) || (isA(t2) && isB(t1)); };
    auto rocket = [](ElementType t) { return IsRocket(t); };
    auto area = [](ElementType t) { return t == ElementType::AreaBomb; };
    auto bee = [](ElementType t) { return t == ElementType::FlyBomb; };
    auto colour = [](ElementType t) { return t == ElementType::ColorBomb; };
    const DemoConfig& tuning = Tuning();
    const int beeLevel = board.Logic().BeeLevel;

    if (rocket(t1) && rocket(t2)) {
        AudioManager::PlayOnce("boosters_rocket_double");
        RemoveRow(board, row1, col1, grassFlag, -1);
        RemoveCol(board, row1, col1, grassFlag, -1);
    } else if (either(rocket, area)) {
        RocketAndArea(board, cell1, cell2, grassFlag);
    } else if (area(t1) && area(t2)) {
        RemoveArea(board, row1, col1, tuning.CombineAreaBombNum, grassFlag);
    } else if (bee(t1) && bee(t2)) {
        FlyRemove(board, row1, col1, grassFlag);
        // With a bee level of 2 and CombineBeeBombNum at 3, six plain bees leave as a single
        // group.
        FlyRemoveOneTarger(board, row1, col1, beeLevel * tuning.CombineBeeBombNum, -1, grassFlag);
    } else if (either(bee, [&](ElementType t) { return rocket(t) || area(t); })) {
        RemoveInfoList list = MakeRemoveInfoList();
        list->push_back(Request(cell1, grassFlag, nullptr, true));
        list->push_back(Request(cell2, grassFlag, nullptr, true));
        QueueList(board, std::move(list));
        // Just the first group carries the partner's special; further groups from a higher bee
        // level fly plain. At level 2, one group carries it and one does not.
        const int carried = static_cast<int>(bee(t1) ? t2 : t1);
        for (int group = 0; group < beeLevel; ++group)
            FlyRemoveOneTarger(board, row1, col1, tuning.BeeBombNum, group == 0 ? carried : -1, grassFlag);
    } else if (colour(t1) && colour(t2)) {
        // The partner's cell is cleared here because RemoveAll handles the centre piece and the
        // rings around cell1 on its own timing.
        QueueList(board, ListOf(Request(cell2, cell2->isHavaGrass, nullptr, false, true, 0.2f)));
        RemoveAll(board, row1, col1, grassFlag);
    } else if (colour(t1) || colour(t2)) {
        Element* bomb = colour(t1) ? elem1 : elem2;
        Element* partner = bomb == elem1 ? elem2 : elem1;
        const ElementType kind = partner->type();
        const int c = GetHaveElementAndCellTool::GetRandomColorInBoard(board);
        // The partner turns into an ordinary piece of the drawn colour, so RemoveColor's scan
        // picks it up and converts it back along with the rest. Its kind has to be read before
        // setType overwrites it.
        partner->color = c;
        partner->setType(static_cast<ElementType>(c));
        Repicture(*partner, c);
        const ElementType becomes = rocket(kind) ? ElementType::RandomVorHBomb : kind;  // area bomb or bee as they are
        RemoveColor(board, c, bomb->cell(), grassFlag, static_cast<int>(becomes));
    }
}

void InstallSpecialRules() {
    // DealElementTool calls the effects through these pointers. While CombineExplode is unset,
    // DealSwitchElementEvent skips the effect of two swapped specials but still counts the move.
    // RemoveAll and FlyRemove have no entry here because CombineExplode calls them directly.
    DealElementTool::RemoveRow = &SpecialRules::RemoveRow;
    DealElementTool::RemoveCol = &SpecialRules::RemoveCol;
    DealElementTool::RemoveArea = &SpecialRules::RemoveArea;
    DealElementTool::RemoveColor = &SpecialRules::RemoveColor;
    DealElementTool::FlyRemoveOneTarger = &SpecialRules::FlyRemoveOneTarger;
    DealElementTool::CombineExplode = &SpecialRules::CombineExplode;
}

}  // namespace fh
