/*
 * Numbers the messages of the bus and turns an enum value into the plain integer under which the
 * dispatcher files its handlers.
 */
#pragma once
#include <cstdint>

namespace fh {

// The ids of the app-wide message bus. The numbers are fixed: handlers and senders use them.
enum class MessageDispatcherType : std::uint32_t {
    BuyInShop = 0,
    SwitchElement = 1,
    DoubleClickSuccess = 2,
    CreateOneJewel = 3,
    RemoveOneJewel = 4,
    JewelArrivalNextArea = 5,
    PlayerCanPlay = 6,
    MoveArea = 7,
    MoveMap = 8,
    GameStart = 9,
    GameEnd = 10,
    ShowGuidMask = 11,
    StartGuide = 12,
    PauseGuide = 13,
    SelectedDrop = 14,
    AddSkillPower = 15,
    ActiveSkill = 16,
    InitSkillPanel = 17,
    DropGuide = 18,
    PingYu = 19,
    ChangeLangage = 20,
    PressEsc = 21,
    FacebookStatusChanged = 22,
    UpdateUserData = 23,
    GetMyFaceBookData = 24,
    GetMyFriendFaceBookData = 25,
    GetMyFaceBookRequest = 26,
    CompleteFriendSort = 27,
    NoFriendRankInfo = 28,
    StartLoadData = 29,
    UnlockDrop = 30,
    PurchaseSuccess = 31,
    CloseAllDialogs = 32,
    ProcessPurchaseFail = 33,
    ProcessPurchaseSuccess = 34,
    RefreshAskCD = 35,
    FullHeart = 36,
    OpenDlg = 37,
    RecoverDlg = 38,
    ComboFinish = 39,
    ComboStart = 40,
};

// The values run from 0 to 40 without a gap, hence 41; adding a message after ComboStart means
// raising this by hand.
constexpr std::uint32_t kMessageDispatcherTypeCount = 41;

// A scoped enum does not convert to an integer by itself, so the dispatcher's enum overloads go
// through this; PurchaseSuccess becomes 31.
constexpr std::uint32_t Id(MessageDispatcherType t) { return static_cast<std::uint32_t>(t); }

}  // namespace fh
