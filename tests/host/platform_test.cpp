/*
 * Checks the host services that sit below the engine: stored preferences, device facts, the
 * clock's calendar conversions, seeded random numbers and whole-file writes. Preferences and
 * device facts are reached through static functions and live in the data folder, so their fixture
 * points that folder at a fresh place before each test. Those tests then write, call Reload to
 * drop what is in memory, and read again, which shows what really reached the disk. The clock,
 * random and file tests need no such fixture.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/rng.h"

namespace {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs going on side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("fh_platform_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from a run that ended early are removed. Tests that place a file by hand
        // create the folder themselves first.
        fs::remove_all(dir);
        host::DataFolder::Set(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PlatformTest, PrefsAreWrittenOnEveryChangeAndReadBack) {
    host::Prefs::SetInt("payId", 7);
    host::Prefs::SetString("payName", "Coins");
    host::Prefs::SetFloat("vol", 0.5f);
    host::Prefs::Reload();  // as after a restart
    EXPECT_EQ(host::Prefs::GetInt("payId"), 7);
    EXPECT_EQ(host::Prefs::GetString("payName"), "Coins");
    EXPECT_FLOAT_EQ(host::Prefs::GetFloat("vol"), 0.5f);
    EXPECT_EQ(host::Prefs::GetInt("missing", -3), -3);
    EXPECT_EQ(host::Prefs::GetInt("payName", 1), 1);  // wrong type: the fallback
    host::Prefs::DeleteKey("payId");
    // Reloading once more shows that the deletion was written too, not only made in memory.
    host::Prefs::Reload();
    EXPECT_FALSE(host::Prefs::HasKey("payId"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

TEST_F(PlatformTest, DamagedPrefsFileStartsEmpty) {
    fs::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the text is on disk before Reload
    // reads it.
    std::ofstream(dir / "prefs.json") << "{ not json";
    host::Prefs::Reload();
    EXPECT_EQ(host::Prefs::GetInt("x", 5), 5);
    // Damage must not block later saves: the next change replaces the file with one that reads
    // back.
    host::Prefs::SetInt("x", 1);
    host::Prefs::Reload();
    EXPECT_EQ(host::Prefs::GetInt("x"), 1);
}

TEST_F(PlatformTest, DeviceFactsComeFromTheSettingsFileWithDefaults) {
    fs::create_directories(dir);
    // Region and uniqueId are left out on purpose, to see a default filled in and an id made.
    std::ofstream(dir / "device.json") << R"({"model": "Tablet 9", "reachability": 0, "language": "German"})";
    host::Device::Reload();
    const auto& d = host::Device::Info();
    EXPECT_EQ(d.model, "Tablet 9");
    EXPECT_EQ(d.reachability, host::Reachability::NotReachable);
    EXPECT_EQ(d.language, "German");
    EXPECT_EQ(d.region, "United States");
    EXPECT_FALSE(d.uniqueId.empty());
    // This is a copy, because d refers to the live facts that the next Reload works on.
    std::string id = d.uniqueId;
    host::Device::Reload();
    EXPECT_EQ(host::Device::Info().uniqueId, id);  // kept once made
}

TEST(ClockTest, LocalDateAndCivilConversions) {
    host::Clock c;
    c.SetNowUtc(1767225600.0);  // 2026-01-01 00:00:00 UTC
    c.SetLocalOffset(-3600);    // an hour behind: still the old year locally
    EXPECT_EQ(c.LocalDateString(), "2025:12:31");
    c.SetLocalOffset(3600);
    EXPECT_EQ(c.LocalDateString(), "2026:01:01");
    auto civ = host::Clock::ToCivil(951782400.5);  // 2000-02-29 00:00:00.5
    EXPECT_EQ(civ.year, 2000);
    EXPECT_EQ(civ.month, 2);
    EXPECT_EQ(civ.day, 29);
    EXPECT_EQ(civ.millisecond, 500);
    EXPECT_DOUBLE_EQ(host::Clock::FromCivil({2000, 2, 29, 0, 0, 0, 500}), 951782400.5);
    // Times before 1970 are negative: 719162 days of 86400 s lie between year 1 and 1970.
    EXPECT_DOUBLE_EQ(host::Clock::FromCivil({1, 1, 1, 0, 0, 0, 0}), -62135596800.0);
}

TEST(RngTest, OneSeedOneSequence) {
    host::Rng a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        int x = a.Range(0, 100);
        EXPECT_EQ(x, b.Range(0, 100));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 100);
        // Two seeds may agree on single draws, so one difference in 20 is enough. The |= operator
        // does not short-circuit, so c draws on every pass.
        differs |= x != c.Range(0, 100);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5);  // an empty range answers its start
}

TEST(WriteFileAtomicTest, ReplacesWholeContentAndLeavesNoTemporary) {
    fs::path d = fs::temp_directory_path() / ("fh_atomic_" + std::to_string(::getpid()));
    fs::remove_all(d);
    // Neither folder exists yet, so the first write succeeds only if missing parents are created.
    std::string f = (d / "sub" / "file.txt").string();
    ASSERT_TRUE(host::WriteFileAtomic(f, "first long content"));
    // The new text is shorter, so any remainder of the old one would show.
    ASSERT_TRUE(host::WriteFileAtomic(f, "second"));
    EXPECT_EQ(host::ReadFile(f).value_or(""), "second");
    EXPECT_FALSE(fs::exists(f + ".tmp"));
    std::string err;
    // Linux lets nobody create folders under /proc, so this fails even for root and must fill in
    // the error text.
    EXPECT_FALSE(host::WriteFileAtomic("/proc/no/such/place/file", "x", &err));
    EXPECT_FALSE(err.empty());
    fs::remove_all(d);
}

}  // namespace
