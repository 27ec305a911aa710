#pragma once
// The start-up controller on the first scene: brings the process up, runs the loading routine under
// the loading bar, preloads the castle scene and reveals the title. It lives for the whole process
// and keeps turning the Escape key into the PressEsc message in every scene.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/config/SpriteAtlas.h"
#include "core/scene/SceneSingleton.h"
#include "host/engine.h"

namespace host {
class Slider;
class UiText;
}  // namespace host

namespace fh {

class LocalizationText;

class InitGame final : public SceneSingleton<InitGame> {
public:
    // Scene bindings, as paths from the scene root: "mainSceneUI", "CastleUI", "LogoImage",
    // "loadingText", "slideText", "loadingBar", "progressText", "Loading", "CastleAnim"; and the
    // castle's sprite atlases as resource paths: "bedRoomAtlas", "wallAtlas", "antechAtlas".
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAppPause(bool paused) override;

    void StartLoadData(std::uint32_t messageId, const std::any& arg);
    void UpdateBankTimeText() {}   // the piggy-bank countdown; the economy work fills it
    void UpdateComboTimeText() {}  // the win-streak countdown; the economy work fills it

    static inline bool EnterGameFirstGame = false;
    // Start-up could not go on (the save cannot be used, or a developer run asked for a level that
    // cannot be played); the program exits with an error.
    static inline bool startupFailed = false;

    // Objects of the first scene: handles, since this controller outlives that scene.
    host::Ref<host::Object> mainSceneUI;
    host::Ref<host::Object> CastleUI;
    host::Ref<host::Object> LogoImage;
    host::Ref<LocalizationText> loadingText;
    host::Ref<LocalizationText> slideText;
    host::Ref<host::Slider> loadingBar;
    host::Ref<host::Object> progressText;
    host::Ref<host::Object> Loading;
    host::Ref<host::Object> CastleAnim;

    // The castle's sprite atlases, read when the controller wakes.
    SpriteAtlas bedRoomAtlas, wallAtlas, antechAtlas;
    // The sprite of that name from the bedroom atlas, else the wall atlas, else the antechamber
    // atlas; null when none has it.
    const SpriteAsset* GetAtlasImage(const std::string& spriteName) const;

    int _resTotal = 36;
    int _resCount = 0;
    std::shared_ptr<host::SceneLoad> asyncMainScene;
    std::shared_ptr<host::SceneLoad> asyncGameScene;
    bool isStarting = false;
    std::string serverPath;
    bool isCanConnectVersionService = false;
    bool isForceUpdate = false;
    int hotFixResTotal = 7;
    int hotFixResCount = 0;
    bool isHotFix = false;
    bool isHotFixConnected = false;
    bool isStartLoad = false;
    bool CanContinue = false;
    bool titleShown = false;  // the title reveal ran

    float BarValue() const;
    // Resends the queued level reports, then the queued money-spend reports; started once by the
    // loading routine.
    host::Routine SendServerNoSaveData();

private:
    void RevealTitle();
    // Developer aid: enter the level asked for on the command line instead of showing the title.
    bool EnterDeveloperLevel();
    void StartLoading();
    host::Routine LoadingRoutine();
    host::Routine LoadCastleScene();
    void BarStep();
    void SetBar(float v);
    std::vector<std::pair<std::string, std::string>> bindings_;
    std::string bedRoomAtlasPath_, wallAtlasPath_, antechAtlasPath_;
    float barFallback_ = 0;
    host::RoutineHandle loading_;
};

}  // namespace fh
