/*
 * Gives panels their click sounds and dialogs their show and hide transitions. A dialog's
 * isCanOpen and isCanClose flags are the contract with DialogManagerTemp, which refuses to open or
 * close a dialog while the matching flag is false. Showing leaves a dialog closable but not
 * openable, and Hide makes it openable again. Timers end the animated transitions after the length
 * of the hidingAnimation clip.
 */
#include "core/dialog/BaseUI.h"

#include <nlohmann/json.hpp>

#include "castle/scene/CastleSceneUIManager.h"
#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_controls.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BaseDialog);

static void PlayEffect(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1.0f);
}

bool OnClick(host::Object* button, host::Behaviour& owner, std::function<void()> action) {
    auto* b = button ? button->Get<host::Button>() : nullptr;
    if (!b) return false;
    // The button may outlive the owner, so the callback keeps a reference it can test at click
    // time instead of a bare pointer.
    auto alive = owner.ref();
    b->clicked.Add([alive, action = std::move(action)] {
        if (alive) action();
    });
    return true;
}

// Covers only the buttons present at this moment. A second call would add a second sound to each
// of them.
void BaseUI::AddClickSoundToButtons() {
    std::vector<host::Button*> buttons;
    object().GetAllInChildren<host::Button>(buttons, true);
    for (host::Button* b : buttons) b->clicked.Add([] { PlayEffect("general_button"); });
}

void BaseUI::OnStart() { AddClickSoundToButtons(); }

static DialogType KindFromName(const std::string& name) {
    for (int i = 0; i < kDialogTypeCount; ++i)
        if (name == DialogTypeName(static_cast<DialogType>(i))) return static_cast<DialogType>(i);
    return DialogType::None;
}

void BaseDialog::Configure(const nlohmann::json& s) {
    // An unknown name gives None and a value that is not a string is ignored. The settings below
    // keep their current value when the key is missing, but a value of the wrong type throws.
    if (s.contains("returnType") && s["returnType"].is_string()) returnType = KindFromName(s["returnType"].get<std::string>());
    isDestroy = s.value("isDestroy", isDestroy);
    isHide = s.value("isHide", isHide);
    hidingAnimation = s.value("hidingAnimation", hidingAnimation);
}

void BaseDialog::OnWake() {
    if (!anim) anim = object().Get<host::Animator>();
    ProcessTexts();
}

float BaseDialog::TransitionLength() const {
    if (!anim || hidingAnimation.empty()) return 0;
    return anim->ClipLength(hidingAnimation);
}

void BaseDialog::ShowTransition() {
    DebugUtils::Log(DebugType::UI, "show dialog");
    object().SetActive(true);
    object().SetAsLastSibling();
    if (anim) {
        // Both flags stay false while the clip runs, so the manager can neither reopen nor close
        // the dialog halfway through.
        isAniming = true;
        isCanClose = false;
        isCanOpen = false;
        anim->SetTrigger("show");
        PlayEffect("window_open");
        // Tied to the dialog: covering it (which deactivates it) drops the wait.
        Timer::Schedule(this, TransitionLength(), [this] {
            isCanClose = true;
            isCanOpen = false;
            isAniming = false;
        });
    } else {
        PlayEffect("window_open");
        isAniming = false;
        isCanClose = true;
        isCanOpen = false;
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
}

void BaseDialog::Show() { ShowTransition(); }

void BaseDialog::Show(const std::any& obj) {
    if (host::Engine::Get().activeScene().name() == "CastleScene") {
        if (auto* castle = CastleSceneUIManager::Instance()) {
            // The pointer form of any_cast gives null on another type instead of throwing. Both
            // types are tried because a string literal put into std::any is stored as a const
            // char*, not as a std::string.
            const std::string* text = std::any_cast<std::string>(&obj);
            const char* const* ctext = std::any_cast<const char*>(&obj);
            bool hideDown = (text && *text == "HideDown") || (ctext && *ctext && std::string(*ctext) == "HideDown");
            if (hideDown) castle->HideTaskAndEnterGameBtn();
            else castle->HideAllBtn();
        }
    }
    ShowTransition();
}

// Goes through the manager and not straight to Close, so that the return stack and the opening
// list are updated too.
void BaseDialog::PressEsc(std::uint32_t, const std::any&) {
    if (auto* m = DialogManagerTemp::Instance()) m->CloseDialog(type, true, true);
}

void BaseDialog::Close(bool isAnim, bool) {
    if (isAnim && anim && !hidingAnimation.empty()) {
        DebugUtils::Log(DebugType::UI, "close with anim");
        anim->SetTrigger("hide");
        PlayEffect("window_close");
        isAniming = true;
        isCanClose = false;
        isCanOpen = false;
        // Hide runs only after the clip's length, so the object stays active while the clip plays.
        Timer::Schedule(this, TransitionLength(), [this] { Hide(); });
    } else {
        isCanClose = false;
        isCanOpen = false;
        isAniming = true;
        DebugUtils::Log(DebugType::UI, "close instantly");
        Hide();
    }
}

// Ends every way of closing or covering. Resetting the scale keeps one left on the animator's
// object from carrying over into the next show.
void BaseDialog::Hide() {
    isAniming = false;
    isCanClose = true;
    isCanOpen = true;
    object().SetActive(false);
    if (anim) anim->object().SetLocalScale({1, 1, 1});
}

void BaseDialog::BeCover(DialogType) { Hide(); }

void BaseUIManager::PlaceUnderInterfaceRoot() {
    // The comparison keeps a manager that sits on the "UI" object itself from becoming its own
    // parent. Scale and position are local, so they are set after the parent changes.
    if (host::Object* ui = host::Engine::Get().Find("UI"); ui && ui != &object()) object().SetParent(ui, true);
    object().SetLocalScale({1, 1, 1});
    object().SetLocalPosition({0, 0, 1});
    object().SetActive(true);
}

void BaseUIManager::OnWake() {
    PlaceUnderInterfaceRoot();
    AddClickSoundToButtons();
}

void BaseUIManager::ShowUI() { object().SetActive(true); }
void BaseUIManager::HideUI() { object().SetActive(false); }

}  // namespace fh
