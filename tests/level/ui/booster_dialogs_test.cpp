// The booster purchase dialog (coins, the shop when short, the analytics, the video piece, the way
// back to the pre-level dialog, the glow) and the unlock gift.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "AnalyticsLog.h"
#include "PreLevelFixture.h"
#include "core/config/GeneralConfig.h"
#include "host/material.h"
#include "match3/DropType.h"

namespace {

using fh::DialogType;
using fh::DropType;

// Works on top of PreLevelTest, which supplies the dialogs, the user data and the stepping. What
// is added here opens a purchase and reads back its traces in the analytics log.
class BoosterDialogsTest : public PreLevelTest {
protected:
    // The booster type travels as the dialog's argument. The 0.3 seconds let the opening run
    // before a test clicks inside the panel.
    void OpenPurchase(DropType type) {
        dialogs->ShowDialog(DialogType::BuyInGameDlg, type);
        Step(Frames(0.3));
    }
    // Reads the log anew on each call, so a count covers everything the test has reported so far
    // and not just the last step.
    std::vector<std::string> Events() const { return AnalyticsEventNames(dir); }
    long Count(const std::string& event) const {
        const auto e = Events();
        return std::count(e.begin(), e.end(), event);
    }
    // Any of the three dialogs counts as the shop, because what opens for a player short of coins
    // need not be ShopDlg itself.
    bool ShopOpen() { return Open(DialogType::ShopDlg) || Open(DialogType::FreeCoinsDlg) || Open(DialogType::LostNetworkDlg); }
};

TEST_F(BoosterDialogsTest, EachBoosterIsOfferedWithItsPictureTextsAndPriceForThree) {
    struct Case {
        DropType type;
        const char* title;
        int price;
    };
    // The prices are for the whole pack of three: 1800 is 600 a piece, the hammer's 3600 is 1200
    // and the glove's 2700 is 900.
    const Case cases[] = {{DropType::AreaBomb, "BuyInGameDlg_Bomb", 1800},        {DropType::ColorBomb, "BuyInGameDlg_Crown", 1800},
                          {DropType::DoubleBee, "BuyInGameDlg_DoubleBees", 1800}, {DropType::Spoon, "BuyInGameDlg_Spoon", 1800},
                          {DropType::Hammer, "BuyInGameDlg_MagicMallet", 3600},   {DropType::Glove, "BuyInGameDlg_Glove", 2700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        OpenPurchase(c.type);
        EXPECT_EQ(buy().coinCostNumber, c.price);
        EXPECT_EQ(Part(buy().object(), "Panel/BuyBtn/Cost").Get<host::UiText>()->text, std::to_string(c.price));
        EXPECT_EQ(Part(buy().object(), "Panel/Title").Get<host::UiText>()->text, fh::LanguageConfig::GetString(c.title));
        EXPECT_EQ(Part(buy().object(), "Panel/Item").Get<host::UiImage>()->picture, fh::BoosterPicturePath(c.type));
        EXPECT_EQ(buy().buyItemNumber, 3);
        // Closed before the next case, so each booster is checked on a dialog that was opened for
        // it.
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

// Runs both sides of the price limit. 3600 coins less 3600 leaves 0 and lifts the hammers from 1
// to 1 + 3 = 4, while 3599 coins change neither number.
TEST_F(BoosterDialogsTest, HammersForExactlyTheirPriceAreBoughtAndOneCoinShortOpensTheShop) {
    struct Case {
        int coins;
        bool bought;
    };
    for (const Case c : {Case{3600, true}, Case{3599, false}}) {
        SCOPED_TRACE(c.coins);
        data().coin = c.coins;
        data().magicMalletNumber = 1;
        OpenPurchase(DropType::Hammer);
        ASSERT_TRUE(host::Click(Part(buy().object(), "Panel/BuyBtn")));
        EXPECT_EQ(data().coin, c.bought ? 0 : 3599);
        EXPECT_EQ(data().magicMalletNumber, c.bought ? 4 : 1);
        EXPECT_EQ(ShopOpen(), !c.bought);
        // A tool is not counted as a pre-level purchase.
        EXPECT_EQ(data().boosterPurchaseData[4], 0);
        // Short of coins it waits below the shop, to come back when the shop closes.
        const auto& stack = dialogs->ReturnDialogStack;
        // The entries are tested for null before their type is read. The search covers the whole
        // stack, since the shop may have put the purchase at any depth.
        const bool waiting = std::any_of(stack.begin(), stack.end(), [](const auto& d) { return d && d->type == DialogType::BuyInGameDlg; });
        EXPECT_EQ(waiting, !c.bought);
        if (c.bought) {
            // Drops the user data held in memory, so the next data() shows what the purchase
            // itself had saved.
            fh::UserDataManager::ResetForTests();
            EXPECT_EQ(data().magicMalletNumber, 4);  // saved
        }
        // In the short case this clears both the shop and the purchase waiting under it. Otherwise
        // the waiting dialog could come back in a later step.
        dialogs->CloseAllDialogs();
        Step(Frames(0.5));
    }
}

TEST_F(BoosterDialogsTest, ThePurchaseThatLeavesFewerThanNineHundredCoinsIsReportedOnce) {
    // 4100 coins pay for two packs: the first leaves 2300, which is not below 900, and the second
    // leaves 500, which is.
    data().coin = 2 * 1800 + 500;
    for (int k = 0; k < 2; ++k) {
        OpenPurchase(DropType::Spoon);
        // The handler is called directly, so this test does not depend on the button being hit.
        buy().BuyBtnCLick();
        Step(Frames(0.5));
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
    EXPECT_EQ(data().coin, 500);
    // The log holds both purchases, so a count of one also shows that the first purchase reported
    // nothing.
    EXPECT_EQ(Count("NoGoldLevel"), 1);
    EXPECT_EQ(Count("NoGoldLevelCalculate"), 1);
    EXPECT_TRUE(data().NoGoldLevelSend);
    // Still above 900 after the first: it was the second that told.
    data().NoGoldLevelSend = false;
    // 3600 less 2700 leaves exactly 900, which is not fewer than 900. With the sent flag cleared
    // just before, it is the amount and not the flag that keeps the report back.
    data().coin = 2700 + 900;
    OpenPurchase(DropType::Glove);
    buy().BuyBtnCLick();
    EXPECT_EQ(data().coin, 900);
    EXPECT_EQ(Count("NoGoldLevel"), 1);
}

// Follows the whole round trip: choose one booster, run into the purchase of another, buy it and
// land back in the dialog with the first choice intact.
TEST_F(BoosterDialogsTest, BoughtFromThePreLevelDialogThreeComeBackAsTheSlotsCountWithTheChoiceKept) {
    // Level 40 lies above the unlock levels of all three slots, so none of them is locked.
    data().level = data().curLevel = 40;
    Override(40, PreviewLevel({3}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    data().coin = 2000;
    // With no bombs in stock a click on the first slot asks for a purchase. The one double bee
    // lets the third slot be chosen.
    data().bombNumber = 0;
    data().doubleBeesNumber = 1;
    dialogs->ShowDialog(DialogType::EnterGameDlg);
    Step(Frames(0.3));
    // The double bee must be chosen before the purchase opens, as it is this choice that has to
    // survive the trip.
    pre().ThirdBtnClick();
    pre().FirstBtnClick();
    ASSERT_TRUE(Open(DialogType::BuyInGameDlg));
    Step(Frames(0.3));
    ASSERT_TRUE(host::Click(Part(buy().object(), "Panel/BuyBtn")));
    Step(Frames(0.5));
    EXPECT_FALSE(Open(DialogType::BuyInGameDlg));
    ASSERT_TRUE(Open(DialogType::EnterGameDlg));
    // 2000 coins less the 1800 for the pack.
    EXPECT_EQ(data().coin, 200);
    EXPECT_EQ(data().bombNumber, 3);
    // The purchase counter goes up by the number of pieces and not by the number of purchases.
    EXPECT_EQ(data().boosterPurchaseData[0], 3);
    EXPECT_EQ(Part(pre().object(), "Panel/Slots/Slot0/Number/Text").Get<host::UiText>()->text, "3");
    EXPECT_FALSE(Part(pre().object(), "Panel/Slots/Slot0/Buy").activeSelf());
    // 1 marks a chosen slot and -1 one that is not chosen.
    EXPECT_EQ(pre().selectIndex[2], 1);
    EXPECT_TRUE(Part(pre().object(), "Panel/Slots/Slot2/Select").activeInHierarchy());
    // One entry means that the trip through the purchase has not piled further dialogs onto the
    // stack.
    EXPECT_EQ(dialogs->ReturnDialogStack.size(), 1u);
}

// The two numbers differ on purpose in the checks: the stock goes from 2 to 3, while the counter
// for this booster goes from 0 to 3 as if a pack had been bought.
TEST_F(BoosterDialogsTest, AVideoPieceAddsOneToTheStockButThreeToThePurchaseCounter) {
    data().rainBowBallNumber = 2;
    dialogs->ShowDialog(DialogType::EnterGameDlg);
    Step(Frames(0.3));
    OpenPurchase(DropType::ColorBomb);
    // Calls the reward handler itself, so no video has to play.
    buy().OnVideoRewarded();
    EXPECT_EQ(data().rainBowBallNumber, 3);
    Step(Frames(0.5));
    EXPECT_EQ(data().boosterPurchaseData[1], 3);
    EXPECT_FALSE(Open(DialogType::BuyInGameDlg));
    EXPECT_TRUE(Open(DialogType::EnterGameDlg));
    // The test never sets the coins, so this is the starting amount: the piece costs nothing.
    EXPECT_EQ(data().coin, 1000);
}

TEST_F(BoosterDialogsTest, TheGlowFadesEachTintedRendererToItsOwnColourAtHalfAlphaOverThreeSeconds) {
    std::vector<host::Renderer*> renderers;
    // Both effects go into one list, and the size check below guards the later loops, which would
    // pass without checking anything on an empty list.
    Part(buy().object(), "Panel/effect1").GetAllInChildren(renderers, true);
    Part(buy().object(), "Panel/effect2").GetAllInChildren(renderers, true);
    ASSERT_EQ(renderers.size(), 2u);
    // The colours are taken before the dialog opens, because the fade writes to the same
    // materials.
    std::vector<host::Color> own;
    for (auto* r : renderers) own.push_back(r->GetMaterial()->GetColor(host::Material::kTintColor));
    dialogs->ShowDialog(DialogType::BuyInGameDlg, DropType::Glove);
    // After only two frames the alpha must still be close to zero, so the glow starts from nothing
    // and not from the template's alpha.
    Step(2);
    for (auto* r : renderers) EXPECT_NEAR(r->GetMaterial()->GetColor(host::Material::kTintColor).a, 0.0f, 0.02f);
    // About half way through. The bounds are wide, so they ask only that the fade is under way and
    // not that it follows a certain curve.
    Step(Frames(1.5));
    for (auto* r : renderers) {
        const float a = r->GetMaterial()->GetColor(host::Material::kTintColor).a;
        EXPECT_GT(a, 0.05f);
        EXPECT_LT(a, 0.48f);
    }
    // 1.5 and 1.6 seconds make 3.1, just past the three seconds, so the final values can be
    // compared exactly.
    Step(Frames(1.6));
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const host::Color c = renderers[i]->GetMaterial()->GetColor(host::Material::kTintColor);
        EXPECT_FLOAT_EQ(c.a, 0.5f);
        EXPECT_FLOAT_EQ(c.r, own[i].r);
        EXPECT_FLOAT_EQ(c.g, own[i].g);
        EXPECT_FLOAT_EQ(c.b, own[i].b);
    }
}

// ---- The unlock gift.

TEST_F(BoosterDialogsTest, TheUnlockGiftSetsTheStockToThreeAndLeavesTheSavingToTheNextSave) {
    data().bombNumber = 5;
    // Saves the 5, so that the reload at the end has a known value to fall back to.
    fh::UserDataManager::Instance().Save();
    dialogs->ShowDialog(DialogType::GetRewardDlg, DropType::AreaBomb);
    auto& gift = *fh::GetRewardDlg::Instance();
    // The stock changes when the gift is shown, before Collect is clicked. It is set to 3 and not
    // raised by 3, which would give 8.
    EXPECT_EQ(data().bombNumber, 3);
    EXPECT_EQ(Part(gift.object(), "Panel/Info").Get<host::UiText>()->text, fh::LanguageConfig::GetString("GetRewardDlg_BombDetails"));
    EXPECT_EQ(Part(gift.object(), "Panel/Drop").Get<host::UiImage>()->picture, fh::BoosterPicturePath(DropType::AreaBomb));
    Step(Frames(0.3));
    ASSERT_TRUE(host::Click(Part(gift.object(), "Panel/CollectBtn")));
    Step(Frames(0.3));
    EXPECT_FALSE(Open(DialogType::GetRewardDlg));
    fh::UserDataManager::ResetForTests();
    // The reload brings back the saved 5, so neither showing nor collecting the gift wrote the 3
    // to storage.
    EXPECT_EQ(data().bombNumber, 5);
}

TEST_F(BoosterDialogsTest, AGiftOfNoKnownBoosterShowsAndChangesNothing) {
    // Each stock starts at 5, so a gift that wrongly set one of them to 3 would be noticed.
    for (int k = 1; k <= 6; ++k) *data().BoosterCount(static_cast<DropType>(k)) = 5;
    // 9 lies outside the six booster values 1 to 6 and is passed as a plain int. The dialog still
    // has to open with it.
    dialogs->ShowDialog(DialogType::GetRewardDlg, 9);
    EXPECT_TRUE(Open(DialogType::GetRewardDlg));
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(*data().BoosterCount(static_cast<DropType>(k)), 5) << k;
}

}  // namespace
