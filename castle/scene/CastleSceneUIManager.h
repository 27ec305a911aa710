#pragma once
// The castle's interface bar: the counters of scrolls, coins, level and lives with the time to the
// next life; the buttons of the lives, shop, settings, help, inbox, daily-bonus, bank, sale, combo
// and offer dialogs and of the task dialog; the enter-game button that leads into a level. It slides
// its buttons off the screen while something else takes it (dialogs, cutscenes, the style picker),
// shows the cutscene letterbox and the speech bubbles, flies the bank's coins and the chapter reward,
// and pulses its icons when goods arrive.
//
// Template settings: one per field below that the scene lays out, each a path below the bar
// ("lifeBtn": "Top/LifeBtn"); the templates "plotBubble", "bubble", "BankObjTemplate", "tailEffect"
// and "flyImage" are resource paths ("Prefabs/UI/CastleBar/Bubble"). A slot's hidden position is its
// object's child "EndPos". What the settings leave out is not set, and whatever needs it is skipped.
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"
#include "host/math.h"
#include "host/tween.h"

namespace host {
class Button;
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class Item;
class ItemAnim;
class Role;
class SelectItemUIManager;

class CastleSceneUIManager : public SceneSingleton<CastleSceneUIManager, BaseUIManager> {
public:
    static constexpr int kSlotCount = 11;
    static constexpr float kSlideTime = 0.3f;
    static constexpr float kShowAllDelay = 0.2f;      // after the last dialog closed
    static constexpr float kPickerOpenDelay = 0.2f;   // between the preview and the panel
    static constexpr float kLetterboxTime = 0.2f;
    static constexpr int kBankCap = 12000;
    // Interface world units are what a camera-space interface 7.6 units wide would use: the flights'
    // offsets are written in them.
    static constexpr float kUnitPixels = 720.0f / 7.6f;

    // ---- Counters and texts.
    host::Ref<host::UiText> scrollNumText, coinNumText, levelNumText, lifeText, lifeRecoveTimeText;
    host::Ref<host::UiImage> unlimitLifeImage;
    // ---- The 13 bar buttons, and the cutscene's skip.
    host::Ref<host::Button> lifeBtn, glodBtn, scrollBtn, settingBtn, inboxBtn, taskBtn, enterGameBtn, dailyBonusBtn,
        limitOfferBtn, dailyOfferBtn, SaleBtn, BankBtn, ComboBtn;
    host::Ref<host::Button> skipButton;
    // ---- Slides.
    host::Ref<host::Object> LeftGrid, RightGrid;
    std::array<host::Vec3, kSlotCount> btnStartPositionArray{}, btnEndPositionArray{};
    bool isInitBtnPositionInfo = false;
    // ---- Letterbox and input block.
    host::Ref<host::UiImage> topMask, bottomMask;
    host::Ref<host::Object> upStartPosition, upEndPosition, downStartPosition, downEndPosition;
    bool isPlotMaskShow = false;
    host::Ref<host::Object> Mask;
    // ---- Bubbles and hint arrows.
    std::shared_ptr<const nlohmann::json> plotBubble, bubble;
    std::vector<host::Ref<host::Object>> bubbleList;
    host::Ref<host::Object> taskArrow, transArrow;
    host::Vec3 taskArrowStartPosition{}, transArrowStartPosition{};
    host::TweenPtr transArrowTweener;
    // ---- Style picker.
    host::Ref<SelectItemUIManager> SelectItemUI;
    host::Ref<ItemAnim> currSelectItem;
    // ---- Level entry.
    host::Ref<host::Object> comingTip;
    bool isNoMap = false;
    // ---- Flights and pulses.
    host::Ref<host::Object> flyScrollStartPos;
    std::shared_ptr<const nlohmann::json> flyImage;
    host::Vec3 scrollStartPos{};
    host::Ref<host::Object> flyCoinEndPos;
    host::Ref<host::Object> stageRewardMidPosition;
    host::Ref<host::UiImage> stageRewardImage;
    host::Ref<host::UiImage> lifeImage, goldImage;
    host::Ref<host::UiText> BankNum;
    host::Ref<host::Object> BankTip;
    host::Ref<host::UiText> BankTipText;
    std::shared_ptr<const nlohmann::json> BankObjTemplate, tailEffect;
    host::Ref<host::Object> BankPos, EnterGamePos;
    host::Ref<host::UiText> BankTime, ComboTime;
    float BankCollectDelay = 0;
    bool isMoreThan7k = false;
    bool isChecking = false;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Unregisters the back-key and close-all handlers; the scene switcher calls it before it
    // destroys the bar.
    void Destroy();

    // ---- Arrival, counters, life timer.
    // The sequence run once as the castle starts: counters, the level-file check, the bank counter
    // and its coin flight, the daily bonus and the booster unlocks, under an input block.
    void ShowUI() override;
    void UpdateBtnText();
    void UpdateLifeNumberText();
    void UpdateOfferBtnState();
    // Checks whether the level Play offers has a level file; without one Play shows a notice.
    void UpdateBtnSprite();
    void MaskCastleUI();
    void CancelMaskCastleUI();
    // At most one booster's unlock reward per arrival; answers whether its dialog opens.
    bool ShowUnLockDrop();
    bool ShowLevelDialog();
    // Starts a bank offer period when one is due. The bank's timers come with the bank; until then no
    // period starts here.
    bool CheckBankActive();
    // The life timer's text for `remaining` seconds: hh:mm from an hour, mm:ss below, "Full" at 0.
    static std::string FormatRemainingTime(std::int64_t remaining);
    // The bank counter's text: the amount, or "Full" at the bank's cap.
    static std::string BankText(int amount);

    // ---- Level entry and the bar's buttons.
    void TransBtnClick();
    void OpenPlayMenu(int level);
    void TaskBtnClick();
    void DoTaskBtnClick(int plotID, host::Vec3 targetPosition, int costScrollNum);
    void ShakeInBoxBtn(bool isShake);
    void HideTaskPanel();
    void LifeBtnClick();
    void GoldBtnClick();
    void ScrollBtnClick();
    void SettingBtnClick();
    void InboxBtnClick();
    void DailyBonusBtnClick();
    void SaleBtnClick();
    void BankBtnClick();
    void ComboBtnClick();
    void DailyOfferBtnClick();
    void LimitOfferBtnClick();
    void PressEsc(std::uint32_t, const std::any&);

    // ---- Slides.
    void InitBtnPositionInfo();
    void HideBtn(host::Object* t);
    void ShowBtn(host::Object* t);
    // The recorded shown or hidden position of the slot `t` is, (0, 0, 0) for an object that is none.
    host::Vec3 GetBtnStartPosition(const host::Object* t) const;
    host::Vec3 GetBtnEndPosition(const host::Object* t) const;
    void HideAllBtn();
    void HideTaskAndEnterGameBtn();
    void ShowUpButton();
    void ShowTaskAndEnterGameBtn();
    void ShowAllBtn();
    void BtnEnable();
    void BtnDisable();
    void ChangeUpButtonFrontSortingLayer();
    void ChangeUpButtonBehindSortingLayer();
    void ForceHideUpButton();
    void ForceHideDownButton();
    // Message 32: once no dialog shows, 0.2 s later the buttons slide back in.
    void CloseAllDialogs(std::uint32_t, const std::any&);
    // Whether the slot `t` is out or on its way out (false for an object that is no slot).
    bool HeadingOut(const host::Object* t) const;
    // The slot objects in slot order (null where the scene sets none).
    std::array<host::Object*, kSlotCount> SlotObjects() const;

    // ---- Letterbox, bubbles, arrows.
    void ShowMask();
    void HideMask();
    void ShowSkipButton();
    void ShowPlotBubble();
    void ShowBubble(Role& target, const std::string& content);
    void ClearBubble();
    void HideArrow();
    void ShowArrow();

    // ---- Style picker entry.
    // Opens the style picker on the item of `target`: the previous item shows its saved style
    // again, the bottom buttons slide out and the buttons are disabled, the item previews its saved
    // style (a random one when it is not built), and 0.2 s later the panel opens.
    void ShowChangeItemUI(host::Object& target, bool underBuildManager);
    // The same for a table-driven item: the picker opens at once for the ItemSelect on its object and
    // the bottom groups slide out; no button is disabled, no style previewed.
    void ShowChangeItemUI(Item& selectItem, bool underBuildManager);
    bool GetSelectItemUIStatu() const;
    // The picker is on its way: previewed, its panel not open yet.
    bool SelectItemUIOpening() const { return !opening_.Done(); }
    void SelectItemCancelBtnClick();
    // A new progress ring for a long press, under the bar; null when the ring cannot be made.
    host::Object* NewPressRing();
    // The size of the bar's rectangle, in interface units.
    host::Vec2 BarSize() const;

    // ---- Flights and pulses.
    bool CheckBankCollectCoin(float& delay, bool& isMoreThan7kOut);
    bool CheckShowBank();
    void StageRewardFly();
    void HideStageRewardImage();
    void LifeImageScale();
    void EnterGameBtnScale();
    void GoldImageScale();
    void BankImageScale();
    // Shows `amount` in the bank counter (the bank dialog writes it too).
    void SetBankNumText(int amount);

private:
    void ResolveSettings();
    void BindButtons();
    // What runs once the bank's coin flight is over.
    void AfterBankFlight();
    // Asks the daily bonus and the booster unlocks; lifts the input block when neither opens a dialog.
    void AskArrivalDialogs(bool alreadyOpened);
    void UpdateTimeText();
    void SetLifeTimeText(const std::string& text);
    void OpenPreLevel();
    host::Routine OpenPicker(host::Ref<ItemAnim> item);
    void Slide(host::Object* t, bool out);
    void SetButtonsUnder(host::Object& t, bool on);
    // Index of the slot whose object `t` is; -1 for none.
    int SlotOf(const host::Object* t) const;
    void Pulse(host::Object* o);
    void LaunchBankCoin(int amount, std::shared_ptr<int> shown);

    std::shared_ptr<const nlohmann::json> settings_;
    // The slides running, by object serial: true while sliding out.
    std::unordered_map<std::uint64_t, bool> sliding_;
    bool registered_ = false;
    bool enabledHandler_ = false;
    host::RoutineHandle opening_;
    std::shared_ptr<const nlohmann::json> ringTemplate_;
    std::string shownLifeTime_;
};

}  // namespace fh
