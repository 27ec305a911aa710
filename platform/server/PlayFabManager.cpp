/*
 * Registers PlayFabManager with the host as a behaviour; nothing else runs here.
 */
#include "platform/server/PlayFabManager.h"

#include "host/templates.h"

namespace fh::Utils {

HOST_REGISTER_BEHAVIOUR(PlayFabManager);

}  // namespace fh::Utils
