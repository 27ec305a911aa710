// The castle bar getting out of the way: its slots sliding out and back, the close-all wait, the
// letterbox, the bubbles.
#include <gtest/gtest.h>

#include <string>

#include "castle/CastleBarFixture.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "progression/BubbleManager.h"
#include "progression/Role.h"

namespace {

// Checks that the castle bar clears the screen for dialogs and scenes and then restores itself.
// Slots move between a start place on the screen and an end place off it, set going by dialogs, by
// the close-all message or by direct hide and show calls. After the last dialog closes, isChecking
// marks a short wait before the buttons return, and a dialog opened in that time keeps them out.
// Each test starts a movement, steps past its duration and compares places and the buttons'
// interactable flags. The last tests cover the letterbox bars and the speech bubbles, which share
// the bar's object.
class CastleBarSlidesTest : public CastleBarTest {
protected:
    host::Object& Life() { return Of(bar().lifeBtn); }
    host::Object& Left() { return *bar().LeftGrid; }
    host::Object& Right() { return *bar().RightGrid; }
    void CloseAll() { dialogs().CloseAllDialogs(); }
};

TEST_F(CastleBarSlidesTest, ADialogSlidesEveryButtonOutDrawingBackFirstAndTheyComeBackAfterItCloses) {
    ASSERT_TRUE(In(Life()));
    const host::Vec3 S = bar().GetBtnStartPosition(&Life()), E = bar().GetBtnEndPosition(&Life());
    dialogs().ShowDialog(fh::DialogType::SettingDlg);
    // The slide's buttons take no clicks while it runs.
    EXPECT_FALSE(bar().lifeBtn->interactable);
    Step(Frames(0.32));
    for (host::Object* slot : bar().SlotObjects()) {
        // Left out of the slot check; the play button, for one, lies under RightGrid and is
        // carried by that group.
        if (slot == &Of(bar().taskBtn) || slot == &Of(bar().enterGameBtn) || slot == &Of(bar().BankBtn)) continue;
        EXPECT_TRUE(Out(*slot)) << slot->name;
    }
    EXPECT_TRUE(bar().lifeBtn->interactable);  // given back once the slide is over
    CloseAll();
    Step(Frames(0.15));
    EXPECT_TRUE(Out(Life()));  // 0.2 s after the last dialog closed, not before
    // 0.25 s have now passed since closing, beyond the 0.2 s wait, so the slot must already be
    // heading in.
    Step(Frames(0.1));
    EXPECT_TRUE(bar().HeadingOut(&Life()) == false);
    // On the way in it overshoots its place a little and settles back.
    bool overshot = false;
    for (int i = 0; i < Frames(0.35); ++i) {
        Step();
        // The product is negative only when the slot is on the far side of S from E, whichever way
        // the slide runs. With S.y = 100 and E.y = 200, a slot at 98 gives -2 * 100 = -200. It is
        // tested every frame because the overshoot is gone by the end.
        overshot = overshot || (Life().position().y - S.y) * (E.y - S.y) < -0.5f;
    }
    EXPECT_TRUE(overshot);
    EXPECT_TRUE(In(Life()));
    EXPECT_TRUE(In(Left()));
    EXPECT_TRUE(In(Right()));
    // Hide-all and show-all leave the scroll and inbox buttons out.
    EXPECT_TRUE(Out(Of(bar().scrollBtn)));
    EXPECT_TRUE(Out(Of(bar().inboxBtn)));
    EXPECT_TRUE(bar().enterGameBtn->interactable);
}

TEST_F(CastleBarSlidesTest, TheTaskDialogSlidesOnlyTheBottomGroups) {
    // Unlike the settings dialog above, this one leaves the upper buttons in view.
    bar().TaskBtnClick();
    EXPECT_TRUE(Open(fh::DialogType::TaskAndRoleDlg));
    Step(Frames(0.35));
    EXPECT_TRUE(Out(Left()));
    EXPECT_TRUE(Out(Right()));
    EXPECT_TRUE(In(Life()));
    EXPECT_TRUE(In(Of(bar().glodBtn)));
    EXPECT_TRUE(In(Of(bar().scrollBtn)));
}

TEST_F(CastleBarSlidesTest, TwoCloseAllsInAFrameStartOneWaitAndOneSlide) {
    bar().HideAllBtn();
    Step(Frames(0.35));
    auto& bus = fh::MessageDispatcher::Instance();
    // Sent straight over the bus, so the wait can be tested without a dialog to close.
    bus.SendMessage(fh::MessageDispatcherType::CloseAllDialogs);
    EXPECT_TRUE(bar().isChecking);
    // Counted after the first message, so it includes that message's wait. An equal count after
    // the second shows that no other job was queued.
    const std::size_t jobs = fh::UpdateManager::Instance()->NormalUpdateList.size();
    bus.SendMessage(fh::MessageDispatcherType::CloseAllDialogs);
    EXPECT_EQ(fh::UpdateManager::Instance()->NormalUpdateList.size(), jobs);
    ASSERT_TRUE(engine().StepUntil([&] { return !bar().isChecking; }, Frames(0.3)));
    EXPECT_FALSE(bar().HeadingOut(&Life()));
    Step(Frames(0.35));
    EXPECT_TRUE(In(Life()));
}

TEST_F(CastleBarSlidesTest, ADialogOpenedDuringTheWaitKeepsTheButtonsOut) {
    dialogs().ShowDialog(fh::DialogType::SettingDlg);
    Step(Frames(0.35));
    CloseAll();
    // Half of the 0.2 s wait, so the next dialog opens before the buttons have started back.
    Step(Frames(0.1));
    dialogs().ShowDialog(fh::DialogType::HelpDlg);
    // Time enough for the wait to end and a slide in to finish, had one begun. The wait must end
    // without starting it.
    Step(Frames(0.5));
    EXPECT_FALSE(bar().isChecking);
    EXPECT_TRUE(Out(Life()));
    EXPECT_TRUE(Out(Left()));
}

TEST_F(CastleBarSlidesTest, HidingASlotAlreadyOutDoesNothingAndLeavesItsButtonsEnabled) {
    bar().HideBtn(&Life());
    Step(Frames(0.35));
    ASSERT_TRUE(Out(Life()));
    bar().HideBtn(&Life());
    // Read before any frame runs: a slide disables its button at the start, so a needless second
    // slide would show here.
    EXPECT_TRUE(bar().lifeBtn->interactable);
    Step();
    EXPECT_TRUE(Out(Life()));
    // An object that is no slot has no places and is left alone.
    host::Object& other = Part("StageRewardMidPosition");
    const host::Vec3 at = other.position();
    bar().HideBtn(&other);
    Step(Frames(0.35));
    // An unknown object gets the zero vector as its end place. HideBtn must not use that as a
    // target, or the object would slide to the origin.
    EXPECT_EQ(bar().GetBtnEndPosition(&other), (host::Vec3{}));
    EXPECT_EQ(other.position(), at);
}

TEST_F(CastleBarSlidesTest, AShowCalledWhileTheSlideOutRunsBringsTheSlotBack) {
    bar().HideBtn(&Life());
    // Three frames are about 0.05 s, well inside the slide out.
    Step(3);
    bar().ShowBtn(&Life());
    Step(Frames(0.35));
    EXPECT_TRUE(In(Life()));
    // The interrupted slide had disabled the button, so the slide that replaces it has to give it
    // back.
    EXPECT_TRUE(bar().lifeBtn->interactable);
}

TEST_F(CastleBarSlidesTest, TheButtonsAreEnabledAndDisabledTogether) {
    bar().BtnDisable();
    for (auto* b : {&bar().lifeBtn, &bar().glodBtn, &bar().enterGameBtn, &bar().taskBtn, &bar().BankBtn}) EXPECT_FALSE((*b)->interactable);
    // Passes if the click is not delivered, and also if it is delivered but opens nothing.
    EXPECT_FALSE(Click("RightGrid/EnterGameBtn") && Open(fh::DialogType::EnterGameDlg));
    bar().ShowAllBtn();
    for (auto* b : {&bar().lifeBtn, &bar().glodBtn, &bar().enterGameBtn, &bar().taskBtn, &bar().BankBtn}) EXPECT_TRUE((*b)->interactable);
    bar().ChangeUpButtonFrontSortingLayer();
    EXPECT_FALSE(bar().lifeBtn->interactable);
    // The front layer change disables the lives button but not the scroll button, unlike
    // BtnDisable, which is meant for the whole bar.
    EXPECT_TRUE(bar().scrollBtn->interactable);
    bar().ChangeUpButtonBehindSortingLayer();
    EXPECT_TRUE(bar().lifeBtn->interactable);
}

TEST_F(CastleBarSlidesTest, ShowAllDoesNothingOnABarWithoutItsLivesButton) {
    bar().HideAllBtn();
    Step(Frames(0.35));
    // Disabled by hand so that ShowAllBtn would leave a trace: had it run, the play button would
    // be enabled again.
    bar().BtnDisable();
    // Life() reads through this reference, so the checks below use the left group and the play
    // button instead.
    bar().lifeBtn.reset();
    bar().ShowAllBtn();
    Step(Frames(0.35));
    EXPECT_TRUE(Out(Left()));
    EXPECT_FALSE(bar().enterGameBtn->interactable);
}

TEST_F(CastleBarSlidesTest, TheLetterboxSlidesInAndTheSkipButtonTakesItAway) {
    host::Object& top = Part("TopMask");
    host::Object& bottom = Part("BottomMask");
    // Shown first, so that ShowMask can be seen to hide it.
    bar().ShowSkipButton();
    bar().ShowMask();
    EXPECT_TRUE(bar().isPlotMaskShow);
    EXPECT_TRUE(top.activeSelf());
    EXPECT_FALSE(Of(bar().skipButton).activeSelf());
    Step(Frames(0.25));
    EXPECT_FLOAT_EQ(top.localPosition().y, Part("UpEndPosition").localPosition().y);
    EXPECT_FLOAT_EQ(bottom.localPosition().y, Part("DownEndPosition").localPosition().y);
    // ShowMask hid the button, so it has to be shown again before it can be clicked.
    bar().ShowSkipButton();
    ASSERT_TRUE(Click("SkipButton"));
    EXPECT_FALSE(bar().isPlotMaskShow);
    Step(Frames(0.25));
    EXPECT_FLOAT_EQ(top.localPosition().y, Part("UpStartPosition").localPosition().y);
    EXPECT_FLOAT_EQ(bottom.localPosition().y, Part("DownStartPosition").localPosition().y);
    EXPECT_TRUE(top.activeSelf());  // the bars stay active off the screen
}

TEST_F(CastleBarSlidesTest, ConversationBubblesComeFirstAndGoTogether) {
    bar().ShowPlotBubble();
    bar().ShowPlotBubble();
    ASSERT_EQ(bar().bubbleList.size(), 2u);
    // The list keeps the order of creation while the newest bubble becomes the bar's first child,
    // so entry 1 is child 0.
    EXPECT_EQ(bar().object().Child(0), bar().bubbleList[1].get());
    bar().ClearBubble();
    EXPECT_TRUE(bar().bubbleList.empty());
    // The list empties within the call; the objects themselves are looked for one frame later.
    Step();
    EXPECT_EQ(bar().object().Find("PlotBubble"), nullptr);
}

TEST_F(CastleBarSlidesTest, ACharactersBubbleFollowsItShowsItsTextAndGoesByItself) {
    host::Object& walker = engine().CreateObject("Walker");
    walker.SetPosition(engine().Find("Land/Antechamber")->position());
    fh::Role* role = &walker.Add<fh::Role>();
    bar().ShowBubble(*role, "Hello there!");
    ASSERT_NE(role->bubble, nullptr);
    // A second reference to the first bubble. It reads as empty once that bubble is destroyed,
    // which shows below that the old one was removed and not just replaced in the role.
    host::Ref<fh::BubbleManager> kept = role->bubble;
    fh::BubbleManager* first = kept.get();
    EXPECT_EQ(first->text->text, "Hello there!");
    EXPECT_EQ(bar().object().Child(0), &first->object());
    const host::Vec3 at = first->object().position();
    role->object().SetPosition(role->object().position() + host::Vec3{1, 0, 0});
    // The bubble catches up with its character during the frame update, not when the position is
    // set.
    Step();
    EXPECT_GT(first->object().position().x, at.x);
    // A new bubble takes the place of the old one.
    bar().ShowBubble(*role, "And again.");
    Step();
    EXPECT_FALSE(kept);
    ASSERT_NE(role->bubble, nullptr);
    EXPECT_EQ(role->bubble->text->text, "And again.");
    // The bubble's own time is over within 4.1 s, and the role's reference must then read as null.
    Step(Frames(4.1));
    EXPECT_EQ(role->bubble, nullptr);
}

}  // namespace
