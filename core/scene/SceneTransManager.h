#pragma once
// Scene switches behind the curtain: the curtain closes with a sound and a tip card, the old
// scene's interface is torn down, pooled effects go home, the next scene loads, and the curtain
// opens again while dialog input stays masked until it is fully open.
//
// Timeline of a switch through ChangeSceneWithEffect + TransToSwitch:
//   0 s      mask raised, "lianzi_off", "curtain_close"
//   > 0.5 s  one random tip card
//   1.5 s    isReadySwitch cleared, the action runs (TransToSwitch: teardown, load)
//   loaded   tips hidden, 0.3 s later "lianzi_on"; "curtain_open" past 0.3 s of the opening,
//            the mask dropped past 1 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/scene/SceneSingleton.h"
#include "core/scene/SceneType.h"
#include "host/ref.h"
#include "host/routine.h"

namespace host {
struct SceneLoad;
}

namespace fh {

class BaseSceneManager;

class SceneTransManager : public SceneSingleton<SceneTransManager> {
public:
    static constexpr float CloseTime = 1.5f;      // closing, before the action runs
    static constexpr float TipDelay = 0.5f;       // into the close, before a tip shows
    static constexpr float TipHideTime = 0.25f;   // "HideTip" plays this long, then the card goes
    static constexpr float OpenDelay = 0.3f;      // after the load, before the curtain opens
    static constexpr float OpenSoundTime = 0.3f;  // into the opening, before "curtain_open"
    static constexpr float OpenTime = 1.0f;       // into the opening, before dialogs take input

    // Template settings: "BuLian" (path below this object, default "BuLian") and "EffectArray"
    // (paths of the tip cards below this object).
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    host::Ref<host::Object> BuLian;
    std::vector<host::Ref<host::Object>> EffectArray;
    // A switch is being prepared: the piggy-bank and daily-bonus checks open nothing meanwhile.
    bool isReadySwitch = false;
    // The scene manager of the running scene: the level's and the castle's make themselves current
    // when they wake; it reads as null once that manager has gone with its scene.
    static inline host::Ref<BaseSceneManager> currentSceneManager;
    // A switch is pending (false when there is no switcher).
    static bool SwitchPending() { return Instance() && Instance()->isReadySwitch; }

    // Closes the curtain and runs the action (when given) 1.5 s later.
    void ChangeSceneWithEffect(std::function<void()> action);
    // Loads the scene behind the closed curtain and opens it.
    void TransToSwitch(SceneType type);
    // Loads the scene without curtain, tip, sound or mask.
    void TransTo(SceneType type);
    // One random tip card, shown from the start of its "Tip" clip.
    void ShowTip();
    // Every shown tip card plays "HideTip" and goes away 0.25 s later.
    void HideTip();

    // "_Scenes/" + the scene's name.
    static std::string ScenePath(SceneType type);

private:
    host::Routine SwitchRoutine(SceneType type);
    host::Routine TransToRoutine(SceneType type);
    // Destroys the interface the target scene has no use for, returns the pooled effects and
    // starts the load.
    std::shared_ptr<host::SceneLoad> LeaveScene(SceneType type);
    static void Teardown(SceneType target);
    static void ReleaseUnusedMemory();
    void PlayOnCurtain(const std::string& clip);
    std::string buLianPath_ = "BuLian";
    std::vector<std::string> tipPaths_;
};

}  // namespace fh
