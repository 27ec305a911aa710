#pragma once
// A one-line text field. A click focuses it (it becomes the selected object of the pointer
// dispatcher); a press anywhere else ends the edit. While focused it takes the frame's typed text,
// Backspace deletes the last character (a whole UTF-8 sequence), Return submits and ends the edit
// (`submitted` runs first, then `editEnded`), Escape only ends the edit. Control characters and
// malformed bytes are dropped. The text is plain: nothing typed is read as markup or as a format.
//
// It draws through a UiText child (the text, with a caret while focused) and shows a placeholder
// object while the text is empty and the field is not focused.
//
// Template settings (and the Selectable ones, see ui_controls.h):
//   "text": ""
//   "characterLimit": 0            characters (code points); 0: no limit
//   "contentType": "standard" | "integer" | "decimal" | "alphanumeric"
//   "textComponent": "Text"        path of the UiText that shows the text
//   "placeholder": "Placeholder"   path of the object shown while empty
#include <string>

#include "host/ui_controls.h"

namespace host {

class InputField : public Selectable {
public:
    enum class ContentType { Standard, Integer, Decimal, Alphanumeric };
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    Listeners<const std::string&> valueChanged;  // every change of the text
    Listeners<const std::string&> editEnded;     // focus lost (Return, Escape, a press elsewhere)
    Listeners<const std::string&> submitted;     // Return

    void Configure(const nlohmann::json& s) override;
    void OnDisable() override;
    void OnFrame() override;

    const std::string& text() const { return text_; }
    // Sets the text (cut to the limit, filtered by the content type); listeners hear of a change.
    void SetText(const std::string& utf8);
    void SetTextWithoutNotify(const std::string& utf8);
    bool IsFocused() const { return focused_; }
    void Focus();    // as a click would
    void EndEdit();  // as a press elsewhere would
    UiText* textComponent() const { return textComponent_.get(); }
    Object* placeholder() const { return placeholder_.get(); }
    // What the text component shows now (the text, and the caret while focused and blinking on).
    std::string DisplayedText() const;

    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnKeyboard(const InputState& in) override;

protected:
    void ResolveParts(bool report) override;

private:
    std::string Clean(const std::string& utf8) const;
    bool Accepts(char32_t c, const std::u32string& sofar) const;
    void Set(const std::string& utf8, bool notify);
    void BeginEdit();
    void Refresh();
    std::string textComponentPath_ = "Text", placeholderPath_ = "Placeholder";
    Ref<UiText> textComponent_;
    Ref<Object> placeholder_;
    std::string text_;
    bool focused_ = false;
    double focusTime_ = 0;
};

}  // namespace host
