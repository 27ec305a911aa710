#pragma once
// The dialog manager: one instance of each dialog kind, a return stack of covered dialogs, the list
// of open dialogs and a full-screen input mask.
#include <any>
#include <map>
#include <string>
#include <vector>

#include "core/dialog/BaseUI.h"
#include "core/dialog/DialogType.h"
#include "core/scene/SceneSingleton.h"
#include "host/ref.h"

namespace fh {

class DialogManagerTemp : public SceneSingleton<DialogManagerTemp> {
public:
    // Template settings: "dlgParent" and "dlgMask", paths below this object.
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnDestroy() override;

    void CreateDialog(DialogType type);
    void ShowDialog(DialogType type, const std::any& obj = {}, DialogType closeType = DialogType::None);
    void CloseDialog(DialogType type, bool isAnim = true, bool isCheckReturnList = true);
    void RecoveryDialog(DialogType type);
    void DestroyDialog(DialogType type);
    void ShowDialogAndPopAll(DialogType type, const std::any& obj = {});
    void CloseAllDialogs();
    bool IsDialogShowing() const { return !OpenningDialog.empty(); }
    int IsDialogOpening() const { return static_cast<int>(OpenningDialog.size()); }
    void MaskAllDlg();
    void CancelMaskAllDlg();
    void UpdateCanvasCamera();

    void OpenBankDlg(float DelayTime, bool isShowTip, DialogType closeType);
    void OpenShopDlg(const std::string& from, DialogType closeType);
    void OpenSaleDlg(float DelayTime, const std::any& obj, DialogType closeType);
    void OpenDailyBonusDlg(float DelayTime, const std::any& obj, DialogType closeType);
    void OpenGetRewardDlg(float DelayTime, const std::any& obj, DialogType closeType);
    void OpenComboDlg(float DelayTime, const std::any& obj, DialogType closeType);
    void OpenDailyOfferDlg(float DelayTime, const std::any& obj, DialogType closeType);
    void OpenLimitOfferDlg(float DelayTime, const std::any& obj, DialogType closeType);
    void OpenFreeCoinsDlg(float DelayTime, const std::any& obj, DialogType closeType);

    BaseDialog* Get(DialogType type) const;
    bool IsTopOfStack(DialogType type) const;

    std::map<DialogType, host::Ref<BaseDialog>> dialogRegisterDic;
    host::Object* DlgParent = nullptr;
    host::Object* DlgMask = nullptr;
    std::string SceneName;
    std::vector<host::Ref<BaseDialog>> ReturnDialogStack;  // back() is the top
    std::vector<host::Ref<BaseDialog>> OpenningDialog;

private:
    void RemoveFromOpening(DialogType type);
    void DropMasks();
    // Runs at once below 0.05 s, else once after the delay (tied to this manager).
    void AtOnceOrLater(float delay, std::function<void()> action);
    void PruneDead();
    std::string parentPath_, maskPath_;
    int sceneLoadedId_ = 0;
    bool walkingAll_ = false;
    std::vector<DialogType> destroyAfterWalk_;
};

}  // namespace fh
