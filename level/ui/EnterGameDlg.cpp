/*
 * Prepares and starts a level: shows its number and targets, lets the player choose boosters,
 * spends a life and the chosen pieces, and switches to the game scene. Show picks castle mode
 * (showType 0) or a retry (1 or 2), and showType later tells Close whether to close just the
 * dialog or to leave the level for the castle. selectIndex holds the choices and the GameConfig
 * flags carry them out of the dialog, so SetChosen changes both together. The Show without an
 * argument draws the slots again from the stock.
 */
#include "level/ui/EnterGameDlg.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/config/GameConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "core/lang/LanguageConfig.h"
#include "core/lang/LocalizationText.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelFile.h"
#include "level/ui/BuyInGameDlg.h"
#include "level/tutorial/TutorialManager.h"
#include "level/ui/LevelEndDialogs.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/ProcessTool.h"
#include "meta/lives/GetLifeDlg.h"
#include "meta/lives/LifeManager.h"
#include "platform/ads/AdsController.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(EnterGameDlg);

namespace {

constexpr const char* kTemplate = "Prefabs/Dialogs/EnterGameDlg";

host::Object* Need(host::Object& root, const std::string& path) {
    host::Object* o = root.Find(path);
    if (!o) DebugUtils::ContentError(kTemplate, "no \"" + path + "\"");
    return o;
}

// A missing object is reported by Need; only an object that exists without the part is reported
// here, so one gap gives one message.
template <class T>
T* NeedPart(host::Object& root, const std::string& path) {
    host::Object* o = Need(root, path);
    T* part = o ? o->Get<T>() : nullptr;
    if (o && !part) DebugUtils::ContentError(kTemplate, "\"" + path + "\" lacks its interface part");
    return part;
}

void SetActive(host::Object* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void SetText(host::UiText* t, const std::string& text) {
    if (t) t->text = text;
}

// Slots count from 0 and booster kinds from 1, so slot 2 is kind 3, the double bee. The result
// refers into the user data itself, so a write through it changes the stock. The count pointer is
// not tested: pass slots 0 to 2 only.
int& Stock(UserData& d, int slot) { return *d.BoosterCount(static_cast<DropType>(slot + 1)); }

}  // namespace

// The order of the pictures matters, as PrepareVideo uses the drawn slot number as index. An entry
// that is not text is skipped and moves the later ones down by one.
void EnterGameDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    if (s.contains("sprites") && s["sprites"].is_array())
        for (const auto& p : s["sprites"])
            if (p.is_string()) spritePaths_.push_back(p.get<std::string>());
}

void EnterGameDlg::OnWake() {
    SceneSingleton::OnWake();
    host::Object& root = object();
    titleText = NeedPart<host::UiText>(root, "Panel/Title");
    playText = NeedPart<LocalizationText>(root, "Panel/StartBtn/Text");
    hintArrow = Need(root, "Panel/HintArrow");
    startBtn = NeedPart<host::Button>(root, "Panel/StartBtn");
    videoBtn = Need(root, "Panel/VideoBtn");
    videoPrize = NeedPart<host::UiImage>(root, "Panel/VideoBtn/Prize");
    Combo = Need(root, "Panel/Combo");
    comboImage = Combo ? Combo->Get<host::UiImage>() : nullptr;
    FreeLiftBtn = Need(root, "Panel/FreeLiftBtn");
    for (int t = 0; t < 2; ++t) {
        const std::string base = "Panel/Targets/Target" + std::to_string(t + 1);
        targets[t].root = Need(root, base);
        targets[t].image = NeedPart<host::UiImage>(root, base + "/Image");
        targets[t].count = NeedPart<host::UiText>(root, base + "/Count");
    }
    for (int i = 0; i < kSlots; ++i) {
        const std::string base = "Panel/Slots/Slot" + std::to_string(i);
        SlotParts& s = slots[i];
        s.root = Need(root, base);
        s.lock = Need(root, base + "/Lock");
        s.lockTip = Need(root, base + "/Lock/Tip");
        s.lockTipText = NeedPart<LocalizationText>(root, base + "/Lock/Tip/Text");
        s.number = Need(root, base + "/Number");
        s.numberText = NeedPart<host::UiText>(root, base + "/Number/Text");
        s.buy = Need(root, base + "/Buy");
        s.select = Need(root, base + "/Select");
        s.selectBG = Need(root, base + "/SelectBG");
        s.free = Need(root, base + "/Free");
        s.effect = Need(root, base + "/Effect");
        ShowBoosterPicture(static_cast<DropType>(i + 1), NeedPart<host::UiImage>(root, base + "/Icon"));
        OnClick(s.root, *this, [this, i] { ItemBtnClick(i); });
        OnClick(s.buy, *this, [this, i] { OpenPurchase(i); });
        OnClick(s.lock, *this, [this, i] { LockButtonClick(i); });
    }
    OnClick(startBtn ? &startBtn->object() : nullptr, *this, [this] { StartBtnClick(); });
    OnClick(videoBtn, *this, [this] { WatchVideoBtnClick(); });
    OnClick(FreeLiftBtn, *this, [this] { FreeLifeBtnClick(); });
    OnClick(Need(root, "Panel/CloseButton"), *this, [this] { Close(true); });
    for (const std::string& path : spritePaths_)
        sprites.push_back(SpriteAsset::FromTemplate(path).value_or(SpriteAsset::FromPicture(path)));
    // The preview's pictures come from these tables.
    GeneralConfig::Load();
}

void EnterGameDlg::OnStart() {
    BaseDialog::OnStart();
    for (int i = 0; i < kSlots; ++i) {
        LocalizationText* tip = slots[i].lockTipText;
        if (!tip) continue;
        // The text holds the slot's unlock level, so it is formatted here instead of being set by
        // key.
        tip->IsOpenLocalize = false;
        tip->SetText(LanguageConfig::GetFormatString("EnterGameDlg_Unlock1",
                                                     {std::to_string(GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(i)])}));
    }
}

// ---- Opening.

void EnterGameDlg::Show(const std::any& obj) {
    SetActive(FreeLiftBtn, false);
    PrepareVideo();
    SetActive(Combo, false);
    const int* mode = std::any_cast<int>(&obj);
    if (!obj.has_value()) {
        ShowFromCastle();
    } else if (mode && (*mode == 1 || *mode == 2)) {
        ShowRetry(*mode);
    } else {
        // Anything else would leave the dialog listed as open but never shown, blocking the castle.
        DebugUtils::Log(DebugType::UI, "EnterGameDlg: unknown argument, opened as from the castle");
        ShowFromCastle();
    }
    SetActive(FreeLiftBtn, retry);
    ShowCombo();
}

// Choices and flags are cleared together, so a booster chosen for an earlier attempt is not
// carried into this one. A BeeLevel of 1 stands for no double bee, as in SetChosen.
void EnterGameDlg::ShowFromCastle() {
    const UserData& d = UserDataManager::Instance().GetService();
    backFromLives_ = false;
    retry = false;
    showType = 0;
    selectIndex = {-1, -1, -1};
    GameConfig::CreateOneAreaBoom = false;
    GameConfig::CreateOneColorBoom = false;
    GameConfig::BeeLevel = 1;
    // The castle bar hides its buttons in the base show.
    SetActive(hintArrow, d.tutorialProgress >= 6 && d.curLevel <= 5);
    SetTitle();
    // ReadPreview comes before ShowTargets, which draws what it read, and ShowSlots before
    // ShowSelected, because ShowSlots turns the slot effects off.
    ReadPreview();
    ShowTargets();
    ShowSlots();
    ShowSelected();
    if (playText) playText->SetKeyString("EnterGameDlg_Start");
    BaseDialog::Show(std::any{});
    // Disabled after the base show, and enabled again by the routine once the opening transition
    // has run.
    if (startBtn) startBtn->interactable = false;
    StartRoutine(EnableStartAfterOpening());
}

void EnterGameDlg::ShowRetry(int mode) {
    selectIndex = {-1, -1, -1};
    GameConfig::CreateOneAreaBoom = false;
    GameConfig::CreateOneColorBoom = false;
    GameConfig::BeeLevel = 1;
    showType = mode;
    // Once per lost attempt, not again on the way back from the lives dialog.
    if (!backFromLives_) GlobalVariables::SetComboNum(GlobalVariables::ComboNum() - 1);
    backFromLives_ = false;
    retry = true;
    // The game stays paused under the dialog; StartBtnClick or Close lets it run again.
    if (UpdateManager* loop = UpdateManager::Instance()) loop->PauseGame();
    object().SetActive(true);
    SetActive(hintArrow, false);
    SetTitle();
    ReadPreview();
    ShowTargets();
    ShowSlots();
    ShowSelected();
    if (playText) playText->SetKeyString("EnterGameDlg_Retry");
    BaseDialog::Show(std::any{mode});
    if (startBtn) startBtn->interactable = true;
}

// The stock may have grown while a purchase covered this dialog, so numbers and badges are read
// again. Mode, targets and choices stay as they were.
void EnterGameDlg::Show() {
    BaseDialog::Show();
    ShowSlots();
    ShowSelected();
    // A cover drops the opening wait; the start button must not stay off.
    if (startBtn) startBtn->interactable = true;
}

host::Routine EnterGameDlg::EnableStartAfterOpening() {
    co_await host::Seconds(TransitionLength());
    if (startBtn) startBtn->interactable = true;
    const int level = UserDataManager::Instance().GetService().curLevel;
    // The booster tutorial belongs to the exact level at which a slot unlocks. The break keeps it
    // to one call even if two slots share a level.
    for (int i = 0; i < kSlots; ++i) {
        if (level != GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(i)]) continue;
        if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->ShowBoosterTutorial();
        break;
    }
    co_return;
}

void EnterGameDlg::SetTitle() {
    SetText(titleText, LanguageConfig::GetFormatString("EnterGameDlg_level",
                                                       {std::to_string(UserDataManager::Instance().GetService().curLevel)}));
}

void EnterGameDlg::PrepareVideo() {
    const int progress = UserDataManager::Instance().GetProgress();
    int count = 0;
    for (int i = 0; i < kSlots; ++i)
        if (progress >= GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(i)]) ++count;
    if (count == 0) {
        SetActive(videoBtn, false);
        return;
    }
    SetActive(videoBtn, true);
    // The draw is bounded by how many slots are unlocked, not by which ones, so it relies on the
    // unlock levels rising from slot 0 to slot 2.
    watchVideoEarn = host::Engine::Get().rng().Range(0, count);
    if (videoPrize && static_cast<std::size_t>(watchVideoEarn) < sprites.size())
        sprites[static_cast<std::size_t>(watchVideoEarn)].ApplyTo(*videoPrize);
}

void EnterGameDlg::ShowCombo() {
    if (!UserDataManager::Instance().GetIsComboing() || GlobalVariables::ComboNum() <= 0) return;
    SetActive(Combo, true);
    if (const SpriteAsset* picture = GetHaveElementAndCellTool::GetComboPicture(GlobalVariables::ComboNum()); picture && comboImage)
        picture->ApplyTo(*comboImage);
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    UpdateManager* loop = UpdateManager::Instance();
    // Without the loop nothing here would lift the mask again, so it is not set either.
    if (!dialogs || !loop) return;
    dialogs->MaskAllDlg();
    float elapsed = 0;
    // Uses nothing of this dialog, so the mask is lifted even if the dialog has closed meanwhile.
    // The manager is looked up again because it may be gone by then.
    loop->AddNormalUpdateToManager(MakeAction([elapsed](float dt) mutable {
        elapsed += dt;
        if (elapsed <= kComboMaskTime) return false;
        if (DialogManagerTemp* d = DialogManagerTemp::Instance()) d->CancelMaskAllDlg();
        return true;
    }));
}

// ---- The preview.

// The cells of every board whose code passes `counts`.
template <class Test>
static int CountCells(const LevelData& level, Test counts) {
    int n = 0;
    for (const BoardData& b : level.boardData)
        for (int row = 0; row < b.height; ++row)
            for (int col = 0; col < b.width; ++col) {
                // Cells lie row by row: in a board 9 wide, column 3 of row 2 is cell 21. The size
                // test covers a map shorter than width times height.
                const std::size_t at = static_cast<std::size_t>(col + row * b.width);
                if (at < b.map.size() && counts(b.map[at])) ++n;
            }
    return n;
}

// Counts cells whose code is zero or more and whose hundreds digit is not 6: 512 counts, 612 and
// 1612 do not.
int EnterGameDlg::CountGrass(const LevelData& level) {
    return CountCells(level, [](int code) { return code >= 0 && (code / 100) % 10 != 6; });
}

int EnterGameDlg::CountClouds(const LevelData& level) {
    // The remainder keeps the code's sign: negative codes never count.
    return CountCells(level, [](int code) {
        // Only the last two digits decide: 1142 gives 42 and counts, 1144 does not.
        const int ends = code % 100;
        return ends == 41 || ends == 42 || ends == 43;
    });
}

void EnterGameDlg::ReadPreview() {
    const int level = UserDataManager::Instance().GetService().curLevel;
    // Emptied first, so a level that cannot be read does not leave the previous level's targets on
    // show.
    levelData = LevelData{};
    // The level as it will be played: a refused override gives the built-in level. The colour
    // weights of the attempts to come are not this dialog's to fix.
    LevelData read;
    if (!LevelFile::Load(level, read, false)) {
        DebugUtils::Log(DebugType::UI, "EnterGameDlg: level " + std::to_string(level) + " cannot be read; no targets previewed");
        return;
    }
    levelData.targetList = read.targetList;
    // Size and cell codes are all the two counts need; the rest of each board is dropped.
    for (const BoardData& b : read.boardData) {
        BoardData kept;
        kept.width = b.width;
        kept.height = b.height;
        kept.map = b.map;
        levelData.boardData.push_back(std::move(kept));
    }
    auto slot = [this](int s) { return static_cast<std::size_t>(s) < levelData.targetList.size() ? levelData.targetList[static_cast<std::size_t>(s)] : 0; };
    // For these two the target list only says that they are wanted; the number shown is counted
    // from the boards.
    if (slot(kGrassSlot) > 0) GrassNum = CountGrass(levelData);
    if (slot(kCloudSlot) > 0) CloudNum = CountClouds(levelData);
}

void EnterGameDlg::ShowTargets() {
    // Built as the level builds its own list.
    const std::vector<int> ids = ProcessTool::TargetIds(levelData.targetList);
    // The first id is not drawn, so four ids mean three targets, cut to the two places on the
    // panel. The list must hold at least that first id, as size minus one would wrap to a huge
    // number on an empty one.
    const std::size_t shown = std::min<std::size_t>(ids.size() - 1, targets.size());
    for (std::size_t t = 0; t < targets.size(); ++t) {
        SetActive(targets[t].root, t < shown);
        if (t >= shown) continue;
        const int slot = ids[t + 1];
        if (const SpriteAsset* picture = GetHaveElementAndCellTool::GetPicture(slot + 1); picture && targets[t].image)
            picture->ApplyTo(*targets[t].image);
        const int count = slot == kGrassSlot   ? GrassNum
                          : slot == kCloudSlot ? CloudNum
                                               : levelData.targetList[static_cast<std::size_t>(slot)];
        SetText(targets[t].count, std::to_string(count));
    }
    // ReadPreview writes these only when the target is present, so they go back to 0 for the next
    // opening.
    GrassNum = 0;
    CloudNum = 0;
}

// ---- The slots.

int EnterGameDlg::SlotStock(int index) const { return Stock(UserDataManager::Instance().GetService(), index); }

// A slot is locked below its unlock level; otherwise it shows its stock, with the buy badge at 0
// or less. At exactly the slot's free level the number gives way to the free mark. The level for
// the locks can come from the test settings, while the free mark goes by the player's progress.
// Effects are turned off here, so ShowSelected must follow to bring back those of chosen slots.
void EnterGameDlg::ShowSlots() {
    UserDataManager& data = UserDataManager::Instance();
    const int level = TestConfig::active ? TestConfig::startLevel : data.GetService().curLevel;
    const int progress = data.GetProgress();
    for (int i = 0; i < kSlots; ++i) {
        SlotParts& s = slots[i];
        SetActive(s.effect, false);
        SetActive(s.free, false);
        if (level < GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(i)]) {
            SetActive(s.number, false);
            SetActive(s.buy, false);
            SetActive(s.lock, true);
            continue;
        }
        SetActive(s.lock, false);
        SetActive(s.number, true);
        const int stock = SlotStock(i);
        SetText(s.numberText, std::to_string(stock));
        SetActive(s.buy, stock <= 0);
        if (progress == kFreeLevel[static_cast<std::size_t>(i)]) {
            SetActive(s.number, false);
            SetActive(s.free, true);
        }
    }
}

void EnterGameDlg::ShowSelected() {
    for (int i = 0; i < kSlots; ++i) {
        const bool on = selectIndex[static_cast<std::size_t>(i)] != -1;
        SetActive(slots[i].effect, on);
        SetActive(slots[i].select, on);
        SetActive(slots[i].selectBG, on);
    }
}

// Keeps selectIndex and the GameConfig flag in step; changing one alone would show one choice and
// start the level with another. BeeLevel is a level, not a switch: 2 when chosen, 1 when not.
void EnterGameDlg::SetChosen(int index, bool chosen) {
    selectIndex[static_cast<std::size_t>(index)] = chosen ? 1 : -1;
    switch (index) {
        case 0: GameConfig::CreateOneAreaBoom = chosen; break;
        case 1: GameConfig::CreateOneColorBoom = chosen; break;
        default: GameConfig::BeeLevel = chosen ? 2 : 1; break;
    }
}

// With stock in hand a press flips the choice. Without stock it ends in the purchase dialog, and a
// choice left from before is cleared first, so StartBtnClick does not charge for it.
void EnterGameDlg::ItemBtnClick(int index) {
    if (index < 0 || index >= kSlots) return;
    const bool held = SlotStock(index) > 0;
    if (selectIndex[static_cast<std::size_t>(index)] != -1) {
        SetChosen(index, false);
        if (held) {
            ShowSelected();
            return;
        }
    } else if (held) {
        SetChosen(index, true);
        ShowSelected();
        return;
    }
    // Not held: sold here, and this dialog waits on the return stack.
    object().SetActive(false);
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
        dialogs->ShowDialog(DialogType::BuyInGameDlg, static_cast<DropType>(index + 1), DialogType::None);
    ShowSelected();
}

void EnterGameDlg::OpenPurchase(int index) {
    if (index < 0 || index >= kSlots) return;
    object().SetActive(false);
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
        dialogs->ShowDialog(DialogType::BuyInGameDlg, static_cast<DropType>(index + 1), DialogType::None);
}

// ---- Lock tips.

void EnterGameDlg::ShowTip(int index, bool show) {
    SlotParts& s = slots[static_cast<std::size_t>(index)];
    if (!s.lockTip) return;
    // The running tween is killed first: a shrink left alive would deactivate a tip that has just
    // been opened.
    if (s.tipTween) s.tipTween->Kill();
    if (show) {
        s.lockTip->SetActive(false);
        s.lockTip->SetActive(true);
        s.lockTip->SetLocalScale({0, 0, 0});
        s.tipTween = host::TweenScale(*s.lockTip, {1, 1, 1}, kTipTweenTime);
        return;
    }
    if (auto* anim = s.lockTip->Get<host::Animator>()) anim->Stop();
    host::Object* tip = s.lockTip;
    s.tipTween = host::TweenScale(*tip, {0, 0, 0}, kTipTweenTime);
    auto alive = tip->ref();
    s.tipTween->WhenCompleted([alive] {
        if (alive) alive->SetActive(false);
    });
}

// One tip stays open at a time: the others shrink away and the single timer is restarted. Without
// stopping it, the timer of an earlier press on the same slot would hide the tip too soon.
void EnterGameDlg::LockButtonClick(int index) {
    if (index < 0 || index >= kSlots) return;
    for (int i = 0; i < kSlots; ++i)
        if (i != index && slots[i].lockTip && slots[i].lockTip->activeInHierarchy()) ShowTip(i, false);
    ShowTip(index, true);
    StopRoutine(lockTextShowCor);
    lockTextShowCor = StartRoutine(HideTipLater(index));
}

host::Routine EnterGameDlg::HideTipLater(int index) {
    co_await host::Seconds(kTipShowTime);
    if (host::Object* tip = slots[static_cast<std::size_t>(index)].lockTip) tip->SetActive(false);
    co_return;
}

// ---- Play.

void EnterGameDlg::StartBtnClick() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& d = data.GetService();
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    if (d.life <= 0 && !d.unlimitedLife) {
        if (!dialogs) return;
        // Back to this dialog in its mode when the lives dialog closes.
        GetLifeDlg* lives = GetLifeDlg::Instance();
        // The argument mirrors what Show expects: the mode as an int for a retry, nothing for the
        // castle. It is handed over before the lives dialog opens and taken back below if that
        // dialog did not open.
        if (lives) lives->ReturnToPreLevel(retry ? std::any{showType} : std::any{});
        // Keeps ShowRetry from lowering the combo a second time for the same loss.
        backFromLives_ = retry;
        dialogs->ShowDialog(DialogType::GetLifeDlg, {}, DialogType::EnterGameDlg);
        if (lives && !lives->isOpenning) lives->CancelReturn();
        return;
    }
    // A second press while the curtain closes must not spend again.
    if (SceneTransManager::SwitchPending()) return;
    if (!d.unlimitedLife) {
        // Compared before the life is taken. The clock starts only when the count leaves the cap:
        // with a cap of 5, going from 5 to 4 stamps the time, while going from 4 to 3 keeps the
        // wait already running.
        if (d.life >= GeneralConfig::LifeTotal) d.lifeConsumeTime = LifeManager::Now();
        d.life -= 1;
    }
    const int progress = data.GetProgress();
    // At its free level a booster costs no piece, even when chosen.
    if (GameConfig::CreateOneAreaBoom && progress != kFreeLevel[0]) d.bombNumber -= 1;
    if (GameConfig::CreateOneColorBoom && progress != kFreeLevel[1]) d.rainBowBallNumber -= 1;
    // Tested by the choice, not by BeeLevel: a video can raise BeeLevel to 2, and that bee must
    // not cost a piece.
    if (selectIndex[2] != -1 && progress != kFreeLevel[2]) d.doubleBeesNumber -= 1;
    data.Save();
    showType = 0;
    if (UpdateManager* loop = UpdateManager::Instance()) {
        // Lifts the pause set by ShowRetry before the scene changes.
        loop->ClearLoopData();
        loop->PlayGame();
    }
    if (data.GetIsComboing() && retry) GlobalVariables::SetComboNum(GlobalVariables::ComboNum() - 1);
    SwitchSceneBehindCurtain(SceneType::GameScene);
}

void EnterGameDlg::WatchVideoBtnClick() {
    AdsController::ShowRewardVideoFor(*this, [this] { OnVideoBoosterRewarded(); });
}

// The reward is used at once by starting the level. The two bombs have flags of their own here,
// which StartBtnClick does not charge for; for the bee, max keeps the 2 of a player who had
// already chosen it.
void EnterGameDlg::OnVideoBoosterRewarded() {
    GameConfig::CreateTwoAreaBoom = watchVideoEarn == 0;
    GameConfig::CreateTwoColorBoom = watchVideoEarn == 1;
    GameConfig::BeeLevel = std::max(GameConfig::BeeLevel, watchVideoEarn == 2 ? 2 : 1);
    StartBtnClick();
}

void EnterGameDlg::FreeLifeBtnClick() {
    AdsController::ShowRewardVideoFor(*this, [this] { OnVideoLifeRewarded(); });
}

void EnterGameDlg::OnVideoLifeRewarded() { StartRoutine(AddVideoLife()); }

// The life is added and saved before the wait; just the hiding of the button is left for the end
// of the frame.
host::Routine EnterGameDlg::AddVideoLife() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& d = data.GetService();
    // Never above the cap: a life may have come back while the video played.
    if (d.life < GeneralConfig::LifeTotal) d.life += 1;
    data.Save();
    co_await host::EndOfFrame();
    SetActive(FreeLiftBtn, false);
    co_return;
}

// ---- Leaving.

void EnterGameDlg::PressEsc(std::uint32_t, const std::any&) { Close(false); }

void EnterGameDlg::Close(bool) {
    // Tips are put away without animation and their tweens killed, so the next opening does not
    // begin with a half-shrunk tip.
    for (SlotParts& s : slots) {
        if (!s.lockTip) continue;
        if (auto* anim = s.lockTip->Get<host::Animator>()) anim->Stop();
        if (s.tipTween) s.tipTween->Kill();
        s.tipTween = nullptr;
        s.lockTip->SetActive(false);
    }
    // Opened from the castle, closing the dialog is enough. A retry instead leaves the level: the
    // loop is resumed and the castle scene loaded, and showType is reset only after its last test.
    if (showType == 0) {
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::EnterGameDlg, true, true);
        return;
    }
    if (UpdateManager* loop = UpdateManager::Instance()) {
        loop->ClearLoopData();
        loop->PlayGame();
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    SwitchSceneBehindCurtain(SceneType::CastleScene);
    if (showType == 2)
        if (GameLogic* logic = GameLogic::Instance()) logic->StartAnalyticsIEnumerator(3);
    showType = 0;
}

// Dialogs are closed after the wait but before the switch, so the curtain does not fall on open
// ones.
host::Routine EnterGameDlg::TransScene(SceneType type) {
    co_await host::Seconds(3.5);
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
    SwitchSceneBehindCurtain(type);
    co_return;
}

}  // namespace fh
