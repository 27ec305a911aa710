#pragma once
// Interface controls built in code, with the game's default look (rounded placeholders until the
// art exists, bold captions). Developer panels, tests and the dropdown's list use them; content
// describes the same trees in templates.
//
// Positions are local to the parent (canvas pixels when the parent is not scaled), sizes in pixels.
// Each builder names the parts as the controls look them up, so a built control behaves exactly like
// one from a template: a button is an image + Button with "Text" (and its "Shadow"); a toggle has
// "Background/Checkmark" and "Label"; a slider "Fill" and "Handle"; a scroll view "Viewport/Content"
// (a UiArea with a fitting vertical UiLayout); an input field "Text" and "Placeholder"; a dropdown
// "Label" and "Arrow".
#include <string>
#include <vector>

#include "host/components.h"
#include "host/ui_controls.h"
#include "host/ui_dropdown.h"
#include "host/ui_input_field.h"
#include "host/ui_layout.h"
#include "host/ui_scroll.h"

namespace host {

// The default palette of built controls.
namespace ui_look {
inline constexpr Color kPanel{0.99f, 0.93f, 0.80f, 1};
inline constexpr Color kInset{0.93f, 0.84f, 0.68f, 1};
inline constexpr Color kTitle{0.86f, 0.42f, 0.22f, 1};
inline constexpr Color kGreen{0.33f, 0.72f, 0.29f, 1};
inline constexpr Color kBlue{0.25f, 0.58f, 0.90f, 1};
inline constexpr Color kRed{0.90f, 0.33f, 0.29f, 1};
inline constexpr Color kInk{0.36f, 0.23f, 0.13f, 1};
inline constexpr Color kHint{0.62f, 0.55f, 0.47f, 1};
inline constexpr Color kField{1.0f, 0.98f, 0.94f, 1};
inline constexpr Color kGold{1.0f, 0.76f, 0.20f, 1};
inline constexpr const char* kFont = "Font/Poetsen One";
inline constexpr const char* kBoldFont = "Font/Poetsen One Bold";
}  // namespace ui_look

// A root object with a Canvas (its origin is the canvas centre).
Object& MakeUiCanvas(const std::string& name, int sortingOrder = 0);
Object& MakeUiObject(Object& parent, const std::string& name, Vec2 position);
// A rounded placeholder picture (no label of its own) unless `picture` names art or is empty
// (an empty picture is a plain rectangle).
UiImage& MakeImage(Object& parent, const std::string& name, Vec2 position, Vec2 size, Color color,
                   const std::string& picture = "UI/Panel", PlaceholderShape shape = PlaceholderShape::RoundBox);
UiText& MakeText(Object& parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                 int fontSize, Color color, TextAlign align = TextAlign::Center, const std::string& font = ui_look::kFont);
Button& MakeButton(Object& parent, const std::string& name, const std::string& caption, Vec2 position, Vec2 size,
                   Color color = ui_look::kGreen);
Toggle& MakeToggle(Object& parent, const std::string& name, const std::string& caption, Vec2 position, float width,
                   bool isOn, ToggleGroup* group = nullptr);
Slider& MakeSlider(Object& parent, const std::string& name, Vec2 position, float width, float minValue, float maxValue,
                   float value);
// The viewport (which clips) lies `inset` pixels inside the frame, clear of its rounded outline.
ScrollView& MakeScrollView(Object& parent, const std::string& name, Vec2 position, Vec2 size, float inset = 6);
InputField& MakeInputField(Object& parent, const std::string& name, Vec2 position, Vec2 size,
                           const std::string& placeholder);
Dropdown& MakeDropdown(Object& parent, const std::string& name, Vec2 position, Vec2 size,
                       std::vector<std::string> options);

}  // namespace host
