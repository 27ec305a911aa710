/*
 * Text enters a field either from code through Set or from the keyboard through OnKeyboard. Both
 * routes filter each character with Accepts, store the result in text_, redraw with Refresh and
 * then invoke valueChanged, so listeners find the field already up to date. Editing follows
 * selection: the select and press callbacks lead to BeginEdit, and OnDeselect closes the edit.
 * focused_ guards both ends, and focusTime_ is the moment from which the caret's blinking is
 * counted.
 */
#include "host/ui_input_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/ui_settings.h"
#include "host/font_resolver.h"
#include "host/input.h"

namespace host {

static constexpr double kCaretBlink = 0.5;  // seconds on, then off

void InputField::Configure(const nlohmann::json& s) {
    Selectable::Configure(s);
    if (!s.is_object()) return;
    characterLimit = std::max(0, SettingOr(s, "characterLimit", characterLimit));
    // A missing or unknown name keeps the current content type.
    std::string t = SettingOr(s, "contentType", std::string());
    if (t == "integer") contentType = ContentType::Integer;
    else if (t == "decimal") contentType = ContentType::Decimal;
    else if (t == "alphanumeric") contentType = ContentType::Alphanumeric;
    else if (t == "standard") contentType = ContentType::Standard;
    textComponentPath_ = SettingOr(s, "textComponent", textComponentPath_);
    placeholderPath_ = SettingOr(s, "placeholder", placeholderPath_);
    // Read last, because Clean depends on the limit and content type set above: "12a4" as integer
    // with limit 3 becomes "124". Listeners are not told.
    if (s.contains("text") && s["text"].is_string()) text_ = Clean(s["text"].get<std::string>());
}

// Looks up only the references that are still empty, so it can run repeatedly. A part that is not
// found stays empty and Refresh skips it.
void InputField::ResolveParts(bool report) {
    Selectable::ResolveParts(report);
    if (!textComponent_)
        if (Object* o = FindFromHere(textComponentPath_))
            if (auto* t = o->Get<UiText>()) textComponent_ = t->ref<UiText>();
    if (!placeholder_)
        if (Object* o = FindFromHere(placeholderPath_)) placeholder_ = o->ref();
    Refresh();
}

// Judges c by what was kept before it, so rejected characters do not affect position rules: as
// decimal, "-1.5.2" gives "-1.52". Unfinished numbers such as "-" or "." pass, so code that parses
// the text must expect them.
bool InputField::Accepts(char32_t c, const std::u32string& sofar) const {
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) return false;  // controls, and what malformed bytes became
    auto digit = [c] { return c >= U'0' && c <= U'9'; };
    switch (contentType) {
        case ContentType::Standard: return true;
        case ContentType::Integer: return digit() || (c == U'-' && sofar.empty());
        case ContentType::Decimal:
            return digit() || (c == U'-' && sofar.empty()) || (c == U'.' && sofar.find(U'.') == std::u32string::npos);
        case ContentType::Alphanumeric:
            return digit() || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    return false;
}

static std::u32string ToU32(const std::string& s) {
    auto v = DecodeUtf8(s);
    return {v.begin(), v.end()};
}

// The accepted characters of the text, up to the limit.
std::string InputField::Clean(const std::string& utf8) const {
    std::u32string kept;
    std::size_t limit = characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : std::numeric_limits<std::size_t>::max();
    for (char32_t c : DecodeUtf8(utf8)) {
        // Counts kept characters, so rejected ones use up none of the limit.
        if (kept.size() >= limit) break;
        if (Accepts(c, kept)) kept.push_back(c);
    }
    std::string out;
    for (char32_t c : kept) out += EncodeUtf8(c);
    return out;
}

void InputField::SetText(const std::string& utf8) { Set(utf8, true); }
void InputField::SetTextWithoutNotify(const std::string& utf8) { Set(utf8, false); }

// Compares after cleaning: setting "12a" on an integer field that holds "12" is no change and
// notifies nobody.
void InputField::Set(const std::string& utf8, bool notify) {
    std::string cleaned = Clean(utf8);
    if (cleaned == text_) {
        Refresh();
        return;
    }
    text_ = std::move(cleaned);
    Refresh();
    // text_ goes out by reference, so a listener that sets the text changes what the listeners
    // after it receive.
    if (notify) valueChanged.Invoke(where("text change"), text_);
}

std::string InputField::DisplayedText() const {
    if (!focused_) return text_;
    double t = Engine::Running() ? Engine::Get().clock().realTime - focusTime_ : 0;
    // Even half-second periods show the caret: 0.3 s gives 0 (on), 0.7 s gives 1 (off), 1.2 s
    // gives 2 (on). The small addend keeps a quotient that rounding left just under a whole number
    // from counting as the earlier period.
    bool caret = static_cast<long long>(std::floor(t / kCaretBlink + 1e-9)) % 2 == 0;
    return caret ? text_ + "|" : text_;
}

void InputField::Refresh() {
    if (UiText* t = textComponent_.get()) t->text = DisplayedText();
    if (Object* p = placeholder_.get()) {
        bool show = text_.empty() && !focused_;
        // Refresh runs every frame while focused, so the object is switched only when its state
        // differs.
        if (p->activeSelf() != show) p->SetActive(show);
    }
}

void InputField::Focus() { SelectObject(&object()); }

// A selected field ends its edit by way of the selection; one that is focused without being
// selected must be closed directly.
void InputField::EndEdit() {
    if (SelectedObject() == &object()) ClearSelection();
    else if (focused_) OnDeselect();
}

void InputField::BeginEdit() {
    // One press can reach this through both OnSelect and OnPointerDown; the focused_ test makes
    // the second call do nothing.
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    focusTime_ = Engine::Running() ? Engine::Get().clock().realTime : 0;
    Refresh();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    BeginEdit();
}

void InputField::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // Still selected from a press while it could not be edited: this press starts the edit.
    if (IsSelected()) BeginEdit();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    if (!focused_) return;
    // Cleared before the redraw, so the caret disappears, and before the listeners run, so ending
    // the edit again from one of them does not report it twice.
    focused_ = false;
    Refresh();
    editEnded.Invoke(where("end edit"), text_);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    OnDeselect();
}

void InputField::OnFrame() {
    Selectable::OnFrame();
    if (focused_) Refresh();  // the caret blinks
}

void InputField::OnKeyboard(const InputState& in) {
    if (!focused_) return;
    // A field that stops being interactable during an edit ends it and ignores this frame's input.
    if (!IsInteractable()) {
        EndEdit();
        return;
    }
    std::u32string now = ToU32(text_);
    bool changed = false;
    if (!in.typedText.empty()) {
        std::size_t limit = characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : std::numeric_limits<std::size_t>::max();
        for (char32_t c : DecodeUtf8(in.typedText)) {
            if (now.size() >= limit) break;
            if (!Accepts(c, now)) continue;
            now.push_back(c);
            changed = true;
        }
    }
    // Runs after the typed text, so when both come in one frame Backspace removes the newest
    // character.
    if (in.KeyDown(Key::Backspace) && !now.empty()) {
        now.pop_back();  // one character, whatever its length in bytes
        changed = true;
    }
    if (changed) {
        text_.clear();
        for (char32_t c : now) text_ += EncodeUtf8(c);
        focusTime_ = Engine::Get().clock().realTime;  // the caret shows while typing
        Refresh();
        valueChanged.Invoke(where("text change"), text_);
    }
    // Comes after the text update, so characters typed in the same frame are part of what is
    // submitted. Return wins over Escape when both are down.
    if (in.KeyDown(Key::Return)) {
        submitted.Invoke(where("submit"), text_);
        EndEdit();
    } else if (in.KeyDown(Key::Escape)) {
        EndEdit();
    }
}

}  // namespace host
