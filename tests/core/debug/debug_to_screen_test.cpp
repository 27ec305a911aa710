// The on-screen debug window's entries: numbering, the switch and the pause, the buttons, posts
// from many threads, and the sizes it takes from the screen.
#include <algorithm>
#include <set>
#include <thread>

#include "DiagnosticsFixture.h"

namespace {

using fh::DebugToScreen;
using fh::DebugUtils;
using fh::LogType;
using fh::TestConfig;

// The window switch is turned on after the base set-up, so nothing the base does to the
// configuration can undo it. Tests that need the switch off must clear it themselves.
class DebugToScreenTest : public DiagnosticsTest {
protected:
    void SetUp() override {
        DiagnosticsTest::SetUp();
        TestConfig::isShowBugWindow = true;
    }
    // Returns a copy taken at the moment of the call. A test that posts again has to call this
    // again to see the new entry.
    static std::vector<std::string> Entries() { return DebugToScreen::msgList.Snapshot(); }
};

TEST_F(DebugToScreenTest, EntriesAreNumberedByTheCountBeforeThem) {
    DebugToScreen::PostException("first");
    DebugToScreen::PostException("second");
    DebugToScreen::PostException("");
    // The number is the count of entries already in the list, so the first is 0. Text posted
    // directly is kept even when empty: the third entry is just the prefix with its trailing
    // space. LogOnScreen, in contrast, drops an empty message.
    EXPECT_EQ(Entries(), (std::vector<std::string>{" i = 0 first", " i = 1 second", " i = 2 "}));
}

TEST_F(DebugToScreenTest, AnEntryOfTheLogHasKindTimeMessageAndStack) {
    DebugUtils::LogOnScreen("Texture missing", LogType::Error, "Loader.Load");
    DebugUtils::LogOnScreen("Null reference", LogType::Exception, "Castle.OnFrame");
    // The text after the number is the kind in brackets, the time, the message and the stack. The
    // apostrophes on both sides of the line break are part of the entry.
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             std::string(" i = 0 [Error]:") + kNowText + ":Texture missing'\n'Loader.Load",
                             std::string(" i = 1 [Exception]:") + kNowText + ":Null reference'\n'Castle.OnFrame"}));
}

TEST_F(DebugToScreenTest, AnEmptyMessageMakesNoEntryAndAnEmptyStackIsTheCurrentOne) {
    DebugUtils::LogOnScreen("", LogType::Error, "stack");
    EXPECT_TRUE(Entries().empty());
    DebugUtils::LogOnScreen("no stack", LogType::Error, "");
    ASSERT_EQ(Entries().size(), 1u);
    // The stack text differs from run to run, so the test compares the part before it and then
    // requires the entry to be longer than that.
    const std::string head = std::string(" i = 0 [Error]:") + kNowText + ":no stack'\n'";
    ASSERT_EQ(Entries()[0].rfind(head, 0), 0u);
    EXPECT_GT(Entries()[0].size(), head.size());
}

TEST_F(DebugToScreenTest, NothingIsKeptWhileTheSwitchIsOffOrTheWindowIsPaused) {
    TestConfig::isShowBugWindow = false;
    DebugToScreen::PostException("switch off");
    TestConfig::isShowBugWindow = true;
    // Posting is static, but the pause is toggled through a window object, so the test needs one.
    // The pause must then stop static posts as well.
    auto& window = engine().CreateObject("Start").Add<DebugToScreen>();
    window.TogglePause();
    DebugToScreen::PostException("paused");
    EXPECT_TRUE(Entries().empty());
    window.TogglePause();
    DebugToScreen::PostException("kept");
    // The two refused posts used up no number: the first entry kept is still 0.
    EXPECT_EQ(Entries(), (std::vector<std::string>{" i = 0 kept"}));
}

TEST_F(DebugToScreenTest, ClearAndCloseBothEmptyTheList) {
    auto& window = engine().CreateObject("Start").Add<DebugToScreen>();
    // Both buttons are called through member pointers, which holds them to the same result.
    for (auto press : {&DebugToScreen::Clear, &DebugToScreen::Close}) {
        DebugToScreen::PostException("a");
        DebugToScreen::PostException("b");
        (window.*press)();
        EXPECT_TRUE(Entries().empty());
        // Numbering starts again with the next entry.
        DebugToScreen::PostException("c");
        EXPECT_EQ(Entries(), (std::vector<std::string>{" i = 0 c"}));
        // Removes entry "c", so the next button's round begins with an empty list.
        DebugToScreen::msgList.Clear();
    }
}

TEST_F(DebugToScreenTest, PostsFromManyThreadsAreAllKeptWithDistinctNumbers) {
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            // The lambda captures nothing. It can still read kEach, because that is a constexpr
            // integer used only for its value.
            for (int i = 0; i < kEach; ++i) DebugToScreen::PostException("x");
        });
    for (auto& t : threads) t.join();
    auto entries = Entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kEach));
    // Entry i must carry number i, for 0 to 799 in list order. That holds only if counting the
    // entries and appending the new one happen as one step. If two threads read the same count, a
    // number would appear twice and another would be missing.
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i], " i = " + std::to_string(i) + " x");
}

TEST_F(DebugToScreenTest, AfterTheWindowIsDestroyedPostsAreIgnored) {
    auto& go = engine().CreateObject("Start");
    DebugToScreen::Init(go);
    ASSERT_TRUE(DebugToScreen::instance);
    DebugToScreen::PostException("before");
    engine().Destroy(go);
    // The frame carries out the destruction. After it the instance reference is empty and the list
    // has lost "before" as well.
    Step(1);
    EXPECT_FALSE(DebugToScreen::instance);
    EXPECT_TRUE(Entries().empty());
    // The test has not touched the switch, and the first test shows that posts are kept when no
    // window was ever made. It is the destruction that makes this post vanish.
    DebugToScreen::PostException("after");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(DebugToScreenTest, InitAddsOneWindow) {
    auto& go = engine().CreateObject("Start");
    DebugToScreen::Init(go);
    DebugToScreen::Init(go);
    std::vector<DebugToScreen*> windows;
    go.GetAllInChildren(windows);
    // The second Init on the same object must find the first window and add nothing. The search
    // also covers children, so a window placed on a child object would be counted too.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(DebugToScreen::instance.get(), windows[0]);
}

TEST_F(DebugToScreenTest, SizesFollowTheScreen) {
    struct Case {
        int width, height;
        float h, w;
        int fontSize;
        host::Rect window;
        host::Vec2 scroll;
    };
    // In the second case w is 720 / 1280 = 0.5625 and h is 1280 / 720 = 1.78. The font size 30
    // times h is 53.3, cut to 53, and the scroll position 50, 50 becomes 28.125, 88.9.
    const Case cases[] = {
        {1280, 720, 1.0f, 1.0f, 30, {0, 0, 1280, 720}, {50, 50}},
        {720, 1280, 1280.0f / 720.0f, 0.5625f, 53, {0, 0, 720, 1280}, {28.125f, 50 * 1280.0f / 720.0f}},
    };
    for (const auto& c : cases) {
        host::Device::Mutable().screenWidth = c.width;
        host::Device::Mutable().screenHeight = c.height;
        // Set to true beforehand, so the last check of the loop proves that adding a window clears
        // it.
        DebugToScreen::banShowOnScreen = true;
        // No frame is stepped before the checks: the sizes must be ready once Add returns. The
        // screen size therefore has to be set before this line.
        auto& window = engine().CreateObject("Start").Add<DebugToScreen>();
        EXPECT_FLOAT_EQ(window.h, c.h);
        EXPECT_FLOAT_EQ(window.w, c.w);
        EXPECT_EQ(window.fontSize, c.fontSize);
        EXPECT_FLOAT_EQ(window.windowRect.w, c.window.w);
        EXPECT_FLOAT_EQ(window.windowRect.h, c.window.h);
        EXPECT_FLOAT_EQ(window.scrollPosition.x, c.scroll.x);
        EXPECT_FLOAT_EQ(window.scrollPosition.y, c.scroll.y);
        EXPECT_FALSE(DebugToScreen::banShowOnScreen);
    }
}

}  // namespace
