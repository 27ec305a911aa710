/*
 * Maps each dialog kind to the fixed text of its name through a table indexed by the enum's
 * number.
 */
#include "core/dialog/DialogType.h"

namespace fh {

const char* DialogTypeName(DialogType t) {
    // Entries are matched by position, so a new kind needs its name at the same place here as in
    // the enum.
    static const char* const names[kDialogTypeCount] = {
        "None", "GameWinDlg", "GameLoseDlg", "EnterGameDlg", "GetLifeDlg", "SettingDlg", "ShopDlg", "BlankScreenDlg",
        "HelpDlg", "LackOfScrollDlg", "RenameDlg", "StageRewardDlg", "TaskAndRoleDlg", "PurchaseSuccessDlg",
        "BuyInGameDlg", "FacebookConnectDlg", "InboxDlg", "TargetNoticeDlg", "CongratulationDlg", "QuitLevelDlg",
        "HavingFunDlg", "RateDlg", "FeedbackDlg", "GetRewardDlg", "MultiLanguageDlg", "QuitGameDlg", "UpdateDlg",
        "ForceUpdateDlg", "FacebookConnectFailDlg", "LostNetworkDlg", "CompareDataDlg", "ConfirmDataDlg", "LoadingDlg",
        "AskForLifeDlg", "NoticeDlg", "EntranceRenovatedDlg", "DailyBonusDlg", "SaleDlg", "BankHelpDlg", "BankDlg",
        "ComboDlg", "DailyOfferDlg", "LimitOfferDlg", "RemoveAdsDlg", "FreeCoinsDlg", "CADPADlg"};
    int i = static_cast<int>(t);
    // Kind 39 gives "BankDlg"; a cast value such as -1 or 46 gives "None" instead of reading
    // outside the table.
    return i >= 0 && i < kDialogTypeCount ? names[i] : "None";
}

}  // namespace fh
