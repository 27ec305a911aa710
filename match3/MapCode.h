#pragma once
// How one decimal cell code of a level map splits into the layers of a cell.
#include <cstdint>
#include <utility>

namespace fh {

enum class MapCellKind {
    NoCell,  // -1: the position is outside the board
    Port,    // other negative codes: an empty cell the border treats as board
    Cell,    // 0 and up: a playable cell
};

struct MapCodeLayers {
    MapCellKind kind = MapCellKind::NoCell;
    // Port cells: the top marker (-2 Row, -3 Col), 0 for none.
    std::int32_t portMarker = 0;
    // Cells: the part of each layer; 0 leaves the layer empty.
    std::int32_t last = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    // 0 asks for a random colour, 99 for no piece.
    std::int32_t middle = 0;
    std::int32_t first = 0;  // doors: authoring only

    bool RandomColour() const { return kind == MapCellKind::Cell && middle == 0; }
    bool operator==(const MapCodeLayers&) const = default;
};

MapCodeLayers SplitMapCode(std::int32_t code);

// Columns and rows a vase covers from its top-left anchor ({1, 1} for any other code).
std::pair<int, int> VaseSize(std::int32_t code);

}  // namespace fh
