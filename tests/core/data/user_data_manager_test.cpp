#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "FrameAction.h"
#include "core/app/ApplicationController.h"
#include "core/app/InitGame.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/save/DesEncryption.h"
#include "core/save/SaveFormat.h"
#include "core/save/SaveWriter.h"
#include "core/time/TimeHelper.h"
#include "host/platform.h"
#include "host/resources.h"

namespace {

namespace fs = std::filesystem;
using fh::UserDataManager;

// 2026-03-10 12:00:00 UTC, in a zone one hour ahead.
constexpr double kNow = 1773144000.0;
constexpr int kOffset = 3600;

class UserDataManagerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = fs::temp_directory_path() /
              ("fh_udm_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        host::DataFolder::Set(dir.string());
        host::Device::Mutable().versionName = "1.0.12";
        engine().clock().SetNowUtc(kNow);
        engine().clock().SetLocalOffset(kOffset);
        UserDataManager::ResetForTests();
        fh::InitGame::EnterGameFirstGame = false;
        refreshSent = 0;
        fh::MessageDispatcher::Instance().RegisterMessageHandler(
            fh::MessageDispatcherType::RefreshAskCD, fh::MessageHandler(this, "refresh", [this](std::uint32_t, const std::any&) { ++refreshSent; }));
    }
    void TearDown() override {
        fh::SaveWriter::Instance().Flush();
        UserDataManager::ResetForTests();
        CoreTest::TearDown();
        fs::remove_all(dir);
    }
    // A new start of the program on the same data folder.
    UserDataManager& Restart() {
        UserDataManager::ResetForTests();
        fh::InitGame::EnterGameFirstGame = false;
        auto& m = UserDataManager::Instance();
        EXPECT_TRUE(m.Load());
        return m;
    }
    void NextDay(int days = 1) { engine().clock().SetNowUtc(kNow + 86400.0 * days); }
    std::string DataFile() const { return (dir / "GameData.dat").string(); }
    std::vector<std::string> BadFiles() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".bad-") != std::string::npos) out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir;
    int refreshSent = 0;
};

TEST_F(UserDataManagerTest, FirstStartMakesANewGameAndWritesTheFile) {
    auto& m = Restart();
    const auto& d = m.GetService();
    EXPECT_EQ(d.coin, 1000);
    EXPECT_EQ(d.coin, fh::GeneralConfig::InitialCoinNum);
    // One report flag per day-pass report day, none sent.
    EXPECT_EQ(d.DayPassLevelSend, std::vector<bool>(fh::GeneralConfig::SendDayPassLevelDay.size(), false));
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.life, 5);
    EXPECT_EQ(d.sessionCount, 0);
    EXPECT_EQ(d.LastLoginTime, static_cast<std::int64_t>(kNow));
    EXPECT_EQ(d.FirstDownloadTime, static_cast<std::int64_t>(kNow) + kOffset + fh::TimeHelper::kEpochOffsetSeconds);
    EXPECT_EQ(d.nowVersion, "1.0.12");
    EXPECT_EQ(d.SaveDate, 10);
    EXPECT_EQ(d.SaveMonth, 3);
    EXPECT_EQ(d.SaveYear, 2026);
    EXPECT_EQ(m.versionData.Version, 0);
    EXPECT_TRUE(fh::InitGame::EnterGameFirstGame);
    EXPECT_TRUE(fs::exists(DataFile()));
    EXPECT_EQ(refreshSent, 0);
}

TEST_F(UserDataManagerTest, SecondStartOnTheSameDayKeepsTheDailyState) {
    auto& first = Restart();
    first.GetService().sentGiftFriendIds = {"ann", "bob"};
    first.GetService().watchVideoTime = 3;
    first.GetService().watchVideoTimeTodayInGameWin = 2;
    first.Save();
    auto& m = Restart();
    const auto& d = m.GetService();
    EXPECT_EQ(d.sessionCount, 1);
    EXPECT_EQ(d.sentGiftFriendIds, (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(d.watchVideoTime, 3);
    EXPECT_EQ(d.watchVideoTimeTodayInGameWin, 2);
    EXPECT_EQ(refreshSent, 0);
    EXPECT_FALSE(fh::InitGame::EnterGameFirstGame);
}

TEST_F(UserDataManagerTest, ANewDayClearsTheDailyStateAndSendsTheRefreshOnce) {
    for (int days : {1, -1}) {  // a later day, and a clock set back a day
        auto& first = Restart();
        first.GetService().sentGiftFriendIds = {"ann"};
        first.GetService().watchVideoTime = 3;
        first.GetService().watchVideoTimeTodayInGameWin = 2;
        first.Save();
        refreshSent = 0;
        NextDay(days);
        auto& m = Restart();
        const auto& d = m.GetService();
        EXPECT_TRUE(d.sentGiftFriendIds.empty()) << days;
        EXPECT_EQ(d.watchVideoTime, 0) << days;
        EXPECT_EQ(d.watchVideoTimeTodayInGameWin, 0) << days;
        EXPECT_EQ(refreshSent, 1) << days;
        engine().clock().SetNowUtc(kNow);
        Restart();  // back on the first day: stamp it again
    }
}

TEST_F(UserDataManagerTest, TutorialProgressThreeToFiveLoadsAsThree) {
    for (auto [stored, loaded] : std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 6}}) {
        auto& m = Restart();
        m.GetService().tutorialProgress = stored;
        m.Save();
        EXPECT_EQ(Restart().GetService().tutorialProgress, loaded) << stored;
    }
}

TEST_F(UserDataManagerTest, AnUpdateMovesTheVersionOnceAndLaterStartsKeepIt) {
    Restart();
    host::Device::Mutable().versionName = "1.1.0";
    auto& m = Restart();
    EXPECT_EQ(m.GetService().lastVersion, "1.0.12");
    EXPECT_EQ(m.GetService().nowVersion, "1.1.0");
    auto& again = Restart();
    EXPECT_EQ(again.GetService().lastVersion, "1.0.12");
    EXPECT_EQ(again.GetService().nowVersion, "1.1.0");
}

TEST_F(UserDataManagerTest, RecordFromAnOlderVersionIsFilledIn) {
    auto& m = Restart();
    auto& d = m.GetService();
    // What a record written before these members existed reads as.
    d.roleSavePosition.clear();
    d.roleSaveRotation.clear();
    d.LastFinishTaskStage = 0;
    d.DayPassLevelSend.clear();
    d.FirstDownloadTime = 0;
    d.nowVersion.clear();
    m.Save();
    const auto& r = Restart().GetService();
    EXPECT_EQ(r.roleSavePosition.size(), 5u);
    EXPECT_EQ(r.roleSaveRotation.size(), 5u);
    EXPECT_EQ(r.LastFinishTaskStage, 1);
    EXPECT_EQ(r.DayPassLevelSend, std::vector<bool>(9, false));
    EXPECT_EQ(r.FirstDownloadTime, -1);
    EXPECT_EQ(r.nowVersion, "1.0.12");
}

TEST_F(UserDataManagerTest, BankNumIsClamped) {
    auto& m = Restart();
    for (auto [in, out] : std::vector<std::pair<int, int>>{{15000, 12000}, {-5, 0}, {7000, 7000}, {12000, 12000}}) {
        m.SetBankNum(in);
        EXPECT_EQ(m.GetBankNum(), out) << in;
    }
}

TEST_F(UserDataManagerTest, IncreaseLevelSavesEvenWhenTheSwitchesKeepTheLevel) {
    auto& m = Restart();
    fh::TestConfig::active = true;
    fh::TestConfig::levelPlus = false;
    m.GetService().coin = 4321;
    m.IncreaseLevel();
    EXPECT_EQ(m.GetLevel(), 1);
    fh::TestConfig::active = false;
    auto& r = Restart();
    EXPECT_EQ(r.GetCoin(), 4321);
    r.IncreaseLevel();
    EXPECT_EQ(Restart().GetLevel(), 2);
}

TEST_F(UserDataManagerTest, ProgressFollowsTheDeveloperStartLevelOnlyInDeveloperRuns) {
    auto& m = Restart();
    EXPECT_EQ(m.GetProgress(), 1);
    fh::TestConfig::active = true;
    EXPECT_EQ(m.GetProgress(), 37);
}

TEST_F(UserDataManagerTest, UnlockingABoosterTwiceOpensTheRewardOnce) {
    auto& dialogs = engine().CreateObject("Dialogs").Add<fh::DialogManagerTemp>();
    dialogs.CreateDialog(fh::DialogType::GetRewardDlg);
    fh::BaseDialog* reward = dialogs.Get(fh::DialogType::GetRewardDlg);
    ASSERT_NE(reward, nullptr);
    auto& m = Restart();
    EXPECT_TRUE(m.UnlockDrop(fh::DropType::Glove, true));
    EXPECT_TRUE(m.GetService().UnlockGlove);
    EXPECT_FALSE(m.UnlockDrop(fh::DropType::Glove, true));
    Step(63);  // the reward opens one second later
    EXPECT_FALSE(reward->isOpenning);
    Step();
    EXPECT_TRUE(reward->isOpenning);
    Step(20);  // past its show transition
    dialogs.CloseDialog(fh::DialogType::GetRewardDlg, false, true);
    Step(80);
    EXPECT_FALSE(reward->isOpenning);  // the second call opened nothing
    // Other kinds open the reward without a flag; false clears a booster's flag.
    EXPECT_TRUE(m.UnlockDrop(fh::DropType::UnlimitLife, true));
    EXPECT_FALSE(m.UnlockDrop(fh::DropType::Glove, false));
    EXPECT_FALSE(m.GetService().UnlockGlove);
    Step(70);
    EXPECT_TRUE(reward->isOpenning);
}

TEST_F(UserDataManagerTest, ItemStylesChangeInPlaceAndRoomsAreKeptOnce) {
    auto& m = Restart();
    m.AddUnlockItemInfo(2, 5, 1);
    m.AddUnlockItemInfo(2, 5, 3);
    EXPECT_EQ(m.GetService().unlockItemInfo.size(), 1u);
    EXPECT_EQ(m.GetItemUnlockInfo(2, 5), 3);
    EXPECT_EQ(m.GetItemUnlockInfo(2, 6), -1);
    m.AddUnlockRoomInfo(4);
    m.AddUnlockRoomInfo(4);
    EXPECT_EQ(m.GetService().UnlockRoomIDList, (std::vector<std::int32_t>{4}));
}

TEST_F(UserDataManagerTest, VersionIntJoinsTheParts) {
    for (auto [text, value] : std::vector<std::pair<std::string, int>>{{"2.3.10", 2310}, {"1.0.12", 1012}, {"bad", 0}}) {
        host::Device::Mutable().versionName = text;
        EXPECT_EQ(UserDataManager::GetVersionInt(), value) << text;
    }
}

// A record of an older build whose purchase counters had nine slots where the record now has twelve.
struct NineCounterUserData {
    std::int32_t coin = 0;
    std::int32_t level = 0;
    std::array<std::int32_t, 9> boosterPurchaseData{};
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("coin", r.coin...);
        visit("level", r.level...);
        visit("boosterPurchaseData", r.boosterPurchaseData...);
    }
};

}  // namespace

template <>
struct fh::nrbf::SaveType<NineCounterUserData> : fh::nrbf::SaveType<fh::UserData> {};

namespace {

TEST_F(UserDataManagerTest, ASaveWithAFixedArrayOfAnotherLengthLoadsWithNothingLost) {
    NineCounterUserData old;
    old.coin = 4567;
    old.level = 23;
    for (int i = 0; i < 9; ++i) old.boosterPurchaseData[static_cast<std::size_t>(i)] = i + 1;
    const fh::CipherResult cipher = fh::DesEncryption(UserDataManager::DesKey()).Encrypt(fh::nrbf::Encode(old));
    ASSERT_TRUE(cipher.ok());
    fs::create_directories(dir);
    std::ofstream(DataFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(cipher.bytes.data()), static_cast<std::streamsize>(cipher.bytes.size()));

    testing::internal::CaptureStderr();
    auto& m = Restart();
    const std::string err = testing::internal::GetCapturedStderr();
    const auto& d = m.GetService();
    EXPECT_EQ(d.coin, 4567);
    EXPECT_EQ(d.level, 23);
    EXPECT_EQ(d.boosterPurchaseData, (std::array<std::int32_t, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
    EXPECT_EQ(d.sessionCount, 1);  // the old record, not a new game
    EXPECT_TRUE(m.lastRecovery.empty()) << m.lastRecovery;
    EXPECT_TRUE(BadFiles().empty());
    EXPECT_NE(err.find(DataFile() + ": Quillfen.GameEngine.Common.UserData.boosterPurchaseData: an array of 9 "
                                    "elements, expected 12"),
              std::string::npos)
        << err;
    // Saved back at its own length.
    EXPECT_EQ(Restart().GetService().boosterPurchaseData[8], 9);
}

// ---- an unreadable save ----

enum class Damage { Garbled, Truncated, WrongKey };

void DamageFile(const std::string& path, Damage how) {
    std::string bytes = host::ReadFile(path).value();
    if (how == Damage::Garbled) {
        for (auto it = bytes.begin() + std::min<std::ptrdiff_t>(16, std::ssize(bytes)); it < bytes.end();
             it += std::min<std::ptrdiff_t>(7, bytes.end() - it))
            *it = static_cast<char>(*it ^ 0x5a);
    } else if (how == Damage::Truncated) {
        bytes.resize(bytes.size() / 2);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class UnreadableSaveTest : public UserDataManagerTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UnreadableSaveTest, FallsBackToTheBackupAndKeepsTheBadBytesAside) {
    auto& m = Restart();
    m.GetService().coin = 111;
    m.Save();  // the backup will hold this one
    m.GetService().coin = 222;
    m.Save();
    std::string damaged;
    if (GetParam() == Damage::WrongKey) {
        // Read with another key string: neither copy deciphers.
        damaged = host::ReadFile(DataFile()).value();
        setenv("FERNHALLOW_SAVE_KEY", "another key string of ours!!", 1);
    } else {
        DamageFile(DataFile(), GetParam());
        damaged = host::ReadFile(DataFile()).value();
    }
    auto& r = Restart();
    unsetenv("FERNHALLOW_SAVE_KEY");
    if (GetParam() == Damage::WrongKey) {
        EXPECT_EQ(r.GetCoin(), 1000);  // a new game; both copies kept aside, untouched
        EXPECT_EQ(BadFiles().size(), 2u);
    } else {
        EXPECT_EQ(r.GetCoin(), 111);
        EXPECT_EQ(BadFiles().size(), 1u);
    }
    bool kept = false;
    for (const auto& f : BadFiles()) kept |= host::ReadFile((dir / f).string()).value() == damaged;
    EXPECT_TRUE(kept);
    EXPECT_NE(r.lastRecovery.find("set aside"), std::string::npos);
    if (GetParam() == Damage::WrongKey) return;
    // The save after the load is readable again.
    EXPECT_EQ(Restart().GetCoin(), r.GetCoin());
}

INSTANTIATE_TEST_SUITE_P(Damages, UnreadableSaveTest, ::testing::Values(Damage::Garbled, Damage::Truncated, Damage::WrongKey),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Damage::Garbled: return std::string("Garbled");
                                 case Damage::Truncated: return std::string("Truncated");
                                 case Damage::WrongKey: return std::string("WrongKey");
                             }
                             return std::string("Other");
                         });

TEST_F(UserDataManagerTest, BothCopiesUnreadableStartANewGameAndKeepBothAside) {
    auto& m = Restart();
    m.GetService().coin = 5;
    m.Save();
    m.Save();
    DamageFile(DataFile(), Damage::Garbled);
    DamageFile(DataFile() + ".bak", Damage::Truncated);
    auto& r = Restart();
    EXPECT_EQ(r.GetCoin(), 1000);
    EXPECT_EQ(BadFiles().size(), 2u);
    // A second failure later never overwrites what was set aside.
    DamageFile(DataFile(), Damage::Garbled);
    fs::remove(DataFile() + ".bak");
    Restart();
    EXPECT_EQ(BadFiles().size(), 3u);
}

TEST_F(UserDataManagerTest, ACrashDuringASaveLeavesAReadableSave) {
    for (auto point : {fh::SaveCrashPoint::AfterTempFile, fh::SaveCrashPoint::BeforeRename}) {
        auto& m = Restart();
        m.GetService().coin = 700;
        m.Save();
        m.GetService().coin = 800;
        fh::FileIOHelper::Instance().SetCrashPointForTest(point);
        EXPECT_FALSE(m.Save());
        EXPECT_EQ(Restart().GetCoin(), 700);
    }
}

TEST_F(UserDataManagerTest, ASaveAskedTwiceInOneFrameWritesTheNewestRecord) {
    auto& m = Restart();
    auto& action = engine().CreateObject("Saver").Add<FrameAction>();
    action.once = [&] {
        m.GetService().coin = 1;
        m.Save();
        m.GetService().coin = 2;
        m.Save();
    };
    Step();
    EXPECT_EQ(Restart().GetCoin(), 2);
}

// The game going away (a quit, or a pause, which is how closing the window ends it) just after a
// frame asked for a save: what is on disk once the call returns is the newest record.
class LeavingTest : public UserDataManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeavingTest, WithASaveInFlightLeavesTheNewestRecordOnDisk) {
    const bool quit = GetParam();
    auto& m = Restart();
    auto& action = engine().CreateObject("Saver").Add<FrameAction>();
    action.once = [&] {
        m.GetService().coin = 5;
        m.Save();
    };
    fh::SaveWriter::Instance().HoldForTest();  // the frame's write is still waiting when the game goes
    Step();
    EXPECT_TRUE(fh::SaveWriter::Instance().Pending(DataFile()));
    m.GetService().coin = 6;
    if (quit) fh::ApplicationController::ProcessApplicationQuit();
    else fh::ApplicationController::ProcessApplicationPause(true);
    // Read straight from the file, as the next start of the program would.
    fh::ReadFileResult r = fh::FileIOHelper::Instance().ReadFile(DataFile());
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& record = std::get<fh::UserData>(*r.record);
    EXPECT_EQ(record.coin, 6);
    if (quit) {
        EXPECT_NE(record.LastQuitTime, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Quit" : "Pause"); });

TEST_F(UserDataManagerTest, ASaveAskedInAFrameIsWrittenByTheWriterNotByTheFrame) {
    auto& m = Restart();
    const int before = m.GetCoin();
    auto& action = engine().CreateObject("Saver").Add<FrameAction>();
    bool handedOver = false;
    action.once = [&] {
        m.GetService().coin = before + 1;
        handedOver = m.Save();
    };
    fh::SaveWriter::Instance().HoldForTest();
    Step();
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(fh::SaveWriter::Instance().Pending(DataFile()));
    fh::ReadFileResult onDisk = fh::FileIOHelper::Instance().ReadFile(DataFile());
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(std::get<fh::UserData>(*onDisk.record).coin, before);
    // The next start of the program waits for it and reads it.
    EXPECT_EQ(Restart().GetCoin(), before + 1);
}

TEST_F(UserDataManagerTest, ASaveThatFailsInAFrameIsLoggedAndTheNextSaveWritesTheRecord) {
    auto& m = Restart();
    m.GetService().coin = 300;
    m.Save();
    auto& action = engine().CreateObject("Saver").Add<FrameAction>();
    action.once = [&] {
        m.GetService().coin = 400;
        fh::FileIOHelper::Instance().SetCrashPointForTest(fh::SaveCrashPoint::AfterTempFile);
        m.Save();
    };
    ::testing::internal::CaptureStderr();
    Step();
    // Logged on the main thread once the write is over: at the next frame, or when someone waits.
    fh::SaveWriter::Instance().Flush();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("save failed"), std::string::npos) << log;
    EXPECT_NE(log.find(DataFile()), std::string::npos) << log;
    EXPECT_EQ(Restart().GetCoin(), 300);
    auto& again = engine().CreateObject("Again").Add<FrameAction>();
    auto& r = UserDataManager::Instance();
    again.once = [&] {
        r.GetService().coin = 500;
        r.Save();
    };
    Step();
    EXPECT_EQ(Restart().GetCoin(), 500);
}

TEST_F(UserDataManagerTest, ARefusedKeyStringWritesNothing) {
    setenv("FERNHALLOW_SAVE_KEY", "aaaaaaaabbbbbbbbbbbbbbbb", 1);  // second and third parts equal
    UserDataManager::ResetForTests();
    auto& m = UserDataManager::Instance();
    EXPECT_FALSE(m.Load());
    EXPECT_FALSE(m.HasRecord());
    EXPECT_FALSE(m.Save());
    EXPECT_FALSE(fs::exists(DataFile()));
    unsetenv("FERNHALLOW_SAVE_KEY");
}

}  // namespace
