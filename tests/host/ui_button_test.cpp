// Buttons and the pointer dispatcher: clicks, blocking, long presses, listeners, tint.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/templates.h"
#include "ui_test_fixture.h"

namespace {

using host::Button;
using host::Color;
using host::Object;

// Notes, in its per-frame call, how many clicks its button had by then.
struct ClickWatcher : host::Behaviour {
    const int* clicks = nullptr;
    std::vector<int> seen;
    void OnFrame() override { seen.push_back(*clicks); }
};

class ButtonTest : public UiTest {
protected:
    Button& MakePlay() {
        Button& b = host::MakeButton(*ui, "Play", "Play", {0, 0}, {240, 90});
        b.clicked.Add([this] {
            ++clicks;
            clickFrames.push_back(engine().clock().frameCount);
        });
        return b;
    }
    int clicks = 0;
    std::vector<std::uint64_t> clickFrames;
};

TEST_F(ButtonTest, ClickByPathFiresOnceAtTheStartOfTheReleaseFrame) {
    MakePlay();
    auto& watcher = engine().CreateObject("Watcher").Add<ClickWatcher>();
    watcher.clicks = &clicks;
    Step();  // the watcher starts
    watcher.seen.clear();
    std::uint64_t before = engine().clock().frameCount;

    EXPECT_TRUE(host::ClickPath("UI/Play"));
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(clickFrames.size(), 1u);
    EXPECT_EQ(clickFrames[0], before + 2);  // frame A presses, frame B releases and clicks
    // Frame B's per-frame calls already see the click.
    EXPECT_EQ(watcher.seen, (std::vector<int>{0, 1}));
    Step(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressAndReleaseByHandClickOnlyOnRelease) {
    Button& b = MakePlay();
    host::PressAt(Centre(b));
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(host::PressedObject(), &b.object());
    host::ReleaseAt(Centre(b));
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(host::PressedObject(), nullptr);

    // A tap that goes down and up within one frame clicks too.
    host::PressAt(Centre(b));
    host::ReleaseAt(Centre(b));
    Step();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, AClickNeedsPressAndReleaseOnTheButton) {
    Button& b = MakePlay();
    const host::Vec2 away = At(0, 400);
    // Pressed on it, released elsewhere.
    host::PressAt(Centre(b));
    Step();
    host::MoveTo(away);
    Step();
    EXPECT_EQ(b.CurrentState(), Button::State::Normal);  // no longer shown pressed
    host::ReleaseAt(away);
    Step();
    EXPECT_EQ(clicks, 0);
    // Pressed elsewhere, released on it.
    host::PressAt(away);
    Step();
    host::MoveTo(Centre(b));
    Step();
    host::ReleaseAt(Centre(b));
    Step();
    EXPECT_EQ(clicks, 0);
    // Pressed on it, wandered off and came back before the release: a click.
    host::PressAt(Centre(b));
    Step();
    host::MoveTo(away);
    Step();
    host::MoveTo(Centre(b));
    Step();
    host::ReleaseAt(Centre(b));
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ButtonsThatMayNotReactDoNotClick) {
    struct Case {
        const char* what;
        std::function<void(Button&, Object& holder)> set;
        bool pressReachesIt;
        bool codeMayClick;  // Press() from code: only the button's own state counts
    };
    const std::vector<Case> cases = {
        {"not interactable", [](Button& b, Object&) { b.SetInteractable(false); }, true, false},
        {"under a group that is not interactable", [](Button&, Object& h) { h.Add<host::UiGroup>().interactable = false; },
         true, false},
        {"under a group that lets the pointer through",
         [](Button&, Object& h) { h.Add<host::UiGroup>().blocksRaycasts = false; }, false, false},
        {"under a transparent group", [](Button&, Object& h) { h.Add<host::UiGroup>().alpha = 0; }, false, true},
        {"component disabled", [](Button& b, Object&) { b.SetEnabled(false); }, true, false},
        {"object inactive", [](Button& b, Object&) { b.object().SetActive(false); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object& holder = host::MakeUiObject(*ui, "Holder", {0, 0});
        int n = 0;
        Button& b = host::MakeButton(holder, "B", "B", {0, 0}, {200, 80});
        b.clicked.Add([&n] { ++n; });
        c.set(b, holder);
        EXPECT_EQ(host::ClickPath("UI/Holder/B"), c.pressReachesIt);
        EXPECT_EQ(n, 0);
        b.Press();
        EXPECT_EQ(n, c.codeMayClick ? 1 : 0);
        engine().Destroy(holder);
        Step();
    }
}

TEST_F(ButtonTest, AnElementOnTopTakesThePress) {
    MakePlay();
    // A panel drawn over the button (a later sibling) swallows the press...
    host::UiImage& cover = host::MakeImage(*ui, "Cover", {0, 0}, {400, 400}, {0, 0, 0, 0.5f});
    EXPECT_FALSE(host::ClickPath("UI/Play"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(host::PointerOverUi());
    EXPECT_EQ(host::UiElementUnderPointer(), &cover);
    // ...unless its group lets the pointer through.
    auto& g = cover.object().Add<host::UiGroup>();
    g.blocksRaycasts = false;
    EXPECT_TRUE(host::ClickPath("UI/Play"));
    EXPECT_EQ(clicks, 1);
    // A button on top gets the click, the one below does not.
    int top = 0;
    host::MakeButton(*ui, "Top", "Top", {0, 0}, {100, 60}).clicked.Add([&] { ++top; });
    EXPECT_TRUE(host::ClickPath("UI/Top"));
    EXPECT_EQ(top, 1);
    EXPECT_EQ(clicks, 1);
    // A canvas sorted above wins over one below, whatever the order of creation.
    Object& low = host::MakeUiCanvas("Low", -5);
    int lowClicks = 0;
    host::MakeButton(low, "Under", "Under", {0, 300}, {200, 80}).clicked.Add([&] { ++lowClicks; });
    host::MakeImage(*ui, "Shield", {0, 300}, {300, 120}, {1, 1, 1, 1});
    EXPECT_FALSE(host::ClickPath("Low/Under"));
    EXPECT_EQ(lowClicks, 0);
}

TEST_F(ButtonTest, PointerOverUiTellsWorldInputToKeepAway) {
    Button& b = MakePlay();
    host::MoveTo(Centre(b));
    Step();
    EXPECT_TRUE(host::PointerOverUi());
    host::MoveTo(At(0, -500));
    Step();
    EXPECT_FALSE(host::PointerOverUi());
    EXPECT_EQ(host::UiElementUnderPointer(), nullptr);
    host::PressAt(Centre(b));
    Step();
    host::MoveTo(At(0, -500));
    Step();
    EXPECT_FALSE(host::PointerOverUi());
    EXPECT_TRUE(host::PressBeganOverUi());  // a drag from a button is not a world drag
    host::ReleaseAt(At(0, -500));
    Step();
    host::PressAt(At(0, -500));
    Step();
    EXPECT_FALSE(host::PressBeganOverUi());
}

TEST_F(ButtonTest, LongPressFiresOnceAfterItsTimeAndSuppressesTheClick) {
    Button& b = MakePlay();
    int longs = 0;
    b.longPressed.Add([&] { ++longs; });
    EXPECT_FLOAT_EQ(b.longPressTime, 0.5f);
    host::PressAt(Centre(b));
    Step();       // pressed
    Step(31);     // 31/64 s held
    EXPECT_EQ(longs, 0);
    Step();       // 32/64 s = 0.5 s
    EXPECT_EQ(longs, 1);
    EXPECT_TRUE(b.LongPressFiredThisPress());
    Step(40);
    EXPECT_EQ(longs, 1);
    host::ReleaseAt(Centre(b));
    Step();
    EXPECT_EQ(clicks, 0);

    // A short press clicks and does not long-press.
    EXPECT_TRUE(host::HoldPath("UI/Play", 0.25f));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(longs, 1);

    // Leaving the button while held cancels the long press.
    host::PressAt(Centre(b));
    Step();
    host::MoveTo(At(0, 400));
    Step(40);
    host::ReleaseAt(At(0, 400));
    Step();
    EXPECT_EQ(longs, 1);

    // A configured time is honoured.
    b.longPressTime = 1.0f;
    EXPECT_TRUE(host::HoldPath("UI/Play", 0.75f));
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(host::HoldPath("UI/Play", 1.0f));
    EXPECT_EQ(longs, 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, WithoutLongPressListenersAHeldPressStillClicks) {
    MakePlay();
    EXPECT_TRUE(host::HoldPath("UI/Play", 2.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersRunInOrderAndMayRemoveThemselves) {
    Button& b = MakePlay();
    std::vector<std::string> calls;
    b.clicked.Add([&] { calls.push_back("a"); });
    int selfId = 0;
    selfId = b.clicked.Add([&] {
        calls.push_back("once");
        b.clicked.Remove(selfId);
        // Added during the call: runs from the next click on.
        b.clicked.Add([&] { calls.push_back("late"); });
    });
    b.clicked.Add([&] {
        calls.push_back("thrower");
        throw std::runtime_error("listener failed");
    });
    b.clicked.Add([&] { calls.push_back("z"); });
    host::ClickPath("UI/Play");
    host::ClickPath("UI/Play");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "once", "thrower", "z", "a", "thrower", "z", "late"}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors, (std::vector<std::string>{"listener failed", "listener failed"}));
    EXPECT_FALSE(b.clicked.Remove(selfId));
    b.clicked.Clear();
    EXPECT_TRUE(b.clicked.Empty());
    host::ClickPath("UI/Play");
    EXPECT_EQ(calls.size(), 8u);
}

TEST_F(ButtonTest, TintMultipliesTheImageColourByState) {
    Button& b = MakePlay();
    host::UiImage* img = b.targetImage();
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img, b.object().Get<host::UiImage>());
    b.colors.fadeDuration = 0;
    b.colors.normal = {1, 1, 1, 1};
    b.colors.highlighted = {0.9f, 0.9f, 0.9f, 1};
    b.colors.pressed = {0.5f, 0.5f, 0.5f, 1};
    b.colors.disabled = {1, 1, 1, 0.25f};
    img->color = {0.2f, 0.8f, 0.4f, 1};  // its own colour, set after the button took it: taken again
    Step();
    auto times = [](Color a, Color t) { return Color{a.r * t.r, a.g * t.g, a.b * t.b, a.a * t.a}; };
    const Color own{0.2f, 0.8f, 0.4f, 1};
    auto expectColor = [&](Color want, const char* what) {
        EXPECT_NEAR(img->color.r, want.r, 1e-5) << what;
        EXPECT_NEAR(img->color.g, want.g, 1e-5) << what;
        EXPECT_NEAR(img->color.b, want.b, 1e-5) << what;
        EXPECT_NEAR(img->color.a, want.a, 1e-5) << what;
    };
    expectColor(own, "normal");
    EXPECT_EQ(b.CurrentState(), Button::State::Normal);
    host::MoveTo(Centre(b));
    Step();
    EXPECT_EQ(b.CurrentState(), Button::State::Highlighted);
    expectColor(times(own, b.colors.highlighted), "highlighted");
    host::PressAt(Centre(b));
    Step();
    EXPECT_EQ(b.CurrentState(), Button::State::Pressed);
    expectColor(times(own, b.colors.pressed), "pressed");
    host::ReleaseAt(Centre(b));
    Step();
    expectColor(times(own, b.colors.highlighted), "released over it");
    b.SetInteractable(false);
    Step();
    EXPECT_EQ(b.CurrentState(), Button::State::Disabled);
    expectColor(times(own, b.colors.disabled), "disabled");
    b.SetInteractable(true);
    host::MoveTo(At(0, 500));
    Step();
    expectColor(own, "normal again");

    // With a fade the colour gets there in fadeDuration of real time.
    b.colors.fadeDuration = 0.1f;
    b.SetInteractable(false);
    Step();
    EXPECT_GT(img->color.a, 0.25f + 1e-3f);
    Step(6);  // 7/64 s > 0.1 s
    expectColor(times(own, b.colors.disabled), "faded to disabled");
}

TEST_F(ButtonTest, TemplateSettingsConfigureTheButton) {
    nlohmann::json node = R"({
      "name": "Shop", "position": [0, -200, 0],
      "components": [
        {"type": "Button", "interactable": true, "longPressTime": 0.25, "target": "Face",
         "normalColor": "#ffffff", "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": "#ffffff80",
         "highlightedColor": [1, 1, 1, 1], "fadeDuration": 0}
      ],
      "children": [
        {"name": "Face", "components": [{"type": "UiImage", "size": [300, 100], "color": [1, 0.5, 0, 1]}]},
        {"name": "Text", "components": [{"type": "UiText", "text": "Shop", "size": [300, 100]}]}
      ]
    })"_json;
    Object* shop = host::InstantiateJson(node, ui, "test");
    ASSERT_NE(shop, nullptr);
    auto* b = shop->Get<Button>();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->longPressTime, 0.25f);
    EXPECT_FLOAT_EQ(b->colors.pressed.r, 0.5f);
    EXPECT_NEAR(b->colors.disabled.a, 128 / 255.0f, 1e-6);
    ASSERT_EQ(b->targetImage(), shop->Find("Face")->Get<host::UiImage>());
    // Its hit rect is its image's: 300 x 100 around (360, 440).
    host::Rect r = b->HitRect();
    EXPECT_FLOAT_EQ(r.w, 300);
    EXPECT_FLOAT_EQ(r.h, 100);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 360);
    EXPECT_FLOAT_EQ(r.y + r.h / 2, 440);
    int n = 0, longs = 0;
    b->clicked.Add([&] { ++n; });
    b->longPressed.Add([&] { ++longs; });
    EXPECT_TRUE(host::ClickPath("UI/Shop"));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(host::HoldPath("UI/Shop", 0.25f));
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(n, 1);
    // Clicking the face (a child of the button) is clicking the button.
    EXPECT_TRUE(host::ClickPath("UI/Shop/Face"));
    EXPECT_EQ(n, 2);

    // A malformed setting falls back instead of failing the template.
    nlohmann::json bad = R"({"name": "Bad", "components": [{"type": "Button", "longPressTime": "long",
                             "interactable": 3}]})"_json;
    Object* o = host::InstantiateJson(bad, ui, "test");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->Get<Button>(), nullptr);
    EXPECT_FLOAT_EQ(o->Get<Button>()->longPressTime, 0.5f);
    EXPECT_TRUE(o->Get<Button>()->interactable);
}

TEST_F(ButtonTest, AClickThatDestroysItsButtonIsSafe) {
    Button& b = MakePlay();
    b.clicked.Add([&] { engine().Destroy(b.object()); });
    EXPECT_TRUE(host::ClickPath("UI/Play"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(engine().Find("UI/Play"), nullptr);
    EXPECT_FALSE(host::ClickPath("UI/Play"));
    Step();
}

}  // namespace
