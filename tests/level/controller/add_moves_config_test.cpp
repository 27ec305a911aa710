// The add-moves table: its rows, the lookup by id, and what a broken table leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config/ResourceRoot.h"
#include "core/debug/DebugUtils.h"
#include "level/controller/AddMovesConfig.h"

namespace {

using fh::AddMovesConfig;
using fh::AddMovesConfigData;

constexpr const char* kFile = "Config/AddMoves/AddMovesConfig.json";

class AddMovesConfigTest : public ::testing::Test {
protected:
    // The rows are static and the sink is global, so both are cleared for the next test.
    void TearDown() override {
        AddMovesConfig::addMovesConfig.clear();
        fh::DebugUtils::SetSink(nullptr);
    }
    // Loads `text` as the table; answers what went to stderr.
    std::string Load(const std::string& text) {
        // The table goes into a scratch resource folder, so the shipped one is neither read nor
        // changed.
        res.Write(kFile, text);
        testing::internal::CaptureStderr();
        AddMovesConfig::Load();
        return testing::internal::GetCapturedStderr();
    }
    ScratchResources res;
};

TEST_F(AddMovesConfigTest, TheLookupTakesTheLastRowWithTheIdAndZerosForAnUnknownOne) {
    EXPECT_EQ(Load(R"({"data": [
        {"ID": 1, "GoldNum": 900, "Moves": 5, "Bee": 0, "Rocket": 0, "Bomb": 0, "Crown": 0},
        {"ID": 2, "GoldNum": 1500, "Moves": 5, "Bee": 1},
        {"ID": 1, "GoldNum": 1000, "Moves": 6, "Bee": 1, "Rocket": 2, "Bomb": 3, "Crown": 4, "Note": "later"}]})"),
              "");
    // Both rows with id 1 are kept; the choice between them is made only in the lookup.
    ASSERT_EQ(AddMovesConfig::addMovesConfig.size(), 3u);
    // The later row wins, so the price is 1000 and not 900. The unknown member "Note" causes no
    // complaint.
    EXPECT_EQ(AddMovesConfig::GetAddMovesData(1), (AddMovesConfigData{1, 1000, 6, 1, 2, 3, 4}));
    // Members missing from a row read as 0.
    EXPECT_EQ(AddMovesConfig::GetAddMovesData(2), (AddMovesConfigData{2, 1500, 5, 1, 0, 0, 0}));
    // An unknown id gives a row of zeros, its ID included, which a caller can tell from a real
    // row.
    EXPECT_EQ(AddMovesConfig::GetAddMovesData(7), AddMovesConfigData{});
}

TEST_F(AddMovesConfigTest, LoadingAgainReplacesTheRows) {
    Load(R"({"data": [{"ID": 1, "Moves": 5}, {"ID": 2, "Moves": 10}]})");
    Load(R"({"data": [{"ID": 3, "Moves": 3}]})");
    ASSERT_EQ(AddMovesConfig::addMovesConfig.size(), 1u);
    EXPECT_EQ(AddMovesConfig::GetAddMovesData(1), AddMovesConfigData{});
    EXPECT_EQ(AddMovesConfig::GetAddMovesData(3).Moves, 3);
}

TEST_F(AddMovesConfigTest, AMissingOrBrokenTableLeavesNoRowsAndSaysWhere) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* reported;
    };
    // In the row cases one fault discards the whole table: the good row before the 5 is not kept
    // either. The large number is 2 to the power of 32, one more than 32 bits can hold, and must
    // be reported rather than cut down to 0.
    const Case cases[] = {
        {"no table", nullptr, "is missing"},
        {"not JSON", "{\"data\": [", "not valid JSON"},
        {"no list", R"({"rows": []})", "data: missing"},
        {"a row that is not an object", R"({"data": [{"ID": 1}, 5]})", "data[1]: must be an object"},
        {"a word for a number", R"({"data": [{"ID": 1, "GoldNum": "900"}]})", "data[0].GoldNum: must be a whole number"},
        {"a number too big", R"({"data": [{"ID": 1, "Moves": 4294967296}]})", "data[0].Moves: out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good table is loaded first, so the empty list at the end shows that the failed load
        // removed the old rows.
        Load(R"({"data": [{"ID": 9, "Moves": 5}]})");
        ASSERT_EQ(AddMovesConfig::addMovesConfig.size(), 1u);
        std::string err;
        if (c.text) {
            err = Load(c.text);
        } else {
            // Load() with a text always writes the file, so the missing table needs its own path:
            // remove the file, then capture and load by hand.
            std::filesystem::remove(std::filesystem::path(res.Root()) / kFile);
            testing::internal::CaptureStderr();
            AddMovesConfig::Load();
            err = testing::internal::GetCapturedStderr();
        }
        EXPECT_TRUE(AddMovesConfig::addMovesConfig.empty());
        // The message must name the table as well as the fault. The path is searched without its
        // extension, so either form passes.
        EXPECT_NE(err.find("Config/AddMoves/AddMovesConfig"), std::string::npos) << err;
        EXPECT_NE(err.find(c.reported), std::string::npos) << err;
    }
}

TEST_F(AddMovesConfigTest, LoadingWritesItsDebugLine) {
    std::vector<std::string> lines;
    fh::DebugUtils::DebugMode = true;
    // The sink writes into the local `lines`, so it may only be called while this test runs;
    // TearDown takes it off.
    fh::DebugUtils::SetSink([&lines](fh::LogType, const std::string& line) { lines.push_back(line); });
    Load(R"({"data": []})");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("Processing Shop Infos..."), std::string::npos);
}

// Runs without the fixture and its scratch folder, so the load finds the shipped table.
TEST(AddMovesContentTest, TheShippedTableOffersMovesForCoinsAndSomePieces) {
    testing::internal::CaptureStderr();
    AddMovesConfig::Load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The rows are copied and the static list emptied before the first ASSERT, which could leave
    // the test early and pass the rows on to the next.
    const std::vector<AddMovesConfigData> rows = AddMovesConfig::addMovesConfig;
    AddMovesConfig::addMovesConfig.clear();
    ASSERT_GE(rows.size(), 6u);
    int withPieces = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const AddMovesConfigData& r = rows[k];
        // Ids follow the position in the table, starting at 1, so there are no gaps or duplicates.
        EXPECT_EQ(r.ID, static_cast<int>(k) + 1);
        EXPECT_GT(r.GoldNum, 0);
        EXPECT_GT(r.Moves, 0);
        EXPECT_GE(r.Bee, 0);
        EXPECT_GE(r.Rocket, 0);
        EXPECT_GE(r.Bomb, 0);
        EXPECT_GE(r.Crown, 0);
        // The sum is compared with 0 first, so a row adds 1 at most: one bee and two rockets count
        // as 1, not 3.
        withPieces += r.Bee + r.Rocket + r.Bomb + r.Crown > 0;
        // More for more coins.
        if (k > 0) {
            // Prices must rise strictly, so two offers at the same price fail. The first row has
            // none before it to compare with.
            EXPECT_GT(r.GoldNum, rows[k - 1].GoldNum);
        }
    }
    EXPECT_GT(withPieces, 0);
}

}  // namespace
