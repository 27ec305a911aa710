/*
 * Defines the numbered dialog kinds, their count and levels, and the lookup from kind to name.
 */
#pragma once
namespace fh {

// The dialog kinds. A kind's name is also its template's name under "Prefabs/Dialogs/".
enum class DialogType : int {
    None = 0, GameWinDlg, GameLoseDlg, EnterGameDlg, GetLifeDlg, SettingDlg, ShopDlg, BlankScreenDlg, HelpDlg,
    LackOfScrollDlg, RenameDlg, StageRewardDlg, TaskAndRoleDlg, PurchaseSuccessDlg, BuyInGameDlg, FacebookConnectDlg,
    InboxDlg, TargetNoticeDlg, CongratulationDlg, QuitLevelDlg, HavingFunDlg, RateDlg, FeedbackDlg, GetRewardDlg,
    MultiLanguageDlg, QuitGameDlg, UpdateDlg, ForceUpdateDlg, FacebookConnectFailDlg, LostNetworkDlg, CompareDataDlg,
    ConfirmDataDlg, LoadingDlg, AskForLifeDlg, NoticeDlg, EntranceRenovatedDlg, DailyBonusDlg, SaleDlg, BankHelpDlg,
    BankDlg, ComboDlg, DailyOfferDlg, LimitOfferDlg, RemoveAdsDlg, FreeCoinsDlg, CADPADlg,
};
// One more than the last kind, CADPADlg at 45, because None takes 0; it must grow with the enum,
// as it sizes the name table.
constexpr int kDialogTypeCount = 46;

enum class DialogLevel : int { Popup = 1, window = 2, Guide = 3 };

const char* DialogTypeName(DialogType t);

}  // namespace fh
