/*
 * Binds one text element to a language key and keeps its words and font in step with the current
 * language. Configure fills the settings, OnWake subscribes to the language change and shows the
 * text, and OnStart picks the font and shows the text again. Later OnLanguageChanged or
 * SetKeyString repeats those two steps, taking the words from LanguageConfig::GetString and
 * writing them through SetText. The subscription must be given back before the object goes,
 * because its callback holds a bare pointer to it.
 */
#include "core/lang/LocalizationText.h"

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "core/lang/LanguageConfig.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(LocalizationText);

namespace {

std::string SharedFontOf(SystemLanguage language) {
    auto it = LanguageConfig::FontCollect.find(language);
    return it != LanguageConfig::FontCollect.end() ? it->second : std::string(LanguageConfig::SharedFont);
}

// A missing or non-string setting yields the fallback; Configure passes the field's present value,
// so such a setting leaves the field as it was.
std::string Text(const nlohmann::json& s, const char* name, const std::string& fallback) {
    auto it = s.find(name);
    return it != s.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

void LocalizationText::Configure(const nlohmann::json& s) {
    if (!s.is_object()) return;
    KeyString = Text(s, "key", KeyString);
    if (auto it = s.find("isOpenLocalize"); it != s.end() && it->is_boolean()) IsOpenLocalize = it->get<bool>();
    EnglishFont = Text(s, "englishFont", EnglishFont);
    ChineseFont = Text(s, "chineseFont", ChineseFont);
    KoreanFont = Text(s, "koreanFont", KoreanFont);
    JapaneseFont = Text(s, "japaneseFont", JapaneseFont);
    RussianFont = Text(s, "russianFont", RussianFont);
}

host::UiText* LocalizationText::uiText() const { return object().Get<host::UiText>(); }

void LocalizationText::OnWake() {
    if (!uiText()) DebugUtils::ContentError(object().Path(), "LocalizationText needs a UiText on its object");
    subscription_ = LanguageConfig::SubscribeOnLocalize([this] { OnLanguageChanged(); });
    if (IsOpenLocalize && !KeyString.empty()) ShowKey();
}

void LocalizationText::OnStart() {
    ChooseFont();
    // Picks up a KeyString assigned directly to the field since OnWake, which shows nothing by
    // itself.
    if (IsOpenLocalize && !KeyString.empty()) ShowKey();
}

LocalizationText::~LocalizationText() {
    // Zero means no subscription: OnDestroy resets the id, so this acts only on one that has not
    // been given back yet.
    if (subscription_) LanguageConfig::UnsubscribeOnLocalize(subscription_);
}

void LocalizationText::OnDestroy() {
    LanguageConfig::UnsubscribeOnLocalize(subscription_);
    subscription_ = 0;
}

void LocalizationText::OnLanguageChanged() {
    if (!IsOpenLocalize) return;
    ChooseFont();
    // An element without a key shows text given to it directly; a language change leaves it be.
    if (!KeyString.empty()) ShowKey();
}

void LocalizationText::SetKeyString(const std::string& value) {
    KeyString = value;
    // With localizing off only the key is stored; the shown text and font stay.
    if (!IsOpenLocalize) return;
    ChooseFont();
    if (KeyString.empty())
        SetText({});
    else
        ShowKey();
}

std::string LocalizationText::GetText() {
    host::UiText* t = uiText();
    // Looks the key up afresh and overwrites the element, so a text put there by SetText is
    // replaced. Without a UiText the key's text is still returned.
    if (IsOpenLocalize && !KeyString.empty()) {
        std::string s = LanguageConfig::GetString(KeyString);
        if (t) t->text = s;
        return s;
    }
    return t ? t->text : std::string();
}

void LocalizationText::SetText(const std::string& value) {
    if (host::UiText* t = uiText()) t->text = value;
}

void LocalizationText::ShowKey() { SetText(LanguageConfig::GetString(KeyString)); }

void LocalizationText::ChooseFont() {
    host::UiText* t = uiText();
    if (!t) return;
    const SystemLanguage lang = LanguageConfig::languageStr;
    // Takes the field by reference so that an empty one gets filled. Languages without their own
    // case share EnglishFont: if English fills it first, a later switch to German keeps the font
    // found for English.
    auto ownOrShared = [&](std::string& own) -> const std::string& {
        if (own.empty()) own = SharedFontOf(lang);  // remembered for the next change
        return own;
    };
    switch (lang) {
        case SystemLanguage::Chinese:
            t->font = ownOrShared(ChineseFont);
            break;
        case SystemLanguage::Japanese:
            t->font = ownOrShared(JapaneseFont);
            break;
        case SystemLanguage::Russian:
            t->font = ownOrShared(RussianFont);
            break;
        case SystemLanguage::Korean:
            // Korean always takes the shared font, even over one set on the element.
            KoreanFont = SharedFontOf(lang);
            t->font = KoreanFont;
            break;
        default:
            t->font = ownOrShared(EnglishFont);
            break;
    }
}

}  // namespace fh
