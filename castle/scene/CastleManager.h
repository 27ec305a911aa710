#pragma once
// The castle: its rooms in a fixed order (the position is the room's index, as chapter files and
// tutorials name rooms). When it wakes it numbers every room and item, so each item knows the save
// keys of its style. The rooms work grows it (unlocked rooms, room unlocks, the old-save fix).
//
// Template setting: "rooms", paths below the castle (null keeps an empty place with its number).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"

namespace fh {

class ItemAnim;
class RoomManager;

class CastleManager final : public SceneSingleton<CastleManager> {
public:
    std::vector<host::Ref<RoomManager>> rooms;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // The room at a 0-based position; null past the end or at an empty place.
    RoomManager* GetRoom(int roomIndex);
    // The item at 0-based positions; null when the room or the item is not there.
    ItemAnim* GetItem(int roomIndex, int itemIndex);

private:
    std::vector<std::string> roomPaths_;
};

}  // namespace fh
