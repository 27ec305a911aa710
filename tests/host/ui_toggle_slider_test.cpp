// Toggles, toggle groups and sliders.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::Slider;
using host::Toggle;
using host::ToggleGroup;

class ToggleTest : public UiTest {};

// The checkmark object's active state stands for what the player sees, so each step checks it
// beside isOn(). The recorded events then show which of the changes reached the listeners.
TEST_F(ToggleTest, AClickFlipsItAndShowsTheCheckmark) {
    Toggle& t = host::MakeToggle(*ui, "Music", "Music", {0, 0}, 300, false);
    std::vector<bool> heard;
    t.valueChanged.Add([&](bool on) { heard.push_back(on); });
    ASSERT_NE(t.checkmark(), nullptr);
    EXPECT_FALSE(t.checkmark()->activeSelf());
    EXPECT_TRUE(host::ClickPath("UI/Music"));
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(t.checkmark()->activeSelf());
    // The label is part of the toggle.
    EXPECT_TRUE(host::ClickPath("UI/Music/Label"));
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(t.checkmark()->activeSelf());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // Set from code: listeners hear only of changes, and not at all without notice.
    t.SetIsOn(false);
    // By now the toggle is off, so the SetIsOn(false) above changes nothing and adds no event.
    // This call does change the state, and the checkmark must follow even though listeners are
    // skipped: heard stays at the two entries from the clicks.
    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t.checkmark()->activeSelf());
    EXPECT_EQ(heard.size(), 2u);
    t.SetInteractable(false);
    // The click's result is left unchecked because only the state matters: the toggle was on and
    // has to stay on.
    host::ClickPath("UI/Music");
    EXPECT_TRUE(t.isOn());
}

TEST_F(ToggleTest, AGroupKeepsOneOn) {
    auto& g = ui->Add<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        std::string name = "T" + std::to_string(i);
        // The toggles sit at y = 200, 100 and 0, so their centres are 100 apart and each click
        // reaches the intended one. Only T0 starts on.
        t.push_back(&host::MakeToggle(*ui, name, name, {0, 200.0f - 100 * i}, 300, i == 0, &g));
        // name is captured by value because it dies with each pass of the loop, while heard
        // outlives the clicks and is shared by all three listeners.
        t.back()->valueChanged.Add([&heard, name](bool on) { heard.push_back(name + (on ? " on" : " off")); });
    }
    Step();
    EXPECT_EQ(g.ActiveToggles(), (std::vector<Toggle*>{t[0]}));
    host::ClickPath("UI/T2");
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_FALSE(t[1]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    // The one switched off hears of it first.
    EXPECT_EQ(heard, (std::vector<std::string>{"T0 off", "T2 on"}));
    // The one that is on stays on when clicked...
    host::ClickPath("UI/T2");
    EXPECT_TRUE(t[2]->isOn());
    // ...unless the group allows switching off.
    g.allowSwitchOff = true;
    host::ClickPath("UI/T2");
    EXPECT_FALSE(g.AnyTogglesOn());
    // Switching on from code switches the others off as well.
    t[1]->SetIsOn(true);
    // allowSwitchOff is still true here. It permits none to be on, but never two: turning T0 on
    // has to turn T1 off again.
    t[0]->SetIsOn(true);
    EXPECT_EQ(g.ActiveToggles(), (std::vector<Toggle*>{t[0]}));
    // A toggle that leaves (inactive) is no longer in the group.
    t[1]->object().SetActive(false);
    // T0 and T2 remain. Membership follows the active state of the object, with no explicit call
    // to leave the group.
    EXPECT_EQ(g.Toggles().size(), 2u);
    g.SetAllTogglesOff(false);
    EXPECT_FALSE(g.AnyTogglesOn());
}

// The rows cover the two ways a checkmark is found: English names its child "Tick", while Deutsch
// names none and gets the child called "Checkmark". Français has neither. The group is given by
// name and is the root object itself.
TEST_F(ToggleTest, TemplateGroupStartsWithExactlyOneOn) {
    nlohmann::json node = R"({
      "name": "Languages",
      "components": [{"type": "UiArea", "size": [400, 400]}, {"type": "ToggleGroup"}],
      "children": [
        {"name": "English", "position": [0, 100, 0], "components": [{"type": "UiImage", "size": [300, 60]},
          {"type": "Toggle", "group": "Languages", "checkmark": "Tick"}],
         "children": [{"name": "Tick", "components": [{"type": "UiImage", "size": [40, 40]}]}]},
        {"name": "Deutsch", "position": [0, 0, 0], "components": [{"type": "UiImage", "size": [300, 60]},
          {"type": "Toggle", "group": "Languages", "isOn": true}],
         "children": [{"name": "Checkmark", "components": [{"type": "UiImage", "size": [40, 40]}]}]},
        {"name": "Français", "position": [0, -100, 0], "components": [{"type": "UiImage", "size": [300, 60]},
          {"type": "Toggle", "group": "Languages", "isOn": true}]}
      ]
    })"_json;
    host::Object* root = host::InstantiateJson(node, ui, "test");
    ASSERT_NE(root, nullptr);
    auto* g = root->Get<ToggleGroup>();
    auto* en = root->Find("English")->Get<Toggle>();
    auto* de = root->Find("Deutsch")->Get<Toggle>();
    auto* fr = root->Find("Français")->Get<Toggle>();
    // The lookups are checked together before the first use, so a failed one ends the test here
    // instead of being dereferenced below.
    ASSERT_TRUE(g && en && de && fr);
    EXPECT_EQ(en->group(), g);
    EXPECT_EQ(en->checkmark(), root->Find("English/Tick"));
    EXPECT_EQ(de->checkmark(), root->Find("Deutsch/Checkmark"));
    Step();  // the group starts: of two that are on, the first stays on
    // Deutsch and Français both ask to be on; Deutsch comes first among the children and wins.
    EXPECT_EQ(g->ActiveToggles(), (std::vector<Toggle*>{de}));
    EXPECT_FALSE(root->Find("English/Tick")->activeSelf());
    host::ClickPath("UI/Languages/English");
    EXPECT_EQ(g->ActiveToggles(), (std::vector<Toggle*>{en}));
    EXPECT_TRUE(root->Find("English/Tick")->activeSelf());
    EXPECT_FALSE(root->Find("Deutsch/Checkmark")->activeSelf());

    // None on and switching off not allowed: the first one is switched on at start.
    nlohmann::json none = R"({"name": "G", "components": [{"type": "ToggleGroup"}], "children": [
        {"name": "A", "components": [{"type": "UiImage"}, {"type": "Toggle", "group": "G"}]},
        {"name": "B", "components": [{"type": "UiImage"}, {"type": "Toggle", "group": "G"}]}]})"_json;
    // A and B have no position and so lie on top of each other, which is harmless as this part
    // reads states and clicks nothing.
    host::Object* g2 = host::InstantiateJson(none, ui, "test");
    Step();
    EXPECT_TRUE(g2->Find("A")->Get<Toggle>()->isOn());
    EXPECT_FALSE(g2->Find("B")->Get<Toggle>()->isOn());
}

class SliderTest : public UiTest {
protected:
    // 400 pixels wide, centred on the canvas: x from 160 to 560.
    Slider& Make(float min, float max, float value) { return host::MakeSlider(*ui, "Volume", {0, 0}, 400, min, max, value); }
};

// The value follows the pointer's x along the 400 pixel track: (x - 160) / 400 of the range.
// At(-100, 0) is x = 260, giving 0.25 and so 2.5 of 0..10.
TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
    Slider& s = Make(0, 10, 5);
    std::vector<float> heard;
    s.valueChanged.Add([&](float v) { heard.push_back(v); });
    ASSERT_NE(s.fill(), nullptr);
    ASSERT_NE(s.handle(), nullptr);
    EXPECT_FLOAT_EQ(s.fill()->fillAmount, 0.5f);
    EXPECT_NEAR(Centre(*s.handle()).x, 360, 1e-3);

    host::PressAt(At(-100, 0));  // a quarter along
    Step();
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    // x = 460 gives 0.75, hence 7.5. The 10 pixels of vertical drift have no effect on a
    // horizontal slider.
    host::MoveTo(At(100, 10));
    Step();
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
    host::MoveTo(At(500, 0));  // past the end: the maximum
    Step();
    EXPECT_FLOAT_EQ(s.value(), 10);
    EXPECT_FLOAT_EQ(s.fill()->fillAmount, 1);
    EXPECT_NEAR(Centre(*s.handle()).x, 560, 1e-3);
    host::ReleaseAt(At(500, 0));
    Step();
    // Exactly three events: the starting 5 was set before the listener was added, and releasing at
    // the maximum changes nothing.
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 7.5f, 10}));

    // The drag begins on the track at x = 510 and ends at x = 60, left of its start at 160, so the
    // value stops at the minimum.
    host::DragFromTo(At(150, 0), At(-300, 0), 5);
    EXPECT_FLOAT_EQ(s.value(), 0);
    EXPECT_FLOAT_EQ(s.fill()->fillAmount, 0);
    EXPECT_NEAR(Centre(*s.handle()).x, 160, 1e-3);
}

// The value before rounding is 1 + (x + 200) / 100, with x relative to the centre. So -151 gives
// 1.49 and rounds to 1, while -149 gives 1.51 and rounds to 2; 49 and 51 straddle 3.5 in the same
// way.
TEST_F(SliderTest, WholeNumbersRoundAndTheRangeClamps) {
    Slider& s = Make(1, 5, 1);
    s.wholeNumbers = true;
    struct Case {
        float x;  // relative to the centre
        float value;
    };
    // 400 pixels over 1..5: 100 pixels a step.
    for (auto c : {Case{-200, 1}, Case{-151, 1}, Case{-149, 2}, Case{-10, 3}, Case{49, 3}, Case{51, 4},
                   Case{160, 5}, Case{200, 5}, Case{-199, 1}}) {
        host::PressAt(At(c.x, 0));
        Step();
        host::ReleaseAt(At(c.x, 0));
        Step();
        EXPECT_FLOAT_EQ(s.value(), c.value) << c.x;
    }
    s.SetValue(2.4f);
    EXPECT_FLOAT_EQ(s.value(), 2);
    s.SetValue(-7);
    EXPECT_FLOAT_EQ(s.value(), 1);
    // The value is already 1, also the minimum, and has to be an ordinary number afterwards.
    s.SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s.value(), 1);
    // The new range leaves 1 outside, so the value moves up to 3, the near end, where the
    // normalized value is 0.
    s.SetRange(3, 4);
    EXPECT_FLOAT_EQ(s.value(), 3);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
    Slider& s = Make(0, 1, 0.5f);
    s.SetInteractable(false);
    host::DragFromTo(At(-200, 0), At(200, 0), 4);
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
    s.SetValue(0.25f);  // code still may
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
}

TEST_F(SliderTest, TemplateSliderDrivesItsFill) {
    nlohmann::json node = R"({"name": "Power", "components": [
        {"type": "UiImage", "size": [200, 20]},
        {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 30, "wholeNumbers": true, "fill": "Bar"}],
      "children": [{"name": "Bar", "components": [{"type": "UiImage", "size": [200, 20]}]}]})"_json;
    host::Object* o = host::InstantiateJson(node, ui, "test");
    auto* s = o->Get<Slider>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->value(), 30);
    EXPECT_TRUE(s->wholeNumbers);
    ASSERT_EQ(s->fill(), o->Find("Bar")->Get<host::UiImage>());
    EXPECT_FLOAT_EQ(s->fill()->fillAmount, 0.3f);
    s->SetValue(64.6f);
    EXPECT_FLOAT_EQ(s->value(), 65);
    // The fill follows the rounded value: 65 of 100 gives 0.65, not 0.646.
    EXPECT_FLOAT_EQ(s->fill()->fillAmount, 0.65f);
}

}  // namespace
