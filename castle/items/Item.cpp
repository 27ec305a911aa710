/*
 * Runs a table-driven castle item from its configuration row to its look and its response to a
 * press. OnStart records the resting position, scale and sprite, loads the style sprites and then
 * applies the built style; ShowImage and Showtile restyle it later. A press goes from
 * OnPressAreaDown through DealPress to PressStep, which shows the indicator and opens the picker,
 * and OnPressAreaUp ends it. These methods share itemPress, pressTimer and UpArrow.
 */
#include "castle/items/Item.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/items/PressSteps.h"
#include "castle/items/SelectItemImage.h"
#include "castle/items/StepAnimation.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/app/InitGame.h"
#include "core/config/GeneralConfig.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/Timer.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/platform.h"
#include "host/templates.h"
#include "host/tilemap.h"
#include "host/ui_input.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Item);

// Queues all four tweens at once; the second pair is delayed by the first pair's length, so from y
// = 2 the object reaches 2.1 at 0.2 s and is back at 2 at 0.4 s. Height is a world coordinate
// while scale is local, so callers pass a world y.
void PopObject(host::Object& o, host::Vec3 scale, float y) {
    auto r = o.ref();
    auto worldY = [r](float to, float delay) {
        auto t = host::TweenFloat([r] { return r ? r->position().y : 0.0f; },
                                  [r](float v) {
                                      if (!r) return;
                                      host::Vec3 p = r->position();
                                      p.y = v;
                                      r->SetPosition(p);
                                  },
                                  to, Item::kPopTime);
        t->Delay(delay);
        host::Run(t, r->aliveToken());
    };
    worldY(y + 0.1f, 0);
    host::TweenScale(o, {0.95f * scale.x, 1.05f * scale.y, scale.z}, Item::kPopTime);
    worldY(y, Item::kPopTime);
    host::TweenScale(o, scale, Item::kPopTime)->Delay(Item::kPopTime);
}

void Item::Configure(const nlohmann::json& s) {
    itemID = host::SettingOr(s, "itemID", itemID);
    selectImage = host::SettingOr(s, "selectImage", selectImage);
}

void Item::OnStart() {
    pressTime = GeneralConfig::ItemPressShowChangeTime;
    showArrowTime = GeneralConfig::ItemPressShowArrowTime;
    // World position, the base that Pop, StartAnim and StopAllAni work from; it has to be taken
    // before anything moves the item.
    startPosition = object().position();
    tempSelectIndex = -1;
    ItemManager* manager = ItemManager::Instance();
    const ItemConfigData* row = manager ? manager->GetItemConfInfo(itemID) : nullptr;
    if (!manager)
        DebugUtils::ContentError(object().Path(), "a table-driven item in a scene without an ItemManager");
    else if (!row)
        DebugUtils::ContentError(object().Path(), "item id " + std::to_string(itemID) + " is not in " +
                                                      std::string(ItemManager::kConfigPath) + "; it keeps no styles");
    if (row) {
        configData = *row;
        itemType = row->ItemType;
    }
    if (itemType == fh::ItemType::Tile) {
        if (auto* map = object().Get<host::Tilemap>()) tileMap = map->ref<host::Tilemap>();
    } else if (auto* sprite = object().Get<host::Sprite>()) {
        render = sprite->ref<host::Sprite>();
        // Captured before a style touches the renderer, because ShowImage falls back to it for
        // index -1 or an empty slot.
        defaultSprite = SpriteAsset::FromSprite(*sprite);
    }
    // Empty fields are kept so that positions still match style numbers: "a;;c" gives three
    // entries, the middle one empty.
    iconImageArray = row ? SplitKeepingEmpty(row->IconImage, ';') : std::vector<std::string>{};
    nameArray = row ? SplitKeepingEmpty(row->ImageName, ';') : std::vector<std::string>{};
    StartScale = object().localScale();
    std::vector<std::string> names;
    if (manager)
        if (auto parts = manager->GetItemImageData(itemID)) names = *parts;
    getData(names);
    UnlockitemDeal();
    if (manager) manager->AddItemToList(*this);
}

// The indicator is a child of the interface manager's object, not of the item, so it would outlive
// the item unless removed here.
void Item::OnDestroy() { HideArrow(); }

// Fills three slots by position. Names past the third are ignored, and an empty or unknown name
// leaves its slot empty rather than shifting the later styles down.
void Item::getData(const std::vector<std::string>& spriteNames) {
    imageArray.assign(3, std::nullopt);
    const InitGame* atlases = InitGame::Instance();
    for (std::size_t i = 0; i < imageArray.size() && i < spriteNames.size(); ++i) {
        if (spriteNames[i].empty()) continue;
        const SpriteAsset* sprite = atlases ? atlases->GetAtlasImage(spriteNames[i]) : nullptr;
        if (sprite) imageArray[i] = *sprite;
        else
            DebugUtils::ContentError(object().Path(), "no sprite \"" + spriteNames[i] + "\" in the castle's atlases for style " +
                                                          std::to_string(i));
    }
}

// Puts the scene's built state on show; an unbuilt item (-1) returns at once. Tiles are swapped
// directly, while a sprite item hands the style to the ItemAnim on its object, and only if that
// style has a sprite.
void Item::UnlockitemDeal() {
    if (selectImage == -1) return;
    if (itemType == fh::ItemType::Tile) {
        Showtile(selectImage);
    } else if (selectImage >= 0 && selectImage < static_cast<int>(imageArray.size()) &&
               imageArray[static_cast<std::size_t>(selectImage)]) {
        if (auto* styles = object().Get<ItemAnim>()) styles->ActiveSelectObject(selectImage);
    }
    if (!configData) return;
    // Hiding the item does not end the method: an effect with a position is placed under the
    // parent, so it can still show.
    if (configData->CleanFlag == 1) object().SetActive(false);
    if (configData->EffectAlwayShow != 1 || itemType == fh::ItemType::Tile) return;
    // "path|x*y*z" and one closing character; the position places the copy under the item's parent.
    const std::string& effect = configData->Effect;
    const std::size_t bar = effect.find('|');
    const std::string path = effect.substr(0, bar);
    std::optional<host::Vec3> at;
    if (bar != std::string::npos) {
        std::string place = effect.substr(bar + 1);
        // For "fx/a|1.5*2*0)" this drops the ")", leaving "1.5*2*0" and a local position of (1.5,
        // 2, 0). The last character goes whatever it is, so the row must carry one.
        if (!place.empty()) place.pop_back();
        const auto parts = SplitKeepingEmpty(place, '*');
        float xy[2] = {};
        bool ok = parts.size() >= 3;
        for (int i = 0; ok && i < 2; ++i) {
            try {
                std::size_t used = 0;
                xy[i] = std::stof(parts[static_cast<std::size_t>(i)], &used);
                // stof stops at the first character it can't use, so the whole part must be
                // consumed: "1.5a" is refused, as are infinity and NaN.
                ok = used == parts[static_cast<std::size_t>(i)].size() && std::isfinite(xy[i]);
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            DebugUtils::ContentError(object().Path(), "the effect position in \"" + effect + "\" is not x*y*z; no effect is made");
            return;
        }
        at = host::Vec3{xy[0], xy[1], 0};
    }
    auto doc = SettingTemplate(*this, "Effect", path);
    if (!doc) return;
    host::Object* parent = object().parent();
    host::Object* copy = host::InstantiateJson(*doc, at ? parent : nullptr, path);
    if (copy && at && parent) copy->SetLocalPosition(*at);
}

// Swaps one set of tiles for another by name. The row's Tile list starts with the default tile,
// hence the + 1: with "a;b;c", nothing built and index 1, cells holding "a" become "c". An index
// outside the list changes nothing.
void Item::Showtile(int index) {
    if (!tileMap || !configData) return;
    const auto parts = SplitKeepingEmpty(configData->Tile, ';');
    const int to = index + 1, from = tempSelectIndex + 1;
    if (to < 0 || to >= static_cast<int>(parts.size()) || from < 0 || from >= static_cast<int>(parts.size())) {
        DebugUtils::ContentError(object().Path(), "item " + std::to_string(itemID) + " has no tile for style " + std::to_string(index));
        return;
    }
    host::TilePtr tile = host::LoadTile(kTileFolder + parts[static_cast<std::size_t>(to)]);
    const std::string sought = kTileFolder + parts[static_cast<std::size_t>(from)];
    // Cells are gathered first because SetTile would change the map being walked.
    std::vector<host::CellPos> cells;
    const host::CellBounds bounds = tileMap->cellBounds();
    for (const auto& [cell, t] : tileMap->tiles())
        if (t && t->name == sought && bounds.Contains(cell)) cells.push_back(cell);
    for (const host::CellPos& c : cells) tileMap->SetTile(c, tile);
    // Set only after a swap, since the next call looks for this style's tile name in the map.
    tempSelectIndex = index;
}

void Item::ShowImage(int index) {
    if (itemType == fh::ItemType::Tile) {
        Showtile(index);
        return;
    }
    if (itemType != fh::ItemType::Image) return;
    if (render) {
        const bool style = index >= 0 && index < static_cast<int>(imageArray.size()) &&
                           imageArray[static_cast<std::size_t>(index)].has_value();
        // An empty style slot shows the default look too, rather than nothing.
        if (style) imageArray[static_cast<std::size_t>(index)]->ApplyTo(*render);
        else if (defaultSprite) defaultSprite->ApplyTo(*render);
    }
    object().SetLocalScale(StartScale);
    Pop();
}

void Item::Pop() { PopObject(object(), StartScale, startPosition.y); }

void Item::StartAnim(const std::string& animStep) {
    StopAllRoutines();
    StepPlayback how;
    how.closing = StepPlayback::Closing::Cumulative;
    how.scaleBase = StartScale;
    how.moveBase = startPosition;
    how.onEnd = [] {
        if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
    };
    StartRoutine(PlayAnimSteps(object().ref(), ParseAnimSteps(animStep, object().Path()), std::move(how)));
}

void Item::StopAllAni() {
    StopAllRoutines();
    object().SetPosition(startPosition);
    object().SetRotation({});
    object().SetLocalScale(StartScale);
}

void Item::FininshTutorial() { FinishShowingTutorial(); }

// ---- The press.

void Item::OnPressAreaDown() {
    // A press meant for the interface over the item is not the item's.
    pressIgnored_ = host::PointerOverUi();
    if (pressIgnored_) return;
    const host::Vec2 at = host::Engine::Get().input().pointer.position;
    mouseStartPosition = {at.x, at.y, 0};
    DealPress();
}

void Item::DealPress() {
    auto* bar = CastleSceneUIManager::Instance();
    if (!bar || !bar->GetSelectItemUIStatu()) DebugUtils::Log(DebugType::Other, "ui未展示");
    itemPress = true;
    // Holding a reference lets the stepping end, by returning true, if the item is destroyed in
    // mid-press.
    ListPressSteps(pressStepping_, [self = ref<Item>()](float dt) { return !self || self->PressStep(dt); });
}

bool Item::PointerAtStart() const {
    const host::Vec2 at = host::Engine::Get().input().pointer.position;
    return std::fabs(at.x - mouseStartPosition.x) <= 1e-5f && std::fabs(at.y - mouseStartPosition.y) <= 1e-5f &&
           std::fabs(mouseStartPosition.z) <= 1e-5f;
}

// The picker's threshold is tested before the indicator's, because a time past the later one
// passes both. With thresholds of 0.3 and 0.7 s, a step at 0.35 s with the indicator up passes it
// 0.5. Moving away hides the indicator but leaves the timer running, so coming back to the start
// after 0.7 s opens the picker at once.
bool Item::PressStep(float dt) {
    if (!itemPress && !UpArrow) {
        pressStepping_ = false;
        return true;
    }
    if (itemPress) pressTimer += dt;
    const bool still = PointerAtStart();
    if (itemPress && still && pressTimer >= pressTime) {
        HideArrow();
        // Ends the press here so the picker opens once; the next step finds neither press nor
        // indicator and stops.
        itemPress = false;
        if (itemType == fh::ItemType::Image) Pop();
        if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowChangeItemUI(*this, false);
        FininshTutorial();
        return false;
    }
    if (itemPress && still && pressTimer >= showArrowTime) {
        if (!UpArrow) {
            GlobalVariables::UnderChangeItemControl = true;
            const host::Vec2 at = host::Engine::Get().input().pointer.position;
            CreateArrow({at.x, at.y, 0});
        } else {
            UpArrow->Enter(pressTimer / pressTime);
        }
        return false;
    }
    HideArrow();
    return false;
}

void Item::CreateArrow(host::Vec3 pointer) {
    auto* bar = CastleSceneUIManager::Instance();
    if (!bar) return;
    auto doc = SettingTemplate(*this, "UpArrow", SelectItemImage::kTemplatePath);
    if (!doc) return;
    host::Object* arrow = host::InstantiateJson(*doc, &bar->object(), SelectItemImage::kTemplatePath);
    if (!arrow) return;
    auto* image = arrow->Get<SelectItemImage>();
    if (!image) {
        DebugUtils::ContentError(SelectItemImage::kTemplatePath, "the press indicator carries no SelectItemImage");
        host::Engine::Get().Destroy(*arrow);
        return;
    }
    UpArrow = image->ref<SelectItemImage>();
    arrow->SetLocalScale({1, 1, 1});
    const host::DeviceInfo& screen = host::Device::Info();
    // Moves the origin from the screen's corner to its centre: on a 1080 by 1920 screen, pointer
    // (700, 1000) becomes (160, 40).
    arrow->SetLocalPosition({pointer.x - static_cast<float>(screen.screenWidth / 2),
                             pointer.y - static_cast<float>(screen.screenHeight / 2), pointer.z});
}

void Item::HideArrow() {
    if (!UpArrow) return;
    host::Object& arrow = UpArrow->object();
    UpArrow.reset();
    if (arrow.DestroyPending() || !host::Engine::Running()) return;
    arrow.SetActive(false);
    host::Engine::Get().Destroy(arrow);
}

void Item::OnPressAreaUp() {
    if (std::exchange(pressIgnored_, false)) return;
    // Must run before pressTimer is reset: a 0.2 s tap pops, while a hold that reached the
    // indicator's time does not.
    if (pressTimer < showArrowTime && itemType == fh::ItemType::Image && configData && configData->IsShake) Pop();
    HideArrow();
    // A picker this press opened keeps restyling under control until its confirm or cancel.
    Timer::Schedule(this, kControlReleaseDelay, [] {
        auto* bar = CastleSceneUIManager::Instance();
        if (!bar || !bar->GetSelectItemUIStatu()) GlobalVariables::UnderChangeItemControl = false;
    });
    itemPress = false;
    // DealPress does not reset the timer, so without this the next press would start with the old
    // time already counted.
    pressTimer = 0;
}

void Item::OnContactBegin(host::Object& other) { DebugUtils::Log(DebugType::Other, "Item collision: " + other.Path()); }

}  // namespace fh
