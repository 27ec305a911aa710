#pragma once
// The channel SDK side of the bridge on a desktop. It exists only when "sdk.json" is in the
// player's data folder (nothing writes it there); without it the game runs as with no SDK.
//
// The file, every member optional (unknown members are ignored):
//   {
//     "channel": "desktop", "appName": "Fernhallow", "packageName": "com.tamvo.fernhallow",
//     "versionName": "1.4.0", "versionCode": 140,          // versionCode is answered as text
//     "appInfo": {"iap": "true", ...},                       // "getAppInfo" answers; missing keys: null
//     "config": {...},                                       // "getConfig" answers it compact; "{}" when absent
//     "startFromGameCenter": false,
//     "payPoints": [{"id": 1, "code": "coin1", "name": "...", "price": 99, "desc": "...",
//                    "isoCurrencyCode": "USD", "localizedPrice": 0.99, "localizedPriceString": "$0.99",
//                    "localizedName": "...", "localizedDesc": "..."}],   // id and code required
//     "redeemCodes": {"WELCOME": {"Coin": 200, "Goods1": 1}},
//     "pay":      {"policy": "succeed|fail|cancel|ask", "delayMs": 0, "failCode": 1, "failMessage": "..."},
//     "checkPay": {"policy": "succeed|fail|cancel", "delayMs": 0, "failCode": 1, "failMessage": "..."},
//     "exit":     {"policy": "confirm|cancel|ask", "delayMs": 0},
//     "login":    {"policy": "succeed|fail", "delayMs": 0, "failMessage": "...", "uid": "...", "userData": {...}},
//     "excode":   {"policy": "succeed|fail|cancel", "delayMs": 0, "award": {...}, "failMessage": "..."},
//     "ads": {"banner" | "interstitial" | "fullScreen" | "rewardVideo":
//             {"policy": "succeed|fail|cancel", "loadDelayMs": 0, "delayMs": 0, "failReason": "...",
//              "rewardType": "coin", "rewardAmount": 1}}
//   }
// Defaults: pay "fail", checkPay "fail", exit "ask", login "fail", excode "cancel", ads "succeed",
// every delay 0. The pay and check_pay policies act only in developer runs; otherwise every pay
// and check_pay fails with its fail code and message. "excode" with a code answers from
// "redeemCodes" (an unknown code fails); without one (the SDK would ask the player) it answers by
// the "excode" policy with its "award". An ad stays loaded after a show (the SDK reloads by itself).
//
// Every listener call goes through one queue of timed deliveries, drained on the main thread at
// the start of a frame; none runs inside the CallStatic that caused it. Calls made on the main
// thread are due at the engine's real time plus the delay; calls from other threads start their
// delay at the first drain that sees them. Without an engine, anything queued is due at the next Pump.
//
// Escape is left to the game's back key, which asks for the exit itself.
//
// Overlays (exit confirmation, the pay confirmation, the stand-in advertisement) take one slot: a
// request made while another overlay is up waits until it closes, except a second exit request
// while the exit confirmation is up, which gets the same answer as the first. Without an engine
// an exit "ask" answers cancel and a pay "ask" answers canceled.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/ref.h"
#include "platform/sdk/SdkBridge.h"

namespace fh {

class DesktopSdkClient final : public SdkBridge, public std::enable_shared_from_this<DesktopSdkClient> {
public:
    // The name of the overlays' root object (kept across scenes).
    static constexpr const char* kOverlayName = "SdkOverlay";

    // Null when the data folder has no "sdk.json", or when it is malformed (reported on stderr).
    static std::shared_ptr<DesktopSdkClient> LoadFromDataFolder();
    // Null when `json` is malformed; the message (path, member, what is wrong) goes to stderr and to
    // `error` when given. Never throws.
    static std::shared_ptr<DesktopSdkClient> FromText(const std::string& json, const std::string& pathForMessages,
                                                      std::string* error);

    DesktopSdkClient(const DesktopSdkClient&) = delete;
    DesktopSdkClient& operator=(const DesktopSdkClient&) = delete;
    ~DesktopSdkClient() override;

    // Safe from any thread.
    WireReply CallStatic(const std::string& method, const std::vector<WireArg>& args) override;
    WireReply CallObject(const SdkObjectHandle& object, const std::string& method) override;

    // Main thread: delivers everything due now, in due order (the frame-start hook calls it).
    // Deliveries queued while it runs wait for the next Pump.
    void Pump();
    std::size_t PendingCount() const;
    // Whether the banner was shown and not hidden or destroyed since.
    bool BannerShowing() const;

    enum class Policy { Succeed, Fail, Cancel, Ask };
    struct Answer {
        Policy policy = Policy::Fail;
        int32_t delayMs = 0;
        int32_t failCode = 1;
        std::string failMessage;
    };
    enum class AdSlot { Banner, Interstitial, FullScreen, RewardVideo };
    struct AdAnswer {
        Policy policy = Policy::Succeed;
        int32_t loadDelayMs = 0;
        int32_t delayMs = 0;
        std::string failReason = "no fill";
        std::string rewardType = "coin";
        float rewardAmount = 1;
    };
    // What the file says, as read.
    struct Settings {
        std::map<std::string, std::string> appInfo;
        // Absent values answer null.
        std::optional<std::string> channel, appName, packageName, versionName, versionCode;
        std::string configText = "{}";
        bool startFromGameCenter = false;
        std::vector<PayPoint> payPoints;
        std::map<std::string, nlohmann::json> redeemCodes;
        Answer pay, checkPay, exit, login, excode;
        std::string loginUid = "desktop-player";
        std::string userDataText = "{}";
        nlohmann::json excodeAward = nlohmann::json::object();
        std::map<AdSlot, AdAnswer> ads;
    };

private:
    class PumpHook;
    struct Delivery {
        double due = 0;
        bool stamped = false;  // false: the delay starts at the next drain
        int32_t delayMs = 0;
        std::uint64_t order = 0;
        std::function<void()> run;
    };
    struct AdState {
        std::shared_ptr<OnAdListener> listener;
        bool loaded = false;
        bool playing = false;
    };
    enum class OverlayKind { None, Exit, Pay, Ad };

    explicit DesktopSdkClient(Settings settings);

    // Queues `run` on the main thread after `delayMs`; safe from any thread.
    void Queue(int32_t delayMs, std::function<void()> run);
    // Main thread: makes the kept object whose frame-start hook drains the queue, if none lives.
    void EnsurePumpHook();
    WireReply Dispatch(const WireSignature& row, const std::vector<WireArg>& args);
    void RequestPay(const Answer& answer, bool isCheck, const std::string& payId, const std::string& payName,
                    int32_t price, std::shared_ptr<OnPayListener> listener);
    void RequestExit(std::shared_ptr<OnExitListener> listener);
    void RequestExcode(const std::optional<std::string>& code, std::shared_ptr<OnExcodeListener> listener);
    void RequestLogin(const std::string& method, const std::vector<WireArg>& args,
                      std::shared_ptr<OnLoginListener> listener);
    void LoadAd(AdSlot slot, std::shared_ptr<OnAdListener> listener);
    void ShowAd(AdSlot slot);
    void AnswerAd(AdSlot slot);

    // Overlays, main thread only.
    bool OverlayFree();
    void OpenOrWait(std::function<void()> open);
    void CloseOverlay();
    host::Object* BuildOverlay(const std::string& title, const std::vector<std::string>& buttons,
                               const std::function<void(std::size_t)>& chosen);
    void OpenExitOverlay(std::shared_ptr<OnExitListener> listener);
    void AnswerExit(bool confirm);
    void OpenPayOverlay(const std::string& payName, const std::string& priceText, int32_t delayMs,
                        std::shared_ptr<OnPayListener> listener);
    void OpenAdOverlay(AdSlot slot);

    const Settings settings;

    mutable std::mutex mutex;  // guards the queue, the ad states and the banner
    std::vector<Delivery> queue;
    std::uint64_t nextOrder = 0;
    std::map<AdSlot, AdState> adStates;
    bool bannerShowing = false;

    // Main thread only.
    host::Ref<PumpHook> pumpHook;
    OverlayKind overlayKind = OverlayKind::None;
    host::Ref<host::Object> overlayRoot;
    std::vector<std::shared_ptr<OnExitListener>> exitWaiters;
    std::deque<std::function<void()>> waitingForOverlay;
};

}  // namespace fh
