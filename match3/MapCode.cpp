/*
 * Splits a decimal cell code into layer parts that keep their place value, so a cell's parts sum
 * back to its code.
 */
#include "match3/MapCode.h"

namespace fh {

MapCodeLayers SplitMapCode(std::int32_t code) {
    MapCodeLayers out;
    if (code == -1) return out;
    if (code < 0) {
        out.kind = MapCellKind::Port;
        // Any other negative code is still a port, with marker 0.
        if (code == -2 || code == -3) out.portMarker = code;
        return out;
    }
    out.kind = MapCellKind::Cell;
    // For example, 1123405 gives middle 5, bottom 400, top 23000 and last 1100000, which VaseSize
    // takes unscaled.
    out.middle = code % 100;
    out.bottom = code % 1000 - code % 100;
    out.top = code % 100000 - code % 1000;
    out.last = code % 10000000 - code % 100000;
    out.first = code - code % 10000000;
    return out;
}

std::pair<int, int> VaseSize(std::int32_t code) {
    switch (code) {
        case 1000000: return {1, 2};
        case 1100000: return {2, 4};
        case 1200000: return {3, 6};
        case 1300000: return {2, 1};
        case 1400000: return {4, 2};
        case 1500000: return {6, 3};
        default: return {1, 1};
    }
}

}  // namespace fh
