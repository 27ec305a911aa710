// The product table, product ids and prices, the records of the built-in offers, the goods, and
// the picture of the purchase-result page.
#include <string>

#include <gmock/gmock.h>

#include "PurchaseFixture.h"
#include "core/lang/LanguageConfig.h"
#include "meta/PurchaseSuccessDlg.h"

namespace {

using fh::GlobalVariables;
using fh::Purchaser;
using fh::ShopConfig;
using fh::ShopConfigData;

// Builds one catalogue row. Goods isn't a parameter, so it stays at its default, and tests that
// care only about ids and prices can leave out gold and image.
ShopConfigData Row(int id, int isPack, const std::string& cost, int gold = 100, const std::string& image = "") {
    ShopConfigData r;
    r.ID = id;
    r.IsPack = isPack;
    r.CostMoney = cost;
    r.GoldNum = gold;
    r.ImageName = image;
    return r;
}

TEST(PurchasePrice, RoundsToTheNearestWholeNumberWithHalvesToEven) {
    // The ties separate half-to-even from half-up: 0.5 goes down to 0 and 2.5 down to 2, while 1.5
    // and 3.5 go up to 2 and 4. Empty or non-numeric text gives 0 instead of failing, and -1.5
    // goes to the even -2.
    const std::pair<const char*, int> cases[] = {{"0.5", 0}, {"1.5", 2},    {"2.5", 2}, {"3.5", 4},  {"0.99", 1},
                                                 {"6", 6},   {"24.99", 25}, {"", 0},    {"free", 0}, {"-1.5", -2}};
    for (const auto& [text, rounded] : cases) EXPECT_EQ(Purchaser::RoundPrice(text), rounded) << text;
}

TEST(PurchasePrice, ThePayPointCodeDropsOnlyTheLeadingPackageId) {
    const std::string p = fh::GeneralConfig::PackageName;
    // The package name is cut only when it starts the id and a dot follows it. With an extra x
    // before the dot or before the name, the id comes back whole, as do ids that have no package
    // prefix.
    const std::pair<std::string, std::string> cases[] = {
        {p + ".coin5", "coin5"}, {p + ".sale12", "sale12"},      {"remove_ads", "remove_ads"},
        {"daily6", "daily6"},    {p + "x.coin5", p + "x.coin5"}, {"x" + p + ".coin5", "x" + p + ".coin5"}};
    for (const auto& [id, code] : cases) EXPECT_EQ(Purchaser::PayPointCode(id), code) << id;
}

class PurchaseOffersTest : public PurchaseTest {
protected:
    // The base fixture must be set up before Boot runs. Every test in this class therefore starts
    // from a game booted without the SDK.
    void SetUp() override {
        PurchaseTest::SetUp();
        Boot(/*withSdk=*/false);
    }
};

TEST_F(PurchaseOffersTest, TheProductTableHoldsTheShopThenTheSaleByRowId) {
    // Shop rows fill the slots equal to their ids, and sale rows follow at shop count plus row id,
    // so sale row 1 lands in slot 3 + 1 = 4. The costs are chosen so that rounding shows: 0.5
    // yields coin0, while 1.5 and 2.5 both yield pack2.
    ShopConfig::shopConfig = {Row(1, 0, "0.5"), Row(2, 1, "1.5", 300), Row(3, 2, "2.5")};
    ShopConfig::saleConfig = {Row(1, 40, "0.99", 700), Row(2, 0, "4.99")};
    // The table has to be rebuilt here, after the rows are replaced, for its slots to reflect
    // them.
    purchaser->BuildProductTable();
    const std::string p = fh::GeneralConfig::PackageName;
    const auto& t = purchaser->iapItems;
    EXPECT_EQ(t[0], fh::IAPItem{}) << "slot 0 is never used";
    EXPECT_EQ(t[1].productID, p + ".coin0");
    EXPECT_EQ(t[2].productID, p + ".pack2");
    EXPECT_EQ(t[3].productID, p + ".pack2") << "IsPack 2 is a bundle id too; one price, one product id";
    EXPECT_EQ(t[2].coinNum, 300);
    EXPECT_EQ(t[2].price, 2);
    EXPECT_EQ(t[2].tag, 2);
    EXPECT_EQ(t[2].richProductID, "");
    EXPECT_EQ(t[4].productID, p + ".sale1");
    // Sale slots repeat their product id in richProductID, whereas the shop slot checked above
    // leaves it empty.
    EXPECT_EQ(t[4].richProductID, t[4].productID);
    EXPECT_EQ(t[4].coinNum, 700);
    EXPECT_EQ(t[4].tag, 4);
    // The sale suffix is the row id, not the price: this row costs 4.99, rounded to 5, yet its id
    // ends in sale2.
    EXPECT_EQ(t[5].productID, p + ".sale2");
    EXPECT_EQ(t[5].price, 5);
    EXPECT_EQ(t[6], fh::IAPItem{});
    for (const auto& item : t) EXPECT_FALSE(item.removeAds || item.onetime);
}

TEST_F(PurchaseOffersTest, BuyingAnEmptySlotFailsInsteadOfPayingForNothing) {
    for (int index : {0, -3, 99, 100}) {
        // Resetting the counter on each pass makes the check mean exactly one failure message per
        // index.
        failMessages = 0;
        purchaser->BuyProduct(index);
        EXPECT_EQ(failMessages, 1) << index;
    }
}

// One purchase state and the record it must produce. A productId that starts with a dot gets the
// package name put in front by the test loop.
struct OfferCase {
    const char* label;
    std::string productId;
    bool bank, sale;
    int purchasingId, bankCoins, dailyLevel0, dailyLevel1;
    ShopConfigData expected;  // only CostMoney, GoldNum and Goods can be set
};

// Fields not set here keep their defaults, so an expected record carries no row id, pack kind or
// image.
ShopConfigData Made(const char* cost, int gold, const char* goods) {
    ShopConfigData d;
    d.CostMoney = cost;
    d.GoldNum = gold;
    d.Goods = goods;
    return d;
}

TEST_F(PurchaseOffersTest, TheRecordOfABuiltInOfferIsMadeInPlace) {
    // daily6 follows the first level and daily10 the second, which is why daily10 still gives its
    // lowest goods when the first level is 3. Goods counts are level + 1 and stop growing at level
    // 2, so level 5 equals level 2. The bank pays its own coin count and doubles its goods at
    // 12000, but not at 11999. Purchase id 99 wins over the bank flag, and the bank wins over the
    // sale flag.
    const OfferCase cases[] = {
        {"limit", "limit1", false, false, 98, 0, 0, 0, Made("1", 2000, "1,2;2,2;3,2")},
        {"daily6 level 0", "daily6", false, false, 99, 0, 0, 0, Made("6", 1500, "1,1;2,1;7,30")},
        {"daily6 level 1", "daily6", false, false, 99, 0, 1, 0, Made("6", 1500, "1,2;2,2;7,30")},
        {"daily6 level 2", "daily6", false, false, 99, 0, 2, 0, Made("6", 2000, "1,3;2,3;7,30")},
        {"daily6 level 5", "daily6", false, false, 99, 0, 5, 0, Made("6", 2000, "1,3;2,3;7,30")},
        {"daily10 level 0", "daily10", false, false, 99, 0, 3, 0, Made("10", 2500, "5,1;6,1;7,30")},
        {"daily10 level 1", "daily10", false, false, 99, 0, 0, 1, Made("10", 2500, "5,2;6,2;7,30")},
        {"daily10 level 2", "daily10", false, false, 99, 0, 0, 2, Made("10", 3000, "5,3;6,3;7,30")},
        {"daily18", "daily18", false, false, 99, 0, 0, 0, Made("18", 5000, "1,2;2,2;5,2;7,60")},
        {"daily before bank", "daily18", true, false, 99, 12000, 0, 0, Made("18", 5000, "1,2;2,2;5,2;7,60")},
        {"full bank", ".bank6", true, false, -1, 12000, 0, 0, Made("6", 12000, "1,2;2,2;7,60")},
        {"bank below full", ".bank6", true, true, 3, 11999, 0, 0, Made("6", 11999, "1,1;2,1;7,30")},
        {"remove ads", "remove_ads", false, false, 97, 0, 0, 0, ShopConfigData{}},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.label);
        // These globals and the user record outlive a pass, so each case sets all of them to keep
        // the previous one from leaking in.
        GlobalVariables::isBank = c.bank;
        GlobalVariables::isSale = c.sale;
        GlobalVariables::PurchasingID = c.purchasingId;
        fh::UserDataManager::Instance().SetBankNum(c.bankCoins);
        Record().DailyOfferLevel = {c.dailyLevel0, c.dailyLevel1, 0};
        const std::string id = c.productId[0] == '.' ? fh::GeneralConfig::PackageName + c.productId : c.productId;
        EXPECT_EQ(Purchaser::GetShopConfigData(id), c.expected);
    }
}

TEST_F(PurchaseOffersTest, CatalogueProductsTakeTheRowOfThePurchaseIdFromTheSaleOrTheShop) {
    GlobalVariables::PurchasingID = 2;
    GlobalVariables::isSale = true;
    // PurchasingID is a row id within its own list, not a table slot: sale row 2 sits at shop
    // count + 2 but is still looked up as 2.
    EXPECT_EQ(Purchaser::GetShopConfigData(purchaser->iapItems[ShopConfig::GetShopItemCount() + 2].productID),
              ShopConfig::GetSaleData(2));
    GlobalVariables::isSale = false;
    EXPECT_EQ(Purchaser::GetShopConfigData(purchaser->iapItems[2].productID), ShopConfig::GetshopData(2));
    // One past the last shop row, with the sale flag still off from the step above.
    GlobalVariables::PurchasingID = ShopConfig::GetShopItemCount() + 1;
    EXPECT_EQ(Purchaser::GetShopConfigData(purchaser->iapItems[1].productID), ShopConfigData{})
        << "a purchase id beyond the rows gives an empty record";
}

TEST_F(PurchaseOffersTest, UnlimitedLivesStartOrGrowAndOtherGoodsAddToTheirCounters) {
    fh::UserData& d = Record();
    d.unlimitedLife = false;
    Purchaser::GetGoods(7, 30);
    EXPECT_TRUE(d.unlimitedLife);
    EXPECT_EQ(d.unlimitedLifeStartTM, kNowInRecord);
    // Good 7 counts in minutes and the record holds seconds, so 30 becomes 1800.
    EXPECT_EQ(d.unlimitedLifeTM, 1800);

    // Ten minutes into a thirty-minute period it is still running, so the second grant must extend
    // the length to 1800 + 1800 = 3600 and leave the start alone. Restarting it would lose or add
    // time.
    const std::int64_t start = d.unlimitedLifeStartTM - 600;  // running for ten minutes
    d.unlimitedLifeStartTM = start;
    Purchaser::GetGoods(7, 30);
    EXPECT_EQ(d.unlimitedLifeTM, 3600);
    EXPECT_EQ(d.unlimitedLifeStartTM, start);

    // This must be a copy, because d is a reference to the live record that the grant changes.
    const fh::UserData before = d;
    // Only 1,2 then 2,3 and 6,1 take effect. The empty entry, the non-numeric id, the entry
    // without a count, the ids 9 and 0 and the negative count are skipped without stopping the
    // entries after them.
    Purchaser::GrantGoods("1,2;;2,3;x,1;4;9,9;0,5;6,1;3,-2");
    EXPECT_EQ(d.bombNumber, before.bombNumber + 2);
    EXPECT_EQ(d.rainBowBallNumber, before.rainBowBallNumber + 3);
    EXPECT_EQ(d.gloveNumber, before.gloveNumber + 1);
    EXPECT_EQ(d.doubleBeesNumber, before.doubleBeesNumber);
    EXPECT_EQ(d.malletNumber, before.malletNumber);
    EXPECT_EQ(d.magicMalletNumber, before.magicMalletNumber);
    EXPECT_EQ(d.coin, before.coin);
    EXPECT_EQ(d.unlimitedLifeTM, before.unlimitedLifeTM);
}

TEST_F(PurchaseOffersTest, TheResultPagePictureFollowsThePurchaseFlags) {
    // Shop and sale rows have different image names, so the result shows which list was read. Sale
    // row 3 has no shop counterpart.
    ShopConfig::shopConfig = {Row(1, 0, "1", 1, "icon-a"), Row(2, 0, "2", 1, "icon-b")};
    ShopConfig::saleConfig = {Row(1, 0, "1", 1, "icon-s1"), Row(2, 0, "1", 1, "icon-s2"), Row(3, 0, "1", 1, "icon-s3")};
    struct Case {
        int id;
        bool sale, bank;
        std::string picture;
    };
    // Ids 99 and 98 pick fixed pictures before any flag is looked at, as the 98 case shows with
    // both flags set. After them the bank flag decides, then sale or shop by row id, and 97 has no
    // picture.
    const Case cases[] = {{99, false, false, "icon-daily1"}, {98, true, true, "icon-limit1"}, {2, false, true, "mao"},
                          {2, false, false, "icon-b"},       {3, true, false, "icon-s3"},     {97, false, false, ""}};
    for (const Case& c : cases) {
        GlobalVariables::PurchasingID = c.id;
        GlobalVariables::isSale = c.sale;
        GlobalVariables::isBank = c.bank;
        EXPECT_EQ(fh::PurchaseSuccessDlg::PictureName(), c.picture) << c.id;
    }
    // A successful bank purchase shows its effect instead of a picture; a failed one keeps it.
    GlobalVariables::isBank = true;
    for (bool success : {true, false}) {
        GlobalVariables::PurchaseSuccess = success;
        // A successful purchase passes its record to the page, a failed one passes an empty value.
        dialogs->ShowDialog(fh::DialogType::PurchaseSuccessDlg, success ? std::any(ShopConfigData{}) : std::any());
        EXPECT_EQ(Dialog()->pictureShown, !success);
        host::Object* picture = Dialog()->object().Find("Panel/Picture");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->activeSelf(), !success);
        Step(20);  // its opening transition
        // Closing the page and stepping on lets the next pass open it afresh.
        dialogs->CloseDialog(fh::DialogType::PurchaseSuccessDlg, false, false);
        Step(20);
    }
}

}  // namespace

namespace {

TEST_F(PurchaseOffersTest, TheResultPageNamesExactlyTheGoodsThatAreGranted) {
    fh::ShopConfigData record;
    record.GoldNum = 500;
    // Only 1,2 then 6,1 and 7,30 are valid. The rest mirror the malformed entries that granting
    // skips, so the page can't promise something the player did not get.
    record.Goods = "1,2;;x,1;3,-2;6,1;7,30;4";
    const std::string text = fh::PurchaseSuccessDlg::GrantText(record);
    EXPECT_THAT(text, ::testing::HasSubstr("500"));
    EXPECT_THAT(text, ::testing::HasSubstr("2 x " + fh::LanguageConfig::GetString("BuyInGameDlg_Bomb")));
    EXPECT_THAT(text, ::testing::HasSubstr("1 x " + fh::LanguageConfig::GetString("BuyInGameDlg_Glove")));
    EXPECT_THAT(text, ::testing::HasSubstr("30"));
    // Entries the grant leaves out are not shown either.
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("-2")));
    // The names must be missing too, since an entry with a bad or absent count is dropped whole,
    // not listed with a zero.
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(fh::LanguageConfig::GetString("BuyInGameDlg_DoubleBees"))));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(fh::LanguageConfig::GetString("BuyInGameDlg_Spoon"))));
}

}  // namespace
