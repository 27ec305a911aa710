#pragma once
// The older press indicator of the table-driven items: eight segments, lit up to the press's
// progress. Setting: "showImageArray", the segments' paths below it, in order.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace host {
class UiImage;
}

namespace fh {

class SelectItemImage : public host::Behaviour {
public:
    static constexpr const char* kTemplatePath = "Prefabs/UI/SelectItemImage";

    std::vector<host::Ref<host::UiImage>> showImageArray;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;  // every segment off
    // Shows the indicator: with n = trunc(percent x 8), segment i is on exactly when i <= n.
    void Enter(float percent);

private:
    std::vector<std::string> paths_;
};

}  // namespace fh
