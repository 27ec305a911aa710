#include "castle/scene/CastleManager.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/RoomManager.h"
#include "castle/scene/SceneRefs.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleManager);

void CastleManager::Configure(const nlohmann::json& s) { roomPaths_ = PathList(s, "rooms", object().Path()); }

void CastleManager::OnWake() {
    SceneSingleton::OnWake();
    rooms.clear();
    for (std::size_t i = 0; i < roomPaths_.size(); ++i) {
        const std::string member = "rooms[" + std::to_string(i) + "]";
        auto* room = SettingComponent<RoomManager>(*this, member, roomPaths_[i], "RoomManager");
        rooms.push_back(room ? room->ref<RoomManager>() : host::Ref<RoomManager>());
    }
    // Room i is number i + 1; an empty place uses its number up.
    for (std::size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i]) rooms[i]->Enter(static_cast<int>(i) + 1);
}

RoomManager* CastleManager::GetRoom(int roomIndex) {
    if (roomIndex < 0 || roomIndex >= static_cast<int>(rooms.size())) return nullptr;
    return rooms[static_cast<std::size_t>(roomIndex)].get();
}

ItemAnim* CastleManager::GetItem(int roomIndex, int itemIndex) {
    RoomManager* room = GetRoom(roomIndex);
    return room ? room->GetItem(itemIndex) : nullptr;
}

}  // namespace fh
