/*
 * Carries one build part from the cutscene player to a castle item and the item's end report back.
 * StartItemAnimAction copies the part into currItemAniData, and BuildRoutine reads it a frame
 * later, finds the item and starts its effect. FinishStep then reports plotStep to PlotManager.
 * The table loaded in OnWake serves GetItemNameWithID and plays no part in the build path.
 */
#include "cutscene/PlotItemAniManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/RoomManager.h"
#include "core/config/ContentPath.h"
#include "core/config/TableRows.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotManager.h"
#include "host/resources.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PlotItemAniManager);

std::vector<ItemAniConfigData> PlotItemAniManager::ParseConfig(const nlohmann::json& root, const std::string& source) {
    std::vector<TableRow> table;
    std::vector<ItemAniConfigData> rows;
    if (!TableRowsOf(root, source, table)) return rows;
    for (const auto& [r, where] : table) {
        ItemAniConfigData row;
        ReadRowString(*r, "Key", row.Key, where);
        ReadRowInt(*r, "RoomID", row.RoomID, where);
        ReadRowInt(*r, "ItemID", row.ItemID, where);
        // Step stays unset when the column is absent; line breaks inside the text are dropped.
        if (r->contains("Step")) {
            std::string step;
            ReadRowString(*r, "Step", step, where);
            std::erase(step, '\n');
            row.Step = step;
        }
        ReadRowFloat(*r, "DelayTime", row.DelayTime, where);
        ReadRowString(*r, "ImageName", row.ImageName, where);
        rows.push_back(std::move(row));
    }
    return rows;
}

void PlotItemAniManager::OnWake() {
    SceneSingleton::OnWake();
    // Cleared first, so waking without the file leaves an empty table, not old rows.
    itemAniConfig.clear();
    if (!host::Resources::Exists(kConfigPath)) return;
    if (auto doc = host::Resources::LoadJson(kConfigPath)) itemAniConfig = ParseConfig(*doc, ContentPath(kConfigPath));
}

void PlotItemAniManager::StartItemAnimAction(const CDBuildConfig& part, int step) {
    plotStep = step;
    // Starting from a fresh record leaves Step unset for a whole build; otherwise the stage of the
    // previous part would carry over.
    currItemAniData = ItemAniConfigData{};
    currItemAniData.RoomID = part.roomID;
    currItemAniData.ItemID = part.itemID;
    currItemAniData.DelayTime = part.delayTime;
    // Stages count from 1 in the part and from 0 in the item: stageID 3 becomes "2", and 0 means
    // the whole effect.
    if (part.stageID > 0) currItemAniData.Step = std::to_string(part.stageID - 1);
    StartRoutine(BuildRoutine());
}

host::Routine PlotItemAniManager::BuildRoutine() {
    co_await host::NextFrame();
    // Until this line a finished handler still ignores reports, so a late one from the previous
    // build is not taken for this one.
    isStepFinished = false;
    const int room = currItemAniData.RoomID, itemIndex = currItemAniData.ItemID;
    RoomManager* roomManager = CastleManager::Instance() ? CastleManager::Instance()->GetRoom(room) : nullptr;
    ItemAnim* item = roomManager ? roomManager->GetItem(itemIndex) : nullptr;
    DebugUtils::Log(DebugType::Plot, "###StartItemAnim  RoomID: " + std::to_string(room) + " ItemID: " + std::to_string(itemIndex));
    if (!item) {
        // Works only because the step was opened above. Without this report the player would wait
        // on the missing item for ever.
        FinishStep();
        co_return;
    }
    currItemAnim = item->ref<ItemAnim>();
    const auto& step = currItemAniData.Step;
    if (step && !step->empty()) {
        // The stage is the whole number before the first ".".
        const std::string head = step->substr(0, step->find('.'));
        int stage = 0;
        try {
            // "2" has no dot and is kept whole, while "2.5" is cut to "2". stoi throws on text
            // without a leading number and on values beyond int; both cases play stage 0.
            stage = std::stoi(head);
        } catch (const std::exception&) {
            stage = 0;
        }
        item->PlayStageEffect(stage, currItemAniData.DelayTime);
    } else {
        item->PlayEffect(currItemAniData.DelayTime);
    }
    co_return;
}

// The flag closes before the report goes out, so each opened step is reported once. plotStep lets
// the player discard a report for a step it has left.
void PlotItemAniManager::FinishStep() {
    if (isStepFinished) return;
    isStepFinished = true;
    if (auto* plot = PlotManager::Instance()) plot->FinishOneCondition(plotStep);
}

// Works on this handler's own condition list, not the player's. A null or unknown object is not
// hidden but still counts as a report.
void PlotItemAniManager::FinishOneCondition(host::Object* effectGo) {
    if (effectGo && std::any_of(effectTransform.begin(), effectTransform.end(),
                                [effectGo](const host::Ref<host::Object>& e) { return e.get() == effectGo; }))
        effectGo->SetActive(false);
    if (isAnimStepFinish) return;
    auto open = std::find(stepFinishCondition.begin(), stepFinishCondition.end(), false);
    if (open != stepFinishCondition.end()) *open = true;
    // {true, false, false} becomes {true, true, false} and stays open; the next call finishes it.
    // An empty list counts as finished at the first call.
    isAnimStepFinish = std::all_of(stepFinishCondition.begin(), stepFinishCondition.end(), [](bool b) { return b; });
}

std::string PlotItemAniManager::GetItemNameWithID(int roomID, int itemID) const {
    for (const auto& row : itemAniConfig)
        if (row.RoomID == roomID && row.ItemID == itemID) return row.ImageName;
    return "";
}

}  // namespace fh
