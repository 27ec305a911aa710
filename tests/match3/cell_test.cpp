/*
 * Checks what a single board cell reports about its pieces: blocking, layers, colour, path arrow,
 * refill requests and weight. LoneCell ties one cell to a board that is not built from a map and
 * hangs hand-made pieces on its layers, and the table tests set up a fresh one per row. A piece
 * carries both a colour, which acts as its look, and a kind set by setType; tests change one and
 * leave the other to show which of them a method reads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "BoardBuilders.h"

namespace {

using fh::Board;
using fh::Cell;
using fh::Element;
using fh::ElementLayerType;

// A lone cell with pieces made on demand; the board only lends its weight table and target hooks.
struct LoneCell {
    // Declared first because the cell and the pieces are built from its address. Members are
    // destroyed in reverse order, so the board outlives both.
    Board board;
    Cell cell{&board, 1, 1};
    // Owns the pieces, while the cell's layers get plain pointers. Growing the vector moves the
    // unique_ptrs but not the elements, so a pointer from Make stays valid until the LoneCell
    // ends.
    std::vector<std::unique_ptr<Element>> owned;

    // Look and kind start from the same code, and the piece is not placed yet. A caller may
    // overwrite color afterwards to get a worn look: Top(10000)->color = 9000 leaves the kind at
    // 10000.
    Element* Make(int code, ElementLayerType layer) {
        auto e = std::make_unique<Element>(&board, 1, 1);
        e->color = code;
        e->setType(static_cast<fh::ElementType>(code));
        e->layer = layer;
        owned.push_back(std::move(e));
        return owned.back().get();
    }
    Element* Middle(int code) {
        Element* e = Make(code, ElementLayerType::middleLayer);
        cell.setElement(e);
        return e;
    }
    Element* Top(int code) { return cell.topElement = Make(code, ElementLayerType::topLayer); }
};

TEST(CellTest, BlockedAndTopClear) {
    struct Case {
        std::string name;
        std::function<void(LoneCell&)> setup;
        bool blocked;
        bool topClear;
    };
    // With kind 10000 on top, look 10000 gives topClear false and look 9000 gives true, yet both
    // block, so a worn cover still keeps the cell shut. A removed white cloud frees the cell,
    // while a removed box goes on blocking it. Port marker -2 blocks even with no middle piece
    // under it.
    const std::vector<Case> cases = {
        {"plain colour", [](LoneCell& c) { c.Middle(3); }, false, true},
        {"no piece", [](LoneCell&) {}, false, true},
        {"worn bramble 9000", [](LoneCell& c) { c.Middle(3); c.Top(10000)->color = 9000; }, true, true},
        {"bramble 10000", [](LoneCell& c) { c.Middle(3); c.Top(10000); }, true, false},
        {"honey 20000", [](LoneCell& c) { c.Middle(3); c.Top(20000); }, true, false},
        {"worn honey 19000", [](LoneCell& c) { c.Top(21000)->color = 19000; }, true, true},
        {"port marker", [](LoneCell& c) { c.Top(-2); }, true, false},
        {"removed white cloud", [](LoneCell& c) { c.Middle(41)->removed = true; }, false, true},
        {"white cloud", [](LoneCell& c) { c.Middle(41); }, true, true},
        {"black cloud 43", [](LoneCell& c) { c.Middle(43); }, true, true},
        {"removed box", [](LoneCell& c) { c.Middle(33)->removed = true; }, true, true},
        {"button", [](LoneCell& c) { c.Middle(72); }, true, true},
        {"cat", [](LoneCell& c) { c.Middle(24); }, true, true},
        {"fish", [](LoneCell& c) { c.Middle(25); }, true, true},
        {"butterfly", [](LoneCell& c) { c.Middle(23); }, true, true},
        {"jewel", [](LoneCell& c) { c.Middle(22); }, false, true},
        {"empty position", [](LoneCell& c) { c.cell.empty = true; }, true, true},
        {"blocked by content", [](LoneCell& c) { c.Middle(1); c.cell.isBlocked = true; }, true, true},
    };
    for (const Case& k : cases) {
        LoneCell c;
        k.setup(c);
        EXPECT_EQ(c.cell.Blocked(), k.blocked) << k.name;
        EXPECT_EQ(c.cell.isTopElementClear(), k.topClear) << k.name;
    }
}

TEST(CellTest, LayerTestsReadLooksAndKinds) {
    LoneCell c;
    Element* box = c.Middle(31);
    box->color = 35;  // a look of another stage: look tests follow it, kind tests do not
    EXPECT_TRUE(c.cell.HaveBox());
    EXPECT_TRUE(c.cell.isBox());
    // Now the kind is plain while the colour is still 35, so isBox turns false and HaveBox stays
    // true.
    box->setType(fh::ElementType::Standard_0);
    EXPECT_FALSE(c.cell.isBox());
    EXPECT_TRUE(c.cell.HaveBox());

    LoneCell s;
    s.Middle(21)->removed = true;
    EXPECT_FALSE(s.cell.HaveShell());

    LoneCell t;
    t.Middle(61);
    EXPECT_TRUE(t.cell.HaveTreasure());
    EXPECT_TRUE(t.cell.isTreasure());
    t.cell.bottomElement = t.Make(200, ElementLayerType::bottomLayer);
    t.cell.lastElement = t.Make(1400000, ElementLayerType::lastLayer);
    EXPECT_TRUE(t.cell.HaveIce());
    EXPECT_TRUE(t.cell.HaveVase());
    EXPECT_FALSE(t.cell.HaveHoney());
    t.Top(12000);
    EXPECT_TRUE(t.cell.HaveBramble());
}

TEST(CellTest, GetColorIsZeroWithoutAPlayablePiece) {
    LoneCell c;
    EXPECT_EQ(c.cell.GetColor(), 0);
    c.Middle(4);
    EXPECT_EQ(c.cell.GetColor(), 4);
    c.cell.empty = true;
    EXPECT_EQ(c.cell.GetColor(), 0);
}

TEST(CellTest, PathDirectionTurnsTheArrow) {
    struct Case {
        fh::Direction d;
        float angle;
    };
    for (const Case& k : std::vector<Case>{{fh::Direction::Left, -90.0f},
                                           {fh::Direction::Right, 90.0f},
                                           {fh::Direction::Up, 180.0f},
                                           {fh::Direction::Down, 0.0f}}) {
        LoneCell c;
        // Starts from Up, whose angle is 180, so the 0 wanted for Down must really be written and
        // cannot be a leftover starting value.
        c.cell.setPathDirection(fh::Direction::Up);
        c.cell.setPathDirection(k.d);
        EXPECT_EQ(c.cell.pathDirection(), k.d);
        EXPECT_FLOAT_EQ(c.cell.dirTipRotation, k.angle);
    }
    LoneCell c;
    c.cell.setPathDirection(fh::Direction::Up);
    c.cell.setPathDirection(fh::Direction::Mix);  // only stored
    EXPECT_EQ(c.cell.GetDirection(), fh::Direction::Mix);
    EXPECT_FLOAT_EQ(c.cell.dirTipRotation, 180.0f);
}

TEST(CellTest, ClearingAnActiveCellAsksForARefillEachTime) {
    LoneCell c;
    int requests = 0;
    c.board.onCellEmptied = [&](Cell& cell) {
        EXPECT_EQ(&cell, &c.cell);
        ++requests;
    };
    c.Middle(2);
    EXPECT_EQ(requests, 0);
    c.cell.setElement(nullptr);
    // The cell holds nothing by now, but clearing it again still calls onCellEmptied, which brings
    // the total to 2.
    c.cell.setElement(nullptr);
    EXPECT_EQ(requests, 2);
    c.cell.active = false;
    c.cell.setElement(nullptr);
    EXPECT_EQ(requests, 2);
}

TEST(CellTest, CalWeightAddsTheBeeTargetBonuses) {
    struct Case {
        std::string name;
        std::function<void(LoneCell&, Cell& above)> setup;
        bool grassFlag;
        int want;
    };
    // Bonuses are added to the piece's base weight, 1 for colour 3. Growing grass, a jewel in
    // PreCell, ice in a vase and an open target are worth 150 apiece, giving 151. Honey 22000 adds
    // 15, and the jewel under bramble comes to 300 - 151 + 13 = 162. With no piece the base is 0,
    // which leaves 150 for the vase.
    const std::vector<Case> cases = {
        {"no piece", [](LoneCell&, Cell&) {}, false, 0},
        {"plain colour", [](LoneCell& c, Cell&) { c.Middle(3); }, false, 1},
        {"grass would grow", [](LoneCell& c, Cell&) { c.Middle(3); }, true, 151},
        {"grass already there", [](LoneCell& c, Cell&) { c.Middle(3); c.cell.isHavaGrass = true; }, true, 1},
        {"jewel under bramble", [](LoneCell& c, Cell&) { c.Middle(22); c.Top(10000); }, false, 300 - 151 + 13},
        {"worn bramble adds nothing", [](LoneCell& c, Cell&) { c.Middle(3); c.Top(10000)->color = 9000; }, false, 1},
        {"honey over a colour", [](LoneCell& c, Cell&) { c.Middle(3); c.Top(22000); }, false, 1 + 15},
        {"jewel waits above",
         [](LoneCell& c, Cell& above) {
             c.Middle(3);
             above.setElement(c.Make(22, ElementLayerType::middleLayer));
             c.cell.PreCell = &above;
         },
         false, 151},
        {"vase with ice", [](LoneCell& c, Cell&) {
             c.Middle(3);
             c.cell.isInVase = true;
             c.cell.bottomElement = c.Make(100, ElementLayerType::bottomLayer);
         }, false, 151},
        {"vase with ice and no piece", [](LoneCell& c, Cell&) {
             c.cell.isInVase = true;
             c.cell.bottomElement = c.Make(100, ElementLayerType::bottomLayer);
         }, false, 150},
        {"open target", [](LoneCell& c, Cell&) {
             c.Middle(3);
             board_test::Target(c.board.Logic(), 3, 4);
         }, false, 151},
        {"finished target", [](LoneCell& c, Cell&) {
             c.Middle(3);
             board_test::Target(c.board.Logic(), 3, 0);
         }, false, 1},
        {"code without weight", [](LoneCell& c, Cell&) { c.Middle(81); }, false, -1},
    };
    for (const Case& k : cases) {
        LoneCell c;
        // Lives in the loop body and not in the setup, because PreCell keeps its address until
        // CalWeight has run.
        Cell above(&c.board, 2, 1);
        k.setup(c, above);
        EXPECT_EQ(c.cell.CalWeight(k.grassFlag), k.want) << k.name;
        EXPECT_EQ(c.cell.totalWeight, k.want) << k.name;
    }
}

// Lighter and equal both answer 0, so this is no three-way comparison: 6 against 5 gives 1, and 5
// against 6 gives 0. Code that looks for the heavier cell must test for 1, not for a negative
// value.
TEST(CellTest, CompareToAnswersOneOnlyWhenHeavier) {
    LoneCell a, b;
    a.cell.totalWeight = 5;
    b.cell.totalWeight = 5;
    EXPECT_EQ(a.cell.CompareTo(b.cell), 0);
    a.cell.totalWeight = 6;
    EXPECT_EQ(a.cell.CompareTo(b.cell), 1);
    EXPECT_EQ(b.cell.CompareTo(a.cell), 0);
}

}  // namespace
