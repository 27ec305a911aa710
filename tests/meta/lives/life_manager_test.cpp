// Lives: recovery over time, the end of unlimited-life time, and the one way lives are added.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/config/GeneralConfig.h"
#include "core/content/DataFolderScope.h"
#include "core/data/UserDataManager.h"
#include "core/events/MessageDispatcher.h"
#include "meta/lives/LifeManager.h"

namespace {

using fh::LifeManager;
using fh::UserData;
using fh::UserDataManager;

constexpr int kCap = fh::GeneralConfig::LifeTotal;
// The case tables below count on 1800 s here: 2500 is one period and 700 s, 7800 is four periods
// and 600 s.
constexpr std::int64_t kPeriod = fh::GeneralConfig::LifeRecoverTime;

class LifeManagerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The folder scope is made before the user data is reset, and TearDown resets the data
        // before dropping the scope, so a record loaded in one test does not carry over into the
        // next.
        data = std::make_unique<DataFolderScope>();
        UserDataManager::ResetForTests();
        // The clock stands on a whole second and moves when a test advances it, so expected times
        // can be compared exactly.
        engine().clock().SetNowUtc(1773144000.0);
        engine().clock().SetLocalOffset(3600);
        fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::FullHeart,
            fh::MessageHandler(this, "full", [this](std::uint32_t, const std::any&) { ++fullHearts; }));
        // Saves and recoveries are counted by the wording of their log lines. If that wording
        // changes, the counters stay at zero, and the checks that expect zero would still pass.
        fh::DebugUtils::SetListener([this](const std::string& message, const std::string&, fh::LogType) {
            if (message.find("Saving Data...") != std::string::npos) ++saves;
            if (message.find("recover num") != std::string::npos) recoverLogs.push_back(message);
        });
    }
    void TearDown() override {
        CoreTest::TearDown();
        UserDataManager::ResetForTests();
        data.reset();
    }
    static UserData& User() { return UserDataManager::Instance().GetService(); }
    // The save as it is on disk.
    static UserData Reloaded() {
        // Dropping the instance makes the next access load from disk, so a change that was not
        // saved is gone. The result is a copy; call User() again afterwards instead of holding a
        // reference across this.
        UserDataManager::ResetForTests();
        return User();
    }
    // A lives keeper kept across scenes, as start-up makes it; it has started once this returns.
    LifeManager& Keeper() {
        host::Object& o = engine().CreateObject("GameManager");
        engine().KeepAcrossScenes(o);
        LifeManager& m = o.Add<LifeManager>();
        // Call Keeper() before setting up lives: a keeper that starts on a stopped clock below the
        // cap fills the lives, which would overwrite a test's own numbers.
        Step(1);
        return m;
    }
    void Advance(double seconds) { engine().clock().AdvanceNow(seconds); }

    std::unique_ptr<DataFolderScope> data;
    int fullHearts = 0;
    int saves = 0;
    std::vector<std::string> recoverLogs;
};

// The sum is Unix seconds, the 3600 s local offset, and the seconds from year 1 to 1970. The
// further 0.75 s must not change it, as fractions are cut off.
TEST_F(LifeManagerTest, NowIsWholeLocalSecondsSinceYearOne) {
    // 2026-03-10 12:00:00 UTC, one hour ahead locally.
    EXPECT_EQ(LifeManager::Now(), 1773144000LL + 3600 + 62135596800LL);
    Advance(0.75);
    EXPECT_EQ(LifeManager::Now(), 1773144000LL + 3600 + 62135596800LL);
}

TEST_F(LifeManagerTest, EveryWholePeriodPassedGivesALifeBackAndTheRestOfAPeriodIsDropped) {
    struct Case {
        const char* name;
        int life;
        std::int64_t startedAgo;
        int after;
        bool clockStops;  // else it restarts now, or stays when nothing came back
        bool recovered;
    };
    // For 2500 s, 2500 / 1800 gives one life, 3 becomes 4, and the clock restarts now, losing the
    // 700 s. For 7800 s, 2 + 4 exceeds the cap, so the lives are clamped and the clock is set to
    // -1.
    const Case cases[] = {
        {"one period and 700 s", 3, 2500, 4, false, true},
        {"closed for 7,800 s: four periods, clamped at the cap", 2, 7800, kCap, true, true},
        {"exactly one period", 3, kPeriod, 4, false, true},
        {"a second short of a period", 3, kPeriod - 1, 3, false, false},
        {"the clock set back: the start lies ahead", 3, -5000, 3, false, false},
    };
    LifeManager& keeper = Keeper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User().life = c.life;
        User().unlimitedLife = false;
        const std::int64_t started = LifeManager::Now() - c.startedAgo;
        User().lifeConsumeTime = started;
        // Saved before the update because the cases that recover nothing are checked on disk too;
        // without this, Reloaded() would bring back the record of the case before.
        UserDataManager::Instance().Save();
        fullHearts = 0;
        recoverLogs.clear();
        keeper.UpdateLife();
        const UserData saved = Reloaded();
        EXPECT_EQ(saved.life, c.after);
        if (c.clockStops)
            EXPECT_EQ(saved.lifeConsumeTime, -1);
        else
            EXPECT_EQ(saved.lifeConsumeTime, c.recovered ? LifeManager::Now() : started);
        EXPECT_EQ(fullHearts, c.clockStops ? 1 : 0);
        EXPECT_EQ(recoverLogs.size(), c.recovered ? 1u : 0u);
    }
}

TEST_F(LifeManagerTest, TheCountOfAClosedGameIsLogged) {
    LifeManager& keeper = Keeper();
    User().life = 2;
    User().lifeConsumeTime = LifeManager::Now() - 7800;
    recoverLogs.clear();
    keeper.UpdateLife();
    ASSERT_EQ(recoverLogs.size(), 1u);
    // The log gives the periods passed, 7800 / 1800 = 4, and not the lives added, which the cap
    // limits to fewer.
    EXPECT_NE(recoverLogs[0].find("recover num4"), std::string::npos);
}

TEST_F(LifeManagerTest, RecoveryRunsEveryFrameAndWaitsInALevelOneShortOfTheCap) {
    Keeper();
    engine().KeepAcrossScenes(*loopObject);
    engine().NewScene("GameScene");
    User().life = kCap - 1;
    User().lifeConsumeTime = LifeManager::Now() - kPeriod - 10;
    // Three frames with a period already over show that the life is held back in each of them, not
    // just late by one.
    Step(3);
    EXPECT_EQ(User().life, kCap - 1);

    // Two short of the cap the same overdue clock does pay out: 1810 s give one life, and the
    // clock restarts.
    User().life = kCap - 2;
    Step(1);
    EXPECT_EQ(User().life, kCap - 1);
    EXPECT_EQ(User().lifeConsumeTime, LifeManager::Now());

    // Out of the level the held-back life comes in the first frame it is due.
    User().lifeConsumeTime = LifeManager::Now() - kPeriod;
    engine().NewScene("CastleScene");
    Step(1);
    EXPECT_EQ(User().life, kCap);
    EXPECT_EQ(Reloaded().lifeConsumeTime, -1);
}

TEST_F(LifeManagerTest, UnlimitedTimeEndsWhenItHasRunOutAndHoldsRecoveryMeanwhile) {
    LifeManager& keeper = Keeper();
    const std::int64_t t = LifeManager::Now();
    User().unlimitedLife = true;
    User().unlimitedLifeStartTM = t;
    User().unlimitedLifeTM = 3600;
    User().life = 1;
    User().lifeConsumeTime = t - 3 * kPeriod;  // due, but not while unlimited time runs
    // At 3599 of 3600 s unlimited time still runs: nothing is recovered and nothing is saved. One
    // second later the elapsed time equals the length, which already counts as run out.
    Advance(3599);
    saves = 0;
    keeper.UpdateLife();
    EXPECT_TRUE(User().unlimitedLife);
    EXPECT_EQ(User().life, 1);
    EXPECT_EQ(saves, 0);

    Advance(1);
    keeper.UpdateLife();
    EXPECT_EQ(saves, 1);
    const UserData saved = Reloaded();
    EXPECT_FALSE(saved.unlimitedLife);
    EXPECT_EQ(saved.unlimitedLifeTM, -1);
    EXPECT_EQ(saved.unlimitedLifeStartTM, -1);
    // The expiry takes the whole frame; the periods that passed meanwhile come back at the next.
    EXPECT_EQ(saved.life, 1);
    // The clock started 5400 s before t and 3600 s have passed since, so 9000 / 1800 = 5 periods
    // are due; added to one life they are clamped at the cap.
    keeper.UpdateLife();
    EXPECT_EQ(User().life, kCap);
}

TEST_F(LifeManagerTest, TimesADamagedSaveHoldsAtTheEndsOfTheRangeNeitherWrapNorStopTheGame) {
    LifeManager& keeper = Keeper();
    // Now() minus bottom and top plus 90000 both lie outside 64 bits, so a plain difference or sum
    // would overflow, which is undefined for signed integers.
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max(), bottom = std::numeric_limits<std::int64_t>::min();
    // Unlimited time that never ends stays on.
    User().unlimitedLife = true;
    User().unlimitedLifeStartTM = top;
    User().unlimitedLifeTM = 90000;
    keeper.UpdateLife();
    EXPECT_TRUE(User().unlimitedLife);
    // A clock started at the beginning of time has run out long ago: the lives are full.
    User().unlimitedLife = false;
    User().life = 1;
    User().lifeConsumeTime = bottom;
    keeper.UpdateLife();
    EXPECT_EQ(User().life, kCap);
    // One started at the end of time has not.
    User().life = 1;
    // A start ahead of now counts as no time passed, just like the clock set back in the recovery
    // cases.
    User().lifeConsumeTime = top;
    keeper.UpdateLife();
    EXPECT_EQ(User().life, 1);
}

TEST_F(LifeManagerTest, AStoppedClockBelowTheCapIsFilledAtStart) {
    struct Case {
        const char* name;
        int life;
        std::int64_t startedAgo;  // -1: the clock stopped
        int after;
    };
    const Case cases[] = {
        {"stopped with two lives", 2, -1, kCap},
        {"running with two lives", 2, 10, 2},
        {"stopped and full", kCap, -1, kCap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User().life = c.life;
        User().lifeConsumeTime = c.startedAgo < 0 ? -1 : LifeManager::Now() - c.startedAgo;
        UserDataManager::Instance().Save();
        // The reset makes the new keeper start from the saved record, as after a restart of the
        // game.
        UserDataManager::ResetForTests();
        host::Object& o = engine().CreateObject("GameManager");
        o.Add<LifeManager>();
        Step(1);
        EXPECT_EQ(Reloaded().life, c.after);
        engine().Destroy(o);
        // The extra frame lets the destroyed keeper go before the next case adds its own.
        Step(1);
    }
}

TEST_F(LifeManagerTest, AddingLivesKeepsThemWithinZeroAndTheCapAndMovesTheClock) {
    struct Case {
        const char* name;
        int life;
        int add;
        bool restart;
        int after;
        bool stopped;
        bool clockNow;  // else it keeps its start
    };
    // The sum is clamped first: 1 - 2 ends at 0 and 3 + 2000000000 at the cap. Reaching the cap
    // stops the clock even when a restart is asked for; below it, the flag decides between now and
    // the old start.
    const Case cases[] = {
        {"-2 with one held", 1, -2, false, 0, false, false},
        {"-2 with one held, restarting", 1, -2, true, 0, false, true},
        {"a returned life below the cap", 2, 1, false, 3, false, false},
        {"a recovered life below the cap", 2, 1, true, 3, false, true},
        {"reaching the cap", kCap - 1, 1, false, kCap, true, false},
        {"far above the cap", 3, 2000000000, true, kCap, true, false},
    };
    // A start 100 s back tells a kept clock from a restarted one.
    const std::int64_t started = LifeManager::Now() - 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User().life = c.life;
        User().lifeConsumeTime = started;
        fullHearts = 0;
        saves = 0;
        LifeManager::AddUserLife(c.add, c.restart);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(fullHearts, c.stopped ? 1 : 0);
        const UserData saved = Reloaded();
        EXPECT_EQ(saved.life, c.after);
        EXPECT_EQ(saved.lifeConsumeTime, c.stopped ? -1 : (c.clockNow ? LifeManager::Now() : started));
    }
}

TEST_F(LifeManagerTest, ACallerThatSavesRightAfterCanLeaveTheSaveToItself) {
    User().life = 2;
    saves = 0;
    // With the third argument false the life is added in memory and no save is written, so the
    // caller has to save or the life is lost on reload.
    LifeManager::AddUserLife(1, false, false);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(User().life, 3);
}

}  // namespace
