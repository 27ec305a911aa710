#pragma once
// A press area of its own on a part of a castle item (a mirror's frame, say): its presses and
// releases are the item's. Setting: "parentItem", the item's path in the scene; without it, the
// nearest item above.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"
#include "host/press_area.h"

namespace fh {

class ItemAnim;

class ItemChange : public host::Behaviour, public host::PressAreaReceiver {
public:
    host::Ref<ItemAnim> parentItem;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnPressAreaDown() override;
    void OnPressAreaUp() override;

private:
    std::string parentItemPath_;
};

}  // namespace fh
