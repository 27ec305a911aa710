/*
 * Turns pointer events into control state, and state into changes of images and child objects.
 * Selectable keeps the pressed and hovered flags and multiplies a tint into its target image;
 * Button, Toggle and Slider extend its Configure, ResolveParts and pointer hooks. Configure only
 * stores settings and paths, and ResolveParts turns the paths into references at wake and again at
 * start. Toggle and Slider change their value through a private Set, which updates the visible
 * parts before it calls the listeners. A ToggleGroup holds references to its registered toggles
 * and switches them through that same Set.
 */
#include "host/ui_controls.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/ui_settings.h"
#include "host/templates.h"
#include "host/ui_geometry.h"

namespace host {

// ---- Selectable ----

Selectable::Selectable() = default;

// Each setting falls back to the member's present value, so a missing key keeps what was set
// before. An unknown transition name likewise leaves the transition as it was.
void Selectable::Configure(const nlohmann::json& s) {
    UiElement::Configure(s);
    if (!s.is_object()) return;
    if (s.contains("size")) ownHitRect = true;
    interactable = SettingOr(s, "interactable", interactable);
    std::string t = SettingOr(s, "transition", std::string());
    if (t == "none") transition = Transition::None;
    else if (t == "tint") transition = Transition::ColorTint;
    colors.normal = JsonColor(s, "normalColor", colors.normal);
    colors.highlighted = JsonColor(s, "highlightedColor", colors.highlighted);
    colors.pressed = JsonColor(s, "pressedColor", colors.pressed);
    colors.disabled = JsonColor(s, "disabledColor", colors.disabled);
    colors.fadeDuration = SettingOr(s, "fadeDuration", colors.fadeDuration);
    targetPath_ = SettingOr(s, "target", targetPath_);
}

void Selectable::OnWake() {
    ResolveParts(false);
    RefreshTint(true);
}

void Selectable::OnStart() {
    ResolveParts(true);
    RefreshTint(true);
}

void Selectable::OnEnable() { RefreshTint(true); }

// Clears both pointer flags so that a control switched off in the middle of a press does not come
// back looking pressed or highlighted.
void Selectable::OnDisable() {
    pressed_ = hovered_ = false;
    RefreshTint(true);
}

Object* Selectable::FindFromHere(const std::string& path) const {
    if (path.empty()) return nullptr;
    return object().Find(path);
}

// A target that is already set wins, so one chosen in code survives both passes. With a path, only
// that path is tried; without one, the control's own image comes first and then the child
// "Background". Finding no image by default is not reported, and the control then simply has no
// tint.
void Selectable::ResolveParts(bool report) {
    if (target_) return;
    UiImage* img = nullptr;
    if (!targetPath_.empty()) {
        if (Object* o = FindFromHere(targetPath_)) img = o->Get<UiImage>();
        if (!img && report) std::cerr << "interface: " << object().Path() << ": no image at \"" << targetPath_ << "\" to tint\n";
    } else {
        img = object().Get<UiImage>();
        if (!img)
            if (Object* bg = object().Find("Background")) img = bg->Get<UiImage>();
    }
    if (img) SetTargetImage(img);
}

void Selectable::SetTargetImage(UiImage* image) {
    if (target_.get() == image) return;
    if (UiImage* old = target_.get(); old && written_) old->color = base_;  // give back its own colour
    target_ = image ? image->ref<UiImage>() : Ref<UiImage>{};
    // Marks the new image as untouched, so RefreshTint takes its present colour as its own and
    // shows the state's tint at once instead of fading from the old image's tint.
    written_ = false;
    if (image) base_ = image->color;
    RefreshTint(true);
}

bool Selectable::IsInteractable() const { return interactable && Interactable() && IsActiveAndEnabled(); }

// The press is dropped but the hover is kept: a control enabled again under the pointer goes to
// Highlighted, and not to Pressed, even if the button is still held.
void Selectable::SetInteractable(bool on) {
    if (interactable == on) return;
    interactable = on;
    if (!on) pressed_ = false;
    RefreshTint(false);
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    // A press needs the pointer over the control to show. Dragging off while holding gives Normal,
    // and dragging back gives Pressed again.
    if (pressed_ && hovered_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

Color Selectable::StateColor() const {
    switch (CurrentState()) {
        case State::Disabled: return colors.disabled;
        case State::Pressed: return colors.pressed;
        case State::Highlighted: return colors.highlighted;
        case State::Normal: break;
    }
    return colors.normal;
}

Color Selectable::TintedColor() const { return Multiply(base_, StateColor()); }

Rect Selectable::HitRect() const {
    if (!ownHitRect)
        if (UiImage* t = target_.get()) return t->CanvasRect();
    return CanvasRect();
}

void Selectable::RefreshTint(bool instant, float dt) {
    UiImage* t = target_.get();
    if (!t || transition != Transition::ColorTint) return;
    // Someone else set the image's colour: that is its own colour from now on.
    if (!written_ || !(t->color == lastWritten_)) base_ = t->color;
    Color wanted = StateColor();
    if (instant || colors.fadeDuration <= 0 || !written_) {
        shown_ = wanted;
    } else {
        // Linear in time: each channel moves at most dt / fadeDuration of the full range.
        float step = dt / colors.fadeDuration;
        // With a fade of 0.1 s and a frame of 0.02 s the step is 0.2, so going from 1 to 0.78
        // shows 0.8 on the first frame and 0.78 on the second. The min and max stop it from
        // overshooting. With dt 0 the step is 0 and the shown tint stays put.
        auto toward = [step](float a, float b) { return a < b ? std::min(b, a + step) : std::max(b, a - step); };
        shown_ = {toward(shown_.r, wanted.r), toward(shown_.g, wanted.g), toward(shown_.b, wanted.b),
                  toward(shown_.a, wanted.a)};
    }
    // Has to match what is stored in the image. The next call compares the two, and a mismatch
    // would make the tinted colour the new base, to be tinted again. With a base of 0.8 and a tint
    // of 0.5, 0.4 is written while base_ stays 0.8.
    lastWritten_ = Multiply(base_, shown_);
    t->color = lastWritten_;
    written_ = true;
}

void Selectable::OnFrame() { RefreshTint(false, Engine::Get().clock().unscaledDeltaTime); }

// Hover is recorded even while the control is not interactable, since CurrentState puts Disabled
// first. With a fade, the colour starts to move at the next OnFrame.
void Selectable::OnPointerEnter(const PointerEvent&) {
    hovered_ = true;
    RefreshTint(false);
}

void Selectable::OnPointerExit(const PointerEvent&) {
    hovered_ = false;
    RefreshTint(false);
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) pressed_ = true;
    RefreshTint(false);
}

// Does not ask for IsInteractable, so a press ends properly even if the control was disabled while
// held.
void Selectable::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    RefreshTint(false);
}

// Selection is only recorded; CurrentState does not read it, so it has no effect on the tint.
void Selectable::OnSelect() { selected_ = true; }
void Selectable::OnDeselect() { selected_ = false; }

std::string Selectable::where(const char* what) const { return std::string(what) + " on " + object().Path(); }

// ---- Button ----

void Button::Configure(const nlohmann::json& s) {
    Selectable::Configure(s);
    if (s.is_object()) longPressTime = SettingOr(s, "longPressTime", longPressTime);
}

void Button::Press() {
    if (IsInteractable()) clicked.Invoke(where("click"));
}

void Button::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // A long press released off the button may bring no click to clear the flag; without this
    // reset, the next press's click would be swallowed.
    longFired_ = false;
}

void Button::OnPointerHeld(const PointerEvent& e) {
    if (longFired_ || !IsPressed() || !e.inside || !IsInteractable() || longPressed.Empty()) return;
    // The small margin lets a sum of frame times that falls a hair short, such as 0.4999995 for
    // 0.5, still count.
    if (e.heldSeconds + 1e-6f < longPressTime) return;
    // Set before the listeners run, so they already see LongPressFiredThisPress as true.
    longFired_ = true;
    longPressed.Invoke(where("long press"));
}

void Button::OnPointerClick(const PointerEvent&) {
    if (longFired_) {
        longFired_ = false;
        return;
    }
    Press();
}

// ---- Toggle ----

void Toggle::Configure(const nlohmann::json& s) {
    Selectable::Configure(s);
    if (!s.is_object()) return;
    // Written directly, so settings neither call listeners nor switch off other toggles;
    // ShowCheckmark brings the picture in line when the parts are resolved.
    isOn_ = SettingOr(s, "isOn", isOn_);
    groupPath_ = SettingOr(s, "group", groupPath_);
    checkmarkPath_ = SettingOr(s, "checkmark", checkmarkPath_);
}

void Toggle::ResolveParts(bool report) {
    Selectable::ResolveParts(report);
    if (!checkmark_) {
        Object* c = nullptr;
        if (!checkmarkPath_.empty()) {
            c = FindFromHere(checkmarkPath_);
            if (!c && report) std::cerr << "interface: " << object().Path() << ": no checkmark at \"" << checkmarkPath_ << "\"\n";
        } else {
            c = object().Find("Background/Checkmark");
            if (!c) c = object().Find("Checkmark");
        }
        if (c) checkmark_ = c->ref();
    }
    if (!group_ && !groupPath_.empty()) {
        ToggleGroup* g = nullptr;
        // The nearest ancestor with a match wins. An object found at the path but lacking a
        // ToggleGroup does not end the search, which goes on upwards and then to the scene.
        for (Object* o = object().parent(); o && !g; o = o->parent())
            if (Object* f = o->Find(groupPath_)) g = f->Get<ToggleGroup>();
        if (!g && Engine::Running())
            if (Object* f = Engine::Get().Find(groupPath_)) g = f->Get<ToggleGroup>();
        if (g) SetGroup(g);
        else if (report) std::cerr << "interface: " << object().Path() << ": no toggle group at \"" << groupPath_ << "\"\n";
    }
    ShowCheckmark();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // OnDisable took the toggle off the group's list, so it is added again here, at the end. Its
    // place matters, because EnsureValidState favours the first in the list.
    if (ToggleGroup* g = group_.get()) g->Register(*this);
    ShowCheckmark();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

// Joins the list only while active and enabled; otherwise OnEnable registers it later. Joining by
// itself changes no toggle's state.
void Toggle::SetGroup(ToggleGroup* g) {
    if (group_.get() == g) return;
    if (ToggleGroup* old = group_.get()) old->Unregister(*this);
    group_ = g ? g->ref<ToggleGroup>() : Ref<ToggleGroup>{};
    if (g && IsActiveAndEnabled()) g->Register(*this);
}

void Toggle::SetCheckmark(Object* o) {
    checkmark_ = o ? o->ref() : Ref<Object>{};
    ShowCheckmark();
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// The order matters to listeners. If A is on and B is switched on, B's flag is set first, then A
// goes off and its listeners hear false, then B's checkmark appears and its listeners hear true.
// Switching A off does not come back to the group, since only switching on calls TurnOthersOff.
void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) {
        ShowCheckmark();
        return;
    }
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (on && g && g->IsActiveAndEnabled()) g->TurnOthersOff(*this, notify);
    ShowCheckmark();
    if (notify) valueChanged.Invoke(where("value change"), on);
}

void Toggle::ShowCheckmark() {
    if (Object* c = checkmark_.get(); c && c->activeSelf() != isOn_) c->SetActive(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    ToggleGroup* g = group_.get();
    // This guards clicks only: SetIsOn(false) and SetAllTogglesOff can still leave the group with
    // none on.
    if (isOn_ && g && g->IsActiveAndEnabled() && !g->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

// ---- ToggleGroup ----

void ToggleGroup::Configure(const nlohmann::json& s) {
    if (s.is_object()) allowSwitchOff = SettingOr(s, "allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::OnStart() { EnsureValidState(); }

// Drops references to toggles that are gone and ignores one already listed, so SetGroup and
// OnEnable may both register the same toggle.
void ToggleGroup::Register(Toggle& t) {
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    for (auto& r : toggles_)
        if (r.get() == &t) return;
    toggles_.push_back(t.ref<Toggle>());
}

void ToggleGroup::Unregister(Toggle& t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

// Returns a separate list, so listeners that run while it is being walked can register or
// unregister toggles without disturbing the loop. Toggles waiting to be destroyed are left out.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && !t->DestroyPending()) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    auto all = Toggles();
    std::erase_if(all, [](Toggle* t) { return !t->isOn(); });
    return all;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* t : Toggles()) t->Set(false, notify);
}

void ToggleGroup::TurnOthersOff(Toggle& on, bool notify) {
    for (Toggle* t : Toggles())
        if (t != &on && t->isOn()) t->Set(false, notify);
}

// "First" means earliest in registration order, not position in the object tree. Changes made here
// do reach the listeners.
void ToggleGroup::EnsureValidState() {
    auto on = ActiveToggles();
    if (on.size() > 1) {
        TurnOthersOff(*on.front(), true);
    } else if (on.empty() && !allowSwitchOff) {
        auto all = Toggles();
        if (!all.empty()) all.front()->SetIsOn(true);
    }
}

// ---- Slider ----

void Slider::Configure(const nlohmann::json& s) {
    Selectable::Configure(s);
    if (!s.is_object()) return;
    minValue = SettingOr(s, "minValue", minValue);
    maxValue = SettingOr(s, "maxValue", maxValue);
    wholeNumbers = SettingOr(s, "wholeNumbers", wholeNumbers);
    fillPath_ = SettingOr(s, "fill", fillPath_);
    handlePath_ = SettingOr(s, "handle", handlePath_);
    // Read last because Clean needs the range and rounding set above: with 0 to 10 and whole
    // numbers, 3.6 is stored as 4. No listener is called.
    value_ = Clean(SettingOr(s, "value", value_));
}

void Slider::ResolveParts(bool report) {
    Selectable::ResolveParts(report);
    // A path given in the settings is the only one tried: if nothing is there the part stays
    // missing, rather than falling back to the default names.
    auto find = [&](const std::string& given, const char* a, const char* b) -> Object* {
        if (!given.empty()) {
            Object* o = FindFromHere(given);
            if (!o && report) std::cerr << "interface: " << object().Path() << ": nothing at \"" << given << "\"\n";
            return o;
        }
        Object* o = object().Find(a);
        return o ? o : object().Find(b);
    };
    if (!fill_)
        if (Object* f = find(fillPath_, "Fill Area/Fill", "Fill"))
            if (auto* img = f->Get<UiImage>()) fill_ = img->ref<UiImage>();
    if (!handle_)
        if (Object* h = find(handlePath_, "Handle Slide Area/Handle", "Handle")) handle_ = h->ref();
    UpdateVisuals();
}

// NaN and infinity become minValue, and a range given backwards is accepted. Rounding can leave
// the range, hence the second clamp: in 0.5 to 3.5, the value 3.5 rounds to 4 and is brought back
// to 3.
float Slider::Clean(float v) const {
    if (!std::isfinite(v)) v = minValue;
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    v = Clean(v);
    if (v == value_) {
        // The same value can still need a new picture: going from a range of 0 to 10 to one of 0
        // to 20, a value of 5 stays but its position moves from 0.5 to 0.25. Listeners are not
        // called for that.
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) valueChanged.Invoke(where("value change"), v);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero when the range is a single point; the slider then sits at its left
    // end. A backwards range works too: 7.5 in 10 to 0 gives 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    // Ignored here, whereas SetValue turns such a number into minValue.
    if (!std::isfinite(t)) return;
    SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::SetRange(float min, float max) {
    minValue = min;
    maxValue = max;
    Set(value_, true);
}

// For a rect starting at 100 and 200 wide, a pointer at 150 gives 0.25, or 2.5 in a range of 0 to
// 10. Positions beyond either end are clamped to that end, so a drag may leave the rect.
void Slider::SetFromPointer(Vec2 p) {
    Rect r = HitRect();
    if (r.w <= 0) return;
    SetNormalizedValue((p.x - r.x) / r.w);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // The value jumps to the pressed point at once, without waiting for a drag.
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (UiImage* f = fill_.get()) f->fillAmount = t;
    if (Object* h = handle_.get()) {
        // The same rect that SetFromPointer reads, so the handle's position and the pointer's
        // agree. Moving by the difference makes repeated calls harmless: for a target of 150, a
        // handle at 130 moves by 20, and the next call moves it by 0. Its height is left alone.
        Rect r = HitRect();
        float want = r.x + t * r.w;
        float now = CanvasPosition(*h).x;
        MoveByPixels(*h, {want - now, 0});
    }
}

}  // namespace host
