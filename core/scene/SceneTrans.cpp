/*
 * Loads the scene named by GlobalVariables::targetScene, which must be set before this object
 * starts. The load runs during a fixed wait but may not activate until the routine releases it.
 * The release also starts the curtain animation and a separate update job for its sound.
 */
#include "core/scene/SceneTrans.h"

#include <cmath>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SceneTrans);

void SceneTrans::OnStart() { StartRoutine(LoadTarget()); }

host::Routine SceneTrans::LoadTarget() {
    const SceneType target = GlobalVariables::targetScene;
    DebugUtils::Log(DebugType::Other, SceneName(target));
    asyncMainScene = host::Engine::Get().LoadSceneAsync(SceneTransManager::ScenePath(target));
    // Set before the first suspension, so the scene cannot activate during the wait.
    asyncMainScene->allowSceneActivation = false;
    auto load = asyncMainScene;
    // A minimum, not an added delay: a load ready after 0.5 s waits until 2 s, one needing 5 s is
    // released at about 5 s.
    co_await host::Seconds(HoldTime);
    bool opened = false;
    while (!load->isDone) {
        // Loaded and held back: let it in and open the curtain over it, once.
        if (!opened && std::fabs(load->progress - 0.9f) < 1e-4f) {
            opened = true;
            load->allowSceneActivation = true;
            if (auto* switcher = SceneTransManager::Instance(); switcher && switcher->BuLian) {
                std::vector<host::Animator*> animators;
                switcher->BuLian->GetAllInChildren(animators, true);
                for (auto* a : animators) a->Play("lianzi_on");
            }
            if (auto* loop = UpdateManager::Instance())
                loop->AddNormalUpdateToManager(MakeAction([t = 0.0f](float dt) mutable {
                    // Tested before dt is added: with 0.25 s frames the calls see 0, 0.25 and 0.5,
                    // so the third plays the sound and ends the job.
                    if (t > SceneTransManager::OpenSoundTime) {
                        if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect("curtain_open", false, 1);
                        return true;
                    }
                    t += dt;
                    return false;
                }));
        }
        co_await host::NextFrame();
    }
}

}  // namespace fh
