// The level-won banner: opened through the dialog manager from its template, it shows its title
// and closes itself.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CoreFixture.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/components.h"
#include "host/resources.h"
#include "level/ui/CongratulationDlg.h"

namespace {

using fh::DialogType;

class CongratulationDlgTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The game's template, with the banner as its dialog component, in a content root of its own.
        oldRoot = host::Resources::Root();
        auto doc = host::Resources::LoadJson("Prefabs/Dialogs/CongratulationDlg");
        ASSERT_TRUE(doc.has_value());
        for (auto& c : (*doc)["components"])
            if (c.value("type", std::string()) == "BaseDialog") c["type"] = "CongratulationDlg";
        dir = std::filesystem::temp_directory_path() /
              ("fh_congratulation_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "Prefabs" / "Dialogs");
        std::ofstream(dir / "Prefabs" / "Dialogs" / "CongratulationDlg.json") << doc->dump(1);
        host::Resources::SetRoot(dir.string());

        host::Object& canvas = engine().CreateObject("DialogCanvas");
        canvas.Add<host::Canvas>();
        manager = &canvas.Add<fh::DialogManagerTemp>();
        manager->CreateDialog(DialogType::CongratulationDlg);
        Step(1);
    }
    void TearDown() override {
        host::Resources::SetRoot(oldRoot);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CoreTest::TearDown();
    }
    fh::CongratulationDlg* Banner() { return dynamic_cast<fh::CongratulationDlg*>(manager->Get(DialogType::CongratulationDlg)); }
    int Frames(float seconds) { return static_cast<int>(seconds * 64.0f); }

    std::filesystem::path dir;
    std::string oldRoot;
    fh::DialogManagerTemp* manager = nullptr;
};

TEST_F(CongratulationDlgTest, ShowsLevelCompleteAndClosesItselfAfterAMoment) {
    fh::CongratulationDlg* banner = Banner();
    ASSERT_NE(banner, nullptr);
    manager->ShowDialog(DialogType::CongratulationDlg);
    host::Object* title = banner->object().Find("Panel/Title");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->Get<host::UiText>(), nullptr);
    EXPECT_EQ(title->Get<host::UiText>()->text, "Level complete!");
    EXPECT_TRUE(banner->isOpenning);

    Step(Frames(fh::CongratulationDlg::ShowTime) - 2);
    EXPECT_TRUE(banner->isOpenning);
    EXPECT_TRUE(banner->object().activeSelf());
    Step(4);
    EXPECT_FALSE(banner->isOpenning);
    Step(Frames(banner->TransitionLength()) + 2);  // its closing transition
    EXPECT_FALSE(banner->object().activeSelf());
    EXPECT_FALSE(manager->IsDialogShowing());
}

TEST_F(CongratulationDlgTest, ABannerClosedEarlyAndOpenedAgainStaysItsFullTime) {
    fh::CongratulationDlg* banner = Banner();
    ASSERT_NE(banner, nullptr);
    manager->ShowDialog(DialogType::CongratulationDlg);
    Step(Frames(0.5f));
    manager->CloseAllDialogs();
    EXPECT_FALSE(banner->isOpenning);
    Step(Frames(0.3f));
    manager->ShowDialog(DialogType::CongratulationDlg);
    Step(Frames(fh::CongratulationDlg::ShowTime) - 2);  // the first opening's wait would have ended long ago
    EXPECT_TRUE(banner->isOpenning);
    Step(4);
    EXPECT_FALSE(banner->isOpenning);
}

}  // namespace
