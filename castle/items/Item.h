#pragma once
// One castle item of the older, table-driven kind: its row of "Config/Item/ItemConfig" (by
// "itemID") gives its style sprites (from the castle's sprite atlases), its tiles (a tile item swaps
// the tiles of its tile map by name, from "Wallpaper/Tile/") and its flags. Its built state is the
// scene's "selectImage" alone (-1 unbuilt); nothing saves it. A sprite item shows a built style
// through the restylable item on its object.
//
// Pressing the item's press area starts a press: a short tap pops it (when its row says IsShake);
// held still, the eight-segment indicator shows at the pointer from 0.3 s and fills, and at 0.7 s
// the style picker opens for the ItemSelect on the same object.
//
// Template settings: "itemID", "selectImage".
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemManager.h"
#include "core/config/SpriteAsset.h"
#include "host/math.h"
#include "host/object.h"
#include "host/press_area.h"

namespace host {
class Sprite;
class Tilemap;
}  // namespace host

namespace fh {

class SelectItemImage;

// The legacy pop: up 0.1 and squashed to (0.95, 1.05) of `scale` in 0.2 s, then back to `y` and
// `scale` in 0.2 s.
void PopObject(host::Object& o, host::Vec3 scale, float y);

class Item : public host::Behaviour, public host::PressAreaReceiver {
public:
    static constexpr const char* kTileFolder = "Wallpaper/Tile/";
    static constexpr float kPopTime = 0.2f;
    static constexpr float kControlReleaseDelay = 0.1f;  // after a release, restyling is free again

    // Fields, in declaration order.
    std::vector<std::optional<SpriteAsset>> imageArray;  // the three style sprites; empty slots stay empty
    std::vector<std::string> iconImageArray;
    std::vector<std::string> nameArray;
    int selectImage = -1;      // the built style (scene setting); -1 unbuilt
    int tempSelectIndex = -1;  // the style the tiles show now; -1 the defaults
    int itemID = 0;            // scene setting: the table's id
    host::Vec3 StartScale{1, 1, 1};
    fh::ItemType itemType = fh::ItemType::Image;
    std::optional<ItemConfigData> configData;
    host::Ref<host::Sprite> render;
    host::Ref<host::Tilemap> tileMap;
    bool itemPress = false;
    float pressTime = 0;
    float showArrowTime = 0;
    float pressTimer = 0;
    std::optional<SpriteAsset> defaultSprite;  // what the renderer showed before any style
    host::Vec3 startPosition;
    host::Vec3 mouseStartPosition;  // where the press began (pointer pixels)
    host::Ref<SelectItemImage> UpArrow;

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    void OnDestroy() override;
    void OnContactBegin(host::Object& other) override;

    void ShowImage(int index);
    void Showtile(int index);
    // Stops the item's routines and plays the string on its transform, relative to its start scale
    // and position; reports the end to the build handler.
    void StartAnim(const std::string& animStep);
    // Stops the routines and puts the start position, no rotation and the start scale back.
    void StopAllAni();
    void getData(const std::vector<std::string>& spriteNames);
    void DealPress();
    void UnlockitemDeal();
    void FininshTutorial();
    void CreateArrow(host::Vec3 pointer);
    void HideArrow();
    void OnPressAreaDown() override;
    void OnPressAreaUp() override;

private:
    void Pop();
    // One frame of the press; true once there is nothing more to do.
    bool PressStep(float dt);
    bool PointerAtStart() const;
    bool pressStepping_ = false;
    bool pressIgnored_ = false;  // the press began over the interface
};

}  // namespace fh
