// What the pointer hits after the interface changed in the middle of a frame: from the next pointer
// event on, exactly what is there then.
#include <functional>
#include <string>
#include <vector>

#include "FrameAction.h"
#include "ui_test_fixture.h"

namespace {

using host::Object;

// Counts the pointer's entries and exits.
struct HoverCounter : host::Behaviour, host::PointerReceiver {
    int enters = 0, exits = 0;
    void OnPointerEnter(const host::PointerEvent&) override { ++enters; }
    void OnPointerExit(const host::PointerEvent&) override { ++exits; }
};

struct World {
    Object* target = nullptr;  // a button at the centre
    Object* cover = nullptr;   // an image over it, or not there yet
    Object* panel = nullptr;   // an empty panel
    Object* off = nullptr;     // an inactive panel
    Object* other = nullptr;   // a second canvas, sorted below the first
};

enum class Cover { None, Shown, Hidden };

struct Case {
    const char* name;
    Cover cover;  // what lies over the target before the change
    std::function<void(host::Engine&, World&)> change;
    bool targetHit;  // the next press lands on the target
};

class HitChangeTest : public UiTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        w.target = &host::MakeButton(*ui, "Target", "T", {0, 0}, {240, 90}).object();
        w.panel = &host::MakeUiObject(*ui, "Panel", {0, 0});
        w.off = &host::MakeUiObject(*ui, "Off", {0, 0});
        w.off->SetActive(false);
        w.other = &host::MakeUiCanvas("Other", -1);
        changer = &engine().CreateObject("Changer").Add<FrameAction>();
    }
    Object& MakeCover(Object& parent) {
        return host::MakeImage(parent, "Cover", {0, 0}, {300, 200}, {0, 0, 0, 0.5f}, "").object();
    }
    // A press where the target was made (the canvas centre): did it land on the target?
    bool PressLandsOnTarget() {
        host::PressAt(At(0, 0));
        Step();
        const bool hit = host::PressedObject() == w.target;
        host::ReleaseAt(At(0, 0));
        Step();
        return hit;
    }
    World w;
    FrameAction* changer = nullptr;
};

TEST_P(HitChangeTest, TheNextPressHitsWhatIsThereThen) {
    const Case& c = GetParam();
    if (c.cover != Cover::None) w.cover = &MakeCover(*ui);
    if (c.cover == Cover::Hidden) w.cover->SetActive(false);
    // The pointer rests on the target's spot and the interface has been hit-tested there.
    host::MoveTo(At(0, 0));
    Step(2);
    EXPECT_NE(host::UiElementUnderPointer(), nullptr);
    changer->once = [&] { c.change(engine(), w); };
    Step();
    EXPECT_EQ(PressLandsOnTarget(), c.targetHit);
    // And again a few frames later, with nothing else changed.
    Step(3);
    EXPECT_EQ(PressLandsOnTarget(), c.targetHit);
}

const Case kCases[] = {
    {"CoverDeactivated", Cover::Shown, [](host::Engine&, World& w) { w.cover->SetActive(false); }, true},
    {"CoverActivated", Cover::Hidden, [](host::Engine&, World& w) { w.cover->SetActive(true); }, false},
    {"CoverMadeNow", Cover::None,
     [](host::Engine&, World& w) { host::MakeImage(*w.target->parent(), "Cover", {0, 0}, {300, 200}, {0, 0, 0, 1}, ""); },
     false},
    {"CoverDestroyed", Cover::Shown, [](host::Engine& e, World& w) { e.Destroy(*w.cover); }, true},
    {"CoverImageDisabled", Cover::Shown, [](host::Engine&, World& w) { w.cover->Get<host::UiImage>()->SetEnabled(false); }, true},
    {"CoverRaycastSwitchedOff", Cover::Shown, [](host::Engine&, World& w) { w.cover->Get<host::UiImage>()->raycastTarget = false; },
     true},
    {"CoverLetsThePointerThrough", Cover::Shown,
     [](host::Engine&, World& w) { w.cover->Add<host::UiGroup>().blocksRaycasts = false; }, true},
    {"CoverMovedAside", Cover::Shown, [](host::Engine&, World& w) { w.cover->SetLocalPosition({0, 400, 0}); }, true},
    {"CoverSentBehind", Cover::Shown, [](host::Engine&, World& w) { w.cover->SetAsFirstSibling(); }, true},
    {"CoverMovedUnderAnInactivePanel", Cover::Shown, [](host::Engine&, World& w) { w.cover->SetParent(w.off, false); }, true},
    {"CoverMovedOutOfAnInactivePanel", Cover::None,
     [](host::Engine&, World& w) {
         Object& cover = host::MakeImage(*w.off, "Cover", {0, 0}, {300, 200}, {0, 0, 0, 1}, "").object();
         cover.SetParent(w.panel, false);
     },
     false},
    {"CoverOnACanvasRaisedAbove", Cover::None,
     [](host::Engine&, World& w) {
         host::MakeImage(*w.other, "Cover", {0, 0}, {300, 200}, {0, 0, 0, 1}, "");
         w.other->Get<host::Canvas>()->sortingOrder = 5;
     },
     false},
    {"CoverOnACanvasBelow", Cover::None,
     [](host::Engine&, World& w) { host::MakeImage(*w.other, "Cover", {0, 0}, {300, 200}, {0, 0, 0, 1}, ""); }, true},
    {"TargetDeactivated", Cover::None, [](host::Engine&, World& w) { w.target->SetActive(false); }, false},
    {"TargetsCanvasDisabled", Cover::None, [](host::Engine&, World& w) { w.target->parent()->Get<host::Canvas>()->SetEnabled(false); },
     false},
    {"TargetMovedUnderAnInactivePanel", Cover::None, [](host::Engine&, World& w) { w.target->SetParent(w.off, false); }, false},
    {"TargetMovedToAnotherCanvas", Cover::None, [](host::Engine&, World& w) { w.target->SetParent(w.other, false); }, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, HitChangeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pointer at rest is hit-tested again at its next event: moved by a pixel, it is over what the
// interface shows there now, and leaves and enters accordingly.
TEST_F(UiTest, APointerAtRestFindsWhatCameAndWentAtItsNextMove) {
    Object& spot = host::MakeImage(*ui, "Spot", {0, 0}, {200, 200}, {1, 1, 1, 1}, "").object();
    auto& hover = spot.Add<HoverCounter>();
    auto& changer = engine().CreateObject("Changer").Add<FrameAction>();
    float y = 0;
    auto nudge = [&] {
        y += 1;
        host::MoveTo(At(0, y));
        Step();
    };
    host::MoveTo(At(0, 0));
    Step(2);
    EXPECT_EQ(hover.enters, 1);
    changer.once = [&] { spot.SetActive(false); };
    Step(2);
    nudge();
    EXPECT_FALSE(host::PointerOverUi());
    EXPECT_EQ(host::UiElementUnderPointer(), nullptr);
    changer.once = [&] { spot.SetActive(true); };
    Step(2);
    nudge();
    EXPECT_EQ(hover.enters, 2);
    EXPECT_EQ(hover.exits, 0);
    EXPECT_TRUE(host::PointerOverUi());
    host::UiImage* over = nullptr;
    changer.once = [&] { over = &host::MakeImage(*ui, "Over", {0, 0}, {300, 300}, {0, 0, 0, 1}, ""); };
    Step(2);
    nudge();
    EXPECT_EQ(hover.exits, 1);
    EXPECT_EQ(host::UiElementUnderPointer(), over);
}

}  // namespace
