/*
 * Pins down the save record without touching the stream format: field order, the constructor's and
 * Blank's values, new-game values, booster lookup and the text of FirstDifference. Whole records
 * are compared wherever possible, with the expected one built from a known start plus the few
 * fields that should differ, so an unexpected change in another field fails as well. VisitFields
 * drives both the order check and the check that the shared fixture leaves no field blank.
 */
#include <gtest/gtest.h>

#include "core/save/SaveTestData.h"
#include "core/save/UserData.h"

namespace fh {
namespace {

TEST(UserData, FieldsAreVisitedInSaveOrder) {
    std::vector<std::string> names;
    UserData d;
    // The visitor ignores the values. A field that is added, renamed or moved in VisitFields must
    // get the same change in kUserDataMemberNames.
    UserData::VisitFields([&](std::string_view name, const auto&) { names.emplace_back(name); }, d);
    EXPECT_EQ(names, savetest::kUserDataMemberNames);
}

TEST(UserData, ConstructorSetsOnlyItsOwnValues) {
    // Blank plus five values: anything further the constructor set would come out as a difference.
    UserData expected = UserData::Blank();
    expected.stage = 1;
    expected.isFreshMan = true;
    expected.SalePackID = 1;
    expected.FirstDownloadTime = -1;
    expected.LastLoginTime = -1;
    const UserData constructed;
    EXPECT_EQ(FirstDifference(constructed, expected), "");
    EXPECT_EQ(constructed.DailyOfferLevel, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(constructed.PreGetDailyOfferTime2, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(constructed.boosterPurchaseData, (std::array<std::int32_t, 12>{}));
    EXPECT_FALSE(constructed.productData.has_value());
}

TEST(UserData, BlankHasEveryFieldAtZero) {
    const UserData blank = UserData::Blank();
    EXPECT_EQ(blank.stage, 0);
    EXPECT_FALSE(blank.isFreshMan);
    EXPECT_EQ(blank.FirstDownloadTime, 0);
    EXPECT_EQ(blank.LastLoginTime, 0);
    EXPECT_EQ(blank.language, SystemLanguage::Afrikaans);
    EXPECT_TRUE(blank.UnlockRoleIDList.empty());
    EXPECT_FALSE(blank.cameraSavePositioin.has_value());
}

TEST(UserData, NewGameValues) {
    // Language, date, version and clock are handed in as facts, so the expected record can hold
    // fixed numbers. The day, month and year end up in SaveDate, SaveMonth and SaveYear, and
    // nowLocalSeconds in FirstDownloadTime.
    NewGameFacts facts;
    facts.deviceLanguage = SystemLanguage::German;
    facts.day = 17;
    facts.month = 3;
    facts.year = 2025;
    facts.versionInt = 1012;
    facts.versionText = "1.0.12";
    facts.nowLocalSeconds = 63'871'234'567;
    UserData d;
    ApplyNewGameValues(d, facts);

    UserData expected;  // the constructor's values, then the new-game column
    expected.coin = 1000;
    expected.level = 1;
    expected.curLevel = 1;
    expected.life = 5;
    expected.lifeConsumeTime = -1;
    expected.soundEnabled = true;
    expected.firstEnterGame = true;
    expected.musicEnabled = true;
    expected.notificationEnabled = true;
    expected.unlockRoomIds = 1;
    expected.lifeRecoverTime = -1;
    expected.unlimitedLifeTM = -1;
    expected.unlimitedLifeStartTM = -1;
    expected.language = SystemLanguage::German;
    expected.tutorialProgress = 1;
    expected.SaveDate = 17;
    expected.SaveMonth = 3;
    expected.SaveYear = 2025;
    expected.LastFinishTaskStage = 1;
    expected.boosterTutorialShow = {false, false, false};
    expected.UnlockRoleIDList = {1};
    expected.cameraSavePositioin = PositionInfo{78.1f, 73.3f, -102.5f};
    // Five entries that are present and zero, which is not the same as five null ones.
    expected.roleSavePosition.assign(5, PositionInfo{0, 0, 0});
    expected.roleSaveRotation.assign(5, RotationInfo{0, 0, 0, 0});
    expected.currentVersion = 1012;
    expected.DayPassLevelSend.assign(9, false);
    expected.FirstDownloadTime = 63'871'234'567;
    expected.nowVersion = "1.0.12";
    EXPECT_EQ(FirstDifference(d, expected), "");
    EXPECT_EQ(d.sessionCount, 0);
    EXPECT_EQ(d.LastLoginTime, -1);  // set by the load, not by the new game
    // isNewData wants 100 coins, and a new game starts with 1000.
    EXPECT_FALSE(d.isNewData());
}

TEST(UserData, IsNewDataOnlyForLevelOneWithHundredCoinsAndNoScrolls) {
    struct Case {
        std::int32_t level, coin, scrolls;
        bool expected;
    };
    // The first case meets all three conditions and the next three break one each: coins, level,
    // scrolls. The last has level and coins at zero, as in a blank record.
    for (const Case& c : {Case{1, 100, 0, true}, Case{1, 1000, 0, false}, Case{2, 100, 0, false},
                          Case{1, 100, 1, false}, Case{0, 0, 0, false}}) {
        UserData d;
        d.level = c.level;
        d.coin = c.coin;
        d.scrollNum = c.scrolls;
        EXPECT_EQ(d.isNewData(), c.expected) << c.level << " " << c.coin << " " << c.scrolls;
    }
}

TEST(UserData, BoostersAreReachedByKind) {
    // Member pointers let the table name the fields expected to change, independently of the
    // lookup under test. The pairing cannot be read off the names: Spoon goes with malletNumber
    // and Hammer with magicMalletNumber.
    struct Case {
        DropType kind;
        std::int32_t UserData::*count;
        bool UserData::*flag;
    };
    const Case cases[] = {
        {DropType::AreaBomb, &UserData::bombNumber, &UserData::UnlockAreaBomb},
        {DropType::ColorBomb, &UserData::rainBowBallNumber, &UserData::UnlockColorBomb},
        {DropType::DoubleBee, &UserData::doubleBeesNumber, &UserData::UnlockDoubleBee},
        {DropType::Spoon, &UserData::malletNumber, &UserData::UnlockSpoon},
        {DropType::Hammer, &UserData::magicMalletNumber, &UserData::UnlockHammar},
        {DropType::Glove, &UserData::gloveNumber, &UserData::UnlockGlove},
    };
    for (const Case& c : cases) {
        UserData d;
        *d.BoosterCount(c.kind) = 7;
        *d.UnlockFlag(c.kind) = true;
        // Comparing the whole record also proves that no other booster's count or flag was
        // touched.
        UserData expected;
        expected.*c.count = 7;
        expected.*c.flag = true;
        EXPECT_EQ(FirstDifference(d, expected), "") << static_cast<int>(c.kind);
    }
    UserData d;
    // Kinds without a single booster of their own yield null from both lookups, so a caller must
    // check before dereferencing.
    for (DropType other : {DropType::None, DropType::AreaBombAndDoubleBee, DropType::UnlimitLife}) {
        EXPECT_EQ(d.BoosterCount(other), nullptr);
        EXPECT_EQ(d.UnlockFlag(other), nullptr);
    }
}

TEST(UserData, FirstDifferenceNamesTheFieldAndTheValues) {
    const UserData a = savetest::MakeFullUserData();
    EXPECT_EQ(FirstDifference(a, a), "");

    UserData b = a;
    // Two fields differ but the first in visiting order is the one reported. The fixture's coin is
    // 1000, which makes the text "coin: 1000 vs 1001".
    b.coin += 1;
    b.LastLoginTime += 1;
    EXPECT_EQ(FirstDifference(a, b), "coin: " + std::to_string(a.coin) + " vs " + std::to_string(b.coin));

    UserData c = a;
    // Index 1 is null in the fixture, hence "none" on the left.
    c.unlockItemInfo[1] = ItemUnlockInfo{9, 8, 7};
    EXPECT_EQ(FirstDifference(a, c), "unlockItemInfo[1]: none vs {roomID 9, itemID 8, selectIndex 7}");

    UserData d = a;
    d.UnlockRoomIDList.push_back(5);
    EXPECT_EQ(FirstDifference(a, d), "UnlockRoomIDList: 4 entries vs 5");

    UserData e = a;
    e.productData.reset();
    // rfind with position 0 tests whether the message starts with this text, leaving the rest of
    // the row's wording open.
    EXPECT_EQ(FirstDifference(a, e).rfind("productData: {ID 3", 0), 0u) << FirstDifference(a, e);
}

TEST(UserData, TheFullFixtureSetsEveryField) {
    const UserData full = savetest::MakeFullUserData();
    const UserData blank = UserData::Blank();
    std::vector<std::string> unset;
    UserData::VisitFields(
        [&](std::string_view name, const auto& f, const auto& b) {
            // Visits the full and the blank record in step, so f and b are the same field of each.
            if (f == b) unset.emplace_back(name);
        },
        full, blank);
    // The streamed message is evaluated on failure alone, when the list has at least one name, so
    // front() is valid there.
    EXPECT_TRUE(unset.empty()) << unset.front();
}

}  // namespace
}  // namespace fh
