/*
 * Connects each tutorial overlay to the real control it teaches, so that pressing the overlay's
 * button performs the actual action. The shared OnStart ends by calling Bind, where each overlay
 * does its own wiring. Tutorial3 wires no button: it keeps a pointer over a castle item and
 * reveals its dialog and hand on a timer. Before a level the overlays form a chain: a booster
 * click brings up the Play overlay through TutorialManager, and the Play click finishes the
 * booster tutorial.
 */
#include "level/tutorial/TutorialOverlays.h"

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/SceneRefs.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_settings.h"
#include "level/tutorial/TutorialManager.h"
#include "level/ui/EnterGameDlg.h"
#include "progression/TaskPanelManager.h"
#include "progression/TaskSonPanel.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Tutorial1);
HOST_REGISTER_BEHAVIOUR(Tutorial2);
HOST_REGISTER_BEHAVIOUR(Tutorial3);
HOST_REGISTER_BEHAVIOUR(Tutorial4);
HOST_REGISTER_BEHAVIOUR(Tutorial5);
HOST_REGISTER_BEHAVIOUR(Tutorial6);
HOST_REGISTER_BEHAVIOUR(Tutorial7);

// ---- Shared.

void TutorialOverlay::OnStart() {
    // The base start and the camera lookup come first, so Bind can rely on both; a missing camera
    // only leaves uiCamera unset.
    BaseUI::OnStart();
    if (host::Object* camera = host::Engine::Get().Find("UICamera")) uiCamera = camera->ref();
    Bind();
}

void TutorialOverlay::ReadButton(const nlohmann::json& s, const char* member) {
    // Both values are kept for FindButton, which needs the member name as well as the path to look
    // the button up later.
    member_ = member;
    path_ = host::SettingOr(s, member, path_);
}

host::Button* TutorialOverlay::FindButton() const {
    return SettingComponent<host::Button>(*this, member_, path_, "button");
}

void TutorialOverlay::BindButton(host::Button* button, std::function<void()> action) {
    if (button) OnClick(&button->object(), *this, std::move(action));
}

static TutorialManager* Manager() { return TutorialManager::Instance(); }

// ---- Castle overlays.

void Tutorial1::Bind() {
    taskBtn = FindButton();
    BindButton(taskBtn, [] {
        // The castle bar is looked up at click time, not when binding, so a click without one does
        // nothing.
        if (auto* bar = CastleSceneUIManager::Instance()) bar->TaskBtnClick();
    });
}

void Tutorial2::Bind() {
    doTaskBtn = FindButton();
    TaskPanelManager* panel = TaskPanelManager::Instance();
    if (!panel || panel->taskSonPanelList.empty() || !panel->taskSonPanelList.front()) return;
    // No row yet: the button stays without an action.
    auto* row = panel->taskSonPanelList.front()->Get<TaskSonPanel>();
    if (!row) return;
    // Captures a reference instead of the raw pointer, because the row may be gone by the time of
    // the click; the test inside then turns the click into nothing.
    BindButton(doTaskBtn, [r = row->ref<TaskSonPanel>()] {
        if (r) r->TaskBtnClick();
    });
}

void Tutorial3::Configure(const nlohmann::json& s) {
    arrowPath_ = host::SettingOr(s, "arrow", arrowPath_);
    maskPath_ = host::SettingOr(s, "maskImage", maskPath_);
    dialogPath_ = host::SettingOr(s, "dialog", dialogPath_);
    handPath_ = host::SettingOr(s, "hand", handPath_);
    targetPath_ = host::SettingOr(s, "target", targetPath_);
}

void Tutorial3::OnWake() {
    auto take = [this](host::Ref<host::Object>& field, const char* member, const std::string& path) {
        // An object that is not found leaves its field empty, which is why every later use tests
        // the field first.
        if (host::Object* o = SettingObject(*this, member, path)) field = o->ref();
    };
    take(arrow, "arrow", arrowPath_);
    take(maskImage, "maskImage", maskPath_);
    take(dialog, "dialog", dialogPath_);
    take(hand, "hand", handPath_);
    take(target_, "target", targetPath_);
}

void Tutorial3::Bind() {
    // The item has to be found before PlaceOverItem runs, since that returns early without one.
    // Placing it here as well as in OnFrame puts the pointer right from the start.
    if (CastleManager* castle = CastleManager::Instance())
        if (ItemAnim* item = castle->GetItem(kRoomIndex, kItemIndex)) currItemAnim = item->ref<ItemAnim>();
    PlaceOverItem();
    if (arrow) {
        // The resting position is read before the tween starts moving the arrow. The arrow then
        // swings endlessly between rest.y and rest.y + kArrowRise in local space, with x and z
        // unchanged.
        arrowStartPosition = arrow->localPosition();
        auto r = arrow;
        const host::Vec3 rest = arrowStartPosition;
        // Getter and setter hold their own reference and test it, so neither touches an arrow that
        // has been destroyed.
        arrowTweener = host::TweenVec3([r] { return r ? r->localPosition() : host::Vec3{}; },
                                       [r](host::Vec3 v) {
                                           if (r) r->SetLocalPosition(v);
                                       },
                                       {rest.x, rest.y + kArrowRise, rest.z}, kArrowTime);
        arrowTweener->Loop(-1, host::LoopMode::Yoyo);
        host::Run(arrowTweener, arrow->aliveToken());
    }
    // The item's special collider and the hidden bar arrow are both put back in OnDisable; a
    // change to one side needs the matching change on the other.
    if (currItemAnim) currItemAnim->DealSpecialBoxColliderEnable();
    if (auto* bar = CastleSceneUIManager::Instance()) bar->HideArrow();
    if (maskImage) maskImage->SetActive(true);
    if (dialog) dialog->SetActive(false);
    if (hand) hand->SetActive(false);
    StartRoutine(DelayShowMask());
}

void Tutorial3::OnFrame() { PlaceOverItem(); }

// The pointer and the clear window follow the item to where the castle camera shows it.
void Tutorial3::PlaceOverItem() {
    const host::Camera* camera = host::Camera::Main();
    const host::Canvas* canvas = object().GetInParent<host::Canvas>();
    if (!target_ || !currItemAnim || !camera || !canvas) return;
    // The canvas point is measured from the lower-left corner, while the canvas's local space has
    // its origin in the centre, so half the size is subtracted: a point in the middle becomes (0,
    // 0). TransformPoint then gives the world position, and the target keeps its own local depth.
    const host::Vec2 at = camera->WorldToCanvas(currItemAnim->object().position());
    target_->SetPosition(canvas->object().TransformPoint(
        {at.x - host::kCanvasWidth / 2.0f, at.y - host::kCanvasHeight / 2.0f, target_->localPosition().z}));
}

host::Routine Tutorial3::DelayShowMask() {
    // The waits add up, so the hand appears kDialogDelay + kHandDelay after the start. Each
    // reference is tested after its wait because the object may have gone meanwhile.
    co_await host::Seconds(kDialogDelay);
    if (dialog) dialog->SetActive(true);
    co_await host::Seconds(kHandDelay);
    if (hand) hand->SetActive(true);
    co_return;
}

void Tutorial3::OnDisable() {
    if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowArrow();
    if (currItemAnim) currItemAnim->DealSpecialBoxColliderDisable();
}

// ---- Pre-level overlays.

template <int Slot>
void BoosterTutorial<Slot>::Bind() {
    boosterBtn = this->FindButton();
    // The booster's own click runs first, then the manager swaps this overlay for the Play one.
    // The swap happens even when the dialog is absent. The slot is fixed at compile time, and any
    // value other than 0 or 1 falls to the third button.
    this->BindButton(boosterBtn, [] {
        if (EnterGameDlg* pre = EnterGameDlg::Instance()) {
            if constexpr (Slot == 0)
                pre->FirstBtnClick();
            else if constexpr (Slot == 1)
                pre->SecondBtnClick();
            else
                pre->ThirdBtnClick();
        }
        if (auto* manager = Manager()) manager->ShowEnterGameBtnMask();
    });
}
// The template's body is visible only in this file, so each slot used elsewhere must be
// instantiated here; a new slot needs its own line.
template class BoosterTutorial<0>;
template class BoosterTutorial<1>;
template class BoosterTutorial<2>;

void Tutorial7::Bind() {
    startBtn = FindButton();
    BindButton(startBtn, [] {
        if (EnterGameDlg* pre = EnterGameDlg::Instance()) pre->StartBtnClick();
        // Runs after the Play action, whether or not the dialog was there, so the booster is
        // recorded as done and this overlay is taken down either way.
        if (auto* manager = Manager()) manager->FinishBoosterTutorial();
    });
}

}  // namespace fh
