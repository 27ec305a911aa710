#pragma once
// The frame loop with diagnostics reset, a fixed clock, a known save record and an online device.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugToScreen.h"
#include "host/platform.h"
#include "platform/social/FacebookUtilities.h"

class DiagnosticsTest : public CoreTest {
protected:
    // 2026-03-10 12:00:00.250 UTC, in a zone one hour ahead.
    static constexpr double kNow = 1773144000.25;
    static constexpr int kOffset = 3600;
    static constexpr const char* kNowText = "2026-03-10 13:00:00,250";

    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_diag_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        host::DataFolder::Set(dir.string());
        host::Device::Reload();
        host::Device::Mutable().model = "Test Phone";
        host::Device::Mutable().reachability = host::Reachability::ViaLocalArea;
        engine().clock().SetNowUtc(kNow);
        engine().clock().SetLocalOffset(kOffset);
        fh::DebugUtils::ResetForTests();
        fh::DebugToScreen::ResetForTests();
        fh::FacebookUtilities::ClearBugInfo();
        fh::UserDataManager::ResetForTests();
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        fh::UserDataManager::ResetForTests();
        fh::DebugToScreen::ResetForTests();
        fh::FacebookUtilities::ClearBugInfo();
        fh::DebugUtils::ResetForTests();
        CoreTest::TearDown();
        host::Device::Reload();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A record with a value in every field the summary shows.
    void MakeRecord() {
        auto& m = fh::UserDataManager::Instance();
        ASSERT_TRUE(m.Load());
        auto& d = m.GetService();
        d.level = 37;
        d.LastFinishTaskStage = 3;
        d.LastFinishTaskID = 2;
        d.facebookId = "fb-1001";
        d.language = fh::SystemLanguage::ChineseSimplified;
        d.moneySpend = 12;
        d.coin = 4321;
        d.scrollNum = 8;
        d.FirstDownloadVersion = "1.0.3";
        d.lastVersion = "1.0.9";
        d.nowVersion = "1.0.12";
    }
    static std::string KnownSummary(const std::string& scene) {
        return "level : 37\nPlot : 3 - 2\nFaceBookID : fb-1001\nDevice : Test Phone\nLanguage : ChineseSimplified\n"
               "SceneName : " + scene + "\nMoneySpend : 12\nGold : 4321\nScroll : 8\nIsLogon : False\n"
               "FirstDownloadVersion : 1.0.3\nlastVersion : 1.0.9\nnowVersion : 1.0.12";
    }
    static std::vector<std::string> Sent() { return fh::FacebookUtilities::SentBugInfo(); }

    std::filesystem::path dir;
    std::vector<std::string> lines;
};
