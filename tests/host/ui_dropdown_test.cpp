// Dropdowns: open, choose, close on an outside press, long lists.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::Dropdown;

// These tests work dropdowns mostly through simulated pointer clicks and check the value, the
// caption and whether the list is open. Opening creates a separate list object with one item per
// option and a blocker that catches presses outside it; a choice, an outside press or deactivation
// closes it again. MakeRole builds the usual dropdown and records each announced value in the
// fixture's vector, so an empty vector means that no change was announced.
class DropdownTest : public UiTest {
protected:
    Dropdown& MakeRole(std::vector<std::string> options) {
        Dropdown& d = host::MakeDropdown(*ui, "Role", {0, 300}, {360, 70}, std::move(options));
        d.valueChanged.Add([this](int v) { heard.push_back(v); });
        return d;
    }
    std::vector<int> heard;
};

TEST_F(DropdownTest, AClickOpensTheListAndAChoiceClosesIt) {
    Dropdown& d = MakeRole({"Brisenne", "Zuve", "Arthur", "Cat", "Tina"});
    ASSERT_NE(d.caption(), nullptr);
    EXPECT_EQ(d.caption()->text, "Brisenne");
    ASSERT_TRUE(host::ClickPath("UI/Role"));
    ASSERT_TRUE(d.IsExpanded());
    // The list hangs beside the dropdown under the canvas, named after it with " List" added, not
    // among its children.
    ASSERT_NE(engine().Find("UI/Role List/List/Content/Item 2"), nullptr);
    host::Object* item2 = d.OptionItem(2);
    ASSERT_NE(item2, nullptr);
    EXPECT_EQ(item2->Find("Item Label")->Get<host::UiText>()->text, "Arthur");
    // The check mark is active on the chosen option, here the initial value 0, and inactive on
    // this other one.
    EXPECT_TRUE(d.OptionItem(0)->Find("Item Check")->activeSelf());
    EXPECT_FALSE(item2->Find("Item Check")->activeSelf());
    // The list opens below the dropdown.
    EXPECT_LT(Centre(*item2).y, d.HitRect().y);

    EXPECT_TRUE(host::Click(*item2));
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(heard, (std::vector<int>{2}));
    EXPECT_EQ(d.caption()->text, "Arthur");
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(engine().Find("UI/Role List"), nullptr);  // gone at the end of that frame

    // Choosing the chosen one again changes nothing.
    host::ClickPath("UI/Role");
    host::Click(*d.OptionItem(2));
    // The list still closes on this click, but valueChanged stays silent because the value is the
    // same.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(d.IsExpanded());
}

TEST_F(DropdownTest, APressOutsideClosesItAndGoesNoFurther) {
    Dropdown& d = MakeRole({"Music", "Effect"});
    int below = 0;
    host::MakeButton(*ui, "Below", "Below", {0, -300}, {200, 80}).clicked.Add([&] { ++below; });
    host::ClickPath("UI/Role");
    ASSERT_TRUE(d.IsExpanded());
    EXPECT_TRUE(host::PointerOverUi());
    EXPECT_FALSE(host::ClickPath("UI/Below"));  // the list's blocker takes the press
    EXPECT_EQ(below, 0);
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(d.value(), 0);
    EXPECT_TRUE(heard.empty());
    // The first click was spent on closing the list; with the blocker gone, the same click now
    // reaches the button.
    EXPECT_TRUE(host::ClickPath("UI/Below"));
    EXPECT_EQ(below, 1);
    // Clicking the dropdown while open closes it too.
    host::ClickPath("UI/Role");
    ASSERT_TRUE(d.IsExpanded());
    host::ClickPath("UI/Role");
    EXPECT_FALSE(d.IsExpanded());
    // So does deactivating it.
    host::ClickPath("UI/Role");
    d.object().SetActive(false);
    EXPECT_FALSE(d.IsExpanded());
}

TEST_F(DropdownTest, ALongListScrollsToTheChosenOption) {
    std::vector<std::string> options;
    for (int i = 0; i < 12; ++i) options.push_back("Clip " + std::to_string(i));
    Dropdown& d = MakeRole(options);
    d.maxVisibleItems = 4;
    // The value is set before opening, since the list places its scroll position by the chosen
    // option when it opens.
    d.SetValue(9);
    host::ClickPath("UI/Role");
    ASSERT_TRUE(d.IsExpanded());
    auto* view = d.list()->Find("List")->Get<host::ScrollView>();
    ASSERT_NE(view, nullptr);
    host::Rect r = view->ViewportRect();
    // Four rows of 70, the height MakeRole gives the dropdown, plus 12 make 292. The eight other
    // options have to be scrolled to.
    EXPECT_NEAR(r.h, 4 * 70 + 12, 1e-3);
    host::Vec2 c9 = Centre(*d.OptionItem(9));
    EXPECT_TRUE(r.Contains(c9));
    EXPECT_FALSE(r.Contains(Centre(*d.OptionItem(5))));
    EXPECT_FALSE(host::Click(*d.OptionItem(5)));  // out of sight: the blocker gets it and closes the list
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(d.value(), 9);
    host::ClickPath("UI/Role");
    // Reopening scrolls to option 9 again, which brings its neighbour 10 into sight, so this click
    // lands.
    EXPECT_TRUE(host::Click(*d.OptionItem(10)));
    EXPECT_EQ(d.value(), 10);
}

TEST_F(DropdownTest, AListThatDoesNotFitBelowOpensAbove) {
    // Placed this low, the dropdown has less room beneath it than four rows of its own height of
    // 60 need.
    Dropdown& d = host::MakeDropdown(*ui, "Low", {0, -560}, {300, 60}, {"A", "B", "C", "D"});
    host::ClickPath("UI/Low");
    ASSERT_TRUE(d.IsExpanded());
    EXPECT_GT(Centre(*d.OptionItem(3)).y, d.HitRect().y + d.HitRect().h);
}

TEST_F(DropdownTest, OptionsAndValueFromATemplateAndFromCode) {
    nlohmann::json node = R"({"name": "Speaker", "components": [
        {"type": "UiImage", "size": [300, 60]},
        {"type": "Dropdown", "options": ["Brisenne", "Zuve", 7, "Cat"], "value": 2, "caption": "Who"}],
      "children": [{"name": "Who", "components": [{"type": "UiText", "size": [260, 60]}]}]})"_json;
    host::Object* o = host::InstantiateJson(node, ui, "test");
    auto* d = o->Get<Dropdown>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->options(), (std::vector<std::string>{"Brisenne", "Zuve", "Cat"}));  // only strings count
    // The value indexes the options left after filtering: 2 means "Cat", although the third entry
    // in the template is the number 7.
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(o->Find("Who")->Get<host::UiText>()->text, "Cat");
    d->SetOptions({"Music"});
    // The old value 2 is past the end of a one-item list, so it is brought back to 0 and the
    // caption follows.
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->caption()->text, "Music");
    d->AddOptions({"Effect"});
    d->SetValueWithoutNotify(5);
    // With two options the highest index is 1, so 5 is clamped to it. The caption is updated even
    // when no listener is told.
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(d->caption()->text, "Effect");
    d->ClearOptions();
    EXPECT_EQ(d->caption()->text, "");
    host::ClickPath("UI/Speaker");
    EXPECT_FALSE(d->IsExpanded());  // nothing to show
}

}  // namespace
