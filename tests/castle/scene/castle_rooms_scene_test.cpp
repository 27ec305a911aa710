// The castle's rooms as the game ships them: six rooms in their fixed order, the Antechamber in
// full colour and the rest greyed, isometric tiled floors, the Library's unlock effect, the doors
// with their areas, the windmill and the beehive.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/DoorRotate.h"
#include "castle/scene/PlayBeeAudio.h"
#include "castle/scene/Rotate.h"
#include "castle/scene/RoomManager.h"
#include "host/components.h"
#include "host/sound_source.h"
#include "host/tilemap.h"
#include "host/trigger_area.h"

namespace {

using host::Color;

// Checks the loaded castle scene against what the castle code expects to find in it. Each test
// starts from the scene its fixture has opened, reaches objects by path through engine().Find or
// by number through CastleManager, and reads their components. The door, windmill and beehive
// tests also act on the scene, by turning a leaf, stepping frames or switching an object off and
// on, and look at what the components do.
TEST_F(CastleSceneTest, SixRoomsOfWhichOnlyTheAntechamberIsInFullColour) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    ASSERT_NE(castle, nullptr);
    const std::vector<std::string> names = {"Antechamber", "Bedroom", "Kitchen", "GreatHall", "Library", "Garden"};
    ASSERT_EQ(castle->rooms.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        fh::RoomManager* room = castle->GetRoom(static_cast<int>(i));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->object().name, names[i]);
        // GetRoom counts from 0 while roomIndex counts from 1: the Library is GetRoom(4) and
        // carries roomIndex 5.
        EXPECT_EQ(room->roomIndex, static_cast<int>(i) + 1);
        // Every picture and floor of a locked room is tinted below white; the Antechamber's are white.
        std::vector<host::Sprite*> sprites;
        std::vector<host::Tilemap*> floors;
        room->object().GetAllInChildren<host::Sprite>(sprites, false);
        room->object().GetAllInChildren<host::Tilemap>(floors, false);
        EXPECT_GE(sprites.size(), 4u);  // the room, a sign and walls at least
        // Both sides are booleans, so this cuts both ways: in room 0 a single tinted sprite fails,
        // and in rooms 1 to 5 a single white one does.
        for (auto* s : sprites) EXPECT_EQ(s->color == Color::White(), i == 0) << s->object().Path();
        for (auto* f : floors) EXPECT_EQ(f->color == Color::White(), i == 0) << f->object().Path();
        // Tinted, not painted grey: a shown room keeps its own looks.
        std::set<std::string> looks;
        // The key is built from placeholder alone and leaves out the tint in color, so a room
        // tinted as a whole must still hold three different base colours.
        for (auto* s : sprites)
            looks.insert(std::to_string(s->placeholder.r) + std::to_string(s->placeholder.g) + std::to_string(s->placeholder.b));
        EXPECT_GE(looks.size(), 3u);
        // Walls, or out in the garden its hedge.
        EXPECT_TRUE(room->object().FindDescendant("BackWall") || room->object().FindDescendant("HedgeBack"));
    }
}

TEST_F(CastleSceneTest, TheAntechamberLibraryAndGardenStandOnIsometricFloorsOfTwoOrThreeTiles) {
    for (const char* path : {"Land/Antechamber/Floor", "Land/Library/Floor", "Land/Garden/Floor"}) {
        SCOPED_TRACE(path);
        host::Object* floor = engine().Find(path);
        ASSERT_NE(floor, nullptr);
        auto* grid = floor->Get<host::Grid>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->layout, host::Grid::Layout::Isometric);
        auto* tiles = floor->GetInChildren<host::Tilemap>();
        ASSERT_NE(tiles, nullptr);
        std::set<std::string> kinds;
        // Tiles are told apart by name, so many cells sharing one tile add a single kind; the 40
        // or more cells have to come down to two or three names.
        for (const auto& [cell, tile] : tiles->tiles()) {
            kinds.insert(tile->name);
            EXPECT_FALSE(tile->picture.empty());
        }
        EXPECT_GE(kinds.size(), 2u);
        EXPECT_LE(kinds.size(), 3u);
        EXPECT_GE(tiles->TileCount(), 40u);
        // Every tile lies inside its room's picture.
        const host::Object& room = *floor->parent();
        const host::Vec2 half = room.Get<host::Sprite>()->size * 0.5f;
        for (const auto& [cell, tile] : tiles->tiles()) {
            const host::Vec3 c = room.InverseTransformPoint(tiles->CellCenterWorld(cell));
            // The centre's distance from the room's middle plus half a cell must stay within half
            // the picture. With cells 1 wide, a centre at x = 2.5 reaches 3.0 and needs a picture
            // at least 6 wide. The 1e-3 absorbs rounding.
            EXPECT_LE(std::fabs(c.x) + grid->cellSize.x / 2, half.x + 1e-3f);
            EXPECT_LE(std::fabs(c.y) + grid->cellSize.y / 2, half.y + 1e-3f);
        }
    }
}

// The effect must be inactive until an unlock shows it. Its 3.5 s outlast the 2 s floor fade, so
// in this room the effect decides when the unlock step ends; a room with a null UnlockEffect has
// only the fade to wait for.
TEST_F(CastleSceneTest, TheLibraryHasAnUnlockEffectOfThreeAndAHalfSecondsAndTheKitchenNone) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    fh::RoomManager* library = castle->GetRoom(fh::CastleManager::kLibraryRoom);
    ASSERT_NE(library->UnlockEffect, nullptr);
    EXPECT_FALSE(library->UnlockEffect->activeSelf());
    EXPECT_FLOAT_EQ(library->UnlockEffectTime, 3.5f);
    EXPECT_EQ(castle->GetRoom(2)->UnlockEffect, nullptr);
}

TEST_F(CastleSceneTest, TheDoorsStandClosedWithTheirAreasAcrossTheWayThrough) {
    auto* door = engine().Find("Land/Antechamber/DoorToBedroom")->Get<fh::DoorRotate>();
    auto* doors = engine().Find("Land/GreatHall/DoorsToGarden")->Get<fh::DoubleDoorRotate>();
    ASSERT_NE(door, nullptr);
    ASSERT_NE(doors, nullptr);
    EXPECT_FALSE(door->isOpen);
    EXPECT_FALSE(doors->isOpen);
    EXPECT_NE(door->object().Get<host::TriggerArea>(), nullptr);
    EXPECT_NE(doors->object().Get<host::TriggerArea>(), nullptr);
    // Closed, the leaves' pictures face the camera; open, they are seen edge-on.
    const host::Quat view = camera->object().rotation();
    host::Object* panel = door->door->Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(host::SameRotation(panel->rotation(), view));
    // The leaf is put at its open angles by hand, so the geometry is checked without playing the
    // turn.
    door->door->SetLocalEulerAngles(door->openRotation);
    // This is the direction of the panel's width in the world. Its dot product with the camera's
    // forward is 1 only when the two unit vectors coincide, which means the width runs along the
    // line of sight.
    const host::Vec3 across = panel->rotation().Rotate({1, 0, 0});
    EXPECT_NEAR(across.x * camera->cam->forward().x + across.y * camera->cam->forward().y +
                    across.z * camera->cam->forward().z,
                1.0f, 1e-4);
    for (const char* leaf : {"Left/Panel", "Right/Panel"})
        EXPECT_TRUE(host::SameRotation(doors->object().Find(leaf)->rotation(), view)) << leaf;
    // A tagged body walking through the way opens the door.
    host::Object& walker = engine().CreateObject("Walker");
    walker.tag = "Player";
    walker.Add<host::TriggerArea>().size = {0.2f, 0.2f};
    // The point is given in the door's own space, 0.27 along its x axis, so it follows the door's
    // place and turn in the scene.
    walker.SetPosition(door->object().TransformPoint({0.27f, 0, 0}));
    Step();
    // After one frame the turn has only begun, so isOpening is the flag to look at.
    EXPECT_TRUE(door->isOpening);
}

TEST_F(CastleSceneTest, TheWindmillTurnsAndTheBeehiveHumsInTheGarden) {
    host::Object* sails = engine().Find("Land/Garden/Windmill/Sails");
    ASSERT_NE(sails, nullptr);
    ASSERT_NE(sails->Get<fh::Rotate>(), nullptr);
    const host::Quat before = sails->rotation();
    Step(32);
    EXPECT_FALSE(host::SameRotation(sails->rotation(), before));
    host::Object* hive = engine().Find("Land/Garden/Beehive");
    ASSERT_NE(hive, nullptr);
    ASSERT_NE(hive->Get<fh::PlayBeeAudio>(), nullptr);
    auto* source = hive->Get<host::SoundSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip, "booster_bee_fly");
    // No frame is stepped between the switching and the check, so the source has to be playing as
    // soon as the hive is active again.
    hive->SetActive(false);
    hive->SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
