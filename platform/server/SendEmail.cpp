/*
 * Asks the engine's backend to save a screenshot under one fixed name in the data folder, and logs
 * a warning with the path when that fails.
 */
#include "platform/server/SendEmail.h"

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/platform.h"

namespace fh {

void SendEmail::SendEmails(const std::string&) {
    DebugUtils::Log(DebugType::Other, "Capture Screenshot");
    // The backend is reached through the engine, so without a running engine only the first log
    // line happens.
    if (!host::Engine::Running()) return;
    const std::string path = host::DataFolder::File(FileName);
    if (!host::Engine::Get().backend().SaveScreenshot(path))
        DebugUtils::LogWarning(DebugType::Other, "Capture Screenshot failed: " + path);
}

}  // namespace fh
