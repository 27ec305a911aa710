#pragma once
// The dialog manager. For now the calls the save and economy code make of it; the dialog framework
// grows it into the full manager (registry, return stack, opening list, mask).
#include <any>
#include <vector>

#include "core/dialog/DialogType.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class DialogManagerTemp : public SceneSingleton<DialogManagerTemp> {
public:

    bool IsDialogShowing() const { return !OpenningDialog.empty(); }
    void OpenBankDlg(float DelayTime, bool isShowTip, DialogType closeType);
    void OpenGetRewardDlg(float DelayTime, const std::any& obj, DialogType closeType);

    // What has been asked to open, in order: (kind, argument). Kept until the framework shows dialogs.
    struct OpenRequest {
        DialogType type;
        std::any obj;
        float delay;
    };
    std::vector<OpenRequest> requests;
    std::vector<DialogType> OpenningDialog;
};

}  // namespace fh
