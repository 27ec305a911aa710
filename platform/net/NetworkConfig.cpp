/*
 * Fills the static server addresses from an optional JSON file. One table links each JSON member
 * to its string, and both Load and ResetForTests walk it. Load checks members one by one, so a bad
 * one does not stop the others, and it clears nothing first: a member absent from the file keeps
 * its current value.
 */
#include "platform/net/NetworkConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/platform.h"
#include "host/resources.h"

namespace fh {

namespace {

struct AddressField {
    const char* name;
    std::string* field;
};

// A new address needs a row here, or it is neither loaded nor reset. The text is the exact JSON
// key, so changing its spelling makes existing files lose that setting.
const AddressField kAddresses[] = {
    {"SaveAllDataAddress", &NetworkConfig::SaveAllDataAddress},
    {"SubmitScoreAddress", &NetworkConfig::SubmitScoreAddress},
    {"GetDataAddress", &NetworkConfig::GetDataAddress},
    {"GetRankList", &NetworkConfig::GetRankList},
    {"GetVersionURL", &NetworkConfig::GetVersionURL},
    {"AnalyticsMoneySpendAddress", &NetworkConfig::AnalyticsMoneySpendAddress},
    {"AnalyticsDataAddress", &NetworkConfig::AnalyticsDataAddress},
    {"AnalyticsCastltNameDataAddress", &NetworkConfig::AnalyticsCastltNameDataAddress},
    {"AnalyticsCatNameDataAddress", &NetworkConfig::AnalyticsCatNameDataAddress},
    {"GetAdWeightURL", &NetworkConfig::GetAdWeightURL},
    {"ShareLinkURL_IOS", &NetworkConfig::ShareLinkURL_IOS},
    {"bugUrl", &NetworkConfig::bugUrl},
    {"bugUrl_A", &NetworkConfig::bugUrl_A},
    {"bugUrl_I", &NetworkConfig::bugUrl_I},
    {"errorLogHost", &NetworkConfig::errorLogHost},
    {"TimeServerAddress", &NetworkConfig::TimeServerAddress},
};

}  // namespace

std::string NetworkConfig::ErrorLogAddress() {
    if (errorLogHost.empty()) return {};
    return "http://" + errorLogHost + ":" + std::to_string(errorLogPort) + ErrorLogPath;
}

void NetworkConfig::ResetForTests() {
    // Clearing restores the default only because every string in the table starts empty; one with
    // a non-empty default would need its own line.
    for (const auto& a : kAddresses) a.field->clear();
    errorLogPort = 8000;
    isSuccessfulGetDataFromService = false;
}

void NetworkConfig::Load() {
    const std::string path = host::DataFolder::File(SettingsFile);
    const std::optional<std::string> text = host::ReadFile(path);
    if (!text) return;
    // With exceptions turned off, malformed text gives a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        DebugUtils::ContentError(path, "not a JSON object; no server address is configured");
        return;
    }
    for (const auto& a : kAddresses) {
        auto it = j.find(a.name);
        if (it == j.end()) continue;
        if (!it->is_string()) {
            DebugUtils::ContentError(path, std::string(a.name) + ": not a text; left empty");
            continue;
        }
        *a.field = it->get<std::string>();
    }
    if (auto it = j.find("errorLogPort"); it != j.end()) {
        // The type test has to come first, because get would throw on a text member. Reading as
        // long long keeps a large number such as 4294967297 from wrapping to 1 and passing as a
        // port.
        if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 65535)
            DebugUtils::ContentError(path, "errorLogPort: not a port number (1..65535); 8000 is used");
        else
            errorLogPort = it->get<int>();
    }
}

}  // namespace fh
