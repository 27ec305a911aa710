// The back-ends: the headless one keeps nothing, the SDL one turns draw lists into pixels (read
// back through screenshots on SDL's offscreen driver) and SDL events into input.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/font_resolver.h"
#include "host/resources.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system temp folder, owned by one object and deleted with everything
// in it when that object goes out of scope.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the random suffix over the six X characters in place, so it needs a
        // mutable buffer. The path is stored only on success; an empty path_ means no directory
        // was made and tells the destructor to remove nothing.
        std::string t = (fs::temp_directory_path() / "fh_backend_XXXXXX").string();
        if (mkdtemp(t.data())) path_ = t;
    }
    // A copy would hold the same path, and whichever object died first would delete the directory
    // under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Points the content root somewhere else for one test.
class ScopedContentRoot {
public:
    // The member initialiser runs before the body, so saved_ takes the old root before SetRoot
    // replaces it. Where a TempDir is the new root, declare it first: locals die in reverse order,
    // so the root is put back before the folder disappears.
    explicit ScopedContentRoot(const std::string& root) : saved_(Resources::Root()) { Resources::SetRoot(root); }
    ScopedContentRoot(const ScopedContentRoot&) = delete;
    ScopedContentRoot& operator=(const ScopedContentRoot&) = delete;
    ~ScopedContentRoot() { Resources::SetRoot(saved_); }

private:
    std::string saved_;
};

// ---- fonts ----

struct FontCase {
    const char* what;
    std::string font, text, expected;
};

// The font name only chooses between the regular and bold Latin files here. The text decides the
// script, and one CJK character is enough: "Level 5 关卡" goes to the CJK font, and so does the bold
// katakana row, whose "Bold" has no effect.
TEST(FontResolver, ResolvesUnshippedFontsByScript) {
    const std::vector<FontCase> cases = {
        {"Latin", "Font/Poetsen One", "Start Game", kLatinFontPath},
        {"Latin bold", "Font/Poetsen One Bold", "Level 12", kLatinBoldFontPath},
        {"Cyrillic", "Font/Poetsen One", "Начать игру", kLatinFontPath},
        {"Greek", "Font/Poetsen One", "Παίξε", kLatinFontPath},
        {"Chinese", "Font/Poetsen One", "开始游戏", kCjkFontPath},
        {"Japanese hiragana", "Font/Poetsen One", "ひらがな", kCjkFontPath},
        {"Japanese katakana", "Font/Poetsen One Bold", "ゲーム", kCjkFontPath},
        {"Korean", "Font/Poetsen One", "게임 시작", kCjkFontPath},
        {"mixed Latin and Chinese", "Font/Poetsen One", "Level 5 关卡", kCjkFontPath},
        {"full-width punctuation", "", "OK！", kCjkFontPath},
        {"empty text, no font", "", "", kLatinFontPath},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveFontPath(c.font, c.text), c.expected) << c.what;
}

TEST(FontResolver, ShippedFontWinsOverTheScript) {
    // The files made here are empty, so the resolver has to go by a file's existence and not by
    // its contents.
    TempDir dir;
    ScopedContentRoot root(dir.path());
    fs::create_directories(dir.File("Font"));
    { std::FILE* f = std::fopen(dir.File("Font/Poetsen One.otf").c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // By script alone this Chinese text would get the CJK font, so the expected path can only come
    // from the shipped file.
    EXPECT_EQ(ResolveFontPath("Font/Poetsen One", "开始"), dir.File("Font/Poetsen One.otf"));
    // .ttf is preferred over .otf.
    { std::FILE* f = std::fopen(dir.File("Font/Poetsen One.ttf").c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    EXPECT_EQ(ResolveFontPath("Font/Poetsen One", "Play"), dir.File("Font/Poetsen One.ttf"));
    // A name that climbs out of the content root is not looked up there.
    EXPECT_EQ(ResolveFontPath("../Font/Poetsen One", "Play"), kLatinFontPath);
}

// The front of the chain is the font chosen for the text; the other script's font has to come
// somewhere after it, so characters missing from the first can still be drawn. Its exact position
// is left open.
TEST(FontResolver, FallbackChainCoversTheOtherScripts) {
    auto cjk = FontFallbackChain("Font/Poetsen One", "第5关");
    ASSERT_FALSE(cjk.empty());
    EXPECT_EQ(cjk.front(), kCjkFontPath);
    EXPECT_NE(std::find(cjk.begin(), cjk.end(), kLatinFontPath), cjk.end());

    auto latin = FontFallbackChain("Font/Poetsen One Bold", "Level 5");
    ASSERT_FALSE(latin.empty());
    EXPECT_EQ(latin.front(), kLatinBoldFontPath);
    EXPECT_NE(std::find(latin.begin(), latin.end(), kCjkFontPath), latin.end());
}

TEST(FontResolver, TellsWhichTextsNeedTheCjkFont) {
    // The cut-off sequence e4 b8 is the first two bytes of 中, and ed a0 80 encodes a surrogate.
    // Both start like three-byte CJK text, so judging by the lead byte alone would give the wrong
    // answer.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Hello", false}, {"Привет", false}, {"中文", true}, {"カタカナ", true}, {"한국어", true},
        {"Score: 100 点", true}, {"", false},
        // Malformed bytes never count as CJK and never fail.
        {"\xff\xfe", false}, {"\xe4\xb8", false}, {"\xed\xa0\x80", false},
    };
    for (const auto& [text, cjk] : cases) EXPECT_EQ(NeedsCjkFont(text), cjk) << text;
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    // One sequence of each length from one to four bytes. For e4 b8 ad the payload bits are 4,
    // 0x38 and 0x2D, giving 0x4000 + 0xE00 + 0x2D = 0x4E2D.
    EXPECT_EQ(DecodeUtf8("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"),
              (std::vector<char32_t>{U'a', 0xE9, 0x4E2D, 0x1F600}));
    // Each malformed byte gives its own replacement character, so a rejected three-byte sequence
    // yields three and decoding resumes at the next byte. The overlong c0 af would otherwise
    // decode to a plain slash.
    const char32_t bad = 0xFFFD;
    EXPECT_EQ(DecodeUtf8("\xff"), (std::vector<char32_t>{bad}));
    EXPECT_EQ(DecodeUtf8("\xe4\xb8"), (std::vector<char32_t>{bad, bad}));             // truncated
    EXPECT_EQ(DecodeUtf8("\xc0\xaf"), (std::vector<char32_t>{bad, bad}));             // overlong
    EXPECT_EQ(DecodeUtf8("\xed\xa0\x80x"), (std::vector<char32_t>{bad, bad, bad, U'x'}));  // surrogate
    // The round trip takes one code point from each encoded length: 0x41 needs one byte, 0x416
    // two, 0xAC00 three and 0x20000 four.
    for (char32_t cp : {char32_t{0x41}, char32_t{0x416}, char32_t{0xAC00}, char32_t{0x20000}})
        EXPECT_EQ(DecodeUtf8(EncodeUtf8(cp)), (std::vector<char32_t>{cp}));
}

// ---- headless ----

TEST(HeadlessBackend, DrawsNothingAndCannotScreenshot) {
    TempDir dir;
    auto backend = MakeHeadlessBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->IsHeadless());
    DrawList list;
    // A non-empty list, so the missing screenshot cannot be put down to there having been nothing
    // to draw.
    list.commands.push_back(DrawCommand{});
    backend->Present(list);
    EXPECT_FALSE(backend->SaveScreenshot(dir.File("shot.png")));
    EXPECT_FALSE(fs::exists(dir.File("shot.png")));
}

TEST(HeadlessBackend, LeavesHandMadeInputAlone) {
    auto backend = MakeHeadlessBackend();
    InputState in;
    in.PressKey(Key::A);
    in.PointerDown({10, 20});
    // Polling must neither clear nor overwrite what the caller put in, including the one-frame
    // wentDown flag; scripted input would otherwise be lost before the game reads it.
    backend->PollInput(in);
    EXPECT_TRUE(in.KeyDown(Key::A));
    EXPECT_TRUE(in.pointer.wentDown);
    EXPECT_EQ(in.pointer.position, (Vec2{10, 20}));
    // The clock may stand still between two quick calls but not run backwards, hence the
    // greater-or-equal comparison below.
    double a = backend->RealSeconds();
    backend->WaitForFrame(1000.0);  // returns at once: headless never waits
    EXPECT_GE(backend->RealSeconds(), a);
}

// ---- SDL, offscreen ----

struct Rgb {
    int r, g, b;
};

// Compares each channel on its own and ignores alpha. The default tolerance absorbs rounding
// between float colours and bytes.
bool Near(SDL_Color c, Rgb e, int tol = 3) {
    return std::abs(c.r - e.r) <= tol && std::abs(c.g - e.g) <= tol && std::abs(c.b - e.b) <= tol;
}

std::string Show(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A screenshot read back; At takes canvas coordinates (origin lower-left, y up).
struct Image {
    int w = 0, h = 0;
    std::vector<Uint8> rgba;
    // Rows are stored top first while y counts up from the bottom, so y = 0 in a 1280-high image
    // reads row 1279 and y = 1279 reads row 0. Nothing is range-checked: callers keep x below w
    // and y below h.
    SDL_Color At(int x, int y) const {
        auto i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // Bounds of the pixels inside `r` that differ from `bg`; count 0 when none.
    struct Ink {
        // The minimums start huge and the maximums at -1 so that the first differing pixel sets
        // all four. With a count of 0 the bounds mean nothing, so check the count before using
        // them.
        int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    };
    // The far edges are exclusive: a rect with x 40 and width 640 scans columns 40 to 679. The
    // tolerance of 8 leaves out the faintest antialiased fringe pixels. The rect has to lie inside
    // the image.
    Ink InkIn(const Rect& r, Rgb bg) const {
        Ink ink;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                if (!Near(At(x, y), bg, 8)) {
                    ++ink.count;
                    ink.minX = std::min(ink.minX, x);
                    ink.maxX = std::max(ink.maxX, x);
                    ink.minY = std::min(ink.minY, y);
                    ink.maxY = std::max(ink.maxY, y);
                }
        return ink;
    }
};

// Any failure gives an image with w and h of 0 and no pixels, which Shot reports through its size
// checks.
Image LoadPng(const std::string& path) {
    Image img;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return img;
    // The conversion fixes the byte order to R, G, B, A whatever format the PNG was decoded to,
    // which At relies on. The loaded surface is freed before the result is checked, so neither
    // outcome leaks it.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return img;
    img.w = c->w;
    img.h = c->h;
    img.rgba.resize(static_cast<std::size_t>(c->w) * static_cast<std::size_t>(c->h) * 4);
    // Rows are copied one at a time because a surface's pitch may be larger than w * 4; the
    // padding must not get into the tightly packed buffer.
    for (int y = 0; y < c->h; ++y)
        std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(c->w) * 4,
                    static_cast<const Uint8*>(c->pixels) + y * c->pitch, static_cast<std::size_t>(c->w) * 4);
    SDL_FreeSurface(c);
    return img;
}

// DrawList's default clear colour, as bytes.
constexpr Rgb kClear{26, 31, 41};

// The helpers from here on fill in only what their kind of command needs. Clip, rotation, flip,
// wrap and the rest keep DrawCommand's defaults until a test sets them.
DrawCommand RectCmd(Rect r, Color c) {
    DrawCommand cmd;
    cmd.kind = DrawKind::Rect;
    cmd.rect = r;
    cmd.color = c;
    return cmd;
}

DrawCommand PictureCmd(const std::string& picture, Rect r, Color c) {
    DrawCommand cmd;
    cmd.kind = DrawKind::Picture;
    cmd.picture = picture;
    cmd.rect = r;
    cmd.color = c;
    return cmd;
}

// The size is in canvas pixels and the text stays on one line unless the caller sets wrap.
DrawCommand TextCmd(const std::string& text, Rect r, int size, TextAlign align = TextAlign::Center) {
    DrawCommand cmd;
    cmd.kind = DrawKind::Text;
    cmd.text = text;
    cmd.font = "Font/Poetsen One";
    cmd.rect = r;
    cmd.fontSize = size;
    cmd.align = align;
    cmd.color = Color::White();
    return cmd;
}

// Each test gets its own back-end and its own folder, so kept textures, input state and presented
// frames do not carry over from one test to the next.
class SdlBackendTest : public ::testing::Test {
protected:
    // SDL reads the variable when its video part starts, so it has to be set before the first
    // SetUp makes a back-end. The final 1 replaces a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    void SetUp() override {
        backend_ = MakeSdlBackend("backend test", true);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // backend_ without checking it.
        ASSERT_NE(backend_, nullptr);
    }
    void TearDown() override { backend_.reset(); }

    // Presents one frame and reads it back through a screenshot.
    Image Shot(const DrawList& list) {
        // SaveScreenshot needs a presented frame, so the order is present, save, load. Calling
        // Shot again overwrites the same file, which is fine because the pixels are already in
        // memory.
        backend_->Present(list);
        std::string file = dir_.File("shot.png");
        // The ASSERT macros need a void function, so a failure here is recorded and the image is
        // still returned to the caller.
        EXPECT_TRUE(backend_->SaveScreenshot(file));
        Image img = LoadPng(file);
        // Offscreen, the window is the canvas: the screenshot is 720x1280.
        EXPECT_EQ(img.w, kCanvasWidth);
        EXPECT_EQ(img.h, kCanvasHeight);
        return img;
    }
    Image Shot(std::vector<DrawCommand> cmds) {
        DrawList list;
        // Only the commands are set, so the frame is cleared to the default colour that kClear
        // stands for.
        list.commands = std::move(cmds);
        return Shot(list);
    }

    TempDir dir_;
    std::unique_ptr<Backend> backend_;
};

TEST_F(SdlBackendTest, FrameComesBackWithCanvasOriginAtTheLowerLeft) {
    EXPECT_FALSE(backend_->IsHeadless());
    Rect textRect{40, 1000, 640, 120};
    // Three kinds of command in one frame, each in its own area. The red rect covers columns 0 to
    // 359 and rows 0 to 639, so a flipped y axis would move it to the upper half.
    Image img = Shot({RectCmd({0, 0, 360, 640}, {1, 0, 0, 1}),
                      PictureCmd("Sprites/Missing/Gem", {400, 700, 240, 240}, {0.2f, 0.6f, 0.9f, 1}),
                      TextCmd("Hello Fernhallow", textRect, 64)});
    // Stops here on a wrong size, because the probes below index the pixels without a range check.
    ASSERT_EQ(img.w, kCanvasWidth);
    ASSERT_EQ(img.h, kCanvasHeight);
    EXPECT_TRUE(Near(img.At(100, 100), {255, 0, 0})) << Show(img.At(100, 100));
    EXPECT_TRUE(Near(img.At(359, 639), {255, 0, 0})) << Show(img.At(359, 639));
    EXPECT_TRUE(Near(img.At(100, 1180), kClear)) << Show(img.At(100, 1180));  // upper left: nothing there
    EXPECT_TRUE(Near(img.At(600, 100), kClear)) << Show(img.At(600, 100));
    // Two columns past the last red one; column 360 itself is left untested to allow for edge
    // rounding.
    EXPECT_TRUE(Near(img.At(361, 100), kClear)) << Show(img.At(361, 100));
    EXPECT_TRUE(Near(img.At(100, 641), kClear)) << Show(img.At(100, 641));
    EXPECT_GT(img.InkIn(textRect, kClear).count, 500);
    // The placeholder's centre is (520, 820). The probe sits 60 pixels lower to miss the label in
    // the middle, and 0.2, 0.6 and 0.9 of 255 give 51, 153 and 230.
    EXPECT_TRUE(Near(img.At(520, 820 - 60), {51, 153, 230})) << Show(img.At(520, 760));
}

TEST_F(SdlBackendTest, AlphaBlendsOverWhatIsBelow) {
    // Half-opaque red over opaque blue: red becomes 0.5 * 255, about 128, and blue keeps the other
    // half, about 127. Drawing in list order matters, since the opaque blue would otherwise hide
    // the red.
    Image img = Shot({RectCmd({0, 0, 720, 1280}, {0, 0, 1, 1}), RectCmd({100, 100, 200, 200}, {1, 0, 0, 0.5f})});
    EXPECT_TRUE(Near(img.At(200, 200), {128, 0, 127}, 4)) << Show(img.At(200, 200));
}

struct ShapeCase {
    PlaceholderShape shape;
    bool cornerCovered;  // whether the rect's corner belongs to the shape
};

TEST_F(SdlBackendTest, MissingPictureDrawsItsPlaceholder) {
    // The outline is the fill at 55 percent in integer arithmetic: 230, 128 and 26 become 126, 70
    // and 14.
    const Rgb fill{230, 128, 26}, edge{fill.r * 55 / 100, fill.g * 55 / 100, fill.b * 55 / 100};
    const Rect r{200, 400, 320, 320};
    for (auto c : {ShapeCase{PlaceholderShape::Box, true}, ShapeCase{PlaceholderShape::RoundBox, false},
                   ShapeCase{PlaceholderShape::Circle, false}, ShapeCase{PlaceholderShape::Diamond, false}}) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        DrawCommand cmd = PictureCmd("Sprites/Element/Crystal", r, {230 / 255.0f, 128 / 255.0f, 26 / 255.0f, 1});
        cmd.shape = c.shape;
        Image img = Shot({cmd});
        // The middle is filled (apart from the label's glyphs).
        int filled = 0, white = 0, total = 0;
        // A 120 by 120 square about the rect's centre (360, 560). It fits inside all four shapes,
        // even the diamond, whose half-diagonal is 160 against the 120 needed to reach the
        // square's corners.
        for (int y = 560 - 60; y < 560 + 60; ++y)
            for (int x = 360 - 60; x < 360 + 60; ++x, ++total) {
                if (Near(img.At(x, y), fill)) ++filled;
                if (Near(img.At(x, y), {255, 255, 255}, 10)) ++white;
            }
        EXPECT_GT(filled, total / 2);
        EXPECT_GT(white, 30);  // the label "Crysta"
        // A darker outline on the left edge; outside the shape stays clear.
        EXPECT_TRUE(Near(img.At(201, 560), edge, 6)) << Show(img.At(201, 560));
        EXPECT_TRUE(Near(img.At(190, 560), kClear)) << Show(img.At(190, 560));
        // One pixel in from the lower-left corner. Only the box reaches it; the other three curve
        // or slant away and leave the clear colour.
        EXPECT_EQ(Near(img.At(201, 401), kClear), !c.cornerCovered) << Show(img.At(201, 401));
    }
}

// Placeholders drawn the same way frame after frame (kept as textures) and one whose size changes
// every frame (drawn afresh) look as they should.
TEST_F(SdlBackendTest, PlaceholdersLookTheSameFrameAfterFrame) {
    const Color orange{230 / 255.0f, 128 / 255.0f, 26 / 255.0f, 1};
    // A circle about the canvas centre (360, 640). The label is a space and not empty, because an
    // unset label shows the picture's name and would put glyphs over the probes.
    auto circle = [&](float side, Color c) {
        DrawCommand cmd = PictureCmd("Sprites/Missing/Gem", {360 - side / 2, 640 - side / 2, side, side}, c);
        cmd.shape = PlaceholderShape::Circle;
        cmd.label = " ";
        return cmd;
    };
    // Steady: the same circle for five frames, then read.
    for (int i = 0; i < 5; ++i) backend_->Present(DrawList{});
    DrawList steady;
    steady.commands = {circle(300, orange)};
    for (int i = 0; i < 5; ++i) backend_->Present(steady);
    Image kept = Shot(steady);
    // With side 300 the radius is 150 and the left edge lies at x = 210, between the probes at 212
    // and 208. The corner probe is 140 away on both axes, about 198 from the centre, so it is
    // inside the square but outside the circle.
    EXPECT_TRUE(Near(kept.At(360, 640), {230, 128, 26})) << Show(kept.At(360, 640));
    EXPECT_TRUE(Near(kept.At(212, 640), {230, 128, 26})) << Show(kept.At(212, 640));  // just inside the outline
    EXPECT_TRUE(Near(kept.At(208, 640), kClear)) << Show(kept.At(208, 640));       // just outside
    EXPECT_TRUE(Near(kept.At(220, 500), kClear)) << Show(kept.At(220, 500));       // the square's corner

    // Growing by 10 pixels a frame: each frame shows its own size, never an older one.
    for (int side = 100; side <= 200; side += 10) {
        DrawList growing;
        growing.commands = {circle(static_cast<float>(side), orange)};
        backend_->Present(growing);
    }
    DrawList last;
    last.commands = {circle(210, orange)};
    Image grown = Shot(last);
    // Side 210 puts the left edge at 255, between the probes at 260 and 250. The previous frame's
    // circle of side 200 has its edge right at 260, so reusing it would not show the full fill
    // there.
    EXPECT_TRUE(Near(grown.At(360 - 100, 640), {230, 128, 26})) << Show(grown.At(260, 640));
    EXPECT_TRUE(Near(grown.At(360 - 110, 640), kClear)) << Show(grown.At(250, 640));

    // Half transparent and steady: still blended over what is below.
    DrawList faded;
    // The fade must count once. If it were baked into a kept texture and applied again when
    // drawing, red would come out near 64 and not 128.
    faded.commands = {RectCmd({0, 0, 720, 1280}, {0, 0, 1, 1}), circle(300, {1, 0, 0, 0.5f})};
    for (int i = 0; i < 3; ++i) backend_->Present(faded);
    Image blend = Shot(faded);
    EXPECT_TRUE(Near(blend.At(300, 640), {128, 0, 127}, 4)) << Show(blend.At(300, 640));
}

// Keeping a shape as a texture happens in the middle of a frame: the clip of the command and of the
// ones after it stays as each asks.
TEST_F(SdlBackendTest, KeepingAShapeLeavesTheClipAsItWas) {
    // The shape spans 100 to 400 on both axes but its clip stops at 250, so (200, 200) shows it
    // and (300, 300) does not.
    DrawCommand clipped = PictureCmd("Sprites/Missing/Gem", {100, 100, 300, 300}, {0, 1, 0, 1});
    clipped.shape = PlaceholderShape::RoundBox;
    clipped.label = " ";
    clipped.clip = true;
    clipped.clipRect = {100, 100, 150, 150};
    // The copy keeps the colour, shape, blank label and clip flag. Only the rects differ: this
    // shape spans x 450 to 650 and is cut at 550.
    DrawCommand after = clipped;
    after.rect = {450, 100, 200, 200};
    after.clipRect = {450, 100, 100, 300};
    DrawList list;
    list.commands = {clipped, after, RectCmd({0, 600, 720, 100}, {1, 0, 0, 1})};
    // Repeated frames give the back-end the chance to keep both shapes before the frame that is
    // read.
    for (int i = 0; i < 3; ++i) backend_->Present(list);
    Image img = Shot(list);
    EXPECT_TRUE(Near(img.At(200, 200), {0, 255, 0})) << Show(img.At(200, 200));
    EXPECT_TRUE(Near(img.At(300, 300), kClear)) << Show(img.At(300, 300));  // inside the shape, outside its clip
    EXPECT_TRUE(Near(img.At(500, 200), {0, 255, 0})) << Show(img.At(500, 200));
    EXPECT_TRUE(Near(img.At(600, 200), kClear)) << Show(img.At(600, 200));
    // The last command has no clip, so a clip left over from the shapes before it would cut one or
    // both of these ends.
    EXPECT_TRUE(Near(img.At(10, 650), {255, 0, 0})) << Show(img.At(10, 650));  // unclipped: the whole width
    EXPECT_TRUE(Near(img.At(710, 650), {255, 0, 0})) << Show(img.At(710, 650));
}

TEST_F(SdlBackendTest, PlaceholderShowsTheGivenLabel) {
    auto cmd = PictureCmd("Sprites/Element/Crystal", {200, 400, 320, 160}, {0.2f, 0.5f, 0.2f, 1});
    // The copy taken before the label is set falls back to the picture's name, so the two shots
    // differ in label only.
    auto withLabel = cmd;
    withLabel.label = "A";
    Image longLabel = Shot({cmd});
    Image shortLabel = Shot({withLabel});
    Rect r{200, 400, 320, 160};
    Rgb fill{51, 128, 51};
    // The scanned area is inset by 10 pixels on each side to keep the darker outline from counting
    // as ink against the fill.
    auto inkLong = longLabel.InkIn({210, 410, 300, 140}, fill);
    auto inkShort = shortLabel.InkIn({210, 410, 300, 140}, fill);
    ASSERT_GT(inkShort.count, 0);
    // Compares ink widths and not exact sizes, so it holds whatever the font's metrics: one letter
    // has to take less than half the width of the name.
    EXPECT_LT(inkShort.maxX - inkShort.minX, (inkLong.maxX - inkLong.minX) / 2);
    EXPECT_NEAR((inkShort.minX + inkShort.maxX) / 2.0, r.x + r.w / 2, 8);
}

// Content with one picture, "Sprites/Two": its left half blue, its right half yellow.
bool WriteTwoColourPicture(const TempDir& content) {
    // IMG_SavePNG does not create folders, so the parent has to exist first.
    fs::create_directories(content.File("Sprites"));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_Rect left{0, 0, 32, 32}, right{32, 0, 32, 32};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 255, 255, 0, 255));
    bool saved = IMG_SavePNG(s, content.File("Sprites/Two.png").c_str()) == 0;
    SDL_FreeSurface(s);
    return saved;
}

TEST_F(SdlBackendTest, PicturesLoadWithTintAndFlip) {
    TempDir content;
    ASSERT_TRUE(WriteTwoColourPicture(content));
    // The back-end was made in SetUp, before the root moves, so it has to look pictures up under
    // the root in force when it draws.
    ScopedContentRoot root(content.path());
    struct Case {
        bool flip;
        Color tint;
        Rgb left, right;
    };
    // Tint multiplies each channel: pure red turns blue (0, 0, 255) to black and yellow (255, 255,
    // 0) to red. Flipping swaps the halves without touching the colours.
    for (const auto& c : {Case{false, Color::White(), {0, 0, 255}, {255, 255, 0}},
                          Case{true, Color::White(), {255, 255, 0}, {0, 0, 255}},
                          Case{false, {1, 0, 0, 1}, {0, 0, 0}, {255, 0, 0}}}) {
        // The 64 by 32 picture is stretched to 400 by 200, which puts its colour seam at x = 300.
        // Both probes stay 150 pixels from it, clear of any filtering.
        auto cmd = PictureCmd("Sprites/Two", {100, 100, 400, 200}, c.tint);
        cmd.flipX = c.flip;
        Image img = Shot({cmd});
        EXPECT_TRUE(Near(img.At(150, 200), c.left)) << c.flip << Show(img.At(150, 200));
        EXPECT_TRUE(Near(img.At(450, 200), c.right)) << c.flip << Show(img.At(450, 200));
    }
}

TEST_F(SdlBackendTest, RectsTurnCounterClockwiseAboutTheirCentre) {
    auto cmd = RectCmd({260, 540, 200, 200}, {1, 0, 0, 1});
    // The lower-right corner is (100, -100) from the centre. Turned 30 degrees counter-clockwise
    // that becomes (136.6, -36.6), and clockwise (36.6, -136.6); the last two probes lie just
    // inside those two corners.
    cmd.rotationDeg = 30;
    Image img = Shot({cmd});
    EXPECT_TRUE(Near(img.At(360, 640), {255, 0, 0}));
    // The unturned lower-right corner is uncovered now.
    EXPECT_TRUE(Near(img.At(455, 545), kClear)) << Show(img.At(455, 545));
    // That corner, turned 30 degrees counter-clockwise about (360, 640), lands near (497, 603)...
    EXPECT_TRUE(Near(img.At(490, 603), {255, 0, 0})) << Show(img.At(490, 603));
    // ...and turned clockwise it would cover (390, 515).
    EXPECT_TRUE(Near(img.At(390, 515), kClear)) << Show(img.At(390, 515));
}

TEST_F(SdlBackendTest, ClipKeepsDrawingInsideTheClipRect) {
    auto clipped = RectCmd({0, 0, 720, 1280}, {1, 0, 0, 1});
    // The rect covers the whole canvas, so whatever limits the red must come from the clip, which
    // spans 100 to 300 on both axes.
    clipped.clip = true;
    clipped.clipRect = {100, 100, 200, 200};
    Image img = Shot({clipped});
    EXPECT_TRUE(Near(img.At(200, 200), {255, 0, 0}));
    EXPECT_TRUE(Near(img.At(50, 50), kClear));
    EXPECT_TRUE(Near(img.At(350, 200), kClear));
    EXPECT_TRUE(Near(img.At(200, 350), kClear));

    clipped.clipRect = {100, 100, 0, 0};  // an empty clip shows nothing
    Image none = Shot({clipped});
    EXPECT_TRUE(Near(none.At(200, 200), kClear));
    // A zero-sized clip is still a clip. If it were taken for no clip at all, the rect would cover
    // the canvas and both probes would be red.
    EXPECT_TRUE(Near(none.At(600, 1000), kClear));
}

TEST_F(SdlBackendTest, TextAlignsInsideItsRectAndIsCentredVertically) {
    // Spans x 40 to 680 and y 600 to 700, so its centre is (360, 650).
    const Rect r{40, 600, 640, 100};
    struct Case {
        TextAlign align;
        const char* what;
    };
    for (auto c : {Case{TextAlign::Left, "left"}, Case{TextAlign::Center, "center"}, Case{TextAlign::Right, "right"}}) {
        Image img = Shot({TextCmd("Wide", r, 48, c.align)});
        // Scans the full width and 100 pixels above and below the rect, so text that strays
        // outside is found by the bounds checks and not left out.
        auto ink = img.InkIn({0, 500, 720, 300}, kClear);
        ASSERT_GT(ink.count, 100) << c.what;
        switch (c.align) {
            case TextAlign::Left: EXPECT_LT(ink.minX, 40 + 12); break;
            case TextAlign::Right: EXPECT_GT(ink.maxX, 680 - 12); break;
            case TextAlign::Center: EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 360, 8); break;
        }
        // The ink's middle is not exactly the line's middle, because these letters rise above the
        // baseline but do not drop below it; the tolerance of 12 allows for that.
        EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 650, 12) << c.what;
        EXPECT_GE(ink.minX, 40);
        EXPECT_LE(ink.maxX, 680);
    }
}

TEST_F(SdlBackendTest, TextTakesItsColour) {
    auto cmd = TextCmd("Gold", {40, 600, 640, 100}, 64);
    cmd.color = {1, 0.8f, 0, 1};
    Image img = Shot({cmd});
    // Counts matching pixels in place of probing one, since where the strokes fall depends on the
    // font. Antialiased edges blend with the background and do not count.
    int gold = 0;
    for (int y = 600; y < 700; ++y)
        for (int x = 40; x < 680; ++x)
            if (Near(img.At(x, y), {255, 204, 0}, 6)) ++gold;
    EXPECT_GT(gold, 200);
}

TEST_F(SdlBackendTest, WrappedTextBreaksIntoLinesInsideTheWidth) {
    const Rect r{200, 300, 320, 600};
    const std::string words = "one two three four five six seven eight";
    auto wrapped = TextCmd(words, r, 40, TextAlign::Left);
    wrapped.wrap = true;
    auto ink = Shot({wrapped}).InkIn({0, 0, 720, 1280}, kClear);
    // Three times the font size is more than one or two lines can cover, so the words must have
    // broken at least twice.
    EXPECT_GT(ink.maxY - ink.minY, 3 * 40);
    EXPECT_GE(ink.minX, 200);
    EXPECT_LE(ink.maxX, 520);

    // The same words without wrap show that the breaks come from the flag and not from the rect's
    // width.
    auto line = TextCmd(words, r, 40, TextAlign::Left);
    auto one = Shot({line}).InkIn({0, 0, 720, 1280}, kClear);
    EXPECT_LT(one.maxY - one.minY, 50);
    EXPECT_GT(one.maxX, 520);  // a single line runs past the rect

    // Chinese wraps between characters, without spaces.
    auto cjk = TextCmd("这是一段没有空格的很长的中文句子需要换行", r, 40, TextAlign::Left);
    cjk.wrap = true;
    auto cjkInk = Shot({cjk}).InkIn({0, 0, 720, 1280}, kClear);
    EXPECT_GT(cjkInk.maxY - cjkInk.minY, 2 * 40);
    EXPECT_LE(cjkInk.maxX, 520);
}

TEST_F(SdlBackendTest, MixedScriptsDrawTheLatinPartInTheLatinFont) {
    // The CJK font has no digits: the "12" of "关 12" must look exactly like "12" on its own,
    // not like two missing-glyph boxes.
    const Rect r{100, 600, 520, 100};
    Image han = Shot({TextCmd("关", r, 48, TextAlign::Left)});
    Image mixed = Shot({TextCmd("关 12", r, 48, TextAlign::Left)});
    Image digits = Shot({TextCmd("12", r, 48, TextAlign::Left)});
    auto hanInk = han.InkIn(r, kClear);
    ASSERT_GT(hanInk.count, 0);
    // Everything to the right of 关, starting two pixels past its last inked column and ending at
    // the rect's right edge, 620. In the mixed shot only the digits are left in it.
    Rect right{static_cast<float>(hanInk.maxX + 2), r.y, r.x + r.w - static_cast<float>(hanInk.maxX + 2), r.h};
    auto a = mixed.InkIn(right, kClear);
    auto b = digits.InkIn(r, kClear);
    ASSERT_GT(b.count, 0);
    // The two inked boxes must match in size before they can be laid over each other pixel by
    // pixel.
    ASSERT_EQ(a.maxX - a.minX, b.maxX - b.minX);
    ASSERT_EQ(a.maxY - a.minY, b.maxY - b.minY);
    int same = 0, total = 0;
    // Both boxes are walked from their own lower-left corners, so the digits' different places on
    // the canvas cancel out. Pixels are compared as ink or background only, and 3 percent may
    // differ at the antialiased edges.
    for (int y = 0; y <= b.maxY - b.minY; ++y)
        for (int x = 0; x <= b.maxX - b.minX; ++x, ++total)
            if (Near(mixed.At(a.minX + x, a.minY + y), kClear, 8) == Near(digits.At(b.minX + x, b.minY + y), kClear, 8))
                ++same;
    EXPECT_GT(same, total * 97 / 100);
}

TEST_F(SdlBackendTest, BadCommandsDrawNothingAndNeverFail) {
    // All five go into one frame: a bad command must not fail, and must not stop the ones after it
    // from drawing either.
    auto nan = RectCmd({std::nanf(""), 0, 100, 100}, {1, 0, 0, 1});
    auto negative = RectCmd({100, 100, -50, 80}, {1, 0, 0, 1});
    auto huge = TextCmd("Big", {0, 0, 720, 1280}, 100000);
    // Stray bytes, a control character and a cut-off sequence around a readable "ok"; the readable
    // part still has to leave ink.
    auto broken = TextCmd("\xff\xfe\x01 ok \xe4\xb8", {0, 1100, 720, 100}, 40);
    auto outside = PictureCmd("../../etc/passwd", {0, 0, 50, 50}, {0, 1, 0, 1});
    Image img = Shot({nan, negative, huge, broken, outside});
    EXPECT_TRUE(Near(img.At(150, 130), kClear));
    EXPECT_GT(img.InkIn({0, 1100, 720, 100}, kClear).count, 0);
    // The rect's centre is (25, 25), so the probe at y = 43 lies above the label.
    EXPECT_TRUE(Near(img.At(25, 43), {0, 255, 0})) << Show(img.At(25, 43));  // an unsafe name gets a placeholder
}

TEST_F(SdlBackendTest, ScreenshotFailsCleanly) {
    EXPECT_FALSE(backend_->SaveScreenshot(dir_.File("before.png")));  // nothing presented yet
    backend_->Present(DrawList{});
    // Missing parent folders are not created; the call reports false, and the next one shows the
    // back-end still works afterwards.
    EXPECT_FALSE(backend_->SaveScreenshot(dir_.File("no/such/folder/shot.png")));
    EXPECT_TRUE(backend_->SaveScreenshot(dir_.File("shot.png")));
}

// ---- input ----

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

// Only the keycode is filled in and the scancode stays 0, so the mapping has to go by keycode.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST_F(SdlBackendTest, KeysMapToHostKeys) {
    const std::vector<std::pair<SDL_Keycode, Key>> cases = {
        {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_q, Key::Q},        {SDLK_a, Key::A},
        {SDLK_z, Key::Z},           {SDLK_0, Key::Num0},         {SDLK_7, Key::Num7},     {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},       {SDLK_RETURN, Key::Return},  {SDLK_SPACE, Key::Space}, {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_TAB, Key::Tab},       {SDLK_LEFT, Key::Left},      {SDLK_DOWN, Key::Down},
    };
    InputState in;
    backend_->PollInput(in);  // whatever the window said at start
    // Each key goes through press, repeat and release before the next one. Escape appears twice,
    // for two keycodes, and the release lets the second start from an unpressed key.
    for (auto [sym, key] : cases) {
        in.BeginFrame();
        Push(KeyEvent(SDL_KEYDOWN, sym));
        backend_->PollInput(in);
        EXPECT_TRUE(in.KeyDown(key)) << sym;
        EXPECT_TRUE(in.KeyHeld(key)) << sym;
        // BeginFrame drops the one-frame flags but not the held state. Without it KeyDown would
        // still be set from the press, and the repeat check below would fail.
        in.BeginFrame();
        Push(KeyEvent(SDL_KEYDOWN, sym, true));  // auto-repeat is not a new press
        backend_->PollInput(in);
        EXPECT_FALSE(in.KeyDown(key)) << sym;
        in.BeginFrame();
        Push(KeyEvent(SDL_KEYUP, sym));
        backend_->PollInput(in);
        EXPECT_TRUE(in.KeyUp(key)) << sym;
        EXPECT_FALSE(in.KeyHeld(key)) << sym;
    }
    in.BeginFrame();
    Push(KeyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK));  // not ours: ignored
    backend_->PollInput(in);
    for (bool down : in.wentDown) EXPECT_FALSE(down);
}

TEST_F(SdlBackendTest, MouseAndFirstTouchAreThePointerInCanvasCoordinates) {
    InputState in;
    backend_->PollInput(in);
    in.BeginFrame();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    // Window y counts down from the top, so 200 arrives as 1280 - 200 = 1080 on the canvas.
    down.button.y = 200;
    Push(down);
    backend_->PollInput(in);
    EXPECT_TRUE(in.pointer.down);
    EXPECT_TRUE(in.pointer.wentDown);
    EXPECT_NEAR(in.pointer.position.x, 100, 1);
    EXPECT_NEAR(in.pointer.position.y, 1280 - 200, 1);

    in.BeginFrame();
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.y = 1270;
    Push(up);
    backend_->PollInput(in);
    EXPECT_FALSE(in.pointer.down);
    EXPECT_TRUE(in.pointer.wentUp);
    EXPECT_NEAR(in.pointer.position.y, 10, 1);

    // Mouse events SDL makes up from touches are not counted twice.
    in.BeginFrame();
    SDL_Event synthetic = down;
    // SDL marks mouse events it derives from touches with this id. Taking them as well as the
    // finger events would press the pointer twice for one touch.
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    Push(synthetic);
    backend_->PollInput(in);
    EXPECT_FALSE(in.pointer.wentDown);

    // The first finger drives the pointer; a second one does not.
    in.BeginFrame();
    SDL_Event f1{};
    f1.type = SDL_FINGERDOWN;
    f1.tfinger.touchId = 1;
    f1.tfinger.fingerId = 7;
    // Finger positions are fractions of the window with y downwards: 0.25 * 720 = 180, and (1 -
    // 0.75) * 1280 = 320.
    f1.tfinger.x = 0.25f;
    f1.tfinger.y = 0.75f;
    Push(f1);
    // The second finger lands in the same frame at x = 0.9, which would be 648; the pointer has to
    // stay at 180.
    SDL_Event f2 = f1;
    f2.tfinger.fingerId = 8;
    f2.tfinger.x = 0.9f;
    Push(f2);
    backend_->PollInput(in);
    EXPECT_TRUE(in.pointer.wentDown);
    EXPECT_NEAR(in.pointer.position.x, 180, 1);
    EXPECT_NEAR(in.pointer.position.y, 320, 1);

    in.BeginFrame();
    // The other finger moves before the first one lifts. The pointer must ignore that motion and
    // end where the first finger left, at (360, 640).
    SDL_Event moveOther = f2;
    moveOther.type = SDL_FINGERMOTION;
    Push(moveOther);
    SDL_Event lift = f1;
    lift.type = SDL_FINGERUP;
    lift.tfinger.x = 0.5f;
    lift.tfinger.y = 0.5f;
    Push(lift);
    backend_->PollInput(in);
    EXPECT_TRUE(in.pointer.wentUp);
    EXPECT_NEAR(in.pointer.position.x, 360, 1);
    EXPECT_NEAR(in.pointer.position.y, 640, 1);
}

TEST_F(SdlBackendTest, WheelPinchTextAndQuitArrive) {
    InputState in;
    backend_->PollInput(in);
    in.BeginFrame();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2;
    Push(wheel);
    // With the flipped direction SDL reports the amounts with the opposite sign, so this 1 counts
    // as -1 and the frame's total is 2 - 1 = 1.
    SDL_Event flipped = wheel;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    flipped.wheel.y = 1;
    flipped.wheel.preciseY = 1;
    Push(flipped);
    SDL_Event pinch{};
    pinch.type = SDL_MULTIGESTURE;
    pinch.mgesture.dDist = 0.05f;
    Push(pinch);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // A two-byte UTF-8 character, to show that typed text arrives as whole bytes and is not cut to
    // one char per event.
    std::strcpy(text.text.text, "\xc3\xa9");
    Push(text);
    backend_->PollInput(in);
    EXPECT_FLOAT_EQ(in.wheel, 1.0f);
    EXPECT_FLOAT_EQ(in.pinch, 0.05f);
    EXPECT_EQ(in.typedText, "\xc3\xa9");
    EXPECT_FALSE(in.quitRequested);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    backend_->PollInput(in);
    EXPECT_TRUE(in.quitRequested);
}

TEST_F(SdlBackendTest, FingersArriveAsTouchesWithSmallIdsAndMouseTouchesAreDropped) {
    InputState in;
    backend_->PollInput(in);
    in.BeginFrame();
    // The device defaults to an ordinary touch id, so only the event standing for the mouse has to
    // name its own.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    Push(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f));
    Push(finger(SDL_FINGERDOWN, 9002, 0.5f, 0.5f));
    Push(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));  // the mouse, seen as a touch
    backend_->PollInput(in);
    ASSERT_EQ(in.touches.size(), 2u);
    // SDL's finger ids can be any number, so each finger gets the next small id in order of
    // landing: 9001 becomes 0 and 9002 becomes 1. The mouse's touch takes neither an entry nor an
    // id.
    EXPECT_EQ(in.touches[0].fingerId, 0);
    EXPECT_EQ(in.touches[1].fingerId, 1);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    EXPECT_NEAR(in.touches[0].position.x, 180, 1);
    EXPECT_NEAR(in.touches[0].position.y, 320, 1);

    in.BeginFrame();
    Push(finger(SDL_FINGERMOTION, 9002, 0.6f, 0.5f));
    // The motion is pushed before this lift, yet the lifted finger is still first in the list:
    // entries keep their place and do not follow event order.
    Push(finger(SDL_FINGERUP, 9001, 0.25f, 0.75f));
    Push(finger(SDL_FINGERDOWN, 9003, 0.9f, 0.9f));  // the lifted finger's id is not reused in its frame
    backend_->PollInput(in);
    ASSERT_EQ(in.touches.size(), 3u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches[1].phase, TouchPhase::Moved);
    EXPECT_NEAR(in.touches[1].position.x, 432, 1);
    EXPECT_EQ(in.touches[2].fingerId, 2);

    // With multi-touch off, fingers after the first are not reported.
    in.BeginFrame();
    in.multiTouchEnabled = false;
    Push(finger(SDL_FINGERDOWN, 9004, 0.3f, 0.3f));
    backend_->PollInput(in);
    // The finger that ended last frame is gone. The two still down stay listed although
    // multi-touch is now off; only the new finger is refused.
    EXPECT_EQ(in.touches.size(), 2u);
}

TEST_F(SdlBackendTest, QuadsFillTheParallelogramOfTheirCorners) {
    TempDir content;
    ASSERT_TRUE(WriteTwoColourPicture(content));
    ScopedContentRoot root(content.path());
    // A sheared quad: its bottom edge from (100, 400) to (500, 400), its top 200 pixels higher and
    // shifted 100 to the right.
    auto quad = [](const std::string& picture, Color c) {
        // The rect is the bounding box of the corners. The corners themselves run lower-left,
        // lower-right, upper-right, upper-left.
        DrawCommand cmd = PictureCmd(picture, {100, 400, 500, 200}, c);
        cmd.quad = true;
        // A box fills its quad right into the corners, so the placeholder can be probed at the
        // same points as the picture.
        cmd.shape = PlaceholderShape::Box;
        cmd.corners = {Vec2{100, 400}, Vec2{500, 400}, Vec2{600, 600}, Vec2{200, 600}};
        return cmd;
    };
    struct Case {
        const char* what;
        DrawCommand cmd;
        Rgb lowLeft, highRight;
    };
    auto flipped = quad("Sprites/Two", Color::White());
    flipped.flipX = true;
    const Rgb orange{230, 128, 26};
    for (const auto& c : {Case{"picture", quad("Sprites/Two", Color::White()), {0, 0, 255}, {255, 255, 0}},
                          Case{"flipped", flipped, {255, 255, 0}, {0, 0, 255}},
                          Case{"tinted", quad("Sprites/Two", {1, 0, 0, 1}), {0, 0, 0}, {255, 0, 0}},
                          Case{"placeholder", quad("Sprites/Missing", {230 / 255.0f, 128 / 255.0f, 26 / 255.0f, 1}), orange, orange}}) {
        SCOPED_TRACE(c.what);
        Image img = Shot({c.cmd});
        // The left edge moves half a pixel right for each pixel up. At y = 420 the quad spans x
        // 110 to 510 with its seam at 310, so 160 is in the left half; at y = 580 it spans 190 to
        // 590, and 540 is in the right half.
        EXPECT_TRUE(Near(img.At(160, 420), c.lowLeft)) << Show(img.At(160, 420));
        EXPECT_TRUE(Near(img.At(540, 580), c.highRight)) << Show(img.At(540, 580));
        // Outside the parallelogram, inside its bounding box: nothing.
        EXPECT_TRUE(Near(img.At(130, 580), kClear)) << Show(img.At(130, 580));
        // At y = 420 the right edge is at 510, so 570 is outside the quad though inside its rect.
        // Filling the rect in place of the quad would colour it.
        EXPECT_TRUE(Near(img.At(570, 420), kClear)) << Show(img.At(570, 420));
    }
    // Seen edge-on, a quad has no area and draws nothing.
    auto edgeOn = quad("Sprites/Two", Color::White());
    edgeOn.corners = {Vec2{300, 400}, Vec2{300, 400}, Vec2{300, 600}, Vec2{300, 600}};
    edgeOn.rect = {300, 400, 0, 200};
    Image none = Shot({edgeOn});
    EXPECT_TRUE(Near(none.At(300, 500), kClear)) << Show(none.At(300, 500));
}

}  // namespace
}  // namespace host
