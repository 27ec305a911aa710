#pragma once
// An interface text bound to a language key: it shows the key's text in the current language, in
// that language's font, and refreshes itself whenever the language changes. It sits on an object
// that carries a host::UiText, which does the drawing.
//
// Template settings: "key" (the bound key), "isOpenLocalize" (false: a plain text), and the fonts
// "englishFont", "chineseFont", "koreanFont", "japaneseFont", "russianFont".
#include <string>

#include "host/components.h"
#include "host/object.h"

namespace fh {

class LocalizationText : public host::Behaviour {
public:
    std::string KeyString;
    std::string EnglishFont, ChineseFont, KoreanFont, JapaneseFont, RussianFont;  // empty: the shared font
    bool IsOpenLocalize = true;  // false: keeps whatever text it is given

    ~LocalizationText() override;

    void Configure(const nlohmann::json& settings) override;
    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;

    // Binds the key and shows its text at once; an empty key shows an empty text.
    void SetKeyString(const std::string& value);
    // The shown text: while following the table with a key, the key's text in the current
    // language (kept as the element's own text); otherwise the element's own text.
    std::string GetText();
    // Shows `value` until the next refresh.
    void SetText(const std::string& value);

    host::UiText* uiText() const;

private:
    void OnLanguageChanged();
    void ChooseFont();
    void ShowKey();
    int subscription_ = 0;
};

}  // namespace fh
