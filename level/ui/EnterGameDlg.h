#pragma once
#include "core/dialog/BaseUI.h"

namespace fh {

// The pre-level dialog. Its waking fills the picture tables and registers the effect pools, so they
// are ready once start-up has created the dialogs; the level issue grows the rest.
class EnterGameDlg : public BaseDialog {
public:
    void OnWake() override;
};

}  // namespace fh
