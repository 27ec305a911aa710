#include "match3/MapCode.h"

namespace fh {

MapCodeLayers SplitMapCode(std::int32_t code) {
    MapCodeLayers out;
    if (code == -1) return out;
    if (code < 0) {
        out.kind = MapCellKind::Port;
        if (code == -2 || code == -3) out.portMarker = code;
        return out;
    }
    out.kind = MapCellKind::Cell;
    out.middle = code % 100;
    out.bottom = code % 1000 - code % 100;
    out.top = code % 100000 - code % 1000;
    out.last = code % 10000000 - code % 100000;
    out.first = code - code % 10000000;
    return out;
}

}  // namespace fh
