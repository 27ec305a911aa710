// The back key: a notice first, the SDK's exit dialog on a second press within three seconds.
#include <gtest/gtest.h>

#include "platform/SdkFixture.h"
#include "platform/sdk/AndroidBackButtonHandler.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/sdk/Toast.h"

using fh::AndroidBackButtonHandler;
using fh::SdkProxyController;
using fh::Toast;

namespace {

// In seconds, while the handler's lastTime is in milliseconds, hence the factor of 1000 in the
// expectations.
constexpr double kStartUtc = 1'700'000'000.0;

class BackKeyTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        Controller();
        engine().clock().SetNowUtc(kStartUtc);
        // With no offset local time equals UTC, so expected times need no correction.
        engine().clock().SetLocalOffset(0);
        handler = &engine().CreateObject("Back").Add<AndroidBackButtonHandler>();
    }
    // A press and release of the back key at `ms` after the start, in wall-clock time.
    void PressAt(double ms) {
        // The time is absolute from the start, not from the previous press, and is set before the
        // key goes down. The handler acts on release, so the second step is the one that triggers
        // it.
        engine().clock().SetNowUtc(kStartUtc + ms / 1000.0);
        engine().input().PressKey(host::Key::Escape);
        Step();
        engine().input().ReleaseKey(host::Key::Escape);
        Step();
    }
    // Exit dialogs asked of the SDK so far.
    int ExitRequests() const {
        int n = 0;
        // Each comparison adds 0 or 1. The count runs over the whole test and is never reset.
        for (const auto& call : fake->Calls()) n += call.method == "onExit";
        return n;
    }
    AndroidBackButtonHandler* handler = nullptr;
};

TEST_F(BackKeyTest, FirstPressShowsTheNoticeAndKeepsItsTime) {
    PressAt(0);
    EXPECT_EQ(Toast::Showing(), "再按一次退出");
    EXPECT_EQ(ExitRequests(), 0);
    EXPECT_DOUBLE_EQ(handler->lastTime, kStartUtc * 1000.0);
}

TEST_F(BackKeyTest, HoldingTheKeyDoesNothingUntilItIsReleased) {
    engine().input().PressKey(host::Key::Escape);
    Step(3);
    EXPECT_EQ(Toast::Showing(), "");
    EXPECT_DOUBLE_EQ(handler->lastTime, 0);
}

TEST_F(BackKeyTest, TheLocalZoneCountsInTheTime) {
    engine().clock().SetLocalOffset(3600);
    PressAt(0);
    // The stored time is local: an offset of 3600 seconds adds 3600000 milliseconds.
    EXPECT_DOUBLE_EQ(handler->lastTime, (kStartUtc + 3600) * 1000.0);
}

struct PressCase {
    const char* name;
    double secondPressMs;
    bool asksForExit;
};

class SecondPressTest : public BackKeyTest, public ::testing::WithParamInterface<PressCase> {};

// The window is exclusive: 2999 ms after the notice asks for exit, while 3000 ms shows the notice
// again and stores the new time.
TEST_P(SecondPressTest, OnlyAPressWithinThreeSecondsAsksForExit) {
    const PressCase& c = GetParam();
    PressAt(0);
    double noticeTime = handler->lastTime;
    PressAt(c.secondPressMs);
    EXPECT_EQ(ExitRequests(), c.asksForExit ? 1 : 0);
    if (c.asksForExit) {
        // An exit request leaves the stored time alone, so the window keeps running from the
        // notice.
        EXPECT_DOUBLE_EQ(handler->lastTime, noticeTime);
        EXPECT_FALSE(controller->_OnExitConfirm);
        EXPECT_FALSE(controller->_OnExitCancel);
    } else {
        EXPECT_DOUBLE_EQ(handler->lastTime, noticeTime + c.secondPressMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Timing, SecondPressTest,
                         ::testing::Values(PressCase{"Soon", 100, true}, PressCase{"JustInside", 2999, true},
                                           PressCase{"AtTheLimit", 3000, false}, PressCase{"Later", 10000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackKeyTest, TheNoticeStaysTheReferenceAfterAnExitRequest) {
    PressAt(0);
    // 1000 and 2500 are both measured from the notice at 0, giving two requests. 3200 is outside
    // and becomes the new reference, so 6100 is only 2900 ms later and asks again.
    PressAt(1000);
    PressAt(2500);  // still within three seconds of the notice
    EXPECT_EQ(ExitRequests(), 2);
    PressAt(3200);  // the notice again, and a new reference
    EXPECT_EQ(ExitRequests(), 2);
    EXPECT_DOUBLE_EQ(handler->lastTime, kStartUtc * 1000.0 + 3200);
    PressAt(6100);
    EXPECT_EQ(ExitRequests(), 3);
}

}  // namespace
