/*
 * Sets up a working pre-level dialog over a private data folder, so tests can write levels as
 * files and read saves back. PreviewLevel makes the text of a level and Override stores it under
 * the level's number, which has to happen before the dialog reads that level. SetUp switches the
 * folders before it resets the shared data, and TearDown clears that data again so nothing passes
 * to the next test. The remaining helpers open a dialog, find its parts by path and press them,
 * with time counted in frames of 1/64 second.
 */
#pragma once
// The dialogs on the way into a level (pre-level, purchase, unlock gift, lives, and the shop's
// stand-ins they open), made from the game's templates by a dialog manager as start-up makes them,
// with the curtain and a throw-away data folder whose level overrides the tests write.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/config/GameConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageConfig.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"
#include "level/ui/BuyInGameDlg.h"
#include "level/ui/EnterGameDlg.h"
#include "level/ui/GetRewardDlg.h"
#include "meta/lives/GetLifeDlg.h"

// A level text of one or more boards of `width` x `height` with the given maps (every cell on a
// column path, one area over the board).
inline std::string PreviewLevel(const std::vector<int>& targets, int width, int height, const std::vector<std::vector<int>>& maps) {
    // Writes the level as JSON by hand. Each entry of `maps` becomes one board and all boards
    // share the same size. The length of a map is not checked, so a 3 by 3 board has to be given
    // its nine numbers by the caller.
    std::ostringstream s;
    auto list = [&s](const std::vector<int>& v) {
        s << "[";
        // The comma goes before each number but the first, so an empty list comes out as [].
        for (std::size_t i = 0; i < v.size(); ++i) s << (i ? "," : "") << v[i];
        s << "]";
    };
    s << R"({"move": 20, "hard": 0, "probabilityList": [1, 1, 1, 1, 0, 0, 0], "targetList": )";
    list(targets);
    s << R"(, "boardData": [)";
    for (std::size_t b = 0; b < maps.size(); ++b) {
        // The single area spans opposite corners: for a 3 by 3 board it starts at (0, 2) and ends
        // at (2, 0).
        s << (b ? "," : "") << R"({"width": )" << width << R"(, "height": )" << height
          << R"(, "areaList": [{"index": 0, "start": {"x": 0, "y": )" << height - 1 << R"(}, "end": {"x": )" << width - 1
          << R"(, "y": 0}}], "pathList": [)";
        // One path for each column, running from the highest y down to 0. Column 0 of a board
        // three high gives (0, 2), (0, 1), (0, 0), so the first cell, the one without a comma, is
        // the one at height - 1.
        for (int x = 0; x < width; ++x) {
            s << (x ? "," : "") << R"({"v": [)";
            for (int y = height - 1; y >= 0; --y) s << (y == height - 1 ? "" : ",") << R"({"x": )" << x << R"(, "y": )" << y << "}";
            s << "]}";
        }
        s << R"(], "transList": [], "createrList": [], "map": )";
        list(maps[b]);
        s << "}";
    }
    s << "]}";
    return s.str();
}

class PreLevelTest : public CoreTest {
protected:
    // The clock is set to this fixed time, so results do not depend on when the tests run.
    static constexpr double kNow = 1.7e9;

    void SetUp() override {
        CoreTest::SetUp();
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("fh_prelevel_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, so no old save or
        // level is picked up.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Level");
        host::DataFolder::Set(dir.string());
        engine().clock().SetNowUtc(kNow);
        // Done after the data folder is switched, so the data() call below loads from the new,
        // empty folder instead of keeping an earlier test's values.
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::probabilityList.reset();
        fh::GameConfig::ResetForTests();
        // The language tables are loaded once and kept for later tests; TearDown does not unload
        // them.
        if (!fh::LanguageConfig::Loaded()) fh::LanguageConfig::Load();
        fh::UserData& d = data();
        d.level = 1;
        d.curLevel = 1;
        d.life = 5;
        d.lifeConsumeTime = -1;
        d.coin = 1000;
        // Written before the dialogs are made, so level 1, the current level, already has its
        // small board.
        Override(1, PreviewLevel({0, 0, 7}, 3, 3, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}));

        host::Object& canvas = engine().CreateObject("DialogCanvas");
        canvas.Add<host::Canvas>();
        dialogs = &canvas.Add<fh::DialogManagerTemp>();
        // Dialogs are created up front, because the tests fetch them by type or through their
        // instances without creating them.
        for (fh::DialogType t : {fh::DialogType::EnterGameDlg, fh::DialogType::BuyInGameDlg, fh::DialogType::GetRewardDlg,
                                 fh::DialogType::GetLifeDlg, fh::DialogType::ShopDlg, fh::DialogType::FreeCoinsDlg,
                                 fh::DialogType::LostNetworkDlg})
            dialogs->CreateDialog(t);
        curtain = host::Instantiate("Prefabs/Common/SceneTransition");
        Step();
    }
    // The base class goes first, while the resource root and data folder are still the ones the
    // test used. Only then are the shared data reset, the old root put back and the folder
    // deleted.
    void TearDown() override {
        CoreTest::TearDown();
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::probabilityList.reset();
        fh::GameConfig::ResetForTests();
        host::Resources::SetRoot(oldRoot);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Rounds to the nearest frame at 64 a second: 0.3 gives 19.2 and so 19, and 0.5 gives 32.
    static int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }
    fh::UserData& data() { return fh::UserDataManager::Instance().GetService(); }
    // Writes over any earlier text for the same level, so a test can replace a board the setup
    // wrote. Level 14 goes to Level/level_14.txt.
    void Override(int level, const std::string& text) const {
        std::ofstream(dir / "Level" / ("level_" + std::to_string(level) + ".txt"), std::ios::binary) << text;
    }
    fh::EnterGameDlg& pre() { return *fh::EnterGameDlg::Instance(); }
    fh::BuyInGameDlg& buy() { return *fh::BuyInGameDlg::Instance(); }
    fh::GetLifeDlg& lives() { return *fh::GetLifeDlg::Instance(); }
    // A dialog counts as open only if it exists, is marked open and is active along with its
    // parents.
    bool Open(fh::DialogType type) {
        fh::BaseDialog* d = dialogs->Get(type);
        return d && d->isOpenning && d->object().activeInHierarchy();
    }
    // Opens the pre-level dialog as the castle does (or with a retry mode) and lets it open.
    void OpenPreLevel(const std::any& mode = {}) {
        // An empty value is an ordinary entry from the castle; a number such as 1 makes it a
        // retry.
        dialogs->ShowDialog(fh::DialogType::EnterGameDlg, mode);
        Step(Frames(0.3));
    }
    host::Object& Part(host::Object& root, const std::string& path) {
        host::Object* o = root.Find(path);
        EXPECT_NE(o, nullptr) << path;
        // Returns the root when the path is wrong, so the failure is recorded with the path and
        // the caller still holds a valid reference.
        return o ? *o : root;
    }
    host::Object& PrePart(const std::string& path) { return Part(pre().object(), "Panel/" + path); }
    // A part under a hidden parent counts as hidden, even if it is switched on itself.
    bool Shown(const std::string& path) { return PrePart(path).activeInHierarchy(); }
    // The part has to carry a UiText, since its text is read without a check.
    std::string PreText(const std::string& path) { return PrePart(path).Get<host::UiText>()->text; }
    bool Tap(const std::string& path) { return host::Click(PrePart(path)); }
    // Gives a path for PrePart, which puts Panel/ in front: slot 0 is found at Panel/Slots/Slot0.
    std::string Slot(int i) { return "Slots/Slot" + std::to_string(i); }

    std::filesystem::path dir;
    std::string oldRoot;
    fh::DialogManagerTemp* dialogs = nullptr;
    host::Object* curtain = nullptr;
};
