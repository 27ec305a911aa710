// The data folder's own files: device facts read member by member, damaged files kept aside before
// they are replaced, only regular files opened, and the folder locked to one game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/platform.h"
#include "host/resources.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty data folder of its own. Prefs, Device and DataFolder are process-wide,
// so a test has to call Reload before it can see a file it has just written, and TearDown resets
// them for the next test.
class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs that go on side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("fh_datafiles_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder of the same name may be left from a run that ended early, and its files would
        // upset the counts of files set aside.
        fs::remove_all(dir);
        fs::create_directories(dir);
        host::DataFolder::Set(dir.string());
    }
    void TearDown() override {
        // The lock and the facts read from this folder must not outlive it, or the next test would
        // start with them.
        host::DataFolder::Unlock();
        host::Prefs::Reload();
        host::Device::Reload();
        fs::remove_all(dir);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    }
    // ASSERT_EQ needs a function returning void, and when it fails it leaves only this helper, not
    // the test that called it.
    void Fifo(const std::string& name) const { ASSERT_EQ(::mkfifo(File(name).c_str(), 0644), 0) << name; }
    // The files set aside from `name`, with what they hold.
    std::vector<std::string> SetAside(const std::string& name) const {
        // A folder is listed in no particular order, so callers check that there is exactly one
        // match before they use the first.
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with(name + ".bad-")) out.push_back(e.path().string());
        return out;
    }
    // Reads the device facts anew, answering what went to stderr.
    std::string ReadDevice() {
        // Reload only makes the next Info read the file again, so the capture is put around Info,
        // where the messages come from.
        host::Device::Reload();
        testing::internal::CaptureStderr();
        (void)host::Device::Info();
        return testing::internal::GetCapturedStderr();
    }
    fs::path dir;
};

TEST_F(DataFilesTest, AWrongTypedDeviceFileKeepsEveryDefaultAndNamesEachMember) {
    const std::string fixture = host::ReadFile(std::string(FH_FIXTURES_DIR) + "/device/device.json").value();
    Write("device.json", fixture);
    const std::string err = ReadDevice();
    const host::DeviceInfo& d = host::Device::Info();
    // A default-constructed DeviceInfo supplies the expected values, but the messages below spell
    // the defaults out and must change along with them.
    const host::DeviceInfo defaults;
    EXPECT_EQ(d.model, defaults.model);
    EXPECT_EQ(d.language, defaults.language);
    EXPECT_EQ(d.region, defaults.region);
    EXPECT_EQ(d.reachability, defaults.reachability);
    EXPECT_EQ(d.versionName, defaults.versionName);
    EXPECT_EQ(d.screenWidth, defaults.screenWidth);
    EXPECT_EQ(d.screenHeight, defaults.screenHeight);
    EXPECT_EQ(d.uniqueId, "0123456789abcdef0123456789abcdef");  // the good member is read
    const std::string where = "device: " + File("device.json") + ": member ";
    // Each message is looked for on its own, so their order doesn't matter, but each must carry
    // the file's path and the member's name.
    for (const char* line : {"\"model\" is a number, expected a text; the default \"Desktop\" is kept",
                             "\"language\" is a list, expected a text; the default \"English\" is kept",
                             "\"region\" is null, expected a text; the default \"United States\" is kept",
                             "\"reachability\" is a text, expected a whole number 0..2; the default 2 is kept",
                             "\"versionName\" is a number, expected a text; the default \"1.0.0\" is kept",
                             "\"screenWidth\" is 1e+300, outside 1..16384; the default 720 is kept",
                             "\"screenHeight\" is 0, outside 1..16384; the default 1280 is kept"})
        EXPECT_NE(err.find(where + line), std::string::npos) << line << "\n" << err;
    // Nothing needed writing: the file is left as the person wrote it.
    EXPECT_EQ(host::ReadFile(File("device.json")).value(), fixture);
    EXPECT_TRUE(SetAside("device.json").empty());
}

TEST_F(DataFilesTest, AScreenSideIsAWholeNumberFromOneTo16384) {
    struct Case {
        const char* value;
        int expected;  // 720 (the default) when refused
    };
    // A number with a zero fraction counts as whole, so 1080.0 passes and 720.5 doesn't. Text and
    // true are refused rather than converted, and the last two values, far beyond an int, must be
    // refused rather than cut down to fit.
    const Case cases[] = {{"1", 1},
                          {"16384", 16384},
                          {"1080.0", 1080},
                          {"0", 720},
                          {"-5", 720},
                          {"16385", 720},
                          {"1e300", 720},
                          {"720.5", 720},
                          {"\"800\"", 720},
                          {"true", 720},
                          {"18446744073709551615", 720},
                          {"-9223372036854775808", 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // With an id in place the file gives no cause for a rewrite, so the case is about the
        // screen width alone.
        Write("device.json", std::string(R"({"uniqueId": "id", "screenWidth": )") + c.value + "}");
        const std::string err = ReadDevice();
        EXPECT_EQ(host::Device::Info().screenWidth, c.expected);
        // A message is due exactly when the value is refused. No accepted case is 720, so an
        // expected 720 always means refused.
        EXPECT_EQ(err.find("screenWidth") != std::string::npos, c.expected == 720) << err;
    }
}

TEST_F(DataFilesTest, ADeviceFileThatMustBeRewrittenIsKeptAsideFirst) {
    struct Case {
        const char* text;
        const char* modelAfter;  // in the file written in its place
    };
    // The first two files yield no members, so the new file holds the default model. The third is
    // readable apart from its id, so its "Tablet" must survive the rewrite.
    const Case cases[] = {
        {"{ \"uniqueId\": \"cut off", "Desktop"},             // damaged: not JSON
        {"[\"not\", \"an\", \"object\"]", "Desktop"},         // not an object
        {R"({"uniqueId": 5, "model": "Tablet"})", "Tablet"},  // an id of the wrong type: a new one is made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from an empty folder, otherwise files set aside by the case before
        // would be counted too.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("device.json", c.text);
        const std::string err = ReadDevice();
        const std::string id = host::Device::Info().uniqueId;
        EXPECT_EQ(id.size(), 32u);
        const auto aside = SetAside("device.json");
        ASSERT_EQ(aside.size(), 1u) << err;
        // The copy holds the old text byte for byte, so nothing the person wrote is lost.
        EXPECT_EQ(host::ReadFile(aside[0]).value(), c.text);
        EXPECT_NE(err.find("kept aside as " + aside[0]), std::string::npos) << err;
        const auto written = nlohmann::json::parse(host::ReadFile(File("device.json")).value());
        // The id in memory and the one on disk must agree, or the device would change its id at
        // the next start.
        EXPECT_EQ(written.value("uniqueId", ""), id);
        EXPECT_EQ(written.value("model", ""), c.modelAfter);
        // The new file is good: the next start keeps its id and sets nothing more aside.
        ReadDevice();
        // ReadDevice dropped the facts in memory, so the same id can only have come from the file.
        EXPECT_EQ(host::Device::Info().uniqueId, id);
        EXPECT_EQ(SetAside("device.json").size(), 1u);
    }
}

TEST_F(DataFilesTest, ADamagedPrefsFileIsKeptAsideBeforeItIsReplaced) {
    // Cut off in the middle of a purchase marker: the keys it holds are still worth a look.
    const std::string damaged = R"({"noAdsGranted": 1, "pendingPurchase": {"id": 4, "tran)";
    Write("prefs.json", damaged);
    // Without this, GetInt could answer from preferences already in memory and not touch the
    // damaged file.
    host::Prefs::Reload();
    testing::internal::CaptureStderr();
    // The text does hold a 1 for this key, yet the caller's default comes back: nothing is
    // salvaged from a file that doesn't parse.
    EXPECT_EQ(host::Prefs::GetInt("noAdsGranted", -1), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    const auto aside = SetAside("prefs.json");
    ASSERT_EQ(aside.size(), 1u) << err;
    EXPECT_EQ(host::ReadFile(aside[0]).value(), damaged);
    EXPECT_NE(err.find(File("prefs.json") + ": not a JSON object"), std::string::npos) << err;

    host::Prefs::SetInt("volume", 3);
    // Makes the next GetInt read from disk, which shows that SetInt had already written the value.
    host::Prefs::Reload();
    EXPECT_EQ(host::Prefs::GetInt("volume"), 3);
    EXPECT_EQ(host::ReadFile(aside[0]).value(), damaged);  // the write left it alone
    EXPECT_EQ(SetAside("prefs.json").size(), 1u);
}

TEST_F(DataFilesTest, OnlyRegularFilesAreOpened) {
    Fifo("fifo");
    fs::create_directories(dir / "folder");
    Write("big", std::string(100, 'x'));
    struct Case {
        const char* name;
        std::size_t limit;
        const char* error;  // part of it; empty: missing, no error
    };
    // The file of 100 bytes is one over its limit of 99. Further down the same file is read with a
    // limit of 100, so the limit itself is still allowed.
    const Case cases[] = {
        {"fifo", host::kMaxFileBytes, "not a regular file (a FIFO)"},
        {"folder", host::kMaxFileBytes, "not a regular file (a folder)"},
        {"big", 99, "100 bytes, more than the 99"},
        {"missing", host::kMaxFileBytes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-empty text so that the missing file proves something: ReadFile has to
        // clear it, not just leave it alone.
        std::string error = "unset";
        EXPECT_FALSE(host::ReadFile(File(c.name), &error, c.limit).has_value());
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_TRUE(error.empty()) << error;
    }
    EXPECT_EQ(host::ReadFile(File("big"), nullptr, 100).value(), std::string(100, 'x'));

    // Without a place for the reason, it goes to stderr with the path.
    testing::internal::CaptureStderr();
    // A plain blocking open of a FIFO waits for a writer, and there is none here, so a refusal
    // that came too late would hang the test.
    EXPECT_FALSE(host::ReadFile(File("fifo")).has_value());
    std::string error;
    // This call has a place for its reason, so the text is looked for in error, while the stderr
    // check is for the ReadFile before it.
    EXPECT_FALSE(host::AppendFile(File("fifo"), "line\n", 0, &error));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(File("fifo") + ": not a regular file (a FIFO)"), std::string::npos) << err;
    EXPECT_NE(error.find("a FIFO"), std::string::npos) << error;

    // A write replaces a FIFO in the file's place or under the temporary name.
    Fifo("target");
    // WriteFileAtomic writes to the name with .tmp added before it takes the file's place, so a
    // FIFO there is in the way of writing "other".
    Fifo("other.tmp");
    EXPECT_TRUE(host::WriteFileAtomic(File("target"), "whole"));
    EXPECT_TRUE(host::WriteFileAtomic(File("other"), "whole"));
    EXPECT_EQ(host::ReadFile(File("target")).value(), "whole");
    EXPECT_EQ(host::ReadFile(File("other")).value(), "whole");
    // The temporary name is gone once the write has succeeded.
    EXPECT_FALSE(fs::exists(File("other.tmp")));
    // The first append creates the file and the second adds to its end.
    EXPECT_TRUE(host::AppendFile(File("log"), "a\n"));
    EXPECT_TRUE(host::AppendFile(File("log"), "b\n"));
    EXPECT_EQ(host::ReadFile(File("log")).value(), "a\nb\n");
}

TEST_F(DataFilesTest, AFifoInPlaceOfThePreferencesOrTheDeviceFactsIsSetAside) {
    Fifo("prefs.json");
    Fifo("device.json");
    host::Prefs::Reload();
    testing::internal::CaptureStderr();
    // A FIFO counts as unreadable preferences: the caller's default comes back and the FIFO is
    // moved out of the way.
    EXPECT_EQ(host::Prefs::GetInt("x", 5), 5);
    host::Device::Reload();
    EXPECT_EQ(host::Device::Info().model, "Desktop");
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* name : {"prefs.json", "device.json"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(err.find(File(name) + ": not a regular file (a FIFO)"), std::string::npos) << err;
        EXPECT_EQ(SetAside(name).size(), 1u);
    }
    // The preferences are written by this call. The device file was already replaced when Info was
    // read, as a new id had to be stored.
    host::Prefs::SetInt("x", 1);
    EXPECT_TRUE(fs::is_regular_file(File("prefs.json")));
    EXPECT_TRUE(fs::is_regular_file(File("device.json")));
}

TEST_F(DataFilesTest, TheDataFolderIsLockedToOneGame) {
    ASSERT_TRUE(host::DataFolder::Lock());
    {
        // Another process's lock: a second open of the file cannot take it.
        const int other = ::open(File(host::DataFolder::LockFile).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // An flock lock belongs to the open file, not to the process, so a second open here is
        // refused just as another game's would be. LOCK_NB makes it fail at once instead of
        // waiting.
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }
    // The lock file holds the owner's process id and a newline, which is what a refused game can
    // report.
    EXPECT_EQ(host::ReadFile(File(host::DataFolder::LockFile)).value(), std::to_string(::getpid()) + "\n");
    host::DataFolder::Unlock();

    // Held by someone else: refused, saying by whom.
    const int holder = ::open(File(host::DataFolder::LockFile).c_str(), O_RDWR | O_CLOEXEC);
    // Opened without O_CREAT, so this also shows that the file stays in the folder after Unlock.
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    std::string error;
    EXPECT_FALSE(host::DataFolder::Lock(&error));
    // The holder above wrote nothing into the file, so the process named is the one the first Lock
    // left there, this test's own.
    EXPECT_NE(error.find("the data folder " + dir.string() + " is in use by another game (process " +
                         std::to_string(::getpid()) + ")"),
              std::string::npos)
        << error;
    ::close(holder);  // that game ends
    // Closing the holder's descriptor released its lock. The file is still there, so it is the
    // lock and not the file's presence that keeps a game out.
    EXPECT_TRUE(host::DataFolder::Lock(&error)) << error;
}

}  // namespace
