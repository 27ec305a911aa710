#pragma once
// The piggy bank's dialog; the bank's work grows it (its timers, the purchase, the texts). For now it
// keeps the amount the player was last shown, which the castle bar's coin flight starts from.
#include "core/dialog/BaseUI.h"

namespace fh {

class BankDlg : public BaseDialog {
public:
    // The bank amount the player has last been shown.
    static inline int CurrentBankNum = 0;
    // True from the dialog's making until the castle bar's first look, which only fills its counter.
    static inline bool isInit = false;

    void OnWake() override;
    // Brings the dialog up to the saved bank amount and shows it in the castle bar's counter.
    static void RefreshCoin();
    static void ResetForTests();
};

}  // namespace fh
