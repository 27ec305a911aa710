/*
 * Swaps the tiles of a parent's Tilemap from one style to another, at once for previews and saved
 * styles, behind a sweep of effects for a build. PlayEffect opens the build step, BuildRoutine
 * waits for its confirmation, EffectRoutine starts one GroupRoutine per tile group, and these
 * start a ColumnRoutine per column, which lays an effect in each matching cell. WaitForChangeImage
 * then paints the chosen style, reports the build and removes the effects. Two pieces of state tie
 * this together: tempSelectIndex, the style the map shows now and so the tiles to look for, and
 * laying_ with animFinishCondition, which tell when the sweep is over.
 */
#include "castle/items/ItemTileChange.h"


#include <nlohmann/json.hpp>

#include "castle/items/RestyleEffect.h"
#include "castle/items/TileEffectChangeTexture.h"
#include "castle/scene/SceneRefs.h"
#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemTileChange);

namespace {

void Say(const std::string& line) { DebugUtils::PlatformLog(LogType::Log, line); }

// Without a PlotItemAniManager the report is simply dropped.
void ReportBuild() {
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
}

// Tiles match by identity or by value, so two separately loaded but equal tiles count as one. Two
// nulls also match, which is why callers test for an empty tile or target first.
bool SameTile(const host::TilePtr& a, const host::TilePtr& b) { return a == b || (a && b && *a == *b); }

// The list under `key` of records each holding a list under `member`; entries that are no record
// keep their place, empty.
template <class Fn>
void ReadRecords(const nlohmann::json& s, const char* key, const char* member, const std::string& where, Fn&& read) {
    auto it = s.find(key);
    if (it == s.end() || it->is_null()) return;
    if (!it->is_array()) {
        DebugUtils::ContentError(where, std::string(key) + ": a list is expected");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& e = (*it)[i];
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains(member)) {
            DebugUtils::ContentError(where, at + ": a record with \"" + member + "\" is expected");
            // An empty record is still handed on, because a record's index is its group number and
            // must stay in step with effectCloneArray.
            read(nlohmann::json::object(), at);
            continue;
        }
        read(e, at);
    }
}

// Bits of the reported_ mask, so each value must be a distinct power of two: a mask of 5 means the
// grid and script messages are out and the template one can still be said.
enum Reported : unsigned { kNoGrid = 1, kNoTemplate = 2, kNoScript = 4 };

}  // namespace

void ItemTileChange::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    const std::string where = object().Path();
    isWallPaper = host::SettingOr(s, "isWallPaper", isWallPaper);
    isLinkShow = host::SettingOr(s, "isLinkShow", isLinkShow);
    noEffect = host::SettingOr(s, "noEffect", noEffect);
    delayTime = host::SettingOr(s, "delayTime", delayTime);
    singleEffectWaitTime = host::SettingOr(s, "singleEffectWaitTime", singleEffectWaitTime);
    lineEffectWaitTime = host::SettingOr(s, "lineEffectWaitTime", lineEffectWaitTime);
    audioSource = host::SettingOr(s, "audioSource", audioSource);
    // Emptied first, so configuring again replaces the groups instead of appending to them.
    tileChangeArray.clear();
    ReadRecords(s, "tileChangeArray", "tiles", where, [&](const nlohmann::json& e, const std::string& at) {
        TileArray group;
        for (const auto& name : PathList(e, "tiles", where + ": " + at)) group.tiles.push_back(host::LoadTile(name));
        tileChangeArray.push_back(std::move(group));
    });
    changeSpriteArray.clear();
    ReadRecords(s, "changeSpriteArray", "changeSprite", where, [&](const nlohmann::json& e, const std::string& at) {
        changeSpriteArray.push_back({PictureList(e, "changeSprite", where + ": " + at)});
    });
    effectCloneArray = PathList(s, "effectCloneArray", where);
    positionOffset = host::JsonVec3(s, "positionOffset", positionOffset);
    gridPath_ = host::SettingOr(s, "grid", gridPath_);
}

// Called from both OnWake and DealItemUnlock, so whichever runs first does the look-ups and the
// flag turns the later call into a no-op. effectTemplates_ gets one entry per path, found or not,
// which keeps its indexes equal to the group numbers.
void ItemTileChange::ResolveTiles() {
    if (tilesResolved_) return;
    tilesResolved_ = true;
    if (auto* g = SettingComponent<host::Grid>(*this, "grid", gridPath_, "Grid", true)) grid = g->ref<host::Grid>();
    effectTemplates_.clear();
    for (std::size_t i = 0; i < effectCloneArray.size(); ++i)
        effectTemplates_.push_back(
            SettingTemplate(*this, "effectCloneArray[" + std::to_string(i) + "]", effectCloneArray[i]));
    // Groups past the end of the list have no template, so their cells would count as played
    // without an effect. With noEffect nothing is laid and the shortage does not matter.
    if (effectCloneArray.size() < tileChangeArray.size() && !noEffect)
        ReportBadSetting(*this, "effectCloneArray", "fewer effect templates than tile groups");
}

void ItemTileChange::OnWake() {
    ItemAnim::OnWake();
    buileType = BuildType::Select;
    ResolveTiles();
}

void ItemTileChange::DealItemUnlock() {
    ResolveTiles();
    host::Object* parent = object().parent();
    host::Tilemap* map = parent ? parent->Get<host::Tilemap>() : nullptr;
    if (!map && !tileMap) ReportBadSetting(*this, "tileMap", "its parent carries no Tilemap to restyle");
    tileMap = map ? map->ref<host::Tilemap>() : host::Ref<host::Tilemap>();
    // Must come before ShowImage, which replaces the tiles of slot tempSelectIndex + 1: with a
    // saved style of 2, slot 0 is exchanged for slot 3.
    tempSelectIndex = -1;  // the scene paints the defaults
    selectImage = SavedStyle();
    // With no saved style the parent's active state and the map are left as they are.
    if (selectImage == -1) return;
    if (parent) parent->SetActive(true);
    ShowImage(selectImage);
}

host::TilePtr ItemTileChange::GroupTile(std::size_t group, int slot) const {
    if (group >= tileChangeArray.size() || slot < 0) return nullptr;
    const auto& tiles = tileChangeArray[group].tiles;
    return static_cast<std::size_t>(slot) < tiles.size() ? tiles[static_cast<std::size_t>(slot)] : nullptr;
}

// Finds the current style's tiles and puts in those of the new one, so it works only while
// tempSelectIndex matches what the map shows. Going from -1 to 1 replaces each group's slot 0 with
// its slot 2. Without a map only the index is recorded.
void ItemTileChange::ChangeTiles(int index) {
    host::Tilemap* map = tileMap.get();
    Say("Show tile " + std::to_string(index) + " " + (map ? map->object().name : std::string()));
    if (!map) {
        tempSelectIndex = index;
        return;
    }
    const host::CellBounds b = map->cellBounds();
    Say("cellBounds xMin " + std::to_string(b.min.x) + " xMax " + std::to_string(b.max.x) + " yMin " +
        std::to_string(b.min.y) + " yMax " + std::to_string(b.max.y));
    // Each group's tile now and its tile to be, looked up once.
    std::vector<std::pair<host::TilePtr, host::TilePtr>> swaps;
    swaps.reserve(tileChangeArray.size());
    for (std::size_t k = 0; k < tileChangeArray.size(); ++k) {
        // A group lacking either tile gets no swap, and its cells keep what they show.
        host::TilePtr now = GroupTile(k, tempSelectIndex + 1), next = GroupTile(k, index + 1);
        if (now && next) swaps.emplace_back(std::move(now), std::move(next));
    }
    // The upper bounds are exclusive: xMin -2 and xMax 3 visit columns -2 to 2.
    for (int x = b.min.x; x < b.max.x && !swaps.empty(); ++x)
        for (int y = b.min.y; y < b.max.y; ++y) {
            const host::TilePtr tile = map->GetTile({x, y});
            if (!tile) continue;
            // Read before any group changes it: of several groups showing this tile the last wins.
            const host::TilePtr* put = nullptr;
            for (const auto& [now, next] : swaps)
                if (SameTile(tile, now)) put = &next;
            if (put) map->SetTile({x, y}, *put);
        }
    tempSelectIndex = index;
}

// Leaves the map at whatever shade the pulse had reached, so callers that want it plain set the
// colour to white afterwards.
void ItemTileChange::StopPulse() {
    if (selectTileIEnumerator.Valid()) StopRoutine(selectTileIEnumerator);
    selectTileIEnumerator = {};
}

void ItemTileChange::ShowImage(int index) {
    Say("ShowImage");
    StopPulse();
    if (tileMap) tileMap->color = host::Color::White();
    ChangeTiles(index);
}

// The flag is ignored, so each preview pulses. The old pulse is stopped before a new one starts,
// otherwise two routines would write the map's colour in turn.
void ItemTileChange::SelectShowImage(int index, bool) {
    Say("SelectShowImage");
    ChangeTiles(index);
    StopPulse();
    if (tileMap) tileMap->color = host::Color::White();
    selectTileIEnumerator = StartRoutine(Pulse());
}

host::Routine ItemTileChange::Pulse() {
    Say("SelectTileChangeColor");
    co_await host::NextFrame();
    float elapsed = 0;
    for (;;) {
        elapsed += host::Time().deltaTime;
        float shade = 1;
        if (elapsed < kPulseTime) shade = 1 - (1 - kPulseShade) * elapsed / kPulseTime;
        else if (elapsed < 2 * kPulseTime) shade = kPulseShade + (1 - kPulseShade) * (elapsed - kPulseTime) / kPulseTime;
        else elapsed -= 2 * kPulseTime;  // white for one frame, then round again
        if (tileMap) tileMap->color = {shade, shade, shade, 1};
        co_await host::NextFrame();
    }
}

// Releases BuildRoutine from its wait; PlayEffect clears the flag again for the next build.
void ItemTileChange::FinishBuild() { isBuildFinish = true; }

void ItemTileChange::FinishOneAni() {
    if (MarkFirstOpen(animFinishCondition)) isAnimFinish = true;
}

bool ItemTileChange::AllPlayed() const { return NoneOpen(animFinishCondition); }

// AllPlayed alone is not enough: if the first cell's effect ends before the second is laid, no
// entry is open although the sweep is still running. laying_ covers that gap.
bool ItemTileChange::SweepPlayed() const { return laying_ == 0 && AllPlayed(); }

void ItemTileChange::ReportOnce(unsigned what, const std::string& text) {
    if (reported_ & what) return;
    reported_ |= what;
    DebugUtils::ContentError(object().Path(), text);
}

// The flag is cleared before the build step starts, so a confirmation given during that call is
// kept. If no step could be started, the flag is set here, as BuildRoutine would otherwise wait
// for a confirmation that does not come.
void ItemTileChange::PlayEffect(float roleAnimWaitEffectTime) {
    Say("PlayEffect");
    isBuildFinish = false;
    laying_ = 0;
    reported_ = 0;
    laid_.clear();
    if (object().parent()) object().parent()->SetActive(true);
    if (!StartBuildStep()) isBuildFinish = true;
    StartRoutine(BuildRoutine(roleAnimWaitEffectTime));
}

host::Routine ItemTileChange::BuildRoutine(float delay) {
    while (!isBuildFinish) co_await host::NextFrame();
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    // This path skips the delay and the sweep, so it has to report the build itself;
    // WaitForChangeImage is not started.
    if (noEffect) {
        ChangeTiles(selectImage);
        ReportBuild();
        co_return;
    }
    // A preview may have left the picked style on the map; the defaults go back so that the
    // effects reveal the new style.
    ShowImage(-1);
    co_await host::Seconds(delay);
    StartRoutine(EffectRoutine());
    co_return;
}

// With isLinkShow each group waits for the one before to finish. Otherwise the starts are only
// delayTime apart and sweeps may overlap: three groups at 0.5 s start at about 0, 0.5 and 1 s, and
// the closing wait begins at 1.5 s.
host::Routine ItemTileChange::EffectRoutine() {
    ChangeTiles(-1);
    if (!audioSource.empty())
        if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect(audioSource, false, 1);
    for (std::size_t i = 0; i < tileChangeArray.size(); ++i) {
        isAnimFinish = false;
        StartRoutine(GroupRoutine(i));
        if (isLinkShow) {
            // Until the group has laid its last effect and every effect so far has played.
            while (!SweepPlayed()) co_await host::NextFrame();
        } else {
            co_await host::Seconds(delayTime);
        }
    }
    StartRoutine(WaitForChangeImage());
    co_return;
}

// Counts itself in laying_ while it walks the columns, so the sweep cannot look finished between
// two of them; each ColumnRoutine adds its own count.
host::Routine ItemTileChange::GroupRoutine(std::size_t group) {
    ++laying_;
    isAnimFinish = false;
    const host::TilePtr target = GroupTile(group, tempSelectIndex + 1);
    const host::CellBounds b = tileMap ? tileMap->cellBounds() : host::CellBounds{};
    auto shows = [&](int x, int y) { return target && tileMap && SameTile(tileMap->GetTile({x, y}), target); };
    bool any = false;
    for (int x = b.min.x; x < b.max.x && !any; ++x)
        for (int y = b.min.y; y < b.max.y && !any; ++y) any = shows(x, y);
    if (any) {
        for (int x = b.min.x; x < b.max.x; ++x) {
            isLineChange = false;
            for (int y = b.min.y; y < b.max.y && !isLineChange; ++y) isLineChange = shows(x, y);
            StartRoutine(ColumnRoutine(group, x, target));
            // Only columns holding the target cost time. If columns 0 and 1 of -3 to 3 hold it and
            // the wait is 0.2 s, column 0 starts at once and column 1 0.2 s later.
            if (isLineChange) co_await host::Seconds(lineEffectWaitTime);
        }
    }
    co_await host::Seconds(singleEffectWaitTime);
    --laying_;
    // A group with nothing to lay counts as played, so a wait on it ends.
    if (!any && AllPlayed()) isAnimFinish = true;
    co_return;
}

// The target is taken by value because this routine can outlive the GroupRoutine that started it.
// Columns overlap: with 0.1 s per cell and 0.2 s per line, a column is at its third matching cell
// when the next one begins.
host::Routine ItemTileChange::ColumnRoutine(std::size_t group, int x, host::TilePtr target) {
    ++laying_;
    const host::CellBounds b = tileMap ? tileMap->cellBounds() : host::CellBounds{};
    for (int y = b.min.y; y < b.max.y; ++y) {
        // Map and tile are read afresh for each cell, since the routine waits in between.
        if (!tileMap || !SameTile(tileMap->GetTile({x, y}), target)) continue;
        CreateCellEffect(group, x, y);
        co_await host::Seconds(singleEffectWaitTime);
    }
    --laying_;
    co_return;
}

// The open entry is added before anything can fail, so each early exit closes exactly the one it
// added. When the copy has its script, the entry stays open here and is closed by a later
// FinishOneAni.
void ItemTileChange::CreateCellEffect(std::size_t group, int x, int y) {
    animFinishCondition.push_back(false);
    isAnimFinish = false;  // an effect that has not played yet
    if (!grid) {
        // The step is reported now and the floor still changes at the end: nothing waits for good.
        ReportOnce(kNoGrid, "a floor without a grid: its build is reported at once and lays no effects");
        ReportBuild();
        FinishOneAni();
        return;
    }
    const std::shared_ptr<const nlohmann::json> effect = group < effectTemplates_.size() ? effectTemplates_[group] : nullptr;
    host::Object* copy = effect ? host::InstantiateJson(*effect, &object(), effectCloneArray[group]) : nullptr;
    if (!copy) {
        ReportOnce(kNoTemplate, "no effect template for tile group " + std::to_string(group) + ": its cells count as played");
        FinishOneAni();
        return;
    }
    // Only x and y of the offset are used. With the default offset a cell corner at (2, 1) puts
    // the copy at (0.2, 1.38).
    host::Vec3 at = grid->CellToWorld({x, y});
    at.x += positionOffset.x;
    at.y += positionOffset.y;
    copy->SetPosition(at);
    // Recorded before the script is looked up, so that a copy without one is also removed at the
    // end.
    laid_.push_back(copy->ref());
    const host::Sprite* first = copy->GetInChildren<host::Sprite>(true);
    if (auto* script = copy->Get<TileEffectChangeTexture>()) {
        script->Enter(object(), first ? first->sortingOrder : 0, static_cast<int>(group));
        return;
    }
    ReportOnce(kNoScript, "the effect \"" + effectCloneArray[group] +
                              "\" carries no TileEffectChangeTexture: it is laid unpainted and counts as played");
    FinishOneAni();
}

// Hides the effects, paints the floor and reports without a wait in between, so the cutscene does
// not wait for the removal that follows.
host::Routine ItemTileChange::WaitForChangeImage() {
    while (!SweepPlayed()) co_await host::NextFrame();
    std::vector<TileEffectChangeTexture*> scripts;
    object().GetAllInChildren<TileEffectChangeTexture>(scripts, true);
    // Moved to a local list, so a build started while the removal is still running keeps its own
    // copies apart. References are held instead of pointers because objects may disappear during
    // the waits.
    std::vector<host::Ref<host::Object>> gone = std::move(laid_);
    laid_.clear();
    for (auto* s : scripts) gone.push_back(s->object().ref());
    for (auto& o : gone)
        if (o) o->SetActive(false);
    isAnimFinish = true;
    ChangeTiles(selectImage);
    ReportBuild();
    // Taken down a few a frame: a whole floor's effects at once would make one long frame.
    auto& engine = host::Engine::Get();
    std::size_t n = 0;
    for (auto& o : gone) {
        // A copy with a script is listed twice, once from laid_ and once from the search, and this
        // test skips the second entry. With 60 distinct effects, 24, 24 and 12 go over three
        // frames.
        if (!o || o->DestroyPending()) continue;
        engine.Destroy(*o);
        if (++n % kTakenDownPerFrame == 0) co_await host::NextFrame();
    }
    co_return;
}

}  // namespace fh
