/*
 * Checks how one map number is split into layers by its decimal places, so 1213605 becomes
 * 1200000, 13000, 600 and 5. Negative numbers stand for an absent cell or a port. The table
 * compares whole layer structs, and the other two tests cover doors and the choice of a random
 * colour.
 */
#include <gtest/gtest.h>

#include <vector>

#include "match3/ElementType.h"
#include "match3/MapCode.h"

namespace {

using fh::MapCellKind;
using fh::MapCodeLayers;
using fh::SplitMapCode;

// The arguments follow the number's digits from left to right, except `first`, which comes last so
// that codes without a door can leave it out.
MapCodeLayers CellOf(int last, int top, int bottom, int middle, int first = 0) {
    MapCodeLayers l;
    l.kind = MapCellKind::Cell;
    l.last = last;
    l.top = top;
    l.bottom = bottom;
    l.middle = middle;
    l.first = first;
    return l;
}

MapCodeLayers PortOf(int marker) {
    // The layers not set here keep their defaults and are compared too.
    MapCodeLayers l;
    l.kind = MapCellKind::Port;
    l.portMarker = marker;
    return l;
}

TEST(MapCodeTest, SplitsIntoLayers) {
    struct Case {
        int code;
        MapCodeLayers want;
    };
    const std::vector<Case> cases = {
        {1213605, CellOf(1200000, 13000, 600, 5)},  // vase 3x6 under bramble 3, grass, red
        {5, CellOf(0, 0, 0, 5)},
        {0, CellOf(0, 0, 0, 0)},
        {99, CellOf(0, 0, 0, 99)},
        {600, CellOf(0, 0, 600, 0)},
        {10000, CellOf(0, 10000, 0, 0)},
        {24031, CellOf(0, 24000, 0, 31)},
        {1500300, CellOf(1500000, 0, 300, 0)},
        {30000005, CellOf(0, 0, 0, 5, 30000000)},
        {-1, MapCodeLayers{}},
        {-2, PortOf(-2)},
        {-3, PortOf(-3)},
        {-5, PortOf(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SplitMapCode(c.code), c.want);
    }
}

TEST(MapCodeTest, ADoorBuildsWhatTheRestOfTheCodeBuilds) {
    MapCodeLayers withDoor = SplitMapCode(fh::ToInt(fh::ElementType::Door_2) + 5);
    // Clearing the door's own layer must leave exactly what code 5 gives.
    withDoor.first = 0;
    EXPECT_EQ(withDoor, SplitMapCode(5));
}

TEST(MapCodeTest, RandomColourOnlyForPlayableCellsWithoutAFixedPiece) {
    // The colour is random if the cell is playable and the part below 100 is zero, whatever lies
    // in the higher layers.
    EXPECT_TRUE(SplitMapCode(0).RandomColour());
    EXPECT_TRUE(SplitMapCode(600).RandomColour());
    EXPECT_TRUE(SplitMapCode(10000).RandomColour());
    EXPECT_FALSE(SplitMapCode(5).RandomColour());
    EXPECT_FALSE(SplitMapCode(99).RandomColour());
    EXPECT_FALSE(SplitMapCode(-1).RandomColour());
    EXPECT_FALSE(SplitMapCode(-2).RandomColour());
}

}  // namespace
