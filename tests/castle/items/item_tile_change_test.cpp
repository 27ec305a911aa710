// A floor restyled tile by tile: how a style swaps the tiles, the preview's pulse, the build with
// its sweep of cell effects that show the new style over a floor that keeps its defaults until the
// end, the builds that would otherwise wait for good, and the long press on a built floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "castle/PickerFixture.h"
#include "castle/items/ItemTileChange.h"
#include "castle/items/TileEffectChangeTexture.h"
#include "core/debug/DebugUtils.h"
#include "host/sprite_mask.h"
#include "host/tilemap.h"

namespace {

using nlohmann::json;

// A 5 x 4 floor on a grid of unit squares; group A's default tile is "a", group B's "b", "x" belongs
// to no group, "." is an empty cell. Row y = 0 first:
//   y0 a a x b x     column 0: four a; column 1: two a; column 2: nothing to change;
//   y1 a . x b a     column 3: three b and an a; column 4: an a and two b.
//   y2 a x x b b
//   y3 a a x a b
constexpr const char* kRows[] = {"aaxbx", "a.xba", "axxbb", "aaxab"};

class FloorTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        host::ForgetLoadedTiles();
        for (const char* t : {"A", "A0", "A1", "A2", "B", "B0", "B1", "B2", "C0", "C1", "C2", "X", "Gone"})
            Write(std::string("Tiles/") + t,
                  json{{"name", t}, {"components", {{{"type", "Sprite"}, {"picture", std::string("Tiles/") + t}}}}}.dump());
        Write("Effects/Cell", R"({"name": "Cell", "components": [
            {"type": "TileEffectChangeTexture", "spriteArray": ["Tile"], "mask": "Mask", "meshRenderer1": ["Dust"]}],
            "children": [
            {"name": "Tile", "components": [{"type": "Sprite", "picture": "Fx/Blank", "sortingOrder": 3,
                                             "maskInteraction": "visibleInside"}]},
            {"name": "Mask", "components": [{"type": "SpriteMask"},
                {"type": "Animator", "defaultState": "open", "clips": [{"name": "open", "length": 0.5}]}]},
            {"name": "Dust", "components": [{"type": "MeshRenderer", "material": {"textures": {"_MainTex": "Fx/Dust"}}}]}]})");
    }
    void TearDown() override {
        fh::DebugUtils::SetSink(nullptr);
        PickerTest::TearDown();
        host::ForgetLoadedTiles();
    }

    static json Group(const std::string& name) {
        return {{"tiles", {"Tiles/" + name, "Tiles/" + name + "0", "Tiles/" + name + "1", "Tiles/" + name + "2"}}};
    }
    static json Pictures(const std::string& name) {
        return {{"changeSprite", {"Fx/" + name + "0", "Fx/" + name + "1", "Fx/" + name + "2"}}};
    }
    // The floor item on the layer "Castle/Hall/Floor/Tiles", its effects at the cells' centres; each
    // group's effects show their own pictures ("Fx/A1" for group A in style 1).
    static json FloorSettings(const json& over = {}) {
        json s = {{"type", "ItemTileChange"},
                  {"tileChangeArray", {Group("A"), Group("B")}},
                  {"isWallPaper", true},
                  {"changeSpriteArray", {Pictures("A"), Pictures("B")}},
                  {"effectCloneArray", {"Effects/Cell", "Effects/Cell"}},
                  {"positionOffset", {0.5, 0.5, 0}},
                  {"grid", "Castle/Hall/Floor"},
                  {"delayTime", 0.5},
                  {"singleEffectWaitTime", 1.0 / 64},
                  {"lineEffectWaitTime", 0.25},
                  {"iconImageArray", {"Icons/F0", "Icons/F1", "Icons/F2"}}};
        if (over.is_object()) s.update(over);
        return s;
    }
    void MakeFloor(const json& over = {}, bool tilesActive = true) {
        json rows = json::array();
        for (const char* r : kRows) rows.push_back(r);
        json item = {{"name", "Restyle"},
                     {"position", {2.5, 2, 0}},
                     {"components", {FloorSettings(over), {{"type", "PressArea"}, {"size", {5, 4}}}}}};
        json tiles = {{"name", "Tiles"},
                      {"active", tilesActive},
                      {"components",
                       {{{"type", "Tilemap"},
                         {"tiles",
                          {{"origin", {0, 0}},
                           {"palette", {{"a", "Tiles/A"}, {"b", "Tiles/B"}, {"x", "Tiles/X"}}},
                           {"rows", rows}}}}}},
                      {"children", {item}}};
        json floor = {{"name", "Floor"}, {"components", {{{"type", "Grid"}}}}, {"children", {tiles}}};
        json hall = {{"name", "Hall"},
                     {"components", {{{"type", "RoomManager"}, {"items", {"Floor/Tiles/Restyle"}}}}},
                     {"children", {floor}}};
        json castle = {{"name", "Castle"},
                       {"components", {{{"type", "CastleManager"}, {"rooms", {"Hall"}}}}},
                       {"children", {hall}}};
        ASSERT_NE(host::InstantiateJson(castle, nullptr, "test"), nullptr);
        Step();
    }
    fh::ItemTileChange& floor() { return *Part("Floor/Tiles/Restyle").Get<fh::ItemTileChange>(); }
    host::Tilemap& map() { return *Part("Floor/Tiles").Get<host::Tilemap>(); }
    // The name of the tile on a cell, without its folder ("A1"); "" for an empty cell.
    std::string At(int x, int y) {
        const host::TilePtr t = map().GetTile({x, y});
        return t ? t->name.substr(t->name.rfind('/') + 1) : "";
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int y = 0; y < 4; ++y) {
            std::string row;
            for (int x = 0; x < 5; ++x) row += (x ? " " : "") + (At(x, y).empty() ? std::string(".") : At(x, y));
            out.push_back(row);
        }
        return out;
    }
    // The effects that show (the closing hides them at once and takes them down over a few frames).
    std::vector<host::Object*> Effects() {
        std::vector<host::Object*> out;
        for (const auto& c : Part("Floor/Tiles/Restyle").children())
            if (!c->DestroyPending() && c->activeSelf()) out.push_back(c.get());
        return out;
    }
    // Plays the floor's build as a cutscene and confirms style `style` in the picker.
    void BuildAndConfirm(int style) {
        PlayBuild(0);
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
        ASSERT_TRUE(Click("Style" + std::to_string(style) + "/Icon"));
        ASSERT_TRUE(Click("Confirm"));
    }

    struct Laid {
        int frame;
        std::string picture;
        int x, y;
    };
    // Steps until the build is reported (at most `seconds`), noting every effect as it is laid.
    std::vector<Laid> SweepUntilReported(double seconds) {
        std::vector<Laid> laid;
        std::map<std::uint64_t, bool> seen;
        for (int f = 0; f < Frames(seconds) && !fh::PlotManager::isPlotFinish; ++f) {
            for (host::Object* e : Effects()) {
                const auto* script = e->Get<fh::TileEffectChangeTexture>();
                if (!script || seen[script->Serial()]) continue;
                seen[script->Serial()] = true;
                const host::Vec3 at = e->position();
                laid.push_back({f, e->Find("Tile")->Get<host::Sprite>()->picture, static_cast<int>(at.x - 0.5f),
                                static_cast<int>(at.y - 0.5f)});
            }
            Step();
        }
        return laid;
    }
};

TEST_F(FloorTest, AStyleSwapsEveryCellShowingAGroupsCurrentTileAndNothingElse) {
    MakeFloor();
    std::vector<std::string> lines;
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    floor().ShowImage(0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A0 A0 X B0 X", "A0 . X B0 A0", "A0 X X B0 B0", "A0 A0 X A0 B0"}));
    EXPECT_EQ(floor().tempSelectIndex, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Show tile 0 Tiles"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cellBounds xMin 0 xMax 5 yMin 0 yMax 4"), lines.end());
    // From style 0 to 2 only the style-0 tiles change: a cell painted with another tile stays.
    map().SetTile({2, 0}, host::LoadTile("Tiles/A1"));
    map().SetTile({0, 0}, host::LoadTile("Tiles/B2"));
    floor().ShowImage(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B2 A2 A1 B2 X", "A2 . X B2 A2", "A2 X X B2 B2", "A2 A2 X A2 B2"}));
    // Back to the defaults: a B2 of its own becomes B as well.
    floor().ShowImage(-1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B A A1 B X", "A . X B A", "A X X B B", "A A X A B"}));
}

TEST_F(FloorTest, OfTwoGroupsShowingTheSameTileTheLaterOnesTileStays) {
    MakeFloor({{"tileChangeArray", {Group("A"), {{"tiles", {"Tiles/A", "Tiles/C0", "Tiles/C1", "Tiles/C2"}}}}}});
    floor().ShowImage(1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C1 C1 X B X", "C1 . X B C1", "C1 X X B B", "C1 C1 X C1 B"}));
    floor().ShowImage(-1);
    EXPECT_EQ(At(0, 0), "A");
}

TEST_F(FloorTest, APreviewSwapsTheTilesAndPulsesTheFloorUntilAStyleIsShown) {
    MakeFloor();
    map().color = host::Color{0.5f, 0.5f, 0.5f, 1};  // greyed, say
    floor().SelectShowImage(1, true);
    EXPECT_EQ(At(0, 0), "A1");
    EXPECT_FLOAT_EQ(map().color.r, 1);
    // White to 0.8 grey in 0.6 s, back in the next 0.6 s, one frame of white, and round again.
    struct Point {
        int frames;
        float shade;
    };
    int stepped = 0;
    for (const Point p : {Point{19, 0.901f}, Point{38, 0.802f}, Point{58, 0.902f}, Point{77, 1.0f}, Point{115, 0.801f}}) {
        Step(p.frames - stepped);
        stepped = p.frames;
        EXPECT_NEAR(map().color.r, p.shade, 2e-3) << p.frames;
        EXPECT_FLOAT_EQ(map().color.r, map().color.b);
        EXPECT_FLOAT_EQ(map().color.a, 1);
    }
    // A second preview leaves one pulse: once a style is shown the floor stays white.
    floor().SelectShowImage(2, true);
    EXPECT_EQ(At(0, 0), "A2");
    Step(Frames(0.3));
    floor().ShowImage(2);
    EXPECT_FLOAT_EQ(map().color.r, 1);
    Step(Frames(0.5));
    EXPECT_FLOAT_EQ(map().color.r, 1);
}

TEST_F(FloorTest, TheSweepLaysGroupAfterGroupColumnByColumnAndPausesOnlyAfterColumnsWithTargets) {
    MakeFloor();
    BuildAndConfirm(1);
    const auto laid = SweepUntilReported(6);
    ASSERT_TRUE(fh::PlotManager::isPlotFinish);
    ASSERT_EQ(laid.size(), 13u);
    // Group A from frame f: column 0 at once, column 1 a quarter second later, column 3 after one
    // more (column 2 holds nothing and takes no time), column 4 after another; one cell a frame,
    // bottom to top. Group B half a second after A: its first three columns hold nothing.
    struct Cell {
        const char* picture;
        int x, y, after;
    };
    const Cell want[] = {{"Fx/A1", 0, 0, 0},  {"Fx/A1", 0, 1, 1},  {"Fx/A1", 0, 2, 2},  {"Fx/A1", 0, 3, 3},
                         {"Fx/A1", 1, 0, 16}, {"Fx/A1", 1, 3, 17}, {"Fx/A1", 3, 3, 32}, {"Fx/B1", 3, 0, 32},
                         {"Fx/B1", 3, 1, 33}, {"Fx/B1", 3, 2, 34}, {"Fx/A1", 4, 1, 48}, {"Fx/B1", 4, 2, 48},
                         {"Fx/B1", 4, 3, 49}};
    const int f = laid[0].frame;
    std::vector<std::tuple<int, std::string, int, int>> got, expected;
    for (const auto& l : laid) got.emplace_back(l.frame - f, l.picture, l.x, l.y);
    for (const auto& w : want) expected.emplace_back(w.after, w.picture, w.x, w.y);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(FloorTest, TheEffectsShowTheChosenStyleWhileTheFloorKeepsItsDefaultsUntilTheClosing) {
    MakeFloor();
    PlayBuild(0);
    ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
    ASSERT_TRUE(Click("Style2/Icon"));
    // The confirm shows the chosen tiles at once; in the next frame the defaults are back.
    picker->ConfirmBtnClick();
    EXPECT_EQ(At(0, 0), "A2");
    Step();
    EXPECT_EQ(At(0, 0), "A");
    ASSERT_TRUE(engine().StepUntil([&] { return Effects().size() >= 6; }, Frames(2)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A A X B X", "A . X B A", "A X X B B", "A A X A B"}));
    host::Object* first = Effects()[0];
    const host::Sprite* tile = first->Find("Tile")->Get<host::Sprite>();
    EXPECT_EQ(tile->picture, "Fx/A2");
    EXPECT_EQ(tile->sortingOrder, 3);
    const auto* mask = first->Find("Mask")->Get<host::SpriteMask>();
    EXPECT_EQ(mask->frontSortingOrder, 3);
    EXPECT_EQ(mask->backSortingOrder, 2);
    EXPECT_EQ(first->position(), (host::Vec3{0.5f, 0.5f, 0}));
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    // Once every effect has played: the effects go, the floor shows the style, the step is over.
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(5)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A2 A2 X B2 X", "A2 . X B2 A2", "A2 X X B2 B2", "A2 A2 X A2 B2"}));
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(floor().isAnimFinish);
    EXPECT_EQ(floor().animFinishCondition, std::vector<bool>(13, true));
    EXPECT_EQ(SavedOnDisk(1), 2);
    // Taken down a few a frame, all of them soon.
    Step(3);
    EXPECT_EQ(Part("Floor/Tiles/Restyle").ChildCount(), 0u);
}

TEST_F(FloorTest, WithoutPicturesOfItsOwnAnEffectTakesTheItemsPictureAndTexture) {
    MakeFloor({{"isWallPaper", false},
               {"changeTextureImageArray1", {"Fx/Slate", "Fx/Marble", "Fx/Clay"}},
               {"changeTextureMeshArray1", {"Fx/DustSlate", "Fx/DustMarble", "Fx/DustClay"}}});
    BuildAndConfirm(1);
    ASSERT_TRUE(engine().StepUntil([&] { return !Effects().empty(); }, Frames(2)));
    host::Object* first = Effects()[0];
    EXPECT_EQ(first->Find("Tile")->Get<host::Sprite>()->picture, "Fx/Marble");
    EXPECT_EQ(first->Find("Dust")->Get<host::MeshRenderer>()->material.mainTexture().picture, "Fx/DustMarble");
}

TEST_F(FloorTest, LinkedGroupsStartOnlyOnceEveryEffectSoFarHasPlayed) {
    MakeFloor({{"isLinkShow", true}});
    BuildAndConfirm(0);
    int lastAReport = -1, firstB = -1;
    for (int f = 0; f < Frames(8) && !fh::PlotManager::isPlotFinish; ++f) {
        bool allA = true, anyA = false;
        for (host::Object* e : Effects()) {
            const std::string picture = e->Find("Tile")->Get<host::Sprite>()->picture;
            if (picture == "Fx/B0" && firstB < 0) firstB = f;
            if (picture == "Fx/A0") {
                anyA = true;
                allA = allA && e->Get<fh::TileEffectChangeTexture>()->isAnimFinishSend;
            }
        }
        if (anyA && allA && lastAReport < 0) lastAReport = f;
        Step();
    }
    ASSERT_TRUE(fh::PlotManager::isPlotFinish);
    ASSERT_GE(lastAReport, 0);
    ASSERT_GE(firstB, 0);
    // In the frame of the last report of group A, or just after.
    EXPECT_GE(firstB, lastAReport);
    EXPECT_LE(firstB, lastAReport + 1);
    EXPECT_EQ(At(3, 0), "B0");
}

TEST_F(FloorTest, WithoutEffectsTheFloorChangesAtTheConfirmAndTheStepIsReportedAtOnce) {
    MakeFloor({{"noEffect", true}});
    BuildAndConfirm(1);
    EXPECT_EQ(At(0, 0), "A1");
    ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, 3));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1 A1 X B1 X", "A1 . X B1 A1", "A1 X X B1 B1", "A1 A1 X A1 B1"}));
    EXPECT_TRUE(Effects().empty());
}

TEST_F(FloorTest, NoBuildWaitsForGood) {
    struct Case {
        const char* what;
        json settings;
        double within;      // seconds after the confirm
        const char* said;   // on stderr, or ""
        bool floorChanges;  // the a and b cells take style 1 at the end
    };
    const json gone = {{"tiles", {"Tiles/Gone", "Tiles/C0", "Tiles/C1", "Tiles/C2"}}};
    const Case cases[] = {
        {"a linked group whose default tile is on no cell",
         {{"isLinkShow", true},
          {"tileChangeArray", {Group("A"), gone, Group("B")}},
          {"changeSpriteArray", {Pictures("A"), Pictures("C"), Pictures("B")}},
          {"effectCloneArray", {"Effects/Cell", "Effects/Cell", "Effects/Cell"}}},
         4, "", true},
        // One group's delay and nothing more.
        {"no group with a cell to change", {{"tileChangeArray", {gone}}}, 0.6, "", false},
        {"an effect copy without its script", {{"effectCloneArray", {"Effects/Plain", "Effects/Plain"}}}, 3,
         "carries no TileEffectChangeTexture", true},
        // Reported at its first cell; the floor still changes once the sweep is over.
        {"no grid", {{"grid", ""}}, 0.1, "without a grid", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFloor(c.settings);
        testing::internal::CaptureStderr();
        BuildAndConfirm(1);
        const bool reported = engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(c.within) + 3);
        const std::string a = c.floorChanges ? "A1" : "A", b = c.floorChanges ? "B1" : "B";
        const bool closed = engine().StepUntil([&] { return At(0, 0) == a && Effects().empty(); }, Frames(4));
        Step(2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(reported);
        EXPECT_TRUE(closed);
        if (*c.said) {
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
        }
        EXPECT_EQ(At(0, 0), a);
        EXPECT_EQ(At(3, 0), b);
        engine().Destroy(*engine().Find("Castle"));
        Step();
    }
}

TEST_F(FloorTest, ABuiltFloorShowsItsStyleWhenTheCastleWakesEvenOnAHiddenLayer) {
    Save(1, 2);
    MakeFloor({}, false);
    EXPECT_TRUE(Part("Floor/Tiles").activeSelf());
    EXPECT_EQ(floor().selectImage, 2);
    EXPECT_EQ(floor().tempSelectIndex, 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A2 A2 X B2 X", "A2 . X B2 A2", "A2 X X B2 B2", "A2 A2 X A2 B2"}));
}

TEST_F(FloorTest, HoldingTheBuiltFloorOpensThePickerAndTheFloorPulsesWhileAStyleIsPreviewed) {
    Save(1, 0);
    MakeFloor();
    HoldOn(Part("Floor/Tiles/Restyle"), 46);
    Step(Frames(0.2));
    ASSERT_TRUE(PanelShows());
    ASSERT_TRUE(Click("Style2/Icon"));
    EXPECT_EQ(At(0, 0), "A2");
    Step(Frames(0.5));
    EXPECT_LT(map().color.r, 0.9f);
    ASSERT_TRUE(Click("Confirm"));
    EXPECT_FLOAT_EQ(map().color.r, 1);
    EXPECT_EQ(SavedOnDisk(1), 2);
    Step(Frames(1));
    EXPECT_TRUE(Effects().empty());
    EXPECT_FLOAT_EQ(map().color.r, 1);
}

}  // namespace
