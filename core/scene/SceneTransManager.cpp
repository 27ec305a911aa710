/*
 * Runs scene switches, with or without the curtain. ChangeSceneWithEffect closes the curtain
 * through a timed update job and then runs the caller's action, which can call TransToSwitch to
 * load the scene and open the curtain again. TransTo takes the plain route. Both routes share
 * LeaveScene for clearing up and starting the load, and both wait for it in a routine. Closing and
 * opening are timed by jobs in UpdateManager, so the curtain needs that loop to be present.
 */
#include "core/scene/SceneTransManager.h"

#include <nlohmann/json.hpp>

#include "castle/scene/CastleSceneUIManager.h"
#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/Timer.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "level/ui/GameSceneUIManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SceneTransManager);

namespace {

void PlaySound(const char* name) {
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1);
}

// Joins the general update list; without a frame loop the job could never run, which is a defect
// of start-up, so it is reported.
void AddJob(UpdatePtr job) {
    if (auto* loop = UpdateManager::Instance())
        loop->AddNormalUpdateToManager(std::move(job));
    else
        DebugUtils::LogErrorAlways(DebugType::Other, "scene switch: no frame loop to run the curtain on");
}

}  // namespace

std::string SceneTransManager::ScenePath(SceneType type) { return std::string("_Scenes/") + SceneName(type); }

void SceneTransManager::Configure(const nlohmann::json& s) {
    buLianPath_ = host::SettingOr(s, "BuLian", buLianPath_);
    tipPaths_ = host::SettingOr(s, "EffectArray", tipPaths_);
}

void SceneTransManager::OnWake() {
    SceneSingleton::OnWake();
    if (host::Object* curtain = object().Find(buLianPath_))
        BuLian = curtain->ref();
    else
        DebugUtils::ContentError(object().Path(), "no curtain at \"" + buLianPath_ + "\"");
    // Emptied first so that waking again does not list cards twice. Paths that find nothing are
    // left out, so the array can be shorter than the settings list.
    EffectArray.clear();
    for (const auto& path : tipPaths_) {
        if (host::Object* card = object().Find(path))
            EffectArray.push_back(card->ref());
        else
            DebugUtils::ContentError(object().Path(), "no tip card at \"" + path + "\"");
    }
}

void SceneTransManager::PlayOnCurtain(const std::string& clip) {
    if (!BuLian) return;
    std::vector<host::Animator*> animators;
    BuLian->GetAllInChildren(animators, true);
    for (auto* a : animators) a->Play(clip);
}

void SceneTransManager::ChangeSceneWithEffect(std::function<void()> action) {
    isReadySwitch = true;
    if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->MaskAllDlg();
    if (BuLian) {
        BuLian->SetActive(true);
        PlayOnCurtain("lianzi_off");
    }
    PlaySound("curtain_close");
    auto self = ref<SceneTransManager>();
    // The job holds a reference to the switcher and ends without running the action if the
    // switcher has gone. With 0.25 s frames the tip shows on the call that sees 0.75, because 0.5
    // is not past TipDelay, and the action runs on the one that sees 1.5.
    AddJob(MakeAction([self, action = std::move(action), t = 0.0f, tipShown = false](float dt) mutable {
        if (!self) return true;
        // Tested before the tip, so a long frame that jumps past CloseTime goes straight to the
        // action and shows no card.
        if (t >= CloseTime) {
            // Cleared before the action runs, because an action that calls TransTo sets the flag
            // again and that value must last until its load ends.
            self->isReadySwitch = false;
            if (action) action();
            return true;
        }
        if (t > TipDelay && !tipShown) {
            tipShown = true;
            self->ShowTip();
        }
        t += dt;
        return false;
    }));
}

void SceneTransManager::TransToSwitch(SceneType type) {
    // Records the target globally, where SceneTrans reads it too; TransTo leaves this value alone.
    GlobalVariables::targetScene = type;
    StartRoutine(SwitchRoutine(type));
}

void SceneTransManager::TransTo(SceneType type) {
    isReadySwitch = true;
    StartRoutine(TransToRoutine(type));
}

// Going to GameScene destroys the castle bar, going to CastleScene destroys the level interface,
// and a different target destroys both. An interface that does not exist is skipped.
void SceneTransManager::Teardown(SceneType target) {
    auto& engine = host::Engine::Get();
    // The castle keeps its bar, a level keeps its interface; the reload scene has neither.
    if (target != SceneType::GameScene)
        if (auto* levelUi = GameSceneUIManager::Instance()) engine.Destroy(levelUi->object());
    if (target != SceneType::CastleScene)
        if (auto* castleBar = CastleSceneUIManager::Instance()) {
            castleBar->object().SetActive(false);
            castleBar->Destroy();
            engine.Destroy(castleBar->object());
        }
}

void SceneTransManager::ReleaseUnusedMemory() {
    // Nothing to do on our platform: there is no collector to run, and a scene's objects are freed
    // when the scene goes.
}

// Clears up before requesting the load, then returns the handle at once; the caller has to wait on
// isDone.
std::shared_ptr<host::SceneLoad> SceneTransManager::LeaveScene(SceneType type) {
    Teardown(type);
    PoolManager::Ins().DeSpawnAllEffect();
    ReleaseUnusedMemory();
    return host::Engine::Get().LoadSceneAsync(ScenePath(type));
}

host::Routine SceneTransManager::SwitchRoutine(SceneType type) {
    auto load = LeaveScene(type);
    while (!load->isDone) co_await host::NextFrame();
    // Opening on the old scene beats leaving the player behind a closed curtain.
    if (load->failed) DebugUtils::ContentError(load->path, "the scene did not load; the curtain opens on the old one");
    ReleaseUnusedMemory();
    // Comes before the pause because the cards need TipHideTime, 0.25 s, to go, which fits inside
    // the 0.3 s OpenDelay.
    HideTip();
    co_await host::Seconds(OpenDelay);
    PlayOnCurtain("lianzi_on");
    // The sound test precedes the end test, so a single long frame past OpenTime still plays the
    // sound before dropping the mask. The mask is lifted here, after a failed load as well, so
    // dialogs do not stay blocked.
    AddJob(MakeAction([t = 0.0f, soundPlayed = false](float dt) mutable {
        if (t > OpenSoundTime && !soundPlayed) {
            soundPlayed = true;
            PlaySound("curtain_open");
        }
        if (t > OpenTime) {
            if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->CancelMaskAllDlg();
            return true;
        }
        t += dt;
        return false;
    }));
}

host::Routine SceneTransManager::TransToRoutine(SceneType type) {
    auto load = LeaveScene(type);
    while (!load->isDone) co_await host::NextFrame();
    if (load->failed) DebugUtils::ContentError(load->path, "the scene did not load");
    ReleaseUnusedMemory();
    // Reached after a failed load too, so SwitchPending does not stay true.
    isReadySwitch = false;
}

void SceneTransManager::ShowTip() {
    if (EffectArray.empty()) return;
    // The upper bound is exclusive, so three cards give an index from 0 to 2. If the chosen card
    // has gone, this switch shows no tip.
    int index = host::Engine::Get().rng().Range(0, static_cast<int>(EffectArray.size()));
    host::Object* card = EffectArray[static_cast<std::size_t>(index)].get();
    if (!card) return;
    card->SetActive(true);
    // Alpha is restored because the card is reused and may have been left at another value.
    if (auto* group = card->Get<host::UiGroup>()) group->alpha = 1;
    if (auto* anim = card->Get<host::Animator>()) anim->Play("Tip", 0);
}

void SceneTransManager::HideTip() {
    for (const auto& card : EffectArray) {
        if (!card || !card->activeSelf()) continue;
        if (auto* anim = card->Get<host::Animator>()) anim->Play("HideTip");
        // The callback keeps its own copy of the reference and tests it again, since the card may
        // be destroyed during the delay.
        Timer::Schedule(this, TipHideTime, [card] {
            if (card) card->SetActive(false);
        });
    }
}

}  // namespace fh
