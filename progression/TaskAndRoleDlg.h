#pragma once
// The task dialog: the chapter's tasks and the castle's characters. The tasks' work grows it; for now
// it opens and closes as any dialog, and can be put away at once.
#include "core/dialog/BaseUI.h"

namespace fh {

class TaskAndRoleDlg : public BaseDialog {
public:
    // Closes the dialog without its animation and gives the bar's top buttons their clicks back.
    void HideSelf();
};

}  // namespace fh
