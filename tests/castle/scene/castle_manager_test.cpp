// The castle numbers its rooms and items when it wakes (empty places keep their numbers) and finds
// them again by their 0-based places.
#include <gtest/gtest.h>

#include "castle/CastleItemsFixture.h"

namespace {

using nlohmann::json;

TEST_F(CastleItemsTest, RoomsAndItemsAreNumberedFromOneAndAnEmptyPlaceUsesUpItsNumber) {
    json item = ItemNode("Stool");
    auto node = [&](const char* name) {
        json n = item;
        n["name"] = name;
        return n;
    };
    json castle = {
        {"name", "Castle"},
        {"components", {{{"type", "CastleManager"}, {"rooms", {"Hall", nullptr, "Cellar"}}}}},
        {"children",
         {{{"name", "Hall"},
           {"components", {{{"type", "RoomManager"}, {"items", {"A", "B", nullptr, "D"}}}}},
           {"children", {node("A"), node("B"), node("D")}}},
          {{"name", "Cellar"}, {"components", {{{"type", "RoomManager"}, {"items", {"E"}}}}}, {"children", {node("E")}}}}}};
    ASSERT_NE(host::InstantiateJson(castle, nullptr, "test"), nullptr);
    fh::CastleManager* c = fh::CastleManager::Instance();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->rooms.size(), 3u);
    EXPECT_EQ(c->GetRoom(0)->roomIndex, 1);
    EXPECT_EQ(c->GetRoom(1), nullptr);
    EXPECT_EQ(c->GetRoom(2)->roomIndex, 3);
    fh::ItemAnim* d = c->GetItem(0, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->object().name, "D");
    EXPECT_EQ(d->roomID, 1);
    EXPECT_EQ(d->itemID, 4);
    EXPECT_EQ(c->GetItem(0, 1)->itemID, 2);
    EXPECT_EQ(c->GetItem(2, 0)->roomID, 3);
    EXPECT_EQ(c->GetItem(2, 0)->itemID, 1);
    // Past the end, at an empty place, in an empty room: nothing.
    EXPECT_EQ(c->GetItem(0, 2), nullptr);
    EXPECT_EQ(c->GetItem(0, 4), nullptr);
    EXPECT_EQ(c->GetItem(1, 0), nullptr);
    EXPECT_EQ(c->GetItem(3, 0), nullptr);
    EXPECT_EQ(c->GetRoom(3), nullptr);
    // The numbers are the save's keys: a style saved for room 1, item 4 is D's.
    fh::UserDataManager::Instance().AddUnlockItemInfo(1, 4, 2);
    d->DealItemUnlock();
    EXPECT_EQ(d->selectImage, 2);
    EXPECT_TRUE(d->object().Find("Style2")->activeInHierarchy());
}

}  // namespace
