/*
 * Takes the game from its first scene to the title. Waking binds the scene objects and loads the
 * save, starting schedules the loading routine, and that routine creates the curtain, tutorial and
 * dialogs over several frames while the castle scene loads behind them. A timer then reveals the
 * title or, in developer runs, goes straight to a level or the castle. The save has to be loaded
 * before the parts that read its record. If that fails, startupFailed keeps the later callbacks
 * from doing anything while the game quits.
 */
#include "core/app/InitGame.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/app/ApplicationController.h"
#include "core/audio/AudioManager.h"
#include "core/config/PlayGameData.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/debug/FPS.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "core/lang/LanguageConfig.h"
#include "core/lang/LanguageKeys.h"
#include "core/lang/LocalizationText.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "level/controller/LevelFile.h"
#include "meta/lives/LifeManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/platform.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_settings.h"
#include "platform/analytics/SdkManager.h"
#include "platform/net/NetworkConfig.h"
#include "platform/net/ReportQueue.h"
#include "platform/notify/NotificationManagerCastle.h"
#include "platform/purchase/Purchaser.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(InitGame);

// Stores paths only, since the objects are looked up on waking. A key that is missing or holds no
// string is passed over without a report.
void InitGame::Configure(const nlohmann::json& s) {
    // The contains test has to come first: indexing a const json object with a missing key is
    // undefined.
    for (const char* key : {"mainSceneUI", "CastleUI", "LogoImage", "loadingText", "slideText", "loadingBar",
                            "progressText", "Loading", "CastleAnim"})
        if (s.contains(key) && s[key].is_string()) bindings_.emplace_back(key, s[key].get<std::string>());
    bedRoomAtlasPath_ = host::SettingOr(s, "bedRoomAtlas", bedRoomAtlasPath_);
    wallAtlasPath_ = host::SettingOr(s, "wallAtlas", wallAtlasPath_);
    antechAtlasPath_ = host::SettingOr(s, "antechAtlas", antechAtlasPath_);
}

// The atlases are searched in a fixed order, so a name found in more than one comes from the
// bedroom atlas first, then the wall atlas. Before waking they are not loaded yet.
const SpriteAsset* InitGame::GetAtlasImage(const std::string& spriteName) const {
    for (const SpriteAtlas* atlas : {&bedRoomAtlas, &wallAtlas, &antechAtlas})
        if (const SpriteAsset* sprite = atlas->GetSprite(spriteName)) return sprite;
    return nullptr;
}

static host::Object* FindPath(const std::string& path) { return host::Engine::Get().Find(path); }

// Turns a component that was not found into an empty handle, so the bindings need no null test of
// their own. The word template before ref is required because the type of c depends on T.
template <class T>
static host::Ref<T> RefOf(T* c) {
    return c ? c->template ref<T>() : host::Ref<T>();
}

void InitGame::OnWake() {
    SceneSingleton::OnWake();
    auto& engine = host::Engine::Get();
    for (auto& [key, path] : bindings_) {
        host::Object* o = FindPath(path);
        if (!o) {
            // A bad path costs only its own handle, which stays empty; the code that uses these
            // handles tests them first.
            DebugUtils::ContentError("_Scenes/LogoScene", std::string("InitGame: no object \"") + path + "\" for " + key);
            continue;
        }
        // An object that exists but lacks the wanted component leaves an empty handle and is not
        // reported.
        if (key == "mainSceneUI") mainSceneUI = o->ref();
        else if (key == "CastleUI") CastleUI = o->ref();
        else if (key == "LogoImage") LogoImage = o->ref();
        else if (key == "loadingText") loadingText = RefOf(o->Get<LocalizationText>());
        else if (key == "slideText") slideText = RefOf(o->Get<LocalizationText>());
        else if (key == "loadingBar") loadingBar = RefOf(o->Get<host::Slider>());
        else if (key == "progressText") progressText = o->ref();
        else if (key == "Loading") Loading = o->ref();
        else if (key == "CastleAnim") CastleAnim = o->ref();
    }
    if (!bedRoomAtlasPath_.empty()) bedRoomAtlas = SpriteAtlas::Load(bedRoomAtlasPath_);
    if (!wallAtlasPath_.empty()) wallAtlas = SpriteAtlas::Load(wallAtlasPath_);
    if (!antechAtlasPath_.empty()) antechAtlas = SpriteAtlas::Load(antechAtlasPath_);
    // 2. the frame loop on this object
    if (!object().Get<UpdateManager>()) object().Add<UpdateManager>();
    // 3. diagnostics
    DebugUtils::Init(object());
    // 12. the frame-rate and memory counter, only when asked for
    if (TestConfig::isEnableFrameAndMemoryInfo && !object().Get<FPS>()) object().Add<FPS>();
    // 4. one finger at a time until a screen asks for more (the castle camera pinches)
    engine.input().multiTouchEnabled = false;
    // 5. the camera fits the screen's shape
    if (auto* cam = host::Camera::Main()) {
        // The size grows with height over width: 1080 by 1920 gives 1920 / 1080 * 3.8, about 6.76.
        // The casts keep the fraction of the ratio.
        const auto& dev = host::Device::Info();
        cam->orthographicSize = static_cast<float>(dev.screenHeight) / static_cast<float>(dev.screenWidth) * 3.8f;
    }
    // 6. the server addresses, analytics, 7. the save
    NetworkConfig::Load();
    SdkManager::InitSDK();
    // Everything below may read the record, so a failed load ends the set-up here. The flag is
    // needed besides the quit request, because OnStart, OnFrame and OnAppPause can still be
    // called.
    if (!UserDataManager::Instance().Load()) {
        startupFailed = true;
        DebugUtils::ContentError(UserDataManager::Instance().dataFilePath,
                                 "the game cannot start: " + UserDataManager::Instance().lastError);
        engine.RequestQuit();
        return;
    }
    // The lives keeper lives as long as this object, across every scene; it reads the save just loaded.
    if (!object().Get<LifeManager>()) object().Add<LifeManager>();
    // 8. 60 frames a second
    engine.clock().targetFrameRate = 60;
    // 9.
    if (mainSceneUI) mainSceneUI->SetActive(false);
    // The bar starts a little filled, and each BarStep adds to this value.
    SetBar(0.1f);
    // 10. the language table, kept in the save record
    LanguageConfig::SetLanguageStore({[] { return UserDataManager::Instance().GetService().language; },
                                      [](SystemLanguage l) { UserDataManager::Instance().GetService().language = l; },
                                      [] { UserDataManager::Instance().Save(); }});
    // The names are read from the record at each call, so a later change of either name is picked
    // up without setting the provider again.
    LanguageConfig::SetNameProvider([] {
        const auto& d = UserDataManager::Instance().GetService();
        return PlayerNames{d.catName, d.castleName};
    });
    LanguageConfig::Load();
    // 11.
    DebugUtils::Log(DebugType::Other, "DeviceInfo: " + host::Device::Info().uniqueId);
    // 13.
    isStarting = true;
    serverPath.clear();
    // 14. keep asking the store to start until it reports itself ready
    auto counter = std::make_shared<float>(0.0f);
    // The count is held by a shared pointer, so copies of the action go on with the same count.
    UpdateManager::Instance()->AddNormalUpdateToManager(MakeAction([counter](float dt) {
        // The first check comes once more than 10 has been added up, and each failed or offline
        // try starts again from 0. The store's state is looked at only at these checks, so the
        // action can go on for a while after the store is ready.
        if (*counter > 10.0f) {
            bool online = host::Device::Info().reachability != host::Reachability::NotReachable;
            if (online && !Purchaser::IsInitialized()) {
                Purchaser::InitializePurchasing();
                *counter = 0;
            } else if (Purchaser::IsInitialized()) {
                return true;
            } else {
                *counter = 0;
            }
        }
        *counter += dt;
        return false;
    }));
}

void InitGame::OnStart() {
    // The failed load cut OnWake short, so the language table and the lives keeper are not set up.
    if (startupFailed) return;
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::StartLoadData,
        MessageHandler(*this, "StartLoadData", [this](std::uint32_t id, const std::any& arg) { StartLoadData(id, arg); }));
    if (slideText) slideText->SetKeyString(LanguageKeys::Main_Updating);
    if (loadingText) loadingText->SetKeyString(LanguageKeys::MainLoadingText(host::Engine::Get().rng().Range(1, 4)));
    // The audio player is part of the first scene; start-up plays the title music.
    if (auto* audio = AudioManager::Instance()) audio->PlayAudioMusic("music_main");
    else DebugUtils::LogWarning(DebugType::Other, "InitGame: no audio player in the first scene");
    if (Loading) Loading->SetActive(true);
    isCanConnectVersionService = false;
    StartLoading();
}

// Reached from OnStart and again from StartLoadData, which is why the loading screen is switched
// on here too. The routine itself starts 0.1 s later.
void InitGame::StartLoading() {
    (void)PlayGameData::Instance();  // the gameplay tuning is read now
    if (Loading) Loading->SetActive(true);
    isHotFix = false;
    Timer::Schedule(this, 0.1f, [this] { loading_ = StartRoutine(LoadingRoutine()); });
}

// The message means two things: without a connection it starts the loading again, otherwise it
// only sets the flag that lets start-up continue.
void InitGame::StartLoadData(std::uint32_t, const std::any&) {
    if (!isHotFixConnected) {
        StartLoading();
    } else {
        CanContinue = true;
    }
}

// The slider's own value counts when there is one; the fallback stands in for it in a scene
// without a bar.
float InitGame::BarValue() const { return loadingBar ? loadingBar->value() : barFallback_; }

// Writes both places, so the fallback follows the slider. Only the fallback is limited to 1 here.
void InitGame::SetBar(float v) {
    if (loadingBar) loadingBar->SetValue(v);
    barFallback_ = std::min(1.0f, v);
}

// From the starting 0.1, one step leads to about 0.128 and two to about 0.156.
void InitGame::BarStep() { SetBar(BarValue() + 1.0f / 36.0f); }

// Loads the castle but holds it back, so it cannot replace the first scene while the dialogs are
// still being made. The loop goes on waiting until activation has been allowed and the scene is
// done.
host::Routine InitGame::LoadCastleScene() {
    asyncMainScene = host::Engine::Get().LoadSceneAsync("_Scenes/CastleScene");
    asyncMainScene->allowSceneActivation = false;
    while (!asyncMainScene->isDone) co_await host::NextFrame();
}

// Each part is followed by a wait of one frame, so the work is spread out and the bar can be drawn
// as it moves. A missing prefab is reported and the loading goes on without it.
host::Routine InitGame::LoadingRoutine() {
    auto& engine = host::Engine::Get();
    host::Object* gameManager = engine.Find("GameManager");
    host::Object* ui = engine.Find("UI");
    // 1. the scene-transition curtain
    if (slideText) slideText->SetKeyString(LanguageKeys::LoadingDlg_Loading);
    if (!host::Instantiate("Prefabs/Common/SceneTransition", gameManager))
        DebugUtils::ContentError("Prefabs/Common/SceneTransition", "the scene-transition curtain is missing");
    BarStep();
    ++_resCount;
    co_await host::NextFrame();
    // 2. the tutorial overlay
    if (!host::Instantiate("Prefabs/UI/Tutorials/TutorialManager", ui))
        DebugUtils::ContentError("Prefabs/UI/Tutorials/TutorialManager", "the tutorial overlay is missing");
    BarStep();
    ++_resCount;
    co_await host::NextFrame();
    // 3. analytics, the castle in the background, one dialog a frame
    SdkManager::SendDayPassEvents();
    // Started as a routine of its own and not awaited: it ends only after the castle is activated,
    // so waiting for it here would block the title.
    StartRoutine(LoadCastleScene());
    // Walks the dialog types by number, which needs the enum to run from 0 without gaps.
    for (int kind = 0; kind < kDialogTypeCount; ++kind) {
        auto type = static_cast<DialogType>(kind);
        // The two update dialogs are not made here, and they add neither a bar step nor a count.
        if (type == DialogType::UpdateDlg || type == DialogType::ForceUpdateDlg) continue;
        // Without a dialog manager nothing is made, but the bar and the count still move on.
        if (auto* dialogs = DialogManagerTemp::Instance()) dialogs->CreateDialog(type);
        BarStep();
        ++_resCount;
        co_await host::NextFrame();
    }
    // 4.
    DebugUtils::Log(DebugType::Other, "loadingBar.value " + std::to_string(BarValue()) + "_resCount " + std::to_string(_resCount));
    auto& record = UserDataManager::Instance().GetService();
    // Changes the record in memory only; nothing is written to disk at this point.
    if (TestConfig::active && TestConfig::noCoin) record.coin = 0;
    if (TestConfig::active && TestConfig::noLife) record.life = 0;
    NotificationManagerCastle::RegisterForNotification();
    // The player is in the game now, so pending notifications are withdrawn;
    // ProcessApplicationPause may register them again.
    NotificationManagerCastle::UnregisterAllNotifications();
    StartRoutine(SendServerNoSaveData());
    // The logo is moved to the castle's UI, while the bar and its texts are hidden because the
    // loading is over.
    if (LogoImage && CastleUI) LogoImage->SetParent(CastleUI.get(), true);
    if (loadingBar) loadingBar->object().SetActive(false);
    if (loadingText) loadingText->object().SetActive(false);
    if (progressText) progressText->SetActive(false);
    if (CastleAnim) {
        std::vector<host::Animator*> anims;
        CastleAnim->GetAllInChildren<host::Animator>(anims, false);
        // An animator without a default state has no name to play and is left alone.
        for (auto* a : anims)
            if (!a->defaultState.empty()) a->Play(a->defaultState);
    }
    // The title waits 2.3 s after the animations start, and isStarting stays true until then.
    Timer::Schedule(this, 2.3f, [this] { RevealTitle(); });
    co_await host::NextFrame();
}

// No coroutine itself: it passes on the routine that ResendAll returns, and the caller starts it.
host::Routine InitGame::SendServerNoSaveData() { return ReportQueue::ResendAll(*this); }

// A developer level is tried first, then the castle, then the title. On the two developer paths
// titleShown stays false and the main UI stays hidden.
void InitGame::RevealTitle() {
    isStarting = false;
    if (TestConfig::active && TestConfig::devStartLevel > 0 && EnterDeveloperLevel()) return;
    // Needs the background load to have begun; otherwise the title is shown as usual.
    if (TestConfig::active && TestConfig::devEnterCastle && asyncMainScene) {
        // As Play would, without the title.
        asyncMainScene->allowSceneActivation = true;
        return;
    }
    titleShown = true;
    if (mainSceneUI) mainSceneUI->SetActive(true);
}

// Answers true on both paths, a level that cannot be loaded included, so RevealTitle does not show
// the title while the game is quitting.
bool InitGame::EnterDeveloperLevel() {
    const int n = TestConfig::devStartLevel;
    LevelData level;
    if (!LevelFile::Load(n, level)) {
        DebugUtils::ContentError(LevelFile::ResourcePath(n), "level " + std::to_string(n) + " cannot be played");
        startupFailed = true;
        host::Engine::Get().RequestQuit();
        return true;
    }
    // The level number and its data are set before the scene change, so they are in place when the
    // level scene starts. The data is moved out, so level must not be read afterwards.
    UserDataManager::Instance().GetService().curLevel = n;
    LevelFile::HandOver(n, std::move(level));
    // The switcher may be missing if the curtain prefab could not be made; the scene is then
    // loaded directly.
    if (auto* switcher = SceneTransManager::Instance()) switcher->TransToSwitch(SceneType::GameScene);
    else host::Engine::Get().LoadSceneAsync("_Scenes/GameScene");
    return true;
}

void InitGame::OnFrame() {
    if (startupFailed) return;
    // Pending writes are flushed in the frame that reports the loss, because the game may not get
    // another one.
    if (host::Engine::Get().input().focusLost) ApplicationController::ProcessFocusLost();
    // While a tutorial is showing, Escape sends no message, so it cannot close a screen under the
    // guide.
    if (host::Engine::Get().input().KeyDown(host::Key::Escape) && !GlobalVariables::ShowingTutorial)
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PressEsc);
    UpdateBankTimeText();
    UpdateComboTimeText();
}

void InitGame::OnAppPause(bool paused) {
    // The castle and level scenes forward pauses themselves; on the title (or closing the window
    // there) the record is saved as well, so nothing is lost.
    if (startupFailed || !UserDataManager::Instance().HasRecord()) return;
    // This object lives on in later scenes, so the name test keeps a pause there from being
    // handled twice.
    if (host::Engine::Get().activeScene().name() == "LogoScene") ApplicationController::ProcessApplicationPause(paused);
}

}  // namespace fh
