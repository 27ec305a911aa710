// The target notice at the start of a level: it drops in, its items pop, and it lifts out at the
// first tap once they have popped, or a few seconds later; its closing starts the level, once.
#include <any>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/LevelSceneFixture.h"
#include "core/config/GeneralConfig.h"
#include "core/config/SpriteAsset.h"
#include "core/events/MessageDispatcher.h"
#include "host/components.h"
#include "level/ui/TargetNoticeDlg.h"
#include "match3/GetHaveElementAndCellTool.h"

namespace {

using fh::GameLogic;
using fh::MessageDispatcher;
using fh::MessageDispatcherType;
using fh::TargetNoticeDlg;

// Converts between seconds and frames throughout: half a second is Run(32), and a frame difference
// divided by 64 gives seconds.
constexpr int kFrames = 64;  // per second

// Keeps its own clock: `frame` counts the steps made through Run, and the GameStart handler stores
// that count in `starts`. One vector therefore shows both how often the level was started and
// when.
class TargetNoticeTest : public LevelSceneTest {
public:
    void SetUp() override {
        LevelSceneTest::SetUp();
        fh::GeneralConfig::Load();  // the pictures, as start-up loads them
        MessageDispatcher::Instance().RegisterMessageHandler(
            MessageDispatcherType::GameStart,
            fh::MessageHandler(this, "started", [this](std::uint32_t, const std::any&) { starts.push_back(frame); }));
    }
    void TearDown() override {
        LevelSceneTest::TearDown();
        fh::GeneralConfig::ResetForTests();
    }
    // Level 1 with other targets, as an override.
    void Targets(const std::vector<int>& targets) {
        auto text = host::Resources::LoadText("Levels/Level_1");
        ASSERT_TRUE(text.has_value());
        nlohmann::json level = nlohmann::json::parse(*text);
        level["targetList"] = targets;
        std::ofstream(dir / "Level" / "level_1.txt") << level.dump();
    }
    TargetNoticeDlg& Notice() {
        TargetNoticeDlg* n = TargetNoticeDlg::Instance();
        EXPECT_NE(n, nullptr);
        return *n;
    }
    // The level number is set before the scene loads, because the scene starts with whatever level
    // is current.
    void Load() {
        fh::UserDataManager::Instance().GetService().curLevel = 1;
        ASSERT_TRUE(engine().LoadScene("_Scenes/GameScene"));
    }
    // The count goes up before the step, so a GameStart raised during the step is stored with that
    // step's own number.
    void Run(int frames) {
        for (int k = 0; k < frames; ++k) {
            ++frame;
            Step(1);
        }
    }
    // Steps until the items have popped and the notice takes a tap; the frame it did.
    int UntilPopped() {
        // Looks before stepping, so a notice that has already popped costs no frame. Instance() is
        // tested first because Notice() dereferences it. The limit of 384 frames, six seconds,
        // turns a notice that never pops into a failure instead of an endless loop.
        for (int k = 0; k < 6 * kFrames && !(TargetNoticeDlg::Instance() && Notice().isCanCheck); ++k) Run(1);
        EXPECT_TRUE(Notice().isCanCheck);
        return frame;
    }
    // Press and release fall on separate frames, so a tap moves the clock on by two.
    void Tap() {
        engine().input().PointerDown({360, 640});
        Run(1);
        engine().input().PointerUp({360, 640});
        Run(1);
    }
    // An item still growing counts as not shown, even though it is active: its scale must have
    // passed 0.99.
    bool ItemShown(host::Object* item) const { return item && item->activeInHierarchy() && item->localScale().x > 0.99f; }

    int frame = 0;
    std::vector<int> starts;
};

TEST_F(TargetNoticeTest, ItClosesAtTheFirstTapAfterThePopOrLaterByItselfAndStartsTheLevelOnce) {
    struct Case {
        const char* name;
        std::function<void(TargetNoticeTest&)> close;  // run once the items have popped
        double startAfterPop;                         // seconds
    };
    const std::vector<Case> cases = {
        {"a tap", [](TargetNoticeTest& t) { t.Run(kFrames / 2), t.Tap(); }, 0.5 + TargetNoticeDlg::DropTime},
        {"the back key", [](TargetNoticeTest& t) { t.Run(kFrames / 2), t.Notice().PressEsc(21, {}); },
         0.5 + TargetNoticeDlg::DropTime},
        {"nothing", [](TargetNoticeTest&) {}, TargetNoticeDlg::WaitTime + TargetNoticeDlg::DropTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so open dialogs, the clock and the recorded starts are
        // cleared; a start left from the previous case would break the count of one below.
        dialogs->CloseAllDialogs();
        frame = 0;
        starts.clear();
        Load();
        // 84 frames, about 1.3 seconds: the notice is open but does not take input yet. The taps
        // and the back key sent from here until the pop must have no effect.
        Run(kFrames + 20);  // dropping in
        TargetNoticeDlg& notice = Notice();
        ASSERT_TRUE(notice.isOpenning);
        EXPECT_FALSE(notice.isCanCheck);
        Tap();
        notice.PressEsc(21, {});
        Run(30);  // the items are popping
        EXPECT_FALSE(notice.isCanCheck);
        Tap();
        const int popped = UntilPopped();
        EXPECT_TRUE(starts.empty());
        EXPECT_TRUE(notice.isOpenning);
        EXPECT_NEAR(notice.BG->localPosition().y, 0.0f, 1e-3f);  // still there

        c.close(*this);
        // Five seconds have to cover the slowest case, WaitTime plus DropTime; if those constants
        // grow beyond that, no start is seen here.
        Run(5 * kFrames);
        ASSERT_EQ(starts.size(), 1u);
        // Both values come from the same clock: a pop at frame 200 and a start at 280 would give
        // 80 / 64 = 1.25 seconds. The three frames of tolerance leave room for the two a tap
        // takes.
        EXPECT_NEAR((starts[0] - popped) / double(kFrames), c.startAfterPop, 3.0 / kFrames);
        EXPECT_FALSE(notice.isOpenning);
        EXPECT_FALSE(notice.object().activeSelf());
        EXPECT_NEAR(notice.BG->localPosition().y, notice.pos.y, 1e-3f);  // back off screen
        // A tap after closing must not start the level a second time.
        Tap();
        Run(kFrames);
        EXPECT_EQ(starts.size(), 1u);
        EXPECT_TRUE(GameLogic::Instance()->isUserCanPlay);
    }
}

TEST_F(TargetNoticeTest, ItShowsTheFirstTwoTargetsInSlotOrderWithTheLevelsCounts) {
    struct Case {
        const char* name;
        // The index is the slot and the value the count to collect. In {0, 7, 0, 8, 9} slots 1, 3
        // and 4 are in use; the first two are shown, with the texts "7" and "8", and slot 4 is
        // left out.
        std::vector<int> targets;
        std::vector<int> shownSlots;
    };
    const std::vector<Case> cases = {
        {"one target", {0, 0, 0, 17}, {3}},
        {"three targets", {0, 7, 0, 8, 9}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->CloseAllDialogs();
        Targets(c.targets);
        Load();
        UntilPopped();
        TargetNoticeDlg& n = Notice();
        EXPECT_TRUE(ItemShown(n.targetItem1));
        EXPECT_EQ(ItemShown(n.targetItem2), c.shownSlots.size() == 2);
        // ItemShown is also false for an item that is merely small, so this checks that the unused
        // second item is really switched off.
        EXPECT_EQ(n.targetItem2->activeSelf(), c.shownSlots.size() == 2);
        const host::UiText* texts[] = {n.firstTargetText, n.secondTargetText};
        const host::UiImage* images[] = {n.firstTargetImage, n.secondTargetImage};
        for (std::size_t k = 0; k < c.shownSlots.size(); ++k) {
            const int slot = c.shownSlots[k];
            ASSERT_NE(texts[k], nullptr);
            EXPECT_EQ(texts[k]->text, std::to_string(c.targets[static_cast<std::size_t>(slot)]));
            // Picture ids count from one while slots count from zero: slot 3 has picture 4.
            const fh::SpriteAsset* picture = fh::GetHaveElementAndCellTool::GetPicture(slot + 1);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(images[k]->picture, picture->picture);
            EXPECT_EQ(images[k]->label, picture->label);
        }
    }
}

// What the notice is handed is checked: anything but a target id list with a target shows no item,
// but the notice still closes in its time, so the level starts.
TEST_F(TargetNoticeTest, WithoutATargetToShowItStillClosesAndStartsTheLevel) {
    GameLogic* logic = Play(1);
    ASSERT_NE(logic, nullptr);
    std::vector<std::string> logged;
    // The sink writes into the local `logged`, so it must not stay installed after this test ends.
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { logged.push_back(line); });
    struct Case {
        const char* name;
        std::any argument;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"not a list", std::string("targets"), "target notice data is null!"},
        {"nothing", std::any{}, "target notice data is null!"},
        {"a list without a target", std::vector<int>{0}, "target notice without a target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        // Also drops a start recorded while the level was being set up. `frame` can run on, since
        // only differences are compared.
        starts.clear();
        dialogs->ShowDialog(fh::DialogType::TargetNoticeDlg, c.argument);
        const int popped = UntilPopped();
        TargetNoticeDlg& n = Notice();
        EXPECT_FALSE(n.targetItem1->activeSelf());
        EXPECT_FALSE(n.targetItem2->activeSelf());
        Run(5 * kFrames);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_NEAR((starts[0] - popped) / double(kFrames), TargetNoticeDlg::WaitTime + TargetNoticeDlg::DropTime,
                    3.0 / kFrames);
        EXPECT_FALSE(n.isOpenning);
        bool found = false;
        for (const std::string& l : logged) found = found || l.find(c.log) != std::string::npos;
        EXPECT_TRUE(found) << c.log;
    }
    fh::DebugUtils::SetSink(nullptr);
}

}  // namespace
