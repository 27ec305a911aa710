// The shop and sale catalogues: reading the documents, the lookups, and the game's own content.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "core/lang/LanguageConfig.h"
#include "host/resources.h"
#include "platform/purchase/Purchaser.h"
#include "platform/shop/ShopConfig.h"

namespace {

namespace fs = std::filesystem;
using fh::ShopConfig;
using fh::ShopConfigData;

// Checks the shop and sale catalogues, which live in static lists of ShopConfig: lookups by ID,
// strict reading of a document, loading both resources, and whether the game's own offers make
// sense. Lookup tests fill the lists directly with rows made here, while loading tests write
// catalogues into a temporary content root. As lists and root are shared by the whole process, the
// fixture's TearDown puts the root back and empties the lists. The last test ties each offer to a
// pay point in a sample file, so a price or an ID has to change in both places.
ShopConfigData Row(int id, int gold, const std::string& cost = "0.99", int isPack = 0) {
    ShopConfigData r;
    r.ID = id;
    r.GoldNum = gold;
    r.CostMoney = cost;
    r.IsPack = isPack;
    r.Name = "Row" + std::to_string(id);
    return r;
}

class ShopConfigTest : public ::testing::Test {
protected:
    // Root and folder are touched only if UseContent has set them; tests that use the real content
    // leave both members empty.
    void TearDown() override {
        if (!oldRoot.empty()) host::Resources::SetRoot(oldRoot);
        if (!dir.empty()) fs::remove_all(dir);
        ShopConfig::shopConfig.clear();
        ShopConfig::saleConfig.clear();
    }
    // A content root of its own holding the two catalogues as given (nothing written for nullopt).
    void UseContent(const std::optional<std::string>& shop, const std::optional<std::string>& sale) {
        dir = fs::temp_directory_path() / ("fh_shop_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // One test calls this several times with the same path. Without the wipe, a catalogue
        // passed as nullopt would still be found as the file of the previous case.
        fs::remove_all(dir);
        fs::create_directories(dir / "Config" / "Shop");
        fs::create_directories(dir / "Config" / "Sale");
        if (shop) std::ofstream(dir / "Config" / "Shop" / "ShopConfig.json") << *shop;
        if (sale) std::ofstream(dir / "Config" / "Sale" / "SaleConfig.json") << *sale;
        // Remembers whatever root is active now. A second call must therefore come after the root
        // was put back, or the temporary folder would be saved as the old root.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(dir.string());
    }
    // Builds a valid catalogue: IDs run from 1 without gaps, as the reader demands. Doc(2) gives
    // ID 1 with 10 gold and ID 2 with 20.
    static std::string Doc(int rows) {
        nlohmann::json d = {{"data", nlohmann::json::array()}};
        for (int i = 1; i <= rows; ++i) d["data"].push_back({{"ID", i}, {"GoldNum", 10 * i}, {"CostMoney", "0.99"}});
        return d.dump();
    }
    fs::path dir;
    std::string oldRoot;
};

TEST_F(ShopConfigTest, LookupsFindTheRowByIdTheLaterOfTwoAndAnEmptyRowOtherwise) {
    // Filled directly because a document with ID 2 twice would be refused by Parse; the lookup
    // still has a defined answer for such a list.
    ShopConfig::shopConfig = {Row(1, 100), Row(2, 200), Row(2, 250)};
    ShopConfig::saleConfig = {Row(1, 300)};
    EXPECT_EQ(ShopConfig::GetshopData(1), ShopConfig::shopConfig[0]);
    EXPECT_EQ(ShopConfig::GetshopData(2).GoldNum, 250) << "the later of two rows with one ID";
    EXPECT_EQ(ShopConfig::GetSaleData(1), ShopConfig::saleConfig[0]);
    for (int missing : {0, 3, -1}) {
        EXPECT_EQ(ShopConfig::GetshopData(missing), ShopConfigData{}) << missing;
        // The sale list holds only ID 1, so 3 is turned into 2, the first ID past its end; 0 and
        // -1 are asked as they are.
        EXPECT_EQ(ShopConfig::GetSaleData(missing == 3 ? 2 : missing), ShopConfigData{}) << missing;
        // An unknown ID gives an empty row, and its empty price must round to 0 instead of
        // failing.
        EXPECT_EQ(fh::Purchaser::RoundPrice(ShopConfig::GetshopData(missing).CostMoney), 0);
    }
    // Rows are counted, not distinct IDs: the two rows with ID 2 both count.
    EXPECT_EQ(ShopConfig::GetShopItemCount(), 3);
    EXPECT_EQ(ShopConfig::GetSaleItemCount(), 1);
}

TEST_F(ShopConfigTest, ADocumentIsReadWithEveryFieldAndMissingMembersLeftEmpty) {
    nlohmann::json doc = nlohmann::json::parse(R"({"data": [
        {"ID": 1, "FirstEnterShow": 1, "IsPack": 1, "Name": "N", "GoldNum": 500, "ImageName": "icon-x",
         "Goods": "1,2;7,30", "CostMoney": "1.99", "RichMoney": 4, "Extra": true},
        {"ID": 2}]})");
    fh::ShopConfigDataList list;
    std::string error;
    // "Extra" in the first row is not a known member and must be passed over without an error.
    ASSERT_TRUE(fh::ShopConfigDataList::Parse(doc, list, error)) << error;
    ASSERT_EQ(list.data.size(), 2u);
    // The values follow the declaration order of the struct, so moving a member there means
    // changing this line too.
    EXPECT_EQ(list.data[0], (ShopConfigData{1, 1, 1, "N", 500, "icon-x", "1,2;7,30", "1.99", 4}));
    ShopConfigData bare;
    bare.ID = 2;
    EXPECT_EQ(list.data[1], bare);
    EXPECT_TRUE(fh::ShopConfigDataList{}.data.empty());
}

// label becomes part of the test's name and so may hold only letters, digits and underscores;
// member is the path that the error text must contain.
struct BadDoc {
    std::string label, text, member;
};

class ShopConfigBadDocTest : public ShopConfigTest, public ::testing::WithParamInterface<BadDoc> {};

TEST_P(ShopConfigBadDocTest, LeavesTheListEmptyAndNamesTheMember) {
    fh::ShopConfigDataList list;
    // The list starts with a row in it, so that finding it empty proves a failed Parse clears what
    // was there.
    list.data.push_back(Row(1, 1));
    std::string error;
    EXPECT_FALSE(fh::ShopConfigDataList::Parse(nlohmann::json::parse(GetParam().text), list, error));
    EXPECT_TRUE(list.data.empty());
    EXPECT_THAT(error, ::testing::HasSubstr(GetParam().member));
}

// An ID must equal its position plus one. In "OutOfOrder" the first row already fails, since 2 is
// not 1; in "Gap" the second has 3 and in "Repeated" 1 where 2 is due. "RowNotAnObject" has a good
// first row, which must not survive the failure of the second. "HugeNumber" is valid JSON but does
// not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShopConfigBadDocTest,
    ::testing::Values(BadDoc{"NoData", R"({"rows": []})", "data"}, BadDoc{"DataNotAList", R"({"data": {}})", "data"},
                      BadDoc{"RowNotAnObject", R"({"data": [{"ID": 1}, 5]})", "data[1]"},
                      BadDoc{"IdAsText", R"({"data": [{"ID": "1"}]})", "data[0].ID"},
                      BadDoc{"GoldAsFraction", R"({"data": [{"ID": 1, "GoldNum": 1.5}]})", "data[0].GoldNum"},
                      BadDoc{"NameAsNumber", R"({"data": [{"ID": 1, "Name": 3}]})", "data[0].Name"},
                      BadDoc{"PriceAsNumber", R"({"data": [{"ID": 1, "CostMoney": 0.99}]})", "data[0].CostMoney"},
                      BadDoc{"HugeNumber", R"({"data": [{"ID": 1, "GoldNum": 99999999999}]})", "data[0].GoldNum"},
                      BadDoc{"OutOfOrder", R"({"data": [{"ID": 2}, {"ID": 1}]})", "data[0].ID"},
                      BadDoc{"Gap", R"({"data": [{"ID": 1}, {"ID": 3}]})", "data[1].ID"},
                      BadDoc{"Repeated", R"({"data": [{"ID": 1}, {"ID": 1}]})", "data[1].ID"}),
    [](const auto& info) { return info.param.label; });

TEST_F(ShopConfigTest, AMissingOrBrokenResourceIsReportedWithItsPathAndLeavesItsListEmpty) {
    struct Case {
        std::optional<std::string> shop, sale;
        std::size_t shopRows, saleRows;
        // Text the error output must contain; empty means that loading has to stay silent.
        std::string mustName;
    };
    // A fault in one catalogue must not cost the other its rows. The last two cases sit on either
    // side of the limit: 60 + 39 = 99 products load, and with one more it is the sale list that is
    // dropped while the shop keeps its 60.
    const Case cases[] = {
        {std::nullopt, Doc(2), 0, 2, ShopConfig::ShopPath},
        {Doc(3), "{not json", 3, 0, ShopConfig::SalePath},
        {Doc(3), R"({"data": [{"ID": 1, "Goods": 7}]})", 3, 0, "data[0].Goods"},
        {Doc(60), Doc(40), 60, 0, ShopConfig::SalePath},  // 100 products do not fit the table
        {Doc(60), Doc(39), 60, 39, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mustName);
        UseContent(c.shop, c.sale);
        ::testing::internal::CaptureStderr();
        // Nothing empties the lists between cases, so Load has to: the first case leaves 2 sale
        // rows, and the broken sale document of the second must end with 0.
        ShopConfig::Load();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ShopConfig::shopConfig.size(), c.shopRows);
        EXPECT_EQ(ShopConfig::saleConfig.size(), c.saleRows);
        if (c.mustName.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_THAT(err, ::testing::HasSubstr(c.mustName));
        }
        host::Resources::SetRoot(oldRoot);
    }
}

TEST_F(ShopConfigTest, LoadingTwiceReplacesTheListsInsteadOfAddingToThem) {
    ShopConfig::Load();
    const auto shop = ShopConfig::shopConfig;
    const auto sale = ShopConfig::saleConfig;
    ShopConfig::Load();
    EXPECT_EQ(ShopConfig::shopConfig, shop);
    EXPECT_EQ(ShopConfig::saleConfig, sale);
    auto doc = host::Resources::LoadJson(ShopConfig::ShopPath);
    ASSERT_TRUE(doc.has_value());
    // Two loads that both gave nothing would compare equal as well, so the count is also held
    // against the document itself.
    EXPECT_EQ(ShopConfig::shopConfig.size(), (*doc)["data"].size());
}

// ---- the game's own catalogue ----

std::set<int> GoodsIds(const std::string& goods) {
    std::set<int> ids;
    std::stringstream in(goods);
    // Entries are parted by ';' and the id stands before the comma: "1,2;7,30" gives the ids 1 and
    // 7. Empty entries are skipped because std::stoi throws on them.
    for (std::string entry; std::getline(in, entry, ';');)
        if (!entry.empty()) ids.insert(std::stoi(entry.substr(0, entry.find(','))));
    return ids;
}

std::map<std::string, nlohmann::json> SamplePayPoints() {
    std::ifstream in(std::string(FH_FIXTURES_DIR) + "/sdk/sdk.json");
    std::stringstream text;
    text << in.rdbuf();
    // Parsing runs with exceptions off. A missing file gives empty text, which is discarded, and
    // the empty map returned then shows up as failed lookups that name their code.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    std::map<std::string, nlohmann::json> out;
    if (j.is_discarded()) return out;
    for (const auto& p : j["payPoints"]) out[p["code"].get<std::string>()] = p;
    return out;
}

TEST_F(ShopConfigTest, TheGameCatalogueIsWellFormedAndItsOffersMakeSense) {
    ::testing::internal::CaptureStderr();
    ShopConfig::Load();
    fh::LanguageConfig::Load();
    // Load reports problems on the error stream, so silence means that both catalogues and the
    // language data were read without complaint.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const auto& shop = ShopConfig::shopConfig;
    const auto& sale = ShopConfig::saleConfig;
    EXPECT_LE(shop.size() + sale.size(), static_cast<std::size_t>(ShopConfig::MaxProducts));
    EXPECT_GE(sale.size(), 17u) << "the sale dialog picks rows up to position 16";

    std::vector<ShopConfigData> coins, packs;
    // Every value but 0 goes to the packs, so a stray 2 lands there and is caught by the check for
    // exactly 1 below.
    for (const auto& r : shop) (r.IsPack == 0 ? coins : packs).push_back(r);
    EXPECT_GE(coins.size(), 6u);
    EXPECT_GE(packs.size(), 4u);
    EXPECT_TRUE(std::any_of(shop.begin(), shop.end(), [](const auto& r) { return r.FirstEnterShow == 1; }));
    for (const auto& r : packs) EXPECT_EQ(r.IsPack, 1) << r.ID << ": the shop shows only 0 and 1";
    // Bigger coin offers give more coins for each unit of money.
    for (std::size_t i = 1; i < coins.size(); ++i) {
        // Compares neighbours in list order, so coin offers must be sorted by price as well. For
        // example, 100 coins for 0.99 is about 101 per unit; 500 for 4.99 is about 100.2 and would
        // fail.
        const double before = coins[i - 1].GoldNum / std::stod(coins[i - 1].CostMoney);
        const double now = coins[i].GoldNum / std::stod(coins[i].CostMoney);
        EXPECT_GT(std::stod(coins[i].CostMoney), std::stod(coins[i - 1].CostMoney)) << coins[i].ID;
        EXPECT_GT(now, before) << coins[i].ID;
    }
    const auto payPoints = SamplePayPoints();
    auto check = [&](const ShopConfigData& r, const std::string& productId, const char* list) {
        // Shop and sale rows share the same IDs, so a failure has to name the list too.
        SCOPED_TRACE(std::string(list) + " " + std::to_string(r.ID));
        EXPECT_GT(r.GoldNum, 0);
        EXPECT_GT(fh::Purchaser::RoundPrice(r.CostMoney), 0) << r.CostMoney;
        EXPECT_FALSE(r.ImageName.empty());
        EXPECT_TRUE(fh::LanguageConfig::IsContainKey(r.Name)) << r.Name;
        for (int id : GoodsIds(r.Goods)) EXPECT_TRUE(id >= 1 && id <= 7) << r.Goods;
        const std::string code = fh::Purchaser::PayPointCode(productId);
        // Leaves only this lambda, so the remaining rows are still checked; going on would make
        // at() throw for the missing code.
        ASSERT_TRUE(payPoints.count(code)) << code << " has no pay point in the sample sdk.json";
        // The sample holds prices in hundredths. Rounding matters: 19.99 * 100 comes out just
        // below 1999 in a double, and a plain cast would give 1998.
        EXPECT_EQ(payPoints.at(code)["price"].get<int>(), static_cast<int>(std::lround(std::stod(r.CostMoney) * 100)))
            << code;
    };
    for (const auto& r : shop) {
        check(r, fh::Purchaser::ShopProductId(r), "shop");
        EXPECT_EQ(r.IsPack != 0, !r.Goods.empty()) << r.ID << ": bundles carry goods, coin offers none";
    }
    for (const auto& r : sale) {
        check(r, fh::Purchaser::SaleProductId(r.ID), "sale");
        // The full price shown beside a sale is another sale row costing at least as much.
        const ShopConfigData full = ShopConfig::GetSaleData(r.RichMoney);
        // RichMoney is the ID of a sale row, not an amount. A nonzero value that matches no row
        // brings back an empty row, whose ID then differs.
        EXPECT_EQ(full.ID, r.RichMoney) << r.ID;
        EXPECT_GE(std::stod(full.CostMoney), std::stod(r.CostMoney)) << r.ID;
        // In the sale list IsPack is no yes-or-no flag as in the shop: it runs from 0 to 99, and a
        // value above 0 demands a full price that is really higher.
        EXPECT_TRUE(r.IsPack >= 0 && r.IsPack < 100) << r.ID;
        if (r.IsPack > 0) {
            EXPECT_GT(std::stod(full.CostMoney), std::stod(r.CostMoney)) << r.ID << " shows a discount";
        }
    }
    // These codes are asked for by name, whether or not one of the rows above led to them.
    for (const char* code : {"bank6", "remove_ads", "limit1", "daily6", "daily10", "daily18"})
        EXPECT_TRUE(payPoints.count(code)) << code;
}

}  // namespace
