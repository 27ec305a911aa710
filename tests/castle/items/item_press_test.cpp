// The long press on a built castle item: the ring from 0.3 s, the picker at 0.7 s, a pointer that
// moves away and comes back, the release, the presses that start nothing, a press on another item
// while the picker is open, and the press area of an item's part.
#include <gtest/gtest.h>

#include <string>

#include "castle/PickerFixture.h"
#include "castle/items/ItemChange.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/ui_build.h"

namespace {

using nlohmann::json;

class ItemPressTest : public PickerTest {
protected:
    // Item numbers follow the order in the castle: the bench is item 1 in style 1, the mirror item
    // 2 in style 0, and the chest, item 3, is not built. The saves come first so that the items
    // wake with them.
    void SetUp() override {
        PickerTest::SetUp();
        Save(1, 1);
        Save(2, 0);
        MakeCastle({SelectNode("Bench", -1.5f, 2), SelectNode("Mirror", 1.5f, 2), SelectNode("Chest", 0, 4.5f)});
        Step();
    }
    fh::ItemAnim& bench() { return Item("Bench"); }
    // Null as long as no ring is showing.
    fh::SelectItemLoading* Ring() { return bench().UpArrow.get(); }
};

TEST_F(ItemPressTest, AReleaseAtHalfASecondShowsTheRingThenOpensNothing) {
    PressOn(bench().object());
    // PressOn runs a frame of its own, so 18 steps make 19 frames, or 0.297 s.
    Step(18);  // 19 frames: still short of 0.3 s
    EXPECT_EQ(Ring(), nullptr);
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
    Step();  // 0.3125 s: the ring, under the bar, 100 units above the pointer
    ASSERT_NE(Ring(), nullptr);
    EXPECT_EQ(Ring()->object().parent(), &bar->object());
    const host::Vec2 at = CanvasOf(bench().object());
    // Canvas points count from a corner and the ring's position from the middle of the 720 by 1280
    // canvas, hence the 360 and 640.
    EXPECT_NEAR(Ring()->object().localPosition().x, at.x - 360, 1e-3);
    EXPECT_NEAR(Ring()->object().localPosition().y, at.y - 640 + 100, 1e-3);
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    Step(12);  // 32 frames: 0.5 s
    ASSERT_NE(Ring(), nullptr);
    EXPECT_TRUE(Ring()->object().activeSelf());
    EXPECT_FLOAT_EQ(Ring()->progressImage->fillAmount, 0.5f);
    host::Object* ring = &Ring()->object();
    // The reference empties once the object is destroyed, so it shows that the ring was removed
    // and not just let go by the item.
    host::Ref<host::Object> kept = ring->ref();
    Release();
    EXPECT_EQ(Ring(), nullptr);
    EXPECT_FALSE(kept);  // gone
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
    EXPECT_FALSE(bench().itemPress);
    EXPECT_EQ(bench().pressTimer, 0);
    // A second is well past 0.7 s, so a press timer that survived the release would have opened
    // the picker by now.
    Step(Frames(1));
    EXPECT_FALSE(PanelShows());
    EXPECT_FALSE(bar->currSelectItem);
}

TEST_F(ItemPressTest, AtSevenTenthsTheRingGivesWayToThePicker) {
    PressOn(bench().object());
    Step(43);  // 44 frames: 0.6875 s
    ASSERT_NE(Ring(), nullptr);
    EXPECT_FALSE(bar->currSelectItem);
    Step();  // 0.703 s
    EXPECT_EQ(Ring(), nullptr);
    EXPECT_FALSE(bench().itemPress);
    // The control flag passes from the press to the picker without a gap; a release only clears it
    // while nothing has been opened.
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    EXPECT_EQ(bar->currSelectItem.get(), &bench());
    EXPECT_TRUE(bar->HeadingOut(bar->LeftGrid.get()));
    EXPECT_EQ(StyleShown("Bench"), 1);  // its saved style, previewed
    EXPECT_FALSE(PanelShows());
    Step(Frames(0.2));
    EXPECT_TRUE(PanelShows());
    // The finger is still down; letting go now changes nothing.
    Release();
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    EXPECT_TRUE(PanelShows());
}

TEST_F(ItemPressTest, ALetGoWhileThePickerIsOnItsWayKeepsItUnderControl) {
    HoldOn(bench().object(), 46);  // opened at 45, let go at 46, before the panel shows
    EXPECT_FALSE(PanelShows());
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
    Step(Frames(0.2));
    EXPECT_TRUE(PanelShows());
    EXPECT_TRUE(fh::GlobalVariables::UnderChangeItemControl);
}

// The press timer runs on while the pointer is away, but the picker opens only with the pointer
// near. Past 0.7 s, the first frame back is therefore enough.
TEST_F(ItemPressTest, APointerThatDriftsAwayHidesTheRingAndOpensOnTheFirstFrameBack) {
    const host::Vec2 at = CanvasOf(bench().object());
    PressOn(bench().object());
    Step(24);  // 0.39 s: the ring shows
    ASSERT_NE(Ring(), nullptr);
    host::MoveTo(at + host::Vec2{25, 0});
    Step();
    EXPECT_EQ(Ring(), nullptr);
    EXPECT_TRUE(bench().itemPress);  // the press goes on
    // One frame away has been run already, so this makes up 0.4 s on top of the 0.39 s before it.
    Step(Frames(0.4) - 1);           // 0.8 s away
    EXPECT_EQ(Ring(), nullptr);
    EXPECT_FALSE(bar->currSelectItem);
    // 19 pixels off is back.
    host::MoveTo(at + host::Vec2{0, 19});
    Step();
    EXPECT_EQ(bar->currSelectItem.get(), &bench());
    EXPECT_FALSE(bench().itemPress);
}

// Each axis is compared on its own: (15, 15) is about 21 pixels off in a straight line and still
// counts as near, while exactly 20 on one axis is away.
TEST_F(ItemPressTest, ThePointerMovedTwentyPixelsOnEitherAxisIsAway) {
    const host::Vec2 at = CanvasOf(bench().object());
    for (const auto& [offset, away] : std::vector<std::pair<host::Vec2, bool>>{{{19.9f, 0}, false},
                                                                             {{0, -19.9f}, false},
                                                                             {{20, 0}, true},
                                                                             {{0, -20}, true},
                                                                             {{15, 15}, false}}) {
        SCOPED_TRACE(std::to_string(offset.x) + ", " + std::to_string(offset.y));
        PressOn(bench().object());
        host::MoveTo(at + offset);
        // With the frame of PressOn this is 26 frames, 0.41 s: late enough for the ring, too early
        // for the picker.
        Step(25);
        EXPECT_EQ(Ring() != nullptr, !away);
        Release();
        // Every offset has to start from the same state, whatever the last press left in this
        // global.
        fh::GlobalVariables::UnderChangeItemControl = false;
    }
}

struct RefusedCase {
    const char* what;
    int saved;       // -1: not built
    bool plotRuns;
    bool dialogOpen;
    bool overInterface;
    int tutorialStage;
    int room, item;  // the item's 1-based numbers
    bool starts;
};

// A press on the interface is refused, with one exception: item 3 of room 2 at tutorial stage 7.
// The last three cases change the item and the stage one at a time to show that both are needed.
TEST_F(ItemPressTest, APressStartsOnlyOnABuiltItemWithNothingElseGoingOn) {
    host::Object& ui = *engine().Find("UI");
    for (const auto& c : {RefusedCase{"built, nothing going on", 0, false, false, false, 0, 1, 4, true},
                          RefusedCase{"not built", -1, false, false, false, 0, 1, 4, false},
                          RefusedCase{"a cutscene runs", 0, true, false, false, 0, 1, 4, false},
                          RefusedCase{"a dialog is open", 0, false, true, false, 0, 1, 4, false},
                          RefusedCase{"on the interface", 0, false, false, true, 0, 1, 4, false},
                          RefusedCase{"on the interface, at tutorial stage 7", 0, false, false, true, 7, 1, 4, false},
                          RefusedCase{"on the interface, the tutorial's item at stage 7", 0, false, false, true, 7, 2, 3, true},
                          RefusedCase{"the tutorial's item at stage 6", 0, false, false, true, 6, 2, 3, false}}) {
        SCOPED_TRACE(c.what);
        fh::ItemAnim& chest = Item("Chest");
        // Clears what the previous case saved, so that a case with -1 really has an unbuilt item.
        fh::UserDataManager::Instance().CLearUnlockItemInfo();
        if (c.saved >= 0) fh::UserDataManager::Instance().AddUnlockItemInfo(c.room, c.item, c.saved);
        // Gives the same chest new room and item numbers, which lets one node act as the
        // tutorial's item.
        chest.Enter(c.room, c.item);
        fh::UserDataManager::Instance().GetService().tutorialProgress = c.tutorialStage;
        fh::PlotManager::isPlotFinish = !c.plotRuns;
        host::Object* cover = nullptr;
        // The picture is centred on the chest, so the press lands on the interface first.
        if (c.overInterface) cover = &host::MakeImage(ui, "Cover", CanvasOf(chest.object()) - host::Vec2{360, 640}, {200, 200},
                                                     host::Color::White()).object();
        host::Object* dialogs = nullptr;
        if (c.dialogOpen) {
            dialogs = &engine().CreateObject("Dialogs");
            // An empty entry in the list is enough to count as an open dialog.
            dialogs->Add<fh::DialogManagerTemp>().OpenningDialog.emplace_back();  // one dialog open
        }
        PressOn(chest.object());
        EXPECT_EQ(chest.itemPress, c.starts);
        Release();
        // The flag is static and would otherwise refuse the presses of the cases that follow.
        fh::PlotManager::isPlotFinish = true;
        if (cover) engine().Destroy(*cover);
        if (dialogs) engine().Destroy(*dialogs);
        Step();
    }
}

TEST_F(ItemPressTest, WhileThePickerIsOpenAPressOnAnotherBuiltItemMovesItThere) {
    HoldOn(bench().object(), 46);
    Step(Frames(0.2));
    ASSERT_TRUE(PanelShows());
    // Style 2 is only previewed and never confirmed, so there is something to undo when the picker
    // moves on.
    ASSERT_TRUE(Click("Style2/Icon"));
    EXPECT_EQ(StyleShown("Bench"), 2);
    // A press on the unbuilt chest does nothing.
    PressOn(Part("Chest"));
    Release();
    EXPECT_EQ(bar->currSelectItem.get(), &bench());
    // The mirror (built in style 0) takes the picker at once; the bench goes back to its saved style.
    PressOn(Part("Mirror"));
    EXPECT_EQ(bar->currSelectItem.get(), &Item("Mirror"));
    EXPECT_EQ(StyleShown("Bench"), 1);
    EXPECT_EQ(StyleShown("Mirror"), 0);
    EXPECT_FALSE(Item("Mirror").itemPress);  // no long press of its own
    Release();
    Step(Frames(0.2));
    EXPECT_TRUE(PanelShows());
    EXPECT_EQ(picker->selectItem.get(), &Item("Mirror"));
    EXPECT_TRUE(Highlighted(0));
    // The highlight now follows the mirror's saved style; the one from the bench's preview must
    // not stay.
    EXPECT_FALSE(Highlighted(2));
}

// Each obstacle is tried alone, the cutscene first and then the cover.
TEST_F(ItemPressTest, WhileThePickerIsOpenPressesOnTheInterfaceOrDuringACutsceneDoNotMoveIt) {
    HoldOn(bench().object(), 46);
    Step(Frames(0.2));
    ASSERT_TRUE(PanelShows());
    fh::PlotManager::isPlotFinish = false;
    PressOn(Part("Mirror"));
    Release();
    EXPECT_EQ(bar->currSelectItem.get(), &bench());
    fh::PlotManager::isPlotFinish = true;
    host::Object& cover = host::MakeImage(*engine().Find("UI"), "Cover", CanvasOf(Part("Mirror")) - host::Vec2{360, 640},
                                          {200, 200}, host::Color::White()).object();
    PressOn(Part("Mirror"));
    Release();
    EXPECT_EQ(bar->currSelectItem.get(), &bench());
    engine().Destroy(cover);
    Step();
    PressOn(Part("Mirror"));
    // With both obstacles gone the same press moves the picker, so the refusals above were due to
    // them and not to the place pressed.
    EXPECT_EQ(bar->currSelectItem.get(), &Item("Mirror"));
}

TEST_F(ItemPressTest, ThePressAreaOfAPartIsTheItemsOwn) {
    json node = SelectNode("Lamp", 0, -1);
    // Relies on the press area being the last component that SelectNode adds.
    node["components"].erase(node["components"].size() - 1);  // no area of its own
    node["children"].push_back({{"name", "Shade"},
                                {"position", {0, 0.5, 0}},
                                {"components", {{{"type", "PressArea"}, {"size", {1, 0.5}}}, {{"type", "ItemChange"}}}}});
    engine().Destroy(*engine().Find("Castle"));
    Step();
    Save(1, 2);
    MakeCastle({node});
    Step();
    // The part finds its item on waking, and its press area hands presses on to that item.
    fh::ItemChange* shade = Part("Lamp/Shade").Get<fh::ItemChange>();
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->parentItem.get(), &Item("Lamp"));
    PressOn(Part("Lamp/Shade"));
    EXPECT_TRUE(Item("Lamp").itemPress);
    // With the frame of PressOn this is 45 frames, 0.703 s, the first frame past the limit.
    Step(44);
    EXPECT_EQ(bar->currSelectItem.get(), &Item("Lamp"));
    Release();
    // Its own place, not the item's: the item's centre below the shade is no area.
    fh::GlobalVariables::UnderChangeItemControl = false;
    PressOn(Part("Lamp"));
    EXPECT_FALSE(Item("Lamp").itemPress);
}

TEST_F(ItemPressTest, AnItemWithoutStylesTakesTheLongPressAndOpensNothing) {
    json node = ItemNode("Plain", {{"imageArray", json::array()}});
    node["position"] = {0, -1, 0};
    node["components"].push_back({{"type", "PressArea"}, {"size", {1, 1}}});
    engine().Destroy(*engine().Find("Castle"));
    Step();
    // The item must count as built, or the press would be refused before the missing styles
    // matter.
    Save(1, 0);
    fh::GlobalVariables::ShowingTutorial = true;
    MakeCastle({node});
    Step();
    // The press runs its full 0.7 s; only then does the item turn out to have nothing to pick, so
    // the press ends and no item is handed to the bar.
    PressOn(Part("Plain"));
    Step(45);
    EXPECT_FALSE(Item("Plain").itemPress);
    EXPECT_FALSE(bar->currSelectItem);
    // A tutorial overlay that shows ends all the same.
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    Release();
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
}

}  // namespace
