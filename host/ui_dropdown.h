#pragma once
// A dropdown: a caption showing the chosen option; a click opens the list of options over the rest
// of its canvas. Choosing an option sets the value and closes the list; a press anywhere outside
// the list closes it without a choice (and goes no further). Long lists scroll.
//
// The list is built when it opens, as the last child of the dropdown's canvas object, named
// "<dropdown name> List": a full-canvas "Blocker", and the "List" panel (a ScrollView) whose
// "Content" holds one "Item <i>" button per option with an "Item Label" and an "Item Check" text.
//
// Template settings (and the Selectable ones, see ui_controls.h):
//   "options": ["Easy", "Hard"], "value": 0
//   "caption": "Label"            path of the UiText that shows the chosen option
//   "itemHeight": 0               pixels; 0: the dropdown's own height
//   "maxVisibleItems": 5
//   "fontSize": 0                 of the items; 0: the caption's size
//   "listColor", "itemColor", "chosenColor", "itemTextColor": colours of the list
#include <string>
#include <vector>

#include "host/ui_controls.h"

namespace host {

class Dropdown : public Selectable {
public:
    float itemHeight = 0;
    int maxVisibleItems = 5;
    int fontSize = 0;
    Color listColor{0.99f, 0.96f, 0.90f, 1};
    Color itemColor{0.99f, 0.96f, 0.90f, 1};
    Color chosenColor{1.0f, 0.84f, 0.45f, 1};
    Color itemTextColor{0.33f, 0.22f, 0.13f, 1};
    Listeners<int> valueChanged;

    void Configure(const nlohmann::json& s) override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::vector<std::string>& options() const { return options_; }
    void SetOptions(std::vector<std::string> options);  // keeps the value when it is still in range
    void AddOptions(const std::vector<std::string>& more);
    void ClearOptions();
    int value() const { return value_; }
    // Clamped to the options; listeners hear of a change.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();
    UiText* caption() const { return caption_.get(); }

    void Show();
    void Hide();
    bool IsExpanded() const { return bool(list_); }
    Object* list() const { return list_.get(); }
    Object* OptionItem(int index) const;

    void OnPointerClick(const PointerEvent& e) override;

protected:
    void ResolveParts(bool report) override;

private:
    void Set(int index, bool notify);
    std::vector<std::string> options_;
    std::string captionPath_ = "Label";
    Ref<UiText> caption_;
    Ref<Object> list_;
    std::vector<Ref<Object>> items_;
    int value_ = 0;
};

}  // namespace host
