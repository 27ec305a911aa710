/*
 * Builds save records and raw bytes for the tests to compare against. MakeFullUserData walks
 * UserData::VisitFields, and overload resolution picks the detail::Fill that suits the field's
 * type. Each call gets the field's running number, so fields of one numeric or text type receive
 * different values. Some tests count on details of these values, such as how many list entries are
 * null, so changing a Fill can change expected counts elsewhere. TempDir ties a folder to an
 * object's lifetime, while Piece and Cat join numbers and texts into one byte vector.
 */
#pragma once
// Shared fixtures of the save tests: a record with every field set, a temporary folder, and helpers to
// write byte layouts by hand.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/save/UserData.h"

namespace fh::savetest {

// The member names of the save record, in the order the file must hold them.
inline const std::vector<std::string> kUserDataMemberNames = {
    "coin",
    "level",
    "curLevel",
    "preLevel",
    "life",
    "lifeConsumeTime",
    "exp",
    "medal",
    "moneySpend",
    "LastBuyTime",
    "soundEnabled",
    "firstEnterGame",
    "musicEnabled",
    "notificationEnabled",
    "removeAdPurchased",
    "isDownloadAB",
    "isUnloadAB",
    "popRateLevel",
    "sessionCount",
    "lastQuitTime",
    "lastLoginDay",
    "facebookId",
    "sentGiftFriendIds",
    "unlockItemInfo",
    "unlockRoomIds",
    "videoLeft",
    "scrollNum",
    "stage",
    "finishTaskString",
    "currDoTaskString",
    "plotFinishNum",
    "unlimitedLife",
    "lifeRecoverTime",
    "unlimitedLifeTM",
    "unlimitedLifeStartTM",
    "SaleStartTM",
    "SaleTM",
    "isSaling",
    "BankSaleStartTM",
    "BankSaleTM",
    "isBanking",
    "isShowBankLastTime",
    "language",
    "castleName",
    "catName",
    "tutorialProgress",
    "isCatUnlock",
    "bombNumber",
    "rainBowBallNumber",
    "doubleBeesNumber",
    "malletNumber",
    "magicMalletNumber",
    "gloveNumber",
    "LastQuitTime",
    "limitOfferReward",
    "AskLifeLevel",
    "PreAskLifeTime2",
    "DailyOfferLevel",
    "DailyOfferReward",
    "PreGetDailyOfferTime",
    "PreGetDailyOfferTime2",
    "PreGetDailyBonusTime",
    "PreGetDailyBonusTime2",
    "SaveDate",
    "SaveMonth",
    "SaveYear",
    "DailyBonuseLevel",
    "DailyBonuseReward",
    "DailyBonuseDoubleReward",
    "LastFinishTaskID",
    "LastFinishTaskStage",
    "DailyBonuseArray",
    "watchVideoTime",
    "watchVideoTimeTodayInGameWin",
    "boosterTutorialShow",
    "HasBeenAskForLiftFriendList",
    "UnlockRoleIDList",
    "UnlockRoomIDList",
    "cameraSavePositioin",
    "roleSavePosition",
    "roleSaveRotation",
    "boosterPurchaseData",
    "currentVersion",
    "UnlockAreaBomb",
    "UnlockDoubleBee",
    "UnlockColorBomb",
    "UnlockSpoon",
    "UnlockHammar",
    "UnlockGlove",
    "NoGoldLevelSend",
    "NoLifeLevelSend",
    "DayPassLevelSend",
    "FirstDownloadTime",
    "FirstDownloadVersion",
    "lastVersion",
    "nowVersion",
    "isFreshMan",
    "SaleShowNum",
    "SaleShowTime",
    "SaleShowTime_L",
    "BankSaleShowNum",
    "BankSaleShowTime",
    "BankSaleShowTime_L",
    "ShowMagicBook",
    "rateVersion",
    "SalePackID",
    "BankNum",
    "BankFreeNum",
    "productData",
    "ComboStartTM",
    "ComboTM",
    "isComboing",
    "ComboShowNum",
    "LastLoginTime",
};

namespace detail {
// The sign alternates with the field number: 1 gives 1000, 2 gives -2000. Numbers start at 1, so
// the result is never the blank 0.
inline void Fill(std::int32_t& v, int n) { v = n % 2 ? n * 1000 : -n * 1000; }
// Puts n in the low 32 bits and 256 * n above them before applying the sign, so a value cut to 32
// bits no longer matches.
inline void Fill(std::int64_t& v, int n) { v = (n % 2 ? 1 : -1) * ((std::int64_t{1} << 40) * n + n); }
inline void Fill(bool& v, int) { v = true; }
inline void Fill(std::string& v, int n) { v = "text " + std::to_string(n); }
// Lies within the range the writer accepts, so the ticks come back unclamped; adding n makes the
// dates differ between fields.
inline void Fill(SaveDateTime& v, int n) { v = {630'000'000'000'000'000 + n, SaveDateTime::Local}; }
inline void Fill(SystemLanguage& v, int) { v = SystemLanguage::Japanese; }
template <std::size_t N>
void Fill(std::array<std::int32_t, N>& a, int n) {
    // Field and position both show in the value: n = 12 gives 1201, 1202, 1203, so swapped arrays
    // or shifted elements are noticed.
    for (std::size_t i = 0; i < N; ++i) a[i] = n * 100 + static_cast<int>(i) + 1;
}
template <std::size_t N>
void Fill(std::array<bool, N>& a, int) {
    for (std::size_t i = 0; i < N; ++i) a[i] = i % 2 == 0;
}
template <std::size_t N>
void Fill(std::array<std::string, N>& a, int n) {
    // With n = 3 the first two texts are "2024:01:13" and "2024:02:13".
    for (std::size_t i = 0; i < N; ++i) a[i] = "2024:0" + std::to_string(i + 1) + ":" + std::to_string(10 + n);
}
// The empty text in the middle checks that it survives as an entry of its own.
inline void Fill(std::vector<std::string>& v, int n) { v = {"friend-" + std::to_string(n), "", "x"}; }
// Ends with both 32-bit limits. The lowest is written as a subtraction because 2147483648 does not
// fit an int. The four entries are what the "4 entries vs 5" expectation refers to.
inline void Fill(std::vector<std::int32_t>& v, int n) { v = {n, -n, 2147483647, -2147483647 - 1}; }
inline void Fill(std::vector<bool>& v, int) { v = {true, false, true, true}; }
inline void Fill(std::vector<DropType>& v, int) {
    // The cast stores a bare number, so the value itself has to survive. The metadata test relies
    // on there being four entries.
    v = {DropType::Glove, DropType::None, DropType::UnlimitLife, static_cast<DropType>(77)};
}
inline void Fill(std::vector<std::optional<ItemUnlockInfo>>& v, int) {
    // Has a null run of two, a single null at the end and two real entries. Index 1 must stay
    // null, as the FirstDifference test fills it in and expects "none" on the other side.
    v = {ItemUnlockInfo{1, 2, 0}, std::nullopt, std::nullopt, ItemUnlockInfo{3, 4, 2}, std::nullopt};
}
inline void Fill(std::vector<std::optional<PositionInfo>>& v, int) {
    // The all-zero PositionInfo{} beside a null checks that present but zero stays distinct from
    // absent. Four entries are real, a count the metadata test depends on.
    v = {PositionInfo{1.5f, -2.25f, 3e10f}, std::nullopt, PositionInfo{}, PositionInfo{-0.0f, 1e-30f, 7},
         PositionInfo{4, 5, 6}};
}
inline void Fill(std::vector<std::optional<RotationInfo>>& v, int) {
    v = {RotationInfo{0, 0, 0, 1}, RotationInfo{0.5f, 0.5f, 0.5f, 0.5f}, std::nullopt, RotationInfo{},
         RotationInfo{1, 2, 3, 4}};
}
inline void Fill(std::optional<PositionInfo>& v, int) { v = PositionInfo{78.1f, 73.3f, -102.5f}; }
inline void Fill(std::optional<ShopConfigData>& v, int) {
    // The leading 3 is the ID that the FirstDifference test looks for in its message.
    v = ShopConfigData{3, 1, 1, "ShopDlg_Pack3", 5000, "icon-pack3", "1,2;5,3", "9.99", 7};
}
}  // namespace detail

// A record in which every field differs from its blank value, with null list entries, dates of
// several kinds, equal texts in several fields, text outside ASCII and a catalogue row.
inline UserData MakeFullUserData() {
    UserData d = UserData::Blank();
    int n = 0;
    // The counter rises before the call, so the first field, coin, gets 1. A field of a type with
    // no Fill overload does not compile, and a new overload must be declared above this function
    // because the qualified name is looked up here.
    UserData::VisitFields([&](std::string_view, auto& field) { detail::Fill(field, ++n); }, d);
    d.castleName = "Château «Fernhallow» 城";
    // Two equal texts, so a test can see that the second is written as a reference to the first.
    d.catName = d.castleName;
    // The dates are moved to the edges of the range, the highest tick count and 1, with kinds
    // other than the Local that Fill sets.
    d.PreGetDailyBonusTime = {SaveDateTime::MaxTicks, SaveDateTime::Utc};
    d.PreGetDailyOfferTime = {1, SaveDateTime::LocalAmbiguousDst};
    return d;
}

// A folder of its own under the system's temporary folder, removed with its content afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fh_save_XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the folder, which is why it
        // needs a writable string. On failure path_ stays empty and the destructor removes
        // nothing.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Byte layouts written by hand: numbers as bytes, texts as their raw ASCII or UTF-8 bytes.
using Bytes = std::vector<std::uint8_t>;
// The constructors are implicit so that one braced list can mix numbers, texts and earlier byte
// vectors. Literals and std::string need their own overloads, since a list element may go through
// just one user-defined conversion.
struct Piece {
    Bytes bytes;
    Piece(std::initializer_list<int> values) {
        // Keeps the low eight bits: 255 and -1 both become 0xFF.
        for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    }
    Piece(const char* text) : Piece(std::string_view(text)) {}
    Piece(const std::string& text) : Piece(std::string_view(text)) {}
    Piece(const Bytes& b) : bytes(b) {}
    explicit Piece(std::string_view text) : bytes(text.begin(), text.end()) {}
};
// Joins the pieces in order with nothing between them: Cat({{0, 1}, "ab"}) gives the bytes 00 01
// 61 62.
inline Bytes Cat(std::initializer_list<Piece> pieces) {
    Bytes out;
    for (const Piece& p : pieces) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

}  // namespace fh::savetest
