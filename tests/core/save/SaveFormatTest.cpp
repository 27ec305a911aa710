/*
 * Checks the save codec from both ends. Most tests serialize a record, deserialize the bytes and
 * compare with FirstDifference, whose empty result means equal and whose text otherwise names the
 * field. The compatibility tests encode a differently shaped record with nrbf::Encode and read it
 * as UserData, which works because those records borrow UserData's SaveType. One test stops at
 * nrbf::Parse and inspects the object graph itself. Expected records for partial streams start
 * from UserData::Blank(), since a read replaces the whole record and does not keep constructor
 * values.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/save/SaveFormat.h"
#include "core/save/SaveTestData.h"

// Test-only records that share the save record's stream name: an older version with fewer fields, a
// newer one with more, and one whose field has another type.
namespace fh::savetest {
// Four fields of the save record under their real names and types, so the encoded stream simply
// lacks the others.
struct OldUserData {
    std::int32_t coin = 0;
    std::int32_t level = 0;
    std::string nowVersion;
    std::vector<std::optional<PositionInfo>> roleSavePosition;
    // The pack expands inside each call, so the visitor receives a name followed by that field of
    // every record passed. One record serves encoding; two or more can be walked side by side.
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("coin", r.coin...);
        visit("level", r.level...);
        visit("nowVersion", r.nowVersion...);
        visit("roleSavePosition", r.roleSavePosition...);
    }
};
// The unknown members come before coin and between coin and level, and cover a wide integer, a
// text, a list and a nullable record. The reader has to step over each of these shapes correctly
// to still find level at the end.
struct NewerUserData {
    std::int32_t coin = 0;
    std::int64_t futureCounter = 0;
    std::string futureText;
    std::vector<std::int32_t> futureList;
    std::optional<ItemUnlockInfo> futureItem;
    std::int32_t level = 0;
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("futureCounter", r.futureCounter...);
        visit("coin", r.coin...);
        visit("futureText", r.futureText...);
        visit("futureList", r.futureList...);
        visit("futureItem", r.futureItem...);
        visit("level", r.level...);
    }
};
// Same member name as the save record but 64 bits wide, so the mismatch lies in the declared type
// and not in the value: 5 would fit either way.
struct WrongTypeUserData {
    std::int64_t coin = 0;
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("coin", r.coin...);
    }
};
// A record whose fixed arrays have N elements where the save record has 3.
template <std::size_t N>
struct OtherLengthUserData {
    std::int32_t coin = 0;
    std::array<std::int32_t, N> DailyOfferLevel{};
    std::array<bool, N> DailyOfferReward{};
    std::array<std::string, N> PreGetDailyOfferTime2;
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("coin", r.coin...);
        visit("DailyOfferLevel", r.DailyOfferLevel...);
        visit("DailyOfferReward", r.DailyOfferReward...);
        visit("PreGetDailyOfferTime2", r.PreGetDailyOfferTime2...);
    }
    // Gives values that differ from blank ones, so a kept element can be told from a padded one.
    // For N = 2 the levels are 10 and 11, the flags both true and the texts "2026:01:01" and
    // "2026:01:02". The texts keep two-digit days up to N = 9.
    static OtherLengthUserData Filled() {
        OtherLengthUserData r;
        r.coin = 4321;
        for (std::size_t i = 0; i < N; ++i) {
            r.DailyOfferLevel[i] = static_cast<std::int32_t>(10 + i);
            r.DailyOfferReward[i] = true;
            r.PreGetDailyOfferTime2[i] = "2026:01:0" + std::to_string(i + 1);
        }
        return r;
    }
};
}  // namespace fh::savetest

namespace fh::nrbf {
// Inheriting from SaveType<UserData> makes the stream claim to hold a UserData, which the root
// check demands. A specialisation has to be declared before the first use that would instantiate
// the template for its type, so these stand ahead of the tests.
template <>
struct SaveType<savetest::OldUserData> : SaveType<UserData> {};
template <>
struct SaveType<savetest::NewerUserData> : SaveType<UserData> {};
template <>
struct SaveType<savetest::WrongTypeUserData> : SaveType<UserData> {};
template <std::size_t N>
struct SaveType<savetest::OtherLengthUserData<N>> : SaveType<UserData> {};
}  // namespace fh::nrbf

namespace fh {
namespace {

using savetest::MakeFullUserData;

// A failed read is recorded without stopping, and the caller's comparison still runs on whatever
// out holds.
UserData RoundTrip(const UserData& in) {
    UserData out = UserData::Blank();
    const SaveStatus s = DeserializeUserData(SerializeUserData(in), out);
    EXPECT_TRUE(s.ok()) << s.error();
    return out;
}

TEST(SaveFormat, RecordsSurviveWriteAndRead) {
    UserData withoutProduct = MakeFullUserData();
    withoutProduct.productData.reset();
    withoutProduct.cameraSavePositioin.reset();
    const std::pair<const char*, UserData> cases[] = {
        {"constructed", UserData()},
        {"blank", UserData::Blank()},
        {"full", MakeFullUserData()},
        {"full without catalogue row and camera", withoutProduct},
    };
    // The case name is streamed into the failure, as all cases share one assertion.
    for (const auto& [name, record] : cases) {
        EXPECT_EQ(FirstDifference(RoundTrip(record), record), "") << name;
    }
}

TEST(SaveFormat, VersionMarkSurvivesWriteAndRead) {
    // Covers a negative number, zero, an ordinary version and the largest 32-bit value.
    for (std::int32_t version : {-1, 0, 1012, 2147483647}) {
        VersionInfo out = VersionInfo::Blank();
        ASSERT_TRUE(DeserializeVersionInfo(SerializeVersionInfo(VersionInfo{version}), out).ok());
        EXPECT_EQ(out.Version, version);
    }
}

TEST(SaveFormat, RepeatedClassesCarryTheirMetadataOnce) {
    const std::vector<std::uint8_t> bytes = SerializeUserData(MakeFullUserData());
    nrbf::Graph graph;
    // Parse returns its error as text, empty on success. The assertion is fatal because everything
    // below reads the graph.
    ASSERT_EQ(nrbf::Parse(bytes, nrbf::KnownClassesOf<UserData>(), "Quillfen.GameEngine.Common.UserData", graph), "");

    // Each class is described by one full record; its other objects are ClassWithId records.
    std::map<std::string, int> full, byId;
    for (const auto& [id, object] : graph.objects) {
        if (object.kind != nrbf::Object::Kind::Class) continue;
        // Info finds the class description for ClassWithId objects too, although their records
        // carry no name of their own.
        const std::string& name = graph.Info(object).name;
        (object.record == nrbf::RecordType::ClassWithId ? byId : full)[name]++;
    }
    // Counting by name would hide a class described twice, as both records share one key. The loop
    // below catches that case by requiring a count of 1.
    EXPECT_EQ(graph.classes.size(), full.size());
    for (const auto& [name, count] : full) EXPECT_EQ(count, 1) << name;
    const std::string intList =
        "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";
    EXPECT_EQ(byId[intList], 1);  // UnlockRoleIDList, then UnlockRoomIDList
    // The fixture's unlockItemInfo has two entries that are not null: the first brings the full
    // record, leaving one. Likewise four DropType entries leave three. An absent name reads as 0
    // through operator[] and fails the comparison.
    EXPECT_EQ(byId["Quillfen.GameEngine.Common.ItemUnlockInfo"], 1);
    EXPECT_EQ(byId["PositionInfo"], 4);  // four in roleSavePosition after the camera's
    EXPECT_EQ(byId["DropType"], 3);

    // Equal texts are written once and referred to.
    int castles = 0;
    // castleName and catName hold this same text in the fixture, so writing each occurrence
    // separately would give 2.
    for (const auto& [id, object] : graph.objects) {
        castles += object.kind == nrbf::Object::Kind::String && object.text == "Château «Fernhallow» 城";
    }
    EXPECT_EQ(castles, 1);
}

// Entries at 0 and 300 split the list into null runs of 299 (1 to 299) and 399 (301 to 699), both
// longer than a one-byte run count can express. The second list has a short run and no real entry
// at all.
TEST(SaveFormat, LongRunsOfNullEntriesSurvive) {
    UserData d;
    d.unlockItemInfo.assign(700, std::nullopt);
    d.unlockItemInfo[0] = ItemUnlockInfo{1, 1, 1};
    d.unlockItemInfo[300] = ItemUnlockInfo{2, 2, 2};
    d.roleSavePosition.assign(3, std::nullopt);
    EXPECT_EQ(FirstDifference(RoundTrip(d), d), "");
}

// Ticks are pulled to the nearest limit, MaxTicks + 5 to MaxTicks and -7 to 0, while the kind, Utc
// or Local, is kept.
TEST(SaveFormat, DatesOutsideTheCalendarAreClampedSoTheFileStaysReadable) {
    UserData d;
    d.PreGetDailyBonusTime = {SaveDateTime::MaxTicks + 5, SaveDateTime::Utc};
    d.PreGetDailyOfferTime = {-7, SaveDateTime::Local};
    const UserData back = RoundTrip(d);
    EXPECT_EQ(back.PreGetDailyBonusTime, (SaveDateTime{SaveDateTime::MaxTicks, SaveDateTime::Utc}));
    EXPECT_EQ(back.PreGetDailyOfferTime, (SaveDateTime{0, SaveDateTime::Local}));
}

TEST(SaveFormat, MembersAnOlderVersionDidNotWriteReadAsZero) {
    savetest::OldUserData old;
    old.coin = 250;
    old.level = 12;
    old.nowVersion = "0.9";
    old.roleSavePosition = {PositionInfo{1, 2, 3}};
    UserData out;  // constructed, so that reading must replace it whole
    const SaveStatus s = DeserializeUserData(nrbf::Encode(old), out);
    ASSERT_TRUE(s.ok()) << s.error();

    UserData expected = UserData::Blank();
    expected.coin = 250;
    expected.level = 12;
    expected.nowVersion = "0.9";
    expected.roleSavePosition = {PositionInfo{1, 2, 3}};
    EXPECT_EQ(FirstDifference(out, expected), "");
    EXPECT_EQ(out.stage, 0);              // not the constructor's 1
    EXPECT_EQ(out.FirstDownloadTime, 0);  // not the constructor's -1
    // A fixed array missing from the stream keeps its full length and reads as zeros or empty
    // texts.
    EXPECT_EQ(out.boosterPurchaseData, (std::array<std::int32_t, 12>{}));
    EXPECT_EQ(out.PreGetDailyOfferTime2, (std::array<std::string, 3>{}));
}

TEST(SaveFormat, MembersANewerVersionAddedAreIgnored) {
    savetest::NewerUserData newer;
    newer.coin = 77;
    newer.level = 3;
    newer.futureCounter = -5;
    newer.futureText = "later";
    newer.futureList = {1, 2, 3};
    newer.futureItem = ItemUnlockInfo{1, 2, 3};
    UserData out = UserData::Blank();
    const SaveStatus s = DeserializeUserData(nrbf::Encode(newer), out);
    ASSERT_TRUE(s.ok()) << s.error();
    // out also began blank, so a difference here would mean that a future member leaked into a
    // known field.
    UserData expected = UserData::Blank();
    expected.coin = 77;
    expected.level = 3;
    EXPECT_EQ(FirstDifference(out, expected), "");
}

TEST(SaveFormat, AMemberOfTheWrongShapeIsAnErrorNamingIt) {
    // Starts from a full record so that a partial overwrite would show; a blank one could hide
    // fields reset to zero.
    UserData out = MakeFullUserData();
    const UserData before = out;

    SaveStatus s = DeserializeUserData(nrbf::Encode(savetest::WrongTypeUserData{5}), out);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("Quillfen.GameEngine.Common.UserData.coin: declared as Int64, expected Int32"),
              std::string::npos)
        << s.error();
    EXPECT_EQ(FirstDifference(out, before), "");  // a failed read leaves the record alone
}

// An older or foreign record with fixed arrays of another length still loads: the rest of the save
// matters more than a few elements.
template <std::size_t N>
void ExpectReadCutOrPadded(const char* what) {
    SCOPED_TRACE(what);
    UserData out = UserData::Blank();
    std::vector<std::string> notes;
    const SaveStatus s = DeserializeUserData(nrbf::Encode(savetest::OtherLengthUserData<N>::Filled()), out, &notes);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(out.coin, 4321);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i < N;
        EXPECT_EQ(out.DailyOfferLevel[i], kept ? static_cast<std::int32_t>(10 + i) : 0);
        EXPECT_EQ(out.DailyOfferReward[i], kept);
        EXPECT_EQ(out.PreGetDailyOfferTime2[i], kept ? "2026:01:0" + std::to_string(i + 1) : "");
    }
    // One note for each of the three arrays, in visiting order. The assertion is fatal because
    // notes[0] and notes[2] are indexed next.
    ASSERT_EQ(notes.size(), 3u);
    const std::string expected = "Quillfen.GameEngine.Common.UserData.DailyOfferLevel: an array of " +
                                 std::to_string(N) + " elements, expected 3";
    // Compares the start of the note; the wording after it depends on whether the array was too
    // long or too short and is checked below.
    EXPECT_EQ(notes[0].substr(0, expected.size()), expected) << notes[0];
    EXPECT_NE(notes[2].find("UserData.PreGetDailyOfferTime2"), std::string::npos) << notes[2];
    EXPECT_NE(notes[0].find(N > 3 ? "past 3 are dropped" : "missing ones read as blank"), std::string::npos)
        << notes[0];
}

TEST(SaveFormat, AFixedArrayOfAnotherLengthIsReadCutOrPaddedWithANote) {
    ExpectReadCutOrPadded<5>("longer");
    ExpectReadCutOrPadded<2>("shorter");
    ExpectReadCutOrPadded<0>("empty");
    // The right length reads without a note.
    std::vector<std::string> notes;
    UserData out = UserData::Blank();
    ASSERT_TRUE(DeserializeUserData(nrbf::Encode(savetest::OtherLengthUserData<3>::Filled()), out, &notes).ok());
    EXPECT_TRUE(notes.empty());
}

// Feeds each reader the other's stream. Both are well formed, so it is the root's class name that
// must cause the refusal, and the message has to give both names.
TEST(SaveFormat, TheRootMustBeTheRecordTheFileHolds) {
    UserData data;
    SaveStatus s = DeserializeUserData(SerializeVersionInfo(VersionInfo{3}), data);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("the root object is 'VersionInfo', expected 'Quillfen.GameEngine.Common.UserData'"),
              std::string::npos)
        << s.error();

    VersionInfo info;
    s = DeserializeVersionInfo(SerializeUserData(UserData()), info);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("the root object is 'Quillfen.GameEngine.Common.UserData', expected 'VersionInfo'"),
              std::string::npos)
        << s.error();
}

}  // namespace
}  // namespace fh
