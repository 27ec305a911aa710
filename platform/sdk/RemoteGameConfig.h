#pragma once
// Switches the SDK's configuration text can set. Nothing in the game reads them yet; they are
// filled once after start and kept for the whole run.
#include <cstdint>
#include <string_view>

#include "host/object.h"
#include "host/routine.h"
#include "host/ref.h"

namespace fh {

class RemoteGameConfig final : public host::Behaviour {
public:
    // The one set of switches; a second component destroys its own object.
    static inline host::Ref<RemoteGameConfig> Instance;

    bool BONUS = false;
    std::int32_t PACK = 70;
    bool BANNER = false;
    bool No_Ads = false;
    bool Show_Ad = false;

    void OnWake() override;
    void OnStart() override;
    // Asks the SDK for its configuration a moment after start.
    host::Routine FetchConfig();

    // Fills the switches from a JSON object text; members that are absent keep their switch, an
    // empty or unreadable text changes nothing.
    void OnGetConfig(std::string_view config);
    // For the controller's init-success event: reads the text once, then unsubscribes.
    void OnInitSuccess(std::string_view config);

private:
    bool initHandled_ = false;
};

}  // namespace fh
