#pragma once
// The level's pause panel, opened by the interface's settings button: the music and sound switches
// and the way out of the level. It does not pause the level; a press anywhere off the panel (the
// object named "SettingPanel") closes it.
//
// Template settings: "musicBtn", "soundBtn", "closeBtn", "exitBtn": paths below the panel's object.
#include <cstdint>
#include <string>

#include "core/config/SpriteAsset.h"
#include "core/dialog/BaseUI.h"

namespace host {
class Button;
}

namespace fh {

class UserDataManager;

class SettingPanel : public BaseUI {
public:
    static constexpr const char* kHitName = "SettingPanel";
    static SettingPanel* Instance() { return instance_; }

    host::Button* musicBtn = nullptr;
    host::Button* soundBtn = nullptr;
    SpriteAsset soundOpen, soundClose, musicOpen, musicClose;
    bool isClick = true;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    void SettingBtnClick();
    void MusicBtnClick();
    void SoundBtnClick();
    void ExitBtnClick();
    // A press this frame at `canvasPoint` (pixels, origin lower-left): hides the panel unless it
    // lands on the panel.
    void ClickMouse(std::uint32_t button, host::Vec2 canvasPoint);
    // The frame in which the last press closed the panel (0: none): the settings button's click
    // of that same press must not open it again.
    std::uint64_t closedByPressFrame() const { return closedByPressFrame_; }

private:
    void ShowSwitches();
    // A switch: the setting turned over, its picture, the click and a save.
    void Flip(bool on, void (UserDataManager::*set)(bool), host::Button* button, const SpriteAsset& openPic,
              const SpriteAsset& closePic);
    static inline SettingPanel* instance_ = nullptr;
    std::string musicPath_ = "MusicBtn", soundPath_ = "SoundBtn", closePath_ = "CloseBtn", exitPath_ = "ExitBtn";
    std::uint64_t closedByPressFrame_ = 0;
};

}  // namespace fh
