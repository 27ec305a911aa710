/*
 * Registers the behaviour and, on start, hands its object to KeepAcrossScenes.
 */
#include "core/scene/DontDestroy.h"

#include "host/engine.h"
#include "host/templates.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(DontDestroy);
void DontDestroy::OnStart() { host::Engine::Get().KeepAcrossScenes(object()); }
}  // namespace fh
