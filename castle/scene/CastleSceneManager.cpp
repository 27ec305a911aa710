/*
 * Sets up the castle scene and switches its interface and camera between play and the developer
 * editors. OnWake registers the manager and schedules the fade-in; OnStart then connects the
 * interface bar, music and tutorial, each skipped when its singleton is absent. The scene keeps
 * references to the bar and to the older panel, since ShowUI needs the first and OnDestroy the
 * second. The two editor toggles flip their own flag first and then bring the interface and camera
 * into line with it.
 */
#include "castle/scene/CastleSceneManager.h"

#include <nlohmann/json.hpp>

#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "castle/scene/CastleSceneMainUI.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/app/ApplicationController.h"
#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/Timer.h"
#include "core/scene/SceneTransManager.h"
#include "core/scene/SceneTransition.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "level/tutorial/TutorialManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleSceneManager);

namespace {

// Null when there is no CameraControl or it holds no 3D camera; callers then leave the camera step
// out.
Camera3DManager* CastleCamera() {
    auto* facade = CameraControl::Instance();
    return facade && facade->camera3D ? facade->camera3D.get() : nullptr;
}

// An empty path means the setting was not given and is accepted silently, while a path that finds
// nothing is logged as a content error. Both give an empty reference.
host::Ref<host::Object> SceneObject(const CastleSceneManager& owner, const char* member, const std::string& path) {
    if (path.empty()) return {};
    if (host::Object* o = host::Engine::Get().Find(path)) return o->ref();
    DebugUtils::ContentError(owner.object().Path(), std::string(member) + ": no object \"" + path + "\"");
    return {};
}

}  // namespace

void CastleSceneManager::Configure(const nlohmann::json& s) {
    BaseSceneManager::Configure(s);
    charsPath_ = host::SettingOr(s, "chars", charsPath_);
    idleActionDirectorPath_ = host::SettingOr(s, "idleActionDirector", idleActionDirectorPath_);
}

void CastleSceneManager::OnWake() {
    SceneSingleton::OnWake();
    BecomeCurrentSceneManager();
    chars = SceneObject(*this, "chars", charsPath_);
    idleActionDirector = SceneObject(*this, "idleActionDirector", idleActionDirectorPath_);
    host::Engine::Get().clock().targetFrameRate = 60;
    // The fader is looked up when the timer fires, not now, so it need not exist yet while the
    // scene is waking.
    Timer::Schedule(this, 0.4f, [] {
        if (auto* fader = SceneTransition::Instance()) fader->PlayFadeInAnim();
    });
}

void CastleSceneManager::OnStart() {
    // sceneUI is what ShowUI activates later; until this line has run, or when there is no bar,
    // ShowUI does nothing.
    if (auto* bar = CastleSceneUIManager::Instance()) sceneUI = bar->ref<BaseUIManager>();
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioMusic("music_castle");
    if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowUI();
    if (UserDataManager::Instance().GetService().tutorialProgress == kCastleTutorialStage)
        if (auto* tutorial = TutorialManager::Instance()) tutorial->ShowTutorial();
    // The reference is taken now because OnDestroy uses it to end the panel, and an empty one
    // simply skips that step.
    if (auto* panel = CastleSceneMainUI::Instance()) mainUI_ = panel->ref<CastleSceneMainUI>();
}

void CastleSceneManager::OnDestroy() {
    // The older panel hangs under the interface root that outlives scenes; it ends with this one.
    if (mainUI_ && !mainUI_->object().DestroyPending()) host::Engine::Get().Destroy(mainUI_->object());
    SceneSingleton::OnDestroy();
}

void CastleSceneManager::OnAppPause(bool paused) {
    DebugUtils::Log(DebugType::Other, std::string("CastleSceneManager OnApplicationPause ") + (paused ? "True" : "False"));
    ApplicationController::ProcessApplicationPause(paused);
}

// The cheap refusals come first: another active scene, then a switch under way, then a bonus
// already taken. A true answer goes with a request to open the dialog after 1 s.
bool CastleSceneManager::ShowDailyBonus() {
    if (host::Engine::Get().activeScene().name() != "CastleScene") return false;
    if (SceneTransManager::SwitchPending()) return false;
    if (CheckDailyBonus()) return false;
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->OpenDailyBonusDlg(1.0f, {}, DialogType::None);
    return true;
}

bool CastleSceneManager::CheckDailyBonus() { return true; }

void CastleSceneManager::ShowUI() {
    if (sceneUI) sceneUI->object().SetActive(true);
}

void CastleSceneManager::ToggleCinemaShow() {
    cinemaMode = !cinemaMode;
    if (cinemaMode) {
        HideUI();
        if (auto* camera = CastleCamera()) camera->UnderCinemaControl();
    } else {
        ShowUI();
        if (auto* camera = CastleCamera()) camera->ReleaseCinemaControl();
    }
}

void CastleSceneManager::ToggleIdleActionEditor() {
    IdleEditorMode = !IdleEditorMode;
    // The overlay follows the flag directly, so the branches below deal with just the bar and the
    // camera. Each of the three is optional and is skipped when absent.
    if (idleActionDirector) idleActionDirector->SetActive(IdleEditorMode);
    auto* bar = CastleSceneUIManager::Instance();
    auto* camera = CastleCamera();
    if (IdleEditorMode) {
        if (bar) bar->HideAllBtn();
        if (camera) camera->UnderCinemaControl();
    } else {
        if (bar) bar->ShowAllBtn();
        if (camera) camera->ReleaseCinemaControl();
    }
}

}  // namespace fh
