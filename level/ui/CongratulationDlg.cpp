/*
 * Runs the win banner as a short timed sequence. Show plays the sounds, slides the strip in and
 * starts the HideSelf timer; the timer, a tap or the escape key leads to Close, which slides the
 * strip out, closes the dialog and goes on to OfferSkip. isCanCheck lets taps and the key through
 * once the slide-in has finished. One slide at a time is held in slide_ and killed before the next
 * starts, and Hide cuts the sequence short.
 */
#include "level/ui/CongratulationDlg.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_settings.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/GetHaveElementAndCellTool.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CongratulationDlg);

void CongratulationDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    bgPath_ = host::SettingOr(s, "BG", bgPath_);
}

void CongratulationDlg::OnWake() {
    BaseDialog::OnWake();
    instance_ = this;
    BG = object().Find(bgPath_);
    // The strip's place off screen has to be read before anything moves it; the slide-out and the
    // resets all go back to it.
    if (BG) pos = BG->localPosition();
}

void CongratulationDlg::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void CongratulationDlg::Show(const std::any&) {
    isCanCheck = false;
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayAudioEffect("congratulations", false, 1.0f);
        audio->PlayAudioMusic("music_game_win");
    }
    isAniming = false;
    isCanClose = true;
    isCanOpen = false;
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) {
        if (ui->BtnSet) ui->BtnSet->SetInteractable(false);
        else if (ui->btnSetting)
            if (auto* b = ui->btnSetting->Get<host::Button>()) b->SetInteractable(false);
        if (ui->settingPanel) ui->settingPanel->SetActive(false);
    }
    object().SetActive(true);
    object().SetAsLastSibling();
    KillSlide();
    if (BG) {
        BG->SetLocalPosition(pos);
        // The timer started below runs from the same moment: the strip arrives at 0.7 s, a tap
        // counts from then on, and at 1.0 s the banner leaves by itself, gone at about 1.7 s.
        slide_ = host::TweenLocalMove(*BG, {0, 0, 0}, SlideTime);
        slide_->Easing(host::Ease::OutBack);
        // The callback tests a reference instead of using this, as the dialog may be gone when the
        // tween ends.
        slide_->WhenCompleted([alive = ref<CongratulationDlg>()] {
            if (alive) alive->isCanCheck = true;
        });
    } else {
        isCanCheck = true;
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    hideSelf_ = StartRoutine(HideSelf());
}

void CongratulationDlg::OnFrame() {
    if (!isCanCheck) return;
    const host::InputState& in = host::Engine::Get().input();
    bool pressed = in.pointer.wentDown;
    for (const host::Touch& t : in.touches) pressed = pressed || t.phase == host::TouchPhase::Began;
    if (!pressed) return;
    // Cleared, and the timer stopped, before closing, so neither a second tap nor HideSelf starts
    // another slide-out.
    isCanCheck = false;
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    hideSelf_ = {};
    Close(true);
}

host::Routine CongratulationDlg::HideSelf() {
    co_await host::Seconds(HideTime);
    isCanCheck = false;
    Close(true);
}

void CongratulationDlg::PressEsc(std::uint32_t, const std::any&) {
    if (isCanCheck) Close(true);
}

void CongratulationDlg::Close(bool isAnim) {
    KillSlide();
    // Without a strip there is nothing to animate, so the dialog closes at once and no skip is
    // offered.
    if (!isAnim || !BG) {
        if (BG) BG->SetLocalPosition(pos);
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::CongratulationDlg, true, true);
        return;
    }
    slide_ = host::TweenLocalMove(*BG, pos, SlideTime);
    slide_->Easing(host::Ease::InBack);
    slide_->WhenCompleted([alive = ref<CongratulationDlg>()] {
        if (alive) alive->AfterSlideOut();
    });
}

void CongratulationDlg::AfterSlideOut() {
    // The finished tween is dropped first, so a KillSlide reached through the close finds none to
    // kill.
    slide_.reset();
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::CongratulationDlg, true, true);
    OfferSkip();
}

void CongratulationDlg::OfferSkip() {
    // New players watch their first bonus phases to the end.
    if (UserDataManager::Instance().GetProgress() <= LastUnskippableLevel) return;
    const GameLogic* logic = GameLogic::Instance();
    if (!logic || !logic->currentBoard) return;
    // A skip is worth offering only if something is left to play out: unused moves or bombs still
    // on the board.
    const bool movesLeft = logic->levelData.move != logic->TotleMoveCount();
    if (GetHaveElementAndCellTool::GetBombCellList(*logic->currentBoard).empty() && !movesLeft) return;
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    auto elapsed = std::make_shared<float>(0.0f);
    // The wait runs on the update loop, not on the dialog, which has been closed by now. The
    // shared counter keeps one running time even if the function is copied. Past 2.5 s it sets the
    // flag and returns true.
    loop->AddNormalUpdateToManager(MakeAction([elapsed](float dt) {
        *elapsed += dt;
        if (*elapsed <= SkipDelay) return false;
        if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->setIsCanSkipFinish(true);
        return true;
    }));
}

void CongratulationDlg::KillSlide() {
    if (slide_) slide_->Kill();
    slide_.reset();
}

void CongratulationDlg::Hide() {
    // Closed by the manager (every dialog closing at the level's end): the strip goes back off screen.
    KillSlide();
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    hideSelf_ = {};
    isCanCheck = false;
    if (BG) BG->SetLocalPosition(pos);
    BaseDialog::Hide();
}

}  // namespace fh
