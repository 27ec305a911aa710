#pragma once
// Building the castle's items as the story does, on the running castle scene: each build is one
// build part of a cutscene played through the cutscene's build handler, and a picker that opens is
// answered by clicking a style icon and Confirm. Shared by the castle's tour test and the program
// that photographs the rooms.
#include <memory>
#include <string>
#include <vector>

#include "castle/items/ItemAnim.h"
#include "castle/items/ItemStageAnim.h"
#include "castle/items/Item_Select_GroupWIthStage.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/RoomManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "cutscene/CDAction.h"
#include "cutscene/PlotManager.h"
#include "host/engine.h"
#include "host/ui_input.h"

namespace castle_tour {

inline constexpr const char* kPanel = "UI/CastleSceneUI/SelectItemUI/";
inline int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

struct Place {
    int room, item;
    std::string path;
};

// Every item of every room, in list order.
inline std::vector<Place> Places() {
    std::vector<Place> out;
    fh::CastleManager* castle = fh::CastleManager::Instance();
    if (!castle) return out;
    for (int r = 0; r < static_cast<int>(castle->rooms.size()); ++r)
        for (int i = 0; i < static_cast<int>(castle->GetRoom(r)->items.size()); ++i)
            if (fh::ItemAnim* item = castle->GetItem(r, i)) out.push_back({r, i, item->object().Path()});
    return out;
}

inline fh::ItemAnim* ItemAt(const Place& p) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    return castle ? castle->GetItem(p.room, p.item) : nullptr;
}

// The build parts the story makes of an item: stage 0 for a whole build, else its stages from 1
// (the Banquet table: whole, then its second stage).
inline std::vector<int> Stages(fh::ItemAnim& item) {
    if (auto* staged = dynamic_cast<fh::ItemStageAnim*>(&item)) {
        std::vector<int> out;
        for (std::size_t s = 1; s < staged->imageArray.size(); ++s) out.push_back(static_cast<int>(s));
        return out;
    }
    if (dynamic_cast<fh::Item_Select_GroupWIthStage*>(&item)) return {0, 2};
    return {0};
}

// One build part played to its report (at most 30 s of game time); a picker that opens gets
// `style`. An empty answer is success, else what went wrong.
inline std::string Build(const Place& p, int stage, int style) {
    host::Engine& e = host::Engine::Get();
    if (auto* dialogs = fh::DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
    auto action = std::make_shared<fh::CDAction>();
    action->buildConfig.isSet = true;
    action->buildConfig.roomID = p.room;
    action->buildConfig.itemID = p.item;
    action->buildConfig.stageID = stage;
    auto task = std::make_shared<fh::Task>();
    task->actions.push_back(action);
    fh::PlotManager::Instance()->StartNewPlot(task);
    fh::CastleSceneUIManager* bar = fh::CastleSceneUIManager::Instance();
    bool picked = false;
    for (int f = 0; f < Frames(30); ++f) {
        e.Step();
        if (fh::PlotManager::isPlotFinish) {
            // The pieces' last effects play on after the report: the next build waits for them,
            // as the next cutscene of the story would.
            e.Step(Frames(3));
            return {};
        }
        if (!picked && bar && bar->GetSelectItemUIStatu()) {
            picked = true;
            const std::string icon = std::string(kPanel) + "Style" + std::to_string(style) + "/Icon";
            if (!host::ClickPath(icon)) return "no " + icon;
            e.Step();
            if (!host::ClickPath(std::string(kPanel) + "Confirm")) return "no Confirm on the picker";
        }
    }
    return "the build of stage " + std::to_string(stage) + " did not report within 30 s" + (picked ? " (style picked)" : "");
}

}  // namespace castle_tour
