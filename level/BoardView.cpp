/*
 * Turns a board model into host sprites in one pass per kind: cell backgrounds, border bars, the
 * pieces of each cell from bottom to last layer, then the spawner, portal and jewel marks. Build
 * is the entry point and the other drawing methods rely on the board pointer it stores first.
 * Looks come from a code table plus a picture path, so a piece has a label, colour and shape even
 * without a picture. The view keeps plain pointers to the board and its elements, so the model
 * must stay alive while the view is used. Later model changes show only after another Build.
 */
#include "level/BoardView.h"

#include <algorithm>

#include "core/config/GeneralConfig.h"
#include "host/engine.h"
#include "host/templates.h"
#include "match3/Board.h"
#include "match3/EffectType.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BoardView);

namespace {

// Splits 0xRRGGBB into channels from 0 to 1; bits above the lowest 24 are masked away. For example
// 0x3fae49 gives 63, 174 and 73, so about 0.25, 0.68 and 0.29.
constexpr host::Color Hex(unsigned rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, a};
}

using Shape = host::PlaceholderShape;

// Leaves the picture path empty; LookOf or the caller that builds a border, cell or mark fills it
// in afterwards.
PieceLook Look(std::string label, host::Color color, Shape shape, float size) {
    PieceLook l;
    l.label = std::move(label);
    l.color = color;
    l.shape = shape;
    l.size = size;
    return l;
}

// Exact codes are matched first, then the numbered families by range, and whatever is left shows
// its own number. Every path returns a non-empty label, so an unlisted code is still visible on
// the board.
PieceLook LookByCode(int code) {
    constexpr float piece = 0.66f, full = 0.76f;
    switch (code) {
        case 1: return Look("Grn", Hex(0x3fae49), Shape::Circle, piece);
        case 2: return Look("Blu", Hex(0x2f6fd6), Shape::Circle, piece);
        case 3: return Look("Cyn", Hex(0x2cc6d2), Shape::Circle, piece);
        case 4: return Look("Org", Hex(0xf08a24), Shape::Circle, piece);
        case 5: return Look("Red", Hex(0xd93636), Shape::Circle, piece);
        case 6: return Look("Yel", Hex(0xe0bc12), Shape::Circle, piece);
        case 7: return Look("Pur", Hex(0x8e44c4), Shape::Circle, piece);
        case 10: return Look("Bee", Hex(0xf2b53c), Shape::Diamond, piece);
        case 11: return Look("H", Hex(0xe8e8f0), Shape::Diamond, piece);
        case 12: return Look("V", Hex(0xe8e8f0), Shape::Diamond, piece);
        case 13: return Look("Area", Hex(0xbf4c99), Shape::Diamond, piece);
        case 14: return Look("Color", Hex(0x222222), Shape::Diamond, piece);
        case 15: return Look("VH3", Hex(0xe8e8f0), Shape::Diamond, piece);
        case 16: return Look("Bee2", Hex(0xf2b53c), Shape::Diamond, piece);
        case 21: return Look("Shell", Hex(0xf2c4b0), Shape::RoundBox, piece);
        case 22: return Look("Jewel", Hex(0xa360f2), Shape::Diamond, piece);
        case 23: return Look("Bfly", Hex(0xf28acb), Shape::RoundBox, piece);
        case 24: return Look("Cat", Hex(0xa8bf2f), Shape::RoundBox, piece);
        case 25: return Look("Fish", Hex(0x60b0f2), Shape::RoundBox, piece);
        case 41: return Look("Cloud", Hex(0xf0f0f5), Shape::RoundBox, full);
        case 42: return Look("Dark", Hex(0x4a4a5a), Shape::RoundBox, full);
        case 43: return Look("Dark2", Hex(0x2a2a36), Shape::RoundBox, full);
        case 51:
        case 52: return Look("Chest", Hex(0xc9a040), Shape::Box, piece);
        case 61:
        case 62: return Look("Chest", Hex(0x8a7a5a), Shape::Box, piece);
        case 81: return Look("Pearl", Hex(0xf5eef8), Shape::Circle, piece);
        case 99: return Look("-", Hex(0x444444), Shape::Box, piece);
        case 100: return Look("Ice", Hex(0xa8e4f5), Shape::Box, full);
        case 200: return Look("Ice2", Hex(0x7ccbea), Shape::Box, full);
        case 300: return Look("Ice3", Hex(0x4fa9d6), Shape::Box, full);
        case 301:
        case 302: return Look("Belt", Hex(0x7a7f8a), Shape::Box, full);
        case 303:
        case 304: return Look("Trail", Hex(0xb89a6a), Shape::Box, full);
        case 600: return Look("Grass", Hex(0x6fcf5a), Shape::Box, full);
        case 601:
        case 602: return Look("Grass", Hex(0x6fcf5a), Shape::Box, full);
        case 603: return Look("Bomb?", Hex(0xe8e8f0), Shape::Box, full);
        default: break;
    }
    // The digit is the position within the family: code 33 reads "Box3", and in the next line code
    // 72 reads "Btn2".
    if (code >= 31 && code <= 35) return Look("Box" + std::to_string(code - 30), Hex(0xa06a3a), Shape::Box, full);
    if (code >= 71 && code <= 74) return Look("Btn" + std::to_string(code - 70), Hex(0xd07040), Shape::Circle, piece);
    // Only the thousands count here, as integer division drops the last three digits. Codes from
    // 10000 to 10999 read plain "Bram", 11000 starts "Bram2", and 12500 gives 12 - 9, so "Bram3".
    if (code >= 10000 && code < 20000)
        return Look(code / 1000 == 10 ? "Bram" : "Bram" + std::to_string(code / 1000 - 9), Hex(0x2f6b2a), Shape::Box,
                    full);
    // Same scheme as above with an offset of 19: 20000 reads "Honey" and 22000 reads "Honey3". The
    // alpha below 1 lets a little of the piece underneath show through.
    if (code >= 20000 && code < 30000)
        return Look(code / 1000 == 20 ? "Honey" : "Honey" + std::to_string(code / 1000 - 19), Hex(0xe8a020, 0.92f),
                    Shape::RoundBox, full);
    // Nearly half transparent, so what lies under the vase stays recognisable.
    if (code >= 1000000 && code < 10000000) return Look("Vase", Hex(0x9d3cf2, 0.55f), Shape::RoundBox, full);
    return Look(std::to_string(code), Hex(0x999999), Shape::Box, piece);
}

// Which edges of its cell a border tile runs along (bits: up, down, left, right).
enum Edge : unsigned { Up = 1, Down = 2, Left = 4, Right = 8 };

// Line and half-line tiles give a single bit and corner tiles give two, for example Left | Up is
// 5. The variants of one side share a case because they are all drawn as the same full bar.
unsigned EdgesOf(EffectType t) {
    switch (t) {
        case EffectType::Border_Up_Line:
        case EffectType::Border_Up_Line_N:
        case EffectType::Border_Up_SLine1:
        case EffectType::Border_Up_SLine2:
        case EffectType::Border_Up_SLine1_N:
        case EffectType::Border_Up_SLine2_N: return Up;
        case EffectType::Border_Down_Line:
        case EffectType::Border_Down_Line_N:
        case EffectType::Border_Down_SLine1:
        case EffectType::Border_Down_SLine2:
        case EffectType::Border_Down_SLine1_N:
        case EffectType::Border_Down_SLine2_N: return Down;
        case EffectType::Border_Left_Line:
        case EffectType::Border_Left_Line_N:
        case EffectType::Border_Left_SLine1:
        case EffectType::Border_Left_SLine2:
        case EffectType::Border_Left_SLine1_N:
        case EffectType::Border_Left_SLine2_N: return Left;
        case EffectType::Border_Right_Line:
        case EffectType::Border_Right_Line_n:
        case EffectType::Border_Right_SLine1:
        case EffectType::Border_Right_SLine2:
        case EffectType::Border_Right_SLine1_N:
        case EffectType::Border_Right_SLine2_N: return Right;
        case EffectType::Border_Left_Up_Line:
        case EffectType::Border_Left_Up_Line_N: return Left | Up;
        case EffectType::Border_Right_Up_Line:
        case EffectType::Border_Right_Up_Line_N: return Right | Up;
        case EffectType::Border_Left_Down_Line:
        case EffectType::Border_Left_Down_Line_N: return Left | Down;
        case EffectType::Border_Right_Down_Line:
        case EffectType::Border_Right_Down_Line_N: return Right | Down;
        // Zero means there is no edge to draw, and AddBorder then creates no object at all.
        default: return 0;
    }
}

// Covers the two belt and two trail codes. These are the pieces that take a rotation and scale
// from the board's track tiles and that never get a name tag.
bool IsTrack(int code) { return code >= 301 && code <= 304; }

}  // namespace

// Combines the code table with the picture path. Without a configured asset the path is built from
// the number, so code 301 asks for "Textures/GameElements/301".
PieceLook LookOf(int code) {
    PieceLook l = LookByCode(code);
    // The shipped picture wins once it exists; the placeholder keeps our label and colour.
    if (const SpriteAsset* a = GeneralConfig::ElementPicture(code)) l.picture = a->picture;
    else l.picture = "Textures/GameElements/" + std::to_string(code);
    return l;
}

// Counts all columns, including those with empty cells, and is 0 until Build has run. The fitting
// code takes the 0 as nothing to scale.
float BoardView::Width() const { return board_ ? static_cast<float>(board_->MaxCol) * Board::CellSize : 0.0f; }
float BoardView::Height() const { return board_ ? static_cast<float>(board_->MaxRow) * Board::CellSize : 0.0f; }

// Searches by address, not by row, column or code, and depends on pieces_ and pieceModels_ having
// matching indexes. An element that was not in a cell layer at the last Build gives null.
host::Object* BoardView::ObjectOf(const Element* piece) const {
    for (std::size_t i = 0; i < pieceModels_.size(); ++i)
        if (pieceModels_[i] == piece) return pieces_[i];
    return nullptr;
}

// Creates a square sprite under the given parent. Callers that need a bar or a tag overwrite the
// size afterwards, and they also set the position, which is not touched here.
host::Object& BoardView::AddSprite(host::Object& parent, const std::string& name, const PieceLook& look, int order) {
    host::Object& o = host::Engine::Get().CreateObject(name, &parent);
    auto& s = o.Add<host::Sprite>();
    s.picture = look.picture;
    // An empty label is replaced by one space, the same value used elsewhere here for a sprite
    // that should show no text.
    s.label = look.label.empty() ? std::string(" ") : look.label;
    s.color = look.color;
    s.shape = look.shape;
    s.size = {look.size, look.size};
    s.sortingOrder = order;
    return o;
}

// Draws one piece at its own row and column and records it. Needs board_ to be set, and places the
// object in the local units of the view.
void BoardView::AddPiece(const Element& piece, int order) {
    const Board& b = *board_;
    PieceLook look = LookOf(piece.color);
    host::Object& o = AddSprite(object(), "Piece " + std::to_string(piece.row) + "," + std::to_string(piece.col) +
                                              " " + std::to_string(piece.color),
                                look, order);
    o.SetLocalPosition({b.CellX(piece.col), b.CellY(piece.row), 0});
    // These two pushes belong together: ObjectOf pairs the lists by index, so adding to one alone
    // would return the wrong object for later pieces.
    pieces_.push_back(&o);
    pieceModels_.push_back(&piece);

    if (IsTrack(piece.color)) {
        // Looks up the tile by cell and code to get its direction and mirroring. If nothing
        // matches, the piece keeps its default transform but is still listed as a track.
        for (const Board::TrackTile& t : b.trackTiles)
            if (t.cell && t.cell->row == piece.row && t.cell->col == piece.col && ToInt(t.code) == piece.color) {
                o.SetLocalEulerAngles({0, 0, t.rotation});
                o.SetLocalScale({t.scaleX, t.scaleY, 1});
            }
        tracks_.push_back(&o);
    }
}

// Makes an empty holder at the cell centre and hangs one bar per edge bit on it, so a corner tile
// is one entry in borders_ with two child sprites.
void BoardView::AddBorder(int row, int col, int tile) {
    const unsigned edges = EdgesOf(static_cast<EffectType>(tile));
    if (!edges) return;
    const Board& b = *board_;
    host::Object& o = host::Engine::Get().CreateObject("Border " + std::to_string(row) + "," + std::to_string(col),
                                                       &object());
    o.SetLocalPosition({b.CellX(col), b.CellY(row), 0});
    // Bars are centred on the cell edge and are one thickness longer than the cell. They therefore
    // reach half a thickness past each end, which closes the corner where two bars meet; with
    // length CellSize alone a notch would remain.
    constexpr float half = Board::CellSize * 0.5f, thick = 0.07f;
    PieceLook line = Look(" ", Hex(0xf0dca0), Shape::Box, 1.0f);
    line.picture = "Sprites/Board/Border";
    // Positions are relative to the holder, with y growing upwards, so the Up bar sits at plus
    // half a cell.
    auto bar = [&](const char* name, float x, float y, float w, float h) {
        host::Object& s = AddSprite(o, name, line, BoardSortingOrder::Border);
        s.Get<host::Sprite>()->size = {w, h};
        s.SetLocalPosition({x, y, 0});
    };
    if (edges & Up) bar("Up", 0, half, Board::CellSize + thick, thick);
    if (edges & Down) bar("Down", 0, -half, Board::CellSize + thick, thick);
    if (edges & Left) bar("Left", -half, 0, thick, Board::CellSize + thick);
    if (edges & Right) bar("Right", half, 0, thick, Board::CellSize + thick);
    borders_.push_back(&o);
}

// Rebuilds from scratch: old child objects are destroyed, the lists are emptied, then everything
// is created anew. Object pointers taken from the accessors before this call must not be used
// after it.
void BoardView::Build(const Board& board) {
    for (const auto& child : object().children()) host::Engine::Get().Destroy(*child);
    // Set before any drawing because AddPiece and AddBorder read the board through this member.
    board_ = &board;
    pieces_.clear();
    pieceModels_.clear();
    cells_.clear();
    borders_.clear();
    tracks_.clear();
    markers_.clear();

    for (int row = 0; row < board.MaxRow; ++row)
        for (int col = 0; col < board.MaxCol; ++col) {
            const Cell* cell = board.GetCell(row, col);
            // Empty cells leave a hole in the background, except ports, which are drawn although
            // they are empty.
            if (!cell || (cell->empty && !cell->isPort)) continue;
            // A checkerboard of two tones, ports darker: the grid reads at a glance.
            PieceLook bg = Look(" ", (row + col) % 2 ? Hex(0x5a4d7a) : Hex(0x6a5c8c), Shape::Box, Board::CellSize);
            if (cell->isPort) bg.color = Hex(0x3a3050);
            bg.picture = "Sprites/Board/Cell";
            host::Object& o = AddSprite(object(), "Cell " + std::to_string(row) + "," + std::to_string(col), bg,
                                        BoardSortingOrder::Cell);
            o.SetLocalPosition({board.CellX(col), board.CellY(row), 0});
            cells_.push_back(&o);
        }

    for (const Board::BorderTile& t : board.borderTiles) AddBorder(t.row, t.col, static_cast<int>(t.tile));

    // A second pass over the grid. Unlike the background pass it skips only missing cells, so a
    // piece held by an empty cell is drawn too.
    for (int row = 0; row < board.MaxRow; ++row)
        for (int col = 0; col < board.MaxCol; ++col) {
            const Cell* cell = board.GetCell(row, col);
            if (!cell) continue;
            // A piece in the middle would hide the name of what lies under or over it: that name
            // goes on a tag at the cell's edge instead.
            auto tagged = [&](const Element& piece, int order, float dy) {
                AddPiece(piece, order);
                // Without a middle piece the name is readable on the piece itself, and track tiles
                // go untagged in any case.
                if (!cell->element() || IsTrack(piece.color)) return;
                // The last entry is the object AddPiece has just created.
                host::Object& o = *pieces_.back();
                auto* sprite = o.Get<host::Sprite>();
                PieceLook tag = LookOf(piece.color);
                tag.shape = Shape::Box;
                // Translucent looks, such as the vase at 0.55, get an opaque tag so that the name
                // stays readable.
                tag.color.a = 1.0f;
                sprite->label = " ";
                // A bottom piece's tag has to rise above the middle piece, so it uses 16 over 15
                // instead of 10 + 1. For the last layer 45 + 1 is enough and stays below the marks
                // at 50.
                host::Object& t = AddSprite(o, "Tag", tag, order == BoardSortingOrder::Bottom ? BoardSortingOrder::BottomTag
                                                                                             : order + 1);
                t.Get<host::Sprite>()->label = tag.label;
                t.Get<host::Sprite>()->size = {Board::CellSize * 0.74f, Board::CellSize * 0.3f};
                t.SetLocalPosition({0, dy, 0});
            };
            // The bottom tag goes low and the last layer's tag high. At 0.3 of a cell in height
            // they cover -0.45 to -0.15 and 0.15 to 0.45, so both fit in one cell.
            if (cell->bottomElement) tagged(*cell->bottomElement, BoardSortingOrder::Bottom, -Board::CellSize * 0.3f);
            if (cell->element()) AddPiece(*cell->element(), BoardSortingOrder::Middle);
            if (cell->topElement) AddPiece(*cell->topElement, BoardSortingOrder::Top);
            if (cell->lastElement) tagged(*cell->lastElement, BoardSortingOrder::Last, Board::CellSize * 0.3f);
        }

    // Marks sit as a bar on the cell edge pieces cross: `toward` the flow, or against it.
    auto marker = [&](const Board::Marker& m, const char* label, host::Color color, bool toward) {
        if (!m.cell) return;
        // The cell's path direction as a column and row step. It chooses both the edge the mark
        // sits on and whether the bar lies flat or stands upright.
        const GridStep step = StepOf(m.cell->pathDirection());
        // At 0.42 of a cell from the centre the bar's middle lies just inside the edge at 0.5. A
        // negative sign puts it on the opposite side, where pieces come in.
        const float sign = toward ? 1.0f : -1.0f, edge = Board::CellSize * 0.42f;
        const bool across = step.dCol != 0;  // a side edge: the bar stands upright
        PieceLook look = Look(label, color, Shape::RoundBox, 1.0f);
        // A mark with its own element picture uses that path; the others share one generic
        // picture.
        look.picture = m.picture != ElementType::None ? LookOf(ToInt(m.picture)).picture : "Sprites/Board/Marker";
        host::Object& o = AddSprite(object(), std::string("Marker ") + label, look, BoardSortingOrder::Marker);
        o.Get<host::Sprite>()->size = across ? host::Vec2{0.2f, 0.5f} : host::Vec2{0.5f, 0.2f};
        o.SetLocalPosition({board.CellX(m.cell->col) + sign * edge * static_cast<float>(step.dCol),
                            board.CellY(m.cell->row) + sign * edge * static_cast<float>(step.dRow), 0});
        markers_.push_back(&o);
    };
    for (const Board::Marker& m : board.spawnerMarkers) marker(m, "In", Hex(0xf5f0c0), false);
    // Entrances are marked on the side pieces leave by, exits on the side they arrive from. The
    // null test is needed here because this argument is evaluated before the lambda checks the
    // cell.
    for (const Board::Marker& m : board.portalEffects) marker(m, "Gate", Hex(0x9ff0ff), m.cell && m.cell->isPortalEnter);
    for (const Board::Marker& m : board.jewelTips) marker(m, "Out", Hex(0xd0a0ff), true);
}

}  // namespace fh
