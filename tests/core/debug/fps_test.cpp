// The frame-rate and memory overlay: its six lines and the half-second rate.
#include "DiagnosticsFixture.h"
#include "core/debug/FPS.h"

namespace {

using fh::FPS;

// A megabyte here is 1,000,000 bytes and the rest is cut off, not rounded: 12,345,678 gives 12,
// 1,999,999 gives 1 and 999,999 gives 0. Dividing by 1,048,576 would give 11 for the first.
TEST(FpsText, SixLinesInWholeMegabytes) {
    FPS::Memory m;
    m.usedHeap = 12'345'678;
    m.gfxDriver = 0;
    m.allMemory = 1'999'999;
    m.reservedMemory = 250'000'000;
    m.unusedReserved = 999'999;
    EXPECT_EQ(FPS::BuildText(m, "59.94"),
              "UsedHeap:12M\nGfxDriver:0M\nAllMemory:1M\nReservedMemory:250M\nUnUsedReserved:0M\nFPS:59.94\n");
    // With no rate yet, the last line keeps its label and its line break.
    EXPECT_EQ(FPS::BuildText(FPS::Memory{}, ""),
              "UsedHeap:0M\nGfxDriver:0M\nAllMemory:0M\nReservedMemory:0M\nUnUsedReserved:0M\nFPS:\n");
}

TEST(FpsText, TheProcessHasResidentMemoryAndNoDriverFigure) {
    FPS::Memory m = FPS::ReadMemory();
    EXPECT_GT(m.allMemory, 0u);
    EXPECT_EQ(m.gfxDriver, 0u);
}

struct Frames {
    int count;
    float deltaTime;
};
struct RateCase {
    const char* what;
    float timeScale;
    std::vector<Frames> frames;
    const char* shown;  // after the frames
};

class FpsRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FpsRate, TheRateIsTheMeanOfEachFramesRateOverHalfASecond) {
    const auto& c = GetParam();
    FPS fps;
    // The object is made directly, with no engine to start it, so the test itself sets the
    // countdown to a full interval.
    fps.timeleft = fps.updateInterval;
    for (const auto& f : c.frames)
        for (int i = 0; i < f.count; ++i) fps.Tick(f.deltaTime, c.timeScale);
    EXPECT_EQ(fps.FPSAAA, c.shown);
}

// The frame times are powers of two, so their sums are exact: 32 frames of 1/64 s reach 0.5 s and
// 31 do not. For the mixed frames the rates add up to 16 x 64 + 8 x 32 = 1280, and 1280 / 24 =
// 53.33; frames divided by time would give 48. If the second interval kept the first one's sum, it
// would show 53.33 instead of 32.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, FpsRate,
    ::testing::Values(RateCase{"not yet half a second", 1, {{31, 1.0f / 64}}, ""},
                      RateCase{"half a second at 64", 1, {{32, 1.0f / 64}}, "64.00"},
                      RateCase{"mixed frames", 1, {{16, 1.0f / 64}, {8, 1.0f / 32}}, "53.33"},
                      // Scaled frame time and the scale cancel out: the real rate.
                      RateCase{"half speed", 0.5f, {{64, 1.0f / 128}}, "64.00"},
                      RateCase{"frames without time", 0, {{32, 0.0f}}, ""},
                      // The next interval starts from nothing.
                      RateCase{"second interval", 1, {{32, 1.0f / 64}, {16, 1.0f / 32}}, "32.00"}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in a case name, so the spaces of
        // the description are replaced, as in "half_speed".
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

class FpsOverlayTest : public DiagnosticsTest {};

TEST_F(FpsOverlayTest, StartSizesFromTheScreenAndTheTextFollowsTheFrames) {
    host::Device::Mutable().screenWidth = 720;
    host::Device::Mutable().screenHeight = 1280;
    auto& fps = engine().CreateObject("Start").Add<FPS>();
    // The first frame both sizes the overlay and builds its text, so the screen size has to be set
    // before it.
    Step(1);
    EXPECT_FLOAT_EQ(fps.w, 0.5625f);
    EXPECT_FLOAT_EQ(fps.h, 1280.0f / 720.0f);
    EXPECT_EQ(fps.fontSize, 16);
    EXPECT_EQ(fps.color, (host::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(fps.rect.x, 10);
    EXPECT_FLOAT_EQ(fps.rect.y, 70);
    // The width is 200 x 0.5625 and the height 60 x 1.78, about 106.7.
    EXPECT_FLOAT_EQ(fps.rect.w, 112.5f);
    EXPECT_FLOAT_EQ(fps.rect.h, 60 * 1280.0f / 720.0f);
    EXPECT_EQ(fps.sb.rfind("UsedHeap:", 0), 0u);
    // The last five characters are the bare label and its line break: no rate has been measured
    // yet.
    EXPECT_EQ(fps.sb.substr(fps.sb.size() - 5), "FPS:\n");
    // The text of a frame is built before its rate: the 32nd frame sets the rate, the 33rd shows it.
    Step(31);
    EXPECT_EQ(fps.FPSAAA, "64.00");
    EXPECT_EQ(fps.sb.substr(fps.sb.size() - 5), "FPS:\n");
    Step(1);
    EXPECT_EQ(fps.sb.substr(fps.sb.size() - 10), "FPS:64.00\n");
    EXPECT_EQ(std::count(fps.sb.begin(), fps.sb.end(), '\n'), 6);
}

}  // namespace
