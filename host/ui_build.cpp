/*
 * Builds each control as a small tree of objects. MakeUiObject creates a positioned object under a
 * parent, AddImage and MakeText give it pictures and words, and the control component is put on
 * the tree's top object once the child parts exist. Selectable, Toggle and Slider look their parts
 * up by child name, so the names passed here must match the ones ResolveParts searches for.
 * Returned references point at components on objects created through the Engine, and callers go on
 * to set listeners and further options through them.
 */
#include "host/ui_build.h"

#include <algorithm>

#include "host/engine.h"

namespace host {

using namespace ui_look;

Object& MakeUiCanvas(const std::string& name, int sortingOrder) {
    Object& o = Engine::Get().CreateObject(name);
    o.Add<Canvas>().sortingOrder = sortingOrder;
    return o;
}

Object& MakeUiObject(Object& parent, const std::string& name, Vec2 position) {
    Object& o = Engine::Get().CreateObject(name, &parent);
    o.SetLocalPosition({position.x, position.y, 0});
    return o;
}

// Puts the image on an object that already exists, so a control's own object can carry its
// picture; MakeImage is the variant that creates a child object first.
static UiImage& AddImage(Object& o, Vec2 size, Color color, const std::string& picture, PlaceholderShape shape) {
    auto& img = o.Add<UiImage>();
    img.size = size;
    img.color = color;
    img.picture = picture;
    img.shape = shape;
    // A placeholder draws its picture's name unless given a label; the caption is a text of its own.
    img.label = " ";
    return img;
}

UiImage& MakeImage(Object& parent, const std::string& name, Vec2 position, Vec2 size, Color color,
                   const std::string& picture, PlaceholderShape shape) {
    return AddImage(MakeUiObject(parent, name, position), size, color, picture, shape);
}

UiText& MakeText(Object& parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                 int fontSize, Color color, TextAlign align, const std::string& font) {
    auto& t = MakeUiObject(parent, name, position).Add<UiText>();
    t.text = text;
    t.size = size;
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    t.font = font;
    return t;
}

// A caption with a soft drop shadow, the way the game's buttons read.
static void Caption(Object& o, const std::string& text, Vec2 size, int fontSize) {
    MakeText(o, "Shadow", text, {2, -3}, size, fontSize, {0, 0, 0, 0.30f}, TextAlign::Center, kBoldFont);
    MakeText(o, "Text", text, {0, 0}, size, fontSize, Color::White(), TextAlign::Center, kBoldFont);
}

Button& MakeButton(Object& parent, const std::string& name, const std::string& caption, Vec2 position, Vec2 size,
                   Color color) {
    Object& o = MakeUiObject(parent, name, position);
    AddImage(o, size, color, "UI/Button", PlaceholderShape::RoundBox);
    // The text height follows the button: 60 high gives 24, while 20 would give 8 and is raised to
    // 12. The caption box is 16 narrower than the button, which leaves 8 free at each side of the
    // centred text.
    Caption(o, caption, {size.x - 16, size.y}, std::max(12, static_cast<int>(size.y * 0.40f)));
    return o.Add<Button>();
}

Toggle& MakeToggle(Object& parent, const std::string& name, const std::string& caption, Vec2 position, float width,
                   bool isOn, ToggleGroup* group) {
    const float box = 52;
    Object& o = MakeUiObject(parent, name, position);
    auto& area = o.Add<UiArea>();
    area.size = {width, box + 8};
    // Puts the box at the left end: with width 300 its centre is at -124, so it spans -150 to -98.
    // The label below is centred at 34 and 232 wide, spanning -82 to 150, which leaves a gap of 16
    // and ends at the right edge.
    Object& bg = MakeUiObject(o, "Background", {-width / 2 + box / 2, 0});
    AddImage(bg, {box, box}, kField, "UI/ToggleBox", PlaceholderShape::RoundBox);
    Object& check = MakeUiObject(bg, "Checkmark", {0, 0});
    AddImage(check, {box - 20, box - 20}, kGreen, "UI/ToggleCheck", PlaceholderShape::RoundBox);
    MakeText(o, "Label", caption, {box / 2 + 8, 0}, {width - box - 16, box}, 30, kInk, TextAlign::Left);
    auto& t = o.Add<Toggle>();
    t.ownHitRect = true;  // the label is part of it
    t.size = area.size;
    // The toggle's own object has only a UiArea and no image, so the box is named as the image to
    // tint. ResolveParts keeps a target that is already set.
    t.SetTargetImage(bg.Get<UiImage>());
    // The state goes in before the group, so building a toggle that is on neither switches off the
    // others nor tells a listener. ToggleGroup::EnsureValidState settles several that are on when
    // the group starts.
    t.SetIsOnWithoutNotify(isOn);
    if (group) t.SetGroup(group);
    return t;
}

Slider& MakeSlider(Object& parent, const std::string& name, Vec2 position, float width, float minValue, float maxValue,
                   float value) {
    const float track = 22, handle = 46;
    Object& o = MakeUiObject(parent, name, position);
    AddImage(o, {width, track}, {0.55f, 0.38f, 0.24f, 1}, "UI/SliderTrack", PlaceholderShape::RoundBox);
    MakeImage(o, "Fill", {0, 0}, {width, track}, kGold, "UI/SliderFill", PlaceholderShape::RoundBox);
    Object& h = MakeUiObject(o, "Handle", {0, 0});
    AddImage(h, {handle, handle}, Color::White(), "UI/SliderHandle", PlaceholderShape::Circle);
    auto& s = o.Add<Slider>();
    s.ownHitRect = true;  // taller than the track: easy to grab
    // As wide as the track, because SetFromPointer maps the pointer across the full width of this
    // rect: its left edge is minValue and its right edge maxValue.
    s.size = {width, handle + 10};
    // Without this, ResolveParts would pick the image on the slider's own object and the track
    // would be tinted instead of the handle.
    s.SetTargetImage(h.Get<UiImage>());
    // The range must be in place before the value, which is clamped to it: with the default range
    // of 0 to 1, a value of 5 would be stored as 1.
    s.minValue = minValue;
    s.maxValue = maxValue;
    s.SetValueWithoutNotify(value);
    return s;
}

ScrollView& MakeScrollView(Object& parent, const std::string& name, Vec2 position, Vec2 size, float inset) {
    Object& o = MakeUiObject(parent, name, position);
    AddImage(o, size, kInset, "UI/ScrollView", PlaceholderShape::RoundBox);
    // At most half the shorter side, so the viewport cannot get a negative size: a 100 by 40 frame
    // with an inset of 30 uses 20 and leaves 60 by 0.
    inset = std::clamp(inset, 0.0f, std::min(size.x, size.y) / 2);
    Object& viewport = MakeUiObject(o, "Viewport", {0, 0});
    Vec2 inner{size.x - 2 * inset, size.y - 2 * inset};
    viewport.Add<UiArea>().size = inner;
    Object& content = MakeUiObject(viewport, "Content", {0, 0});
    content.Add<UiArea>().size = {inner.x - 16, inner.y};
    auto& layout = content.Add<UiLayout>();
    layout.padTop = layout.padBottom = 10;
    layout.spacing = {8, 8};
    layout.fitContent = true;
    auto& sv = o.Add<ScrollView>();
    sv.size = size;
    return sv;
}

InputField& MakeInputField(Object& parent, const std::string& name, Vec2 position, Vec2 size,
                           const std::string& placeholder) {
    Object& o = MakeUiObject(parent, name, position);
    AddImage(o, size, kField, "UI/InputField", PlaceholderShape::RoundBox);
    int font = std::max(12, static_cast<int>(size.y * 0.42f));
    // The hint and the typed text share one rect, font size and alignment, so the text appears
    // exactly where the hint stood.
    MakeText(o, "Placeholder", placeholder, {0, 0}, {size.x - 36, size.y}, font, kHint, TextAlign::Left);
    MakeText(o, "Text", "", {0, 0}, {size.x - 36, size.y}, font, kInk, TextAlign::Left);
    auto& f = o.Add<InputField>();
    // Multiplying by white leaves the field's colour alone under the pointer; the default
    // highlight of 0.96 would darken it slightly.
    f.colors.highlighted = {1, 1, 1, 1};
    return f;
}

Dropdown& MakeDropdown(Object& parent, const std::string& name, Vec2 position, Vec2 size,
                       std::vector<std::string> options) {
    Object& o = MakeUiObject(parent, name, position);
    AddImage(o, size, kField, "UI/Dropdown", PlaceholderShape::RoundBox);
    int font = std::max(12, static_cast<int>(size.y * 0.42f));
    // Leaves room for the arrow: at width 300 the label spans -132 to 92 and the arrow 102 to 138.
    // The arrow's size is integer arithmetic, so a font of 25 gives 18.
    MakeText(o, "Label", "", {-20, 0}, {size.x - 76, size.y}, font, kInk, TextAlign::Left);
    MakeText(o, "Arrow", "\u25BC", {size.x / 2 - 30, 0}, {36, size.y}, font * 3 / 4, kTitle);
    auto& d = o.Add<Dropdown>();
    d.SetOptions(std::move(options));
    return d;
}

}  // namespace host
