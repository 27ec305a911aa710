// The button guard: one tap, then a pause before the button takes another; a disabled button keeps
// its normal look.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "core/dialog/ButtonUtilities.h"
#include "host/templates.h"
#include "host/ui_build.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"

namespace {

// Turns seconds into frames of 1/64 s, rounded to the nearest: 2.0 gives 128 and 0.5 gives 32.
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

class ButtonUtilitiesTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ui = &host::MakeUiCanvas("UI");
    }
    // A tinted button "UI/Panel/Ok" with a guard built from `settings`, started.
    host::Button& Make(const std::string& settings, const std::string& transition = "tint") {
        // The settings are pasted directly behind the guard's type, so the string must be empty or
        // begin with a comma, as in the 0.5 s case below.
        nlohmann::json node = nlohmann::json::parse(R"({"name": "Panel", "children": [{"name": "Ok",
            "components": [{"type": "UiImage", "size": [200, 80], "color": [0.2, 0.6, 0.2, 1]},
                           {"type": "Button", "transition": ")" +
                                                    transition + R"("},
                           {"type": "ButtonUtilities")" +
                                                    settings + "}]}]}");
        host::Object* panel = host::InstantiateJson(node, ui, "test");
        EXPECT_NE(panel, nullptr);
        host::Button* b = panel->Find("Ok")->Get<host::Button>();
        b->clicked.Add([this] { ++clicks; });
        // One frame starts the new components; the guard has to know its button before the first
        // tap.
        Step();
        return *b;
    }
    // The button must carry a guard, as those from Make do: the pointer is followed without a
    // check.
    fh::ButtonUtilities& Guard(host::Button& b) { return *b.object().Get<fh::ButtonUtilities>(); }

    host::Object* ui = nullptr;
    int clicks = 0;
};

TEST_F(ButtonUtilitiesTest, AClickPausesTheButtonForItsDuration) {
    struct Case {
        const char* settings;
        double pause;
    };
    // Without settings the pause is 2.0 s.
    const Case cases[] = {{"", 2.0}, {R"(, "disableDuration": 0.5)", 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause);
        // The counter belongs to the fixture and would otherwise carry over from the first case.
        clicks = 0;
        host::Button& b = Make(c.settings);
        EXPECT_EQ(b.object().Get<fh::ButtonUtilities>()->btn.get(), &b);
        ASSERT_TRUE(host::ClickPath("UI/Panel/Ok"));
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(b.interactable);
        // A second tap at once, and again just before the pause ends: nothing.
        host::ClickPath("UI/Panel/Ok");
        // Stops six frames short of the nominal length: 128 - 6 = 122 frames for 2.0 s, 32 - 6 =
        // 26 for 0.5 s. The button must still refuse a tap here and be usable again two frames
        // later.
        Step(Frames(c.pause) - 6);
        host::ClickPath("UI/Panel/Ok");
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(b.interactable);
        Step(2);
        EXPECT_TRUE(b.interactable);
        ASSERT_TRUE(host::ClickPath("UI/Panel/Ok"));
        EXPECT_EQ(clicks, 2);
        // The next case builds another "Panel" under the same canvas. The old one has to go, and
        // the step after this carries that out, or the path could lead to the wrong button.
        engine().Destroy(*ui->Find("Panel"));
        Step();
    }
}

TEST_F(ButtonUtilitiesTest, AButtonWithItsOwnCallbackIsNotPaused) {
    host::Button& b = Make(R"(, "hasCustomCallback": true)");
    // The taps follow one another with no step between them, so even a short pause would swallow
    // the second.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host::ClickPath("UI/Panel/Ok"));
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(b.interactable);
}

TEST_F(ButtonUtilitiesTest, APauseCutShortByThePanelClosingLeavesTheButtonUsable) {
    host::Button& b = Make("");
    ASSERT_TRUE(host::ClickPath("UI/Panel/Ok"));
    // Makes sure a pause is really running before the panel is closed; otherwise the rest would
    // prove nothing.
    ASSERT_TRUE(Guard(b).Guarding());
    host::Object* panel = ui->Find("Panel");
    panel->SetActive(false);  // its dialog closed
    Step(4);
    panel->SetActive(true);  // and opened again within the pause
    Step();
    // Only a few of the 128 frames have passed, so the pause has not simply run out. The guard has
    // to end it when the panel goes inactive or comes back, or the button would still refuse taps
    // here.
    EXPECT_TRUE(b.interactable);
    EXPECT_FALSE(Guard(b).Guarding());
    ASSERT_TRUE(host::ClickPath("UI/Panel/Ok"));
    EXPECT_EQ(clicks, 2);
    // The pause of that second click runs as usual.
    EXPECT_FALSE(b.interactable);
    // One frame more than the 128 of the pause.
    Step(Frames(2.0) + 1);
    EXPECT_TRUE(b.interactable);
}

TEST_F(ButtonUtilitiesTest, ADisabledButtonKeepsItsNormalLook) {
    host::Button& tinted = Make("");
    // Read before the button is disabled, as the colour that the disabled button must still show.
    const host::Color normal = tinted.TintedColor();
    tinted.SetInteractable(false);
    Step();
    EXPECT_EQ(tinted.CurrentState(), host::Selectable::State::Disabled);
    // The look is kept by making the disabled tint white while the state really is Disabled.
    EXPECT_EQ(tinted.colors.disabled, host::Color::White());
    EXPECT_EQ(tinted.TintedColor(), normal);
    EXPECT_EQ(tinted.targetImage()->color, normal);
    engine().Destroy(*ui->Find("Panel"));
    Step();

    // Without a tint there is nothing to change.
    host::Button& plain = Make("", "none");
    // With the transition "none" the guard must leave the disabled tint at the default of a new
    // Tint.
    EXPECT_EQ(plain.colors.disabled, host::Selectable::Tint{}.disabled);
}

}  // namespace
