#pragma once
// The level interface: the panels around the board. The moves and the level, the target counters and
// where collected pieces fly to, the coin counter of the level end, the tap-to-skip of the end bonus,
// the praise banner, the slide-out at the end; the three tools, the skill meter, the +5-moves video
// and the developer controls (GameSceneUITools.cpp). `Instance` is set while the interface is up.
//
// Everything it shows is the scene's: its settings name each part by a path below the manager's
// object ("moveText": "Left/Moves"), the praise banner by a scene path. What the settings leave out
// is not set, and whatever needs it is skipped.
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/SpriteAsset.h"
#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"
#include "host/math.h"
#include "host/ref.h"
#include "host/tween.h"
#include "match3/DropType.h"

namespace host {
class Animator;
class Button;
class ClipPlayer;
class MeshRenderer;
class Object;
class Selectable;
class Slider;
class Toggle;
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class GameSceneUIManager : public SceneSingleton<GameSceneUIManager, BaseUIManager> {
public:
    static constexpr int kToolCount = 3;
    static constexpr float kWideShift = 30.0f;     // side panels on screens twice as wide as high
    static constexpr float kBaseCameraSize = 3.8f;
    static constexpr float kBaseHeight = 720.0f;
    static constexpr float kSlideOut = 300.0f;     // the end slide
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kFadeTime = 0.5f;       // the level end's grids and the tap-to-skip
    static constexpr float kPraiseTime = 1.5f;     // level seconds the praise stays
    static constexpr float kTipTime = 2.5f;        // level seconds a lock tip or the skill tip stays
    static constexpr float kSkillGlowTime = 0.8f;
    static constexpr float kTipShrinkTime = 0.15f;
    static constexpr int kVideoMoves = 5;
    // Free once, on their introduction level: the spoon, the hammer, the glove.
    static constexpr std::array<int, kToolCount> kFreeLevel{9, 19, 28};
    static constexpr std::array<DropType, kToolCount> kToolType{DropType::Spoon, DropType::Hammer, DropType::Glove};

    // ---- Scene settings: texts, panels, grids.
    host::Object* moveText = nullptr;
    host::UiText* levelText = nullptr;
    host::Object* settingPanel = nullptr;
    host::Object* btnSetting = nullptr;
    host::Object* Grid = nullptr;
    host::Object* GoldGrid = nullptr;
    host::UiImage* TapToSkip = nullptr;
    host::Object* Mask = nullptr;
    host::Object* Left = nullptr;
    host::Object* Right = nullptr;
    host::Object* SkillRoot = nullptr;
    host::Selectable* BtnSet = nullptr;
    host::Object* BookCollectPos = nullptr;
    host::Ref<host::Object> PingYu;  // the praise banner, a world object of the scene
    host::Object* ShuShowEff = nullptr;
    host::Object* Book = nullptr;
    host::Object* BookText = nullptr;
    host::Object* flyBombStartFlyPos = nullptr;
    host::Object* VHBombStartFlyPos = nullptr;
    host::Object* AreaBombStartFlyPos = nullptr;
    host::Object* ColorBombStartFlyPos = nullptr;
    int sssss = 195;
    float targetSpacing = 92;  // between the target items in their row
    float matchRate = 1;
    // ---- The tools, per slot.
    std::array<host::Toggle*, kToolCount> itemToggleArray{};
    std::array<host::Object*, kToolCount> ParticalArray{}, FreeArray{}, itemNumImageArray{}, itemBuyImageArray{},
        itemUnlockImageArray{}, lockTextArray{};
    std::array<host::UiText*, kToolCount> itemNumTextArray{};
    std::array<host::UiText*, kToolCount> lockCaptionArray{};  // the unlock level under a locked tool
    SpriteAsset yellow, Green;  // the number badge: usable, empty
    // ---- The skill meter.
    host::Slider* PowerCircle = nullptr;
    host::UiImage* PowerImage = nullptr;
    host::UiImage* ButtonTip = nullptr;
    host::UiImage* Button2Tip = nullptr;
    host::UiImage* BombTip = nullptr;
    host::UiText* ElementNum = nullptr;
    host::Object* skillTipPanel = nullptr;
    // ---- The video, auto-play and the developer controls.
    host::Button* watchVideo = nullptr;
    host::Toggle* AutoMatch = nullptr;
    host::Object* btnPass = nullptr;
    host::Object* btnFail = nullptr;

    // ---- Built at run time.
    std::shared_ptr<const nlohmann::json> targetTemplate;  // "Prefabs/GameScene/Image"
    host::Object* GoldNum = nullptr;                        // "Prefabs/GameScene/Gold" under GoldGrid
    host::Vec3 GoldNumV3{};
    host::UiText* GoldText = nullptr;
    std::vector<host::UiImage*> targetImageArray;
    std::vector<host::UiText*> targetTextArray;
    std::vector<host::Object*> targetGouArray;
    int collectGoldNum = 0;
    float powerValue = 0;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    // Late in the frame: the tap-to-skip. Every frame: the skill meter's slider.
    void OnFrame() override;
    void OnDestroy() override;
    void ShowUI() override;

    // ---- The layout, for the wake and for tests: whether a screen counts as wide, and the camera
    // size for an interface `h` pixels high.
    static bool IsWideScreen(int width, int height);
    static float CameraSizeFor(float h, int sssss);

    // ---- Texts and targets.
    void SetMoveText(int moves);   // the number, 0 for a negative value
    void SetLevelText(int level);  // "Lv." and the level
    // Builds the target panel for the controller's target id list; grass and clouds take the
    // counts of the board in both target lists.
    void InitTargetInfo(const std::vector<int>& tarIDArray);
    // Refreshes every counter from the level's shown counts; true when all are 0 or below.
    bool UpdateTargetNum();
    host::Vec3 GetCollectEndPos(int index) const;
    // Copies of the unfinished targets (template: the target item's when null), for the lose dialog.
    std::vector<host::Object*> GetTargetObject(const nlohmann::json* templ, host::Object* parent = nullptr);
    std::vector<host::Object*> GetTargetObject();
    host::Vec3 GetGoldEndPos() const;
    host::Vec3 GetSkillCollectEndPos() const;
    // The level end: the base coins counted, the targets fade out and the coin counter in.
    void ActiveCoinAndBookGrid(bool active);
    void UpdateCoinNumInGameScene(int n);
    int GetCollectGoldNum() const { return collectGoldNum; }
    int GetCollectBookNum() const;
    bool isCanSkipFinish() const { return _isCanSkipFinish; }
    void setIsCanSkipFinish(bool value);
    void MaskGameUI();
    void CancelMaskGameUI();
    void BtnSettingClicked();
    void BtnPassClicked();
    void BtnFailClicked();
    void OnToggleClick(host::Toggle*, bool) {}
    // Bus handlers.
    void PingYuShow(std::uint32_t id, const std::any& type);
    void GameEnd(std::uint32_t id, const std::any& arg);
    // The clip player of the skill book (clips "shu" and "shu 2"), or null.
    host::ClipPlayer* AnimBook() const;

    // ---- The tools and the skill meter.
    void ShowItem();
    void ToggleOneSeleted(bool on) { ToggleSelected(0, on); }
    void ToggleTwoSeleted(bool on) { ToggleSelected(1, on); }
    void ToggleThreeSeleted(bool on) { ToggleSelected(2, on); }
    void DropUsed(DropType type, bool success);
    void FirstBuyBtnClick() { ShowBuyItemDlg(DropType::Spoon); }
    void SecondBuyBtnClick() { ShowBuyItemDlg(DropType::Hammer); }
    void ThirdBuyBtnClick() { ShowBuyItemDlg(DropType::Glove); }
    void ShowBuyItemDlg(DropType type);
    void LockButtonClick(int slot);
    void FirstLockImageClick() { LockButtonClick(0); }
    void SecondLockImageClick() { LockButtonClick(1); }
    void ThirdLockImageClick() { LockButtonClick(2); }
    void SkillTipBtnClicked();
    void BtnWatchVideoClick();
    // The video's reward: five more moves, once per level scene.
    void VideoAddMoves();
    void AutoMatchOpen(bool on);
    void EnableOrDeEnablePlayerControll(std::uint32_t id, const std::any& canPlay);
    void AddSkillPower(std::uint32_t id, const std::any& power);
    void InitSkillPanel();
    void DropGuide(std::uint32_t id, const std::any& slot);
    void PurchaseSuccess(std::uint32_t id, const std::any& arg);
    // A slot that may be armed now: unlocked, with stock or its free use open.
    bool IsUsable(int slot) const;
    static int& Stock(int slot);
    static int SlotOf(DropType type);  // -1 for a type that is no tool

private:
    void ResolveSettings();
    void BindControls();
    void RegisterHandlers();
    void UnregisterHandlers();
    void ToggleSelected(int slot, bool on);
    void ShowCount(int slot, int stock);
    void ShowEmpty(int slot);
    void HideOtherTips(int except);
    void HideTip(host::Object* tip);
    void StartHideTimer(host::Object* panel, std::shared_ptr<host::AliveToken>& timer);
    host::Vec3 WorldOf(const host::Object* o) const;
    // The copy of a target item for slot s showing `count`.
    host::Object* MakeTargetItem(const nlohmann::json& templ, host::Object* parent, int slot, const std::string& count);

    std::shared_ptr<const nlohmann::json> settings_;
    std::vector<host::TweenPtr> targetPulse_;
    std::vector<host::Object*> targetParticle_;
    bool targetsBuilt_ = false;
    bool _isCanSkipFinish = false;
    bool registered_ = false;
    bool videoUsed_ = false;
    std::uint64_t lastPressFrame_ = 0;  // the frame of the latest press
    int guideSlot_ = -1;  // the slot the guide points at, -1 for none
    std::shared_ptr<host::AliveToken> lockTextShowCor, SkillTipShowCor, praiseTimer_, glowTimer_;
    host::TweenPtr skipFade_;
};

}  // namespace fh
