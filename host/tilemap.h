#pragma once
// Tile maps: a grid that lays cells out in its object's x/y plane, and tile map layers under it that
// put one tile in each cell they fill.
//
// Grid settings: "cellSize": [w, h] (world units), "layout": "rectangle" (default) or "isometric".
// A rectangle cell (x, y) starts at (x w, y h); an isometric cell at ((x - y) w / 2, (x + y) h / 2),
// its lowest corner, so its diamond stands on that point.
//
// Tilemap settings (on an object below its grid): "color" (the layer's tint), "sortingLayer",
// "sortingOrder", and "tiles": { "origin": [x, y], "rows": [["Tiles/Stone", null, ...], ...] }:
// row k fills the cells of y = origin.y + k, its entry i the cell x = origin.x + i; null or "" leaves
// the cell empty. With "palette": {"s": "Tiles/Stone", ...} a row may be a string instead, one
// character a cell ("ss.s"; "." or a space leaves the cell empty).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/components.h"

namespace host {

struct CellPos {
    int x = 0, y = 0;
    constexpr bool operator==(const CellPos&) const = default;
    constexpr auto operator<=>(const CellPos&) const = default;
};

// Cells from min (included) to max (excluded) on both axes; empty when they meet.
struct CellBounds {
    CellPos min, max;
    constexpr bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    constexpr bool Contains(CellPos c) const { return c.x >= min.x && c.x < max.x && c.y >= min.y && c.y < max.y; }
    constexpr bool operator==(const CellBounds&) const = default;
};

// A tile names a picture resource: a PNG, or else a placeholder template (a template whose first
// Sprite gives the look drawn in its place). Two tiles are equal when they name the same resource.
struct Tile {
    std::string name;                      // the resource named
    std::string picture;                   // what is drawn: the PNG, or the template sprite's picture
    Color look = Color::White();           // placeholder fill while the picture is not shipped
    std::string label = " ";               // placeholder label (none by default)
    std::optional<PlaceholderShape> shape;  // none: the grid's cell shape
    bool operator==(const Tile& o) const { return name == o.name; }
};
using TilePtr = std::shared_ptr<const Tile>;

// The tile a resource names, read once per name. A name with neither a picture nor a template
// still makes a tile (drawn as a plain placeholder); an empty name makes none.
TilePtr LoadTile(const std::string& name);
void ForgetLoadedTiles();  // tests that change the content root

class Grid : public Behaviour {
public:
    enum class Layout { Rectangle, Isometric };
    Vec2 cellSize{1, 1};
    Layout layout = Layout::Rectangle;
    void Configure(const nlohmann::json& s) override;

    // In the grid object's own space.
    Vec3 CellToLocal(CellPos cell) const;
    Vec3 CellCenterLocal(CellPos cell) const;
    Vec3 CellToWorld(CellPos cell) const { return object().TransformPoint(CellToLocal(cell)); }
};

class Tilemap : public Renderer {
public:
    Color color = Color::White();  // tints every tile of the layer
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // The grid above this layer (itself, its parent or further up); null when there is none.
    Grid* grid() const;
    // The smallest bounds that hold every filled cell.
    CellBounds cellBounds() const { return bounds_; }
    // Null for an empty cell.
    TilePtr GetTile(CellPos cell) const;
    bool HasTile(CellPos cell) const { return tiles_.count(cell) > 0; }
    // A null tile empties the cell.
    void SetTile(CellPos cell, TilePtr tile);
    std::size_t TileCount() const { return tiles_.size(); }
    const std::map<CellPos, TilePtr>& tiles() const { return tiles_; }

    // Through this layer's object, with its grid's layout (a 1 x 1 rectangle grid without one).
    Vec3 CellToWorld(CellPos cell) const;
    Vec3 CellCenterWorld(CellPos cell) const;
    Vec3 CellCenterLocal(CellPos cell) const;
    Vec2 TileSize() const;

private:
    void RecomputeBounds();
    std::map<CellPos, TilePtr> tiles_;
    CellBounds bounds_;
};

}  // namespace host
