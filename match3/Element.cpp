/*
 * Implements the life of one board piece: a maker gives it a layer, look and kind, input handlers
 * turn drags and double taps into swap requests or explosions, and its destructor takes it out of
 * the shared bookkeeping. Most picture changes leave as render messages, while swaps and coin
 * flights go to the logic queue. Along the way the piece adjusts counters that belong to the board
 * and its level state, so creation, motion and destruction have to stay paired. Work put off for a
 * fraction of a second captures a bare pointer plus a weak alive token, and tests the token before
 * it touches the piece.
 */
#include "match3/Element.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

#include "core/config/PlayGameData.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/DropAndMoveTool.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/MapCode.h"
#include "match3/ProcessTool.h"

namespace fh {

namespace {

// Counting starts at 1, so 0 is never handed out as the id of a piece.
std::atomic<std::uint64_t> nextPieceId{1};

const DemoConfig& Tuning() { return PlayGameData::Instance().gameConfig; }

// Queues a render message; with no render queue (a board outside the level scene) the picture
// kinds apply at once, so the model keeps its looks.
void Render(RenderMessageType kind, std::any payload) {
    if (RenderManager* rm = RenderManager::Instance()) {
        rm->AddMessageToRenderList({kind, std::move(payload)});
        return;
    }
    // Each kind must travel with its own payload struct, because the reference cast throws
    // std::bad_any_cast on a mismatch. Kinds other than these two are dropped when there is no
    // queue.
    if (kind == RenderMessageType::ChangeSprite) {
        const auto& m = std::any_cast<const render::ChangeSprite&>(payload);
        if (m.renderer) m.renderer->img.sprite = m.sprite;
    } else if (kind == RenderMessageType::ShowOrHideSprite) {
        const auto& m = std::any_cast<const render::ShowOrHideSprite&>(payload);
        if (m.renderer) m.renderer->img.enabled = m.flag;
    }
}

// Runs `then` on the first frame after more than `seconds` of frame time, as a job of the level
// list (so it waits while the level is paused). Without a frame loop it runs at once.
void AfterLevelTime(const std::shared_ptr<host::AliveToken>& alive, float seconds, std::function<void()> then) {
    UpdateManager::AfterMoreThan(seconds, alive, std::move(then));
}

}  // namespace

namespace {
// The set is built on first use, so it exists by the time the first constructor registers its
// piece.
std::unordered_set<const Element*>& LivePieces() {
    // Room for the busiest boards up front: a rehash in the middle of a cascade costs a frame its budget.
    static std::unordered_set<const Element*> live = [] {
        std::unordered_set<const Element*> set;
        set.reserve(4096);
        return set;
    }();
    return live;
}
}  // namespace

// Only the address is compared and nothing is read through it, so a pointer to a piece that is
// gone may be asked about. An address that a newer piece has reused counts as living; id() tells
// the two apart.
bool Element::Lives(const Element* piece) { return piece && LivePieces().count(piece) > 0; }

Element::Element(Board* owner, int row, int col)
    : board(owner), _row(row), _col(col), id_(nextPieceId++), alive_(std::make_shared<host::AliveToken>()) {
    // The configured drop speed replaces the default of 8 from the class.
    moveSpeed = Tuning().DropSpeed;
    LivePieces().insert(this);
}

Element::~Element() {
    // A moving piece writes to its board here, so the board must still exist when its pieces are
    // destroyed.
    LivePieces().erase(this);
    // A moving piece that goes away no longer holds the board.
    if (_Moving && board) board->setMovingCount(board->movingCount() - 1);
    // Tweens such as those of MoveFail hold a bare this in their callbacks, so they have to stop
    // before the fields go away.
    KillTweens();
}

void Element::setRow(int r) {
    if (r != _row) isWaitForMatch = false;
    _row = r;
}

void Element::setCol(int c) {
    if (c != _col) isWaitForMatch = false;
    _col = c;
}

// The early return keeps the board's count exact: setting true twice adds one, and the single
// false that follows takes that one away again.
void Element::setMoving(bool on) {
    if (on == _Moving) return;
    _Moving = on;
    if (board) board->setMovingCount(board->movingCount() + (on ? 1 : -1));
}

bool Element::IsTreasure() const {
    const int t = typeCode();
    return t == 51 || t == 52 || t == 61 || t == 62;
}

// The message carries isShowAnim, so CreateStandard and CreateBomb store that flag before they
// call this. CreateBottom, CreateTop and CreateLast write _type directly, and so ask for no idle
// effect and start no timed explosion.
void Element::setType(ElementType t) {
    _type = t;
    TypeShow = t;
    if (t == ElementType::Treasure_0 || t == ElementType::NullTreasure_0) isCanClose = true;
    Render(RenderMessageType::ShowStandbyEffect, render::ShowStandbyEffect{this, t, this, isShowAnim});
    if (IsBomb() && board && board->Logic().BombAutoBomb()) StartAutoExplode();
}

void Element::StartAutoExplode() {
    // Goes off 0.3 s after it was made, unless it moved, was removed or went off in between.
    AfterLevelTime(alive_, 0.3f, [token = std::weak_ptr<host::AliveToken>(alive_), self = this] {
        // The token is tested first because self may point to a destroyed piece by now; only then
        // may its fields be read.
        if (token.expired()) return;
        if (!self->active || !self->IsBomb() || self->moving() || self->removed || self->exploded) return;
        // The cell is looked up when the timer fires, and a piece without a cell explodes as if
        // there were no grass. The colour -1 leaves the choice of colour to Explode.
        Cell* c = self->cell();
        self->Explode(c && c->isHavaGrass, -1);
    });
}

Cell* Element::cell() const { return board ? board->GetCell(_row, _col) : nullptr; }

host::Vec3 Element::WorldPosition() const { return board ? board->ToWorld(localPosition) : localPosition; }

void Element::CreateStandard(std::int32_t code, bool animate, bool isUpdateTargetInfo) {
    // The old code has to be read before color is overwritten, because case 43 uses it to tell a
    // growing cloud from a new one.
    const std::int32_t previous = color;
    img.sprite = code;
    img.sortingOrder = ToInt(ElementLayerType::middleLayer);
    layer = ElementLayerType::middleLayer;
    isShowAnim = animate;
    color = code;
    setType(static_cast<ElementType>(code));
    // Without a board the piece still has its look and kind, but the counters, cloud effects and
    // button ropes below are skipped.
    if (!board) return;
    GameLogicState& logic = board->Logic();
    Cell* at = cell();

    switch (code) {
        case 21:
            // A shell under bramble or honey shows closed.
            if (at && !at->isTopElementClear()) Render(RenderMessageType::ActiveShell, render::ActiveShellInfo{this, false});
            break;
        case 22: ++board->JewelNum; break;
        case 41:
        case 42: {
            (code == 41 ? logic.currentWhiteCloudNum : logic.currentBlackCloudNum) += 1;
            // When the level lists this code as a target, a new cloud raises entry 11 of both
            // target lists by one, so the two stay in step. A list of 11 entries ends at index 10
            // and is left alone. The target display is refreshed only if the caller asked for it
            // and a callback is set.
            if (ProcessTool::ElementInTargetState(logic, code)) {
                auto bump = [](std::vector<int>& v) {
                    if (v.size() > 11) v[11] += 1;
                };
                bump(logic.levelData.targetList);
                bump(logic.levelData.targetListByCollect);
                if (isUpdateTargetInfo && logic.UpdateTargetNum) logic.UpdateTargetNum();
            }
            Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, code});
            // The picture is set but hidden at first. A plain cloud is shown again by the very
            // next message, an animated one 0.4 s later, so that its creation effect is seen on
            // its own first.
            Render(RenderMessageType::ShowOrHideSprite, render::ShowOrHideSprite{this, false});
            if (!animate) {
                Render(RenderMessageType::ShowOrHideSprite, render::ShowOrHideSprite{this, true});
            } else {
                Render(code == 41 ? RenderMessageType::WhiteCloudCreate : RenderMessageType::BlackCloudCreate,
                       render::CloudCreate{WorldPosition(), board->container.get()});
                AfterLevelTime(alive_, 0.4f, [token = std::weak_ptr<host::AliveToken>(alive_), self = this] {
                    if (!token.expired()) Render(RenderMessageType::ShowOrHideSprite, render::ShowOrHideSprite{self, true});
                });
            }
            break;
        }
        // The sprite field already holds 43 from the top of this method, so a growing cloud is set
        // back to picture 42 and, when animated, turns to 43 after 0.4 s. Its count stays as it
        // was, since it was counted when it was made as 42. A fresh piece has color 0 and
        // therefore adds one.
        case 43:
            // A cloud growing from 42 is the same cloud; anything else is a new one.
            if (previous == 42) Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, 42});
            else logic.currentBlackCloudNum += 1;
            if (animate) {
                Render(RenderMessageType::BlackCloudLevelUp, render::CloudCreate{WorldPosition(), board->container.get()});
                AfterLevelTime(alive_, 0.4f, [token = std::weak_ptr<host::AliveToken>(alive_), self = this] {
                    if (!token.expired()) Render(RenderMessageType::ChangeSprite, render::ChangeSprite{self, 43});
                });
            } else {
                Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, 43});
            }
            break;
        case 71:
        case 72:
        case 73:
        case 74: LinkButtons(); break;
        default: break;
    }
}

// Ties this button to its neighbours, with a higher row meaning up. Both ends share one rope
// object, so clearing its alive flag is seen from either side, but only the piece that made it
// lists it as an attachment. For a new button at row 2, column 3 with another at column 4, the new
// RightXian and the neighbour's LeftXian become the same rope with rotation 0. The caller must
// have checked that there is a board.
void Element::LinkButtons() {
    struct Side {
        int dRow, dCol;
        float rotation;
        std::shared_ptr<PieceAttachment> Element::*mine;
        std::shared_ptr<PieceAttachment> Element::*theirs;
    };
    static const Side sides[] = {
        {0, -1, 180.0f, &Element::LeftXian, &Element::RightXian},
        {0, 1, 0.0f, &Element::RightXian, &Element::LeftXian},
        {1, 0, 90.0f, &Element::UpXian, &Element::DownXian},
        {-1, 0, -90.0f, &Element::DownXian, &Element::UpXian},
    };
    for (const Side& s : sides) {
        Cell* n = board->GetCell(_row + s.dRow, _col + s.dCol);
        // A side that already has a rope is skipped, so linking again does not hang a second one
        // there.
        if (!n || !n->HaveButton() || (this->*s.mine)) continue;
        auto rope = std::make_shared<PieceAttachment>();
        rope->resource = "Textures/GameElements/Shengzi";
        rope->rotation = s.rotation;
        this->*s.mine = rope;
        n->element()->*s.theirs = rope;
        attachments.push_back(rope);
    }
}

void Element::CreateBomb(ElementType special, bool /*grassFlag*/, bool /*isUpdateTarget*/, bool dropCheck, bool animate,
                         bool /*isUpdateTarget2*/) {
    color = -1;
    isShowAnim = animate;
    layer = ElementLayerType::middleLayer;
    setType(special);
    // Tweens left from what the piece was before are stopped, so they cannot go on moving the new
    // special.
    KillTweens();
    Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, ToInt(special)});
    img.sortingOrder = ToInt(ElementLayerType::middleLayer);
    // The drop check comes last because it may start a move at once, and by then kind, look and
    // sorting order are settled.
    if (dropCheck && board)
        if (Cell* at = cell()) DropAndMoveTool::CheckDrop(*board, *at);
}

// Makes the piece the bottom element of its cell and places it there. Grass takes its own path and
// returns early, since it also changes the level's grass count, the cell's flag and the joints;
// the other codes only need scaling and a picture.
void Element::CreateBottom(std::int32_t code, bool animate, bool /*isUpdateTarget*/) {
    layer = ElementLayerType::bottomLayer;
    name = "bottom_elem_" + std::to_string(_row) + "_" + std::to_string(_col);
    img.sortingOrder = ToInt(ElementLayerType::bottomLayer);
    // With the touch area off, Hittable() answers false for a bottom piece.
    img.colliderEnabled = false;
    Cell* at = cell();
    if (board) localPosition = ProcessTool::GetPosition(*board, _row, _col);
    if (at) at->bottomElement = this;

    if (code == ToInt(ElementType::Grass)) {
        if (board) board->Logic().totalNumBeGrass -= 1;
        if (at) at->isHavaGrass = true;
        Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, code});
        color = code;
        _type = ElementType::Grass;
        TypeShow = _type;
        if (animate && board) {
            // Animated grass stays hidden for 0.4 s while its creation effect is requested at the
            // same spot.
            Render(RenderMessageType::ShowOrHideSprite, render::ShowOrHideSprite{this, false});
            Render(RenderMessageType::GrassCreate, render::GrassCreate{WorldPosition(), board->container.get()});
            AfterLevelTime(alive_, 0.4f, [token = std::weak_ptr<host::AliveToken>(alive_), self = this] {
                if (!token.expired()) Render(RenderMessageType::ShowOrHideSprite, render::ShowOrHideSprite{self, true});
            });
        }
        if (at) AddGrassJoints(*at);
        return;
    }

    if (code == ToInt(ElementType::TransporterBian) && animate) {
        // The animated belt replaces the still picture.
        img.spriteHidden = true;
        auto belt = std::make_shared<PieceAttachment>();
        belt->resource = "Effects/Belt";
        attachments.push_back(belt);
    } else if (code >= 301 && code <= 304) {
        // An animated 302 took the branch above and keeps its scale; a still 302 is centred and
        // scaled here together with 304.
        if (code == 302 || code == 304) {
            img.localPosition = {};
            img.localScale = {0.9525813f, 0.961f, 0.0f};
        } else {
            img.localScale = {0.95f, 0.95f, 0.95f};
        }
    }
    Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, code});
    color = code;
    _type = static_cast<ElementType>(code);
    TypeShow = _type;
}

// Draws one joint for each pair of grass cells that touch. The cell that draws it sets the flag on
// its own side, and the other cell finds that flag and skips. If row 2, column 3 has grass and
// column 4 gets some, column 4 sets haveLeftGrass and hangs a joint turned by 180 degrees; should
// column 3 look right later, it sees that flag and adds nothing.
void Element::AddGrassJoints(Cell& at) {
    struct Side {
        int dRow, dCol;
        bool Cell::*theirs;  // the neighbour drew its joint towards this cell already
        bool Cell::*mine;
        const char* resource;
        float rotation;
    };
    static const Side sides[] = {
        {0, -1, &Cell::haveRightGrass, &Cell::haveLeftGrass, "Textures/GameElements/caodizuoyou", 180.0f},
        {0, 1, &Cell::haveLeftGrass, &Cell::haveRightGrass, "Textures/GameElements/caodizuoyou", 0.0f},
        {1, 0, &Cell::haveDownGrass, &Cell::haveUpGrass, "Textures/GameElements/caodishangxia", 0.0f},
        {-1, 0, &Cell::haveUpGrass, &Cell::haveDownGrass, "Textures/GameElements/caodishangxia", 180.0f},
    };
    for (const Side& s : sides) {
        Cell* n = board ? board->GetCell(_row + s.dRow, _col + s.dCol) : nullptr;
        if (!n || !n->isHavaGrass || n->*s.theirs) continue;
        at.*s.mine = true;
        auto joint = std::make_shared<PieceAttachment>();
        joint->resource = s.resource;
        joint->rotation = s.rotation;
        attachments.push_back(joint);
    }
}

// Sets only layer, order, picture and kind; unlike CreateBottom, it neither enters itself in the
// cell nor sets a position.
void Element::CreateTop(std::int32_t code, bool /*animate*/, bool /*isUpdateTarget*/) {
    layer = ElementLayerType::topLayer;
    img.sortingOrder = ToInt(ElementLayerType::topLayer);
    Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, code});
    color = code;
    _type = static_cast<ElementType>(code);
    TypeShow = _type;
}

void Element::CreateLast(std::int32_t code, float sx, float sy, float sz, float rx, float ry, float rz, bool /*animate*/,
                         bool /*isUpdateTarget*/) {
    layer = ElementLayerType::lastLayer;
    img.sortingOrder = ToInt(ElementLayerType::lastLayer);
    Render(RenderMessageType::ChangeSprite, render::ChangeSprite{this, code});
    img.localScale = {sx, sy, sz};
    img.localRotation = {rx, ry, rz};
    img.colliderEnabled = false;
    color = code;
    _type = static_cast<ElementType>(code);
    TypeShow = _type;
    // The picture is shifted by 0.39 for each cell beyond the first, right and down, to centre it
    // on its area. A size of 2 by 4 gives x = 0.39 and y = -1.17.
    const auto [w, h] = VaseSize(code);
    // The piece stands on its top-left cell; the picture covers all of its cells.
    img.localPosition = {static_cast<float>(w - 1) * 0.39f, -static_cast<float>(h - 1) * 0.39f, 0.0f};
    if (!board) return;
    if (Cell* anchor = cell()) anchor->isInVase = true;
    // Rows count down from the anchor and columns count to the right. A vase of 2 by 4 anchored at
    // row 5, column 2 marks rows 5 to 2 in columns 2 and 3; places without a cell are skipped.
    for (int dc = 0; dc < w; ++dc)
        for (int dr = 0; dr < h; ++dr)
            if (Cell* c = board->GetCell(_row - dr, _col + dc)) c->isInVase = true;
}

int Element::getWeight() const {
    if (!board) return -1;
    const GameLogicState& logic = board->Logic();
    // A target counts as open while the level lists it and its collection is not finished.
    const bool open = ProcessTool::ElementInTargetState(logic, color) && !ProcessTool::isCollectFinish(logic, color);
    return PlayGameData::PieceWeight(logic.WeightDic, color, open);
}

void Element::OnPointerExit(host::Vec3 pointerWorld) {
    if (!board || !board->Logic().isUserCanPlay) return;
    const int t = typeCode();
    // Colours, specials 10 to 14, shells, jewels and treasures can be dragged; boxes, clouds and
    // buttons cannot.
    const bool draggable = (t >= 1 && t <= 7) || (t >= 10 && t <= 14) || t == 21 || t == 22 || IsTreasure();
    if (!draggable || !dragged || moving()) return;
    board->tapMarkerShown = false;
    dragged = false;
    board->currentTouchElem = nullptr;
    // The drag state is cleared before the swap is asked for, so one touch leads to at most one
    // request. A touch that began at x = 0 and left at x = 0.5 gives a delta of -0.5, which reads
    // as a drag to the right.
    ProcessDrag(dragStartPos - pointerWorld);
}

// A drag of length 0.1 or less asks for nothing, and neither does an exact diagonal. Otherwise the
// longer axis wins: a delta of (-0.3, 0.1) is a drag to the right. Depth counts towards the length
// but not towards the direction.
Direction Element::DragDirection(host::Vec3 delta) {
    if (std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z) <= 0.1f) return Direction::Mix;
    const float ax = std::fabs(delta.x), ay = std::fabs(delta.y);
    // The delta points from the pointer back to where the touch began.
    if (ax > ay) return delta.x > 0 ? Direction::Left : Direction::Right;
    if (ax < ay) return delta.y > 0 ? Direction::Down : Direction::Up;
    return Direction::Mix;
}

void Element::ProcessDrag(host::Vec3 delta) {
    const Direction dir = DragDirection(delta);
    if (dir == Direction::Mix || !board) return;
    Element* partner = GetHaveElementAndCellTool::GetElement(*board, dir, _row, _col);
    // It is not enough that a partner exists: something must also be hittable at its position,
    // otherwise the drag ends in the refusal wiggle. The swap is only queued here, so neither
    // piece has moved when this returns.
    if (partner && board->PieceAtWorld(partner->WorldPosition())) {
        if (UpdateManager* um = UpdateManager::Instance())
            um->AddMessageToLogicUpdate({LogicMessageType::SwitchElement, SwitchMessage(board, this, partner, true, dir)});
        return;
    }
    MoveFail(dir);
}

void Element::MoveFail(Direction dir) {
    host::Vec3 offset;
    switch (dir) {
        case Direction::Left: offset = {-0.2f, 0, 0}; break;
        case Direction::Right: offset = {0.2f, 0, 0}; break;
        case Direction::Up: offset = {0, 0.2f, 0}; break;
        case Direction::Down: offset = {0, -0.2f, 0}; break;
        default: break;
    }
    img.colliderEnabled = false;
    const host::Vec3 start = localPosition;
    auto get = [this] { return localPosition; };
    auto set = [this](host::Vec3 v) { localPosition = v; };
    // The way out lasts 0.125 s and the way back starts after 0.124 s, so the two overlap by a
    // millisecond and the piece does not rest at the far end. The whole wiggle takes 0.249 s, and
    // the touch area comes back on when it completes.
    auto out = host::TweenVec3(get, set, start + offset, 0.125f);
    out->Easing(host::Ease::OutQuad);
    auto back = host::TweenVec3(get, set, start, 0.125f);
    back->Easing(host::Ease::OutQuad).Delay(0.124f);
    back->WhenCompleted([this] { img.colliderEnabled = true; });
    RunTween(out);
    RunTween(back);
}

void Element::ProcessDoubleClick() {
    Cell* at = cell();
    // Only a resting special with nothing on top of it reacts, and only if it has not gone off or
    // been removed.
    if (!IsBomb() || !at || !at->isTopElementClear() || exploded || moving() || removed || !board) return;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::DoubleClickSuccess, board);
    board->tapMarkerShown = false;
    Explode(at->isHavaGrass, -1);
    GameLogicState& logic = board->Logic();
    // The move is counted here and not in Explode, so a special that goes off by the timer of
    // StartAutoExplode adds no move.
    logic.setTotleMoveCount(logic.TotleMoveCount() + 1);
    logic.isMoveCountReduce = true;
}

void Element::Explode(bool grassFlag, int colour) {
    if (exploded) return;
    // The flag is set before any effect runs, so if an effect reaches this piece again, that
    // nested call returns at once.
    exploded = true;
    if (StandByBomb) {
        PoolManager::Ins().DeSpawnEffect(StandByBomb, 0.0f);
        StandByBomb = nullptr;
    }
    KillTweens();
    if (!board) return;
    GameLogicState& logic = board->Logic();
    logic.RemoveNum += 1;
    const DemoConfig& tuning = Tuning();
    // Until the specials' effects are installed, a special that goes off clears only its own cell,
    // so nothing is left on the board that can neither fall nor be matched.
    bool handled = false;
    switch (_type) {
        case ElementType::FlyBomb:
            // The effects are replaceable functions, and handled records whether the one for this
            // kind is installed before it is called. An empty one leaves handled false and leads
            // to the fallback after the switch.
            if ((handled = static_cast<bool>(DealElementTool::FlyRemoveOneTarger)))
                DealElementTool::FlyRemoveOneTarger(*board, _row, _col, tuning.BeeBombNum * logic.BeeLevel, -1, grassFlag);
            break;
        case ElementType::HorizontalBomb:
            if ((handled = static_cast<bool>(DealElementTool::RemoveRow))) DealElementTool::RemoveRow(*board, _row, _col, grassFlag, -1);
            break;
        case ElementType::VerticalBomb:
            if ((handled = static_cast<bool>(DealElementTool::RemoveCol))) DealElementTool::RemoveCol(*board, _row, _col, grassFlag, -1);
            break;
        case ElementType::AreaBomb:
            if ((handled = static_cast<bool>(DealElementTool::RemoveArea)))
                DealElementTool::RemoveArea(*board, _row, _col, tuning.AreaBombNum, grassFlag);
            break;
        case ElementType::ColorBomb: {
            // The board is asked for a colour only when the caller passed -1; any other value is
            // used as given.
            const int c = colour == -1 ? GetHaveElementAndCellTool::GetRandomColorInBoard(*board) : colour;
            if ((handled = static_cast<bool>(DealElementTool::RemoveColor))) DealElementTool::RemoveColor(*board, c, cell(), grassFlag, -1);
            break;
        }
        // Kinds without an effect of their own count as handled, so the fallback does not remove
        // them.
        default: handled = true; break;
    }
    // The cell must still hold this very piece, or the fallback would remove whatever stands there
    // instead.
    if (!handled)
        if (Cell* at = cell(); at && at->element() == this)
            DealElementTool::RemoveElement(*board, at, true, true, grassFlag, tuning.DropdelayTime, nullptr, ElementType::None,
                                           ElementType::None, false);
    if (logic.BombToGold) {
        const host::Vec3 start = WorldPosition();
        host::Vec3 end = GameSceneUIManager::Instance() ? GameSceneUIManager::Instance()->GetGoldEndPos() : host::Vec3{};
        end.z = 0;
        const host::Vec3 d = end - start;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Flight time is distance over speed: from (0, 0, 0) to (3, 4, 0) at speed 10 it is 5 / 10
        // = 0.5 s. A speed of zero or less gives 0 and avoids the division.
        const float time = tuning.CoinFlySpeed > 0 ? distance / tuning.CoinFlySpeed : 0.0f;
        if (UpdateManager* um = UpdateManager::Instance())
            um->AddMessageToLogicUpdate({LogicMessageType::GoldFlyToTarget,
                                         GoldFlyToTargetMessage(start, end, time, ProcessTool::GetCoinNumByBombType(typeCode()),
                                                                board, board->container.get())});
    }
}

// Only color moves on, from 51 to 52 or from 61 to 62, while _type keeps its value here. A second
// call finds 52 or 62 and changes nothing.
void Element::Upgrade() {
    if (color == 51) {
        color = 52;
        Render(RenderMessageType::UpgradeTreasure, this);
    } else if (color == 61) {
        color = 62;
        Render(RenderMessageType::UpgradeNullTreasure, this);
    }
}

// Speed grows by 20 per second of frame time up to moveMaxSpeed: from 8, a frame of 0.05 s gives
// 9.
void Element::SpeedUp(float frameTime) { moveSpeed = std::min(moveSpeed + frameTime * 20.0f, moveMaxSpeed); }

void Element::ResetSpeed() { moveSpeed = Tuning().DropSpeed; }

void Element::KillTweens() {
    for (auto& t : tweens_)
        if (t) t->Kill();
    tweens_.clear();
}

void Element::RunTween(host::TweenPtr t) {
    if (!t) return;
    // Finished tweens are cleared out before the new one is added, so the list does not grow with
    // each move and the new one is not tested itself.
    std::erase_if(tweens_, [](const host::TweenPtr& p) { return !p || !p->IsActive(); });
    tweens_.push_back(t);
    // Without a running engine the tween is kept in the list but not started.
    if (!host::Engine::Running()) return;
    host::Run(t, alive_);
    if (UpdateManager* um = UpdateManager::Instance()) um->AddTweenToList(t);
}

}  // namespace fh
