// Tile maps: a grid's cell layouts, a layer's cells and bounds, tiles named by picture or by
// placeholder template, the rows of a template, and one quad per cell drawn at the layer's order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/render.h"
#include "host/resources.h"
#include "host/templates.h"
#include "host/tilemap.h"

namespace {

using namespace host;

class TilemapTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_tiles_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        oldRoot = Resources::Root();
        Resources::SetRoot(dir.string());
        ForgetLoadedTiles();
        engine().CreateObject("Camera").Add<Camera>();  // 100 pixels a unit, the origin mid-canvas
    }
    void TearDown() override {
        EngineTest::TearDown();
        Resources::SetRoot(oldRoot);
        ForgetLoadedTiles();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& file, const std::string& text) const {
        auto full = dir / file;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    Object* Make(const nlohmann::json& node) { return InstantiateJson(node, nullptr, "test"); }
    // A grid of that layout holding one layer "Layer" with those settings.
    Tilemap& MakeMap(const char* layout, Vec2 cell, nlohmann::json layer = nlohmann::json::object()) {
        layer["type"] = "Tilemap";
        nlohmann::json grid = {{"name", "Grid"},
                               {"components", {{{"type", "Grid"}, {"layout", layout}, {"cellSize", {cell.x, cell.y}}}}},
                               {"children", {{{"name", "Layer"}, {"components", nlohmann::json::array({layer})}}}}};
        Object* o = Make(grid);
        EXPECT_NE(o, nullptr);
        return *o->Find("Layer")->Get<Tilemap>();
    }
    std::vector<DrawCommand> Commands() {
        DrawList list;
        BuildDrawList(engine(), list);
        return list.commands;
    }
    std::filesystem::path dir;
    std::string oldRoot;
};

TEST_F(TilemapTest, RectangleAndIsometricGridsPlaceTheirCells) {
    struct Case {
        const char* layout;
        CellPos cell;
        Vec3 start, centre;
    };
    // Cells of 2 x 1: a rectangle cell (x, y) starts at (2x, y); an isometric one stands on its
    // lowest corner ((x - y) 2 / 2, (x + y) 1 / 2), its centre half a cell higher.
    for (const auto& c : {Case{"rectangle", {0, 0}, {0, 0}, {1, 0.5f}}, Case{"rectangle", {3, -2}, {6, -2}, {7, -1.5f}},
                          Case{"isometric", {0, 0}, {0, 0}, {0, 0.5f}}, Case{"isometric", {3, 1}, {2, 2}, {2, 2.5f}},
                          Case{"isometric", {-1, 2}, {-3, 0.5f}, {-3, 1}}}) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        Tilemap& map = MakeMap(c.layout, {2, 1});
        Grid& grid = *map.grid();
        EXPECT_EQ(grid.CellToLocal(c.cell), c.start);
        EXPECT_EQ(grid.CellCenterLocal(c.cell), c.centre);
        // Through the objects: the grid moved to (10, 20) puts every cell there too.
        grid.object().SetPosition({10, 20, 0});
        EXPECT_EQ(grid.CellToWorld(c.cell), (c.start + Vec3{10, 20, 0}));
        EXPECT_EQ(map.CellCenterWorld(c.cell), (c.centre + Vec3{10, 20, 0}));
        engine().Destroy(grid.object());
        Step();
    }
}

TEST_F(TilemapTest, ALayerKeepsItsTilesAndTheBoundsThatHoldThem) {
    Tilemap& map = MakeMap("rectangle", {1, 1});
    EXPECT_TRUE(map.cellBounds().Empty());
    EXPECT_EQ(map.GetTile({0, 0}), nullptr);
    testing::internal::CaptureStderr();  // neither has a picture or a template here
    const TilePtr stone = LoadTile("Tiles/Stone"), moss = LoadTile("Tiles/Moss");
    testing::internal::GetCapturedStderr();
    map.SetTile({2, -1}, stone);
    map.SetTile({-3, 4}, moss);
    // Lower bounds included, upper ones excluded.
    EXPECT_EQ(map.cellBounds(), (CellBounds{{-3, -1}, {3, 5}}));
    EXPECT_TRUE(map.cellBounds().Contains({-3, -1}));
    EXPECT_TRUE(map.cellBounds().Contains({2, 4}));
    EXPECT_FALSE(map.cellBounds().Contains({3, 0}));
    EXPECT_FALSE(map.cellBounds().Contains({0, 5}));
    EXPECT_EQ(map.GetTile({2, -1}), stone);
    EXPECT_EQ(map.GetTile({0, 0}), nullptr);
    // A tile is the resource it names: loading the name again gives an equal tile.
    EXPECT_EQ(*map.GetTile({2, -1}), *LoadTile("Tiles/Stone"));
    EXPECT_FALSE(*map.GetTile({2, -1}) == *moss);
    // Emptying a cell shrinks the bounds to what is left.
    map.SetTile({-3, 4}, nullptr);
    EXPECT_EQ(map.cellBounds(), (CellBounds{{2, -1}, {3, 0}}));
    EXPECT_EQ(map.TileCount(), 1u);
    EXPECT_EQ(LoadTile(""), nullptr);
}

TEST_F(TilemapTest, ATileIsAPictureOrElseThePlaceholderItsTemplateDescribes) {
    Write("Tiles/Shipped.png", "");  // only its presence counts here
    Write("Tiles/Drawn.json",
          R"({"name": "Drawn", "components": [{"type": "Sprite", "picture": "Art/Drawn", "color": "#ff0000",
              "placeholder": "#808080", "label": "D", "shape": "circle"}]})");
    ForgetLoadedTiles();
    const TilePtr shipped = LoadTile("Tiles/Shipped");
    EXPECT_EQ(shipped->picture, "Tiles/Shipped");
    EXPECT_EQ(shipped->look, Color::White());
    const TilePtr drawn = LoadTile("Tiles/Drawn");
    EXPECT_EQ(drawn->name, "Tiles/Drawn");
    EXPECT_EQ(drawn->picture, "Art/Drawn");
    EXPECT_NEAR(drawn->look.r, 128.0f / 255.0f, 1e-4);  // its fill under its tint
    EXPECT_EQ(drawn->look.g, 0.0f);
    EXPECT_EQ(drawn->label, "D");
    EXPECT_EQ(drawn->shape, PlaceholderShape::Circle);
    testing::internal::CaptureStderr();
    const TilePtr missing = LoadTile("Tiles/Nowhere");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Tiles/Nowhere"), std::string::npos);
    ASSERT_NE(missing, nullptr);  // still drawn, plainly
    EXPECT_EQ(missing->picture, "Tiles/Nowhere");
}

TEST_F(TilemapTest, ATemplateFillsItsRowsFromTheOriginByNameOrByPalette) {
    testing::internal::CaptureStderr();
    Tilemap& map = MakeMap(
        "isometric", {1, 0.5f},
        {{"tiles",
          {{"origin", {-1, 2}},
           {"palette", {{"s", "Tiles/Stone"}, {"m", "Tiles/Moss"}}},
           {"rows", {nlohmann::json::array({"Tiles/Stone", nullptr, "Tiles/Moss"}), "m.s", "sq", 5}}}}});
    const std::string err = testing::internal::GetCapturedStderr();
    // Row 0 at y = 2 from x = -1; row 1 from its string; row 2's unknown key and row 3 reported.
    EXPECT_EQ(map.GetTile({-1, 2})->name, "Tiles/Stone");
    EXPECT_EQ(map.GetTile({0, 2}), nullptr);
    EXPECT_EQ(map.GetTile({1, 2})->name, "Tiles/Moss");
    EXPECT_EQ(map.GetTile({-1, 3})->name, "Tiles/Moss");
    EXPECT_EQ(map.GetTile({0, 3}), nullptr);
    EXPECT_EQ(map.GetTile({1, 3})->name, "Tiles/Stone");
    EXPECT_EQ(map.GetTile({-1, 4})->name, "Tiles/Stone");
    EXPECT_EQ(map.GetTile({0, 4}), nullptr);
    EXPECT_EQ(map.TileCount(), 5u);
    EXPECT_NE(err.find("'q' is not in the palette"), std::string::npos) << err;
    EXPECT_NE(err.find("rows[3]"), std::string::npos) << err;
}

TEST_F(TilemapTest, EveryFilledCellIsOneQuadAtTheLayersOrderInItsTint) {
    Write("Tiles/Stone.json", R"({"name": "Stone", "components": [{"type": "Sprite", "color": "#00ff00"}]})");
    ForgetLoadedTiles();
    using nlohmann::json;
    const json rows = json::array({json::array({"Tiles/Stone", "Tiles/Stone"}), json::array({"Tiles/Stone"})});
    Tilemap& map = MakeMap("isometric", {1, 0.5f},
                           {{"sortingOrder", 5}, {"color", "#808080"}, {"tiles", {{"origin", {0, 0}}, {"rows", rows}}}});
    Make({{"name", "Behind"}, {"components", {{{"type", "Sprite"}, {"picture", "Behind"}, {"sortingOrder", 4}}}}});
    Make({{"name", "Front"}, {"components", {{{"type", "Sprite"}, {"picture", "Front"}, {"sortingOrder", 6}}}}});
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands.front().picture, "Behind");
    EXPECT_EQ(commands.back().picture, "Front");
    // The farthest cell first: (1, 0) and (0, 1) lie behind (0, 0).
    std::vector<Vec2> centres;
    for (std::size_t i = 1; i < 4; ++i) {
        const DrawCommand& d = commands[i];
        EXPECT_EQ(d.shape, PlaceholderShape::Diamond);
        EXPECT_NEAR(d.color.r, 128.0f / 255.0f, 1e-4);  // the layer's tint
        EXPECT_EQ(d.placeholderTint, (Color{0, 1, 0, 1}));  // the tile's own look
        EXPECT_NEAR(d.rect.w, 100, 1e-3);  // a cell: 1 x 0.5 units at 100 pixels a unit
        EXPECT_NEAR(d.rect.h, 50, 1e-3);
        centres.push_back({d.rect.x + d.rect.w / 2, d.rect.y + d.rect.h / 2});
    }
    EXPECT_NEAR(centres[2].x, 360, 1e-3);  // cell (0, 0) last, centred at (0, 0.25)
    EXPECT_NEAR(centres[2].y, 665, 1e-3);
    EXPECT_GT(centres[0].y, centres[2].y);
    EXPECT_GT(centres[1].y, centres[2].y);
    map.color = Color::White();
    EXPECT_EQ(Commands()[1].color, Color::White());
}

TEST_F(TilemapTest, ASpritesPlaceholderLookIsTintedByItsColour) {
    Make({{"name", "S"},
          {"components", {{{"type", "Sprite"}, {"picture", "S"}, {"placeholder", "#ff8000"}, {"color", "#808080"}}}}});
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_NEAR(commands[0].placeholderTint.g, 128.0f / 255.0f, 1e-4);
    EXPECT_NEAR(commands[0].color.r, 128.0f / 255.0f, 1e-4);
}

}  // namespace
