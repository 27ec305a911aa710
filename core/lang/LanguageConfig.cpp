/*
 * Loads the main and the optional plot text tables into one map per display language, then serves
 * texts from the map of the current language. Rows are first read and checked, then merged, with
 * the first text of a key winning. A lookup that finds nothing yields the key itself; a found text
 * has player names and numbered arguments filled in. The current language comes from the injected
 * store or the device, and a change is saved before subscribers are told.
 */
#include "core/lang/LanguageConfig.h"

#include <set>

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "host/platform.h"
#include "host/resources.h"

namespace fh {

namespace {

// Ties a language to its column name and to the row field that holds its text, so reading and
// merging can loop over the columns instead of naming each one.
struct Column {
    SystemLanguage language;
    const char* name;
    std::string LanguageConfigData::*cell;
};

// The columns of a row, in the table's order.
const Column kColumns[] = {
    {SystemLanguage::Chinese, "CN", &LanguageConfigData::CN},
    {SystemLanguage::English, "EN", &LanguageConfigData::EN},
    {SystemLanguage::Spanish, "ES", &LanguageConfigData::ES},
    {SystemLanguage::German, "DE", &LanguageConfigData::DE},
    {SystemLanguage::French, "FR", &LanguageConfigData::FR},
    {SystemLanguage::Portuguese, "PT", &LanguageConfigData::PT},
    {SystemLanguage::Korean, "KR", &LanguageConfigData::KR},
    {SystemLanguage::Russian, "RU", &LanguageConfigData::RU},
    {SystemLanguage::Italian, "IT", &LanguageConfigData::IT},
    {SystemLanguage::Japanese, "JP", &LanguageConfigData::JP},
};

struct Subscriber {
    int id;
    std::function<void()> callback;
};

// This and the accessors below keep their state in function-local statics, built on first use, so
// callers do not depend on the order in which source files are initialised.
std::vector<Subscriber>& Subscribers() {
    static std::vector<Subscriber> s;
    return s;
}
// Starts at 1 because SubscribeOnLocalize returns 0 for an empty callback.
int& NextSubscriberId() {
    static int id = 1;
    return id;
}
LanguageStore& Store() {
    static LanguageStore s;
    return s;
}
std::function<PlayerNames()>& NameProvider() {
    static std::function<PlayerNames()> p;
    return p;
}

std::string NameOf(SystemLanguage language) {
    const char* n = SystemLanguageName(language);
    return n ? n : std::to_string(static_cast<int>(language));
}

// Reports bad content and carries on: a bad row is skipped, while a bad cell only stays empty and
// the rest of its row is kept. A root of the wrong shape gives no rows.
std::vector<LanguageConfigData> ReadRows(const nlohmann::json& root, const std::string& source) {
    std::vector<LanguageConfigData> rows;
    if (!root.is_object() || !root.contains("data") || !root["data"].is_array()) {
        DebugUtils::ContentError(source, "a language table must be an object with the list \"data\"");
        return rows;
    }
    const auto& data = root["data"];
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto& r = data[i];
        const std::string where = source + ": data[" + std::to_string(i) + "]";
        if (!r.is_object()) {
            DebugUtils::ContentError(where, "a row must be an object");
            continue;
        }
        auto key = r.find("Key");
        if (key == r.end() || !key->is_string() || key->get<std::string>().empty()) {
            DebugUtils::ContentError(where, "a row needs a non-empty text \"Key\"");
            continue;
        }
        LanguageConfigData row;
        row.Key = key->get<std::string>();
        for (const Column& c : kColumns) {
            auto cell = r.find(c.name);
            if (cell == r.end()) continue;
            if (cell->is_string())
                row.*c.cell = cell->get<std::string>();
            else
                DebugUtils::ContentError(where, "\"" + row.Key + "\": the cell " + c.name + " must be a text");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

const std::vector<SystemLanguage>& LanguageConfig::DisplayLanguages() {
    static const std::vector<SystemLanguage> all = [] {
        std::vector<SystemLanguage> v;
        for (const Column& c : kColumns) v.push_back(c.language);
        return v;
    }();
    return all;
}

bool LanguageConfig::IsDisplayLanguage(SystemLanguage language) { return ColumnOf(language) != nullptr; }

const char* LanguageConfig::ColumnOf(SystemLanguage language) {
    for (const Column& c : kColumns)
        if (c.language == language) return c.name;
    return nullptr;
}

// Both Chinese variants share the one Chinese column; a language without a column becomes English.
// The current language set from this therefore always has a map once tables are loaded.
SystemLanguage LanguageConfig::NormalizeLanguage(SystemLanguage language) {
    if (language == SystemLanguage::ChineseSimplified || language == SystemLanguage::ChineseTraditional)
        return SystemLanguage::Chinese;
    return IsDisplayLanguage(language) ? language : SystemLanguage::English;
}

// Finds the code by comparing the device's language name with the name of each code in turn; codes
// without a name are passed over.
SystemLanguage LanguageConfig::DeviceLanguage() {
    const std::string& name = host::Device::Info().language;
    for (int code = 0; code <= static_cast<int>(SystemLanguage::Unknown); ++code) {
        const char* n = SystemLanguageName(static_cast<SystemLanguage>(code));
        if (n && name == n) return static_cast<SystemLanguage>(code);
    }
    return SystemLanguage::Unknown;
}

void LanguageConfig::Load() {
    std::optional<nlohmann::json> main = host::Resources::LoadJson(MainTablePath);  // reports when missing
    std::optional<nlohmann::json> plot;
    // The plot table may be absent, so it is looked for first and loaded only when it exists.
    if (host::Resources::Exists(PlotTablePath)) plot = host::Resources::LoadJson(PlotTablePath);
    LoadTables(main ? &*main : nullptr, ContentPath(MainTablePath), plot ? &*plot : nullptr,
               ContentPath(PlotTablePath));
}

void LanguageConfig::LoadTables(const nlohmann::json* mainTable, const std::string& mainSource,
                                const nlohmann::json* plotTable, const std::string& plotSource) {
    FontCollect.clear();
    for (SystemLanguage l : DisplayLanguages()) FontCollect[l] = SharedFont;

    const SystemLanguage device = DeviceLanguage();
    // Without a reader in the store the device language is used. Either value is normalised next,
    // so the write at the end may store a different language than was read.
    const SystemLanguage saved = Store().read ? Store().read() : device;
    languageStr = NormalizeLanguage(saved);
    DebugUtils::Log(DebugType::Other,
                    "Processing Language Infos..." + NameOf(languageStr) + "   operation language : " + NameOf(device));

    languageConfig = mainTable ? ReadRows(*mainTable, mainSource) : std::vector<LanguageConfigData>{};
    plotLanguageConfig = plotTable ? ReadRows(*plotTable, plotSource) : std::vector<LanguageConfigData>{};

    // Every display language gets a map, so a language with no texts shows keys rather than
    // falling back. The first row of a key wins; a repeat is a content mistake and is reported.
    std::map<SystemLanguage, std::map<std::string, std::string>> table;
    for (SystemLanguage l : DisplayLanguages()) table[l];
    auto add = [&](const std::vector<LanguageConfigData>& rows, const std::string& source) {
        for (const auto& row : rows)
            for (const Column& c : kColumns) {
                const std::string& text = row.*c.cell;
                // An empty cell counts as no text, so it does not claim the key: if the first row
                // has an empty EN cell and a later row with that key has a filled one, the later
                // text is used without a report.
                if (text.empty()) continue;
                auto [it, inserted] = table[c.language].emplace(row.Key, text);
                if (!inserted)
                    DebugUtils::ContentError(source,
                                             "\"" + row.Key + "\" has a second " + c.name + " text; the first is kept");
            }
    };
    // The main table goes first, so its text wins when the plot table has the same key and
    // language.
    add(languageConfig, mainSource);
    add(plotLanguageConfig, plotSource);
    LanguageTable = std::move(table);

    if (Store().write) Store().write(languageStr);  // saved by whoever saves next
}

// Builds the result in one pass over the source text, so inserted names and arguments are not
// themselves scanned for placeholders. Without args, braces are ordinary characters. With args
// {"3", "5"}, "{0} of {1}" gives "3 of 5".
std::string LanguageConfig::Fill(const std::string& text, const std::vector<std::string>* args) {
    const bool names = static_cast<bool>(NameProvider());
    if (!names && !args) return text;
    PlayerNames who = names ? NameProvider()() : PlayerNames{};
    static const std::string cat = "#CatName";
    static const std::string castle = "#CastleName";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (names && text.compare(i, cat.size(), cat) == 0) {
            out += who.catName;
            i += cat.size();
        } else if (names && text.compare(i, castle.size(), castle) == 0) {
            out += who.castleName;
            i += castle.size();
        } else if (args && (text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) {
            // A doubled brace stands for one literal brace, so "{{0}}" comes out as "{0}" and not
            // as an argument.
            out += text[i];
            i += 2;
        } else if (args && text[i] == '{') {
            std::size_t close = text.find('}', i + 1);
            // Accepts one to three digits: in "{123}" the closing brace is 4 places on, while "{}"
            // and "{1234}" stay as written. The limit also keeps the number far below what
            // std::stoul could overflow on.
            bool digits = close != std::string::npos && close > i + 1 && close - i <= 4;
            for (std::size_t k = i + 1; digits && k < close; ++k) digits = text[k] >= '0' && text[k] <= '9';
            if (digits) {
                const std::size_t n = std::stoul(text.substr(i + 1, close - i - 1));
                if (n < args->size()) out += (*args)[n];  // a missing argument shows nothing
                i = close + 1;
            } else {
                // Only the brace is copied, so the text after it is still searched for names and
                // placeholders.
                out += text[i++];
            }
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Looks in the current language only, with no fallback to another. The pointer leads into
// LanguageTable and is valid only until that table is replaced or reset.
static const std::string* Lookup(const std::string& key) {
    if (!LanguageConfig::LanguageTable) return nullptr;
    auto lang = LanguageConfig::LanguageTable->find(LanguageConfig::languageStr);
    if (lang == LanguageConfig::LanguageTable->end()) return nullptr;
    auto it = lang->second.find(key);
    return it == lang->second.end() ? nullptr : &it->second;
}

// A missing key is returned untouched, without filling in names.
std::string LanguageConfig::GetString(const std::string& key) {
    const std::string* text = Lookup(key);
    return text ? Fill(*text, nullptr) : key;
}

std::string LanguageConfig::GetFormatString(const std::string& key, const std::vector<std::string>& args) {
    const std::string* text = Lookup(key);
    return text ? Fill(*text, &args) : key;
}

bool LanguageConfig::IsContainKey(const std::string& key) { return Lookup(key) != nullptr; }

// Sets and saves the language before any callback runs, so a subscriber that asks for texts gets
// the new language. No reload is needed, as the table holds all display languages.
void LanguageConfig::ChangeLangage(SystemLanguage language) {
    languageStr = NormalizeLanguage(language);
    if (Store().write) Store().write(languageStr);
    if (Store().save) Store().save();
    // A subscriber may unsubscribe itself or others while we walk: call only those still there.
    std::vector<int> ids;
    // Ids are collected up front, so a callback subscribed during the walk is first called at the
    // next change.
    for (const auto& s : Subscribers()) ids.push_back(s.id);
    for (int id : ids) {
        // Calls a copy, because the callback may change the subscriber list and so destroy or move
        // the stored function while it runs.
        std::function<void()> cb;
        for (const auto& s : Subscribers())
            if (s.id == id) cb = s.callback;
        if (cb) cb();
    }
    DebugUtils::Log(DebugType::Other, "change : " + NameOf(languageStr));
}

int LanguageConfig::SubscribeOnLocalize(std::function<void()> callback) {
    if (!callback) return 0;
    const int id = NextSubscriberId()++;
    Subscribers().push_back({id, std::move(callback)});
    return id;
}

// An unknown id, including the 0 given for an empty callback, changes nothing.
void LanguageConfig::UnsubscribeOnLocalize(int id) {
    auto& s = Subscribers();
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->id == id) {
            s.erase(it);
            return;
        }
}

void LanguageConfig::SetLanguageStore(LanguageStore store) { Store() = std::move(store); }
void LanguageConfig::SetNameProvider(std::function<PlayerNames()> provider) { NameProvider() = std::move(provider); }

// The id counter is left running, so an id from before the reset cannot remove a later subscriber.
void LanguageConfig::ResetForTests() {
    LanguageTable.reset();
    languageConfig.clear();
    plotLanguageConfig.clear();
    languageStr = SystemLanguage::English;
    FontCollect.clear();
    Subscribers().clear();
    Store() = {};
    NameProvider() = nullptr;
}

}  // namespace fh
