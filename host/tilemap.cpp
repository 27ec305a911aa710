/*
 * Places tiles on integer cells and turns cells into positions. Tilemap::Configure reads rows of
 * names, has LoadTile resolve each to a shared tile and stores it through SetTile, which also
 * keeps the bounds of the filled cells current. The layout arithmetic sits in two free functions
 * used by grids and layers alike, so a layer without a grid goes through the same formulas with 1
 * x 1 rectangles. A layer looks its grid up at each call and keeps no pointer to it. Loaded tiles
 * stay in one shared cache until ForgetLoadedTiles empties it.
 */
#include "host/tilemap.h"

#include <algorithm>
#include <iostream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "host/resources.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(Grid);
HOST_REGISTER_BEHAVIOUR(Tilemap);

// A function-local static is built at first use, so a call from another static initialiser still
// finds a constructed map.
static std::unordered_map<std::string, TilePtr>& LoadedTiles() {
    static std::unordered_map<std::string, TilePtr> tiles;
    return tiles;
}

// Drops the cache's shares alone: a layer that holds a tile keeps it. A later LoadTile of that
// name makes a new object, equal to the old one by name but not by pointer.
void ForgetLoadedTiles() { LoadedTiles().clear(); }

TilePtr LoadTile(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& cache = LoadedTiles();
    // Names that resolved to nothing are cached too, so their warning is printed once and not for
    // each cell.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto tile = std::make_shared<Tile>();
    tile->name = name;
    tile->picture = name;
    // A PNG wins over a template of the same name: the template is then not read and the look
    // stays white.
    if (!Resources::LocateWith(name, ".png")) {
        const nlohmann::json* sprite = nullptr;
        // Declared outside the branch because sprite points into this document and is read further
        // down.
        std::optional<nlohmann::json> doc;
        if (Resources::Exists(name)) doc = Resources::LoadJson(name);  // a malformed one is reported
        if (doc) sprite = FirstSpriteSettings(*doc);
        if (sprite) {
            tile->picture = SettingOr(*sprite, "picture", name);
            tile->look = JsonColor(*sprite, "color", Color::White()) * JsonColor(*sprite, "placeholder", Color::White());
            tile->label = SettingOr(*sprite, "label", tile->label);
            // Left unset without the key, so that the grid's cell shape applies; an unknown shape
            // name gives a box.
            if (sprite->contains("shape")) tile->shape = JsonShape(*sprite, "shape", PlaceholderShape::Box);
        } else {
            std::cerr << "tile \"" << name << "\": no picture and no template with a Sprite; drawn plain\n";
        }
    }
    cache.emplace(name, tile);
    return tile;
}

// Current values serve as fallbacks, so a missing cellSize changes nothing. An unknown layout is
// logged and the present one kept.
void Grid::Configure(const nlohmann::json& s) {
    cellSize = JsonVec2(s, "cellSize", cellSize);
    const std::string l = SettingOr(s, "layout", "rectangle");
    if (l == "isometric") layout = Layout::Isometric;
    else if (l == "rectangle") layout = Layout::Rectangle;
    else std::cerr << "template: " << object().Path() << ": Grid.layout \"" << l << "\" is not rectangle or isometric\n";
}

// With 2 x 1 cells, cell (3, 1) starts at (6, 1) in a rectangle grid and at ((3 - 1) * 2 / 2, (3 +
// 1) * 1 / 2) = (2, 2) in an isometric one.
static Vec3 CellStart(Grid::Layout layout, Vec2 size, CellPos c) {
    const auto x = static_cast<float>(c.x), y = static_cast<float>(c.y);
    if (layout == Grid::Layout::Isometric) return {(x - y) * size.x / 2, (x + y) * size.y / 2, 0};
    return {x * size.x, y * size.y, 0};
}

// An isometric cell starts at its lowest corner, so its centre lies straight above, by half the
// height: (2, 2) becomes (2, 2.5) for a 2 x 1 cell. A rectangle's centre is half a cell away on
// both axes.
static Vec3 CellCenter(Grid::Layout layout, Vec2 size, CellPos c) {
    const Vec3 p = CellStart(layout, size, c);
    if (layout == Grid::Layout::Isometric) return {p.x, p.y + size.y / 2, 0};
    return {p.x + size.x / 2, p.y + size.y / 2, 0};
}

Vec3 Grid::CellToLocal(CellPos c) const { return CellStart(layout, cellSize, c); }
Vec3 Grid::CellCenterLocal(CellPos c) const { return CellCenter(layout, cellSize, c); }

void Tilemap::Configure(const nlohmann::json& s) {
    Renderer::Configure(s);
    color = JsonColor(s, "color", color);
    auto t = s.find("tiles");
    if (t == s.end() || t->is_null()) return;
    const std::string where = "template: " + object().Path() + ": Tilemap.tiles";
    if (!t->is_object()) {
        std::cerr << where << ": an object with \"origin\" and \"rows\" is expected\n";
        return;
    }
    const Vec2 origin = JsonVec2(*t, "origin", {0, 0});
    // The cast cuts towards zero: 1.9 gives 1 and -0.5 gives 0.
    const auto ox = static_cast<int>(origin.x), oy = static_cast<int>(origin.y);
    auto rows = t->find("rows");
    if (rows == t->end() || !rows->is_array()) {
        std::cerr << where << ".rows: a list of rows is expected\n";
        return;
    }
    // A palette lets rows be strings, one character a cell.
    std::map<char, std::string> palette;
    if (auto p = t->find("palette"); p != t->end() && p->is_object()) {
        for (const auto& [key, name] : p->items()) {
            // The size counts bytes, so a character that takes several bytes in UTF-8 is refused
            // as a key.
            if (key.size() == 1 && name.is_string()) palette[key[0]] = name.get<std::string>();
            else std::cerr << where << ".palette: \"" << key << "\" must be one character naming a tile\n";
        }
    }
    // With origin (-2, 3), entry 4 of row 1 fills cell (2, 4). An empty name leaves the cell as it
    // was.
    auto place = [&](std::size_t k, std::size_t i, const std::string& name) {
        if (!name.empty()) SetTile({ox + static_cast<int>(i), oy + static_cast<int>(k)}, LoadTile(name));
    };
    for (std::size_t k = 0; k < rows->size(); ++k) {
        const auto& row = (*rows)[k];
        if (row.is_string()) {
            const std::string text = row.get<std::string>();
            for (std::size_t i = 0; i < text.size(); ++i) {
                // Tested before the palette, so a palette entry for a space or a dot has no
                // effect.
                if (text[i] == ' ' || text[i] == '.') continue;
                auto it = palette.find(text[i]);
                if (it == palette.end()) std::cerr << where << ".rows[" << k << "]: '" << text[i] << "' is not in the palette\n";
                else place(k, i, it->second);
            }
            continue;
        }
        if (!row.is_array()) {
            std::cerr << where << ".rows[" << k << "]: a list of tile names or a string of palette keys is expected\n";
            continue;
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto& e = row[i];
            if (e.is_null()) continue;
            if (!e.is_string()) {
                std::cerr << where << ".rows[" << k << "][" << i << "]: a tile name or null is expected\n";
                continue;
            }
            place(k, i, e.get<std::string>());
        }
    }
}

void Tilemap::OnWake() {
    if (!grid()) std::cerr << "template: " << object().Path() << ": a Tilemap without a Grid above it\n";
}

Grid* Tilemap::grid() const { return object().GetInParent<Grid>(); }

TilePtr Tilemap::GetTile(CellPos cell) const {
    auto it = tiles_.find(cell);
    return it == tiles_.end() ? nullptr : it->second;
}

void Tilemap::SetTile(CellPos cell, TilePtr tile) {
    // Restyles replace whole floors cell by cell: only a cell filled or emptied can move the bounds,
    // and only an emptied one on the edge needs them taken again.
    if (tile) {
        // The second member is true for a new key alone; a replaced tile leaves the bounds as they
        // are.
        const bool added = tiles_.insert_or_assign(cell, std::move(tile)).second;
        if (!added) return;
        // The bounds of an empty map sit at the origin, so merging the first cell into them would
        // wrongly include (0, 0).
        if (tiles_.size() == 1) {
            bounds_ = {cell, {cell.x + 1, cell.y + 1}};
            return;
        }
        bounds_.min.x = std::min(bounds_.min.x, cell.x), bounds_.min.y = std::min(bounds_.min.y, cell.y);
        bounds_.max.x = std::max(bounds_.max.x, cell.x + 1), bounds_.max.y = std::max(bounds_.max.y, cell.y + 1);
        return;
    }
    if (tiles_.erase(cell) == 0) return;
    // The maximum is excluded, so the last filled column is max.x - 1; hence the + 1.
    if (cell.x == bounds_.min.x || cell.y == bounds_.min.y || cell.x + 1 == bounds_.max.x || cell.y + 1 == bounds_.max.y)
        RecomputeBounds();
}

void Tilemap::RecomputeBounds() {
    if (tiles_.empty()) {
        bounds_ = {};
        return;
    }
    // Both corners are inclusive during the scan and the maximum is moved out by one afterwards: a
    // lone cell (4, 2) gives (4, 2) to (5, 3).
    CellBounds b{tiles_.begin()->first, tiles_.begin()->first};
    for (const auto& [c, t] : tiles_) {
        b.min.x = std::min(b.min.x, c.x), b.min.y = std::min(b.min.y, c.y);
        b.max.x = std::max(b.max.x, c.x), b.max.y = std::max(b.max.y, c.y);
    }
    b.max.x += 1, b.max.y += 1;
    bounds_ = b;
}

// Without a grid: 1 x 1 rectangle cells.
Vec3 Tilemap::CellToWorld(CellPos cell) const {
    // The grid supplies the layout but this layer's own transform is applied, so a layer shifted
    // against its grid has its cells shifted too.
    const Grid* g = grid();
    return object().TransformPoint(g ? g->CellToLocal(cell) : CellStart(Grid::Layout::Rectangle, {1, 1}, cell));
}

Vec3 Tilemap::CellCenterLocal(CellPos cell) const {
    const Grid* g = grid();
    return g ? g->CellCenterLocal(cell) : CellCenter(Grid::Layout::Rectangle, {1, 1}, cell);
}

Vec3 Tilemap::CellCenterWorld(CellPos cell) const { return object().TransformPoint(CellCenterLocal(cell)); }

Vec2 Tilemap::TileSize() const {
    const Grid* g = grid();
    return g ? g->cellSize : Vec2{1, 1};
}

}  // namespace host
