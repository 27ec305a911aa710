/*
 * Gives the flat save record its starting states, access to booster fields by kind, the new-game
 * values and a readable comparison. A new player's record takes two steps, the public constructor
 * and then ApplyNewGameValues, while Blank yields the all-empty record. FirstDifference walks two
 * records in step through VisitFields and hands each pair of fields to Difference, which uses
 * Describe to print the values that disagree.
 */
#include "core/save/UserData.h"

#include <string_view>
#include <type_traits>

namespace fh {

// Runs after the field initializers, so whatever is not set here stays blank. LastLoginTime keeps
// this -1 through ApplyNewGameValues, which does not touch it.
UserData::UserData() {
    stage = 1;
    isFreshMan = true;
    SalePackID = 1;
    FirstDownloadTime = -1;
    LastLoginTime = -1;
}

// The tag picks the private constructor with the empty body, so the initializers stand: stage is 0
// here, not the 1 of the public constructor.
UserData UserData::Blank() { return UserData(BlankTag{}); }

bool UserData::isNewData() const { return level == 1 && coin == 100 && scrollNum == 0; }

// Points into this record: a write through it changes the saved count, and the pointer must not
// outlive the record.
std::int32_t* UserData::BoosterCount(DropType kind) {
    switch (kind) {
        case DropType::AreaBomb:
            return &bombNumber;
        case DropType::ColorBomb:
            return &rainBowBallNumber;
        case DropType::DoubleBee:
            return &doubleBeesNumber;
        case DropType::Spoon:
            return &malletNumber;
        case DropType::Hammer:
            return &magicMalletNumber;
        case DropType::Glove:
            return &gloveNumber;
        default:
            return nullptr;
    }
}

bool* UserData::UnlockFlag(DropType kind) {
    switch (kind) {
        case DropType::AreaBomb:
            return &UnlockAreaBomb;
        case DropType::ColorBomb:
            return &UnlockColorBomb;
        case DropType::DoubleBee:
            return &UnlockDoubleBee;
        case DropType::Spoon:
            return &UnlockSpoon;
        case DropType::Hammer:
            return &UnlockHammar;
        case DropType::Glove:
            return &UnlockGlove;
        default:
            return nullptr;
    }
}

// Fields not assigned here keep their value, so a used record would carry over its old bombNumber
// or unlockItemInfo. With dayPassReportDays at 9, DayPassLevelSend becomes nine false flags.
void ApplyNewGameValues(UserData& d, const NewGameFacts& facts) {
    d.coin = facts.initialCoin;
    d.level = 1;
    d.curLevel = 1;
    d.life = 5;
    d.lifeConsumeTime = -1;
    d.soundEnabled = true;
    d.firstEnterGame = true;
    d.musicEnabled = true;
    d.notificationEnabled = true;
    d.unlockRoomIds = 1;
    d.stage = 1;
    d.lifeRecoverTime = -1;
    d.unlimitedLifeTM = -1;
    d.unlimitedLifeStartTM = -1;
    d.language = facts.deviceLanguage;
    d.tutorialProgress = 1;
    d.SaveDate = facts.day;
    d.SaveMonth = facts.month;
    d.SaveYear = facts.year;
    d.LastFinishTaskStage = 1;
    d.boosterTutorialShow.assign(3, false);
    d.UnlockRoleIDList = {1};
    d.cameraSavePositioin = PositionInfo{78.1f, 73.3f, -102.5f};
    d.roleSavePosition.assign(5, PositionInfo{});
    d.roleSaveRotation.assign(5, RotationInfo{});
    d.currentVersion = facts.versionInt;
    d.DayPassLevelSend.assign(facts.dayPassReportDays, false);
    d.FirstDownloadTime = facts.nowLocalSeconds;
    d.nowVersion = facts.versionText;
    d.isFreshMan = true;
    d.SalePackID = 1;
}

namespace {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Strings also have size and begin; without the exclusion they would be compared letter by letter
// instead of printed whole.
template <class T>
concept Sequence = requires(const T& t) {
    t.size();
    t.begin();
}
&&!std::is_same_v<T, std::string>;

template <class T>
concept Visitable = requires(const T& t) {
    T::VisitFields([](std::string_view, const auto&) {}, t);
};

template <class T>
std::string Describe(const T& v) {
    // bool counts as arithmetic too, so it has to be tested first or it would print as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "\"" + v + "\"";
    } else if constexpr (std::is_same_v<T, SaveDateTime>) {
        return std::to_string(v.Ticks) + " ticks, kind " + std::to_string(v.Kind);
    } else if constexpr (IsOptional<T>::value) {
        return v ? Describe(*v) : std::string("none");
    } else if constexpr (Visitable<T>) {
        std::string out = "{";
        T::VisitFields(
            [&](std::string_view name, const auto& field) {
                if (out.size() > 1) out += ", ";
                out += std::string(name) + " " + Describe(field);
            },
            v);
        return out + "}";
    } else {
        return "?";
    }
}

// Empty when equal, else where and how the two differ, relative to the field.
template <class T>
std::string Difference(const T& a, const T& b) {
    if constexpr (Sequence<T>) {
        // The loop below checks only the end of a, so the sizes must match first or ib could run
        // past its own end. Lists of 9 and 7 give ": 9 entries vs 7".
        if (a.size() != b.size()) {
            return ": " + std::to_string(a.size()) + " entries vs " + std::to_string(b.size());
        }
        std::size_t i = 0;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib, ++i) {
            if (!(*ia == *ib))
                return "[" + std::to_string(i) + "]: " + Describe<std::decay_t<decltype(*ia)>>(*ia) + " vs " +
                       Describe<std::decay_t<decltype(*ib)>>(*ib);
        }
        return {};
    } else {
        if (a == b) return {};
        return ": " + Describe(a) + " vs " + Describe(b);
    }
}

}  // namespace

std::string FirstDifference(const UserData& a, const UserData& b) {
    std::string result;
    UserData::VisitFields(
        [&](std::string_view name, const auto& fa, const auto& fb) {
            // VisitFields cannot be stopped early, so once a difference is found the remaining
            // fields return here and the first one stands. Name and text join up, as in
            // "UnlockRoleIDList" and "[1]: 2 vs 3".
            if (!result.empty()) return;
            std::string diff = Difference(fa, fb);
            if (!diff.empty()) result = std::string(name) + diff;
        },
        a, b);
    return result;
}

}  // namespace fh
