/*
 * Keeps the castle's room list and turns rooms to full colour, either at once for rooms the save
 * lists or as a timed unlock for a cutscene. OnWake fills the list and numbers the rooms before
 * OnStart reads the save and shows the unlocked ones. UnlockRoom starts separate tweens and
 * routines for pictures, floors and the final report, so it returns long before the unlock has
 * ended. The report goes to PlotRoomUnlockManager, which may be waiting on it, so a missing room
 * is reported too.
 */
#include "castle/scene/CastleManager.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/RoomManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/config/GeneralConfig.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotRoomUnlockManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/tilemap.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleManager);

namespace {

// The pictures and floor layers of a room that are showing now.
void ShowingParts(const host::Object& room, std::vector<host::Sprite*>& sprites, std::vector<host::Tilemap*>& layers) {
    room.GetAllInChildren<host::Sprite>(sprites, false);
    room.GetAllInChildren<host::Tilemap>(layers, false);
}

// The room-unlock step of a running cutscene is over (nothing when none runs).
void ReportUnlockStep() {
    if (auto* handler = PlotRoomUnlockManager::Instance()) handler->FinishStep();
}

}  // namespace

void CastleManager::Configure(const nlohmann::json& s) { roomPaths_ = PathList(s, "rooms", object().Path()); }

void CastleManager::OnWake() {
    SceneSingleton::OnWake();
    rooms.clear();
    for (std::size_t i = 0; i < roomPaths_.size(); ++i) {
        const std::string member = "rooms[" + std::to_string(i) + "]";
        auto* room = SettingComponent<RoomManager>(*this, member, roomPaths_[i], "RoomManager");
        // A room that could not be found still takes a place as an empty reference; leaving it out
        // would move the index of the rooms behind it.
        rooms.push_back(room ? room->ref<RoomManager>() : host::Ref<RoomManager>());
    }
    // Room i is number i + 1; an empty place uses its number up.
    for (std::size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i]) rooms[i]->Enter(static_cast<int>(i) + 1);
}

// The old save is mended first, so that a Library added by it is already in the list
// DealUnlockRoom reads.
void CastleManager::OnStart() {
    DealOldPlayerData();
    DealUnlockRoom();
}

void CastleManager::OnFrame() {
    if (TestConfig::DeveloperRun() && host::Engine::Get().input().KeyDown(host::Key::U)) UnlockRoom(kLibraryRoom);
}

// Quiet lookup: a bad index and an empty place both give null with no log, so callers that care
// log for themselves.
RoomManager* CastleManager::RoomAt(int roomIndex) const {
    if (roomIndex < 0 || roomIndex >= static_cast<int>(rooms.size())) return nullptr;
    return rooms[static_cast<std::size_t>(roomIndex)].get();
}

RoomManager* CastleManager::GetRoom(int roomIndex) {
    if (roomIndex < 0 || roomIndex >= static_cast<int>(rooms.size())) {
        // Chapter files name rooms by place; a place the castle does not have is a content fault.
        DebugUtils::LogErrorAlways(DebugType::Plot, "GetRoom: no room " + std::to_string(roomIndex) + " (the castle has " +
                                                        std::to_string(rooms.size()) + ")");
        return nullptr;
    }
    return RoomAt(roomIndex);
}

ItemAnim* CastleManager::GetItem(int roomIndex, int itemIndex) {
    RoomManager* room = RoomAt(roomIndex);
    return room ? room->GetItem(itemIndex) : nullptr;
}

// Above stage 7 the answer is yes and below it no; at stage 7 it depends on finished task 15.
// Whole entries between semicolons are compared, so "3;15;20" passes while "3;115" does not.
bool CastleManager::JudgeUnlockRoom() {
    const UserData& d = UserDataManager::Instance().GetService();
    if (d.stage > 7) return true;
    if (d.stage != 7) return false;
    std::istringstream tasks(d.finishTaskString);
    for (std::string entry; std::getline(tasks, entry, ';');)
        if (entry == "15") return true;
    return false;
}

// Runs at each start of the castle, so a save that meets the condition goes through the add and
// the save again every time.
void CastleManager::DealOldPlayerData() {
    if (!JudgeUnlockRoom()) return;
    auto& data = UserDataManager::Instance();
    data.AddUnlockRoomInfo(kLibraryRoom);
    data.Save();
}

void CastleManager::DealUnlockRoom() {
    // A copy: the list is the save's, and nothing here should change it under the loop.
    const std::vector<std::int32_t> unlocked = UserDataManager::Instance().GetService().UnlockRoomIDList;
    for (int roomIndex : unlocked) ShowRoom(roomIndex);
}

void CastleManager::ShowRoom(int roomIndex) {
    RoomManager* room = RoomAt(roomIndex);
    if (!room) {
        DebugUtils::Log(DebugType::Other, "ShowRoom: no room " + std::to_string(roomIndex) + "; skipped");
        return;
    }
    std::vector<host::Sprite*> sprites;
    std::vector<host::Tilemap*> layers;
    ShowingParts(room->object(), sprites, layers);
    // Parts that are inactive at this moment are not in the lists and keep their colour.
    for (host::Sprite* s : sprites) s->color = host::Color::White();
    for (host::Tilemap* t : layers) t->color = host::Color::White();
}

void CastleManager::UnlockRoom(int roomIndex) {
    DebugUtils::PlatformLog(LogType::Log, "UnlockRoom" + std::to_string(roomIndex));
    RoomManager* room = RoomAt(roomIndex);
    if (!room) {
        // Nothing to show: the cutscene goes on rather than wait for an unlock that cannot end.
        DebugUtils::LogErrorAlways(DebugType::Plot, "UnlockRoom: no room " + std::to_string(roomIndex) +
                                                        "; the step is reported over at once");
        ReportUnlockStep();
        return;
    }
    std::vector<host::Sprite*> sprites;
    std::vector<host::Tilemap*> layers;
    ShowingParts(room->object(), sprites, layers);
    // Pictures fade over a fixed 0.5 s, whereas the floor layers follow RoomUnlockFadeInTime, so
    // the two need not end together.
    for (host::Sprite* s : sprites) host::TweenColorSprite(*s, host::Color::White(), 0.5f);
    for (host::Tilemap* t : layers) StartRoutine(TilemapDoColor(t->ref<host::Tilemap>()));
    room->ShowUnlockEffect();
    // The longer time wins: an effect of 3 s with a fade of 1 s is reported after 3 s, and the
    // effect is hidden at that same moment.
    const float wait = std::max(room->UnlockEffectTime, GeneralConfig::RoomUnlockFadeInTime);
    StartRoutine(DelayFinishPlot(room->ref<RoomManager>(), wait));
}

// Takes a reference rather than a pointer because the layer can be destroyed between frames; the
// routine then ends quietly.
host::Routine CastleManager::TilemapDoColor(host::Ref<host::Tilemap> layer) {
    co_await host::NextFrame();
    const float fadeTime = GeneralConfig::RoomUnlockFadeInTime;
    float elapsed = 0;
    // Each frame closes the fraction elapsed / fadeTime of what is left, so most of the change
    // comes early.
    while (elapsed <= fadeTime) {
        if (!layer) co_return;
        // With a fade of 1 s and frames of 0.25 s, t runs 0, 0.25, 0.5, 0.75, 1, and the share of
        // the change still left is 1, 0.75, 0.375, about 0.09, then 0.
        const float t = elapsed / fadeTime;
        host::Color& c = layer->color;
        c = host::Color::Lerp(c, host::Color::White(), t);
        elapsed += host::Engine::Get().clock().deltaTime;
        co_await host::NextFrame();
    }
    // Frame times rarely add up to exactly the fade time, so the last step may stop short of
    // white; this closes the gap.
    if (layer) layer->color = host::Color::White();
    co_return;
}

host::Routine CastleManager::DelayFinishPlot(host::Ref<RoomManager> room, float wait) {
    co_await host::Seconds(wait);
    // The room may have gone during the wait, but the step is reported regardless, so that the
    // cutscene does not hang on it.
    if (room) room->HideUnlockEffect();
    ReportUnlockStep();
    co_return;
}

}  // namespace fh
