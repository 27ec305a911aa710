// The committed language tables: well formed, with English for every key the code uses.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/lang/LangFixture.h"
#include "core/lang/LanguageKeys.h"
#include "host/resources.h"

using fh::LanguageConfig;
using fh::LanguageKeys;
using fh::SystemLanguage;

namespace {

const char* const kColumns[] = {"Key", "CN", "EN", "ES", "DE", "FR", "PT", "KR", "RU", "IT", "JP"};

// The "{n}" markers of a text, so translations can be checked against the English one.
std::multiset<std::string> Markers(const std::string& text) {
    // A multiset keeps repeats, so a translation that uses {0} once where the English has it twice
    // is caught; word order may differ.
    std::multiset<std::string> out;
    for (const std::string m : {"{0}", "{1}", "{2}", "#CatName", "#CastleName"})
        for (auto p = text.find(m); p != std::string::npos; p = text.find(m, p + 1)) out.insert(m);
    return out;
}

}  // namespace

TEST(LanguageContent, BothTablesHaveEveryColumnInEveryRowAndNoRepeatedKey) {
    // Shared by both tables, so a key that appears once in each also fails.
    std::set<std::string> keys;
    for (const char* path : {LanguageConfig::MainTablePath, LanguageConfig::PlotTablePath}) {
        SCOPED_TRACE(path);
        auto j = host::Resources::LoadJson(path);
        ASSERT_TRUE(j.has_value());
        ASSERT_TRUE(j->contains("data") && (*j)["data"].is_array());
        for (const auto& row : (*j)["data"]) {
            ASSERT_TRUE(row.is_object());
            // The equal size together with the check of each column below rules out extra columns
            // as well as missing ones.
            ASSERT_EQ(row.size(), std::size(kColumns)) << row.dump();
            for (const char* c : kColumns)
                ASSERT_TRUE(row.contains(c) && row[c].is_string()) << c << " in " << row.dump();
            const std::string key = row["Key"];
            EXPECT_TRUE(keys.insert(key).second) << key << " appears twice";
            EXPECT_FALSE(row["EN"].get<std::string>().empty()) << key;
            // An empty cell means not translated yet and passes. A filled one must carry the same
            // markers as the English, or a name or argument would be lost or left without a value.
            for (const char* c : {"CN", "DE"}) {
                const std::string t = row[c];
                if (!t.empty()) {
                    EXPECT_EQ(Markers(t), Markers(row["EN"])) << key << " " << c;
                }
            }
        }
    }
}

TEST(LanguageContent, EveryKeyTheCodeUsesHasEnglishText) {
    LangState lang;
    testing::internal::CaptureStderr();
    LanguageConfig::Load();
    // Loading reports bad or repeated rows on stderr, so silence means the committed tables load
    // without complaint.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    LanguageConfig::ChangeLangage(SystemLanguage::English);
    // The map is read directly because GetString answers a missing key with the key itself, which
    // would hide the gap.
    const auto& english = LanguageConfig::LanguageTable->at(SystemLanguage::English);
    for (const std::string& key : LanguageKeys::All()) EXPECT_TRUE(english.count(key)) << key;
}

TEST(LanguageContent, TitleAndLoadingScreensAreTranslated) {
    LangState lang;
    LanguageConfig::Load();
    std::vector<std::string> keys = {LanguageKeys::Main_Updating, LanguageKeys::Main_Play,
                                     LanguageKeys::LoadingDlg_Loading};
    // The loading texts are numbered from 1, so the count itself is included.
    for (int n = 1; n <= LanguageKeys::MainLoadingTextCount; ++n) keys.push_back(LanguageKeys::MainLoadingText(n));
    // IsContainKey is false for an empty cell, so each of these keys needs real text in both
    // languages.
    for (SystemLanguage l : {SystemLanguage::Chinese, SystemLanguage::German}) {
        LanguageConfig::ChangeLangage(l);
        for (const std::string& key : keys)
            EXPECT_TRUE(LanguageConfig::IsContainKey(key)) << key << " in " << static_cast<int>(l);
    }
}
