#pragma once
// The progress ring of a long press on a castle item: a filled interface image whose fill shows how
// far the press is towards opening the style picker. Made from "Prefabs/UI/SelectItemLoading" for
// each long press. Setting: "progressImage", the path of the filled image below it ("" : its own).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace host {
class UiImage;
}

namespace fh {

class SelectItemLoading : public host::Behaviour {
public:
    static constexpr const char* kTemplatePath = "Prefabs/UI/SelectItemLoading";

    host::Ref<host::UiImage> progressImage;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;  // the fill starts empty
    // Shows the ring with `percent` (0..1) of it filled.
    void Enter(float percent);

private:
    std::string progressImagePath_;
};

}  // namespace fh
