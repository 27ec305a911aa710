#pragma once
// One room of the castle: its restylable items in a fixed order (the position is the item's index
// in the room) and its unlock effect.
//
// Template settings: "items" (paths below the room; null keeps an empty place that still has its
// number), "UnlockEffect" (a path below the room), "UnlockEffectTime" (seconds).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace fh {

class ItemAnim;

class RoomManager : public host::Behaviour {
public:
    std::vector<host::Ref<ItemAnim>> items;
    host::Ref<host::Object> UnlockEffect;
    float UnlockEffectTime = 0;
    int roomIndex = 0;  // 1-based, written when the castle wakes

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // Numbers the room and its items: item j gets (index, j + 1); empty places are skipped.
    void Enter(int index);
    // The item at a 0-based position; null past the end or at an empty place.
    ItemAnim* GetItem(int itemIndex);
    void ShowUnlockEffect();
    void HideUnlockEffect();

private:
    void Resolve();
    bool resolved_ = false;
    std::vector<std::string> itemPaths_;
    std::string unlockEffectPath_;
};

}  // namespace fh
