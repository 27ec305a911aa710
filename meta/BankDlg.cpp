/*
 * Keeps the last shown bank amount in static state, so it can be read without a dialog instance.
 */
#include "meta/BankDlg.h"

#include "castle/scene/CastleSceneUIManager.h"
#include "core/data/UserDataManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BankDlg);

void BankDlg::OnWake() {
    BaseDialog::OnWake();
    CurrentBankNum = UserDataManager::Instance().GetBankNum();
    isInit = true;
}

void BankDlg::RefreshCoin() {
    CurrentBankNum = UserDataManager::Instance().GetBankNum();
    // The stored amount is updated even when no castle bar exists to show it.
    if (auto* bar = CastleSceneUIManager::Instance()) bar->SetBankNumText(CurrentBankNum);
}

void BankDlg::ResetForTests() {
    CurrentBankNum = 0;
    isInit = false;
}

}  // namespace fh
