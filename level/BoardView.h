#pragma once
// Draws one board model: cell backgrounds, the pieces of every layer, border tiles, tracks and the
// spawner and portal marks, as sprites under the board's own object. It only reads the model.
#include <string>
#include <vector>

#include "host/components.h"
#include "host/object.h"

namespace fh {

class Board;
class Element;

// How a piece code is drawn while its picture is not shipped.
struct PieceLook {
    std::string picture;  // resource path without extension
    std::string label;
    host::Color color = host::Color::White();
    host::PlaceholderShape shape = host::PlaceholderShape::RoundBox;
    float size = 0.68f;  // world units at scale 1
};
PieceLook LookOf(int code);

// Sorting orders of the board's sprites; each layer of pieces stays above the one below it.
struct BoardSortingOrder {
    static constexpr int Cell = 1;
    static constexpr int Border = 5;
    static constexpr int Bottom = 10;
    static constexpr int Middle = 15;
    static constexpr int BottomTag = 16;  // the name of a bottom piece that lies under a middle one
    static constexpr int Top = 35;
    static constexpr int Last = 45;
    static constexpr int Marker = 50;
};

class BoardView : public host::Behaviour {
public:
    // Replaces whatever this view showed with the current state of `board`.
    void Build(const Board& board);

    const Board* board() const { return board_; }
    // One object per piece in a cell layer, in build order. A piece whose name would be hidden by the
    // middle piece carries it on a child "Tag" instead of its own sprite.
    const std::vector<host::Object*>& pieceObjects() const { return pieces_; }
    const std::vector<host::Object*>& cellObjects() const { return cells_; }
    const std::vector<host::Object*>& borderObjects() const { return borders_; }
    // The bottom pieces that are conveyor or cat-path tiles.
    const std::vector<host::Object*>& trackObjects() const { return tracks_; }
    const std::vector<host::Object*>& markerObjects() const { return markers_; }
    // The piece object drawn for `piece`, if any.
    host::Object* ObjectOf(const Element* piece) const;

    // Width and height of the whole grid in the board's local units.
    float Width() const;
    float Height() const;

private:
    host::Object& AddSprite(host::Object& parent, const std::string& name, const PieceLook& look, int order);
    void AddPiece(const Element& piece, int order);
    void AddBorder(int row, int col, int tile);

    const Board* board_ = nullptr;
    std::vector<host::Object*> pieces_;
    std::vector<const Element*> pieceModels_;
    std::vector<host::Object*> cells_;
    std::vector<host::Object*> borders_;
    std::vector<host::Object*> tracks_;
    std::vector<host::Object*> markers_;
};

}  // namespace fh
