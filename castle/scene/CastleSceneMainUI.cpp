/*
 * Wires an older panel with two buttons: the star button opens TaskPanel, and the button inside it
 * closes that panel and starts plot 0. OnWake finds TaskPanel and deactivates the whole panel, and
 * OnStart connects the clicks.
 */
#include "castle/scene/CastleSceneMainUI.h"

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotManager.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CastleSceneMainUI);

void CastleSceneMainUI::Configure(const nlohmann::json& s) {
    taskPanelPath_ = host::SettingOr(s, "TaskPanel", taskPanelPath_);
}

void CastleSceneMainUI::OnWake() {
    if (host::Object* o = SettingObject(*this, "TaskPanel", taskPanelPath_)) TaskPanel = o->ref();
    SceneSingleton::OnWake();  // under "UI", scale 1, at (0, 0, 1)
    object().SetActive(false);
}

void CastleSceneMainUI::OnStart() {
    BaseUIManager::OnStart();
    OnClick(object().Find("StarBtn"), *this, [this] { StarBtnClick(); });
    // Without a TaskPanel there is no inner button to connect, and both click handlers leave the
    // panel alone.
    if (TaskPanel) OnClick(TaskPanel->Find("DoTaskBtn"), *this, [this] { DoTaskBtnClick(); });
}

void CastleSceneMainUI::ShowUI() {
    DebugUtils::Log(DebugType::Other, "CastleScene ShowUI");
    PlaceUnderInterfaceRoot();
}

void CastleSceneMainUI::StarBtnClick() {
    if (TaskPanel) TaskPanel->SetActive(true);
}

void CastleSceneMainUI::DoTaskBtnClick() {
    if (TaskPanel) TaskPanel->SetActive(false);
    // The panel has closed by now; with no PlotManager the click does nothing more.
    if (auto* plot = PlotManager::Instance()) plot->StartPlot(0);
}

}  // namespace fh
