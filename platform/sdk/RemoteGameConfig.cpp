/*
 * Keeps one set of remote switches alive across scenes and fills it from the SDK's JSON text.
 * OnWake claims the shared Instance, OnStart lets only that owner start FetchConfig, and the
 * routine waits briefly before passing the text to OnGetConfig. OnInitSuccess feeds the same
 * parser, but acts on its first call alone.
 */
#include "platform/sdk/RemoteGameConfig.h"

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "host/engine.h"
#include "host/routine.h"
#include "host/templates.h"
#include "platform/sdk/SdkProxyController.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(RemoteGameConfig);

namespace {

// A member as an integer: numbers are cut to whole values inside the 32-bit range, anything else is 0.
std::int32_t IntegerValue(const nlohmann::json& v) {
    // True for signed and unsigned storage alike, so the unsigned case is split off first. Read as
    // signed, a value above the 64-bit signed range would turn negative and switch a flag off.
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            // For example, 3000000000 becomes 2147483647.
            return u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                       ? std::numeric_limits<std::int32_t>::max()
                       : static_cast<std::int32_t>(u);
        }
        auto i = v.get<std::int64_t>();
        if (i > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
        if (i < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // NaN would pass both range tests below, and casting it to an integer is undefined.
        if (!std::isfinite(d)) return 0;
        // The limits are tested before the cast because casting an out-of-range double is
        // undefined too. Inside the range the fraction is dropped: 70.9 gives 70, and 0.5 gives 0,
        // which leaves a switch off.
        if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
        if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(d);
    }
    // JSON booleans are not numbers here, so {"bonus": true} reads as 0 and sets BONUS to false;
    // the text has to send 1.
    return 0;
}

}  // namespace

void RemoteGameConfig::OnWake() {
    // A second component leaves before touching Instance, so the first one stays the owner.
    if (Instance && Instance.get() != this) {
        host::Engine::Get().Destroy(object());
        return;
    }
    Instance = ref<RemoteGameConfig>();
    BONUS = false;
    PACK = 70;
    BANNER = false;
    host::Engine::Get().KeepAcrossScenes(object());
}

void RemoteGameConfig::OnStart() {
    // A component that lost in OnWake must not fetch, even if its start still runs.
    if (Instance.get() != this) return;
    // The SDK answers its configuration only a moment after start.
    StartRoutine(FetchConfig());
}

host::Routine RemoteGameConfig::FetchConfig() {
    co_await host::Seconds(0.1);
    OnGetConfig(SdkProxyController::GetConfig());
    co_return;
}

void RemoteGameConfig::OnGetConfig(std::string_view config) {
    if (config.empty()) return;
    const std::string text(config);
    // The false argument turns exceptions off: malformed text yields a discarded value, which the
    // next test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        DebugUtils::Log(DebugType::SDK, "RemoteGameConfig: the configuration text is not a JSON object");
        return;
    }
    // Each member is handled alone. {"pack": 3, "banner": 1} sets PACK to 3 and BANNER to true and
    // leaves the other three as they were.
    if (auto it = j.find("bonus"); it != j.end()) BONUS = IntegerValue(*it) > 0;
    if (auto it = j.find("pack"); it != j.end()) PACK = IntegerValue(*it);
    if (auto it = j.find("banner"); it != j.end()) BANNER = IntegerValue(*it) > 0;
    if (auto it = j.find("no_ads"); it != j.end()) No_Ads = IntegerValue(*it) > 0;
    if (auto it = j.find("show_ad"); it != j.end()) Show_Ad = IntegerValue(*it) > 0;
}

void RemoteGameConfig::OnInitSuccess(std::string_view config) {
    if (initHandled_) return;
    // Set before parsing, so even an empty or unreadable first text uses up the one call.
    // FetchConfig does not look at this flag.
    initHandled_ = true;
    OnGetConfig(config);
}

}  // namespace fh
