/*
 * Creates dialogs from templates and decides which one is showing. CreateDialog must have
 * registered a kind before ShowDialog can open it. The return stack remembers covered dialogs so
 * that closing the top one brings back the one beneath, while the opening list holds those open
 * now. The isOpenning flag stays true for as long as a dialog is open, not just during its
 * transition. The Open... methods wrap ShowDialog with delays, mask removal and checks of network
 * and purchasing.
 */
#include "core/dialog/DialogManagerTemp.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "castle/scene/CastleSceneUIManager.h"
#include "core/config/UIConfig.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/platform.h"
#include "host/templates.h"
#include "platform/purchase/Purchaser.h"
#include "platform/sdk/SdkProxyController.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(DialogManagerTemp);

static std::string Name(DialogType t) { return DialogTypeName(t); }

void DialogManagerTemp::Configure(const nlohmann::json& s) {
    parentPath_ = s.value("dlgParent", std::string());
    maskPath_ = s.value("dlgMask", std::string());
}

void DialogManagerTemp::OnWake() {
    SceneSingleton::OnWake();
    // An empty path and a path that finds nothing both fall back to the manager's own object. The
    // mask has no such fallback and may stay null.
    DlgParent = parentPath_.empty() ? &object() : object().Find(parentPath_);
    if (!DlgParent) DlgParent = &object();
    DlgMask = maskPath_.empty() ? nullptr : object().Find(maskPath_);
    if (DlgMask) DlgMask->SetActive(false);
    auto& engine = host::Engine::Get();
    SceneName = engine.activeScene().name();
    auto self = ref<DialogManagerTemp>();
    sceneLoadedId_ = engine.OnSceneLoaded([self](const std::string& name) {
        if (!self) return;
        self->SceneName = name;
        self->UpdateCanvasCamera();
    });
}

void DialogManagerTemp::OnDestroy() {
    if (sceneLoadedId_) host::Engine::Get().RemoveSceneLoaded(sceneLoadedId_);
    SceneSingleton::OnDestroy();
}

void DialogManagerTemp::UpdateCanvasCamera() {
    // Our dialog canvas is screen space; it only needs its order and placement.
    if (auto* canvas = object().Get<host::Canvas>()) canvas->sortingOrder = UIConfig::DialogSortingOrder;
    object().SetLocalScale({1, 1, 1});
    object().SetLocalPosition({0, 0, 1});
}

// Null means either never registered or registered but since destroyed, so CreateDialog can build
// a kind again over a dead entry.
BaseDialog* DialogManagerTemp::Get(DialogType type) const {
    auto it = dialogRegisterDic.find(type);
    return it == dialogRegisterDic.end() ? nullptr : it->second.get();
}

// ShowDialog and CloseDialog run this first because they go on to use the top of the stack without
// testing it for a dead reference.
void DialogManagerTemp::PruneDead() {
    std::erase_if(ReturnDialogStack, [](const host::Ref<BaseDialog>& d) { return !d; });
    std::erase_if(OpenningDialog, [](const host::Ref<BaseDialog>& d) { return !d; });
}

bool DialogManagerTemp::IsTopOfStack(DialogType type) const {
    return !ReturnDialogStack.empty() && ReturnDialogStack.back() && ReturnDialogStack.back()->type == type;
}

void DialogManagerTemp::CreateDialog(DialogType type) {
    if (type == DialogType::None || Get(type)) return;
    DebugUtils::Log(DebugType::UI, "create dialog " + Name(type));
    host::Object* inst = host::Instantiate("Prefabs/Dialogs/" + Name(type), DlgParent);
    if (!inst) {
        DebugUtils::ContentError("Prefabs/Dialogs/" + Name(type), "dialog template missing or malformed");
        return;
    }
    inst->name = Name(type);
    inst->SetLocalScale({1, 1, 1});
    inst->SetLocalPosition({0, 0, 0});
    BaseDialog* dlg = inst->GetInChildren<BaseDialog>(true);
    if (!dlg) {
        DebugUtils::ContentError("Prefabs/Dialogs/" + Name(type), "the template has no dialog component");
        // Without this the unusable instance would stay under the dialog parent with no registry
        // entry to find it by.
        host::Engine::Get().Destroy(*inst);
        return;
    }
    dialogRegisterDic[type] = dlg->ref<BaseDialog>();
    dlg->type = type;
    // Only dialogs of this level go on the return stack in ShowDialog; the default level, Popup,
    // would keep them off it.
    dlg->level = DialogLevel::window;
    inst->SetActive(false);
}

void DialogManagerTemp::RemoveFromOpening(DialogType type) {
    // Runs backwards so that an erase does not shift entries still to be visited. The test happens
    // before the decrement, so index 0 is handled and the unsigned counter is not used after
    // wrapping.
    for (std::size_t i = OpenningDialog.size(); i-- > 0;) {
        if (!OpenningDialog[i] || OpenningDialog[i]->type == type) {
            OpenningDialog.erase(OpenningDialog.begin() + static_cast<std::ptrdiff_t>(i));
            DebugUtils::Log(DebugType::UI, Name(type) + " be Removed From OpenningList !");
        }
    }
}

// With closeType None the current top dialog is covered and stays on the return stack: if A is
// open and B is shown, the stack becomes A, B and closing B recovers A. Any other closeType closes
// that dialog instead. A dialog that is missing, already open or in transition is refused with
// only a log line.
void DialogManagerTemp::ShowDialog(DialogType type, const std::any& obj, DialogType closeType) {
    PruneDead();
    DebugUtils::Log(DebugType::Other, Name(type) + "None");
    DebugUtils::Assert(type != DialogType::None, "type is null !");
    DebugUtils::Log(DebugType::UI, "show dialog " + Name(type));
    BaseDialog* dlg = Get(type);
    if (!dlg) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is not be create !");
        return;
    }
    if (!dlg->isCanOpen) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is Anim Openning , so cant be Open!");
        return;
    }
    if (dlg->isOpenning) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is Openning , so cant be Open!");
        return;
    }
    if (closeType == DialogType::None && !ReturnDialogStack.empty()) {
        BaseDialog* top = ReturnDialogStack.back().get();
        top->isOpenning = false;
        RemoveFromOpening(top->type);
        // The covered dialog is marked not open but keeps its place on the stack. Hiding it also
        // sets isCanOpen, which RecoveryDialog needs later.
        top->BeCover(type);
        DebugUtils::Log(DebugType::UI, Name(top->type) + " be Cover !");
    }
    if (dlg->level == DialogLevel::window && !IsTopOfStack(type)) {
        ReturnDialogStack.push_back(dlg->ref<BaseDialog>());
        DebugUtils::Log(DebugType::UI, Name(type) + " be push in returnList!");
    }
    // The last argument is false so that the replaced dialog neither opens its return dialog nor
    // recovers another one; the new dialog is what follows it.
    if (closeType != DialogType::None) CloseDialog(closeType, false, false);
    dlg->isOpenning = true;
    OpenningDialog.push_back(dlg->ref<BaseDialog>());
    dlg->Show(obj);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::OpenDlg, type);
    DebugUtils::Log(DebugType::UI, Name(type) + " has been opened !");
}

// Closes an open dialog and, with isCheckReturnList, moves on to what comes next: its returnType
// if set, otherwise the dialog now on top of the stack. Closing B on a stack of A, B hides B at
// once, pops it and recovers A.
void DialogManagerTemp::CloseDialog(DialogType type, bool isAnim, bool isCheckReturnList) {
    PruneDead();
    DebugUtils::Log(DebugType::UI, "Try to Close UI : " + Name(type));
    BaseDialog* dlg = Get(type);
    if (!dlg) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is not be create !");
        return;
    }
    if (!dlg->isCanClose) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is Anim Closing , so cant be close!");
        return;
    }
    if (!dlg->isOpenning) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is not Openning , so cant be close!");
        return;
    }
    dlg->isOpenning = false;
    if (IsTopOfStack(type)) {
        // When another dialog will follow, the hide animation is skipped so that the two do not
        // overlap. The size is compared with 1 because this dialog is still on the stack here.
        if (isCheckReturnList && (static_cast<int>(dlg->returnType) > 0 || ReturnDialogStack.size() > 1)) isAnim = false;
        dlg->Close(isAnim, true);
        // Popped before the check below, so an empty stack means that this was the last dialog.
        // With an animated close, the messages can go out while the hide clip is still playing.
        ReturnDialogStack.pop_back();
        DebugUtils::Log(DebugType::UI, Name(type) + " be removed from ReturnList!");
        if (ReturnDialogStack.empty()) {
            DebugUtils::Log(DebugType::Other, "ReturnDialogStack.Count == 0");
            MessageDispatcher::Instance().SendMessage(MessageDispatcherType::CloseAllDialogs);
            MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
        }
    } else {
        dlg->Close(false, true);
    }
    RemoveFromOpening(type);
    if (isCheckReturnList) {
        if (static_cast<int>(dlg->returnType) > 0) {
            DebugUtils::Log(DebugType::UI, "Close Dialog -" + Name(type) + "- and Open Dialog -" + Name(dlg->returnType) + "-");
            ShowDialog(dlg->returnType, {}, DialogType::None);
        } else if (!ReturnDialogStack.empty()) {
            RecoveryDialog(ReturnDialogStack.back()->type);
        }
    }
    if (dlg->isDestroy) {
        DebugUtils::Log(DebugType::UI, Name(type) + " Destroy !");
        // While CloseAllDialogs is walking, the kind is only noted and is destroyed once the walk
        // has ended.
        if (walkingAll_) destroyAfterWalk_.push_back(type);
        else DestroyDialog(type);
    }
    DebugUtils::Log(DebugType::UI, Name(type) + " Close Success!");
}

// Shows a covered dialog again. The return stack is left alone because the dialog already stands
// on top of it, and Recover uses the Show without an argument, so the original opening argument is
// not passed again.
void DialogManagerTemp::RecoveryDialog(DialogType type) {
    DebugUtils::Log(DebugType::UI, "Try to Recovery UI : " + Name(type));
    BaseDialog* dlg = Get(type);
    if (!dlg) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is not be create !");
        return;
    }
    if (!dlg->isCanOpen) {
        DebugUtils::Log(DebugType::UI, Name(type) + " is Anim Openning , so cant be Open!");
        return;
    }
    dlg->isOpenning = true;
    // The opening list holds each open dialog once.
    RemoveFromOpening(type);
    OpenningDialog.push_back(dlg->ref<BaseDialog>());
    dlg->Recover();
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::RecoverDlg, type);
    DebugUtils::Log(DebugType::UI, Name(type) + " has been Recovery !");
}

void DialogManagerTemp::DestroyDialog(DialogType type) {
    DebugUtils::Log(DebugType::UI, "Try to Destroy UI : " + Name(type));
    BaseDialog* dlg = Get(type);
    if (!dlg) return;
    // A destroyed dialog leaves the return stack and the opening list wherever it stands in them.
    std::erase_if(ReturnDialogStack, [dlg](const host::Ref<BaseDialog>& d) { return !d || d.get() == dlg; });
    RemoveFromOpening(type);
    // The dialog component may sit on a child of the template, so this climbs to the object
    // directly under DlgParent and destroys the whole instance.
    host::Object* root = &dlg->object();
    while (root->parent() && root->parent() != DlgParent) root = root->parent();
    host::Engine::Get().Destroy(*root);
    dialogRegisterDic.erase(type);
}

// A return dialog that the closing opened and that is still open ends up covered by the new
// dialog.
void DialogManagerTemp::ShowDialogAndPopAll(DialogType type, const std::any& obj) {
    CloseAllDialogs();
    ShowDialog(type, obj, DialogType::None);
}

void DialogManagerTemp::CloseAllDialogs() {
    DebugUtils::Log(DebugType::UI, "Close All Dialog !");
    // Emptied before the walk, so that closing one dialog does not recover another that was
    // covered beneath it.
    ReturnDialogStack.clear();
    // Walk a copy of the open kinds: closing may open return dialogs and destroy instances.
    std::vector<DialogType> open;
    for (auto& [kind, dlg] : dialogRegisterDic)
        if (dlg && dlg->isOpenning) open.push_back(kind);
    walkingAll_ = true;
    for (DialogType kind : open) {
        // Looked up and tested again because closing an earlier dialog may have changed the state
        // of this one.
        BaseDialog* dlg = Get(kind);
        if (dlg && dlg->isOpenning) CloseDialog(kind, false, true);
    }
    walkingAll_ = false;
    // Taken into a local list before anything is destroyed. The clear is needed because a
    // moved-from vector has no guaranteed contents.
    auto destroy = std::move(destroyAfterWalk_);
    destroyAfterWalk_.clear();
    for (DialogType kind : destroy) DestroyDialog(kind);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::CloseAllDialogs);
    // The opening list keeps what is open now: a return dialog opened during the walk stays listed.
    std::erase_if(OpenningDialog, [](const host::Ref<BaseDialog>& d) { return !d || !d->isOpenning; });
}

// The global flag is set even when the scene has no mask object, so code that reads it still sees
// the dialogs as masked.
void DialogManagerTemp::MaskAllDlg() {
    if (DlgMask) DlgMask->SetActive(true);
    GlobalVariables::IsMaskDialog = true;
}

void DialogManagerTemp::CancelMaskAllDlg() {
    if (DlgMask) DlgMask->SetActive(false);
    GlobalVariables::IsMaskDialog = false;
}

void DialogManagerTemp::DropMasks() {
    CancelMaskAllDlg();
    if (auto* castle = CastleSceneUIManager::Instance()) castle->CancelMaskCastleUI();
}

// Delays under 0.05 s run the action before this returns: 0.04 is immediate, 0.05 goes through the
// timer. Since the action may run after the caller has returned, it must capture its values by
// copy.
void DialogManagerTemp::AtOnceOrLater(float delay, std::function<void()> action) {
    if (delay < 0.05f) action();
    else Timer::Schedule(this, delay, std::move(action));
}

void DialogManagerTemp::OpenBankDlg(float DelayTime, bool, DialogType closeType) {
    AtOnceOrLater(DelayTime, [this, closeType] {
        // Here closeType travels as the dialog's argument and ShowDialog gets None, so the current
        // top dialog is covered and not closed.
        ShowDialog(DialogType::BankDlg, closeType, DialogType::None);
        DropMasks();
    });
}

void DialogManagerTemp::OpenShopDlg(const std::string& from, DialogType closeType) {
    // Without in-app purchases the free coins dialog stands in for the shop. The shop itself needs
    // both a network and an initialized purchaser, so a device that is online before the purchaser
    // is ready also gets the lost network dialog.
    if (!SdkProxyController::IsIAP()) ShowDialog(DialogType::FreeCoinsDlg, from, closeType);
    else if (host::Device::Info().reachability != host::Reachability::NotReachable && Purchaser::IsInitialized())
        ShowDialog(DialogType::ShopDlg, from, closeType);
    else ShowDialog(DialogType::LostNetworkDlg, {}, closeType);
}

static const char* ReachabilityName(host::Reachability r) {
    switch (r) {
        case host::Reachability::NotReachable: return "NotReachable";
        case host::Reachability::ViaCarrier: return "ReachableViaCarrierDataNetwork";
        case host::Reachability::ViaLocalArea: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

void DialogManagerTemp::OpenSaleDlg(float DelayTime, const std::any& obj, DialogType closeType) {
    auto reach = host::Device::Info().reachability;
    if (reach == host::Reachability::NotReachable || !Purchaser::IsInitialized()) {
        // The masks are dropped even though nothing opens, otherwise the interface would stay
        // blocked. Network and purchaser are checked when the call is made and not again after the
        // delay.
        DropMasks();
        DebugUtils::Log(DebugType::Other, std::string("Cant Open Sale DLg connect is ") + ReachabilityName(reach) +
                                              "       purchase init is " + (Purchaser::IsInitialized() ? "True" : "False"));
        return;
    }
    AtOnceOrLater(DelayTime, [this, obj, closeType] {
        DropMasks();
        ShowDialog(DialogType::SaleDlg, obj, closeType);
    });
}

// Defines one opener with a delay. The masks stay up during the wait and are removed just before
// the dialog is shown.
#define FH_OPEN_AFTER(Op, Kind)                                                                \
    void DialogManagerTemp::Op(float DelayTime, const std::any& obj, DialogType closeType) {   \
        AtOnceOrLater(DelayTime, [this, obj, closeType] {                                      \
            DropMasks();                                                                       \
            ShowDialog(DialogType::Kind, obj, closeType);                                      \
        });                                                                                    \
    }
// The first name must be a method the class declares with this signature, and the second a
// DialogType value.
FH_OPEN_AFTER(OpenDailyBonusDlg, DailyBonusDlg)
FH_OPEN_AFTER(OpenGetRewardDlg, GetRewardDlg)
FH_OPEN_AFTER(OpenComboDlg, ComboDlg)
FH_OPEN_AFTER(OpenDailyOfferDlg, DailyOfferDlg)
FH_OPEN_AFTER(OpenLimitOfferDlg, LimitOfferDlg)
FH_OPEN_AFTER(OpenFreeCoinsDlg, FreeCoinsDlg)
#undef FH_OPEN_AFTER

}  // namespace fh
