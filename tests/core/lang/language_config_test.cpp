/*
 * Checks how LanguageConfig picks a display language, merges the main and plot tables, looks texts
 * up, fills names and arguments into them, and tells subscribers of a change. Its state is static,
 * so the fixture's LangState member resets it before and after each test. Most tests load small
 * tables through lang.Load, which also supplies a saved language and counts saves; those that call
 * LoadTables directly do so to run without such a store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/LangFixture.h"

using fh::LanguageConfig;
using fh::SystemLanguage;

namespace {

// The string-keyed pair makes the outer braces a JSON object, so the result is {"data": [...]}. An
// empty list gives an empty array, which is still a valid table.
nlohmann::json Table(std::vector<nlohmann::json> rows) { return {{"data", rows}}; }

}  // namespace

TEST(LanguageNormalization, SavedAndDeviceLanguagesMapToADisplayLanguage) {
    struct Case {
        int code;
        int expected;
    };
    // The ten display languages map to themselves, 40 and 41 collapse onto 6, and everything else,
    // such as 7, 39 or the undefined 99, falls to 10, which is English.
    const Case cases[] = {
        {41, 6},  {40, 6},  {6, 6},   {7, 10},  {10, 10}, {14, 14}, {15, 15}, {21, 21}, {22, 22},
        {23, 23}, {28, 28}, {30, 30}, {34, 34}, {0, 10},  {1, 10},  {39, 10}, {42, 10}, {99, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(LanguageConfig::NormalizeLanguage(static_cast<SystemLanguage>(c.code))), c.expected)
            << c.code;
}

class LanguageConfigTest : public ::testing::Test {
protected:
    LangState lang;
};

TEST_F(LanguageConfigTest, LoadSettlesTheSavedLanguageAndStoresItBackWithoutSaving) {
    const auto t = Table({LangRow("Hello", "Hello", "你好")});
    // Code 41 settles to Chinese, and the store must receive that settled value, not 41. Writing
    // it back is separate from saving: the save callback stays uncalled, so loading alone leaves
    // saves at 0.
    lang.Load(t, nullptr, static_cast<SystemLanguage>(41));
    EXPECT_EQ(LanguageConfig::GetCurrentLanguage(), SystemLanguage::Chinese);
    EXPECT_EQ(lang.savedLanguage, SystemLanguage::Chinese);
    EXPECT_EQ(LanguageConfig::GetString("Hello"), "你好");

    lang.Load(t, nullptr, SystemLanguage::Czech);
    EXPECT_EQ(LanguageConfig::GetCurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(lang.savedLanguage, SystemLanguage::English);
    EXPECT_EQ(lang.saves, 0);
}

TEST_F(LanguageConfigTest, WithoutASaveRecordTheDeviceLanguageIsUsed) {
    host::Device::Mutable().language = "ChineseTraditional";
    const auto t = Table({LangRow("Hello", "Hello", "你好")});
    // lang.Load would install a store, so the tables are loaded directly and the device's language
    // name decides. A name that matches no language, as below, ends in English.
    LanguageConfig::LoadTables(&t, "main.json", nullptr, "plot.json");
    EXPECT_EQ(LanguageConfig::GetCurrentLanguage(), SystemLanguage::Chinese);
    host::Device::Mutable().language = "Klingon";
    LanguageConfig::LoadTables(&t, "main.json", nullptr, "plot.json");
    EXPECT_EQ(LanguageConfig::GetCurrentLanguage(), SystemLanguage::English);
}

TEST_F(LanguageConfigTest, EveryDisplayLanguageHasAMapAndEveryLanguageUsesTheSharedFont) {
    // Even with no rows each display language gets a map, so callers can index the table by
    // language without checking first.
    lang.Load(Table({}));
    ASSERT_TRUE(LanguageConfig::LanguageTable);
    EXPECT_EQ(LanguageConfig::LanguageTable->size(), 10u);
    for (SystemLanguage l : LanguageConfig::DisplayLanguages()) {
        EXPECT_TRUE(LanguageConfig::LanguageTable->count(l));
        EXPECT_EQ(LanguageConfig::FontCollect.at(l), "Font/Poetsen One");
    }
}

TEST_F(LanguageConfigTest, AMissingKeyOrAnEmptyCellGivesTheKey) {
    // The Chinese and French cells are empty. French must give the key, not the English "Hello": a
    // lookup does not fall back to another language, and IsContainKey treats an empty cell like a
    // missing key.
    lang.Load(Table({LangRow("Greeting", "Hello", "", "Hallo", "")}));
    LanguageConfig::ChangeLangage(SystemLanguage::French);
    EXPECT_EQ(LanguageConfig::GetString("Greeting"), "Greeting");
    EXPECT_FALSE(LanguageConfig::IsContainKey("Greeting"));
    LanguageConfig::ChangeLangage(SystemLanguage::German);
    EXPECT_EQ(LanguageConfig::GetString("Greeting"), "Hallo");
    EXPECT_TRUE(LanguageConfig::IsContainKey("Greeting"));
    EXPECT_EQ(LanguageConfig::GetString("NoSuchKey"), "NoSuchKey");
}

TEST_F(LanguageConfigTest, NamesFillThePlaceholdersInOrder) {
    lang.Load(Table({LangRow("Story", "#CatName naps; #CatName dreams of #CastleName.")}));
    EXPECT_EQ(LanguageConfig::GetString("Story"),
              "#CatName naps; #CatName dreams of #CastleName.");  // tools: as stored

    fh::PlayerNames names{"Tom", "Ivyhold"};
    // The provider captures names by reference and is asked at each lookup, so the later change to
    // empty names shows without registering again or reloading. Empty names remove the marker and
    // leave the spaces around it.
    LanguageConfig::SetNameProvider([&] { return names; });
    EXPECT_EQ(LanguageConfig::GetString("Story"), "Tom naps; Tom dreams of Ivyhold.");
    names = {"", ""};
    EXPECT_EQ(LanguageConfig::GetString("Story"), " naps;  dreams of .");
}

TEST_F(LanguageConfigTest, NamesAreInsertedAsPlainText) {
    lang.Load(Table({LangRow("Story", "#CatName at #CastleName"), LangRow("Level", "Level {0} for #CatName")}));
    // The names look like markers themselves. They must come out untouched, so inserted text is
    // not scanned again: "12" fills the {0} of the stored text, while the {0} inside the cat's
    // name stays.
    LanguageConfig::SetNameProvider([] { return fh::PlayerNames{"#CastleName {0}", "%s{1}"}; });
    EXPECT_EQ(LanguageConfig::GetString("Story"), "#CastleName {0} at %s{1}");
    EXPECT_EQ(LanguageConfig::GetFormatString("Level", {"12"}), "Level 12 for #CastleName {0}");
}

TEST_F(LanguageConfigTest, FormatTextsFillNumberedArguments) {
    lang.Load(Table({LangRow("Two", "{1} before {0}, {{literal}} and {2}"), LangRow("Odd", "{x} {12345} {")}));
    // With two arguments {1} gives "#CatName", {0} gives "a", doubled braces become single ones,
    // and {2}, which has no argument, becomes empty.
    EXPECT_EQ(LanguageConfig::GetFormatString("Two", {"a", "#CatName"}), "#CatName before a, {literal} and ");
    // Braces that don't form a usable argument number are copied as they are, including the
    // unclosed one at the end.
    EXPECT_EQ(LanguageConfig::GetFormatString("Odd", {"a"}), "{x} {12345} {");
    EXPECT_EQ(LanguageConfig::GetFormatString("Missing", {"a"}), "Missing");
}

TEST_F(LanguageConfigTest, ChangeLangageStoresSavesAndRefreshesSubscribersInOrder) {
    lang.Load(Table({LangRow("K", "en", "cn")}));
    std::vector<std::string> calls;
    // Each callback looks the text up itself, so "a:cn" proves that the new language is already in
    // force when subscribers run.
    const int a = LanguageConfig::SubscribeOnLocalize([&] { calls.push_back("a:" + LanguageConfig::GetString("K")); });
    const int b = LanguageConfig::SubscribeOnLocalize([&] { calls.push_back("b:" + LanguageConfig::GetString("K")); });
    LanguageConfig::ChangeLangage(SystemLanguage::Chinese);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:cn", "b:cn"}));
    EXPECT_EQ(lang.savedLanguage, SystemLanguage::Chinese);
    EXPECT_EQ(lang.saves, 1);

    LanguageConfig::UnsubscribeOnLocalize(a);
    calls.clear();
    LanguageConfig::ChangeLangage(static_cast<SystemLanguage>(7));  // not offered: English
    EXPECT_EQ(calls, (std::vector<std::string>{"b:en"}));
    EXPECT_EQ(lang.savedLanguage, SystemLanguage::English);
    LanguageConfig::UnsubscribeOnLocalize(b);
}

TEST_F(LanguageConfigTest, ASubscriberMayUnsubscribeAnotherDuringTheChange) {
    lang.Load(Table({}));
    int second = 0;
    int calledSecond = 0;
    // The id is captured by reference because it is only known after the next subscription. The
    // first callback runs first, so the second must be skipped within the same round; walking a
    // plain copy of the list would still call it.
    LanguageConfig::SubscribeOnLocalize([&] { LanguageConfig::UnsubscribeOnLocalize(second); });
    second = LanguageConfig::SubscribeOnLocalize([&] { ++calledSecond; });
    LanguageConfig::ChangeLangage(SystemLanguage::German);
    EXPECT_EQ(calledSecond, 0);
}

TEST_F(LanguageConfigTest, SetCurrentLanguageNotifiesNobody) {
    lang.Load(Table({}));
    int calls = 0;
    LanguageConfig::SubscribeOnLocalize([&] { ++calls; });
    // Unlike ChangeLangage, this only switches the language: no callback runs and nothing is
    // saved.
    LanguageConfig::SetCurrentLanguage(SystemLanguage::Korean);
    EXPECT_EQ(LanguageConfig::GetCurrentLanguage(), SystemLanguage::Korean);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(lang.saves, 0);
}

TEST_F(LanguageConfigTest, BothTablesAreReadAndTheFirstRowOfAKeyWins) {
    // The first text wins per language, not per key. The main rows give "Shared" its English text,
    // but their Chinese cells are empty, so the plot row still supplies the Chinese one.
    const auto main = Table({LangRow("Shared", "from main"), LangRow("Shared", "again in main"), LangRow("Main", "m")});
    const auto plot = Table({LangRow("Shared", "from plot", "剧情"), LangRow("Plot", "p")});
    testing::internal::CaptureStderr();
    lang.Load(main, &plot);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LanguageConfig::GetString("Shared"), "from main");
    EXPECT_EQ(LanguageConfig::GetString("Main"), "m");
    EXPECT_EQ(LanguageConfig::GetString("Plot"), "p");
    // The row lists keep repeated rows: three from main, although two share a key, and two from
    // plot.
    EXPECT_EQ(LanguageConfig::languageConfig.size(), 3u);
    EXPECT_EQ(LanguageConfig::plotLanguageConfig.size(), 2u);
    LanguageConfig::ChangeLangage(SystemLanguage::Chinese);
    EXPECT_EQ(LanguageConfig::GetString("Shared"), "剧情");  // the only Chinese text of the key
    EXPECT_NE(err.find("main.json"), std::string::npos);
    EXPECT_NE(err.find("plot.json"), std::string::npos);
}

TEST_F(LanguageConfigTest, MalformedRowsAreReportedAndSkipped) {
    nlohmann::json t = Table({LangRow("Good", "good")});
    // "Good" is data[0], so the three bad rows are reported as data[1] to data[3].
    t["data"].push_back(42);
    t["data"].push_back({{"EN", "no key"}});
    // Only the cell that is not a string is dropped. "Half" shows its key in English but keeps its
    // German text.
    t["data"].push_back({{"Key", "Half"}, {"EN", 5}, {"DE", "halb"}});
    testing::internal::CaptureStderr();
    lang.Load(t);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("main.json: data[1]"), std::string::npos) << err;
    EXPECT_NE(err.find("main.json: data[2]"), std::string::npos) << err;
    EXPECT_NE(err.find("main.json: data[3]"), std::string::npos) << err;
    EXPECT_EQ(LanguageConfig::GetString("Good"), "good");
    EXPECT_EQ(LanguageConfig::GetString("Half"), "Half");
    LanguageConfig::ChangeLangage(SystemLanguage::German);
    EXPECT_EQ(LanguageConfig::GetString("Half"), "halb");
}

TEST_F(LanguageConfigTest, ATableWithoutRowsStillLoadsAndShowsKeys) {
    testing::internal::CaptureStderr();
    // An absent table and one that is an array instead of an object both count as loaded, so
    // lookups work and return the key.
    LanguageConfig::LoadTables(nullptr, "main.json", nullptr, "plot.json");
    const nlohmann::json notATable = nlohmann::json::array();
    LanguageConfig::LoadTables(&notATable, "main.json", nullptr, "plot.json");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("main.json"), std::string::npos);
    EXPECT_TRUE(LanguageConfig::Loaded());
    EXPECT_EQ(LanguageConfig::GetString("Anything"), "Anything");
}
