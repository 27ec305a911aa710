#pragma once
// The build step of a cutscene's selectable item: it waits, when the item's camera mode asks for
// it, until the castle camera has brought the item into view, opens the style picker on the item
// through the interface bar, waits for the player's confirm and then tells the item that the
// choice is made (FinishBuild), upon which the item plays its build. One per castle scene.
//
// It also reads the older build table "Config/Plot/BuildConfig" (rows ID, ItemID, CameraPositon,
// CameraMoveTime), which only GetAnimItemInfo looks at.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"

namespace fh {

class ItemAnim;

struct BuildConfigData {
    int ID = 0;
    int ItemID = 0;
    std::string CameraPositon;
    std::string CameraMoveTime;
};

struct BuildConfigDataList {
    std::vector<BuildConfigData> data;
};

class BuildManager final : public SceneSingleton<BuildManager> {
public:
    static constexpr const char* kConfigPath = "Config/Plot/BuildConfig";

    std::vector<BuildConfigData> buildConfig;
    BuildConfigData currBuildData;  // nothing sets it
    host::Ref<ItemAnim> currItemSelect;
    bool isStepFinished = true;       // no build step runs
    bool isCameraMoveFinish = false;  // the camera part of the running step is done
    bool isSelectStepFinish = false;  // the player has confirmed a style

    // The instance, idle, with the table read.
    void OnWake() override;

    // A build step for the item on `tempTransform`. Camera modes 0 and 2 open the picker at once;
    // any other first moves the camera to the item over its cameraMoveTime.
    void StartBuild(host::Object& tempTransform);
    // The castle camera's build move has ended; counts only while a step runs.
    void MoveFinish();
    // The picker's confirm; counts only while a step runs (a restyle calls it too).
    void SelectFinish();
    // Ends the running step: the item hears FinishBuild once.
    void FinishStep();
    // The ItemID of the last row whose ID is the number in `itemAniID`; -1 when there is none.
    int GetAnimItemInfo(const std::string& itemAniID) const;

    static BuildConfigDataList ParseConfig(const nlohmann::json& root, const std::string& source);

private:
    host::Routine BuildRoutine();
};

}  // namespace fh
