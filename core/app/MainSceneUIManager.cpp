/*
 * Runs the title screen's buttons and its Escape key. OnStart looks the buttons up below this
 * object, wires their clicks and subscribes to two messages, and OnDestroy drops those
 * subscriptions. Play does not load anything itself: it starts the fade and, after a delay,
 * releases the castle scene load held by InitGame. Escape goes through the SDK's exit call, which
 * is handed the request to quit.
 */
#include "core/app/MainSceneUIManager.h"

#include <nlohmann/json.hpp>

#include "core/app/InitGame.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "core/scene/SceneTransition.h"
#include "host/templates.h"
#include "platform/sdk/SdkProxyController.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(MainSceneUIManager);

void MainSceneUIManager::Configure(const nlohmann::json& s) {
    // The current path serves as the default, so a key missing from the settings leaves the
    // built-in name in place.
    playPath_ = s.value("playButton", playPath_);
    cadpaPath_ = s.value("cadpaButton", cadpaPath_);
    connectPath_ = s.value("connectButton", connectPath_);
}

void MainSceneUIManager::OnStart() {
    auto& bus = MessageDispatcher::Instance();
    bus.RegisterMessageHandler(MessageDispatcherType::PressEsc,
                               MessageHandler(*this, "PressEsc", [this](std::uint32_t id, const std::any& a) { PressEsc(id, a); }));
    bus.RegisterMessageHandler(
        MessageDispatcherType::FacebookStatusChanged,
        MessageHandler(*this, "FacebookStatusChanged", [this](std::uint32_t id, const std::any& a) { FacebookStatusChanged(id, a); }));
    ConnectBtn = object().Find(connectPath_);
    cadpaBtn = object().Find(cadpaPath_);
    playBtn = object().Find(playPath_);
    if (ConnectBtn) ConnectBtn->SetActive(false);
    AddClickSoundToButtons();
    // This button is visible only when the SDK controller reports CADPA.
    if (cadpaBtn) cadpaBtn->SetActive(SdkProxyController::IsCADPA());
    OnClick(playBtn, *this, [this] { PlayBtnClick(); });
    OnClick(cadpaBtn, *this, [this] { CADPABtnClick(); });
    OnClick(ConnectBtn, *this, [this] { ConnectFaceBook(); });
}

void MainSceneUIManager::OnDestroy() {
    auto& bus = MessageDispatcher::Instance();
    // The handler is rebuilt from its owner and name with no callback, so both names must stay the
    // same as those registered in OnStart.
    bus.UnRegisterMessageHandler(MessageDispatcherType::PressEsc, MessageHandler(this, "PressEsc", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::FacebookStatusChanged, MessageHandler(this, "FacebookStatusChanged", nullptr));
    SceneSingleton::OnDestroy();
}

void MainSceneUIManager::PlayBtnClick() {
    // A player who left during the first tutorial level also goes to the castle: the level scene is
    // not preloaded, and the castle leads into the level again.
    if (auto* fader = SceneTransition::Instance()) fader->PlayFadeOutAnim();
    // The half second gives the fade time to cover the screen before the scenes change. InitGame
    // is looked up when the timer fires, and without it or its scene load the press has no further
    // effect.
    Timer::Schedule(this, 0.5f, [] {
        if (auto* init = InitGame::Instance(); init && init->asyncMainScene) init->asyncMainScene->allowSceneActivation = true;
    });
}

void MainSceneUIManager::CADPABtnClick() {
    if (auto* d = DialogManagerTemp::Instance()) d->ShowDialog(DialogType::CADPADlg, {}, DialogType::None);
}

void MainSceneUIManager::ConnectFaceBook() { DebugUtils::Log(DebugType::Other, "BtnLoginFacebookClicked"); }

void MainSceneUIManager::PressEsc(std::uint32_t, const std::any&) {
    // An open dialog takes precedence: Escape does not reach the exit call while one is showing.
    if (auto* d = DialogManagerTemp::Instance(); d && d->IsDialogShowing()) return;
    if (auto* sdk = SdkProxyController::Instance()) sdk->Exit([] { host::Engine::Get().RequestQuit(); }, nullptr);
}

void MainSceneUIManager::FacebookStatusChanged(std::uint32_t, const std::any&) {
    if (ConnectBtn) ConnectBtn->SetActive(false);
}

}  // namespace fh
