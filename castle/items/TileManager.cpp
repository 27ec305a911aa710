/*
 * Runs a tile item's restyle one map cell at a time and lays the new tiles once the effect copies
 * have played. DoEffect remembers the item and starts Sweep, which calls CellEffect at a matching
 * cell and then waits on nextAnimStart. The copies' animation events come back through
 * TileManagerEvent: StartNextAnim raises that flag and lets the sweep move on, while FinishOneAni
 * ticks off one entry of animFinishCondition. The tick that leaves no entry open destroys the
 * copies, reports to the plot handler and shows the chosen style. OnStart must have found the
 * tilemap first, or Sweep ends without doing anything.
 */
#include "castle/items/TileManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "castle/items/Item.h"
#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/tilemap.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TileManager);
HOST_REGISTER_BEHAVIOUR(TileManagerEvent);

void TileManager::Configure(const nlohmann::json& s) { gridPath_ = host::SettingOr(s, "grid", gridPath_); }

void TileManager::OnStart() {
    animFinishCondition.clear();
    if (auto* map = object().Get<host::Tilemap>()) tilemap = map->ref<host::Tilemap>();
    if (auto* g = SettingComponent<host::Grid>(*this, "grid", gridPath_, "Grid", true)) grid = g->ref<host::Grid>();
    nextAnimStart = true;
}

void TileManager::DoEffect(const std::string& effectDirection, Item& targetItem) {
    item = targetItem.ref<Item>();
    StartRoutine(Sweep(effectDirection));
}

// cppcheck-suppress passedByValue ; a routine keeps its own copy past the call
host::Routine TileManager::Sweep(std::string direction) {
    co_await host::NextFrame();
    if (!item || !tilemap) co_return;
    item->Showtile(-1);
    const std::vector<std::string> parts =
        item->configData ? SplitKeepingEmpty(item->configData->Tile, ';') : std::vector<std::string>{};
    // Entry 0 of the tile list goes with index -1, so the index is shifted by one: a
    // tempSelectIndex of 1 looks for parts[2]. Empty entries are kept when splitting, because
    // dropping one would shift those after it.
    const int sought = item->tempSelectIndex + 1;
    if (sought < 0 || sought >= static_cast<int>(parts.size())) co_return;
    needChangeName = Item::kTileFolder + parts[static_cast<std::size_t>(sought)];
    if (direction != "R" && direction != "L") co_return;
    const host::CellBounds b = tilemap->cellBounds();
    const bool right = direction == "R";
    int counter = 0;
    for (int i = 0; i < b.max.x - b.min.x; ++i) {
        // The upper bound is exclusive, hence the - 1: with x running from -2 up to 3, "R" visits
        // -2 to 2 and "L" visits 2 down to -2.
        const int x = right ? b.min.x + i : b.max.x - 1 - i;
        for (int j = 0; j < b.max.y - b.min.y; ++j) {
            const int y = right ? b.min.y + j : b.max.y - 1 - j;
            // The wait below spans frames, so the map may have gone since the previous cell.
            if (!tilemap) co_return;
            host::TilePtr tile = tilemap->GetTile({x, y});
            if (!tile || tile->name != needChangeName) continue;
            CellEffect(x, y);
            co_await host::Until{[this] { return nextAnimStart; }};
            ++counter;
        }
    }
    DebugUtils::Log(DebugType::Other, "tile sweep: " + std::to_string(counter) + " cells");
    co_return;
}

void TileManager::CellEffect(int x, int y) {
    animFinishCondition.push_back(false);
    nextAnimStart = false;
    const std::string effect = item && item->configData ? item->configData->Effect : std::string();
    // Keeps what stands before the first bar: "a|b" gives "a", and text without a bar is taken
    // whole, since substr accepts npos as a length.
    const std::string path = effect.substr(0, effect.find('|'));
    auto doc = SettingTemplate(*this, "item Effect", path);
    if (!doc) {
        // Nothing would ever let the sweep go on.
        nextAnimStart = true;
        return;
    }
    // The copy is made under this object, which is how its TileManagerEvent finds the manager by
    // looking upward.
    host::Object* copy = host::InstantiateJson(*doc, &object(), path);
    if (!copy) {
        nextAnimStart = true;
        return;
    }
    const host::Vec3 cell = grid ? grid->CellToWorld({x, y}) : tilemap->CellToWorld({x, y});
    const host::Vec3 local = object().localPosition();
    copy->SetPosition({cell.x + local.x, cell.y + local.y, -10});
    copy->SetRotation({});
    copies_.push_back(copy->ref());
}

// A tick does not say which copy it came from; the first open entry is closed. With {true, false,
// false} one call gives {true, true, false}, and the next does the closing work. A call with no
// open entry is ignored.
void TileManager::FinishOneAni() {
    auto open = std::find(animFinishCondition.begin(), animFinishCondition.end(), false);
    if (open == animFinishCondition.end()) return;
    *open = true;
    if (std::find(animFinishCondition.begin(), animFinishCondition.end(), false) != animFinishCondition.end()) return;
    // Every copy has played: they go, and the style's tiles are laid.
    for (auto& c : copies_)
        if (c && !c->DestroyPending()) host::Engine::Get().Destroy(*c);
    copies_.clear();
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishOneCondition(nullptr);
    if (item) item->Showtile(item->selectImage);
}

// Returns false for an event name it does not handle. A known name counts as handled even when no
// manager is found, after the content error is logged.
bool TileManagerEvent::ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument&) {
    if (function != "StartNextAnim" && function != "FinishOneAni") return false;
    host::Object* above = object().parent();
    TileManager* manager = above ? above->GetInParent<TileManager>() : nullptr;
    if (!manager) {
        DebugUtils::ContentError(object().Path(), "the event \"" + function + "\" has no TileManager above it");
        return true;
    }
    if (function == "StartNextAnim") manager->StartNextAnim();
    else manager->FinishOneAni();
    return true;
}

}  // namespace fh
