#pragma once
// The bases of the interface: any panel (BaseUI), any dialog (BaseDialog), a scene's interface
// manager (BaseUIManager).
#include <any>
#include <functional>
#include <map>
#include <string>

#include "core/dialog/DialogType.h"
#include "host/object.h"

namespace host {
class Animator;
class UiText;
class UiImage;
}  // namespace host

namespace fh {

// Makes a click on the button of `button` run `action` while `owner` lives; false when there is no
// button there.
bool OnClick(host::Object* button, host::Behaviour& owner, std::function<void()> action);

class BaseUI : public host::Behaviour {
public:
    // Interface texts and their language-table keys, for derived panels.
    std::map<host::UiText*, std::string> multiLangTexts;
    void OnStart() override;  // every button below plays "general_button" when clicked
    virtual void ProcessTexts() {}

protected:
    // Adds the click sound to every button below the object, inactive ones included.
    void AddClickSoundToButtons();
};

class BaseDialog : public BaseUI {
public:
    host::Animator* anim = nullptr;
    std::string hidingAnimation;  // clip whose length is the wait of both transitions
    std::function<void()> closeAction;
    bool isAniming = false;
    DialogLevel level = DialogLevel::Popup;
    DialogType type = DialogType::None;
    bool isOpenning = false;
    bool isCanClose = true;
    bool isCanOpen = true;
    DialogType returnType = DialogType::None;
    bool isDestroy = false;
    bool isHide = false;

    // Template settings: "returnType" (a kind name), "isDestroy", "isHide", "hidingAnimation".
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;  // derived dialogs call it first
    virtual void OnEnableHook() {}
    virtual void ChangeLangage(std::uint32_t, const std::any&) {}
    virtual void Show();                     // recovering a covered dialog
    virtual void Show(const std::any& obj);  // opening with an argument
    virtual void PressEsc(std::uint32_t messageId, const std::any& arg);
    virtual void Close(bool isAnim, bool isShowAllBtn);
    virtual void Hide();
    virtual void BeCover(DialogType type);
    void Recover() { Show(); }

    // The length of the transition clip; 0 without an animator or clip.
    float TransitionLength() const;

private:
    void ShowTransition();
};

class BaseUIManager : public BaseUI {
public:
    host::UiImage* coinImg = nullptr;
    host::UiText* coinNum = nullptr;
    host::UiImage* coinBg = nullptr;
    void OnWake() override;
    void OnStart() override {}  // the click sounds were added when it woke
    virtual void ShowUI();
    virtual void HideUI();

protected:
    // Under the interface root "UI" (when there is one), at scale 1 and (0, 0, 1), active.
    void PlaceUnderInterfaceRoot();
};

}  // namespace fh
