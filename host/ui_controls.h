#pragma once
// Interface controls on the screen-space canvas: buttons, toggles and toggle groups, sliders.
// (Scroll views: ui_scroll.h; input fields: ui_input_field.h; dropdowns: ui_dropdown.h; layouts:
// ui_layout.h; code-built controls with a default look: ui_build.h.)
//
// Every control is a UiElement that draws nothing itself: it drives the images and texts of its
// object and children. Its hit rect is its own `size` when the settings give one, else the rect of
// its target image. Events come from the pointer dispatcher (ui_input.h).
//
// Template settings common to every control (Selectable):
//   "interactable": true           reacts to the pointer
//   "transition": "tint"|"none"    colour tint of the target image by state
//   "target": "Background"         path (from the control's object) of the image to tint;
//                                  default: the image on the control's own object
//   "normalColor", "highlightedColor", "pressedColor", "disabledColor": [r, g, b, a] or "#rrggbb[aa]"
//                                  multiplied into the target image's own colour
//   "fadeDuration": 0.1            seconds (real time) of the tint's change
//   "size": [w, h]                 optional hit size (UiElement)
//
// Button: "longPressTime": 0.5 (seconds held, real time)
// Toggle: "isOn": false, "group": path of an object with a ToggleGroup, looked up from the toggle's
//         parent upwards through its ancestors, then from the scene root; "checkmark": path of the
//         object shown while on (default "Background/Checkmark", then "Checkmark")
// ToggleGroup: "allowSwitchOff": false
// Slider: "minValue": 0, "maxValue": 1, "value": 0, "wholeNumbers": false,
//         "fill": path of the fill image (default "Fill Area/Fill", then "Fill"), driven through
//         its fillAmount; "handle": path of the handle object (default "Handle Slide Area/Handle",
//         then "Handle"), moved along the slider. The slider runs left to right along its hit rect.
#include <string>
#include <vector>

#include "host/components.h"
#include "host/ref.h"
#include "host/ui_input.h"
#include "host/ui_listeners.h"

namespace host {

// Base of the controls that take the pointer: interactable flag, state, colour tint.
class Selectable : public UiElement, public PointerReceiver {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    enum class Transition { None, ColorTint };
    struct Tint {
        Color normal{1, 1, 1, 1};
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
        float fadeDuration = 0.1f;
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Tint colors;
    // True: the pointer hits the control's own `size`; false: its target image's rect when it has
    // one. Set by a "size" in the settings.
    bool ownHitRect = false;

    Selectable();
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void Emit(DrawList&, const Rect&, float) const override {}
    Rect HitRect() const override;

    // Its own flag, no UiGroup above saying otherwise, and active.
    bool IsInteractable() const;
    void SetInteractable(bool on);
    State CurrentState() const;
    UiImage* targetImage() const { return target_.get(); }
    void SetTargetImage(UiImage* image);
    bool IsPressed() const { return pressed_; }
    bool IsHovered() const { return hovered_; }
    bool IsSelected() const { return selected_; }
    // The colour the target image is heading for in the current state (its own colour times the tint).
    Color TintedColor() const;

    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    // Resolves `path` from this object; empty path or not found: null.
    Object* FindFromHere(const std::string& path) const;
    // Finds the parts named by the settings: at wake, and again at start for parts added in code
    // after the control (only then is a missing part reported).
    virtual void ResolveParts(bool report);
    // Moves the tint towards the state's colour: at once when asked (or without a fade), else by
    // dt seconds of the fade (the per-frame call passes the frame time; state hooks pass 0).
    void RefreshTint(bool instant, float dt = 0);
    std::string where(const char* what) const;

private:
    Color StateColor() const;
    std::string targetPath_;
    Ref<UiImage> target_;
    Color base_ = Color::White();     // the target's own colour, without tint
    Color shown_ = Color::White();    // the tint being shown now
    Color lastWritten_ = Color::White();
    bool written_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
    bool selected_ = false;
};

// Click (press and release over it), long press, colour tint.
class Button : public Selectable {
public:
    float longPressTime = 0.5f;
    // Clicks: not after a long press that fired, never while not interactable.
    Listeners<> clicked;
    // Fires once per press held longPressTime seconds over the button; when it fires, the click of
    // that press does not. With no long-press listener a held press still clicks.
    Listeners<> longPressed;

    void Configure(const nlohmann::json& s) override;
    // Runs the click listeners as a click would (nothing when not interactable).
    void Press();
    bool LongPressFiredThisPress() const { return longFired_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerHeld(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    bool longFired_ = false;
};

class ToggleGroup;

// On or off; a click flips it (in a group that forbids switching off, a click on the one that is on
// does nothing). The checkmark object is active exactly while on.
class Toggle : public Selectable {
public:
    Listeners<bool> valueChanged;

    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool isOn() const { return isOn_; }
    // Sets the value; listeners hear of a change. Switching on in a group switches the others off.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);
    Object* checkmark() const { return checkmark_.get(); }
    void SetCheckmark(Object* o);

    void OnPointerClick(const PointerEvent& e) override;

protected:
    void ResolveParts(bool report) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowCheckmark();
    std::string groupPath_, checkmarkPath_;
    Ref<ToggleGroup> group_;
    Ref<Object> checkmark_;
    bool isOn_ = false;
};

// Keeps at most one of its toggles on.
class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff = false;
    void Configure(const nlohmann::json& s) override;
    // When switching off is not allowed and none is on, the first toggle is switched on; when several
    // are on, only the first stays on.
    void OnStart() override;

    void Register(Toggle& t);
    void Unregister(Toggle& t);
    std::vector<Toggle*> Toggles() const;
    std::vector<Toggle*> ActiveToggles() const;  // those that are on
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool notify = true);
    void EnsureValidState();

private:
    friend class Toggle;
    void TurnOthersOff(Toggle& on, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

// A value between minValue and maxValue, set by pressing or dragging along the slider.
class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Listeners<float> valueChanged;

    void Configure(const nlohmann::json& s) override;
    float value() const { return value_; }
    // Clamps to the range (and rounds with wholeNumbers); listeners hear of a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // Re-applies range and rounding after minValue, maxValue or wholeNumbers changed.
    void SetRange(float min, float max);
    UiImage* fill() const { return fill_.get(); }
    Object* handle() const { return handle_.get(); }

    bool AcceptsDrag() const override { return true; }
    float DragThreshold() const override { return 0; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

protected:
    void ResolveParts(bool report) override;

private:
    float Clean(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 p);
    void UpdateVisuals();
    std::string fillPath_, handlePath_;
    Ref<UiImage> fill_;
    Ref<Object> handle_;
    float value_ = 0;
};

}  // namespace host
