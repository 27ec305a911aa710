#pragma once
// The castle's older interface panel, kept with the scene: a star button that opens its task panel
// and, there, a button that plays the first cutscene. It hides itself when it wakes and shows only
// through ShowUI, which nothing calls.
//
// Template setting: "TaskPanel" (a path below the panel).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class CastleSceneMainUI final : public SceneSingleton<CastleSceneMainUI, BaseUIManager> {
public:
    host::Ref<host::Object> TaskPanel;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;

    void ShowUI() override;
    void StarBtnClick();
    void DoTaskBtnClick();

private:
    std::string taskPanelPath_;
};

}  // namespace fh
