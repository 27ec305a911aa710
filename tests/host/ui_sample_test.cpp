// A settings dialog with one of each control, drawn by the SDL back-end on its offscreen driver.
// Set FH_UI_SAMPLE_PNG to a file name to keep the picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/animator.h"
#include "host/backend.h"
#include "host/engine.h"
#include "host/ui_build.h"

#include "ScreenshotReader.h"

namespace {

namespace fs = std::filesystem;
using namespace host;


// Compares red, green and blue and leaves alpha out. Wanted channels run from 0 to 1 and are
// rounded to bytes: 0.42 gives 107.1, then 107, so 97 to 117 pass at the default tolerance, both
// ends included.
bool Near(SDL_Color c, Color want, int tol = 10) {
    auto b = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
    return std::abs(c.r - b(want.r)) <= tol && std::abs(c.g - b(want.g)) <= tol && std::abs(c.b - b(want.b)) <= tol;
}

std::string Show(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

class UiSampleTest : public ::testing::Test {
protected:
    // The driver is chosen before the back-end is made, because SDL reads the variable when its
    // video starts. If no back-end comes, the assertion leaves SetUp, the test body is skipped and
    // TearDown still runs, with dir_ empty.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EngineOptions o;
        o.headless = false;
        o.backend = MakeSdlBackend("interface sample", true);
        ASSERT_NE(o.backend, nullptr);
        Engine::Start(std::move(o));
        std::string t = (fs::temp_directory_path() / "fh_ui_sample_XXXXXX").string();
        // mkdtemp writes the new name over the X's in t itself. dir_ is set only on success, which
        // TearDown's check for an empty name relies on.
        if (mkdtemp(t.data())) dir_ = t;
    }
    void TearDown() override {
        Engine::Stop();
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing.
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    std::string dir_;
};

// The dialog: 620 x 1000 around the canvas centre.
struct Dialog {
    Button* close;
    Button* save;
    Button* cancel;
    ScrollView* levels;
    Dropdown* language;
};

// Builds from back to front, since later siblings are drawn over earlier ones. Positions are
// offsets from the centre with y upwards, and y holds the centre of the current row: 360, 210,
// 120, 20, then -70 for the list's label. The dialog's parts hang under SettingDlg, so the clip
// acts on them as one.
Dialog BuildSettings() {
    using namespace ui_look;
    Object& ui = MakeUiCanvas("UI");
    MakeImage(ui, "Sky", {0, 0}, {720, 1280}, {0.42f, 0.66f, 0.86f, 1}, "");
    MakeImage(ui, "Hill", {0, -520}, {900, 420}, {0.45f, 0.72f, 0.36f, 1}, "UI/Hill", PlaceholderShape::Circle);
    MakeImage(ui, "Mask", {0, 0}, {720, 1280}, {0.05f, 0.05f, 0.12f, 0.55f}, "");

    Object& dlg = MakeUiObject(ui, "SettingDlg", {0, 0});
    auto& anim = dlg.Add<Animator>();
    anim.AddClip({"show", 0.33f, false, Animator::Effect{std::make_pair(0.8f, 1.0f), std::make_pair(0.0f, 1.0f), Ease::OutBack}, {}});
    if (!dlg.Get<UiGroup>()) dlg.Add<UiGroup>();
    MakeImage(dlg, "Panel", {0, 0}, {620, 1000}, kPanel);
    MakeImage(dlg, "Ribbon", {0, 490}, {440, 96}, kTitle);
    // Made before the title and set 2 right and 3 down, so it shows from beneath it.
    MakeText(dlg, "TitleShadow", "Settings", {2, 487}, {420, 96}, 50, {0, 0, 0, 0.3f}, TextAlign::Center, kBoldFont);
    MakeText(dlg, "Title", "Settings", {0, 490}, {420, 96}, 50, Color::White(), TextAlign::Center, kBoldFont);
    Button& close = MakeButton(dlg, "CloseBtn", "X", {272, 462}, {76, 76}, kRed);
    close.targetImage()->shape = PlaceholderShape::Circle;

    float y = 360;
    MakeText(dlg, "NameLabel", "Castle name", {-150, y}, {260, 50}, 30, kInk, TextAlign::Left);
    InputField& name = MakeInputField(dlg, "NameInput", {0, y - 60}, {540, 76}, "Name your castle");
    name.SetText("Briskwood Hall");

    y -= 150;
    MakeToggle(dlg, "MusicToggle", "Music", {-130, y}, 240, true);
    MakeToggle(dlg, "SoundToggle", "Sound", {140, y}, 240, false);

    y -= 90;
    MakeText(dlg, "VolumeLabel", "Volume", {-150, y}, {260, 50}, 30, kInk, TextAlign::Left);
    MakeSlider(dlg, "VolumeSlider", {40, y}, 300, 0, 1, 0.7f);

    y -= 100;
    MakeText(dlg, "LanguageLabel", "Language", {-150, y}, {260, 50}, 30, kInk, TextAlign::Left);
    Dropdown& lang = MakeDropdown(dlg, "LanguageDropdown", {80, y}, {300, 70}, {"English", "Deutsch", "Français", "中文", "日本語"});

    y -= 90;
    MakeText(dlg, "LevelsLabel", "Levels", {-150, y}, {260, 50}, 30, kInk, TextAlign::Left);
    ScrollView& levels = MakeScrollView(dlg, "Levels", {0, y - 155}, {540, 250});
    for (int i = 1; i <= 8; ++i) {
        // Rows are made at {0, 0} and placed by the content's layout. Eight rows of 80 pixels need
        // at least 640 in a list 250 high, so some are out of sight.
        Button& b = MakeButton(*levels.content(), "Level " + std::to_string(i), "Level " + std::to_string(i), {0, 0},
                               {500, 80}, i <= 3 ? kBlue : Color{0.62f, 0.58f, 0.70f, 1});
        if (i > 3) b.SetInteractable(false);
        MakeText(b.object(), "Stars", i <= 3 ? "\u2605\u2605\u2605" : "\u2606\u2606\u2606", {170, 0}, {120, 80}, 30,
                 kGold, TextAlign::Center, kBoldFont);
    }

    Button& cancel = MakeButton(dlg, "CancelBtn", "Cancel", {-145, -420}, {250, 96}, kRed);
    Button& save = MakeButton(dlg, "SaveBtn", "Save", {145, -420}, {250, 96}, kGreen);
    anim.Play("show");
    return {&close, &save, &cancel, &levels, &lang};
}

TEST_F(UiSampleTest, ASettingsDialogReadsLikeTheGame) {
    Engine& e = Engine::Get();
    Dialog d = BuildSettings();
    // The clip lasts 0.33 seconds. Until its ranges reach 1 the dialog does not have its final
    // look, and the samples below would miss.
    e.Step(30);  // the show clip has ended
    // Scroll the list a little and hover the save button, so both show.
    d.levels->SetScrollPosition({0, 0.8f});
    // The centre of the save button: the canvas centre (360, 640) plus (145, -420) is (505, 220).
    e.input().PointerMove({360 + 145, 640 - 420});
    e.Step(10);

    std::string file = dir_ + "/sample.png";
    ASSERT_TRUE(e.backend().SaveScreenshot(file));
    // Copied ahead of the pixel checks, so the picture is kept even when one of them fails.
    if (const char* keep = std::getenv("FH_UI_SAMPLE_PNG")) fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
    Shot s = LoadShot(file);
    // The samples below use canvas coordinates as pixels, so the picture must have exactly the
    // canvas size.
    ASSERT_EQ(s.w, kCanvasWidth);
    ASSERT_EQ(s.h, kCanvasHeight);

    // The panel is cream.
    EXPECT_TRUE(Near(s.At(80, 200), ui_look::kPanel)) << Show(s.At(80, 200));
    // The cancel button's face is red; the hovered save button green, slightly dimmed by its tint.
    Rect cancel = d.cancel->HitRect();
    EXPECT_TRUE(Near(s.At(static_cast<int>(cancel.x + 20), static_cast<int>(cancel.y + cancel.h / 2)), ui_look::kRed))
        << Show(s.At(static_cast<int>(cancel.x + 20), static_cast<int>(cancel.y + cancel.h / 2)));
    Rect save = d.save->HitRect();
    // Asked of the button itself, so the expected colour follows its tint and not a number written
    // here.
    Color hovered = d.save->TintedColor();
    EXPECT_TRUE(Near(s.At(static_cast<int>(save.x + 20), static_cast<int>(save.y + save.h / 2)), hovered))
        << Show(s.At(static_cast<int>(save.x + 20), static_cast<int>(save.y + save.h / 2)));
    // The list is clipped: just below its viewport lies its frame, not a row.
    Rect view = d.levels->ViewportRect();
    SDL_Color under = s.At(static_cast<int>(view.x + 60), static_cast<int>(view.y - 3));
    EXPECT_TRUE(Near(under, ui_look::kInset)) << Show(under);
    // Three pixels above the viewport's lower edge, against three below it for the frame. With the
    // list at 0.8 a row lies here; another row height, spacing or scroll position could put the
    // gap between two rows at this spot.
    SDL_Color inside = s.At(static_cast<int>(view.x + 60), static_cast<int>(view.y + 3));
    EXPECT_FALSE(Near(inside, ui_look::kInset)) << Show(inside);  // a row
    // Outside the dialog the scene is seen through the mask.
    SDL_Color sky = s.At(10, 1270);
    // Unmasked, the sky's blue of 0.86 would be about 219. Under the mask it is 0.86 * 0.45 + 0.12
    // * 0.55 = 0.453, about 115, with red at about 55.
    EXPECT_LT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r);

    // The dropdown, opened, draws its list over the rest.
    d.language->Show();
    e.Step();
    ASSERT_TRUE(e.backend().SaveScreenshot(file));
    // This second variable keeps the picture with the list open.
    if (const char* keep = std::getenv("FH_UI_SAMPLE_OPEN_PNG")) fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
    Shot open = LoadShot(file);
    Vec2 item{0, 0};
    ASSERT_TRUE(ElementCentre(*d.language->OptionItem(2), item));
    // The item must lie over the level list, or the colour check would pass without showing that
    // the opened list is drawn on top.
    Rect levelsView = d.levels->ViewportRect();
    ASSERT_TRUE(levelsView.Contains(item));  // the list covers the level list
    EXPECT_TRUE(Near(open.At(static_cast<int>(item.x - 120), static_cast<int>(item.y)), d.language->itemColor))
        << Show(open.At(static_cast<int>(item.x - 120), static_cast<int>(item.y)));
}

}  // namespace
