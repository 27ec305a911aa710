#pragma once
// The cell-by-cell sweep of a table-driven tile item: DoEffect puts the item's default tiles back
// and walks its tile map ("R": columns from the left, rows from the bottom; "L": the other way),
// laying a copy of the item's effect template on every default-tile cell, each once the one before
// has said so (StartNextAnim). When every copy has said it is over (FinishOneAni), the copies go,
// the build handler hears of it, and the tiles of the item's style are laid.
//
// The copies' animations reach the manager through animation events, {"function": "StartNextAnim"}
// and {"function": "FinishOneAni"}, received by the TileManagerEvent on the template.
//
// Template setting: "grid", the path of the Grid the cells are placed by (below the manager, else in
// the scene).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/animator.h"
#include "host/object.h"

namespace host {
class Grid;
class Tilemap;
}  // namespace host

namespace fh {

class Item;

class TileManager : public host::Behaviour {
public:
    host::Ref<host::Tilemap> tilemap;
    host::Ref<Item> item;
    bool nextAnimStart = false;
    std::string needChangeName;  // the tile the sweep looks for
    std::vector<bool> animFinishCondition;  // one per copy made
    host::Ref<host::Grid> grid;

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;

    void DoEffect(const std::string& effectDirection, Item& targetItem);
    void StartNextAnim() { nextAnimStart = true; }
    void FinishOneAni();

private:
    host::Routine Sweep(std::string direction);
    void CellEffect(int x, int y);

    std::string gridPath_;
    std::vector<host::Ref<host::Object>> copies_;
};

// On an effect template of a tile sweep: hands its animation's events to the TileManager above it.
class TileManagerEvent : public host::Behaviour, public host::AnimationEventReceiver {
public:
    bool ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument& argument) override;
};

}  // namespace fh
