#pragma once
// The castle: its rooms in a fixed order (the position is the room's index, as chapter files and
// tutorials name rooms). When it wakes it numbers every room and item, so each item knows the save
// keys of its style; when it starts it mends an old save that never recorded the Library, and shows
// every room the save lists as unlocked in full colour. A cutscene's room-unlock step plays the
// unlock here: the room's pictures and floors brighten, its unlock effect shows, and the step is
// reported over once the longer of the effect and the fade has passed.
//
// Template setting: "rooms", paths below the castle (null keeps an empty place with its number).
// Developer key (developer runs only): U plays the Library's unlock.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"

namespace host {
class Tilemap;
}

namespace fh {

class ItemAnim;
class RoomManager;

class CastleManager final : public SceneSingleton<CastleManager> {
public:
    // The room the old-save fix opens (the Library), and the developer key's room.
    static constexpr int kLibraryRoom = 4;

    std::vector<host::Ref<RoomManager>> rooms;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;

    // The room at a 0-based position; null (logged) outside the list, null at an empty place.
    RoomManager* GetRoom(int roomIndex);
    // The item at 0-based positions; null when the room or the item is not there.
    ItemAnim* GetItem(int roomIndex, int itemIndex);

    // Plays the unlock of the room at that 0-based position and reports the cutscene's room-unlock
    // step over at its end; outside the list it only logs and reports at once.
    void UnlockRoom(int roomIndex);
    // The room's pictures and floors that are showing turn full colour at once.
    void ShowRoom(int roomIndex);
    // ShowRoom for every room of the save's unlock list, in list order.
    void DealUnlockRoom();
    // Whether the save is past the point where the Library opens.
    bool JudgeUnlockRoom();
    // An older save that is past that point gets the Library in its unlock list, and is saved.
    void DealOldPlayerData();

private:
    RoomManager* RoomAt(int roomIndex) const;
    host::Routine TilemapDoColor(host::Ref<host::Tilemap> layer);
    host::Routine DelayFinishPlot(host::Ref<RoomManager> room, float wait);
    std::vector<std::string> roomPaths_;
};

}  // namespace fh
