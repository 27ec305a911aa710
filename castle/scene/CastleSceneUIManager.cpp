#include "castle/scene/CastleSceneUIManager.h"

#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "platform/purchase/Purchaser.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/shop/ShopConfig.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleSceneUIManager);

void CastleSceneUIManager::OnWake() {
    SceneSingleton::OnWake();
    ShopConfig::Load();
}

void CastleSceneUIManager::OnStart() {
    // A payment the last run left without an answer is checked again each time the castle shows.
    if (Purchaser* purchaser = Purchaser::Instance()) purchaser->RestorePurchases();
    auto& bus = MessageDispatcher::Instance();
    bus.RegisterMessageHandler(MessageDispatcherType::PressEsc,
                               MessageHandler(*this, "PressEsc", [this](std::uint32_t id, const std::any& a) { PressEsc(id, a); }));
    bus.RegisterMessageHandler(MessageDispatcherType::CloseAllDialogs,
                               MessageHandler(*this, "CloseAllDialogs", [this](std::uint32_t id, const std::any& a) { CloseAllDialogs(id, a); }));
    registered_ = true;
    OnClick(object().Find("Bottom/PlayButton"), *this, [this] { EnterGameBtnClick(); });
    RefreshCounters();
}

void CastleSceneUIManager::Destroy() {
    if (!registered_) return;
    auto& bus = MessageDispatcher::Instance();
    bus.UnRegisterMessageHandler(MessageDispatcherType::PressEsc, MessageHandler(this, "PressEsc", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::CloseAllDialogs, MessageHandler(this, "CloseAllDialogs", nullptr));
    registered_ = false;
}

void CastleSceneUIManager::OnDestroy() {
    Destroy();
    SceneSingleton::OnDestroy();
}

static void SetGroup(host::Object& root, const char* name, bool shown) {
    if (host::Object* g = root.Find(name)) g->SetActive(shown);
}

void CastleSceneUIManager::HideAllBtn() {
    buttonsShown = bottomShown = false;
    SetGroup(object(), "Top", false);
    SetGroup(object(), "Bottom", false);
}

void CastleSceneUIManager::HideTaskAndEnterGameBtn() {
    bottomShown = false;
    SetGroup(object(), "Bottom", false);
}

void CastleSceneUIManager::ShowAllBtn() {
    buttonsShown = bottomShown = true;
    SetGroup(object(), "Top", true);
    SetGroup(object(), "Bottom", true);
    RefreshCounters();
}

void CastleSceneUIManager::MaskCastleUI() {
    GlobalVariables::IsMaskCastleUI = true;
    SetGroup(object(), "Mask", true);
}

void CastleSceneUIManager::CancelMaskCastleUI() {
    GlobalVariables::IsMaskCastleUI = false;
    SetGroup(object(), "Mask", false);
}

void CastleSceneUIManager::PressEsc(std::uint32_t, const std::any&) {
    auto* dialogs = DialogManagerTemp::Instance();
    if ((dialogs && dialogs->IsDialogShowing()) || GlobalVariables::IsMaskCastleUI || GlobalVariables::IsMaskDialog) return;
    if (auto* sdk = SdkProxyController::Instance()) sdk->Exit(nullptr, nullptr);
}

void CastleSceneUIManager::CloseAllDialogs(std::uint32_t, const std::any&) {
    // Once no dialog is open, wait 0.2 s and slide the buttons back in.
    auto self = ref<CastleSceneUIManager>();
    auto waited = std::make_shared<float>(0.0f);
    UpdateManager::Instance()->AddNormalUpdateToManager(MakeAction([self, waited](float dt) {
        if (!self) return true;
        if (host::Engine::Get().activeScene().name() != "CastleScene") return true;
        auto* dialogs = DialogManagerTemp::Instance();
        if (dialogs && dialogs->IsDialogShowing()) return false;
        *waited += dt;
        if (*waited < 0.2f) return false;
        self->ShowAllBtn();
        return true;
    }));
}

void CastleSceneUIManager::EnterGameBtnClick() {
    auto* dialogs = DialogManagerTemp::Instance();
    if (!dialogs || dialogs->IsDialogShowing()) return;
    auto& d = UserDataManager::Instance().GetService();
    dialogs->ShowDialog(d.life > 0 ? DialogType::EnterGameDlg : DialogType::GetLifeDlg, {}, DialogType::None);
}

void CastleSceneUIManager::RefreshCounters() {
    auto& d = UserDataManager::Instance().GetService();
    auto set = [this](const char* path, const std::string& text) {
        if (host::Object* o = object().Find(path))
            if (auto* t = o->Get<host::UiText>()) t->text = text;
    };
    set("Top/Coins/Value", std::to_string(d.coin));
    UpdateLifeNumberText();
    set("Top/Scrolls/Value", std::to_string(d.scrollNum));
    set("Bottom/PlayButton/Level", "Level " + std::to_string(d.level));
}

void CastleSceneUIManager::UpdateLifeNumberText() {
    if (host::Object* o = object().Find("Top/Lives/Value"))
        if (auto* t = o->Get<host::UiText>()) t->text = std::to_string(UserDataManager::Instance().GetService().life);
}

}  // namespace fh
