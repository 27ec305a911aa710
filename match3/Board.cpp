/*
 * Builds a playable grid from a board record, owns its cells and pieces, and keeps the marks that
 * views draw. Creation runs in a fixed order: the window and offsets come first, then the cells,
 * the flow links between them, the pieces, and last the portals, borders, belts and cat paths,
 * which read those links. Raw pointers to cells and pieces are held in many lists, so their
 * lifetime is tied to the two owning vectors. During play, emptied cells ask for refills through
 * delayed callbacks on the update manager. The moving count acts as the gate: when it falls back
 * to zero, one sweep asks again for the cells still unfilled.
 */
#include "match3/Board.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "level/render/RenderManager.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/AreaMoveTool.h"
#include "match3/DropAndMoveTool.h"
#include "match3/ElementGenerator.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/MapCode.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

// Markers and arrows point along the flow.
float FlowRotation(Direction d) {
    // Zero leaves the picture unturned; Down gets it, and so does any direction not named here.
    switch (d) {
        case Direction::Left: return -90.0f;
        case Direction::Right: return 90.0f;
        case Direction::Up: return 180.0f;
        default: return 0.0f;
    }
}

// A portal entrance faces the other way.
float EntranceRotation(Direction d) {
    // Each result lies half a turn from FlowRotation's, for example 90 against -90 for Left and 0
    // against 180 for Up, so the two tables have to change together.
    switch (d) {
        case Direction::Left: return 90.0f;
        case Direction::Right: return -90.0f;
        case Direction::Up: return 0.0f;
        default: return 180.0f;
    }
}

// A kind outside 1 to 6 gives None. Create still adds its marker, which then has a place and a
// rotation but no picture.
ElementType SpawnerPicture(int kind) {
    switch (kind) {
        case 1: return ElementType::CreaterTipJewel;
        case 2: return ElementType::CreaterTipFly;
        case 3: return ElementType::CreaterTipVHBomb;
        case 4: return ElementType::CreaterTipAreaBomb;
        case 5: return ElementType::CreaterTipColor;
        case 6: return ElementType::CreaterTipShell;
        default: return ElementType::None;
    }
}

// Track tile for a cell entered from direction p and left towards d.
struct TileShape {
    // Stays false for a direction pair that has no tile; callers test it before they use the other
    // fields.
    bool present = false;
    bool straight = false;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// One straight and one corner picture cover twelve cases: four straights by rotation, and eight
// turns by rotation plus a mirrored scale. Up then Left is the corner as drawn, and Up then Right
// is the same with scaleX -1. A reversal such as Up then Down, or a direction off the four axes,
// falls through to the absent shape.
TileShape TrackShape(Direction p, Direction d) {
    auto corner = [](float rot, float sx, float sy) { return TileShape{true, false, rot, sx, sy}; };
    auto straight = [](float rot) { return TileShape{true, true, rot, 1.0f, 1.0f}; };
    switch (p) {
        case Direction::Up:
            if (d == Direction::Up) return straight(-90.0f);
            if (d == Direction::Left) return corner(0.0f, 1.0f, 1.0f);
            if (d == Direction::Right) return corner(0.0f, -1.0f, 1.0f);
            break;
        case Direction::Down:
            if (d == Direction::Down) return straight(90.0f);
            if (d == Direction::Left) return corner(0.0f, 1.0f, -1.0f);
            if (d == Direction::Right) return corner(0.0f, -1.0f, -1.0f);
            break;
        case Direction::Left:
            if (d == Direction::Up) return corner(-90.0f, 1.0f, -1.0f);
            if (d == Direction::Down) return corner(90.0f, 1.0f, 1.0f);
            if (d == Direction::Left) return straight(0.0f);
            break;
        case Direction::Right:
            if (d == Direction::Up) return corner(-90.0f, 1.0f, 1.0f);
            if (d == Direction::Down) return corner(-90.0f, -1.0f, 1.0f);
            if (d == Direction::Right) return straight(180.0f);
            break;
        default: break;
    }
    return {};
}

}  // namespace

// The board starts on its own logic state, so `logic` is never null, even before SetLogic is
// called or after it is given null. The ready-match test is set here too, while the other hooks
// start unset.
Board::Board() : RemoveMatchCheck(RemoveMatchTool::HasMatch), ownLogic_(std::make_unique<GameLogicState>()) {
    ownLogic_->WeightDic = PlayGameData::Instance().WeightDic;
    logic = ownLogic_.get();
}
Board::~Board() {
    // Pieces go first; they may still count as moving.
    std::vector<std::unique_ptr<Element>> gone = std::move(pieces_);
    // The pieces die when `gone` leaves scope, before the board's members are torn down. With the
    // back pointer cleared they have no board left to report to.
    for (auto& p : gone) p->board = nullptr;
}

// The returned pointer stays good while the vector grows, because the piece itself lives on the
// heap. It ends with DestroyPiece, Reset or a new Create.
Element* Board::AddPiece(std::unique_ptr<Element> piece) {
    pieces_.push_back(std::move(piece));
    return pieces_.back().get();
}

// The piece leaves the vector first but lives until the function returns, so the list is already
// consistent when its destructor runs. The touch pointers are cleared here because they would
// otherwise dangle. A piece the board does not own is ignored.
void Board::DestroyPiece(Element* piece) {
    auto it = std::find_if(pieces_.begin(), pieces_.end(), [piece](const auto& p) { return p.get() == piece; });
    if (it == pieces_.end()) return;
    std::unique_ptr<Element> gone = std::move(*it);
    pieces_.erase(it);
    gone->destroyed = true;
    if (currentTouchElem == piece) currentTouchElem = nullptr;
    if (currentDragElem == piece) currentDragElem = nullptr;
}

// The cell has to be read before DestroyPiece, since `piece` is gone afterwards. A layer that
// already names another piece is left alone.
void Board::DestroyPieceInCell(Element* piece) {
    if (Cell* at = piece->cell()) {
        if (at->element() == piece) at->setElement(nullptr);
        for (Element** layer : {&at->bottomElement, &at->topElement, &at->lastElement})
            if (*layer == piece) *layer = nullptr;
    }
    DestroyPiece(piece);
}

// Compares addresses and does not read through `piece`. The scan is linear in the number of
// pieces.
bool Board::Owns(const Element* piece) const {
    return std::any_of(pieces_.begin(), pieces_.end(), [piece](const auto& p) { return p.get() == piece; });
}

host::Vec3 Board::ToWorld(host::Vec3 local) const {
    host::Object* c = container.get();
    return c ? c->TransformPoint(local) : local;
}

host::Vec3 Board::ToLocal(host::Vec3 world) const {
    host::Object* c = container.get();
    return c ? c->InverseTransformPoint(world) : world;
}

// The point is taken into the container's space, so the answer stays right while the board is
// scrolled. The touch area is a square reaching 0.39 from the piece's centre, edges included; if
// two pieces hold the point, the one made earlier wins.
Element* Board::PieceAtWorld(host::Vec3 world) const {
    const host::Vec3 local = ToLocal(world);
    const float half = CellSize * 0.5f;
    // Middle pieces only: they are the ones a drag can reach.
    for (const auto& p : pieces_) {
        const Element& e = *p;
        if (e.layer != ElementLayerType::middleLayer || !e.Hittable()) continue;
        if (std::fabs(local.x - e.localPosition.x) <= half && std::fabs(local.y - e.localPosition.y) <= half)
            return p.get();
    }
    return nullptr;
}

// Mix has no single step on the grid, so it is turned away before StepOf is asked.
Cell* Board::GetCellInMaxMap(Direction d, int row, int col) const {
    if (d == Direction::Mix) return nullptr;
    const GridStep s = StepOf(d);
    return GetCell(row + s.dRow, col + s.dCol);
}

int Board::RandomCreateElement() const { return GetHaveElementAndCellTool::RandomCreateElement(*this, nullptr); }

// An installed hook replaces the wait entirely. Otherwise the callback stays registered while it
// returns false and ends with true.
void Board::RequestRefill(Cell& cell) {
    if (onCellEmptied) {
        onCellEmptied(cell);
        return;
    }
    UpdateManager* um = UpdateManager::Instance();
    if (!um) return;  // no frame loop, no refill
    // The cell is looked up again when the wait is over: a rebuild or a reset replaces the cells.
    const int row = cell.row, col = cell.col;
    // Shared, so that copies of the callback count one and the same wait.
    auto waited = std::make_shared<float>(0.0f);
    um->AddUpdateToManager(MakeAction([this, alive = onCellEmptied.boardAlive(), row, col, waited](float dt) {
        // Tested before anything reaches through `this`, which may no longer exist by the time the
        // callback runs.
        if (alive.expired()) return true;
        // The time is tested before it is added, so the drop comes at the second call at the
        // earliest. With frames of 0.016 the sum goes 0, 0.016, 0.032, and the third call asks for
        // the drop.
        if (*waited <= 0.02f) {
            *waited += dt;
            return false;
        }
        if (Cell* c = GetCell(row, col)) DropAndMoveTool::CheckUpDrop(*this, *c);
        return true;
    }));
}

// The sweep is scheduled only by a fall from above zero to zero; writing 0 over 0 sends the
// messages but starts nothing. The stored count is read again after the listeners have run, so one
// that raises it also holds the sweep back.
void Board::setMovingCount(int value) {
    const int before = _MovingCount;
    _MovingCount = std::max(value, 0);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    logic->MovingCountWritten(_MovingCount);
    if (onMovingCountWritten) onMovingCountWritten(_MovingCount);
    if (before > 0 && _MovingCount == 0) ScheduleSettleSweep();
}

void Board::ScheduleSettleSweep() {
    // A cell whose refill request came while every piece that could feed it was busy asks no more;
    // once nothing moves, each such cell asks again, so no hole is left on a still board.
    UpdateManager* um = UpdateManager::Instance();
    // At most one sweep waits at a time. With a refill hook installed there is none, since the
    // hook answers for emptied cells.
    if (!um || sweepPending_ || onCellEmptied) return;
    sweepPending_ = true;
    um->AddUpdateToManager(MakeAction([this, alive = onCellEmptied.boardAlive()](float) {
        if (alive.expired()) return true;
        // Lowered before the early return, or a board that moved again in the meantime could never
        // schedule another sweep.
        sweepPending_ = false;
        // Movement may have started since the sweep was scheduled. It is then dropped, and the
        // next fall to zero schedules a new one.
        if (_MovingCount != 0) return true;
        for (const auto& owned : cells_) {
            Cell& c = *owned;
            if (!c.empty && !c.Blocked() && !c.element() && c.active) DropAndMoveTool::CheckUpDrop(*this, c);
        }
        return true;
    }));
}

bool Board::HasReadyMatch(Element& piece) { return RemoveMatchCheck && RemoveMatchCheck(*this, piece); }

// Shuffles the shared colour list in place and tries each colour once, so the choice is random but
// the search is bounded. If every colour makes a match, the piece keeps the last one tried; with
// an empty list it keeps its own.
void Board::RecolourUntilNoMatch(Element& piece) {
    ProcessTool::ListRandom(colorList);
    for (int colour : colorList) {
        piece.CreateStandard(colour, true);
        if (!HasReadyMatch(piece)) return;
    }
}

Element* Board::MakePiece(std::int32_t code, int row, int col, bool animate) {
    return ElementGenerator::Create(*this, code, row, col, animate, false);
}

// Negative codes mark a cell without a normal piece: -1 is a plain gap, and a lower code is a port
// with a marker. Code 0, or a positive code whose middle part is 0, draws a random colour. The
// other layers are made before the middle piece.
void Board::InitOneElement(int row, int col, std::int32_t code) {
    Cell* cell = GetCell(row, col);
    if (!cell) return;
    cell->board = this;
    cell->row = row;
    cell->col = col;

    const MapCodeLayers layers = SplitMapCode(code);
    int middle = layers.middle;
    if (code >= 1) {
        if (layers.last != 0) cell->lastElement = MakePiece(layers.last, row, col, false);
        if (layers.bottom != 0) {
            MakePiece(layers.bottom, row, col, false);  // a bottom piece takes its cell's layer itself
        }
        if (layers.top != 0) cell->topElement = MakePiece(layers.top, row, col, false);
    }
    if (code == 0 || (code >= 1 && middle == 0)) middle = RandomCreateElement();

    if (code < 0) {
        cell->empty = true;
        if (code != -1) {
            cell->isPort = true;
            // The marker goes into its own list and not into a cell layer, so clearing the cell's
            // layers does not reach it.
            if (Element* marker = MakePiece(code, row, col, false)) portMarkers.push_back(marker);
        }
        return;
    }
    cell->empty = false;
    Element* piece = MakePiece(middle, row, col, false);
    if (piece) cell->setElement(piece);
    // The piece is already set in its cell when the test runs. Colours 1 to 7 written in the
    // record are changed as well as drawn ones, so a ready match in the map data does not survive
    // the build.
    if (piece && middle >= 1 && middle <= 7 && HasReadyMatch(*piece)) RecolourUntilNoMatch(*piece);
}

// Links each path's cells in both directions and gives them their flow. Portals, spawner marks and
// jewel exits read these links, so this has to run before them.
void Board::BuildFlowPaths() {
    for (const Path& path : data.pathList) {
        std::vector<Cell*> cs;
        for (const Pos& p : path.v) {
            // In a record position x is the column and y the row. A cell off the board is left
            // out, which joins its neighbours on the path: with the middle of three missing, the
            // first links straight to the third.
            if (Cell* c = GetCell(p.y, p.x)) cs.push_back(c);
            else DebugUtils::ContentError("boardData", "flow path cell " + std::to_string(p.x) + "," + std::to_string(p.y) + " is off the board");
        }
        const std::size_t n = cs.size();
        for (std::size_t k = 0; k < n; ++k) {
            Cell& c = *cs[k];
            if (k == 0) {
                c.isHead = true;
                HeadCellCollect.push_back(&c);
            }
            if (k == n - 1 && k > 0) c.isTail = true;
            if (k + 1 < n) {
                c.NextCell = cs[k + 1];
                c.setPathDirection(PathDirectionTo(c, *cs[k + 1]));
            } else if (k > 0) {
                // The last cell has no next one to point at, so it carries on in the direction of
                // the cell before it. A path of one cell flows Down and is a head but not a tail.
                c.setPathDirection(cs[k - 1]->pathDirection());
            } else {
                c.setPathDirection(Direction::Down);
            }
        }
        // Runs backwards because the head copies previousDirection from the second cell, which
        // must be set by then.
        for (std::size_t k = n; k-- > 0;) {
            Cell& c = *cs[k];
            if (k == 0) c.isHead = true;
            if (k == n - 1 && k > 0) c.isTail = true;
            if (k >= 1) {
                c.PreCell = cs[k - 1];
                c.previousDirection = PathDirectionTo(c, *cs[k - 1]);
            } else {
                c.previousDirection = n > 1 ? cs[1]->previousDirection : Direction::Down;
            }
        }
    }
}

// Two linked cells that do not touch along an edge are the two ends of a portal. If (2,3) leads to
// (5,7), the first becomes the entrance and the second the exit. A cell that jumps both in and out
// is marked as an entrance only.
void Board::MarkPortals(Cell& cell) {
    const std::string at = std::to_string(cell.row) + "," + std::to_string(cell.col);
    if (!cell.empty && cell.NextCell && !AreOrthogonalNeighbours(cell, *cell.NextCell)) {
        cell.isPortalEnter = true;
        DebugUtils::Log(DebugType::Other, "isPortalEnter " + at);
        // An entrance at the head of its path has no incoming flow to copy, so it keeps its
        // direction and gets no portal effect.
        if (!cell.PreCell) {
            DebugUtils::Log(DebugType::Other, std::to_string(cell.row) + "    " + std::to_string(cell.col));
            return;
        }
        // The direction towards a non-neighbour means nothing; keep the incoming flow.
        cell.setPathDirection(cell.PreCell->pathDirection());
        portalEffects.push_back({&cell, ElementType::None, EntranceRotation(cell.pathDirection())});
    } else if (!cell.empty && cell.PreCell && !AreOrthogonalNeighbours(cell, *cell.PreCell)) {
        cell.isPortalExit = true;
        DebugUtils::Log(DebugType::Other, "isPortalExit " + at);
        portalEffects.push_back({&cell, ElementType::None, FlowRotation(cell.pathDirection())});
    }
}

// Chooses border tiles from which of the eight neighbours are outside, and one cell can receive
// several. Outside means off the grid or an empty cell that is not a port.
void Board::CreateMapBoard(int row, int col) {
    Cell* cell = GetCell(row, col);
    if (!cell) return;
    auto out = [&](Direction d) {
        Cell* n = GetCellInMaxMap(d, row, col);
        return !n || (n->empty && !n->isPort);
    };
    auto place = [&](EffectType t) { borderTiles.push_back({row, col, t}); };
    const bool L = out(Direction::Left), R = out(Direction::Right), U = out(Direction::Up), D = out(Direction::Down);
    const bool LU = out(Direction::LeftUp), RU = out(Direction::RightUp), LD = out(Direction::LeftDown),
               RD = out(Direction::RightDown);

    // A cell inside the board draws outer corners and edges. With all eight neighbours outside it
    // gets exactly four corner tiles; with only the upper three outside it gets the single
    // Border_Up_Line.
    if (!cell->empty || cell->isPort) {
        if (U && L && LU) {
            place(EffectType::Border_Left_Up_Line);
            if (!R && RU) place(EffectType::Border_Up_SLine2);
        }
        if (U && R && RU) {
            place(EffectType::Border_Right_Up_Line);
            if (!L && LU) place(EffectType::Border_Up_SLine1);
        }
        if (D && L && LD) {
            place(EffectType::Border_Left_Down_Line);
            if (!R && RD) place(EffectType::Border_Down_SLine1);
        }
        if (D && R && RD) {
            place(EffectType::Border_Right_Down_Line);
            if (!L && LD) place(EffectType::Border_Down_SLine2);
        }
        // With the left side open and just one of up and down open, the corner covers one end and
        // a short piece the other. If both are open the two corners suffice, and if neither is,
        // the full line below applies.
        if (L && (U != D)) {
            if (U && LD) place(EffectType::Border_Left_SLine2);
            else if (D && LU) place(EffectType::Border_Left_SLine1);
        } else if (L && !U && !D) {
            if (LU && LD) place(EffectType::Border_Left_Line);
        }
        if (R && (U != D)) {
            if (U && RD) place(EffectType::Border_Right_SLine2);
            else if (D && RU) place(EffectType::Border_Right_SLine1);
        } else if (R && !U && !D) {
            if (RU && RD) place(EffectType::Border_Right_Line);
        }
        if (!L && !R && U && LU && RU) place(EffectType::Border_Up_Line);
        if (!L && !R && D && LD && RD) place(EffectType::Border_Down_Line);
        return;
    }

    // An empty cell draws the inner corners, one where two touching sides are both inside. A gap
    // with eight inside neighbours gets the four corners and nothing more.
    if (!U && !L) {
        place(EffectType::Border_Left_Up_Line_N);
        if (!RU && R) place(EffectType::Border_Up_SLine2_N);
        if (D && !LD) place(EffectType::Border_Left_SLine1_N);
    }
    if (!U && !R) {
        place(EffectType::Border_Right_Up_Line_N);
        if (!LU && L) place(EffectType::Border_Up_SLine1_N);
        if (D && !RD) place(EffectType::Border_Right_SLine2_N);
    }
    if (!L && !D) {
        place(EffectType::Border_Left_Down_Line_N);
        if (!RD && R) place(EffectType::Border_Down_SLine1_N);
        if (U && !LU) place(EffectType::Border_Left_SLine2_N);
    }
    if (!D && !R) {
        place(EffectType::Border_Right_Down_Line_N);
        if (!LD && L) place(EffectType::Border_Down_SLine2_N);
        if (U && !RU) place(EffectType::Border_Right_SLine1_N);
    }
}

void Board::BuildConveyors() {
    if (!data.transporterPathList) return;
    const auto& list = *data.transporterPathList;
    // Each belt gets an entry under its index even when none of its cells are on the board, and
    // the materials share that index.
    for (std::size_t k = 0; k < list.size(); ++k) transporterCellDic[static_cast<int>(k)] = {};
    transMatList.assign(list.size(), host::Material{});
    for (host::Material& m : transMatList) m.name = "Belt";
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::vector<Cell*> cs;
        for (const Pos& p : list[k].v)
            if (Cell* c = GetCell(p.y, p.x)) cs.push_back(c);
        const std::size_t n = cs.size();
        bool straight = true;
        for (std::size_t j = 0; j < n; ++j) {
            Cell& c = *cs[j];
            transporterCellDic[static_cast<int>(k)].push_back(&c);
            if (j == 0) c.isTransHead = true;
            if (j == n - 1 && j > 0) c.isTransTail = true;
            // The links form a ring: the last cell leads to the first and the first follows the
            // last. A belt of one cell is its own neighbour on both sides.
            c.TransNextCell = cs[(j + 1) % n];
            c.TransPreCell = j == 0 ? cs[n - 1] : cs[j - 1];
            c.transPathDirection = PathDirectionTo(c, *c.TransNextCell);
            // The previous cell's direction is known here because cells are visited in order. The
            // head is left out since its predecessor, the last cell, is not set yet, and the tail
            // since its direction is the one back to the head.
            if (!c.isTransHead && !c.isTransTail && c.transPathDirection != c.TransPreCell->transPathDirection) {
                DebugUtils::Log(DebugType::Other, std::to_string(static_cast<int>(c.transPathDirection)) + "   " +
                                                      std::to_string(static_cast<int>(c.TransPreCell->transPathDirection)) +
                                                      " " + std::to_string(j));
                straight = false;
            }
        }
        // A second pass, because the head's incoming direction comes from the tail, which the
        // first pass sets last. One bend among the inner cells turns animation off for every tile
        // of the belt.
        for (Cell* c : cs) {
            if (c->empty) continue;
            c->transPrePathDirection = c->TransPreCell->transPathDirection;
            const TileShape s = TrackShape(c->transPrePathDirection, c->transPathDirection);
            if (!s.present) continue;
            const ElementType code = s.straight ? ElementType::TransporterBian : ElementType::TransporterJiao;
            if (Element* tile = MakePiece(ToInt(code), c->row, c->col, straight)) {
                c->bottomElement = tile;
                trackTiles.push_back({c, code, s.rotation, s.scaleX, s.scaleY, straight, static_cast<int>(k)});
            }
        }
    }
}

void Board::BuildCatPaths() {
    if (!data.catPathList) return;
    const auto& list = *data.catPathList;
    for (std::size_t k = 0; k < list.size(); ++k) catCellDic[static_cast<int>(k)] = {};
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::vector<Cell*> cs;
        for (const Pos& p : list[k].v)
            if (Cell* c = GetCell(p.y, p.x)) cs.push_back(c);
        const std::size_t n = cs.size();
        // Turns the cell's piece into `who`, making one first if the cell has none. An empty cell
        // gives null, so a path starting on one has no entry in FishCellDic.
        auto becomes = [&](Cell& c, ElementType who) -> Element* {
            if (c.empty) return nullptr;
            if (!c.element()) {
                if (Element* e = MakePiece(ToInt(who), c.row, c.col, false)) c.setElement(e);
            }
            Element* e = c.element();
            if (e) e->CreateStandard(ToInt(who), false);
            return e;
        };
        for (std::size_t j = 0; j < n; ++j) {
            Cell& c = *cs[j];
            catCellDic[static_cast<int>(k)].push_back(&c);
            if (j == 0) {
                c.isCatHead = true;
                if (Element* fish = becomes(c, ElementType::Fish)) FishCellDic[static_cast<int>(k)] = fish;
            }
            if (j == n - 1 && j > 0) {
                c.isCatTail = true;
                becomes(c, ElementType::Cat);
            }
            c.CatNextCell = cs[(j + 1) % n];
            c.CatPreCell = j == 0 ? cs[n - 1] : cs[j - 1];
            c.catPathDirection = PathDirectionTo(c, *c.CatNextCell);
        }
        // No track under the cat.
        for (std::size_t j = 0; j + 1 < n; ++j) {
            Cell* c = cs[j];
            if (c->empty) continue;
            c->catPrePathDirection = c->CatPreCell->catPathDirection;
            const TileShape s = TrackShape(c->catPrePathDirection, c->catPathDirection);
            if (!s.present) continue;
            const ElementType code = s.straight ? ElementType::CatBian : ElementType::CatJiao;
            if (Element* tile = MakePiece(ToInt(code), c->row, c->col, true)) {
                c->bottomElement = tile;
                trackTiles.push_back({c, code, s.rotation, s.scaleX, s.scaleY, true});
            }
        }
    }
}

bool Board::Create(const LevelData& level, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= level.boardData.size()) {
        DebugUtils::LogErrorAlways(DebugType::Other, "no board record " + std::to_string(index));
        return false;
    }
    if (!logic->probabilityList) logic->probabilityList = level.probabilityList;
    return Create(level.boardData[static_cast<std::size_t>(index)]);
}

bool Board::Create(const BoardData& record) {
    data = record;
    if (data.areaList.empty()) {
        DebugUtils::LogError(DebugType::Other, "没有区域信息！");
        return false;
    }
    // The map is read later as row * width + col, so its size must match exactly or that index
    // could run past the end.
    if (data.width <= 0 || data.height <= 0 ||
        data.map.size() != static_cast<std::size_t>(data.width) * static_cast<std::size_t>(data.height)) {
        DebugUtils::ContentError("boardData", "the map does not fit the board's width and height");
        return false;
    }
    AreaPosDic = AreaMoveTool::InitAreaPos(*this);
    MaxCol = data.width;
    MaxRow = data.height;

    colorList.clear();
    // A colour's number is its place in the weights plus one: weights 10, 0, 5 leave colours 1 and
    // 3.
    for (std::size_t i = 0; i < logic->probabilityList.size(); ++i)
        if (logic->probabilityList[i] != 0) colorList.push_back(static_cast<int>(i) + 1);

    // A new board stands at its last area; play starts in the current one.
    AreaMoveTool::SetAnchorPointByInit(*this, static_cast<int>(data.areaList.size()) - 1, false);
    // An area number past the end is held to the last area, so 5 with three areas reads area 2.
    // The call above set the window to the last area; these lines replace the window and leave the
    // container where it is.
    const Area& area = data.areaList[std::min<std::size_t>(static_cast<std::size_t>(currArea), data.areaList.size() - 1)];
    levelColStart = area.start.x;
    levelColEnd = area.end.x;
    // The record's end holds the lower row and its start the upper, so the two are exchanged to
    // let loops count from levelRowStart up to levelRowEnd.
    levelRowStart = area.end.y;
    levelRowEnd = area.start.y;

    // Puts the middle of the grid at the container's origin. With 11 columns offsetx is -4.29 +
    // 0.39 = -3.9, so column 5 has its centre at x = 0.
    offsetx = -static_cast<float>(MaxCol) * CellSize * 0.5f + CellSize * 0.5f;
    offsety = -static_cast<float>(MaxRow) * CellSize * 0.5f + CellSize * 0.5f;
    cells_.clear();
    pieces_.clear();
    // The fill order has to match GetCell's index: in a grid 11 wide, row 2 and column 3 is entry
    // 25.
    for (int row = 0; row < MaxRow; ++row)
        for (int col = 0; col < MaxCol; ++col) cells_.push_back(std::make_unique<Cell>(this, row, col));

    BuildFlowPaths();

    for (const Creater& c : data.createrList) {
        Cell* cell = GetCell(c.p.y, c.p.x);
        if (!cell) continue;
        spawnerMarkers.push_back({cell, SpawnerPicture(c.index), FlowRotation(cell->pathDirection())});
    }

    // Fixed pieces first, so each random colour can avoid a ready match with all of them.
    auto codeAt = [&](int row, int col) { return data.map[static_cast<std::size_t>(row * MaxCol + col)]; };
    for (int row = 0; row < MaxRow; ++row)
        for (int col = 0; col < MaxCol; ++col) {
            const std::int32_t n = codeAt(row, col);
            if (n >= 0) ++logic->totalNumBeGrass;
            // This test and the one in the next pass are exact opposites, so each cell is set up
            // once. Code 305 is handled here, while 0 and 300 wait for the second pass.
            if (n != 0 && n % 100 != 0) InitOneElement(row, col, n);
        }
    for (int row = 0; row < MaxRow; ++row)
        for (int col = 0; col < MaxCol; ++col) {
            const std::int32_t n = codeAt(row, col);
            if (n == 0 || n % 100 == 0) InitOneElement(row, col, n);
        }

    if (ProcessTool::ElementInTargetState(*logic, ToInt(ElementType::Jewel))) {
        for (const auto& c : cells_)
            if (c->isTail) jewelTips.push_back({c.get(), ElementType::None, FlowRotation(c->pathDirection())});
    }

    // The dead-board test once for the whole grid: the per-cell pass below moves no piece.
    if (IsRefeshElementByInit) IsRefeshElementByInit(*this);
    for (const auto& owned : cells_) {
        Cell& cell = *owned;
        MarkPortals(cell);
        CreateMapBoard(cell.row, cell.col);
        if (!cell.Blocked() && !cell.element()) cell.setElement(nullptr);
    }

    BuildConveyors();
    BuildCatPaths();
    // The level interface's tools follow the board being played.
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->ShowItem();
    return true;
}

// Both bounds are clipped to the grid, since a window may reach past it. Pieces without a colour,
// blocked cells and cells holding a jewel, shell or treasure keep what they have.
void Board::RefreshBoard() {
    for (int row = std::max(levelRowStart, 0); row <= std::min(levelRowEnd, MaxRow - 1); ++row)
        for (int col = std::max(levelColStart, 0); col <= std::min(levelColEnd, MaxCol - 1); ++col) {
            Cell* cell = GetCell(row, col);
            Element* piece = cell ? cell->element() : nullptr;
            if (!piece || piece->color <= 0 || cell->Blocked()) continue;
            if (cell->HaveJewel() || cell->HaveShell() || cell->HaveTreasure()) continue;
            RecolourUntilNoMatch(*piece);
        }
}

// Does nothing when the window has no normal cell. GetNormalCellList has to return cells that hold
// a piece, because the piece is used without a test. The message to the renderer is sent only when
// there is one; the piece changes either way.
void Board::RandomOneCellToCreateCustomElement(ElementType type) {
    std::vector<Cell*> normal = GetHaveElementAndCellTool::GetNormalCellList(*this);
    if (normal.empty()) return;
    ProcessTool::ListRandom(normal);
    Cell* cell = normal.back();
    cell->element()->CreateBomb(type, false, false, true, true, false);
    if (RenderManager* rm = RenderManager::Instance())
        rm->AddMessageToRenderList({RenderMessageType::CreateOneElementByDrop, ToWorld(ProcessTool::GetPosition(*this, cell->row, cell->col))});
}

// The record, the container and the area positions are kept, so the board has no cells until the
// next Create. The lists below hold raw pointers into the cells and pieces just freed, so a new
// list of that kind has to be cleared here too.
void Board::Reset() {
    currArea = 0;
    moveStep = 0;
    // Cells go with their pieces: both hang under the container.
    for (auto& p : pieces_) p->destroyed = true;
    pieces_.clear();
    cells_.clear();
    currentTouchElem = currentDragElem = nullptr;
    // What was made from the cells goes with them; the next build makes it anew.
    borderTiles.clear();
    spawnerMarkers.clear();
    portalEffects.clear();
    jewelTips.clear();
    trackTiles.clear();
    portMarkers.clear();
    HeadCellCollect.clear();
    FishCellDic.clear();
    transporterCellDic.clear();
    catCellDic.clear();
    transMatList.clear();
}

}  // namespace fh
