/*
 * Defines the vocabulary of the SDK wire: how ad positions are written, which static calls exist
 * with which argument types, and which getters a pay point object has. A call is described by its
 * method name and the variant alternatives of its arguments, and FindWireSignature matches that
 * description against the table. The tables are built on first use and stay unchanged, so
 * references and pointers into them remain valid. PayPoint is also turned into JSON text here.
 */
#include "platform/sdk/SdkBridge.h"

#include <array>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

namespace fh {

namespace {

// The one source for lookups by name, by value and by member. A new enum member needs a row here
// and a larger count; a count larger than the rows would add zero-filled entries, which read as
// Top with an empty name.
constexpr std::array<std::pair<AdPosition, std::string_view>, 12> kPositionNames{{
    {AdPosition::NONE, "NONE"},
    {AdPosition::Top, "TOP"},
    {AdPosition::Bottom, "BOTTOM"},
    {AdPosition::TopLeft, "TOPLEFT"},
    {AdPosition::TopRight, "TOPRIGHT"},
    {AdPosition::BottomLeft, "BOTTOMLEFT"},
    {AdPosition::BottomRight, "BOTTOMRIGHT"},
    {AdPosition::Center, "CENTER"},
    {AdPosition::LeftCenter, "LEFTCENTER"},
    {AdPosition::RightCenter, "RIGHTCENTER"},
    {AdPosition::TopCenter, "TOPCENTER"},
    {AdPosition::BottomCenter, "BOTTOMCENTER"},
}};

}  // namespace

// The enum's own numbers are the wire values, so NONE goes out as -1 and LeftCenter as 7.
// Renumbering the enum changes what the SDK receives.
int32_t AdPositionWireValue(AdPosition position) { return static_cast<int32_t>(position); }

std::string AdPositionWireName(AdPosition position) {
    for (const auto& [p, name] : kPositionNames)
        if (p == position) return std::string(name);
    return "NONE";  // a value outside the enum places nothing
}

// The match is exact and case-sensitive: "TOP" gives Top, while "Top" gives nothing.
std::optional<AdPosition> AdPositionFromWireName(std::string_view name) {
    for (const auto& [p, n] : kPositionNames)
        if (n == name) return p;
    return std::nullopt;
}

// Searches the table instead of casting, so a number without a member is refused: 6 gives Center,
// 11 gives nothing.
std::optional<AdPosition> AdPositionFromWireValue(int32_t value) {
    for (const auto& entry : kPositionNames)
        if (static_cast<int32_t>(entry.first) == value) return entry.first;
    return std::nullopt;
}

// The variant index is used directly as the type, which holds only while WireType lists its
// members in the order of WireArg's alternatives. An int32_t argument has index 2, which is
// WireType::Int.
WireType WireTypeOf(const WireArg& arg) { return static_cast<WireType>(arg.index()); }

std::string_view WireTypeName(WireType type) {
    switch (type) {
        case WireType::Activity: return "activity";
        case WireType::String: return "String";
        case WireType::Int: return "int";
        case WireType::Float: return "float";
        case WireType::AdPositionEnum: return "AdPosition";
        case WireType::PayListener: return "OnPayListener";
        case WireType::ExcodeListener: return "OnExcodeListener";
        case WireType::ExitListener: return "OnExitListener";
        case WireType::LoginListener: return "OnLoginListener";
        case WireType::AdListener: return "OnAdListener";
    }
    // Reached only by a value outside the enum, since each member has a case above.
    return "?";
}

const std::vector<WireSignature>& SdkWireTable() {
    using T = WireType;
    using R = WireResult;
    // Built once, on the first call, and safely so under threads, as the language guarantees for
    // local statics. Overloads such as excode and showBannerAd take one row per argument list.
    // Note that getAppVersionCode answers with a String, so its caller has to parse the number.
    static const std::vector<WireSignature> table{
        {"init", {T::Activity}, R::None},
        {"showToast", {T::Activity, T::String, T::Int}, R::None},
        {"getConfig", {}, R::String},
        {"getAppInfo", {T::String, T::String}, R::String},
        {"onMoreGame", {T::Activity}, R::None},
        {"getChannel", {}, R::String},
        {"getAppName", {}, R::String},
        {"getPackageName", {}, R::String},
        {"getAppVersionName", {}, R::String},
        {"getAppVersionCode", {}, R::String},
        {"logEvent", {T::String, T::String}, R::None},
        {"pay", {T::Activity, T::String, T::String, T::String, T::Int, T::PayListener}, R::None},
        {"check_pay", {T::Activity, T::String, T::String, T::PayListener}, R::None},
        {"onExit", {T::Activity, T::ExitListener}, R::None},
        {"login", {T::Activity, T::LoginListener}, R::None},
        {"logout", {T::Activity, T::LoginListener}, R::None},
        {"loadUserData", {T::Activity, T::LoginListener}, R::None},
        {"updateUserData", {T::Activity, T::String, T::LoginListener}, R::None},
        {"excode", {T::Activity, T::ExcodeListener}, R::None},
        {"excode", {T::Activity, T::String, T::ExcodeListener}, R::None},
        {"getPayPoint", {T::String}, R::Object},
        {"getPayPoints", {}, R::ObjectArray},
        {"openTerms", {T::Activity}, R::None},
        {"openPrivacy", {T::Activity}, R::None},
        {"showFloatAd", {T::Activity, T::Int}, R::None},
        {"hideFloatAd", {T::Activity}, R::None},
        {"isStartFromGameCenter", {}, R::Boolean},
        {"startFromGameCenter", {T::Activity}, R::None},
        // ads
        {"loadBannerAd", {T::Activity, T::AdPositionEnum, T::AdListener}, R::None},
        {"showBannerAd", {T::Activity}, R::None},
        {"showBannerAd", {T::Activity, T::AdPositionEnum}, R::None},
        {"hideBannerAd", {T::Activity}, R::None},
        {"destroyBannerAd", {T::Activity}, R::None},
        {"isBannerAdLoaded", {T::Activity}, R::Boolean},
        {"loadFullScreenAd", {T::Activity, T::AdListener}, R::None},
        {"isFullScreenAdLoaded", {T::Activity}, R::Boolean},
        {"showFullScreenAd", {T::Activity}, R::None},
        {"destroyFullScreenAd", {T::Activity}, R::None},
        {"loadInterstitialAd", {T::Activity, T::AdListener}, R::None},
        {"isInterstitialAdLoaded", {T::Activity}, R::Boolean},
        {"showInterstitialAd", {T::Activity}, R::None},
        {"destroyInterstitialAd", {T::Activity}, R::None},
        {"loadRewardVideoAd", {T::Activity, T::AdListener}, R::None},
        {"isRewardVideoAdLoaded", {T::Activity}, R::Boolean},
        {"showRewardVideoAd", {T::Activity}, R::None},
        {"destroyRewardVideoAd", {T::Activity}, R::None},
    };
    return table;
}

// Tells overloads apart by argument count and types. "excode" with an activity and a listener
// finds the two-argument row; with a text between them it finds the three-argument row. A null
// listener still matches, because the type comes from the variant alternative and not from the
// pointer. The returned pointer refers into the static table and must not be deleted.
const WireSignature* FindWireSignature(std::string_view method, const std::vector<WireArg>& args) {
    for (const auto& row : SdkWireTable()) {
        if (row.method != method || row.args.size() != args.size()) continue;
        bool same = true;
        // The sizes were found equal above, so row.args[i] is in range; the loop stops at the
        // first mismatch.
        for (size_t i = 0; i < args.size() && same; ++i) same = WireTypeOf(args[i]) == row.args[i];
        if (same) return &row;
    }
    return nullptr;
}

const std::vector<WireGetter>& PayPointGetters() {
    using R = WireResult;
    // SdkBridgeCalls::ReadPayPoint calls these names in the same order and expects these result
    // types, so a change here has to be made there as well.
    static const std::vector<WireGetter> getters{
        {"getId", R::Int},
        {"getCode", R::String},
        {"getName", R::String},
        {"getPrice", R::Int},
        {"getLocalizedPrice", R::Float},
        {"getLocalizedPriceString", R::String},
        {"getIsoCurrencyCode", R::String},
        {"getDesc", R::String},
        {"getLocalizedName", R::String},
        {"getLocalizedDesc", R::String},
    };
    return getters;
}

std::string PayPoint::ToJsonString() const {
    // The shortest text that reads back as the same float, so 6 is "6" and 5.99 is "5.99".
    char buf[32];
    // The value must stay a float here: widened to double, 5.99 would be written with a long tail,
    // as 5.98999977 and so on.
    const auto res = std::to_chars(buf, buf + sizeof buf, localizedPrice);
    // If the conversion failed the range is empty, and so is the price text.
    const std::string priceString(buf, res.ec == std::errc() ? res.ptr : buf);
    // The ordered variant keeps members in insertion order; the plain json type would sort them by
    // key.
    nlohmann::ordered_json j;
    j["id"] = id;
    j["code"] = code.value_or("");
    j["name"] = name.value_or("");
    j["price"] = price;
    // This is the number in localizedPrice written as text, while localPriceString below is the
    // SDK's own ready-made text.
    j["priceString"] = priceString;
    j["localPriceString"] = localizedPriceString.value_or("");
    j["isoCurrencyCode"] = isoCurrencyCode.value_or("");
    j["desc"] = desc.value_or("");
    j["localizedName"] = localizedName.value_or("");
    j["localizedDesc"] = localizedDesc.value_or("");
    // Store texts are outside input: a broken sequence must not throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace fh
