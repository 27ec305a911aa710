// The built game as a person starts it: headless, on a data folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/data/UserDataManager.h"
#include "core/save/FileIOHelper.h"
#include "host/platform.h"
#include "host/resources.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Far beyond what any run here needs; only a game that hangs reaches it.
constexpr auto kHangGuard = 120s;

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("fh_game_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(data());
    }
    void TearDown() override {
        // Wait removes the games it has reaped, so what is left here was cut off by a failed
        // assertion. SIGKILL also ends a game that is still stopped by SIGSTOP, and reaping it
        // first means nobody writes in the folder while it is removed.
        for (pid_t pid : running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(root);
    }

    fs::path data() const { return root / "data"; }

    // Starts the game with its output in files named after `tag`.
    pid_t Start(const std::string& tag, std::vector<std::string> args) {
        // The binary's path goes first because argv[0] is the program's name; the test's own
        // arguments follow the common ones.
        args.insert(args.begin(), {FH_GAME_BINARY, "--headless", "--data-dir", data().string()});
        // These pointers lead into the strings of `args`, which must stay unchanged until the
        // spawn. The list has to end with a null.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The output files lie in `root`, beside the data folder, so DataFiles does not count
        // them.
        posix_spawn_file_actions_addopen(&files, 1, (root / (tag + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, (root / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, FH_GAME_BINARY, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // A fatal ASSERT cannot be used in a function that returns a value, so failure is recorded
        // here and returned as -1.
        EXPECT_EQ(rc, 0) << "cannot start " << FH_GAME_BINARY;
        if (rc == 0) running.insert(pid);
        return rc == 0 ? pid : -1;
    }

    // The exit status, or nothing when the game did not end (it is then killed).
    std::optional<int> Wait(pid_t pid) {
        const auto until = std::chrono::steady_clock::now() + kHangGuard;
        int status = 0;
        // With WNOHANG, 0 means the game still runs; its process id, or -1 on an error, ends the
        // loop.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                // Once reaped, the id may be given to another process, so TearDown must not signal
                // it.
                running.erase(pid);
                return std::nullopt;
            }
            std::this_thread::sleep_for(5ms);
        }
        running.erase(pid);
        // A death by signal is told apart as a shell does it: signal 11 gives 139.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Output(const std::string& tag, const char* stream = ".err") const {
        return host::ReadFile((root / (tag + stream)).string()).value_or("");
    }

    // Paths relative to the data folder, subfolders included. The set sorts them, so two snapshots
    // compare equal whatever order the directory is read in.
    std::set<std::string> DataFiles() const {
        std::set<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(data())) names.insert(fs::relative(e.path(), data()).string());
        return names;
    }

    fs::path root;
    // Games started and not yet reaped.
    std::set<pid_t> running;
};

TEST_F(GameProcessTest, ASecondGameOnTheSameDataFolderExitsAndTheFirstsSaveIsWhole) {
    const pid_t first = Start("first", {"--frames", "3000"});
    ASSERT_GT(first, 0);
    // Once its save exists the first game holds the folder; stop it there, so it surely still runs.
    const auto until = std::chrono::steady_clock::now() + kHangGuard;
    while (!fs::exists(data() / "GameData.dat")) {
        // The game must still run while we wait; otherwise a game that died early would cost the
        // whole hang guard.
        ASSERT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first game ended early:\n" << Output("first");
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the first game never saved";
        std::this_thread::sleep_for(2ms);
    }
    // A stopped process keeps its open files and locks but writes nothing, so the file list cannot
    // change through the first game while the second runs.
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    const std::set<std::string> before = DataFiles();

    const pid_t second = Start("second", {"--frames", "10"});
    ASSERT_GT(second, 0);
    // Wait gives an empty optional for a hung game, which is unequal to 1, so a hang fails here
    // too.
    EXPECT_EQ(Wait(second), 1);
    const std::string said = Output("second");
    // The message has to name the folder and the process id of the very game that holds it.
    EXPECT_NE(said.find("fernhallow: the data folder " + data().string() + " is in use by another game (process " +
                        std::to_string(first) + "); only one game may use it"),
              std::string::npos)
        << said;
    EXPECT_EQ(DataFiles(), before);  // the second touched nothing

    // The first game must be resumed before Wait, or it would stay stopped until the hang guard
    // killed it.
    ASSERT_EQ(::kill(first, SIGCONT), 0);
    EXPECT_EQ(Wait(first), 0) << Output("first");
    auto& helper = fh::FileIOHelper::Instance();
    // The saves are read in this test process, whose helper needs the key set up before ReadFile.
    ASSERT_TRUE(helper.InitDesEnc(fh::UserDataManager::DesKey()).ok());
    for (const char* name : {"GameData.dat", "GameData.dat.bak"}) {
        SCOPED_TRACE(name);
        const fh::ReadFileResult save = helper.ReadFile((data() / name).string());
        ASSERT_TRUE(save.ok()) << save.error;
        // The record can hold one of several types, so a successful read alone does not prove that
        // it is user data.
        EXPECT_TRUE(std::holds_alternative<fh::UserData>(*save.record));
    }
    EXPECT_FALSE(fs::exists(data() / "GameData.dat.tmp"));

    // With the first gone the folder is free again.
    const pid_t third = Start("third", {"--frames", "10"});
    EXPECT_EQ(Wait(third), 0) << Output("third");
}

// Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody does
// here, so a plain open of one of these files would hang the game.
TEST_F(GameProcessTest, FifosInPlaceOfTheDataFilesDoNotHoldStartUp) {
    const char* const files[] = {"GameData.dat",  "GameData.dat.bak", "VersionData.dat",  "device.json",
                                 "prefs.json",    "sdk.json",         "network.json",     "analytics.log",
                                 "levelData.txt", "MoneySpend.txt",   "Level/level_1.txt"};
    // mkfifo does not create parent folders, and the last path lies in this one.
    fs::create_directories(data() / "Level");
    for (const char* f : files) ASSERT_EQ(::mkfifo((data() / f).c_str(), 0644), 0) << f;

    const pid_t game = Start("game", {"--frames", "240", "--level", "1"});
    ASSERT_GT(game, 0);
    const std::optional<int> status = Wait(game);
    ASSERT_TRUE(status.has_value()) << "start-up hung on a FIFO:\n" << Output("game");
    EXPECT_EQ(*status, 0) << Output("game");
    // Each is reported on a line of its own, with its path.
    std::vector<std::string> lines;
    std::istringstream said(Output("game"));
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    // Path and reason must stand on the same line, so a report about one file cannot pass for
    // another's.
    for (const char* f : files) {
        SCOPED_TRACE(f);
        // The colon and space end the path: without them "GameData.dat" would also match the line
        // about "GameData.dat.bak".
        const std::string path = (data() / f).string() + ": ";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(path) != std::string::npos &&
                   line.find("not a regular file (a FIFO)") != std::string::npos;
        })) << Output("game");
    }
    // A new game was made and saved in place of the FIFO, which is kept aside.
    EXPECT_TRUE(fs::is_regular_file(data() / "GameData.dat"));
    EXPECT_TRUE(fs::is_regular_file(data() / "device.json"));
}

TEST_F(GameProcessTest, TheBuildAidLeavesTheItemSavedAndABadValueIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 is the usage error, for a value without its second number and for --build combined
    // with --level; the complete command ends with 0.
    for (const auto& c : {Case{{"--build", "0"}, 2}, Case{{"--build", "0:0", "--level", "2"}, 2},
                          Case{{"--build", "0:0", "--frames", "720"}, 0}}) {
        // Gives each case its own output files: the tags come out as "0", "--level" and
        // "--frames".
        const std::string tag = c.args.size() > 2 ? c.args[2] : c.args[1];
        const std::optional<int> status = Wait(Start(tag, c.args));
        ASSERT_TRUE(status.has_value()) << Output(tag);
        EXPECT_EQ(*status, c.status) << Output(tag);
        if (c.status == 2) {
            EXPECT_NE(Output(tag).find("usage: fernhallow"), std::string::npos) << Output(tag);
        }
    }
    // Points this process at the folder the game wrote. The reset drops user data already held
    // here, so the next Instance call starts from that folder.
    host::DataFolder::Set(data().string());
    fh::UserDataManager::ResetForTests();
    // The item built as 0:0 on the command line is asked for here as 1, 1.
    EXPECT_EQ(fh::UserDataManager::Instance().GetItemUnlockInfo(1, 1), 0);  // the Antechamber's rug
    // Leaves no user data of this folder to later tests in the process.
    fh::UserDataManager::ResetForTests();
}

}  // namespace
