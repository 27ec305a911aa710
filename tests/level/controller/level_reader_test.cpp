/*
 * Checks how level text becomes a LevelData record. Read takes parsed JSON and either fills the
 * record or names the faulty member in a LevelProblem and leaves the record alone; ReadText puts
 * the parsing before it; Load looks up the override or built-in text of a level number, logs
 * refusals to stderr and publishes the colour weights. Those weights are process-wide: while
 * GlobalVariables::probabilityList holds a value, the text's own are not read, so a case that
 * loads more than once must mind what the earlier load left there. A separate pair of calls hands
 * a ready record to the next taker.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "level/LevelScope.h"
#include "core/events/GlobalVariables.h"
#include "level/controller/LevelFile.h"

namespace {

using fh::LevelData;
using fh::LevelFile;
using fh::LevelProblem;
using nlohmann::json;

json Small() { return json::parse(ReadFixture("small.json")); }

class LevelReaderTest : public ::testing::Test {
protected:
    LevelScope scope;
};

TEST_F(LevelReaderTest, ReadsEveryMemberOfASmallLevel) {
    LevelData d;
    d.level = 7;
    LevelProblem p;
    ASSERT_TRUE(LevelFile::Read(Small(), d, p)) << p.Text();
    EXPECT_EQ(d.level, 7);  // a scene setting, not from the text
    EXPECT_EQ(d.move, 12);
    EXPECT_EQ(d.hard, 0);
    EXPECT_EQ(d.probabilityList, (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(d.skillProbabilityList, (std::vector<int>{0, 8, 0}));
    EXPECT_EQ(d.targetList, (std::vector<int>{5, 0, 3}));
    EXPECT_EQ(d.targetListByCollect, d.targetList);
    ASSERT_EQ(d.boardData.size(), 1u);
    const fh::BoardData& b = d.boardData[0];
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 3);
    ASSERT_EQ(b.areaList.size(), 1u);
    EXPECT_EQ(b.areaList[0].start, (fh::Pos{0, 2}));
    EXPECT_EQ(b.areaList[0].end, (fh::Pos{2, 0}));
    ASSERT_EQ(b.pathList.size(), 3u);
    EXPECT_EQ(b.pathList[1].v.front(), (fh::Pos{1, 2}));
    ASSERT_EQ(b.createrList.size(), 1u);
    EXPECT_EQ(b.createrList[0].index, 2);
    EXPECT_EQ(b.createrList[0].probability, 10);
    EXPECT_EQ(b.createrList[0].p, (fh::Pos{1, 2}));
    EXPECT_EQ(b.map, (std::vector<int>{0, 5, 0, 600, 0, 10000, 0, 0, 99}));
    // A track the text does not name stays without a value, which callers can tell from a track
    // list that is present but empty.
    EXPECT_FALSE(b.transporterPathList.has_value());
    EXPECT_FALSE(b.catPathList.has_value());
}

TEST_F(LevelReaderTest, QuotedNumbersReadAsBareOnesAndExtraMapCodesAreIgnored) {
    LevelData bare, quoted;
    LevelProblem p;
    ASSERT_TRUE(LevelFile::Read(Small(), bare, p)) << p.Text();
    ASSERT_TRUE(LevelFile::Read(json::parse(ReadFixture("quoted.json")), quoted, p)) << p.Text();
    EXPECT_EQ(quoted.move, bare.move);
    EXPECT_EQ(quoted.probabilityList, bare.probabilityList);
    EXPECT_EQ(quoted.targetList, bare.targetList);
    EXPECT_EQ(quoted.boardData[0].map, bare.boardData[0].map);
    EXPECT_EQ(quoted.boardData[0].createrList[0].p, bare.boardData[0].createrList[0].p);
    EXPECT_EQ(quoted.boardData[0].pathList[2].v.back(), bare.boardData[0].pathList[2].v.back());
}

TEST_F(LevelReaderTest, AbsentOptionalListsReadAsEmptyAndTracksStayAbsent) {
    // nlohmann makes an object of a braced list whose elements are all pairs starting with a
    // string, and an array of any other. The extra braces around the board therefore make
    // boardData an array of one object, and {1, 1} stays a list of two numbers.
    json j = {{"move", 5}, {"hard", 1}, {"probabilityList", {1, 1}},
              {"boardData", {{{"width", 1}, {"height", 1}, {"map", {5}}}}}};
    LevelData d;
    d.targetList = {9, 9};  // stale values from an earlier read must not survive
    LevelProblem p;
    ASSERT_TRUE(LevelFile::Read(j, d, p)) << p.Text();
    EXPECT_TRUE(d.skillProbabilityList.empty());
    EXPECT_TRUE(d.targetList.empty());
    EXPECT_TRUE(d.targetListByCollect.empty());
    const fh::BoardData& b = d.boardData[0];
    EXPECT_TRUE(b.pathList.empty());
    EXPECT_TRUE(b.areaList.empty());
    EXPECT_TRUE(b.createrList.empty());
    EXPECT_TRUE(b.transList.empty());
    EXPECT_FALSE(b.transporterPathList.has_value());
    EXPECT_FALSE(b.catPathList.has_value());

    // The record still holds the board of the first read, so an empty list here shows that boards
    // are cleared and not just left unfilled.
    j.erase("boardData");
    ASSERT_TRUE(LevelFile::Read(j, d, p)) << p.Text();
    EXPECT_TRUE(d.boardData.empty());
}

TEST_F(LevelReaderTest, TracksThatArePresentAreRead) {
    LevelData d;
    LevelProblem p;
    ASSERT_TRUE(LevelFile::Read(json::parse(ReadFixture("conveyor_loop.json")), d, p)) << p.Text();
    ASSERT_TRUE(d.boardData[0].transporterPathList.has_value());
    EXPECT_EQ(d.boardData[0].transporterPathList->at(0).v.size(), 4u);
    ASSERT_TRUE(d.boardData[0].catPathList.has_value());
    EXPECT_EQ(d.boardData[0].catPathList->at(0).v.size(), 5u);
}

TEST_F(LevelReaderTest, RefusesMissingRequiredMembersAndBadValues) {
    struct Case {
        // The place as a JSON pointer; the reader reports the same place in its own notation, so
        // /boardData/0/width comes back as boardData[0].width.
        const char* pointer;  // where to change the small level
        json value;           // null: remove the member
        const char* member;
        const char* what;
    };
    // The integers probe what a careless conversion would let through. 4294967296 is 2^32 and cut
    // to 32 bits would read as 0; 18446744073709551615 is 2^64 - 1, held as unsigned, and as a
    // signed 64-bit number would be -1. Quoted text must be a number from end to end: a letter
    // behind, a space before, a lone sign and an empty string are refused. The eight-entry map is
    // one short of 3 x 3.
    const std::vector<Case> cases = {
        {"/move", nullptr, "move", "missing"},
        {"/hard", nullptr, "hard", "missing"},
        {"/probabilityList", nullptr, "probabilityList", "missing"},
        {"/boardData/0/width", nullptr, "boardData[0].width", "missing"},
        {"/boardData/0/height", nullptr, "boardData[0].height", "missing"},
        {"/boardData/0/map", nullptr, "boardData[0].map", "missing"},
        {"/boardData/0/areaList/0/start", nullptr, "boardData[0].areaList[0].start", "missing"},
        {"/boardData/0/areaList/0/index", nullptr, "boardData[0].areaList[0].index", "missing"},
        {"/boardData/0/createrList/0/probability", nullptr, "boardData[0].createrList[0].probability", "missing"},
        {"/boardData/0/createrList/0/p/y", nullptr, "boardData[0].createrList[0].p.y", "missing"},
        {"/boardData/0/pathList/1/v", nullptr, "boardData[0].pathList[1].v", "missing"},
        {"/boardData/0/pathList/1/v/0/x", nullptr, "boardData[0].pathList[1].v[0].x", "missing"},
        {"/move", "12a", "move", "is not an integer"},
        {"/move", "", "move", "is not an integer"},
        {"/move", "-", "move", "is not an integer"},
        {"/move", " 12", "move", "is not an integer"},
        {"/move", 12.5, "move", "must be an integer"},
        {"/move", true, "move", "must be an integer"},
        {"/move", 4294967296LL, "move", "out of range"},
        {"/move", "99999999999", "move", "out of range"},
        {"/move", 18446744073709551615ULL, "move", "out of range"},
        {"/targetList/1", "x", "targetList[1]", "is not an integer"},
        {"/targetList", 3, "targetList", "must be an array"},
        {"/boardData", json::object(), "boardData", "must be an array"},
        {"/boardData/0", 4, "boardData[0]", "must be an object"},
        {"/boardData/0/width", 0, "boardData[0].width", "must be 1 to 64, is 0"},
        {"/boardData/0/height", 100000, "boardData[0].height", "must be 1 to 64, is 100000"},
        {"/boardData/0/map/4", json::array(), "boardData[0].map[4]", "must be an integer"},
        {"/boardData/0/map", json::array({0, 0, 0, 0, 0, 0, 0, 0}), "boardData[0].map", "needs 3 x 3 = 9"},
        {"/boardData/0/areaList/0/end", json::array({2, 0}), "boardData[0].areaList[0].end", "must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " -> " + c.value.dump());
        json j = Small();
        // Erasing by name works on the parent object, so /boardData/0/createrList/0/p/y goes to p
        // and erases y. The pointers of the removing rows end in a member name for that reason;
        // erase with a string throws on an array.
        if (c.value.is_null())
            j.at(json::json_pointer(c.pointer).parent_pointer()).erase(json::json_pointer(c.pointer).back());
        else
            j[json::json_pointer(c.pointer)] = c.value;
        LevelData d;
        // In many rows move itself reads well, as 12, while another member is refused; -77 still
        // standing then shows that move was not written ahead of the verdict.
        d.move = -77;
        LevelProblem p;
        EXPECT_FALSE(LevelFile::Read(j, d, p));
        EXPECT_EQ(p.member, c.member);
        EXPECT_NE(p.what.find(c.what), std::string::npos) << p.what;
        EXPECT_EQ(d.move, -77);  // a refused read leaves the record as it was
    }
}

TEST_F(LevelReaderTest, ARootThatIsNotAnObjectIsRefused) {
    LevelData d;
    LevelProblem p;
    EXPECT_FALSE(LevelFile::Read(json::array({1, 2}), d, p));
    EXPECT_NE(p.what.find("must be an object"), std::string::npos);
    // Cut off in mid-object. The problem record is used a second time, so the exact match also
    // shows that the message of the first refusal is replaced.
    EXPECT_FALSE(LevelFile::ReadText("{\"move\": 1,", d, p));
    EXPECT_EQ(p.what, "is not JSON");
}

TEST_F(LevelReaderTest, ColourWeightsAreReadOnlyWhileNoneAreHeld) {
    fh::GlobalVariables::probabilityList = std::vector<int>{};  // held, even though empty
    LevelData d;
    d.probabilityList = {4, 4, 4};
    json j = Small();
    // A missing list is refused when it is needed (see the table of refusals), so success here
    // proves that it was passed over.
    j.erase("probabilityList");  // not even looked at
    LevelProblem p;
    ASSERT_TRUE(LevelFile::Read(j, d, p)) << p.Text();
    EXPECT_EQ(d.probabilityList, (std::vector<int>{4, 4, 4}));

    fh::GlobalVariables::probabilityList.reset();
    ASSERT_TRUE(LevelFile::Read(Small(), d, p)) << p.Text();
    EXPECT_EQ(d.probabilityList, (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(fh::GlobalVariables::probabilityList.has_value());  // Read alone does not publish
}

TEST_F(LevelReaderTest, LoadPublishesTheWeightsAndASecondAttemptReusesThem) {
    scope.BuiltIn(4, ReadFixture("small.json"));
    LevelData first;
    ASSERT_TRUE(LevelFile::Load(4, first));
    ASSERT_TRUE(fh::GlobalVariables::probabilityList.has_value());
    EXPECT_EQ(*fh::GlobalVariables::probabilityList, first.probabilityList);

    // What the difficulty help added stays for the next attempt; the text's weights are not read again.
    fh::GlobalVariables::probabilityList.Mutable().at(0) += 3;
    // While weights are held, a read leaves the record's list as it finds it, so the caller puts
    // the held ones there first. The first weight is now 1 + 3 = 4, and the text's 1 does not come
    // back.
    first.probabilityList = *fh::GlobalVariables::probabilityList;
    ASSERT_TRUE(LevelFile::Load(4, first));
    EXPECT_EQ(first.probabilityList, (std::vector<int>{4, 1, 1, 0, 0, 0, 0}));
}

TEST_F(LevelReaderTest, AnOverrideWinsOverTheBuiltInLevel) {
    scope.BuiltIn(3, ReadFixture("small.json"));
    json over = Small();
    over["move"] = 40;
    scope.Override(3, over.dump());
    LevelData d;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LevelFile::Load(3, d));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(d.move, 40);
}

TEST_F(LevelReaderTest, AHandedOverLevelIsTakenOnceAndOnlyForItsOwnNumber) {
    LevelData d;
    d.move = 17;
    LevelFile::HandOver(3, d);
    LevelData got;
    EXPECT_TRUE(LevelFile::TakeHandedOver(3, got));
    EXPECT_EQ(got.move, 17);
    EXPECT_FALSE(LevelFile::TakeHandedOver(3, got));  // taken already

    LevelFile::HandOver(3, d);
    // Asking for the wrong number uses up the record as well: the take for 3 on the next line
    // finds nothing, although 3 was the number it was handed over for.
    EXPECT_FALSE(LevelFile::TakeHandedOver(4, got));  // another level: dropped, not kept for later
    EXPECT_FALSE(LevelFile::TakeHandedOver(3, got));
}

// A refused override is logged and the built-in level is used: also one the start could not play (a
// grade without a help table, or nothing to win).
TEST_F(LevelReaderTest, ARefusedOverrideIsLoggedAndTheBuiltInLevelIsUsed) {
    struct Case {
        const char* name;
        json::json_pointer member;
        json value;
        const char* message;
    };
    // The first row breaks a bound on the member itself, 64 cells. The other two are well-formed
    // values that are judged by more: grade 5 is refused because level 3 is not above 100, and
    // three zero counts leave nothing to win.
    const std::vector<Case> cases = {
        {"too wide", json::json_pointer("/boardData/0/width"), 65, "boardData[0].width: must be 1 to 64, is 65"},
        {"grade 5", json::json_pointer("/hard"), 5, "hard: must be 0 to 2 on a level up to 100, is 5"},
        {"no target", json::json_pointer("/targetList"), json::array({0, 0, 0}), "targetList: the level has no target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each accepted load publishes its weights. Left in place they would keep the next
        // override's 9, 9, 9 from being read, and the check at the end of the case would pass
        // without having tested anything.
        fh::GlobalVariables::probabilityList.reset();
        scope.BuiltIn(3, ReadFixture("small.json"));
        json over = Small();
        over[c.member] = c.value;
        over["probabilityList"] = {9, 9, 9};
        scope.Override(3, over.dump());
        LevelData d;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(LevelFile::Load(3, d));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(scope.OverridePath(3)), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("built-in level is used"), std::string::npos) << err;
        EXPECT_EQ(d.move, 12);
        // The refused override's weights never became the process-wide ones.
        EXPECT_EQ(*fh::GlobalVariables::probabilityList, (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
    }
}

TEST_F(LevelReaderTest, AboveTheHelpedLevelsAnyGradeIsRead) {
    scope.BuiltIn(101, ReadFixture("small.json"));
    json hard = Small();
    // Level 101 is the first past the bound of 100 named in the refusal of a high grade, so 7 is
    // taken here; the built-in text says 0, so the value also shows that the override was the one
    // read.
    hard["hard"] = 7;
    scope.Override(101, hard.dump());
    LevelData d;
    ASSERT_TRUE(LevelFile::Load(101, d));
    EXPECT_EQ(d.hard, 7);
}

TEST_F(LevelReaderTest, ARefusedBuiltInLevelCannotBePlayed) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    json offBoard = Small();
    // One past the last column: x runs from 0 to 2 on a board 3 wide. The message names the cell
    // as (3,2), with y left at 2.
    offBoard["boardData"][0]["createrList"][0]["p"]["x"] = 3;
    const std::vector<Case> cases = {
        {"malformed", "{\"move\": 3, \"boardData\": [", "is not JSON"},
        {"wrong type", R"({"move": [1], "hard": 0, "probabilityList": [1]})", "move: must be an integer"},
        {"off the board", offBoard.dump(), "boardData[0].createrList[0].p: cell (3,2) is off the 3 x 3 board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scope.BuiltIn(8, c.text);
        LevelData d;
        d.move = -5;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LevelFile::Load(8, d));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(scope.BuiltInPath(8)), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("cannot be played"), std::string::npos) << err;
        EXPECT_EQ(d.move, -5);
        // No weights are published by a refused load, which is also why this loop, unlike the one
        // for overrides, needs no reset between cases.
        EXPECT_FALSE(fh::GlobalVariables::probabilityList.has_value());
    }
}

TEST_F(LevelReaderTest, ALevelWithNoTextAnywhereCannotBePlayed) {
    LevelData d;
    testing::internal::CaptureStderr();
    // Nothing was registered for 99, neither built in nor as an override, so the lookup itself
    // fails and the log names the resource it sought.
    EXPECT_FALSE(LevelFile::Load(99, d));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Levels/Level_99"), std::string::npos) << err;
    EXPECT_NE(err.find("no level text"), std::string::npos) << err;
}

}  // namespace
