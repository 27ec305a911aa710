#pragma once
// A dialog's button in content: names what it does ("close" closes its dialog through the manager).
#include <string>

#include "host/object.h"

namespace fh {

class DialogButton final : public host::Behaviour {
public:
    std::string action = "close";
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

private:
    void Clicked();
};

}  // namespace fh
