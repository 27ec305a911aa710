/*
 * Shows a hint and a moving bar while the castle scene loads. OnStart resolves both widgets, then
 * starts a routine that copies the load's progress to the bar once per frame. A missing widget is
 * reported but does not stop the load.
 */
#include "core/scene/ReloadCastleScene.h"

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageKeys.h"
#include "core/scene/SceneTransManager.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ReloadCastleScene);

void ReloadCastleScene::Configure(const nlohmann::json& s) {
    loadingTextPath_ = host::SettingOr(s, "loadingText", loadingTextPath_);
    loadingBarPath_ = host::SettingOr(s, "loadingBar", loadingBarPath_);
}

void ReloadCastleScene::Bind() {
    auto& engine = host::Engine::Get();
    host::Object* text = loadingTextPath_.empty() ? nullptr : engine.Find(loadingTextPath_);
    if (auto* l = text ? text->Get<LocalizationText>() : nullptr)
        loadingText = l->ref<LocalizationText>();
    else
        DebugUtils::ContentError("_Scenes/LoadingScene", "no loading hint at \"" + loadingTextPath_ + "\"");
    host::Object* bar = loadingBarPath_.empty() ? nullptr : engine.Find(loadingBarPath_);
    if (auto* s = bar ? bar->Get<host::Slider>() : nullptr)
        loadingBar = s->ref<host::Slider>();
    else
        DebugUtils::ContentError("_Scenes/LoadingScene", "no loading bar at \"" + loadingBarPath_ + "\"");
}

void ReloadCastleScene::SetBar(float value) {
    if (loadingBar) loadingBar->SetValue(value);
}

void ReloadCastleScene::OnStart() {
    Bind();
    SetBar(0.1f);
    // The upper bound of Range is exclusive, hence the + 1: with three texts the call is Range(1,
    // 4) and the hint is 1, 2 or 3.
    int hint = host::Engine::Get().rng().Range(1, LanguageKeys::MainLoadingTextCount + 1);
    if (loadingText) loadingText->SetKeyString(LanguageKeys::MainLoadingText(hint));
    StartRoutine(LoadCastle());
}

host::Routine ReloadCastleScene::LoadCastle() {
    // Zeroed before the load is requested, so the castle does not start with the old combo count.
    GlobalVariables::SetComboNum(0);
    asyncMainScene = host::Engine::Get().LoadSceneAsync(SceneTransManager::ScenePath(SceneType::CastleScene));
    auto load = asyncMainScene;
    while (!load->isDone) {
        // The offset matches the 0.1 set at start, so the bar does not drop back when loading
        // begins; progress 0.5 shows as 0.6.
        SetBar(load->progress + 0.1f);
        co_await host::NextFrame();
    }
}

}  // namespace fh
