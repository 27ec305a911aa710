#include "castle/scene/CastleSceneUIManager.h"

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/items/SelectItemLoading.h"
#include "castle/items/SelectItemUIManager.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/resources.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "platform/purchase/Purchaser.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/shop/ShopConfig.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleSceneUIManager);

namespace {
// How far the button groups slide off the canvas.
constexpr float kTopSlide = 220;
constexpr float kBottomSlide = -320;
}  // namespace

void CastleSceneUIManager::OnWake() {
    SceneSingleton::OnWake();
    ShopConfig::Load();
    if (host::Object* top = object().Find("Top")) topShownY_ = top->localPosition().y;
    if (host::Object* bottom = object().Find("Bottom")) bottomShownY_ = bottom->localPosition().y;
    if (host::Object* panel = object().Find("SelectItemUI")) {
        if (auto* picker = panel->Get<SelectItemUIManager>()) SelectItemUI = picker->ref<SelectItemUIManager>();
        else DebugUtils::ContentError(object().Path(), "SelectItemUI carries no SelectItemUIManager");
    }
    if (host::Object* scrolls = object().Find("Top/Scrolls/Value"))
        if (auto* text = scrolls->Get<host::UiText>()) scrollNumText = text->ref<host::UiText>();
    // Read now, not in the frame of the first long press.
    if (host::Resources::Exists(SelectItemLoading::kTemplatePath)) ringTemplate_ = host::LoadTemplate(SelectItemLoading::kTemplatePath);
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

void CastleSceneUIManager::ShowUI() {
    BaseUIManager::ShowUI();
    RefreshCounters();
}

void CastleSceneUIManager::Slide(const char* group, bool shown) {
    host::Object* g = object().Find(group);
    if (!g) return;
    const bool top = std::string_view(group) == "Top";
    const float shownY = top ? topShownY_ : bottomShownY_;
    const float endY = shown ? shownY : shownY + (top ? kTopSlide : kBottomSlide);
    host::Engine::Get().tweens().KillByTag(g->Serial());
    if (shown) g->SetActive(true);
    else if (!g->activeSelf()) return;
    const host::Vec3 at = g->localPosition();
    if (at.y == endY) {
        if (!shown) g->SetActive(false);
        return;
    }
    auto tween = host::TweenLocalMove(*g, {at.x, endY, at.z}, kSlideTime);
    tween->Tagged(g->Serial());
    if (!shown) tween->WhenCompleted([r = g->ref()] {
        if (r) r->SetActive(false);
    });
}

void CastleSceneUIManager::HideAllBtn() {
    buttonsShown = bottomShown = false;
    Slide("Top", false);
    Slide("Bottom", false);
}

void CastleSceneUIManager::HideTaskAndEnterGameBtn() {
    bottomShown = false;
    Slide("Bottom", false);
}

void CastleSceneUIManager::ShowAllBtn() {
    buttonsShown = bottomShown = true;
    Slide("Top", true);
    Slide("Bottom", true);
    BtnEnable();
    RefreshCounters();
}

static void SetButtons(host::Object& root, bool on) {
    for (const char* group : {"Top", "Bottom"}) {
        host::Object* g = root.Find(group);
        if (!g) continue;
        std::vector<host::Button*> buttons;
        g->GetAllInChildren<host::Button>(buttons, true);
        for (auto* b : buttons) b->interactable = on;
    }
}

void CastleSceneUIManager::BtnEnable() { SetButtons(object(), true); }
void CastleSceneUIManager::BtnDisable() { SetButtons(object(), false); }

void CastleSceneUIManager::ShowChangeItemUI(host::Object& target, bool /*underBuildManager*/) {
    ItemAnim* item = target.Get<ItemAnim>();
    if (!item) {
        DebugUtils::ContentError(target.Path(), "the style picker opened on an object that is no castle item");
        return;
    }
    if (currSelectItem) currSelectItem->ShowImage(currSelectItem->SavedStyle());
    currSelectItem = item->ref<ItemAnim>();
    HideTaskAndEnterGameBtn();
    BtnDisable();
    // A picker on its way to another item goes there no more.
    opening_.Stop();
    opening_ = StartRoutine(OpenPicker(currSelectItem));
}

host::Routine CastleSceneUIManager::OpenPicker(host::Ref<ItemAnim> item) {
    int style = host::Engine::Get().rng().Range(0, 3);
    if (const int saved = item->SavedStyle(); saved != -1) style = saved;
    item->SelectShowImage(style, true);
    co_await host::Seconds(kPickerOpenDelay);
    if (item && SelectItemUI) SelectItemUI->Show(*item);
    co_return;
}

bool CastleSceneUIManager::GetSelectItemUIStatu() const { return SelectItemUI && SelectItemUI->object().activeInHierarchy(); }

void CastleSceneUIManager::SelectItemCancelBtnClick() {
    if (SelectItemUI) SelectItemUI->object().SetActive(false);
    if (scrollNumText) scrollNumText->text = std::to_string(UserDataManager::Instance().GetService().scrollNum);
    ShowAllBtn();
}

host::Object* CastleSceneUIManager::NewPressRing() {
    if (!ringTemplate_) {
        DebugUtils::ContentError(SelectItemLoading::kTemplatePath, "the long press's ring cannot be made: no such template");
        return nullptr;
    }
    host::Object* ring = host::InstantiateJson(*ringTemplate_, &object(), SelectItemLoading::kTemplatePath);
    if (!ring) return nullptr;
    if (!ring->Get<SelectItemLoading>()) {
        DebugUtils::ContentError(SelectItemLoading::kTemplatePath, "the ring carries no SelectItemLoading");
        host::Engine::Get().Destroy(*ring);
        return nullptr;
    }
    return ring;
}

host::Vec2 CastleSceneUIManager::BarSize() const {
    if (auto* rect = object().Get<host::UiElement>()) return rect->size;
    return {static_cast<float>(host::kCanvasWidth), static_cast<float>(host::kCanvasHeight)};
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
    set("Top/Lives/Value", std::to_string(d.life));
    set("Top/Scrolls/Value", std::to_string(d.scrollNum));
    set("Bottom/PlayButton/Level", "Level " + std::to_string(d.level));
}

}  // namespace fh
