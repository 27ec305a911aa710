#pragma once
// The castle's interface bar; the castle work grows it. For now: the counters, the level entry, the
// button groups sliding out and in, the input mask, its Back-key and CloseAllDialogs handlers, and
// the style picker's entry: the bottom buttons slide out, the item previews a style, and 0.2 s
// later the picker panel (a child "SelectItemUI" carrying SelectItemUIManager) opens on it.
#include <any>
#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"
#include "core/events/GlobalVariables.h"
#include "core/scene/SceneSingleton.h"
#include "host/math.h"

namespace host {
class UiText;
}

namespace fh {

class ItemAnim;
class SelectItemUIManager;

class CastleSceneUIManager : public SceneSingleton<CastleSceneUIManager, BaseUIManager> {
public:
    static constexpr float kPickerOpenDelay = 0.2f;  // seconds between the preview and the panel
    static constexpr float kSlideTime = 0.3f;

    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;
    // Unregisters the bar's handlers; the scene switcher calls it before destroying the bar.
    void Destroy();

    // Shows the bar as the castle starts; for now it brings the counters up to date.
    void ShowUI() override;
    void HideAllBtn();
    void HideTaskAndEnterGameBtn();
    void ShowAllBtn();
    // The bar's buttons take clicks, or not.
    void BtnEnable();
    void BtnDisable();
    void MaskCastleUI();
    void CancelMaskCastleUI();
    void PressEsc(std::uint32_t, const std::any&);
    void CloseAllDialogs(std::uint32_t, const std::any&);
    void EnterGameBtnClick();
    void RefreshCounters();

    // Opens the style picker on the item of `target`: the previous item shows its saved style
    // again, the bottom buttons slide out and the buttons are disabled, the item previews its
    // saved style (a random one when it is not built), and 0.2 s later the panel opens.
    void ShowChangeItemUI(host::Object& target, bool underBuildManager);
    // The picker panel shows.
    bool GetSelectItemUIStatu() const;
    // The picker is on its way: previewed, its panel not open yet.
    bool SelectItemUIOpening() const { return !opening_.Done(); }
    // The picker's cancel: the panel goes, the saved scroll count shows, the buttons come back.
    void SelectItemCancelBtnClick();
    // A new progress ring for a long press, under the bar; null when the ring cannot be made.
    host::Object* NewPressRing();
    // The size of the bar's rectangle, in interface units.
    host::Vec2 BarSize() const;

    host::Ref<SelectItemUIManager> SelectItemUI;
    host::Ref<ItemAnim> currSelectItem;
    host::Ref<host::UiText> scrollNumText;
    bool buttonsShown = true;
    bool bottomShown = true;

private:
    host::Routine OpenPicker(host::Ref<ItemAnim> item);
    void Slide(const char* group, bool shown);

    bool registered_ = false;
    host::RoutineHandle opening_;
    std::shared_ptr<const nlohmann::json> ringTemplate_;
    float topShownY_ = 0, bottomShownY_ = 0;
};

}  // namespace fh
