#pragma once
// The language table: every text the player reads, by key, in each display language. Loaded once
// at start-up; knows the current display language and tells every bound text when it changes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/SystemLanguage.h"

namespace fh {

// One row of a language table: a key and its text in each language ("" = no text).
struct LanguageConfigData {
    std::string Key, CN, EN, ES, DE, FR, PT, KR, RU, IT, JP;
};

// The names the player gave; they fill "#CatName" and "#CastleName".
struct PlayerNames {
    std::string catName;
    std::string castleName;
};

// Where the current language is kept between runs (the save record) and how to save it.
struct LanguageStore {
    std::function<SystemLanguage()> read;
    std::function<void(SystemLanguage)> write;
    std::function<void()> save;
};

class LanguageConfig final {
public:
    LanguageConfig() = delete;

    static constexpr const char* MainTablePath = "Config/Language/LanguageConfig";
    static constexpr const char* PlotTablePath = "Config/Plot/LanguageConfig";
    static constexpr const char* SharedFont = "Font/Poetsen One";

    // The ten display languages, in the order of the table's columns.
    static const std::vector<SystemLanguage>& DisplayLanguages();
    static bool IsDisplayLanguage(SystemLanguage language);
    // The display language a saved or device language stands for: the Chinese variants are
    // Chinese, a display language is itself, anything else is English.
    static SystemLanguage NormalizeLanguage(SystemLanguage language);
    // "CN", "EN", ... of a display language; nullptr for others.
    static const char* ColumnOf(SystemLanguage language);

    // Builds the fonts and the table from both resources and settles the current language.
    static void Load();
    // The same from table roots already read (either may be null: no rows from it).
    static void LoadTables(const nlohmann::json* mainTable, const std::string& mainSource,
                           const nlohmann::json* plotTable, const std::string& plotSource);
    static bool Loaded() { return LanguageTable.has_value(); }

    // The text of `key` in the current language, or the key itself when that language has none.
    // While a name provider is set, "#CatName" and "#CastleName" become the player's names; the
    // names are inserted as plain text and never looked at again.
    static std::string GetString(const std::string& key);
    // GetString with "{0}", "{1}", ... replaced by args ("{{" and "}}" are braces). Arguments and
    // names are inserted as plain text in the same single pass, so neither is read as a format.
    static std::string GetFormatString(const std::string& key, const std::vector<std::string>& args);
    static bool IsContainKey(const std::string& key);

    // Makes `language` the current one (a language outside the ten becomes the one it stands for),
    // stores and saves it when a store is set, then refreshes every subscriber in order.
    static void ChangeLangage(SystemLanguage language);
    static SystemLanguage GetCurrentLanguage() { return languageStr; }
    static void SetCurrentLanguage(SystemLanguage language) { languageStr = language; }  // notifies nobody

    // The change event. Subscribers are called in order of subscription.
    static int SubscribeOnLocalize(std::function<void()> callback);
    static void UnsubscribeOnLocalize(int id);

    // The save record's side, set once it is loaded. Without a store the device's language is used
    // and nothing is saved; without a name provider texts keep their placeholders (authoring tools).
    static void SetLanguageStore(LanguageStore store);
    static void SetNameProvider(std::function<PlayerNames()> provider);

    static inline std::optional<std::map<SystemLanguage, std::map<std::string, std::string>>> LanguageTable;
    static inline std::vector<LanguageConfigData> languageConfig;
    static inline std::vector<LanguageConfigData> plotLanguageConfig;
    static inline SystemLanguage languageStr = SystemLanguage::English;
    static inline std::map<SystemLanguage, std::string> FontCollect;

    // The device's language as the platform reports it.
    static SystemLanguage DeviceLanguage();

    static void ResetForTests();

private:
    static std::string Fill(const std::string& text, const std::vector<std::string>* args);
};

}  // namespace fh
