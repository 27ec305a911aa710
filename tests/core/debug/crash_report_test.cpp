// Crash and custom reports: their texts, the 30-second throttle, the filters, and how exceptions and
// lines from other threads reach them.
#include <mutex>
#include <stdexcept>
#include <thread>

#include "DiagnosticsFixture.h"

namespace {

using fh::DebugUtils;
using fh::LogType;
using fh::TestConfig;

class CrashReportTest : public DiagnosticsTest {
protected:
    void SetUp() override {
        DiagnosticsTest::SetUp();
        MakeRecord();
        DebugUtils::Init(*loopObject);
    }
    void Throw(const std::string& message = "boom") {
        DebugUtils::PlatformLog(LogType::Exception, message, "Castle.OnFrame");
    }
    static std::string ReportOf(const std::string& message, const std::string& stack, const std::string& scene) {
        return std::string("[Exception]:") + kNowText + ":" + message + "\n" + stack + "\n" + KnownSummary(scene) + "\n";
    }
};

TEST_F(CrashReportTest, AnExceptionBecomesTheCrashReportText) {
    Throw("Index out of range");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], ReportOf("Index out of range", "Castle.OnFrame", "Untitled"));
    EXPECT_FALSE(DebugUtils::isCanSend);
}

TEST_F(CrashReportTest, TheSummaryNamesTheActiveScene) {
    engine().KeepAcrossScenes(*loopObject);
    engine().NewScene("CastleScene");
    Throw();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], ReportOf("boom", "Castle.OnFrame", "CastleScene"));
}

TEST_F(CrashReportTest, ACustomReportHasTimeMessageAndSummaryAndIsNotThrottled) {
    DebugUtils::ProcessExceptionReportCustom("No purchasingData");
    DebugUtils::ProcessExceptionReportCustom("Crash When Resume!");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], std::string(kNowText) + ":No purchasingData\n" + KnownSummary("Untitled") + "\n");
    EXPECT_EQ(Sent()[1], std::string(kNowText) + ":Crash When Resume!\n" + KnownSummary("Untitled") + "\n");
    EXPECT_TRUE(DebugUtils::isCanSend);  // neither read nor changed
    Throw();
    EXPECT_EQ(Sent().size(), 3u);
}

TEST_F(CrashReportTest, WithoutASaveRecordTheSummaryIsError) {
    fh::UserDataManager::ResetForTests();
    DebugUtils::ProcessExceptionReportCustom("No purchasingData");
    Throw("boom");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], std::string(kNowText) + ":No purchasingData\nError\n");
    EXPECT_EQ(Sent()[1], std::string("[Exception]:") + kNowText + ":boom\nCastle.OnFrame\nError\n");
    EXPECT_FALSE(fh::UserDataManager::Instance().HasRecord());  // a report never loads the save
}

TEST_F(CrashReportTest, ALanguageOutsideTheListPrintsItsNumber) {
    fh::UserDataManager::Instance().GetService().language = static_cast<fh::SystemLanguage>(77);
    EXPECT_NE(DebugUtils::PlayerSummary().find("\nLanguage : 77\n"), std::string::npos);
}

TEST(DiagnosticsTime, LocalTimeIsYearToMilliseconds) {
    struct Case {
        double localSeconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "1970-01-01 00:00:00,000"},
        {951782400.125, "2000-02-29 00:00:00,125"},
        {1773147599.9990001, "2026-03-10 12:59:59,999"},
        {1773144000.25, "2026-03-10 12:00:00,250"},
    };
    for (const auto& c : cases) EXPECT_EQ(DebugUtils::TimeText(c.localSeconds), c.text) << c.localSeconds;
}

TEST_F(CrashReportTest, TwoExceptionsTenSecondsApartMakeOneReport) {
    Throw("first");
    Step(640);  // 10 s
    Throw("second");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_NE(Sent()[0].find(":first\n"), std::string::npos);
}

TEST_F(CrashReportTest, AnExceptionThirtyOneSecondsOfFramesLaterMakesASecondReport) {
    Throw("first");
    Step(1984);  // 31 s
    Throw("second");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_NE(Sent()[1].find(":second\n"), std::string::npos);
}

TEST_F(CrashReportTest, TheWaitEndsOnlyAfterMoreThanThirtySeconds) {
    Throw();
    Step(1920);  // exactly 30 s
    EXPECT_FALSE(DebugUtils::isCanSend);
    Step(1);
    EXPECT_TRUE(DebugUtils::isCanSend);
    // The count starts again from nothing for the next report.
    Throw();
    Step(1920);
    EXPECT_FALSE(DebugUtils::isCanSend);
}

TEST_F(CrashReportTest, ASecondInitDoesNotCountTheWaitTwice) {
    DebugUtils::Init(*loopObject);
    Throw();
    Step(1000);  // 15.6 s: a second job would have counted 31 s
    EXPECT_FALSE(DebugUtils::isCanSend);
}

TEST_F(CrashReportTest, AMoPubExceptionIsNotSentAndStartsNoWait) {
    struct Case {
        const char* message;
        const char* stack;
    };
    const Case cases[] = {
        {"MoPub interstitial failed", "Ads.Show"},
        {"null reference", "com.mopub.mobileads.MoPubView.load"},
        {"MOPUB", ""},
        {"crash in mOpUb", "x"},
    };
    for (const auto& c : cases) {
        DebugUtils::PlatformLog(LogType::Exception, c.message, c.stack);
        EXPECT_TRUE(Sent().empty()) << c.message;
        EXPECT_TRUE(DebugUtils::isCanSend) << c.message;
    }
    Throw("ours");
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(CrashReportTest, AMoPubCustomReportIsNotSent) {
    DebugUtils::ProcessExceptionReportCustom("MoPub reward failed");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CrashReportTest, OfflineNothingIsSentOrKeptAndTheWaitDoesNotStart) {
    host::Device::Mutable().reachability = host::Reachability::NotReachable;
    Throw();
    DebugUtils::ProcessExceptionReportCustom("No purchasingData");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(DebugUtils::isCanSend);
    // Back online, the earlier one is gone for good.
    host::Device::Mutable().reachability = host::Reachability::ViaCarrier;
    Step(1);
    EXPECT_TRUE(Sent().empty());
    Throw("later");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_NE(Sent()[0].find(":later\n"), std::string::npos);
}

TEST_F(CrashReportTest, WithReportsSwitchedOffNothingIsSent) {
    TestConfig::isCommitBugToServer = false;
    Throw();
    DebugUtils::ProcessExceptionReportCustom("No purchasingData");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(DebugUtils::isCanSend);
}

TEST_F(CrashReportTest, OnlyExceptionsAreSentAndOnlyErrorsAndExceptionsReachTheWindow) {
    struct Case {
        LogType type;
        bool entry;
    };
    const Case cases[] = {
        {LogType::Error, true}, {LogType::Assert, false}, {LogType::Warning, false}, {LogType::Log, false},
    };
    TestConfig::isShowBugWindow = true;
    for (const auto& c : cases) {
        fh::DebugToScreen::msgList.Clear();
        DebugUtils::PlatformLog(c.type, "line", "stack");
        EXPECT_TRUE(Sent().empty()) << DebugUtils::Name(c.type);
        EXPECT_EQ(fh::DebugToScreen::msgList.Count(), c.entry ? 1u : 0u) << DebugUtils::Name(c.type);
    }
    EXPECT_TRUE(DebugUtils::isCanSend);
    fh::DebugToScreen::msgList.Clear();
    Throw();
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(fh::DebugToScreen::msgList.Count(), 1u);
}

TEST_F(CrashReportTest, AnErrorMakesNoEntryWhileTheWindowIsOff) {
    DebugUtils::PlatformLog(LogType::Error, "line", "stack");
    EXPECT_EQ(fh::DebugToScreen::msgList.Count(), 0u);
    EXPECT_TRUE(Sent().empty());
}

// A job, a behaviour and a routine that throw: the engine's safe forms catch them and the report
// says what was thrown and where it was caught.
class Thrower final : public host::Behaviour {
public:
    void OnFrame() override {
        if (throwInFrame) throw std::runtime_error("behaviour broke");
    }
    bool throwInFrame = false;
};

TEST_F(CrashReportTest, AnExceptionThrownByAnUpdateJobIsReportedAsAnException) {
    loop->AddNormalUpdateToManager(fh::MakeAction([](float) -> bool { throw std::runtime_error("job broke"); }));
    Step(1);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], ReportOf("job broke", "general update job", "Untitled"));
}

TEST_F(CrashReportTest, AnExceptionThrownByABehaviourIsReportedAsAnException) {
    auto& t = engine().CreateObject("Thrower").Add<Thrower>();
    t.throwInFrame = true;
    Step(1);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].rfind("[Exception]:" + std::string(kNowText) + ":behaviour broke\n", 0), 0u);
}

TEST_F(CrashReportTest, LinesFromAnotherThreadAreHandledOnTheMainThread) {
    std::mutex m;
    std::vector<std::thread::id> sentOn;
    DebugUtils::SetSink([&](LogType, const std::string& line) {
        std::lock_guard<std::mutex> g(m);
        if (line.rfind("Bug report ready", 0) == 0) sentOn.push_back(std::this_thread::get_id());
    });
    TestConfig::isShowBugWindow = true;
    std::thread worker([] {
        DebugUtils::PlatformLog(LogType::Exception, "from worker", "Worker.Run");
        DebugUtils::ProcessExceptionReportCustom("Crash When Resume!");
    });
    worker.join();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(fh::DebugToScreen::msgList.Count(), 0u);
    Step(1);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], ReportOf("from worker", "Worker.Run", "Untitled"));
    EXPECT_EQ(Sent()[1], std::string(kNowText) + ":Crash When Resume!\n" + KnownSummary("Untitled") + "\n");
    EXPECT_EQ(fh::DebugToScreen::msgList.Count(), 1u);
    std::lock_guard<std::mutex> g(m);
    ASSERT_EQ(sentOn.size(), 2u);
    for (auto id : sentOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(CrashReportTest, InitAddsTheWindowOnlyWhenTheSwitchAsksForIt) {
    auto& off = engine().CreateObject("Off");
    DebugUtils::Init(off);
    EXPECT_EQ(off.Get<fh::DebugToScreen>(), nullptr);
    TestConfig::isShowBugWindow = true;
    auto& on = engine().CreateObject("On");
    DebugUtils::Init(on);
    ASSERT_NE(on.Get<fh::DebugToScreen>(), nullptr);
    EXPECT_EQ(fh::DebugToScreen::instance.get(), on.Get<fh::DebugToScreen>());
    DebugUtils::Init(on);
    std::vector<fh::DebugToScreen*> windows;
    on.GetAllInChildren(windows);
    EXPECT_EQ(windows.size(), 1u);
}

}  // namespace
