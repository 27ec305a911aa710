#pragma once
#include "host/object.h"

namespace fh {
// Keeps its object (as a root) across scene switches, from the moment it starts.
class DontDestroy final : public host::Behaviour {
public:
    void OnStart() override;
};
}  // namespace fh
