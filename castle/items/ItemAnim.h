#pragma once
// The base of every restylable castle item: its identity (room and item, the save record's keys),
// its style objects and unbuilt look, the build effect a cutscene plays on it, the depth order of
// its sprites, and the long press that opens the style picker on a built item. The variants
// derive from it and override the virtual operations, whose slots follow one fixed order.
//
// The long press: a press on the item's press area (its own, or a child's through ItemChange)
// starts it when the item is built, no cutscene runs, no dialog is open and the press is not on the
// interface. From 0.3 s the progress ring shows 100 interface units above the pointer, at 0.7 s the
// picker opens (on an item with styles to pick: style objects, or a build that asks for a style, as
// floors and walls have); while the pointer is 20 canvas pixels or more away from where the press began the
// ring is gone and nothing opens, and both come back when it returns. While a picker is open, a
// press on another built item moves the picker there.
//
// Template settings: object settings are paths below the item ("originalImage", "hideObject",
// "imageArray", "specialBoxCollider"; "hideObject" may also be a path in the scene), "effectObj" is
// a template's resource path, and the picture lists ("iconImageArray", "changeTextureImageArray1"
// ...) hold picture paths or Sprite settings.
// "itemType" (0 Image, 1 Tile, ...), "cameraPositon", "cameraMoveTime", "sortIndexOffset",
// "effectPositionOffset" [x, y, z] and the flags "clearFlag", "isShake", "isChangeSortIndex",
// "isPlaySingleAnim", "isFirstHideOriginal", "isImageAfterEffectShow", "isEffectNotInOriginal".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/ItemTypes.h"
#include "core/config/SpriteAsset.h"
#include "host/math.h"
#include "host/object.h"
#include "host/press_area.h"

namespace host {
class Sprite;
}

namespace fh {

class SelectItemLoading;

// A tutorial overlay that shows is finished (a long press and the picker's buttons end it).
void FinishShowingTutorial();

class ItemAnim : public host::Behaviour, public host::PressAreaReceiver {
public:
    // Settings, in declaration order.
    std::string effectObj;  // the build effect's template, copied once per sprite of the unbuilt look
    host::Ref<host::Object> originalImage;
    host::Ref<host::Object> hideObject;  // shown while the item is not built
    std::vector<host::Ref<host::Object>> imageArray;  // one object per style
    host::Ref<host::Object> specialBoxCollider;  // an extra press area a tutorial switches on and off
    ItemType itemType = ItemType::Image;
    std::vector<SpriteAsset> iconImageArray;  // the picker's style icons
    std::vector<SpriteAsset> changeTextureImageArray1;
    std::vector<SpriteAsset> changeTextureImageArray2;
    std::vector<SpriteAsset> changeTextureMeshArray1;
    std::vector<SpriteAsset> changeTextureMeshArray2;
    int cameraPositon = 0;
    float cameraMoveTime = 0;  // how long the build step's camera move to the item lasts
    int selectImage = -1;      // the current style; -1: not built
    int tempSelectIndex = -1;
    bool clearFlag = false;  // built, it hides every child instead of showing a style
    bool isShake = false;
    bool isChangeSortIndex = false;
    bool isPlaySingleAnim = false;
    bool isFirstHideOriginal = false;
    bool isImageAfterEffectShow = false;
    bool isEffectNotInOriginal = false;
    int sortIndexOffset = 0;  // in order units at a 720-pixel-high screen
    host::Vec3 effectPositionOffset;
    host::Ref<host::Object> effectClone;  // the last effect spawned
    int roomID = 0;  // 1-based: the save record's keys
    int itemID = 0;

    // State.
    bool isAnimFinish = false;  // an effect script says its effect is over
    BuildType buileType = BuildType::Build;
    host::Vec3 mouseStartPosition;
    bool itemPress = false;
    host::Ref<SelectItemLoading> UpArrow;  // the running press's progress ring
    float pressTimer = 0;
    float pressTime = 0.7f;
    float showArrowTime = 0.3f;

    // Pressing further than this from where the press began, on either axis, is moving away.
    static constexpr float kPressMoveLimit = 20;  // canvas pixels

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    void OnDestroy() override;

    // The virtual operations, in slot order.
    void OnWake() override;
    virtual bool JudgeIsSelectItem();
    virtual void DealItemUnlock();
    virtual void PlayEffect(float roleAnimWaitEffectTime);
    virtual host::Routine WaitForChangeImage();
    virtual void DealHideObject(bool isHide);
    virtual void StopAllAni();
    virtual void ShowImage(int index);
    virtual void SelectShowImage(int index, bool notShowSelectAnim);
    virtual void FinishBuild();
    virtual void PlayStageEffect(int stage, float roleAnimWaitEffectTime);

    // Stores the 1-based keys and shows the saved style.
    void Enter(int roomIndex, int itemIndex);
    // Every style object off, the unbuilt look off, then the style at `index` on (nothing without styles).
    void ActiveSelectObject(int index);
    void FinishAnim() { isAnimFinish = true; }
    // The depth order of every sprite at and below `trans`, with the item's offset.
    void ChangeLayerWithTransform(host::Object& trans);
    void DealSpecialBoxColliderEnable();
    void DealSpecialBoxColliderDisable();

    // The press entry: a press starts a long press, or, while a picker is open, moves it here.
    void MouseDownEvent();
    // A press that may start a long press; it starts when the four conditions hold.
    void MouseDown();
    void DealPress();
    // The release entry: the press ends, its ring goes.
    void MouseUp();
    void OnPressAreaDown() override { MouseDownEvent(); }
    void OnPressAreaUp() override { MouseUp(); }
    // The style saved for the item; -1 when it is not built.
    int SavedStyle() const;
    // A long press opens the picker on it: it has style objects, or its build asks for a style.
    bool HasStyles() const;

protected:
    // The base build: the character part, the delay, the effects over the unbuilt look, the wait.
    host::Routine BuildEffect(float delay);
    // Opens the build step (camera, picker) on this item. Without one in the scene the item keeps
    // its current style (style 0 when it has none) and false says the choice is made already.
    bool StartBuildStep();
    // The build of an item that asks for a style: the build step, the confirm (`confirmed` set), the
    // character part, the styles hidden for the delay; then `effect` plays the confirmed style.
    host::Routine SelectBuildSequence(float delay, bool& confirmed, std::function<void(int)> effect);
    // What that build hides before its delay: every style object.
    virtual void HideForBuild() { HideStyles(); }
    // Switches every style object off.
    void HideStyles();
    // Settings are read on first use: the castle numbers its items before they wake.
    void Resolve();
    // The build effect's template, read once.
    const std::shared_ptr<const nlohmann::json>& effectTemplate() const { return effectTemplate_; }

private:
    void SpawnEffects(const std::vector<host::Sprite*>& renderers);
    // One frame of the long press; true once there is nothing more to do (no press, no ring).
    bool PressStep(float dt);
    bool PointerMovedAway() const;
    void ShowArrow();
    void RemoveArrow();

    bool resolved_ = false;
    bool pressStepping_ = false;  // the long press's per-frame job runs
    std::shared_ptr<const nlohmann::json> effectTemplate_;
    std::string originalImagePath_, hideObjectPath_, specialBoxColliderPath_;
    std::vector<std::string> imageArrayPaths_;
};

}  // namespace fh
