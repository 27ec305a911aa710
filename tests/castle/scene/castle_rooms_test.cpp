// The castle's rooms: the old-save fix at start, the unlocked rooms shown in full colour, and a
// room's unlock with its fades, its effect and its report to the cutscene; the developer key; and
// rooms or places the castle does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "castle/CastleItemsFixture.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/RoomManager.h"
#include "core/config/GeneralConfig.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotRoomUnlockManager.h"
#include "host/tilemap.h"

namespace {

using nlohmann::json;
using host::Color;

const Color kGrey{128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1};  // "#808080"

class CastleRoomsTest : public CastleItemsTest {
protected:
    void SetUp() override {
        CastleItemsTest::SetUp();
        unlock = &engine().CreateObject("PlotRoomUnlockManager").Add<fh::PlotRoomUnlockManager>();
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        fh::DebugUtils::SetSink(nullptr);
        CastleItemsTest::TearDown();
    }
    fh::UserData& Record() { return fh::UserDataManager::Instance().GetService(); }
    // A grey room: its picture, a wall, a hidden part, a floor layer of two cells, maybe an effect.
    static json Room(const std::string& name, float effectTime, bool withEffect) {
        auto sprite = [](const char* picture) {
            return json{{"type", "Sprite"}, {"picture", picture}, {"color", "#808080"}};
        };
        json floor = {{"name", "Floor"},
                      {"components", {{{"type", "Grid"}, {"layout", "isometric"}, {"cellSize", {1, 0.5}}}}},
                      {"children",
                       {{{"name", "Tiles"},
                         {"components",
                          {{{"type", "Tilemap"},
                            {"color", "#808080"},
                            {"tiles", {{"origin", {0, 0}}, {"rows", json::array({json::array({"T/a", "T/b"})})}}}}}}}}}};
        json room = {{"name", name},
                     {"components", {sprite("Room"), {{"type", "RoomManager"}, {"UnlockEffectTime", effectTime}}}},
                     {"children",
                      {{{"name", "Wall"}, {"components", nlohmann::json::array({sprite("Wall")})}},
                       {{"name", "Hidden"}, {"active", false}, {"components", nlohmann::json::array({sprite("Hidden")})}},
                       floor}}};
        if (withEffect) {
            room["components"][1]["UnlockEffect"] = "Effect";
            room["children"].push_back({{"name", "Effect"}, {"active", false}, {"components", nlohmann::json::array({sprite("Sparks")})}});
        }
        return room;
    }
    // The castle of rooms "R0".."R<n-1>", as a scene builds it; it starts in the next frame.
    fh::CastleManager& MakeRooms(int n, float effectTime = 1, bool withEffect = true) {
        json rooms = json::array(), children = json::array();
        for (int i = 0; i < n; ++i) {
            rooms.push_back("R" + std::to_string(i));
            children.push_back(Room("R" + std::to_string(i), effectTime, withEffect));
        }
        json castle = {{"name", "Castle"},
                       {"components", {{{"type", "CastleManager"}, {"rooms", rooms}}}},
                       {"children", children}};
        testing::internal::CaptureStderr();  // the tiles have neither pictures nor templates here
        host::Object* o = host::InstantiateJson(castle, nullptr, "test");
        testing::internal::GetCapturedStderr();
        EXPECT_NE(o, nullptr);
        return *fh::CastleManager::Instance();
    }
    host::Sprite& SpriteOf(const std::string& path) { return *engine().Find("Castle/" + path)->Get<host::Sprite>(); }
    host::Tilemap& FloorOf(int room) {
        return *engine().Find("Castle/R" + std::to_string(room) + "/Floor/Tiles")->Get<host::Tilemap>();
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // What the save file holds now.
    fh::UserData Saved() {
        fh::UserDataManager::ResetForTests();
        return fh::UserDataManager::Instance().GetService();
    }
    bool Lists(const std::vector<std::int32_t>& list, int room) { return std::count(list.begin(), list.end(), room) > 0; }

    fh::PlotRoomUnlockManager* unlock = nullptr;
    std::vector<std::string> lines;
};

TEST_F(CastleRoomsTest, APassedSaveGetsTheLibraryOnceAndIsSavedAFreshOneIsLeftAlone) {
    struct Case {
        int stage;
        const char* finished;
        bool fixed;
    };
    for (const auto& c : {Case{1, "", false}, Case{7, "3;15", true}, Case{7, "150", false}, Case{7, "15;2", true},
                          Case{6, "15", false}, Case{8, "", true}, Case{12, "1;2", true}}) {
        SCOPED_TRACE(std::to_string(c.stage) + " \"" + c.finished + "\"");
        fh::UserDataManager::ResetForTests();
        Record().stage = c.stage;
        Record().finishTaskString = c.finished;
        Record().UnlockRoomIDList.clear();
        Record().coin = 100;
        fh::UserDataManager::Instance().Save();
        Record().coin = 4242;  // in memory only: a save at start would write it
        fh::CastleManager& castle = MakeRooms(5);
        EXPECT_EQ(castle.JudgeUnlockRoom(), c.fixed);
        Step();
        const fh::UserData saved = Saved();
        EXPECT_EQ(Lists(saved.UnlockRoomIDList, fh::CastleManager::kLibraryRoom), c.fixed);
        EXPECT_EQ(saved.coin == 4242, c.fixed);
        // Only the Library's things turn white, the others keep their scene colour.
        EXPECT_EQ(SpriteOf("R4").color == Color::White(), c.fixed);
        EXPECT_EQ(SpriteOf("R3").color, kGrey);
        engine().Destroy(castle.object());
        Step();
    }
    // At every start while it holds, and never twice in the list.
    fh::UserDataManager::ResetForTests();
    Record().stage = 8;
    Record().UnlockRoomIDList = {4};
    fh::UserDataManager::Instance().Save();
    MakeRooms(5);
    Step();
    EXPECT_EQ(Saved().UnlockRoomIDList, (std::vector<std::int32_t>{4}));
}

TEST_F(CastleRoomsTest, UnlockedRoomsShowInFullColourAtStartAndAPlaceTheCastleLacksIsSkipped) {
    Record().UnlockRoomIDList = {2, 9, -1, 0};
    fh::CastleManager& castle = MakeRooms(3);
    EXPECT_EQ(SpriteOf("R0").color, kGrey);  // nothing before the castle starts
    Step();
    for (const char* part : {"R0", "R0/Wall", "R2", "R2/Wall"}) EXPECT_EQ(SpriteOf(part).color, Color::White()) << part;
    EXPECT_EQ(FloorOf(0).color, Color::White());
    EXPECT_EQ(FloorOf(2).color, Color::White());
    // Hidden parts and the rooms not listed keep the scene's colour.
    EXPECT_EQ(SpriteOf("R0/Hidden").color, kGrey);
    EXPECT_EQ(SpriteOf("R1").color, kGrey);
    EXPECT_EQ(FloorOf(1).color, kGrey);
    EXPECT_EQ(castle.GetRoom(2)->roomIndex, 3);
}

TEST_F(CastleRoomsTest, AnUnlockBrightensThePicturesInHalfASecondAndTheFloorFrontLoadedOverTwo) {
    fh::CastleManager& castle = MakeRooms(2);
    Step();
    unlock->StartUnlock(1, 0);
    EXPECT_FALSE(unlock->isStepFinished);
    EXPECT_TRUE(Logged("UnlockRoom1"));
    Step(16);  // a quarter of a second: the pictures are part way
    const float mid = SpriteOf("R1/Wall").color.r;
    EXPECT_GT(mid, 0.5f);
    EXPECT_LT(mid, 1.0f);
    EXPECT_EQ(SpriteOf("R1/Hidden").color, kGrey);
    EXPECT_EQ(SpriteOf("R0").color, kGrey);
    Step(16);
    EXPECT_EQ(SpriteOf("R1/Wall").color, Color::White());
    EXPECT_EQ(SpriteOf("R1").color, Color::White());
    // The floor: a frame's wait, in which the fade begins at 0, then each frame closes the part
    // n dt / 2 s of what is left, from the colour it has: after n frames the gap from white is
    // its first gap times the product of (1 - k dt / 2 s) for k = 1..n.
    castle.UnlockRoom(0);
    const double dt = 1.0 / 64.0;
    Step();
    EXPECT_EQ(FloorOf(0).color, kGrey);
    double gap = 1.0 - kGrey.r;
    for (int n = 1; n <= 96; ++n) {
        Step();
        gap *= 1.0 - n * dt / fh::GeneralConfig::RoomUnlockFadeInTime;
        if (n == 4 || n == 16 || n == 32 || n == 96) {
            SCOPED_TRACE(n);
            EXPECT_NEAR(FloorOf(0).color.r, 1.0 - gap, 1e-4);
            EXPECT_NEAR(FloorOf(0).color.b, 1.0 - gap, 1e-4);
            EXPECT_NEAR(FloorOf(0).color.a, 1.0, 1e-6);
        }
        // Front-loaded: a quarter into the fade, nearly all of the way is done.
        if (n == 32) {
            EXPECT_GT(FloorOf(0).color.g, 0.99f);
        }
    }
    Step(40);
    EXPECT_EQ(FloorOf(0).color, Color::White());
}

TEST_F(CastleRoomsTest, TheStepIsReportedOverAfterTheLongerOfTheEffectAndTheFade) {
    struct Case {
        float effectTime;
        bool withEffect;
        double reportAfter;
    };
    for (const auto& c : {Case{3.5f, true, 3.5}, Case{1.0f, true, 2.0}, Case{0.0f, false, 2.0}}) {
        SCOPED_TRACE(c.effectTime);
        fh::CastleManager& castle = MakeRooms(1, c.effectTime, c.withEffect);
        Step();
        unlock->StartUnlock(0, 0);
        host::Object* effect = engine().Find("Castle/R0/Effect");
        if (c.withEffect) {
            EXPECT_TRUE(effect->activeInHierarchy());
        }
        Step(Frames(c.reportAfter) - 1);
        EXPECT_FALSE(unlock->isStepFinished);
        if (c.withEffect) {
            EXPECT_TRUE(effect->activeInHierarchy());
        }
        Step(2);
        EXPECT_TRUE(unlock->isStepFinished);
        if (c.withEffect) {
            EXPECT_FALSE(effect->activeInHierarchy());
        }
        engine().Destroy(castle.object());
        Step();
    }
}

TEST_F(CastleRoomsTest, ARoomOutsideTheListIsLoggedAndItsStepReportedOverAtOnce) {
    fh::CastleManager& castle = MakeRooms(2);
    Step();
    testing::internal::CaptureStderr();
    EXPECT_EQ(castle.GetRoom(2), nullptr);
    EXPECT_EQ(castle.GetRoom(-1), nullptr);
    unlock->StartUnlock(7, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unlock->isStepFinished);
    EXPECT_TRUE(Logged("GetRoom: no room 2") || err.find("GetRoom: no room 2") != std::string::npos) << err;
    EXPECT_TRUE(Logged("UnlockRoom: no room 7") || err.find("UnlockRoom: no room 7") != std::string::npos) << err;
    // A later report of the same step changes nothing.
    unlock->FinishStep();
    EXPECT_TRUE(unlock->isStepFinished);
    // Item lookups past the end answer none without a word.
    lines.clear();
    EXPECT_EQ(castle.GetItem(2, 0), nullptr);
    EXPECT_FALSE(Logged("no room"));
}

TEST_F(CastleRoomsTest, TheUKeyPlaysTheLibrarysUnlockOnlyInADeveloperRun) {
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        fh::TestConfig::active = developer;
        fh::CastleManager& castle = MakeRooms(5);
        Step();
        engine().input().PressKey(host::Key::U);
        Step();
        engine().input().ReleaseKey(host::Key::U);
        Step(40);
        EXPECT_EQ(SpriteOf("R4").color == Color::White(), developer);
        EXPECT_EQ(SpriteOf("R3").color, kGrey);
        engine().Destroy(castle.object());
        Step();
    }
    fh::TestConfig::active = false;
}

TEST_F(CastleRoomsTest, ABuildInARoomTheCastleLacksEndsItsCutscene) {
    MakeRooms(1);
    Step();
    auto action = std::make_shared<fh::CDAction>();
    action->buildConfig = {true, 3, 0, 0, 0, fh::BuildType::Build};
    auto task = std::make_shared<fh::Task>();
    task->actions.push_back(action);
    testing::internal::CaptureStderr();
    plot->StartNewPlot(task);
    EXPECT_FALSE(fh::PlotManager::isPlotFinish);
    Step(3);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
}

}  // namespace
