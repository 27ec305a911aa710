#pragma once
// The castle scene's manager. When the scene wakes it becomes the current scene manager, fixes 60
// frames a second and lifts the curtain 0.4 s later; when it starts it plays the castle music,
// shows the interface bar and, at the castle step of the first-time tutorial, the tutorial. It
// decides whether the daily bonus opens on arrival, and hands application pauses to the save.
//
// Template settings: those of BaseSceneManager, and "chars", "idleActionDirector" (scene paths of
// the characters' node and of the idle-sequence editor's overlay, for the developer tools).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/BaseSceneManager.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class CastleSceneMainUI;

class CastleSceneManager : public SceneSingleton<CastleSceneManager, BaseSceneManager> {
public:
    // The tutorial stage at which arriving in the castle starts its tutorial.
    static constexpr int kCastleTutorialStage = 3;

    // The developer tools' switches: the cutscene editor and the idle-sequence editor are shown.
    bool cinemaMode = false;
    bool IdleEditorMode = false;
    host::Ref<host::Object> chars;
    host::Ref<host::Object> idleActionDirector;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

    // Opens the daily bonus 1 s from now when the player is in the castle, no scene switch is under
    // way and a new day's bonus is due; answers whether it will open.
    bool ShowDailyBonus();
    // Whether today's bonus was taken already. The daily-bonus work compares the claim's date; for
    // now there is never a bonus to claim, so nothing opens at every arrival.
    bool CheckDailyBonus();
    // Activates the scene's interface.
    void ShowUI();

    // The cutscene editor: on hides the castle interface and hands the castle camera to the editor;
    // off gives both back. The editor's own overlay comes with the authoring tools.
    void ToggleCinemaShow();
    // The idle-sequence editor: on shows its overlay object, slides the bar's buttons out and hands
    // the camera over; off reverses it.
    void ToggleIdleActionEditor();

private:
    std::string charsPath_, idleActionDirectorPath_;
    host::Ref<CastleSceneMainUI> mainUI_;
};

}  // namespace fh
