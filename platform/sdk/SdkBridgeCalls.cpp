/*
 * Turns typed requests into wire calls by method name and turns the replies back into plain
 * values. Static calls other than getConfig go through Call, which notes a failure in lastFailure;
 * the typed helpers then replace a missing or wrongly typed reply with a default, so callers see
 * no wire errors. A purchase is also written to the preferences before it is sent, and a wrapping
 * listener removes it when the SDK answers. Argument order and types must match the rows of
 * SdkWireTable.
 */
#include "platform/sdk/SdkBridgeCalls.h"

#include <charconv>
#include <utility>

#include "host/platform.h"

namespace fh {

namespace {

const std::string kPayId(kPendingPayIdKey);
const std::string kPayCode(kPendingPayCodeKey);
const std::string kPayName(kPendingPayNameKey);

// Clears the pending purchase on every answer, then hands the answer on.
class ClearingPayListener final : public OnPayListener {
public:
    // Shares ownership of the game's listener, which may be null; the pending purchase is then
    // still cleared.
    explicit ClearingPayListener(std::shared_ptr<OnPayListener> next) : next(std::move(next)) {}
    void onPaySuccess() override {
        // Clearing comes first, and its lock is released before the handler runs. A handler that
        // starts another purchase would otherwise have its new record wiped afterwards.
        PendingPurchase::Clear();
        if (next) next->onPaySuccess();
    }
    void onPayFailure(int32_t code, const std::string& msg) override {
        PendingPurchase::Clear();
        if (next) next->onPayFailure(code, msg);
    }
    void onPayCanceled() override {
        PendingPurchase::Clear();
        if (next) next->onPayCanceled();
    }

private:
    std::shared_ptr<OnPayListener> next;
};

// Picks one of three method names by ad kind, so LoadAd, IsAdLoaded, ShowAd and DestroyAd can
// share one form. A value outside the enum falls back to the full-screen name.
const char* AdMethod(AdKind kind, const char* fullScreen, const char* interstitial, const char* rewardVideo) {
    switch (kind) {
        case AdKind::FullScreen: return fullScreen;
        case AdKind::Interstitial: return interstitial;
        case AdKind::RewardVideo: return rewardVideo;
    }
    return fullScreen;
}

}  // namespace

std::mutex& PendingPurchase::Lock() {
    // Created on first use, so it is ready even if a purchase is touched during static
    // initialisation.
    static std::mutex m;
    return m;
}

// The three keys are written under one lock, so Read cannot see the id of one purchase with the
// code of another. A new record overwrites the previous one; there is room for a single pending
// purchase.
void PendingPurchase::Record(int32_t payId, const std::string& payCode, const std::string& payName) {
    std::lock_guard guard(Lock());
    host::Prefs::SetInt(kPayId, payId);
    host::Prefs::SetString(kPayCode, payCode);
    host::Prefs::SetString(kPayName, payName);
}

void PendingPurchase::Clear() {
    std::lock_guard guard(Lock());
    // The id key stands for the whole record: when it is absent, nothing is pending and the other
    // two keys are not looked at.
    if (!host::Prefs::HasKey(kPayId)) return;
    host::Prefs::DeleteKey(kPayId);
    host::Prefs::DeleteKey(kPayCode);
    host::Prefs::DeleteKey(kPayName);
}

std::optional<PendingPurchase::Entry> PendingPurchase::Read() {
    std::lock_guard guard(Lock());
    if (!host::Prefs::HasKey(kPayId)) return std::nullopt;
    return Entry{host::Prefs::GetInt(kPayId), host::Prefs::GetString(kPayCode), host::Prefs::GetString(kPayName)};
}

// The single place where lastFailure is set, in the form "method: message". A later success does
// not reset it, so it tells of the latest failure and not of the latest call. The reply is
// returned unchanged.
WireReply SdkBridgeCalls::Call(const std::string& method, const std::vector<WireArg>& args) {
    WireReply reply = bridge.CallStatic(method, args);
    if (const auto* failure = std::get_if<WireFailure>(&reply)) {
        lastFailure = method + ": " + failure->message;
    }
    return reply;
}

// A null reply, a failure and a reply of another type all give nothing; an empty text is still a
// text.
std::optional<std::string> SdkBridgeCalls::CallText(const std::string& method, std::vector<WireArg> args) {
    WireReply reply = Call(method, std::move(args));
    if (const auto* text = std::get_if<std::string>(&reply)) return *text;
    return std::nullopt;
}

// Passes the activity as the sole argument, as the ad "is loaded" rows require. Anything but a
// true reply counts as false.
bool SdkBridgeCalls::CallBool(const std::string& method) {
    WireReply reply = Call(method, {HostActivity{}});
    const auto* value = std::get_if<bool>(&reply);
    return value && *value;
}

void SdkBridgeCalls::Init() { Call("init", {HostActivity{}}); }

void SdkBridgeCalls::ShowToast(const std::string& msg, int32_t duration) {
    Call("showToast", {HostActivity{}, msg, duration});
}

std::string SdkBridgeCalls::GetConfig() {
    // Goes to the bridge directly, so a failure here leaves lastFailure alone. The fallback is an
    // empty JSON object, which callers can parse like a real configuration.
    WireReply reply = bridge.CallStatic("getConfig", {});
    if (const auto* text = std::get_if<std::string>(&reply)) return *text;
    return "{}";
}

std::string SdkBridgeCalls::GetAppInfo(const std::string& k, const std::string& defVal) {
    auto reply = CallText("getAppInfo", {std::string("."), k});
    // An empty answer is treated like a missing one, so the caller gets defVal in both cases.
    if (!reply || reply->empty()) return defVal;
    return *reply;
}

void SdkBridgeCalls::OnMoreGames() { Call("onMoreGame", {HostActivity{}}); }
std::string SdkBridgeCalls::GetChannel() { return CallText("getChannel").value_or(""); }
std::string SdkBridgeCalls::GetAppName() { return CallText("getAppName").value_or(""); }
std::string SdkBridgeCalls::GetPackageName() { return CallText("getPackageName").value_or(""); }
std::string SdkBridgeCalls::GetVersionName() { return CallText("getAppVersionName").value_or(""); }

int32_t SdkBridgeCalls::GetVersionCode() {
    const std::string text = CallText("getAppVersionCode").value_or("");
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits: "120" gives 120, while "1.2", an empty text and
    // an overflowing number all give 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

void SdkBridgeCalls::LogEvent(const std::string& name, const std::string& data) { Call("logEvent", {name, data}); }

void SdkBridgeCalls::Pay(int32_t payId, const std::string& payCode, const std::string& payName, int32_t payPrice,
                         std::shared_ptr<OnPayListener> listener) {
    // Recorded before the call because the SDK may answer while the call is still running;
    // recording afterwards would leave an answered purchase marked as pending.
    PendingPurchase::Record(payId, payCode, payName);
    lastPayId = payId;
    // The wire wants the id as text but the price as an int. The game's listener is wrapped so
    // that success, failure and cancellation each clear the record.
    Call("pay", {HostActivity{}, std::to_string(payId), payCode, payName, payPrice,
                 std::shared_ptr<OnPayListener>(std::make_shared<ClearingPayListener>(std::move(listener)))});
}

// Records nothing itself and leaves lastPayId alone, but its answer clears the pending purchase
// just as a Pay answer does.
void SdkBridgeCalls::CheckPay(int32_t payId, const std::string& payCode, std::shared_ptr<OnPayListener> listener) {
    Call("check_pay", {HostActivity{}, std::to_string(payId), payCode,
                       std::shared_ptr<OnPayListener>(std::make_shared<ClearingPayListener>(std::move(listener)))});
}

void SdkBridgeCalls::Exit(std::shared_ptr<OnExitListener> listener) { Call("onExit", {HostActivity{}, std::move(listener)}); }
void SdkBridgeCalls::Login(std::shared_ptr<OnLoginListener> listener) { Call("login", {HostActivity{}, std::move(listener)}); }
void SdkBridgeCalls::Logout(std::shared_ptr<OnLoginListener> listener) { Call("logout", {HostActivity{}, std::move(listener)}); }

void SdkBridgeCalls::LoadUserData(std::shared_ptr<OnLoginListener> listener) {
    Call("loadUserData", {HostActivity{}, std::move(listener)});
}

void SdkBridgeCalls::UpdateUserData(const std::string& data, std::shared_ptr<OnLoginListener> listener) {
    Call("updateUserData", {HostActivity{}, data, std::move(listener)});
}

void SdkBridgeCalls::ExCode(std::shared_ptr<OnExcodeListener> listener) {
    Call("excode", {HostActivity{}, std::move(listener)});
}

void SdkBridgeCalls::ExCode(const std::string& code, std::shared_ptr<OnExcodeListener> listener) {
    // The extra text argument selects the three-argument excode row; the overload above uses the
    // two-argument one.
    Call("excode", {HostActivity{}, code, std::move(listener)});
}

// Builds a record with one wire call per getter. These calls skip Call, so a failing getter does
// not show up in lastFailure.
PayPoint SdkBridgeCalls::ReadPayPoint(const SdkObjectHandle& object) {
    PayPoint point;
    // A getter answering with the wrong type leaves that field as in the empty record.
    auto text = [&](const char* method) -> std::optional<std::string> {
        WireReply reply = bridge.CallObject(object, method);
        if (const auto* value = std::get_if<std::string>(&reply)) return *value;
        return std::nullopt;
    };
    // A missing or wrongly typed number becomes 0, which for the id, together with an absent code,
    // makes the record count as empty.
    auto integer = [&](const char* method) {
        WireReply reply = bridge.CallObject(object, method);
        const auto* value = std::get_if<int32_t>(&reply);
        return value ? *value : 0;
    };
    point.id = integer("getId");
    point.code = text("getCode");
    point.name = text("getName");
    point.price = integer("getPrice");
    {
        // The one float among the getters. An int reply is not converted and gives 0.
        WireReply reply = bridge.CallObject(object, "getLocalizedPrice");
        const auto* value = std::get_if<float>(&reply);
        point.localizedPrice = value ? *value : 0.0f;
    }
    point.localizedPriceString = text("getLocalizedPriceString");
    point.isoCurrencyCode = text("getIsoCurrencyCode");
    point.desc = text("getDesc");
    point.localizedName = text("getLocalizedName");
    point.localizedDesc = text("getLocalizedDesc");
    return point;
}

PayPoint SdkBridgeCalls::GetPayPoint(int32_t payId) {
    // The id is sent as text, as in Pay. A null reply or a failure leads to the empty record
    // below.
    WireReply reply = Call("getPayPoint", {std::to_string(payId)});
    if (const auto* object = std::get_if<SdkObjectHandle>(&reply)) return ReadPayPoint(*object);
    return PayPoint{};
}

std::vector<PayPoint> SdkBridgeCalls::GetPayPoints() {
    WireReply reply = Call("getPayPoints", {});
    std::vector<PayPoint> points;
    const auto* array = std::get_if<WireObjectArray>(&reply);
    if (!array) return points;  // a null answer counts as no pay points
    points.reserve(array->size());
    // A null element becomes an empty record instead of being skipped, so positions are kept:
    // three elements with a null in the middle give three points, the second empty.
    for (const auto& element : *array) points.push_back(element ? ReadPayPoint(*element) : PayPoint{});
    return points;
}

void SdkBridgeCalls::OpenTerms() { Call("openTerms", {HostActivity{}}); }
void SdkBridgeCalls::OpenPrivacy() { Call("openPrivacy", {HostActivity{}}); }
// Sends the same showFloatAd call, so setting the position also asks for the ad to be shown.
void SdkBridgeCalls::SetFloatAdPosition(AdPosition position) { ShowFloatAd(position); }

void SdkBridgeCalls::ShowFloatAd(AdPosition position) {
    // Float ads take the number, banners the constant's name: TopLeft is sent as 2 here and as
    // "TOPLEFT" in LoadBannerAd.
    Call("showFloatAd", {HostActivity{}, AdPositionWireValue(position)});
}

void SdkBridgeCalls::HideFloatAd() { Call("hideFloatAd", {HostActivity{}}); }

bool SdkBridgeCalls::IsStartFromGameCenter() {
    // CallBool does not fit here, because it passes an activity and this method takes no
    // arguments.
    WireReply reply = Call("isStartFromGameCenter", {});
    const auto* value = std::get_if<bool>(&reply);
    return value && *value;
}

void SdkBridgeCalls::StartFromGameCenter() { Call("startFromGameCenter", {HostActivity{}}); }

void SdkBridgeCalls::LoadBannerAd(AdPosition position, std::shared_ptr<OnAdListener> listener) {
    // The listener's type is part of the signature, so it is passed even when null.
    Call("loadBannerAd", {HostActivity{}, AdPositionConstant{AdPositionWireName(position)}, std::move(listener)});
}

void SdkBridgeCalls::ShowBannerAd() { Call("showBannerAd", {HostActivity{}}); }

// The added position selects the second showBannerAd row; without it the SDK gets the activity
// alone.
void SdkBridgeCalls::ShowBannerAd(AdPosition position) {
    Call("showBannerAd", {HostActivity{}, AdPositionConstant{AdPositionWireName(position)}});
}

void SdkBridgeCalls::HideBannerAd() { Call("hideBannerAd", {HostActivity{}}); }
void SdkBridgeCalls::DestroyBannerAd() { Call("destroyBannerAd", {HostActivity{}}); }
bool SdkBridgeCalls::IsBannerAdLoaded() { return CallBool("isBannerAdLoaded"); }

void SdkBridgeCalls::LoadAd(AdKind kind, std::shared_ptr<OnAdListener> listener) {
    Call(AdMethod(kind, "loadFullScreenAd", "loadInterstitialAd", "loadRewardVideoAd"), {HostActivity{}, std::move(listener)});
}

bool SdkBridgeCalls::IsAdLoaded(AdKind kind) {
    // A failed call reads as not loaded, with the reason left in lastFailure.
    return CallBool(AdMethod(kind, "isFullScreenAdLoaded", "isInterstitialAdLoaded", "isRewardVideoAdLoaded"));
}

void SdkBridgeCalls::ShowAd(AdKind kind) {
    Call(AdMethod(kind, "showFullScreenAd", "showInterstitialAd", "showRewardVideoAd"), {HostActivity{}});
}

void SdkBridgeCalls::DestroyAd(AdKind kind) {
    Call(AdMethod(kind, "destroyFullScreenAd", "destroyInterstitialAd", "destroyRewardVideoAd"), {HostActivity{}});
}

}  // namespace fh
