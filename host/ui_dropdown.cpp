/*
 * Keeps a chosen index into a vector of strings, writes the chosen string into a caption text, and
 * builds a new list of buttons on the canvas at each opening. Past Configure, changes of the index
 * go through Set, which clamps it, refreshes the caption and then tells listeners. Being open
 * means nothing more than list_ holding an object: Show fills it and Hide empties it. The blocker
 * and the item buttons reach back through references that they test before use.
 */
#include "host/ui_dropdown.h"

#include <algorithm>
#include <iostream>

#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/ui_settings.h"
#include "host/templates.h"
#include "host/ui_build.h"
#include "host/ui_geometry.h"

namespace host {

namespace {

// The full-canvas catcher behind an open list: a press outside the list closes it.
class DropdownBlocker final : public Behaviour, public PointerReceiver {
public:
    Ref<Dropdown> owner;
    void OnPointerDown(const PointerEvent&) override {
        // Hide takes down the object this handler runs on, which works because the removal itself
        // waits for the end of the frame.
        if (Dropdown* d = owner.get()) d->Hide();
    }
};

// Counts twice in the list's height: five rows of 40 give 5 * 40 + 12 = 212.
constexpr float kListPadding = 6;

}  // namespace

// Current values are passed as the fallbacks, so the settings can be applied on top of earlier
// ones.
void Dropdown::Configure(const nlohmann::json& s) {
    Selectable::Configure(s);
    if (!s.is_object()) return;
    if (s.contains("options") && s["options"].is_array()) {
        options_.clear();
        // Entries that are not strings are skipped and take no index: in ["Easy", 3, "Hard"],
        // "Hard" is option 1.
        for (auto& o : s["options"])
            if (o.is_string()) options_.push_back(o.get<std::string>());
    }
    // Read after the options, so the clamp uses the new count. The inner max keeps the upper bound
    // at 0 for an empty list, since std::clamp needs low <= high. Listeners are not told.
    value_ = std::clamp(SettingOr(s, "value", value_), 0, std::max(0, static_cast<int>(options_.size()) - 1));
    captionPath_ = SettingOr(s, "caption", captionPath_);
    itemHeight = std::max(0.0f, SettingOr(s, "itemHeight", itemHeight));
    maxVisibleItems = std::max(1, SettingOr(s, "maxVisibleItems", maxVisibleItems));
    fontSize = std::max(0, SettingOr(s, "fontSize", fontSize));
    listColor = JsonColor(s, "listColor", listColor);
    itemColor = JsonColor(s, "itemColor", itemColor);
    chosenColor = JsonColor(s, "chosenColor", chosenColor);
    itemTextColor = JsonColor(s, "itemTextColor", itemTextColor);
}

void Dropdown::ResolveParts(bool report) {
    Selectable::ResolveParts(report);
    // Looked up only while no caption is held; the refresh below runs either way.
    if (!caption_)
        if (Object* o = FindFromHere(captionPath_))
            if (auto* t = o->Get<UiText>()) caption_ = t->ref<UiText>();
    RefreshShownValue();
}

// The list hangs under the canvas object, not under the dropdown, so it would stay on screen if it
// were not closed here.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // Clamps the old index to the new list: value 4 with three options becomes 2, and listeners
    // hear of it. An index still in range is kept silently, even if its text differs.
    Set(value_, true);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options_.insert(options_.end(), more.begin(), more.end());
    // Matters when the list was empty: index 0 now has a text to show.
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    Hide();
    // From value 3 this notifies listeners with 0, although no option 0 exists then; they must
    // check the options before indexing.
    Set(0, true);
    RefreshShownValue();
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

// The value and the caption are settled before listeners run, so they can read or set the value
// themselves. They receive the clamped index: 9 with three options arrives as 2.
void Dropdown::Set(int index, bool notify) {
    index = std::clamp(index, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    if (index == value_) {
        RefreshShownValue();
        return;
    }
    value_ = index;
    RefreshShownValue();
    if (notify) valueChanged.Invoke(where("value change"), index);
}

void Dropdown::RefreshShownValue() {
    if (UiText* c = caption_.get())
        c->text = value_ < static_cast<int>(options_.size()) ? options_[static_cast<std::size_t>(value_)] : std::string();
}

// Null while the list is closed, because Hide empties items_.
Object* Dropdown::OptionItem(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    if (IsExpanded() || options_.empty() || !IsInteractable()) return;
    Canvas* cv = canvas();
    if (!cv) return;
    Object& root = cv->object();
    // In canvas pixels with y upwards, so r.y is the lower edge.
    Rect r = HitRect();
    const int n = static_cast<int>(options_.size());
    const float itemH = itemHeight > 0 ? itemHeight : r.h;
    const int shown = std::min(n, maxVisibleItems);
    const float listH = static_cast<float>(shown) * itemH + 2 * kListPadding;
    // Below the dropdown when it fits on the canvas, else above it.
    float centreY = r.y - listH / 2;
    // With r.y = 100, r.h = 40 and listH = 212 the list would end at -112, so its centre moves to
    // 140 + 106 = 246 and its lower edge rests on the dropdown's top.
    if (r.y - listH < 0) centreY = r.y + r.h + listH / 2;
    const Vec2 centre{kCanvasWidth / 2.0f, kCanvasHeight / 2.0f};
    const Vec2 rootScale = PixelsPerUnit(root);

    Object& listRoot = MakeUiObject(root, object().name + " List", {0, 0});
    list_ = listRoot.ref();
    // The canvas object's own units: one pixel each, unless the canvas is scaled.
    Vec2 canvasSize{kCanvasWidth / rootScale.x, kCanvasHeight / rootScale.y};
    auto& blockImage = MakeImage(listRoot, "Blocker", {0, 0}, canvasSize, {0, 0, 0, 0}, "");
    blockImage.object().Add<DropdownBlocker>().owner = ref<Dropdown>();

    // Moves the origin from the canvas corner to its centre, then turns pixels into the canvas
    // object's units.
    Vec2 listPos{(r.x + r.w / 2 - centre.x) / rootScale.x, (centreY - centre.y) / rootScale.y};
    UiImage& panel = MakeImage(listRoot, "List", listPos, {r.w, listH}, listColor, "UI/DropdownList");
    Object& list = panel.object();
    Object& content = MakeUiObject(list, "Content", {0, 0});
    content.Add<UiArea>().size = {r.w - 2 * kListPadding, listH};
    auto& layout = content.Add<UiLayout>();
    layout.spacing = {0, 0};
    layout.padTop = layout.padBottom = kListPadding;
    layout.fitContent = true;

    // The last resort is 42% of the row height, cut to a whole number: 40 gives 16.
    int font = fontSize > 0 ? fontSize : caption_ ? caption_->fontSize : static_cast<int>(itemH * 0.42f);
    items_.clear();
    // Builds a row for each option, also those beyond the visible ones, which are reached by
    // scrolling.
    for (int i = 0; i < n; ++i) {
        bool chosen = i == value_;
        Object& item = MakeUiObject(content, "Item " + std::to_string(i), {0, 0});
        auto& bg = item.Add<UiImage>();
        bg.size = {r.w - 2 * kListPadding, itemH - 4};
        bg.color = chosen ? chosenColor : itemColor;
        bg.picture = "UI/DropdownItem";
        bg.label = " ";
        MakeText(item, "Item Label", options_[static_cast<std::size_t>(i)], {-12, 0}, {r.w - 84, itemH}, font,
                 itemTextColor, TextAlign::Left);
        auto& check = MakeText(item, "Item Check", "\u2713", {r.w / 2 - 34, 0}, {36, itemH}, font, ui_look::kGreen,
                               TextAlign::Center, ui_look::kBoldFont);
        check.object().SetActive(chosen);
        auto& b = item.Add<Button>();
        b.colors.fadeDuration = 0;
        // The index is captured by value. Listeners are told while the list is still open, then it
        // closes.
        b.clicked.Add([self = ref<Dropdown>(), i] {
            if (Dropdown* d = self.get()) {
                d->SetValue(i);
                d->Hide();
            }
        });
        items_.push_back(item.ref());
    }
    layout.Arrange();
    auto& scroll = list.Add<ScrollView>();
    scroll.size = {r.w, listH};
    scroll.SetContent(&content);
    // Position 1 is the top. With 10 options, 5 shown and value 2 this gives 1 - 2/5 = 0.6. The
    // test also keeps the divisor above zero.
    if (n > shown) scroll.SetScrollPosition({0, 1 - static_cast<float>(value_) / static_cast<float>(n - shown)});
    else scroll.SetScrollPosition({0, 1});
}

void Dropdown::Hide() {
    Object* l = list_.get();
    // Emptied first, so the dropdown counts as closed from here on and a repeated call, as from
    // OnDisable and then OnDestroy, finds nothing to do.
    list_ = {};
    items_.clear();
    if (!l || !Engine::Running()) return;
    // Gone from sight and from the pointer at once; removed at the end of the frame.
    if (!l->DestroyPending()) {
        l->SetActive(false);
        Engine::Get().Destroy(*l);
    }
}

}  // namespace host
