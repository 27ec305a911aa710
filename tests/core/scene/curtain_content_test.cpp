// The game's curtain template and scenes: what they hold, and how the curtain looks when drawn by
// the SDL back-end on its offscreen driver. Set FH_CURTAIN_PNG to a file name to keep the picture
// of the closed curtain.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/lang/LangFixture.h"
#include "core/lang/LanguageKeys.h"
#include "core/lang/LocalizationText.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "core/scene/SceneTransition.h"
#include "host/animator.h"
#include "host/backend.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/resources.h"
#include "host/templates.h"

#include "ScreenshotReader.h"

namespace {

namespace fs = std::filesystem;
using fh::SceneTransManager;

constexpr const char* kTemplate = "Prefabs/Common/SceneTransition";

TEST(CurtainContent, TheTemplateAndTheScenesNameOnlyKnownParts) {
    for (const char* path : {kTemplate, "_Scenes/LoadingScene", "_Scenes/SwitchScene"}) {
        auto doc = host::Resources::LoadJson(path);
        ASSERT_TRUE(doc.has_value()) << path;
        // A scene file lists its nodes under "objects" and each is checked by itself, while a
        // template file is one node and is checked whole. An empty list of strings means there was
        // nothing to complain about.
        if (doc->contains("objects"))
            for (const auto& node : (*doc)["objects"])
                EXPECT_EQ(host::ValidateTemplate(node, path), std::vector<std::string>{});
        else
            EXPECT_EQ(host::ValidateTemplate(*doc, path), std::vector<std::string>{});
    }
}

// Starts an engine for each test and instantiates the template into it. The root pointer is
// borrowed and must not be used after TearDown has stopped the engine.
class CurtainTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::EngineOptions o;
        // 1/64 is exact in binary, so adding up frame times brings in no rounding error.
        o.fixedFrameTime = 1.0 / 64.0;
        host::Engine::Start(std::move(o));
        root = host::Instantiate(kTemplate);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use root
        // without checking it again.
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override { host::Engine::Stop(); }
    host::Object* root = nullptr;
};

TEST_F(CurtainTemplateTest, ItStartsOpenAndClearOnACanvasAboveTheDialogs) {
    auto* canvas = root->Get<host::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->sortingOrder, 200);
    auto* m = root->Get<SceneTransManager>();
    auto* fader = root->Get<fh::SceneTransition>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(fader, nullptr);
    ASSERT_TRUE(m->BuLian);
    EXPECT_FALSE(m->BuLian->activeSelf());
    ASSERT_TRUE(fader->bg);
    ASSERT_TRUE(fader->maskTransform);
    auto* bg = fader->bg->Get<host::UiImage>();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->color, fader->TotalTrans);
    // The image may be larger than the canvas but not smaller, or a fade would leave an uncovered
    // strip at an edge.
    EXPECT_GE(bg->size.x, host::kCanvasWidth);
    EXPECT_GE(bg->size.y, host::kCanvasHeight);
    EXPECT_FALSE(bg->raycastTarget);  // a clear fader must not swallow the title's buttons
    EXPECT_GT(fader->transVelo, 0);
}

TEST_F(CurtainTemplateTest, TheCurtainHasClosingAndOpeningClipsOfAboutASecond) {
    auto* m = root->Get<SceneTransManager>();
    std::vector<host::Animator*> animators;
    // The curtain is still inactive at this point, and its animators have to be found all the
    // same.
    m->BuLian->GetAllInChildren(animators, true);
    ASSERT_GE(animators.size(), 2u);
    for (auto* a : animators)
        for (const char* clip : {"lianzi_off", "lianzi_on"}) {
            EXPECT_GE(a->ClipLength(clip), 0.5f) << a->object().Path() << " " << clip;
            // The action of a switch runs CloseTime after the curtain starts to close, so a longer
            // clip would still be moving when the next scene is loaded.
            EXPECT_LE(a->ClipLength(clip), SceneTransManager::CloseTime) << a->object().Path() << " " << clip;
        }
}

TEST_F(CurtainTemplateTest, EveryTipCardFadesInAndOutAndReadsATranslatedTip) {
    std::map<std::string, nlohmann::json> rows;
    auto table = host::Resources::LoadJson("Config/Language/LanguageConfig");
    ASSERT_TRUE(table.has_value());
    // Indexes the language table by key for the lookups below. If a key came twice, the later row
    // would replace the earlier one.
    for (const auto& row : (*table)["data"]) rows[row["Key"].get<std::string>()] = row;

    auto* m = root->Get<SceneTransManager>();
    ASSERT_GE(m->EffectArray.size(), 3u);
    ASSERT_LE(m->EffectArray.size(), 5u);
    const auto known = fh::LanguageKeys::All();
    for (const auto& card : m->EffectArray) {
        ASSERT_TRUE(card);
        SCOPED_TRACE(card->Path());
        EXPECT_FALSE(card->activeSelf());
        EXPECT_NE(card->Get<host::UiGroup>(), nullptr);
        auto* anim = card->Get<host::Animator>();
        ASSERT_NE(anim, nullptr);
        EXPECT_TRUE(anim->HasClip("Tip"));
        // HideTip switches the card off TipHideTime after it starts this clip. A longer clip would
        // be cut short, and a shorter one would leave the card standing after its fade.
        EXPECT_FLOAT_EQ(anim->ClipLength("HideTip"), SceneTransManager::TipHideTime);
        auto* text = card->GetInChildren<fh::LocalizationText>(true);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(std::find(known.begin(), known.end(), text->KeyString), known.end()) << text->KeyString;
        // This has to stop the test before the lookups below: operator[] on the map would insert a
        // null row for an unknown key, and reading a string from it would throw.
        ASSERT_TRUE(rows.count(text->KeyString)) << text->KeyString;
        for (const char* column : {"EN", "CN", "DE"})
            EXPECT_FALSE(rows[text->KeyString][column].get<std::string>().empty()) << text->KeyString << " " << column;
    }
}

// ---- the look ----


class CurtainLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it must be set before the
        // back-end is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        host::EngineOptions o;
        o.headless = false;
        o.fixedFrameTime = 1.0 / 64.0;
        o.backend = host::MakeSdlBackend("curtain", true);
        ASSERT_NE(o.backend, nullptr);
        host::Engine::Start(std::move(o));
        // mkdtemp replaces the six X characters in place, so it needs a writable string. If it
        // fails, dir_ stays empty and TearDown removes nothing.
        std::string t = (fs::temp_directory_path() / "fh_curtain_XXXXXX").string();
        if (mkdtemp(t.data())) dir_ = t;
        lang_ = std::make_unique<LangState>();
        fh::LanguageConfig::Load();
    }
    void TearDown() override {
        // The engine stops first, while the language state it may still read is alive. The folder
        // goes last, with an error code so that a failed removal does not throw.
        host::Engine::Stop();
        lang_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Saves the current picture into the test's folder and reads it back as pixels. A failed save
    // is recorded without ending the test, because a fatal assertion cannot be used in a function
    // that returns a value.
    Shot Take(const std::string& name) {
        std::string file = dir_ + "/" + name;
        EXPECT_TRUE(host::Engine::Get().backend().SaveScreenshot(file));
        return LoadShot(file);
    }
    std::string dir_;
    std::unique_ptr<LangState> lang_;
};

// The stage behind the curtain is plain green, so any of it that shows is easy to find.
bool Stage(SDL_Color c) { return c.g > 200 && c.r < 40 && c.b < 40; }
// Red must be above 60 and lead green by more than 40 and blue by more than 30: (100, 50, 60)
// passes, while (150, 120, 120) fails since 150 is not above 160. Stage needs red below 40, so no
// pixel can count as both.
bool Velvet(SDL_Color c) { return c.r > 60 && c.r > c.g + 40 && c.r > c.b + 30; }

TEST_F(CurtainLookTest, ClosedItCoversTheScreenInVelvetWithTheTipOnTopAndOpenItIsGone) {
    auto& engine = host::Engine::Get();
    engine.CreateObject("Loop").Add<fh::UpdateManager>();
    // Full green from the camera becomes the stage colour that Stage looks for.
    engine.CreateObject("Camera").Add<host::Camera>().background = {0, 1, 0, 1};
    host::Object* root = host::Instantiate(kTemplate);
    ASSERT_NE(root, nullptr);
    auto* m = root->Get<SceneTransManager>();
    engine.Step();

    // Without an action no scene is loaded, so the curtain closes and stays closed for the
    // picture.
    m->ChangeSceneWithEffect(nullptr);
    // Stops 8 frames, an eighth of a second, before the close is over. With a CloseTime of 1.5
    // that is 96 - 8 = 88 frames.
    engine.Step(static_cast<int>(SceneTransManager::CloseTime * 64) - 8);
    Shot closed = Take("closed.png");
    ASSERT_EQ(closed.w, host::kCanvasWidth);
    ASSERT_EQ(closed.h, host::kCanvasHeight);
    // The copy has to be made here, because TearDown deletes the folder with the original.
    if (const char* keep = std::getenv("FH_CURTAIN_PNG"))
        fs::copy_file(dir_ + "/closed.png", keep, fs::copy_options::overwrite_existing);

    int stage = 0, velvet = 0, samples = 0;
    // Samples a grid of points 40 pixels apart, starting 10 pixels in from the corner: x runs 10,
    // 50, 90 and so on.
    for (int y = 10; y < host::kCanvasHeight; y += 40)
        for (int x = 10; x < host::kCanvasWidth; x += 40) {
            SDL_Color c = closed.At(x, y);
            ++samples;
            stage += Stage(c);
            velvet += Velvet(c);
        }
    EXPECT_EQ(stage, 0);
    // More than six tenths of the samples must be velvet, which leaves room for the tip card and
    // for shades outside the test colour. Multiplying before dividing keeps the integer result
    // exact enough: 100 samples give 60, so 61 are needed.
    EXPECT_GT(velvet, samples * 6 / 10);
    // The tip card sits in the middle, light on the dark curtain (below its text).
    SDL_Color middle = closed.At(host::kCanvasWidth / 2, host::kCanvasHeight / 2 - 128);
    // The three channels add up to 765 at most, so a sum above 600 means an average above 200.
    EXPECT_GT(middle.r + middle.g + middle.b, 600) << int(middle.r) << "," << int(middle.g) << "," << int(middle.b);

    // Opening: the same clips the switch plays, then the tip goes.
    std::vector<host::Animator*> animators;
    m->BuLian->GetAllInChildren(animators, true);
    for (auto* a : animators) a->Play("lianzi_on");
    m->HideTip();
    // 80 frames are 1.25 seconds, which must be enough for both the opening clips and the tip's
    // hide clip to end.
    engine.Step(80);
    Shot open = Take("open.png");
    int covered = 0;
    // Counts whatever is not plain green, so a leftover tip card or a tint from the fader would
    // show up as well as the curtain.
    for (int y = 10; y < host::kCanvasHeight; y += 40)
        for (int x = 10; x < host::kCanvasWidth; x += 40) covered += !Stage(open.At(x, y));
    EXPECT_EQ(covered, 0);
}

}  // namespace
