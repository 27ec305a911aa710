/*
 * Shows a castle item in its current style, builds it in a cutscene and handles its long press.
 * Settings are stored as paths first and turned into objects once, by whichever of waking, Enter
 * or the unlock step comes first; the style then decides between the unbuilt look and a style
 * object. A build spawns effect copies over the unbuilt look and waits on isAnimFinish before it
 * tells the cutscene's handler to go on. A press runs as a per-frame job that shares itemPress,
 * pressTimer and UpArrow with the release.
 */
#include "castle/items/ItemAnim.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "castle/camera/CameraControl.h"
#include "castle/items/BuildManager.h"
#include "castle/items/ChangeTexture.h"
#include "castle/items/ParitcleSystem.h"
#include "castle/items/PressSteps.h"
#include "castle/items/SelectItemLoading.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/DepthSorting.h"
#include "castle/scene/SceneRefs.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_input.h"
#include "host/ui_settings.h"
#include "level/tutorial/TutorialManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemAnim);

void ItemAnim::Configure(const nlohmann::json& s) {
    const std::string where = object().Path();
    effectObj = host::SettingOr(s, "effectObj", effectObj);
    originalImagePath_ = host::SettingOr(s, "originalImage", originalImagePath_);
    hideObjectPath_ = host::SettingOr(s, "hideObject", hideObjectPath_);
    imageArrayPaths_ = PathList(s, "imageArray", where);
    specialBoxColliderPath_ = host::SettingOr(s, "specialBoxCollider", specialBoxColliderPath_);
    itemType = static_cast<ItemType>(host::SettingOr(s, "itemType", static_cast<int>(itemType)));
    iconImageArray = PictureList(s, "iconImageArray", where);
    changeTextureImageArray1 = PictureList(s, "changeTextureImageArray1", where);
    changeTextureImageArray2 = PictureList(s, "changeTextureImageArray2", where);
    changeTextureMeshArray1 = PictureList(s, "changeTextureMeshArray1", where);
    changeTextureMeshArray2 = PictureList(s, "changeTextureMeshArray2", where);
    cameraPositon = host::SettingOr(s, "cameraPositon", cameraPositon);
    cameraMoveTime = host::SettingOr(s, "cameraMoveTime", cameraMoveTime);
    clearFlag = host::SettingOr(s, "clearFlag", clearFlag);
    isShake = host::SettingOr(s, "isShake", isShake);
    isChangeSortIndex = host::SettingOr(s, "isChangeSortIndex", isChangeSortIndex);
    isPlaySingleAnim = host::SettingOr(s, "isPlaySingleAnim", isPlaySingleAnim);
    isFirstHideOriginal = host::SettingOr(s, "isFirstHideOriginal", isFirstHideOriginal);
    isImageAfterEffectShow = host::SettingOr(s, "isImageAfterEffectShow", isImageAfterEffectShow);
    isEffectNotInOriginal = host::SettingOr(s, "isEffectNotInOriginal", isEffectNotInOriginal);
    sortIndexOffset = host::SettingOr(s, "sortIndexOffset", sortIndexOffset);
    effectPositionOffset = host::JsonVec3(s, "effectPositionOffset", effectPositionOffset);
}

void ItemAnim::Resolve() {
    // Enter and DealItemUnlock can get here before OnWake does; the flag goes up before the
    // lookups, so a second call neither repeats them nor fills imageArray again.
    if (resolved_) return;
    resolved_ = true;
    auto ref = [this](const char* member, const std::string& path, bool alsoInScene = false) {
        host::Object* o = SettingObject(*this, member, path, alsoInScene);
        return o ? o->ref() : host::Ref<host::Object>();
    };
    originalImage = ref("originalImage", originalImagePath_);
    // Items whose every child is a part of the look keep their cover beside them.
    hideObject = ref("hideObject", hideObjectPath_, true);
    specialBoxCollider = ref("specialBoxCollider", specialBoxColliderPath_);
    imageArray.clear();
    // A path that finds no object still adds an empty ref, so entry i stays style i; the loops
    // over the list therefore test each ref.
    for (std::size_t i = 0; i < imageArrayPaths_.size(); ++i)
        imageArray.push_back(ref(("imageArray[" + std::to_string(i) + "]").c_str(), imageArrayPaths_[i]));
    effectTemplate_ = SettingTemplate(*this, "effectObj", effectObj);
}

void ItemAnim::OnWake() {
    buileType = BuildType::Build;
    Resolve();
}

void ItemAnim::OnStart() {
    // The -1 has to be in place before DealItemUnlock, which overwrites selectImage with the saved
    // style only for an Image item; other types using the base version start out in the unbuilt
    // look.
    selectImage = -1;
    tempSelectIndex = -1;
    pressTime = GeneralConfig::ItemPressShowChangeTime;
    showArrowTime = GeneralConfig::ItemPressShowArrowTime;
    DealItemUnlock();
    if (isChangeSortIndex) ChangeLayerWithTransform(object());
}

void ItemAnim::OnDestroy() { RemoveArrow(); }

int ItemAnim::SavedStyle() const { return UserDataManager::Instance().GetItemUnlockInfo(roomID, itemID); }

void FinishShowingTutorial() {
    if (!GlobalVariables::ShowingTutorial) return;
    if (auto* tutorial = TutorialManager::Instance()) tutorial->FinishTutorial();
    else GlobalVariables::ShowingTutorial = false;  // its overlay is gone with its scene
}

static bool DialogOpen() {
    auto* dialogs = DialogManagerTemp::Instance();
    return dialogs && dialogs->IsDialogOpening() > 0;
}

void ItemAnim::MouseDownEvent() {
    if (!GlobalVariables::UnderChangeItemControl) {
        MouseDown();
        return;
    }
    // A picker is open (or a ring shows): a press on another built item takes the picker there.
    if (!PlotManager::isPlotFinish || DialogOpen()) return;
    auto* facade = CameraControl::Instance();
    if (SavedStyle() == -1 || (facade && facade->JudgeClickOnUI())) return;
    if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowChangeItemUI(object(), false);
}

void ItemAnim::MouseDown() {
    DebugUtils::Log(DebugType::Other, "点击家具:roomId:" + std::to_string(roomID) + "itemId:" + std::to_string(itemID));
    const host::Vec2 at = host::Engine::Get().input().pointer.position;
    mouseStartPosition = {at.x, at.y, 0};
    // At tutorial progress 7, item 3 of room 2 takes a press even with the pointer over the
    // interface; the other three conditions still hold for it.
    const bool tutorialItem =
        UserDataManager::Instance().GetService().tutorialProgress == 7 && roomID == 2 && itemID == 3;
    if (SavedStyle() != -1 && PlotManager::isPlotFinish && !DialogOpen() && (!host::PointerOverUi() || tutorialItem))
        DealPress();
}

void ItemAnim::DealPress() {
    auto* bar = CastleSceneUIManager::Instance();
    if (!bar || !bar->GetSelectItemUIStatu()) DebugUtils::Log(DebugType::Plot, "ui未展示");
    itemPress = true;
    // The job holds a ref instead of a bare this: when the item is destroyed during a press, the
    // next step sees the empty ref and ends by returning true.
    ListPressSteps(pressStepping_, [self = ref<ItemAnim>()](float dt) { return !self || self->PressStep(dt); });
}

void ItemAnim::MouseUp() {
    // pressTimer is read before it is zeroed below: only a press that lasted until the ring time,
    // 0.3 s by default, calls for the camera's delayed move to be restored.
    if (pressTimer >= showArrowTime)
        if (auto* facade = CameraControl::Instance()) facade->RestortCameraDealyMove();
    // A picker this press opened stays under control until its confirm or cancel, its opening
    // delay included.
    auto* bar = CastleSceneUIManager::Instance();
    if (!bar || !(bar->GetSelectItemUIStatu() || bar->SelectItemUIOpening())) GlobalVariables::UnderChangeItemControl = false;
    RemoveArrow();
    itemPress = false;
    // DealPress does not reset the timer, so this zero is what lets the next press count from the
    // start.
    pressTimer = 0;
}

// The limit is a square, not a circle: 15 pixels right and 15 up still counts as held in place,
// though that is about 21 pixels in a straight line, while 20 along one axis alone is away.
bool ItemAnim::PointerMovedAway() const {
    const host::Vec2 at = host::Engine::Get().input().pointer.position;
    return std::fabs(at.x - mouseStartPosition.x) >= kPressMoveLimit || std::fabs(at.y - mouseStartPosition.y) >= kPressMoveLimit;
}

// The picker test comes before the ring test because, with the default 0.7 and 0.3, a timer past
// pressTime is also past showArrowTime; the other order would keep the ring up and never open the
// picker.
bool ItemAnim::PressStep(float dt) {
    if (!itemPress && !UpArrow) {
        pressStepping_ = false;
        return true;
    }
    if (itemPress) pressTimer += dt;
    const bool still = !PointerMovedAway();
    if (itemPress && still && pressTimer >= pressTime) {
        RemoveArrow();
        itemPress = false;
        if (HasStyles()) {
            GlobalVariables::UnderChangeItemControl = true;
            if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowChangeItemUI(object(), false);
            if (effectClone) host::Engine::Get().Destroy(*effectClone);
        }
        FinishShowingTutorial();
        return false;
    }
    if (itemPress && still && pressTimer >= showArrowTime) {
        if (!UpArrow) {
            ShowArrow();
            GlobalVariables::UnderChangeItemControl = true;
        } else {
            // The ring's progress covers the span between the two times: with 0.3 and 0.7, a timer
            // at 0.5 gives (0.5 - 0.3) / (0.7 - 0.3) = 0.5.
            UpArrow->Enter((pressTimer - showArrowTime) / (pressTime - showArrowTime));
        }
        return false;
    }
    // Reached before the ring time and while the pointer is away. The timer keeps counting while
    // the pointer is away, so coming back after 0.7 s opens the picker at once, without the ring.
    RemoveArrow();
    return false;
}

void ItemAnim::ShowArrow() {
    auto* bar = CastleSceneUIManager::Instance();
    if (!bar) return;
    host::Object* ring = bar->NewPressRing();
    if (!ring) return;
    UpArrow = ring->Get<SelectItemLoading>()->ref<SelectItemLoading>();
    ring->SetLocalScale({1, 1, 1});
    // 100 interface units above the finger, in the bar's own units.
    const host::Vec2 size = bar->BarSize();
    const host::Vec2 at = host::Engine::Get().input().pointer.position;
    const float w = static_cast<float>(host::kCanvasWidth), h = static_cast<float>(host::kCanvasHeight);
    // Pointer pixels become a share of the canvas measured from its centre: a pointer at three
    // quarters of the width gives 0.75 - 0.5 = 0.25, a quarter of the bar's width to the right.
    ring->SetLocalPosition({size.x * (at.x / w - 0.5f), size.y * (at.y / h - 0.5f) + 100, 0});
}

void ItemAnim::RemoveArrow() {
    if (!UpArrow) return;
    // The object is taken before the ref is cleared, as the ref is the only way to it here. The
    // checks below leave alone a ring that is already being destroyed and an engine that no longer
    // runs, which OnDestroy can meet.
    host::Object& ring = UpArrow->object();
    UpArrow.reset();
    if (ring.DestroyPending() || !host::Engine::Running()) return;
    ring.SetActive(false);
    host::Engine::Get().Destroy(ring);
}

bool ItemAnim::JudgeIsSelectItem() { return buileType != BuildType::Build; }

bool ItemAnim::HasStyles() const { return !imageArray.empty() || buileType == BuildType::Select; }

bool ItemAnim::StartBuildStep() {
    if (auto* build = BuildManager::Instance()) {
        build->StartBuild(object());
        return true;
    }
    DebugUtils::ContentError(object().Path(), "no build step in this scene: the item is built in its current style");
    if (selectImage < 0) selectImage = 0;
    return false;
}

// confirmed is a reference kept across the waits, so the caller's flag has to outlive the routine.
// selectImage is read after the wait and the delay, so effect gets the style picked in between,
// not the one at the start.
host::Routine ItemAnim::SelectBuildSequence(float delay, bool& confirmed, std::function<void(int)> effect) {
    confirmed = false;
    if (!StartBuildStep()) confirmed = true;
    while (!confirmed) co_await host::NextFrame();
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    HideForBuild();
    co_await host::Seconds(delay);
    effect(selectImage);
    co_return;
}

void ItemAnim::HideStyles() {
    for (auto& style : imageArray)
        if (style) style->SetActive(false);
}

void ItemAnim::Enter(int roomIndex, int itemIndex) {
    roomID = roomIndex;
    itemID = itemIndex;
    Resolve();
    DealItemUnlock();
}

void ItemAnim::DealItemUnlock() {
    Resolve();
    int style = selectImage;
    if (itemType == ItemType::Image) selectImage = style = UserDataManager::Instance().GetItemUnlockInfo(roomID, itemID);
    if (style == -1) {
        for (auto& o : imageArray)
            if (o) o->SetActive(false);
        if (originalImage) originalImage->SetActive(true);
        DealHideObject(false);
    } else if (!clearFlag) {
        ActiveSelectObject(style);
        DealHideObject(true);
    } else {
        // Every descendant that shows goes, the item itself stays.
        std::vector<host::Ref<host::Object>> shown;
        // Only children that are themselves active are followed, and the refs are gathered before
        // any is switched off, so the walk is not disturbed by its own changes; a ref that has
        // gone empty by then is skipped.
        auto collect = [&shown](auto& self, host::Object& node) -> void {
            for (const auto& c : node.children())
                if (c->activeSelf()) {
                    shown.push_back(c->ref());
                    self(self, *c);
                }
        };
        if (object().activeInHierarchy()) collect(collect, object());
        for (auto& o : shown)
            if (o) o->SetActive(false);
    }
}

void ItemAnim::ActiveSelectObject(int index) {
    // Without style objects the unbuilt look stays on, since there is nothing to put in its place.
    if (imageArray.empty()) return;
    for (auto& o : imageArray)
        if (o) o->SetActive(false);
    if (originalImage) originalImage->SetActive(false);
    if (index < 0 || index >= static_cast<int>(imageArray.size())) {
        // A style the item has no object for (an older save, a shortened list): nothing shows.
        ReportBadSetting(*this, "imageArray", "no style object for style " + std::to_string(index));
        return;
    }
    if (auto& o = imageArray[static_cast<std::size_t>(index)]) o->SetActive(true);
}

void ItemAnim::PlayEffect(float roleAnimWaitEffectTime) { StartRoutine(BuildEffect(roleAnimWaitEffectTime)); }

host::Routine ItemAnim::BuildEffect(float delay) {
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    // Lowered before SpawnEffects, which may raise it at once when no effect can report; lowering
    // it afterwards would leave WaitForChangeImage waiting for good.
    isAnimFinish = false;
    std::vector<host::Sprite*> renderers;
    if (originalImage && originalImage->activeInHierarchy()) originalImage->GetAllInChildren<host::Sprite>(renderers);
    DealHideObject(true);
    // Only the sprites are disabled, not their objects, because the effect copies may be children
    // of those objects and would vanish with them.
    if (isFirstHideOriginal)
        for (auto* r : renderers) r->SetEnabled(false);
    SpawnEffects(renderers);
    StartRoutine(WaitForChangeImage());
}

void ItemAnim::SpawnEffects(const std::vector<host::Sprite*>& renderers) {
    bool reports = false;
    const std::size_t count = isPlaySingleAnim ? std::min<std::size_t>(1, renderers.size()) : renderers.size();
    for (std::size_t i = 0; i < count && effectTemplate_; ++i) {
        // Copies placed under the item itself do not go off with originalImage, so
        // WaitForChangeImage has to destroy the remembered one once the style shows.
        host::Object& parent = isEffectNotInOriginal ? object() : renderers[i]->object();
        host::Object* clone = host::InstantiateJson(*effectTemplate_, &parent, effectObj);
        if (!clone) continue;
        clone->SetLocalPosition(effectPositionOffset);
        effectClone = clone->ref();
        // Only the first copy's ChangeTexture is entered with true and counted as able to report
        // the end; later ones get false. A ParitcleSystem counts on any copy that reaches its
        // branch.
        if (auto* change = clone->Get<ChangeTexture>(); change && i == 0) {
            change->Enter(object(), true);
            reports = true;
        } else if (auto* particles = clone->Get<ParitcleSystem>()) {
            particles->Enter(object());
            reports = true;
        } else if (change) {
            change->Enter(object(), false);
        }
    }
    if (reports) return;
    // Nothing would ever say the effect is over: the cutscene would wait for good.
    const std::string why = renderers.empty()        ? "nothing of the unbuilt look shows to build over"
                            : !effectTemplate_        ? "the build effect has no template"
                                                      : "the build effect's template has no ChangeTexture (on its first copy) "
                                                        "and no ParitcleSystem";
    DebugUtils::ContentError(object().Path(), "the build cannot report its end (" + why + "); it ends at once");
    isAnimFinish = true;
}

host::Routine ItemAnim::WaitForChangeImage() {
    while (!isAnimFinish) co_await host::NextFrame();
    if (originalImage)
        if (auto* sprite = originalImage->Get<host::Sprite>()) sprite->SetEnabled(false);
    if (isImageAfterEffectShow) {
        ActiveSelectObject(0);
        if (isEffectNotInOriginal && effectClone) host::Engine::Get().Destroy(*effectClone);
    }
    // Comes last, so the cutscene is told to move on when the final look is already in place.
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
    co_return;
}

void ItemAnim::DealHideObject(bool isHide) {
    if (hideObject) hideObject->SetActive(!isHide);
}

void ItemAnim::StopAllAni() { StopAllRoutines(); }

void ItemAnim::ShowImage(int) {}
void ItemAnim::SelectShowImage(int, bool) {}
void ItemAnim::FinishBuild() {}
void ItemAnim::PlayStageEffect(int, float) {}

void ItemAnim::ChangeLayerWithTransform(host::Object& trans) { ApplyDepthOrder(trans, DepthWalk{sortIndexOffset}); }

// Switches the behaviours on the area's own object and leaves the object itself active, so its
// children are not touched.
static void SwitchArea(host::Object* area, bool on) {
    if (!area) return;
    for (const auto& b : area->behaviours()) b->SetEnabled(on);
}

void ItemAnim::DealSpecialBoxColliderEnable() { SwitchArea(specialBoxCollider.get(), true); }
void ItemAnim::DealSpecialBoxColliderDisable() { SwitchArea(specialBoxCollider.get(), false); }

}  // namespace fh
