#pragma once
// The small types around the castle's restylable items.
namespace fh {

// Shared with other lists of the game; for an item only Image (its style comes from the save) and
// Tile matter.
enum class ItemType { Image = 0, Tile = 1, FriendItem = 2, InBoxItem = 3, FriendListItem = 4, CreaterTip = 5, JewelTip = 6 };

// Select: a build asks the player for a style; Build: it plays without a choice.
enum class BuildType { Select = 0, Build = 1 };

// An item named by its 0-based list positions (the castle's look-ups and the chapter files use them).
struct ItemIndex {
    int roomIndex = 0;
    int itemIndex = 0;
    bool operator==(const ItemIndex&) const = default;
};

}  // namespace fh
