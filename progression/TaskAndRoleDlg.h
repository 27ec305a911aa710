#pragma once
// The task dialog: the chapter's tasks and the castle's characters. The tasks' work grows it; for now
// it opens and closes as any dialog, and can be put away at once. Opened at tutorial stage 3, it
// shows the tutorial once its opening animation is over.
#include "core/dialog/BaseUI.h"
#include "host/routine.h"

namespace fh {

class TaskAndRoleDlg : public BaseDialog {
public:
    using BaseDialog::Show;
    void Show(const std::any& obj) override;
    // Closes the dialog without its animation and gives the bar's top buttons their clicks back.
    void HideSelf();

private:
    host::Routine ShowTutorialAfterOpening();
};

}  // namespace fh
