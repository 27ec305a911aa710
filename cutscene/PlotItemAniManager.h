#pragma once
// The cutscene's build handler: it finds the castle item a build part names and asks it to play its
// build effect (or one stage of it) after the part's delay, and passes the item's first report of
// the end on to the cutscene player. It also keeps the item animation table, where the style names
// of every item are. The cutscene work grows it (the legacy step table and animations).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/scene/SceneSingleton.h"
#include "cutscene/CDAction.h"

namespace fh {

class ItemAnim;

// A row of "Config/Plot/ItemAniConfig".
struct ItemAniConfigData {
    std::string Key;
    int RoomID = 0;  // 0-based
    int ItemID = 0;  // 0-based
    std::optional<std::string> Step;  // a build part's stage as text; none: the whole effect
    float DelayTime = 0;
    std::string ImageName;  // three language keys of the style names, joined by ';'
};

class PlotItemAniManager final : public SceneSingleton<PlotItemAniManager> {
public:
    static constexpr const char* kConfigPath = "Config/Plot/ItemAniConfig";

    int plotStep = 0;
    bool isStepFinished = true;
    ItemAniConfigData currItemAniData;
    host::Ref<ItemAnim> currItemAnim;
    std::vector<ItemAniConfigData> itemAniConfig;
    std::vector<bool> stepFinishCondition;
    bool isAnimStepFinish = false;
    std::vector<host::Ref<host::Object>> effectTransform;

    // Reads the table (when it is there).
    void OnWake() override;

    // Remembers the step and, one frame later, has the item play (or reports at once without one).
    void StartItemAnimAction(const CDBuildConfig& part, int step);
    // The item's build is done: the first call after a start reports the step to the player.
    void FinishStep();
    // Hides one of the handler's effect objects, then marks the first open sub-condition.
    void FinishOneCondition(host::Object* effectGo);
    // The style-name keys of the first row for those 0-based positions; "" without one.
    std::string GetItemNameWithID(int roomID, int itemID) const;

    // The table's rows; members that do not read are reported with the row's place.
    static std::vector<ItemAniConfigData> ParseConfig(const nlohmann::json& root, const std::string& source);

private:
    host::Routine BuildRoutine();
};

}  // namespace fh
