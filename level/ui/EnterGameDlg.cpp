#include "level/ui/EnterGameDlg.h"

#include "core/config/GeneralConfig.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(EnterGameDlg);

void EnterGameDlg::OnWake() {
    BaseDialog::OnWake();
    GeneralConfig::Load();
}

}  // namespace fh
