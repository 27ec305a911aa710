// The bar getting out of the way: its buttons sliding out and in, the cutscene letterbox, the speech
// bubbles, the hint arrows and the entry into the style picker.
#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/items/SelectItemLoading.h"
#include "castle/items/SelectItemUIManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "progression/BubbleManager.h"
#include "progression/Role.h"

namespace fh {

namespace {

// An unset button gives null, so a slot list can have gaps; its users test for them.
host::Object* ObjectOf(const host::Ref<host::Button>& b) { return b ? &b->object() : nullptr; }

// Compares the squared distance, which needs no root: 1e-4 means nearer than 0.01 units. A gap of
// 0.006 along one axis gives 0.000036 and counts as near, one of 0.02 gives 0.0004 and does not.
bool Near(host::Vec3 a, host::Vec3 b) {
    const host::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-4f;
}

// The tag of an object's slide: its serial.
std::uint64_t SlideTag(const host::Object& o) { return o.Serial(); }

}  // namespace

// The order here is the index into btnStartPositionArray and btnEndPositionArray. The list is
// built anew on each call, so positions stay matched to their objects only while the order and the
// references stay as they were when InitBtnPositionInfo ran.
std::array<host::Object*, CastleSceneUIManager::kSlotCount> CastleSceneUIManager::SlotObjects() const {
    return {ObjectOf(lifeBtn),      ObjectOf(glodBtn), ObjectOf(scrollBtn), ObjectOf(settingBtn),
            ObjectOf(inboxBtn),     ObjectOf(taskBtn), ObjectOf(enterGameBtn), LeftGrid.get(),
            ObjectOf(BankBtn),      ObjectOf(dailyBonusBtn), RightGrid.get()};
}

int CastleSceneUIManager::SlotOf(const host::Object* t) const {
    // Null has to be refused before the search: an unset slot is null too and would match.
    if (!t) return -1;
    const auto slots = SlotObjects();
    for (int i = 0; i < kSlotCount; ++i)
        if (slots[static_cast<std::size_t>(i)] == t) return i;
    return -1;
}

// Takes the place where each slot stands now as its shown position, so it must run before anything
// has slid. "EndPos" is looked up below the object itself and would travel with it, which is why
// its world position is read once here and kept.
void CastleSceneUIManager::InitBtnPositionInfo() {
    const auto slots = SlotObjects();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        host::Object* o = slots[i];
        if (!o) continue;
        btnStartPositionArray[i] = o->position();
        if (host::Object* end = o->Find("EndPos")) btnEndPositionArray[i] = end->position();
        else {
            // It stays where it is rather than sliding to the canvas's centre.
            ReportBadSetting(*this, "slot " + std::to_string(i), "\"" + o->name + "\" has no child \"EndPos\"");
            btnEndPositionArray[i] = btnStartPositionArray[i];
        }
    }
    // Slide does nothing and HeadingOut answers false until this is set.
    isInitBtnPositionInfo = true;
    BtnEnable();
}

// An object that is no slot gives the zero vector, which a caller cannot tell from a real position
// at the origin.
host::Vec3 CastleSceneUIManager::GetBtnStartPosition(const host::Object* t) const {
    const int i = SlotOf(t);
    return i < 0 ? host::Vec3{} : btnStartPositionArray[static_cast<std::size_t>(i)];
}

host::Vec3 CastleSceneUIManager::GetBtnEndPosition(const host::Object* t) const {
    const int i = SlotOf(t);
    return i < 0 ? host::Vec3{} : btnEndPositionArray[static_cast<std::size_t>(i)];
}

// Overwrites the flag without remembering what it was before.
void CastleSceneUIManager::SetButtonsUnder(host::Object& t, bool on) {
    std::vector<host::Button*> buttons;
    t.GetAllInChildren<host::Button>(buttons, false);
    for (host::Button* b : buttons) b->interactable = on;
}

void CastleSceneUIManager::Slide(host::Object* t, bool out) {
    // Before the positions are known there is nowhere to slide to; an object that is no slot has none.
    const int i = SlotOf(t);
    if (i < 0 || !isInitBtnPositionInfo) return;
    const host::Vec3 S = btnStartPositionArray[static_cast<std::size_t>(i)];
    const host::Vec3 E = btnEndPositionArray[static_cast<std::size_t>(i)];
    // Comes before the early returns, so an object switched off by ForceHideUpButton or
    // ForceHideDownButton appears again even when it already stands at S.
    if (!out) t->SetActive(true);
    // A slide the other way gives up where it is (and gives its buttons back); one the same way goes on.
    auto& tweens = host::Engine::Get().tweens();
    // The kill has to come before the new entry is written further down, because the killed
    // tween's Finally erases the entry under the same serial.
    if (auto it = sliding_.find(t->Serial()); it != sliding_.end()) {
        if (it->second == out) return;
        tweens.KillByTag(SlideTag(*t));
    }
    // Tested after the kill, so a slide turned round while still within 0.01 of its new target
    // simply ends there.
    if (Near(t->position(), out ? E : S)) return;
    // No clicks while it travels; the tween's Finally turns the buttons on again.
    SetButtonsUnder(*t, false);
    // Out: it first draws back 2 % away from E; in: it overshoots S by 2 % and settles.
    const host::Vec3 from = out ? S : E, to = out ? E : S;
    // Both formulas give the same point just beyond S, seen from E. With S.x = 100 and E.x = 300,
    // out gives 100 + (-200 x 0.02) = 96 and in gives 300 + (-200 x 1.02) = 96.
    const host::Vec3 mid = out ? S + (S - E) * 0.02f : E + (S - E) * 1.02f;
    // A slide runs its whole path: an object caught halfway is first put at the end it starts
    // from.
    t->SetPosition(from);
    sliding_[t->Serial()] = out;
    auto tween = host::TweenPathWorld(*t, {mid, to}, kSlideTime);
    tween->Tagged(SlideTag(*t));
    const std::uint64_t serial = t->Serial();
    // Both objects are held as references and tested, since either may be gone when the tween
    // ends. The serial is copied so that the entry can be erased even without the object. Once the
    // engine no longer runs, the buttons are left alone.
    tween->Finally([self = ref<CastleSceneUIManager>(), r = t->ref(), serial] {
        if (!self) return;
        self->sliding_.erase(serial);
        if (r && host::Engine::Running()) self->SetButtonsUnder(*r, true);
    });
}

bool CastleSceneUIManager::HeadingOut(const host::Object* t) const {
    const int i = SlotOf(t);
    if (i < 0 || !isInitBtnPositionInfo) return false;
    // While a slide runs its direction decides, wherever the object happens to be.
    if (auto it = sliding_.find(t->Serial()); it != sliding_.end()) return it->second;
    const host::Vec3 E = btnEndPositionArray[static_cast<std::size_t>(i)];
    // A slot without "EndPos" has equal start and end positions; the second test keeps it from
    // counting as out while it rests in its place.
    return Near(t->position(), E) && !Near(E, btnStartPositionArray[static_cast<std::size_t>(i)]);
}

void CastleSceneUIManager::HideBtn(host::Object* t) { Slide(t, true); }
void CastleSceneUIManager::ShowBtn(host::Object* t) { Slide(t, false); }

// Null entries may go through, as SlotOf turns them away in Slide. The two grids are asked again
// by HideTaskAndEnterGameBtn, which changes nothing: a slide already going the same way, or an
// object already at E, is left as it is.
void CastleSceneUIManager::HideAllBtn() {
    for (host::Object* t : {ObjectOf(lifeBtn), ObjectOf(glodBtn), ObjectOf(scrollBtn), ObjectOf(settingBtn),
                            ObjectOf(dailyBonusBtn), RightGrid.get(), ObjectOf(inboxBtn), LeftGrid.get()})
        HideBtn(t);
    HideTaskAndEnterGameBtn();
}

void CastleSceneUIManager::HideTaskAndEnterGameBtn() {
    if (LeftGrid) HideBtn(LeftGrid.get());
    if (RightGrid) HideBtn(RightGrid.get());
}

void CastleSceneUIManager::ShowUpButton() {
    for (host::Object* t : {ObjectOf(lifeBtn), ObjectOf(glodBtn), ObjectOf(settingBtn), ObjectOf(dailyBonusBtn)})
        if (t) ShowBtn(t);
}

void CastleSceneUIManager::ShowTaskAndEnterGameBtn() {
    if (LeftGrid) ShowBtn(LeftGrid.get());
    if (RightGrid) ShowBtn(RightGrid.get());
}

void CastleSceneUIManager::ShowAllBtn() {
    // Without a life button the whole call is dropped, the enabling included.
    if (!lifeBtn) return;
    ShowUpButton();
    ShowTaskAndEnterGameBtn();
    BtnEnable();
}

// Takes pointers to the members so that the list copies no references; unset buttons are skipped.
static void SetInteractable(std::initializer_list<const host::Ref<host::Button>*> buttons, bool on) {
    for (const auto* b : buttons)
        if (*b) (*b)->interactable = on;
}

// Keep this list equal to the one in BtnDisable: a button named only there would not be given back
// here.
void CastleSceneUIManager::BtnEnable() {
    SetInteractable({&lifeBtn, &glodBtn, &scrollBtn, &settingBtn, &dailyBonusBtn, &limitOfferBtn, &dailyOfferBtn, &inboxBtn,
                     &taskBtn, &enterGameBtn, &SaleBtn, &BankBtn, &ComboBtn},
                    true);
}

void CastleSceneUIManager::BtnDisable() {
    SetInteractable({&lifeBtn, &glodBtn, &scrollBtn, &settingBtn, &dailyBonusBtn, &limitOfferBtn, &dailyOfferBtn, &inboxBtn,
                     &taskBtn, &enterGameBtn, &SaleBtn, &BankBtn, &ComboBtn},
                    false);
}

// Touches no sorting order: these buttons only stop taking clicks, and
// ChangeUpButtonBehindSortingLayer lets them take clicks again.
void CastleSceneUIManager::ChangeUpButtonFrontSortingLayer() {
    SetInteractable({&lifeBtn, &glodBtn, &settingBtn, &dailyBonusBtn}, false);
}

void CastleSceneUIManager::ChangeUpButtonBehindSortingLayer() {
    SetInteractable({&lifeBtn, &glodBtn, &scrollBtn, &settingBtn, &dailyBonusBtn}, true);
}

// Switches the objects off at once, without a slide and without moving them; a later ShowBtn
// switches them on again.
void CastleSceneUIManager::ForceHideUpButton() {
    for (host::Object* t : {ObjectOf(lifeBtn), ObjectOf(glodBtn), ObjectOf(settingBtn), ObjectOf(dailyBonusBtn)})
        if (t) t->SetActive(false);
}

void CastleSceneUIManager::ForceHideDownButton() {
    for (host::Object* t : {ObjectOf(taskBtn), ObjectOf(enterGameBtn), ObjectOf(inboxBtn), LeftGrid.get(), RightGrid.get()})
        if (t) t->SetActive(false);
}

// Does not show the buttons itself but leaves an action with the update loop that waits
// kShowAllDelay and then calls ShowAllBtn. The action answers true when it is done and false to be
// called again. isChecking allows one such wait at a time, so several closes in a row lead to a
// single return of the bar.
void CastleSceneUIManager::CloseAllDialogs(std::uint32_t, const std::any&) {
    if (isChecking) return;
    auto* loop = UpdateManager::Instance();
    if (!loop) return;
    isChecking = true;
    // Shared, so the sum lives on between calls and is the same for every copy of the action.
    auto elapsed = std::make_shared<float>(0.0f);
    loop->AddNormalUpdateToManager(MakeAction([self = ref<CastleSceneUIManager>(), elapsed](float dt) {
        if (!self) return true;
        // Looked up again on each call, since a dialog can open or the scene can change at any
        // moment of the wait.
        auto* dialogs = DialogManagerTemp::Instance();
        // A dialog that opened meanwhile keeps the buttons out; its own close brings them back.
        if ((dialogs && dialogs->IsDialogShowing()) || host::Engine::Get().activeScene().name() != "CastleScene") {
            // Each way out must clear the flag, or every later close would be ignored.
            self->isChecking = false;
            return true;
        }
        // The sum is tested before dt is added, so the bar returns on the first call that finds
        // the delay already exceeded.
        if (*elapsed <= kShowAllDelay) {
            *elapsed += dt;
            return false;
        }
        self->isChecking = false;
        self->ShowAllBtn();
        return true;
    }));
}

// ---- Letterbox.

static void MoveToY(host::UiImage* bar, const host::Ref<host::Object>& marker, float time) {
    // A bar or marker that is not set leaves that half of the letterbox where it is.
    if (!bar || !marker) return;
    host::Object& o = bar->object();
    // Ends a move still under way, so that ShowMask and HideMask in quick succession do not pull
    // the bar two ways. The new move starts from wherever the bar then is.
    host::Engine::Get().tweens().KillByTag(SlideTag(o));
    const host::Vec3 at = o.localPosition();
    host::TweenLocalMove(o, {at.x, marker->localPosition().y, at.z}, time)->Tagged(SlideTag(o));
}

// The bars are switched on before they move in. The skip button starts hidden and appears only
// through ShowSkipButton.
void CastleSceneUIManager::ShowMask() {
    if (topMask) topMask->object().SetActive(true);
    if (bottomMask) bottomMask->object().SetActive(true);
    if (skipButton) skipButton->object().SetActive(false);
    MoveToY(topMask.get(), upEndPosition, kLetterboxTime);
    MoveToY(bottomMask.get(), downEndPosition, kLetterboxTime);
    isPlotMaskShow = true;
}

// The bars move back but stay active; isPlotMaskShow turns false at once, while they are still
// moving.
void CastleSceneUIManager::HideMask() {
    MoveToY(topMask.get(), upStartPosition, kLetterboxTime);
    MoveToY(bottomMask.get(), downStartPosition, kLetterboxTime);
    isPlotMaskShow = false;
}

void CastleSceneUIManager::ShowSkipButton() {
    if (skipButton) skipButton->object().SetActive(true);
}

// ---- Bubbles and arrows.

void CastleSceneUIManager::ShowPlotBubble() {
    if (!plotBubble) return;
    host::Object* o = host::InstantiateJson(*plotBubble, &object(), "plotBubble");
    if (!o) return;
    o->SetAsFirstSibling();
    // Kept so that ClearBubble can remove it. Bubbles made by ShowBubble are not in this list;
    // they are handed to their role.
    bubbleList.push_back(o->ref());
    o->SetActive(true);
}

void CastleSceneUIManager::ShowBubble(Role& target, const std::string& content) {
    if (!bubble) return;
    host::Object* o = host::InstantiateJson(*bubble, &object(), "bubble");
    if (!o) return;
    o->SetActive(true);
    auto* manager = o->Get<BubbleManager>();
    if (!manager) {
        ReportBadSetting(*this, "bubble", "the template carries no BubbleManager");
        // Without its manager the copy could be neither filled nor given to the role, so it is
        // removed again.
        host::Engine::Get().Destroy(*o);
        return;
    }
    manager->Enter(target, content);
    target.SetBubble(*manager);
}

// Hides each bubble before destroying it, so it is out of sight even if the destruction comes
// later; one already waiting for destruction is passed over.
void CastleSceneUIManager::ClearBubble() {
    for (auto& b : bubbleList)
        if (b && !b->DestroyPending()) {
            b->SetActive(false);
            host::Engine::Get().Destroy(*b);
        }
    bubbleList.clear();
}

void CastleSceneUIManager::HideArrow() {
    if (taskArrow) taskArrow->SetActive(false);
    if (transArrow) transArrow->SetActive(false);
    // Paused rather than killed, so the tween is still there afterwards.
    if (transArrowTweener) transArrowTweener->Pause();
}

void CastleSceneUIManager::ShowArrow() { HideArrow(); }

// ---- Style picker.

void CastleSceneUIManager::ShowChangeItemUI(host::Object& target, bool /*underBuildManager*/) {
    ItemAnim* item = target.Get<ItemAnim>();
    if (!item) {
        DebugUtils::ContentError(target.Path(), "the style picker opened on an object that is no castle item");
        return;
    }
    // The item picked before goes back to its saved style, so a style that was only being
    // previewed does not stay on it.
    if (currSelectItem) currSelectItem->ShowImage(currSelectItem->SavedStyle());
    currSelectItem = item->ref<ItemAnim>();
    HideTaskAndEnterGameBtn();
    BtnDisable();
    // A picker on its way to another item goes there no more.
    opening_.Stop();
    opening_ = StartRoutine(OpenPicker(currSelectItem));
}

// The item is passed by value because the routine outlives the call that started it; a plain
// reference could dangle after the wait.
host::Routine CastleSceneUIManager::OpenPicker(host::Ref<ItemAnim> item) {
    int style = host::Engine::Get().rng().Range(0, 3);
    // -1 means that no style is saved, and only then does the random one stand: a saved 2 shows
    // style 2 whatever was drawn.
    if (const int saved = item->SavedStyle(); saved != -1) style = saved;
    item->SelectShowImage(style, true);
    co_await host::Seconds(kPickerOpenDelay);
    // Tested again, because the item or the picker may have gone during the delay.
    if (item && SelectItemUI) SelectItemUI->Show(*item);
    co_return;
}

// Also false when the picker itself is on but one of its parents is off.
bool CastleSceneUIManager::GetSelectItemUIStatu() const { return SelectItemUI && SelectItemUI->object().activeInHierarchy(); }

// Undoes what ShowChangeItemUI did to the bar: ShowAllBtn slides the grids back in and enables the
// buttons that BtnDisable had turned off. The scroll count is read afresh from the user data.
void CastleSceneUIManager::SelectItemCancelBtnClick() {
    if (SelectItemUI) SelectItemUI->object().SetActive(false);
    if (scrollNumText) scrollNumText->text = std::to_string(UserDataManager::Instance().GetScrollNum());
    ShowAllBtn();
}

// Answers a ring that is sure to carry a SelectItemLoading, or null after any failure, so callers
// must test the result. A copy without that component is destroyed here.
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

// Without a UiElement of its own, the bar counts as being as large as the canvas.
host::Vec2 CastleSceneUIManager::BarSize() const {
    if (auto* rect = object().Get<host::UiElement>()) return rect->size;
    return {static_cast<float>(host::kCanvasWidth), static_cast<float>(host::kCanvasHeight)};
}

}  // namespace fh
