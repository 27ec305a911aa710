#pragma once
#include "host/object.h"

namespace fh {
// Keeps its object (as a root) across scene switches.
class DontDestroy final : public host::Behaviour {
public:
    void OnWake() override;
};
}  // namespace fh
