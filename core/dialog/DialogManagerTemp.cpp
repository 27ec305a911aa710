#include "core/dialog/DialogManagerTemp.h"

#include "core/debug/DebugUtils.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(DialogManagerTemp);

void DialogManagerTemp::OpenBankDlg(float DelayTime, bool, DialogType) {
    requests.push_back({DialogType::BankDlg, {}, DelayTime});
    DebugUtils::Log(DebugType::UI, "open BankDlg");
}

void DialogManagerTemp::OpenGetRewardDlg(float DelayTime, const std::any& obj, DialogType) {
    requests.push_back({DialogType::GetRewardDlg, obj, DelayTime});
    DebugUtils::Log(DebugType::UI, "open GetRewardDlg");
}

}  // namespace fh
