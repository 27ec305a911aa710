/*
 * Takes a name from the save record, skips it if it is still the default, and otherwise starts a
 * routine that posts it. Both senders share that routine and differ in the name, the default text
 * and the address.
 */
#include "platform/net/MyServerManager.h"

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/lang/LanguageConfig.h"
#include "host/templates.h"
#include "platform/net/FormPost.h"
#include "platform/net/NetworkConfig.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(MyServerManager);

void MyServerManager::SendCastleNameData() {
    const std::string& name = UserDataManager::Instance().GetService().castleName;
    // The default is looked up in the current language, so a default name saved under another
    // language counts as a chosen one.
    if (name == LanguageConfig::GetString("RenameDlg_CastlesDefaultName")) return;
    StartRoutine(SendNameDataIEnumerator(NamePrefix + name, NetworkConfig::AnalyticsCastltNameDataAddress));
}

void MyServerManager::SendCatNameData() {
    const std::string& name = UserDataManager::Instance().GetService().catName;
    if (name == LanguageConfig::GetString("RenameDlg_CatDefaultName")) return;
    const std::string data = NamePrefix + name;
    DebugUtils::Log(DebugType::Other, data);
    StartRoutine(SendNameDataIEnumerator(data, NetworkConfig::AnalyticsCatNameDataAddress));
}

// The strings are taken by value because the routine outlives the call that starts it; references
// to the caller's temporaries would dangle at the first wait.
host::Routine MyServerManager::SendNameDataIEnumerator(std::string data, std::string address) {
    if (address.empty()) {
        DebugUtils::LogWarning(DebugType::NetWork, "no server address is configured for the name uploads; not sent");
        co_return;
    }
    // The name is player-typed text: it goes into the body only, percent-encoded by the form.
    auto post = FormPost::Start(address, {{"data", data}});
    host::Until reply{[post] { return post->Done(); }};
    co_await reply;
    // Unlike the queued reports, any reply with a status below 400 is enough here; its body is
    // only logged.
    if (post->Ok()) {
        DebugUtils::Log(DebugType::Other, post->Body());
    } else {
        DebugUtils::LogError(DebugType::NetWork, "   |      " + post->Error() + "    Analytics|    ");
        DebugUtils::LogWarning(DebugType::NetWork, "the name upload failed: " + post->Error());
    }
    DebugUtils::Log(DebugType::Other, "SendNameDataIEnumerator success");
}

}  // namespace fh
