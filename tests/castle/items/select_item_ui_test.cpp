// The style picker: opening on an item, previewing by the icons, a restyle saved at once, a first
// build that only records its choice (and tells analytics), Cancel, the labels, and the two press
// indicators.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle/PickerFixture.h"
#include "castle/items/SelectItemImage.h"
#include "core/lang/LanguageConfig.h"
#include "cutscene/PlotItemAniManager.h"
#include "level/tutorial/TutorialManager.h"

namespace {

using nlohmann::json;

// Drives the style picker through its buttons, from opening on an item to Confirm or Cancel, and
// checks what is then shown, recorded and saved. Open follows the restyle path by way of the bar,
// Build the first-build path by way of a cutscene, and a few tests call the picker directly. Each
// test starts with the bench saved in style 2 and the mirror unbuilt. Items count from 0 in build
// actions and event names but from 1 in the save, so the mirror is item 1 there and 2 here. The
// last two tests cover the press indicators, one of them without this fixture.
class SelectItemUITest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        Save(1, 2);  // the bench is built in style 2; the mirror is not built
        MakeCastle({SelectNode("Bench", -1.5f, 2), SelectNode("Mirror", 1.5f, 2)});
        Step();
    }
    // Opens the picker on the item as a long press does, and waits for the panel.
    void Open(const char* name) {
        bar->ShowChangeItemUI(Part(name), false);
        Step(Frames(0.2) + 1);
        // A fatal assertion leaves only this helper, not the test that called it, so a test goes
        // on even if the panel stayed shut.
        ASSERT_TRUE(PanelShows());
    }
    // Plays the item's build as a cutscene of one action (the picker opens 0.2 s into it).
    void Build(int itemIndex) {
        auto action = std::make_shared<fh::CDAction>();
        // Filled by position, so the order of the fields matters; the third value picks the item,
        // counted from 0.
        action->buildConfig = {true, 0, itemIndex, 0, 0, fh::BuildType::Select};
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        plot->StartNewPlot(task);
        ASSERT_TRUE(engine().StepUntil([&] { return PanelShows(); }, Frames(1)));
    }
    // Counts the log lines that hold both the event name and the chosen index. The closing quote
    // in the needle keeps index 1 from matching 10. A log that doesn't exist gives 0, since the
    // first read fails.
    int BuildEvents(const std::string& name, const std::string& index) {
        std::ifstream in(dir / "data" / "analytics.log");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"" + name + "\"") != std::string::npos &&
                line.find("\"SelectIndex\":\"" + index + "\"") != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(SelectItemUITest, OpeningShowsTheItemsIconsAndHighlightsAndPreviewsItsStyle) {
    Open("Bench");
    EXPECT_EQ(picker->selectItem.get(), &Item("Bench"));
    EXPECT_EQ(picker->selectedSprite, 2);
    EXPECT_EQ(picker->selectedIndex, 2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Highlighted(k), k == 2) << k;
        EXPECT_EQ(picker->imageArray[static_cast<std::size_t>(k)]->picture, Item("Bench").iconImageArray[static_cast<std::size_t>(k)].picture);
        EXPECT_FALSE(picker->textArray[static_cast<std::size_t>(k)]->object().parent()->activeSelf());
    }
    EXPECT_EQ(StyleShown("Bench"), 2);
    // A click moves the highlight and the preview together, before anything is confirmed.
    EXPECT_TRUE(Click("Style0/Icon"));
    EXPECT_EQ(picker->selectedIndex, 0);
    EXPECT_EQ(StyleShown("Bench"), 0);
    EXPECT_TRUE(Highlighted(0));
    EXPECT_FALSE(Highlighted(2));
}

TEST_F(SelectItemUITest, ARestyleConfirmedIsSavedAtOnceAndTheButtonsComeBack) {
    Open("Bench");
    EXPECT_TRUE(bar->HeadingOut(bar->LeftGrid.get()));
    ASSERT_TRUE(Click("Style0/Icon"));
    // Set by hand so that the check after Confirm can see it cleared.
    fh::GlobalVariables::ShowingTutorial = true;
    ASSERT_TRUE(Click("Confirm"));
    EXPECT_FALSE(PanelShows());
    EXPECT_EQ(StyleShown("Bench"), 0);
    EXPECT_EQ(Item("Bench").selectImage, 0);
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
    EXPECT_FALSE(fh::GlobalVariables::ShowingTutorial);
    EXPECT_FALSE(bar->HeadingOut(bar->LeftGrid.get()));
    EXPECT_TRUE(build->isStepFinished);  // no build step heard of it
    EXPECT_FALSE(build->isSelectStepFinish);
    // The file held 2 before, so a 0 here can only come from this Confirm.
    EXPECT_EQ(SavedOnDisk(1), 0);
    EXPECT_EQ(BuildEvents("Build_0_0_ItemSelectIndex", "0"), 0);  // not a first build
}

TEST_F(SelectItemUITest, CancelAfterAClickGoesBackToTheSavedStyleAndSavesNothing) {
    Open("Bench");
    ASSERT_TRUE(Click("Style1/Icon"));
    EXPECT_EQ(StyleShown("Bench"), 1);
    // Changed while the picker is open, so the 7 expected on the bar's label shows that it is up
    // to date once the picker has closed.
    fh::UserDataManager::Instance().GetService().scrollNum = 7;
    ASSERT_TRUE(Click("Cancel"));
    EXPECT_FALSE(PanelShows());
    EXPECT_EQ(StyleShown("Bench"), 2);
    EXPECT_FALSE(fh::GlobalVariables::UnderChangeItemControl);
    EXPECT_FALSE(bar->HeadingOut(bar->LeftGrid.get()));
    EXPECT_EQ(bar->scrollNumText->text, "7");
    EXPECT_EQ(SavedOnDisk(1), 2);
}

// The coins the player holds, and how many choice events the log should then contain.
struct FirstBuildCase {
    int coins;
    int events;
};

// The limit itself is outside the range: 4999999 coins still send the event, 5000000 send none.
// The choice is in selectImage right after Confirm, but reaches the save only when the cutscene
// ends.
TEST_F(SelectItemUITest, AFirstBuildRecordsTheChoiceTellsAnalyticsBelowFiveMillionCoinsAndSavesAtTheEnd) {
    for (const auto& c : {FirstBuildCase{120, 1}, FirstBuildCase{4999999, 1}, FirstBuildCase{5000000, 0}}) {
        SCOPED_TRACE(c.coins);
        // The round before saved the mirror as built. Clearing wipes the bench's entry too, so
        // that one is written again afterwards.
        fh::UserDataManager::Instance().CLearUnlockItemInfo();
        Save(1, 2);
        fh::UserDataManager::Instance().GetService().coin = c.coins;
        // Each round counts from an empty log; otherwise the event of an earlier round would be
        // counted again.
        std::filesystem::remove(dir / "data" / "analytics.log");
        // The castle isn't rebuilt between rounds, so the mirror has to be put back to its unbuilt
        // look by hand.
        Item("Mirror").ShowImage(-1);
        Build(1);
        EXPECT_EQ(picker->selectItem.get(), &Item("Mirror"));
        ASSERT_TRUE(Click("Style1/Icon"));
        ASSERT_TRUE(Click("Confirm"));
        EXPECT_EQ(Item("Mirror").selectImage, 1);
        EXPECT_EQ(BuildEvents("Build_0_1_ItemSelectIndex", "1"), c.events);
        EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 2), -1);  // not yet
        EXPECT_TRUE(bar->HeadingOut(bar->LeftGrid.get()));  // a cutscene runs
        ASSERT_TRUE(engine().StepUntil([] { return fh::PlotManager::isPlotFinish; }, Frames(3)));
        EXPECT_EQ(StyleShown("Mirror"), 1);
        EXPECT_EQ(SavedOnDisk(2), 1);
        EXPECT_FALSE(bar->HeadingOut(bar->LeftGrid.get()));
    }
}

TEST_F(SelectItemUITest, CancelDuringAFirstBuildAbandonsTheCutsceneAndLeavesTheItemUnbuilt) {
    Build(1);
    ASSERT_TRUE(Click("Style2/Icon"));
    EXPECT_EQ(StyleShown("Mirror"), 2);
    ASSERT_TRUE(Click("Cancel"));
    EXPECT_TRUE(fh::PlotManager::isPlotFinish);
    EXPECT_EQ(StyleShown("Mirror"), -1);
    EXPECT_TRUE(Part("Mirror/Unbuilt").activeInHierarchy());
    EXPECT_FALSE(bar->HeadingOut(bar->LeftGrid.get()));
    // The build step is left waiting; the item's build never goes on.
    EXPECT_FALSE(build->isStepFinished);
    // Long enough for a build that was still running to show itself in the checks below.
    Step(Frames(2));
    EXPECT_EQ(StyleShown("Mirror"), -1);
    EXPECT_EQ(Part("Mirror").Find("Reporter"), nullptr);
    EXPECT_EQ(SavedOnDisk(2), -1);
}

TEST_F(SelectItemUITest, APanelOpenedWithNothingPreviewedConfirmsTheFirstStyle) {
    // A choice of style 2 on the bench first.
    Open("Bench");
    // Puts a 2 in the picker from an earlier use, so the 0 expected at the end can't be a
    // leftover.
    ASSERT_TRUE(Click("Style2/Icon"));
    ASSERT_TRUE(Click("Confirm"));
    // An unbuilt item that previews nothing itself.
    json node = ItemNode("Stool");
    engine().Destroy(*engine().Find("Castle"));
    Step();
    // The bench's style was just saved under the first item's number, and the stool now stands
    // first.
    fh::UserDataManager::Instance().CLearUnlockItemInfo();
    MakeCastle({node});
    Step();
    fh::ItemAnim& stool = Item("Stool");
    picker->Show(stool);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(Highlighted(k)) << k;
    EXPECT_EQ(stool.selectImage, -1);
    // With no icon clicked and no style previewed, confirming falls back to style 0.
    picker->ConfirmBtnClick();
    EXPECT_EQ(stool.selectImage, 0);
    EXPECT_EQ(picker->selectedSprite, 0);
}

TEST_F(SelectItemUITest, AnItemWithATileStyleOpensOnIt) {
    fh::ItemAnim& mirror = Item("Mirror");
    // No style is chosen, but a temporary one is set; the picker takes that one, highlights it and
    // previews it.
    mirror.selectImage = -1;
    mirror.tempSelectIndex = 1;
    picker->Show(mirror);
    EXPECT_EQ(picker->selectedIndex, 1);
    EXPECT_TRUE(Highlighted(1));
    EXPECT_EQ(StyleShown("Mirror"), 1);
}

TEST_F(SelectItemUITest, TheLabelsCanShowTheItemsStyleNames) {
    // The names in ImageName are split at the semicolons and go to the labels in style order. They
    // are language keys, so the labels are compared with the looked-up strings, not with the keys.
    Write(fh::PlotItemAniManager::kConfigPath, R"({"data": [
        {"Key": "Mirror", "RoomID": 0, "ItemID": 1, "ImageName": "Mirror_Gilt;Mirror_Oval;Mirror_Carved"}]})");
    handler->OnWake();  // reads the table again
    Open("Mirror");
    picker->ShowAllText();
    const char* keys[] = {"Mirror_Gilt", "Mirror_Oval", "Mirror_Carved"};
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(picker->textArray[k]->text, fh::LanguageConfig::GetString(keys[k])) << k;
    // Their boxes stay hidden.
    picker->ShowText(1);
    for (const auto& label : picker->textArray) EXPECT_FALSE(label->object().parent()->activeSelf());
}

TEST(SelectItemImage, TheSegmentsUpToTheProgressLightUp) {
    host::Engine::Start(host::EngineOptions{});
    json node = {{"name", "Indicator"}, {"components", {{{"type", "SelectItemImage"}}}}};
    json paths = json::array();
    for (int i = 0; i < 8; ++i) {
        node["children"].push_back({{"name", "S" + std::to_string(i)}, {"components", {{{"type", "UiImage"}}}}});
        paths.push_back("S" + std::to_string(i));
    }
    node["components"][0]["showImageArray"] = paths;
    host::Object* o = host::InstantiateJson(node, nullptr, "test");
    host::Engine::Get().Step();
    auto* indicator = o->Get<fh::SelectItemImage>();
    for (const auto& segment : indicator->showImageArray) EXPECT_FALSE(segment->object().activeSelf());
    // The counts fit a segment i being lit when i is at most eight times the progress. So 0.5
    // gives 4 and lights 0 to 4, five in all; 0.12 gives 0.96 and lights one; 0.13 gives 1.04 and
    // lights two. Zero still lights the first. Going from 1 to 0 on the same indicator also shows
    // that segments go dark again.
    for (const auto& [percent, lit] : std::vector<std::pair<float, int>>{{0.5f, 5}, {1, 8}, {0, 1}, {0.12f, 1}, {0.13f, 2}}) {
        SCOPED_TRACE(percent);
        // Hidden before each call, because Enter has to bring the indicator back by itself.
        o->SetActive(false);
        indicator->Enter(percent);
        EXPECT_TRUE(o->activeSelf());
        int on = 0;
        for (std::size_t i = 0; i < indicator->showImageArray.size(); ++i) {
            const bool shown = indicator->showImageArray[i]->object().activeSelf();
            EXPECT_EQ(shown, static_cast<int>(i) < lit) << i;
            on += shown;
        }
        EXPECT_EQ(on, lit);
    }
    host::Engine::Stop();
}

TEST_F(SelectItemUITest, TheRingStartsEmptyAndShowsWhatItIsGiven) {
    host::Object* ring = bar->NewPressRing();
    ASSERT_NE(ring, nullptr);
    auto* loading = ring->Get<fh::SelectItemLoading>();
    // A full ring before its first frame, to show that this frame empties it. A progress value
    // therefore has to be given after that frame, as is done below.
    loading->progressImage->fillAmount = 1;
    Step();
    EXPECT_EQ(loading->progressImage->fillAmount, 0);
    ring->SetActive(false);
    loading->Enter(0.25f);
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_FLOAT_EQ(loading->progressImage->fillAmount, 0.25f);
}

}  // namespace
