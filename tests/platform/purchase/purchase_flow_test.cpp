// Buying through the desktop SDK in a developer run: what a paid purchase grants and saves, the
// failure page, payments cut off by the end of a run, and a second buy during a grant.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "PurchaseFixture.h"
#include "core/lang/LanguageConfig.h"
#include "platform/sdk/Toast.h"

namespace {

using fh::Purchaser;
using fh::ShopConfig;
using fh::ShopConfigData;
using fh::UserData;

// The record after `r` is granted to `before`, worked out from the row's goods string.
struct Granted {
    // The six counters after the coins stand in the order of the goods ids 1 to 6, which Expect
    // relies on when it picks one by id.
    int coin, bomb, rainbow, bees, mallet, magic, glove;
    bool lives;
    std::int64_t livesSeconds;  // unlimitedLifeTM afterwards
    // Only the seconds this grant adds, kept apart from livesSeconds, which may also hold time the
    // player already had. A value above 0 tells a test that the row includes lives.
    std::int64_t addedSeconds;
};
// Works out the grant separately from the purchase code, so the two can be compared. Goods is read
// as "id,count" entries divided by semicolons: "1,2;7,30" adds two to the first counter and thirty
// minutes of unlimited lives. Ids outside 1 to 7 change nothing.
Granted Expect(const UserData& before, const ShopConfigData& r) {
    Granted g{before.coin + r.GoldNum,  before.bombNumber,
              before.rainBowBallNumber, before.doubleBeesNumber,
              before.malletNumber,      before.magicMalletNumber,
              before.gloveNumber,       before.unlimitedLife,
              before.unlimitedLifeTM,   0};
    std::stringstream in(r.Goods);
    for (std::string e; std::getline(in, e, ';');) {
        if (e.empty()) continue;
        const int id = std::stoi(e.substr(0, e.find(','))), n = std::stoi(e.substr(e.find(',') + 1));
        int* counters[] = {&g.bomb, &g.rainbow, &g.bees, &g.mallet, &g.magic, &g.glove};
        if (id >= 1 && id <= 6) *counters[id - 1] += n;
        if (id == 7) {
            // Lives still running are extended, while lives that are not running start from the
            // new time alone. With 600 seconds on record, 30 minutes give 2400 in the first case
            // and 1800 in the second, so an old remainder does not count.
            g.livesSeconds = g.lives ? g.livesSeconds + n * 60 : n * 60;
            g.lives = true;
            g.addedSeconds += n * 60;
        }
    }
    return g;
}
void ExpectGranted(const UserData& d, const Granted& g) {
    EXPECT_EQ(d.coin, g.coin);
    EXPECT_EQ(d.bombNumber, g.bomb);
    EXPECT_EQ(d.rainBowBallNumber, g.rainbow);
    EXPECT_EQ(d.doubleBeesNumber, g.bees);
    EXPECT_EQ(d.malletNumber, g.mallet);
    EXPECT_EQ(d.magicMalletNumber, g.magic);
    EXPECT_EQ(d.gloveNumber, g.glove);
    EXPECT_EQ(d.unlimitedLife, g.lives);
    EXPECT_EQ(d.unlimitedLifeTM, g.livesSeconds);
}

// One row to buy: `sale` selects the table that `id` refers to, and the label becomes the end of
// the test's name.
struct RowCase {
    const char* label;
    int id;
    bool sale;
};

class PaidPurchaseTest : public PurchaseTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PaidPurchaseTest, GrantsTheRowSavesItAndShowsTheSuccessPage) {
    Boot();
    ASSERT_TRUE(Purchaser::IsInitialized());
    const RowCase& c = GetParam();
    const ShopConfigData row = c.sale ? ShopConfig::GetSaleData(c.id) : ShopConfig::GetshopData(c.id);
    ASSERT_EQ(row.ID, c.id);
    // This has to be a copy, because Record returns a reference to the live record, which the
    // grant is about to change.
    const UserData before = Record();
    const Granted expected = Expect(before, row);

    BuyRow(c.id, c.sale);
    ASSERT_TRUE(StepUntilResult());
    fh::PurchaseSuccessDlg* dlg = Dialog();
    EXPECT_TRUE(dlg->success);
    EXPECT_EQ(dlg->titleText, fh::LanguageConfig::GetString(fh::PurchaseSuccessDlg::TitleSuccessKey));
    EXPECT_THAT(dlg->bodyText, ::testing::HasSubstr(std::to_string(row.GoldNum)));
    EXPECT_EQ(dlg->picture, std::string(fh::PurchaseSuccessDlg::PictureFolder) + row.ImageName);
    EXPECT_EQ(successMessages, 1);
    EXPECT_EQ(lastSuccessRecord, row);
    // By the time the result page opens, the marker has to be gone, or the next start would find a
    // grant still to be finished. The product and row ids checked below stay in the preferences.
    EXPECT_FALSE(Purchaser::GrantPending());
    EXPECT_FALSE(host::Prefs::HasKey("payId"));
    EXPECT_EQ(host::Prefs::GetString(Purchaser::kProductIdKey),
              c.sale ? Purchaser::SaleProductId(c.id) : Purchaser::ShopProductId(row));
    EXPECT_EQ(host::Prefs::GetInt(Purchaser::kPurchasingIdKey), c.id);

    // SavedRecord drops the record in memory and loads the file again, so from here on the checks
    // see what a later run would find and not merely what the grant changed in memory.
    const UserData saved = SavedRecord();
    ExpectGranted(saved, expected);
    // The start time is checked only if no unlimited lives were running, the case in which this
    // grant begins a new period.
    if (expected.addedSeconds > 0 && !before.unlimitedLife) {
        EXPECT_EQ(saved.unlimitedLifeStartTM, kNowInRecord);
    }
    EXPECT_EQ(saved.moneySpend, before.moneySpend + Purchaser::RoundPrice(row.CostMoney));
    EXPECT_EQ(saved.LastBuyTime, kNowInRecord);
    EXPECT_EQ(saved.productData, row);
}

INSTANTIATE_TEST_SUITE_P(Rows, PaidPurchaseTest,
                         ::testing::Values(RowCase{"FirstCoinOffer", 1, false}, RowCase{"BundleWithLives", 7, false},
                                           RowCase{"SaleBundle", 3, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PurchaseTest, BoughtUnlimitedLivesAreStillRunningAMinuteLater) {
    Boot();
    // Boot sets the offset to 0, so the zone can be changed only after it. With the zone at UTC, a
    // time stamped on the wrong clock would go unnoticed.
    engine().clock().SetLocalOffset(-5 * 3600);  // a zone behind UTC
    ASSERT_FALSE(Record().unlimitedLife);
    fh::GlobalVariables::PurchasingID = Purchaser::kDailyOfferId;
    purchaser->BuyProductID("daily6");  // 30 minutes of unlimited lives at the first streak level
    ASSERT_TRUE(StepUntilResult());
    engine().clock().AdvanceNow(60);
    const UserData saved = SavedRecord();
    ASSERT_TRUE(saved.unlimitedLife);
    ASSERT_EQ(saved.unlimitedLifeTM, 30 * 60);
    // What is left, counted on the record's own clock as the lives keeper counts it.
    const std::int64_t now = fh::TimeHelper::LocalSeconds();
    // Of 1800 seconds 60 have passed, which leaves 1740. Had the start been stamped in UTC, it
    // would lie 18000 seconds ahead of the local clock and the result would be 19740.
    EXPECT_EQ(saved.unlimitedLifeStartTM + saved.unlimitedLifeTM - now, 29 * 60);
    EXPECT_EQ(now - saved.LastBuyTime, 60) << "the purchase was a minute ago";
}

TEST_F(PurchaseTest, ThePurchasingFlagClearsSixtySecondsAfterASuccess) {
    Boot();
    BuyRow(1);
    ASSERT_TRUE(StepUntilResult());
    // The engine runs 64 frames a second, so a delay of 60 seconds is 3840 frames. The flag is
    // checked 8 frames before that point and again 8 frames after it, which leaves room for the
    // frames spent around the answer.
    Step(static_cast<int>(Purchaser::kPurchasingClearDelay * 64) - 8);
    EXPECT_TRUE(fh::GlobalVariables::Purchasing);
    Step(16);
    EXPECT_FALSE(fh::GlobalVariables::Purchasing);
}

// One way for a payment to fail: the answer set in sdk.json, or a run that is not a developer's,
// where even "succeed" ends on the failure page.
struct FailCase {
    const char* policy;
    bool developerRun;
    int maxFramesToPage;  // a cancel is answered at once, a failure 0.1 s later
};

class FailedPurchaseTest : public PurchaseTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedPurchaseTest, ShowsTheFailurePageAndGrantsNothing) {
    const FailCase& c = GetParam();
    WriteSdkFile([&](nlohmann::json& f) { f["pay"]["policy"] = c.policy; });
    Boot();
    // Boot turns the developer run on, so the case's own value has to be set after it.
    fh::TestConfig::active = c.developerRun;
    const UserData before = Record();
    BuyRow(2);
    // At 64 frames a second, 12 frames are about 0.19 seconds, enough for the failure that comes
    // after 0.1, while a cancel has only 2 frames. A cancel that took the slower path would not
    // pass.
    ASSERT_TRUE(StepUntilResult(c.maxFramesToPage)) << "the failure page within " << c.maxFramesToPage << " frames";
    EXPECT_FALSE(Dialog()->success);
    EXPECT_FALSE(fh::GlobalVariables::PurchaseSuccess);
    EXPECT_EQ(Dialog()->titleText, fh::LanguageConfig::GetString(fh::PurchaseSuccessDlg::TitleFailKey));
    EXPECT_EQ(failMessages, 1);
    // The extra frames give a success that wrongly followed the failure time to show up in the
    // counts below.
    Step(30);
    EXPECT_EQ(successMessages, 0);
    EXPECT_FALSE(Purchaser::GrantPending()) << "no marker without a success";
    const UserData saved = SavedRecord();
    EXPECT_EQ(saved.coin, before.coin);
    EXPECT_EQ(saved.moneySpend, before.moneySpend);
    EXPECT_EQ(saved.LastBuyTime, before.LastBuyTime);
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedPurchaseTest,
                         ::testing::Values(FailCase{"fail", true, 12}, FailCase{"cancel", true, 2},
                                           FailCase{"succeed", false, 12}),
                         [](const auto& info) {
                             return std::string(info.param.policy) +
                                    (info.param.developerRun ? "" : "OutsideADeveloperRun");
                         });

TEST_F(PurchaseTest, NoNetworkFailsAtOnceAfterTakingTheRecord) {
    Boot();
    host::Device::Mutable().reachability = host::Reachability::NotReachable;
    BuyRow(3);
    // No frame is stepped after the buy, so the page must open within the call itself.
    EXPECT_TRUE(DialogOpen());
    EXPECT_FALSE(Dialog()->success);
    EXPECT_EQ(failMessages, 1);
    // The record of the chosen row is stored before the network is looked at, so it is there
    // although the purchase failed.
    EXPECT_EQ(Record().productData, ShopConfig::GetshopData(3));
    EXPECT_FALSE(host::Prefs::HasKey(Purchaser::kProductIdKey)) << "nothing was sent to the SDK";
}

TEST_F(PurchaseTest, RemovingAdsGrantsNothingYetReportsTheSuccess) {
    Boot();
    const UserData before = Record();
    fh::GlobalVariables::PurchasingID = Purchaser::kRemoveAdsId;
    purchaser->BuyProductID("remove_ads");
    ASSERT_TRUE(StepUntilResult());
    EXPECT_TRUE(Dialog()->success);
    EXPECT_EQ(successMessages, 1);
    // The success message still carries a record, an empty one, since no shop row belongs to this
    // product.
    EXPECT_EQ(lastSuccessRecord, ShopConfigData{});
    const UserData saved = SavedRecord();
    EXPECT_EQ(saved.coin, before.coin);
    EXPECT_EQ(saved.moneySpend, before.moneySpend);
    EXPECT_EQ(saved.bombNumber, before.bombNumber);
}

// Counts the log lines that hold both the event name and `what`. A log that does not exist yet
// reads as no lines and gives 0, so a test may ask before anything was written.
int ExceptionEvents(const std::filesystem::path& dir, const std::string& what) {
    std::ifstream in(dir / "analytics.log");
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("PurchaseSuccessException") != std::string::npos && line.find(what) != std::string::npos) ++n;
    return n;
}

TEST_F(PurchaseTest, ASuccessWithoutARecordGrantsNothingAndIsReportedASecondLater) {
    Boot();
    // A success is normally granted from this record; taking it away leaves the answer with
    // nothing to grant.
    Record().productData.reset();
    const int coins = Record().coin;
    purchaser->FakeProcessPurchase("no record");
    EXPECT_TRUE(fh::GlobalVariables::PurchaseSuccess);
    // 60 frames are 0.94 seconds, and the 8 that follow make it 1.06, so the report has to fall
    // between the two checks.
    Step(60);  // just under a second
    EXPECT_EQ(ExceptionEvents(dir, "No purchasingData"), 0);
    Step(8);
    EXPECT_EQ(ExceptionEvents(dir, "No purchasingData"), 1);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(successMessages, 0);
    EXPECT_EQ(Record().coin, coins);
}

// ---- payments cut off by the end of a run ----

struct CutCase {
    const char* label;
    bool sale, bank;
    int id;
    // The coins put in the bank before the purchase; read only when `bank` is set.
    int bankCoins;
};

class InterruptedPurchaseTest : public PurchaseTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(InterruptedPurchaseTest, IsGrantedOnceAtTheNextStartFromWhatWasBought) {
    const CutCase& c = GetParam();
    Boot();
    // The bank is filled before the copy below is taken, so that `before` differs from the later
    // save by the grant alone.
    if (c.bank) fh::UserDataManager::Instance().SetBankNum(c.bankCoins);
    const UserData before = Record();
    fh::GlobalVariables::isSale = c.sale;
    fh::GlobalVariables::isBank = c.bank;
    fh::GlobalVariables::PurchasingID = c.id;
    if (c.bank)
        purchaser->BuyProductID(fh::GeneralConfig::PackageName + ".bank6");
    else
        purchaser->BuyProduct(c.sale ? c.id + ShopConfig::GetShopItemCount() : c.id);
    ASSERT_TRUE(Record().productData.has_value());
    // Copied while the run still has it, since Restart discards the record in memory and this is
    // what the next run has to grant.
    const ShopConfigData bought = *Record().productData;
    if (c.bank) {
        // The coins of a bank offer come from the bank's content at the time of buying and not
        // from a fixed row.
        EXPECT_EQ(bought.GoldNum, c.bankCoins);
    }
    // The success is handled in two stages: first the marker is written, and the page opens in a
    // later frame. Stopping at the marker leaves a payment that is recorded but not yet granted.
    ASSERT_TRUE(StepUntilMarker()) << "the SDK's success writes the marker";
    EXPECT_FALSE(DialogOpen()) << "the run ends before the controller hands the success on";

    Restart();  // the flags of the old run are gone; the marker holds what was bought
    EXPECT_FALSE(Purchaser::GrantPending());
    const UserData once = SavedRecord();
    ExpectGranted(once, Expect(before, bought));
    EXPECT_EQ(once.moneySpend, before.moneySpend + Purchaser::RoundPrice(bought.CostMoney));
    EXPECT_GT(once.LastBuyTime, before.LastBuyTime);

    // A second start must find nothing to do; the equal coins, bombs and money below show that the
    // grant was not made twice.
    Restart();
    const UserData twice = SavedRecord();
    EXPECT_EQ(twice.coin, once.coin);
    EXPECT_EQ(twice.bombNumber, once.bombNumber);
    EXPECT_EQ(twice.moneySpend, once.moneySpend);
}

INSTANTIATE_TEST_SUITE_P(Offers, InterruptedPurchaseTest,
                         ::testing::Values(CutCase{"ShopBundle", false, false, 8, 0},
                                           CutCase{"Sale", true, false, 2, 0},
                                           CutCase{"FullBank", false, true, -1, 12000}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PurchaseTest, AMarkerWhoseGrantAlreadyReachedTheSaveGrantsNothingMore) {
    Boot();
    BuyRow(7);
    ASSERT_TRUE(StepUntilMarker());
    // The marker is copied while the grant is under way, because it is cleared once the grant has
    // been saved.
    const std::string marker = host::Prefs::GetString(Purchaser::kGrantKey);
    ASSERT_TRUE(StepUntilResult());
    ASSERT_FALSE(Purchaser::GrantPending());
    const UserData granted = SavedRecord();
    // The save landed but the run ended before the marker was cleared.
    host::Prefs::SetString(Purchaser::kGrantKey, marker);
    // The new run finds a marker for goods the save already holds. It has to clear the marker and
    // leave the balances as they are, or coins, lives and money spent would count double.
    Restart();
    EXPECT_FALSE(Purchaser::GrantPending());
    const UserData after = SavedRecord();
    EXPECT_EQ(after.coin, granted.coin);
    EXPECT_EQ(after.unlimitedLifeTM, granted.unlimitedLifeTM);
    EXPECT_EQ(after.moneySpend, granted.moneySpend);
}

TEST_F(PurchaseTest, ABuyDuringAGrantIsRefusedAndTheFirstGrantIsUnchanged) {
    Boot();
    const UserData before = Record();
    BuyRow(7);
    ASSERT_TRUE(StepUntilMarker());
    const std::string marker = host::Prefs::GetString(Purchaser::kGrantKey);
    const ShopConfigData first = *Record().productData;

    // Another dialog sets its flags and buys before the first grant has landed.
    fh::GlobalVariables::isSale = true;
    fh::GlobalVariables::PurchasingID = 5;
    purchaser->BuyProduct(5 + ShopConfig::GetShopItemCount());
    EXPECT_EQ(Record().productData, first);
    // The marker decides what is granted if the run ends now, so a second buy may not rewrite it.
    EXPECT_EQ(host::Prefs::GetString(Purchaser::kGrantKey), marker);
    EXPECT_EQ(fh::Toast::Showing(), Purchaser::kStillGrantingMessage);
    // A refused buy only shows the toast. A failure message would tell its listeners that the
    // payment under way had failed.
    EXPECT_EQ(failMessages, 0);

    ASSERT_TRUE(StepUntilResult());
    // If the refused buy had reached the store, its own success would arrive within these frames
    // and raise the count to 2.
    Step(30);
    EXPECT_EQ(successMessages, 1);
    EXPECT_EQ(lastSuccessRecord, first);
    EXPECT_EQ(Dialog()->picture,
              std::string(fh::PurchaseSuccessDlg::PictureFolder) + ShopConfig::GetshopData(7).ImageName)
        << "the page shows what was bought";
    ExpectGranted(SavedRecord(), Expect(before, first));
}

// ---- finishing a payment at the castle ----

TEST_F(PurchaseTest, RestoringWithNothingPendingDoesNothing) {
    Boot();
    const UserData before = Record();
    purchaser->RestorePurchases();
    Step(30);
    EXPECT_FALSE(DialogOpen());
    // Neither count can be negative, so a sum of 0 means that no message of either kind was sent.
    EXPECT_EQ(successMessages + failMessages, 0);
    EXPECT_EQ(Record().productData, before.productData);
    EXPECT_EQ(Record().coin, before.coin);
}

TEST_F(PurchaseTest, RestoringWithoutAnInitializedSdkShowsTheFailurePage) {
    Boot(/*withSdk=*/false);
    ASSERT_FALSE(Purchaser::IsInitialized());
    purchaser->RestorePurchases();
    // Without the SDK controller there is no answer to wait for, and the page is expected before
    // the next frame.
    EXPECT_TRUE(DialogOpen());
    EXPECT_FALSE(Dialog()->success);
    EXPECT_EQ(failMessages, 1);
}

TEST_F(PurchaseTest, APaymentLeftWithoutAnAnswerIsCheckedAgainAndGranted) {
    Boot();
    const ShopConfigData row = ShopConfig::GetshopData(2);
    const fh::PayPoint point =
        fh::SdkProxyController::GetPayPoint(Purchaser::PayPointCode(Purchaser::ShopProductId(row)));
    ASSERT_NE(point.id, 0);
    // What the SDK client and the buy leave behind when the run ends while the store is open.
    host::Prefs::SetInt("payId", point.id);
    host::Prefs::SetString(Purchaser::kProductIdKey, Purchaser::ShopProductId(row));
    host::Prefs::SetInt(Purchaser::kPurchasingIdKey, row.ID);
    const UserData before = Record();
    purchaser->RestorePurchases();
    // The fixture's sdk.json lets re-checks succeed at once, so the payment left in "payId" is
    // confirmed and then granted like a new one.
    ASSERT_TRUE(StepUntilResult());
    EXPECT_TRUE(Dialog()->success);
    EXPECT_FALSE(host::Prefs::HasKey("payId"));
    // No buying dialog has set this flag in the test; the id was restored from the preferences.
    EXPECT_EQ(fh::GlobalVariables::PurchasingID, row.ID);
    ExpectGranted(SavedRecord(), Expect(before, row));
}

// ---- prices and the pay event ----

TEST_F(PurchaseTest, PricesComeFromTheStoresPayPoints) {
    Boot();
    // Two shop rows and the first sale row. Sale rows follow the shop rows in the list, so sale id
    // n sits at n plus the number of shop items.
    for (int index : {1, 7, ShopConfig::GetShopItemCount() + 1}) {
        const fh::PayPoint point =
            fh::SdkProxyController::GetPayPoint(Purchaser::PayPointCode(purchaser->iapItems[index].productID));
        ASSERT_TRUE(point.localizedPriceString.has_value()) << index;
        EXPECT_EQ(purchaser->GetProductPrice(index), *point.localizedPriceString) << index;
        // A start value that is no real price, so a call that leaves the argument untouched is
        // noticed.
        double price = -1;
        EXPECT_EQ(purchaser->GetProductPrice(index, price), *point.localizedPriceString);
        EXPECT_DOUBLE_EQ(price, point.localizedPrice);
    }
    for (const char* code : {"bank6", "remove_ads", "sale10"}) {
        const fh::PayPoint point = fh::SdkProxyController::GetPayPoint(code);
        ASSERT_TRUE(point.localizedPriceString.has_value()) << code;
        EXPECT_EQ(purchaser->GetProductPrice(fh::GeneralConfig::PackageName + "." + code), *point.localizedPriceString);
    }
    EXPECT_EQ(purchaser->GetProductPrice(0), "") << "slot 0 holds no product";
}

int PayEvents(const std::filesystem::path& dir) {
    std::ifstream in(dir / "analytics.log");
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"pay\"") != std::string::npos) ++n;
    return n;
}

TEST_F(PurchaseTest, ThePayEventIsLeftOutForImplausibleBalances) {
    Boot(false);
    struct Case {
        int coins, scrolls;
        // Both limits are exclusive here: 4999999 coins with 999 scrolls is sent, while 5000000
        // coins or 1000 scrolls is not. The level report accepts these two values, so the limits
        // must not be taken for the same.
        bool sent;
    } cases[] = {{4999999, 999, true}, {5000000, 0, false}, {0, 1000, false}};
    for (const Case& c : cases) {
        Record().coin = c.coins;
        Record().scrollNum = c.scrolls;
        // The log keeps growing through the loop, so each case compares the counts before and
        // after its own call.
        const int before = PayEvents(dir);
        Purchaser::SendPurchaseAnalytics(ShopConfig::GetshopData(1));
        EXPECT_EQ(PayEvents(dir) - before, c.sent ? 1 : 0) << c.coins << " coins, " << c.scrolls << " scrolls";
    }
}

}  // namespace

namespace {

TEST_F(PurchaseTest, ASuccessReportedOnTheSdksThreadIsRecordedThereBeforeAnyFrame) {
    // A minute's delay keeps the desktop SDK's own answer out of the test; the success raised by
    // hand is the only one.
    WriteSdkFile([](nlohmann::json& f) { f["pay"] = {{"policy", "succeed"}, {"delayMs", 60000}}; });
    Boot();
    const UserData before = Record();
    BuyRow(7);
    const ShopConfigData bought = *Record().productData;
    ASSERT_TRUE(host::Prefs::HasKey("payId")) << "the store has the payment";
    // The store answers on its own thread; the run ends before another frame.
    std::thread sdk([] { fh::SdkProxy::Instance().events.OnPaySuccess.Raise(nullptr, {}); });
    // The join makes sure the handler has finished before the marker is read. No frame is stepped
    // in between, so the marker can only have been written on the other thread.
    sdk.join();
    EXPECT_TRUE(Purchaser::GrantPending()) << "recorded on the answering thread, no frame needed";
    Restart();
    const UserData once = SavedRecord();
    ExpectGranted(once, Expect(before, bought));
    EXPECT_FALSE(Purchaser::GrantPending());
}

TEST_F(PurchaseTest, ASecondBuyWhileTheStoreIsOpenIsRefusedAndTheFirstIsGrantedAsBought) {
    // Half a second is 32 frames, which keeps the first payment open while the second buy is
    // tried.
    WriteSdkFile([](nlohmann::json& f) { f["pay"] = {{"policy", "succeed"}, {"delayMs", 500}}; });
    Boot();
    const UserData before = Record();
    BuyRow(7);
    const ShopConfigData first = *Record().productData;
    const auto paysSent = host::Prefs::GetInt("payId");
    BuyRow(3);  // another offer while the first payment is still with the store
    EXPECT_EQ(Record().productData, first);
    // An unchanged "payId" shows that the refused buy did not start a payment of its own.
    EXPECT_EQ(host::Prefs::GetInt("payId"), paysSent);
    EXPECT_EQ(fh::Toast::Showing(), Purchaser::kStillGrantingMessage);
    ASSERT_TRUE(StepUntilResult(200));
    ExpectGranted(SavedRecord(), Expect(before, first));
    // Once the first has landed a new buy goes through.
    BuyRow(3);
    EXPECT_EQ(Record().productData->ID, 3);
}

}  // namespace

// ---- a store that does not answer ----

namespace {

constexpr int kFramesPerSecond = 64;

class SilentStoreTest : public PurchaseTest {
protected:
    // Pays succeed only after `answerSeconds`, far beyond the time a buyer waits.
    void BootWithStoreAnsweringAfter(int answerSeconds) {
        // The delay is counted in milliseconds in an int, so 100000 seconds become 100000000,
        // still well inside the range.
        WriteSdkFile([&](nlohmann::json& f) { f["pay"] = {{"policy", "succeed"}, {"delayMs", answerSeconds * 1000}}; });
        Boot();
        CaptureLog();
    }
    void StepSeconds(int seconds) { Step(seconds * kFramesPerSecond); }
    // Counts success messages and does not look at the page, which may still be open from an
    // earlier success.
    bool StepUntilSuccesses(int n, int maxSeconds) {
        return engine().StepUntil([&] { return successMessages >= n; }, maxSeconds * kFramesPerSecond);
    }
    static constexpr const char* kGivenUp = "is given up";
};

TEST_F(SilentStoreTest, APaymentWithNoAnswerIsGivenUpAfterTwoMinutesAndANewBuyStarts) {
    BootWithStoreAnsweringAfter(100'000);
    BuyRow(7);
    const int firstPay = host::Prefs::GetInt("payId");
    // One second short of the two minutes, so the second buy still has to be refused. The 2
    // seconds further down bring the wait to 121.
    StepSeconds(119);
    BuyRow(3);
    EXPECT_EQ(Record().productData->ID, 7) << "refused while the store may still answer";
    EXPECT_EQ(fh::Toast::Showing(), Purchaser::kStillGrantingMessage);
    EXPECT_FALSE(Logged(kGivenUp));

    StepSeconds(2);
    EXPECT_TRUE(Logged(kGivenUp));
    // The new buy is possible only once the old payment no longer counts as being with the store.
    EXPECT_FALSE(purchaser->PaymentWithStore());
    BuyRow(3);
    ASSERT_TRUE(Record().productData.has_value());
    EXPECT_EQ(Record().productData->ID, 3);
    EXPECT_NE(host::Prefs::GetInt("payId"), firstPay) << "the new payment went to the store";
    EXPECT_TRUE(purchaser->PaymentWithStore());
    // Giving up is silent: the buyer gets no failure page, because the store may still answer the
    // payment later.
    EXPECT_EQ(failMessages + successMessages, 0);
}

TEST_F(SilentStoreTest, ALateSuccessOfAGivenUpPaymentIsGrantedOnceAsThatPayment) {
    BootWithStoreAnsweringAfter(200);
    const UserData before = Record();
    BuyRow(7);
    const ShopConfigData bought = *Record().productData;
    StepSeconds(121);
    ASSERT_TRUE(Logged(kGivenUp));
    EXPECT_FALSE(DialogOpen());

    // 121 seconds have passed, so waiting up to 90 more reaches 211 and includes the answer.
    ASSERT_TRUE(StepUntilResult(90 * kFramesPerSecond)) << "the store answers at 200 s";
    EXPECT_TRUE(Dialog()->success);
    EXPECT_EQ(lastSuccessRecord, bought);
    // The store says it once more; nothing of ours awaits it.
    fh::SdkProxy::Instance().events.OnPaySuccess.Raise(nullptr, {});
    StepSeconds(2);
    // The repeated success must not be granted again, though it looks just like the first one.
    EXPECT_EQ(successMessages, 1);
    EXPECT_FALSE(Purchaser::GrantPending());
    const UserData granted = SavedRecord();
    ExpectGranted(granted, Expect(before, bought));

    Restart();
    const UserData later = SavedRecord();
    EXPECT_EQ(later.coin, granted.coin);
    EXPECT_EQ(later.unlimitedLifeTM, granted.unlimitedLifeTM);
    EXPECT_EQ(later.moneySpend, granted.moneySpend);
}

TEST_F(SilentStoreTest, ANewBuyAfterGivingUpAndTheLateAnswerAreEachGrantedAsBought) {
    BootWithStoreAnsweringAfter(200);
    const UserData before = Record();
    BuyRow(7);
    const ShopConfigData first = *Record().productData;
    StepSeconds(121);
    // The second payment starts at 121 seconds, and with the same delay of 200 its answer is due
    // at 321.
    BuyRow(3);
    const ShopConfigData second = *Record().productData;
    ASSERT_EQ(second.ID, 3);

    // At 200 s the store answers the first payment, while the second is with it.
    ASSERT_TRUE(StepUntilSuccesses(1, 90));
    EXPECT_EQ(lastSuccessRecord, first);
    // The late answer belongs to the first payment, so it must not end the wait for the second.
    EXPECT_TRUE(purchaser->PaymentWithStore());
    const UserData afterFirst = SavedRecord();
    ExpectGranted(afterFirst, Expect(before, first));

    // At 321 s it answers the second, given up by then too.
    ASSERT_TRUE(StepUntilSuccesses(2, 130));
    EXPECT_EQ(lastSuccessRecord, second);
    EXPECT_FALSE(purchaser->PaymentWithStore());
    StepSeconds(2);
    EXPECT_EQ(successMessages, 2);
    // Starting from the save after the first grant, this expects exactly the second row on top, so
    // mixing up the two records would show.
    ExpectGranted(SavedRecord(), Expect(afterFirst, second));
    EXPECT_EQ(failMessages, 0);
}

}  // namespace
