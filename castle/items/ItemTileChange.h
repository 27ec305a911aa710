#pragma once
// A castle floor restyled tile by tile. Its styles are sets of tiles on the tile map of its parent
// object: each group of tiles has a default (what the scene paints) and one tile per style, and
// showing a style swaps every cell that shows a group's current tile for that group's tile of the
// new style. When a cutscene builds it, the player picks a style in the build step; then effects are
// laid over the changing cells, group by group, column by column (left to right) and row by row
// (bottom to top), each showing the new style inside it, while the floor itself keeps its defaults;
// when they have played the floor takes the chosen style and the effects are hidden (and taken
// down a few a frame, so no frame pays for a whole floor). In the picker a previewed floor pulses.
//
// Nothing waits for good: a group that lays no effect counts as played, an effect copy without its
// script counts as played when it is laid, and an item without a grid reports its build at its
// first cell and lays nothing (each said on stderr as a content error).
//
// Template settings (besides those of ItemAnim): the flags "isWallPaper", "isLinkShow", "noEffect";
// "delayTime", "singleEffectWaitTime", "lineEffectWaitTime" (seconds); "audioSource" (a sound
// effect's name); "tileChangeArray" ([{"tiles": [default, style 0, style 1, style 2]}, ...], tile
// resource names); "changeSpriteArray" ([{"changeSprite": [picture per style]}, ...], read with
// "isWallPaper"); "effectCloneArray" (one effect template path per group); "positionOffset" [x, y, z]
// (added to a cell's corner); "grid" (the object carrying the Grid: a path below the item or in the
// scene).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemAnim.h"
#include "core/config/SpriteAsset.h"
#include "host/tilemap.h"

namespace fh {

// A group's tiles: slot 0 the default, slot i + 1 style i.
struct TileArray {
    std::vector<host::TilePtr> tiles;
};

// A group's pictures, slot i for style i (no default slot).
struct ChangeSpriteArray {
    std::vector<SpriteAsset> changeSprite;
};

class ItemTileChange : public ItemAnim {
public:
    static constexpr float kPulseTime = 0.6f;   // one way of the preview's pulse
    static constexpr float kPulseShade = 0.8f;  // its darkest grey
    static constexpr std::size_t kTakenDownPerFrame = 24;  // effects destroyed a frame after a build

    // Settings, in declaration order.
    bool isWallPaper = false;
    bool isLinkShow = false;
    bool noEffect = false;
    float delayTime = 0;
    float singleEffectWaitTime = 0;
    float lineEffectWaitTime = 0.2f;
    std::string audioSource;
    std::vector<TileArray> tileChangeArray;
    std::vector<ChangeSpriteArray> changeSpriteArray;
    std::vector<std::string> effectCloneArray;
    host::Vec3 positionOffset{-1.8f, 0.38f, 0};
    // State.
    bool isBuildFinish = false;
    bool isLineChange = false;
    host::Ref<host::Tilemap> tileMap;
    std::vector<bool> animFinishCondition;
    host::RoutineHandle selectTileIEnumerator;
    host::Ref<host::Grid> grid;

    void Configure(const nlohmann::json& s) override;

    // The virtual operations, in slot order.
    void OnWake() override;
    void DealItemUnlock() override;
    void PlayEffect(float roleAnimWaitEffectTime) override;
    host::Routine WaitForChangeImage() override;
    void ShowImage(int index) override;
    void SelectShowImage(int index, bool notShowSelectAnim) override;
    void FinishBuild() override;

    // An effect has played: marks the first open entry; the last one marked sets isAnimFinish.
    void FinishOneAni();
    // Swaps the tiles of the style shown now for those of `index` (-1: the defaults).
    void ChangeTiles(int index);
    // Group i's tile in `slot` (0 the default, style + 1); null when it has none.
    host::TilePtr GroupTile(std::size_t group, int slot) const;

private:
    void ResolveTiles();
    void StopPulse();
    host::Routine BuildRoutine(float delay);
    host::Routine EffectRoutine();
    host::Routine GroupRoutine(std::size_t group);
    host::Routine ColumnRoutine(std::size_t group, int x, host::TilePtr target);
    host::Routine Pulse();
    void CreateCellEffect(std::size_t group, int x, int y);
    // Every effect laid so far has played.
    bool AllPlayed() const;
    // Nothing is being laid any more and every effect has played.
    bool SweepPlayed() const;
    // Once a build: what cannot be laid is said once, not once a cell.
    void ReportOnce(unsigned what, const std::string& text);

    bool tilesResolved_ = false;
    std::string gridPath_;
    std::vector<std::shared_ptr<const nlohmann::json>> effectTemplates_;
    std::vector<host::Ref<host::Object>> laid_;  // the copies of the running build
    int laying_ = 0;                            // group and column routines still laying
    unsigned reported_ = 0;
};

}  // namespace fh
