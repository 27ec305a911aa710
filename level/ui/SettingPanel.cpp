/*
 * Runs the level's small settings panel: two switches, a close button and an exit. Each switch
 * goes through Flip, which changes the user record, swaps the picture and saves. Each frame
 * OnFrame hands a new press to ClickMouse, which hides the panel when the press falls outside it.
 * The exit either asks through QuitLevelDlg or, when nothing was played, undoes the attempt and
 * leaves for the castle.
 */
#include "level/ui/SettingPanel.h"

#include <nlohmann/json.hpp>

#include "core/audio/AudioManager.h"
#include "core/config/GameConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/scene/SceneTransManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_settings.h"
#include "level/controller/GameLogic.h"
#include "level/ui/LevelEndDialogs.h"
#include "meta/lives/LifeManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SettingPanel);

namespace {

// A template of that name wins; otherwise the path itself is taken as the picture.
SpriteAsset Picture(const char* path) {
    if (auto a = SpriteAsset::FromTemplate(path)) return *a;
    return SpriteAsset::FromPicture(path);
}

// Draws on the button's target image if it has one, else on an image of the button's own object. A
// null button is skipped, so a panel without one of the switches still works.
void Show(host::Button* b, const SpriteAsset& pic) {
    if (b && b->targetImage()) pic.ApplyTo(*b->targetImage());
    else if (b)
        if (auto* img = b->object().Get<host::UiImage>()) pic.ApplyTo(*img);
}

}  // namespace

void SettingPanel::Configure(const nlohmann::json& s) {
    musicPath_ = host::SettingOr(s, "musicBtn", musicPath_);
    soundPath_ = host::SettingOr(s, "soundBtn", soundPath_);
    closePath_ = host::SettingOr(s, "closeBtn", closePath_);
    exitPath_ = host::SettingOr(s, "exitBtn", exitPath_);
}

void SettingPanel::OnWake() {
    instance_ = this;
    soundOpen = Picture("Textures/ButtonIcon/shezhi_sound_2");
    soundClose = Picture("Textures/ButtonIcon/shezhi_sound_close_2");
    musicOpen = Picture("Textures/ButtonIcon/shezhi_music_2");
    musicClose = Picture("Textures/ButtonIcon/shezhi_music_close_2");
    // Gives null for an empty path, a missing object or an object without a button; the control is
    // then left unwired.
    auto button = [this](const std::string& path) -> host::Button* {
        host::Object* o = path.empty() ? nullptr : object().Find(path);
        return o ? o->Get<host::Button>() : nullptr;
    };
    musicBtn = button(musicPath_);
    soundBtn = button(soundPath_);
    if (musicBtn) OnClick(&musicBtn->object(), *this, [this] { MusicBtnClick(); });
    if (soundBtn) OnClick(&soundBtn->object(), *this, [this] { SoundBtnClick(); });
    if (host::Button* b = button(closePath_)) OnClick(&b->object(), *this, [this] { SettingBtnClick(); });
    if (host::Button* b = button(exitPath_)) OnClick(&b->object(), *this, [this] { ExitBtnClick(); });
}

void SettingPanel::OnStart() {
    BaseUI::OnStart();
    // The pictures come from the saved settings once OnWake has loaded the sprites and found the
    // buttons.
    ShowSwitches();
}

void SettingPanel::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void SettingPanel::ShowSwitches() {
    const UserData& user = UserDataManager::Instance().GetService();
    Show(soundBtn, user.soundEnabled ? soundOpen : soundClose);
    Show(musicBtn, user.musicEnabled ? musicOpen : musicClose);
}

void SettingPanel::OnFrame() {
    const host::InputState& in = host::Engine::Get().input();
    if (in.pointer.wentDown) ClickMouse(0, in.pointer.position);
}

void SettingPanel::ClickMouse(std::uint32_t button, host::Vec2 p) {
    // Presses are ignored while isClick is off or the panel, or a parent of it, is hidden.
    if (button != 0 || !isClick || !object().activeInHierarchy()) return;
    // The hit area may be the panel's own object or one below it. If none is found, or it is
    // inactive, any press counts as outside and closes the panel.
    host::Object* hit = object().name == kHitName ? &object() : object().Find(kHitName);
    const host::UiElement* rect = hit ? hit->Get<host::UiElement>() : nullptr;
    if (rect && rect->object().activeInHierarchy() && rect->CanvasRect().Contains(p)) return;
    // Only a press off the panel leaves this stamp; SettingBtnClick hides the panel without one.
    closedByPressFrame_ = host::Engine::Get().clock().frameCount;
    object().SetActive(false);
}

void SettingPanel::SettingBtnClick() { object().SetActive(false); }

// `on` is the state before the press: with true, the setter gets false and the closed picture is
// shown. The save comes last so that it stores the new value.
void SettingPanel::Flip(bool on, void (UserDataManager::*set)(bool), host::Button* button, const SpriteAsset& openPic,
                        const SpriteAsset& closePic) {
    UserDataManager& data = UserDataManager::Instance();
    (data.*set)(!on);
    Show(button, on ? closePic : openPic);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("button", false, 1.0f);
    data.Save();
}

void SettingPanel::MusicBtnClick() {
    Flip(UserDataManager::Instance().GetService().musicEnabled, &UserDataManager::SetMusicEnabled, musicBtn, musicOpen, musicClose);
}

void SettingPanel::SoundBtnClick() {
    Flip(UserDataManager::Instance().GetService().soundEnabled, &UserDataManager::SetSoundEnabled, soundBtn, soundOpen, soundClose);
}

void SettingPanel::ExitBtnClick() {
    // The panel hides first, whichever way the exit then goes.
    object().SetActive(false);
    // A way out already taken: a second press must not hand the life back twice.
    if (SceneTransManager::SwitchPending()) return;
    const GameLogic* logic = GameLogic::Instance();
    // One move or one used booster makes it a played level: 0 moves with DropUseNum 1 still opens
    // the question, and no life is returned here. Without a GameLogic the level counts as
    // unplayed.
    if (logic && (logic->TotleMoveCount() != 0 || logic->DropUseNum != 0)) {
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
            dialogs->ShowDialog(DialogType::QuitLevelDlg, {}, DialogType::None);
        return;
    }
    // Nothing was played: the attempt and its life are given back.
    GlobalVariables::ChallenageNum -= 1;
    // With unlimited lives on, no life is added.
    if (!UserDataManager::Instance().GetService().unlimitedLife) LifeManager::AddUserLife(1, false);
    // These values are static and outlive the level, so they are put back by hand before leaving.
    GameConfig::CreateOneAreaBoom = false;
    GameConfig::CreateOneColorBoom = false;
    GameConfig::BeeLevel = 1;
    // Play is switched off before the curtain starts, so that no move follows on an attempt
    // already given back.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    LeaveLevelForCastle();
}

}  // namespace fh
