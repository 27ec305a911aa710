#pragma once
// The pre-level dialog: the level about to be played with up to two of its targets, the three
// pre-level boosters (area bomb, colour bomb, double bee) with their stock and locks, a free booster
// for a video, and Play, which spends a life and the chosen boosters and enters the level.
//
// Opened with no argument from the castle, with 1 after a lost level and with 2 after a quit; in
// those two the level stands finished behind it and closing leads back to the castle.
#include <any>
#include <array>
#include <string>
#include <vector>

#include "core/config/SpriteAsset.h"
#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"
#include "core/scene/SceneType.h"
#include "host/routine.h"
#include "host/tween.h"
#include "level/controller/LevelData.h"

namespace host {
class Button;
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class LocalizationText;

class EnterGameDlg : public SceneSingleton<EnterGameDlg, BaseDialog> {
public:
    static constexpr int kSlots = 3;
    static constexpr std::array<int, kSlots> kFreeLevel{14, 25, 34};
    static constexpr int kGrassSlot = 8;   // target slot of grass
    static constexpr int kCloudSlot = 11;  // target slot of clouds
    static constexpr float kTipTweenTime = 0.15f;
    static constexpr float kTipShowTime = 3.0f;
    static constexpr float kComboMaskTime = 0.3f;

    // Template settings: "sprites", the three prize picture templates, one per slot.
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;

    using BaseDialog::Close;
    using BaseDialog::Show;
    void Show(const std::any& obj) override;  // null, 1 or 2
    void Show() override;                     // back from a dialog that covered it
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    // The close control: from the castle it closes; in a retry it leads back to the castle.
    void Close(bool isAnim);

    void StartBtnClick();
    void WatchVideoBtnClick();
    void ItemBtnClick(int index);
    void FirstBtnClick() { ItemBtnClick(0); }
    void SecondBtnClick() { ItemBtnClick(1); }
    void ThirdBtnClick() { ItemBtnClick(2); }
    void FirstBuyBtnClick() { OpenPurchase(0); }
    void SecondBuyBtnClick() { OpenPurchase(1); }
    void ThirdBuyBtnClick() { OpenPurchase(2); }
    void LockButtonClick(int index);
    void FirstLockImageClick() {}
    void SecondLockImageClick() {}
    void ThirdLockImageClick() {}
    void FreeLifeBtnClick();
    // Waits 3.5 s, closes every dialog and switches to `type` behind the curtain.
    host::Routine TransScene(SceneType type);

    // What the videos give once watched.
    void OnVideoBoosterRewarded();
    void OnVideoLifeRewarded();

    // The preview counts of grass (cells that are not negative and have no grass bottom) and clouds
    // (cells ending in 41, 42 or 43) over every board.
    static int CountGrass(const LevelData& level);
    static int CountClouds(const LevelData& level);

    int showType = 0;
    bool retry = false;
    int watchVideoEarn = 0;
    std::array<int, kSlots> selectIndex{-1, -1, -1};
    LevelData levelData;
    int GrassNum = 0;
    int CloudNum = 0;
    host::RoutineHandle lockTextShowCor;

    struct SlotParts {
        host::Object* root = nullptr;
        host::Object* lock = nullptr;  // the lock group
        host::Object* lockTip = nullptr;
        LocalizationText* lockTipText = nullptr;
        host::Object* number = nullptr;
        host::UiText* numberText = nullptr;
        host::Object* buy = nullptr;
        host::Object* select = nullptr;
        host::Object* selectBG = nullptr;
        host::Object* free = nullptr;
        host::Object* effect = nullptr;
        host::TweenPtr tipTween;
    };
    struct TargetParts {
        host::Object* root = nullptr;
        host::UiImage* image = nullptr;
        host::UiText* count = nullptr;
    };
    std::array<SlotParts, kSlots> slots;
    std::array<TargetParts, 2> targets;
    host::UiText* titleText = nullptr;
    LocalizationText* playText = nullptr;
    host::Object* hintArrow = nullptr;
    host::Button* startBtn = nullptr;
    host::Object* videoBtn = nullptr;
    host::UiImage* videoPrize = nullptr;
    host::Object* Combo = nullptr;
    host::UiImage* comboImage = nullptr;
    host::Object* FreeLiftBtn = nullptr;
    std::vector<SpriteAsset> sprites;

private:
    void ShowFromCastle();
    void ShowRetry(int mode);
    void PrepareVideo();
    void ShowCombo();
    void SetTitle();
    void ReadPreview();
    void ShowTargets();
    void ShowSlots();
    void ShowSelected();
    void OpenPurchase(int index);
    void SetChosen(int index, bool chosen);
    void ShowTip(int index, bool show);
    int SlotStock(int index) const;
    host::Routine EnableStartAfterOpening();
    host::Routine HideTipLater(int index);
    host::Routine AddVideoLife();
    std::vector<std::string> spritePaths_;
    bool backFromLives_ = false;  // a retry dialog hid for the lives dialog
};

}  // namespace fh
