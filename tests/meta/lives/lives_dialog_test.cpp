// The lives dialog as the pre-level dialog and the castle open it: the count or the unlimited sign,
// the lines of each state, the countdown, and its refresh by the lives keeper.
#include <gtest/gtest.h>

#include <string>

#include "level/ui/PreLevelFixture.h"
#include "core/time/TimeHelper.h"
#include "meta/lives/LifeManager.h"

namespace {

using fh::DialogType;

// Finds the dialog's parts by their path under Panel and compares texts with the language entries
// for their keys, so the expectations do not depend on the wording of a language.
class LivesDialogTest : public PreLevelTest {
protected:
    host::Object& LifePart(const std::string& path) { return Part(lives().object(), "Panel/" + path); }
    std::string LifeText(const std::string& path) { return LifePart(path).Get<host::UiText>()->text; }
    bool LifeShown(const std::string& path) { return LifePart(path).activeInHierarchy(); }
    void OpenLives() {
        dialogs->ShowDialog(DialogType::GetLifeDlg);
        // The time text is brought up to date by the frame, so it is read after a step.
        Step();
    }
    std::int64_t Now() { return fh::TimeHelper::LocalSeconds(); }
    static std::string Key(const char* key) { return fh::LanguageConfig::GetString(key); }
};

TEST_F(LivesDialogTest, EachStateShowsItsLinesAndTheCountOrTheUnlimitedSign) {
    struct Case {
        const char* name;
        int life;
        bool unlimited;
        const char* up;  // null: the heading is off
        const char* down;
        const char* time;
    };
    // With 100 s gone, 1800 - 100 = 1700 s shows as 28:20 in minutes and seconds. Unlimited time
    // shows hours and minutes instead: 7530 s is 02:05, with the last 30 s left out.
    const Case cases[] = {
        {"some lives, the clock 100 s in", 4, false, "GetLifeDlg_TimeToNextLife", "GetLifeDlg_YouHaveLives", "28:20"},
        {"no life, 45 s to go", 0, false, "GetLifeDlg_TimeToNextLife", "GetLifeDlg_AskOrBuyLives", "00:45"},
        {"full", 5, false, nullptr, "GetLifeDlg_YouHaveLives", " "},
        {"unlimited, 2 h 5 min left", 2, true, "GetLifeDlg_UnlimitedLives", "GetLifeDlg_YouHaveUnlimitedLives", "02:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data().life = c.life;
        // Four lives get a clock 100 s in, no lives one with 45 s left, and the other cases a
        // stopped clock.
        data().lifeConsumeTime = c.life == 4 ? Now() - 100 : c.life == 0 ? Now() - 1800 + 45 : -1;
        data().unlimitedLife = c.unlimited;
        data().unlimitedLifeStartTM = c.unlimited ? Now() : -1;
        data().unlimitedLifeTM = c.unlimited ? 2 * 3600 + 5 * 60 + 30 : -1;
        OpenLives();
        EXPECT_EQ(LifeShown("UpContent"), c.up != nullptr);
        if (c.up) {
            EXPECT_EQ(LifeText("UpContent"), Key(c.up));
        }
        EXPECT_TRUE(LifeShown("DownContent"));
        EXPECT_EQ(LifeText("DownContent"), Key(c.down));
        EXPECT_EQ(LifeText("Time"), c.time);
        EXPECT_EQ(LifeShown("Heart/Num"), !c.unlimited);
        EXPECT_EQ(LifeShown("Heart/Unlimited"), c.unlimited);
        if (!c.unlimited) {
            EXPECT_EQ(LifeText("Heart/Num"), std::to_string(c.life));
        }
        EXPECT_TRUE(LifeShown("Heart/Glow"));
        Step(Frames(0.3));
        dialogs->CloseAllDialogs();
        Step(Frames(0.3));
    }
}

TEST_F(LivesDialogTest, TheCountdownRunsEveryFrameAndAtItsEndTheDialogRefreshes) {
    engine().CreateObject("Lives").Add<fh::LifeManager>();
    data().life = 0;
    // The clock started 1798 s ago, which leaves two seconds to count down. It is running, so the
    // keeper does not fill the lives when it starts.
    data().lifeConsumeTime = Now() - 1800 + 2;
    OpenLives();
    EXPECT_EQ(LifeText("Time"), "00:02");
    engine().clock().AdvanceNow(1);
    Step();
    EXPECT_EQ(LifeText("Time"), "00:01");
    // The lives keeper gives the life back when the time is up and the dialog shows it.
    engine().clock().AdvanceNow(1);
    // Two frames allow for the keeper adding the life and the dialog showing it in either order.
    Step(2);
    EXPECT_EQ(data().life, 1);
    EXPECT_EQ(LifeText("Heart/Num"), "1");
    EXPECT_EQ(LifeText("DownContent"), Key("GetLifeDlg_YouHaveLives"));
    // The recovered life restarted the clock, so a whole period of 1800 s is ahead again.
    EXPECT_EQ(LifeText("Time"), "30:00");
}

TEST_F(LivesDialogTest, LivesGivenWhileItIsOpenAreShownAtOnce) {
    data().life = 1;
    data().lifeConsumeTime = Now();
    OpenLives();
    // 1 + 4 reaches the cap, so the clock stops although no restart is asked for. The count and
    // the heading change within this call; the time text follows with the next frame.
    fh::LifeManager::AddUserLife(4, false);
    EXPECT_EQ(LifeText("Heart/Num"), "5");
    EXPECT_FALSE(LifeShown("UpContent"));
    Step();
    EXPECT_EQ(LifeText("Time"), " ");
}

TEST_F(LivesDialogTest, TheBackKeyClosesItWithoutLeadingAnywhereWhenTheCastleOpenedIt) {
    OpenLives();
    Step(Frames(0.3));
    lives().PressEsc(0, {});
    Step(Frames(0.3));
    EXPECT_FALSE(Open(DialogType::GetLifeDlg));
    EXPECT_FALSE(Open(DialogType::EnterGameDlg));
}

TEST_F(LivesDialogTest, FromARetryItLeadsBackToTheRetryDialogInItsMode) {
    fh::GlobalVariables::SetComboNum(3);
    // Without a life the start button leads to the lives dialog instead of the level.
    data().life = 0;
    data().lifeConsumeTime = Now();
    OpenPreLevel(2);
    // Opening the retry dialog has lowered 3 to 2. The same check at the end would read 1 if
    // coming back lowered it again.
    EXPECT_EQ(fh::GlobalVariables::ComboNum(), 2);
    pre().StartBtnClick();
    ASSERT_TRUE(Open(DialogType::GetLifeDlg));
    Step(Frames(0.3));
    lives().Close(true);
    Step(Frames(0.3));
    ASSERT_TRUE(Open(DialogType::EnterGameDlg));
    EXPECT_TRUE(pre().retry);
    EXPECT_EQ(pre().showType, 2);
    EXPECT_EQ(fh::GlobalVariables::ComboNum(), 2);  // lowered once for the attempt
}

}  // namespace
