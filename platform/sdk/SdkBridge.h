#pragma once
// The wire between the game and the channel SDK: static calls of the SDK proxy class by method name
// with positional typed arguments, instance calls on objects the SDK hands back, and the listener
// interfaces through which the SDK answers. Implementations stand for the SDK side of the process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fh {

// Where an ad is placed. Float ads send the value as an int; banners send the enum constant named
// after the member in capitals (see AdPositionWireName).
enum class AdPosition : int32_t {
    NONE = -1,
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
    LeftCenter = 7,
    RightCenter = 8,
    TopCenter = 9,
    BottomCenter = 10,
};

int32_t AdPositionWireValue(AdPosition position);
std::string AdPositionWireName(AdPosition position);               // "TOP", "BOTTOMCENTER", "NONE"
std::optional<AdPosition> AdPositionFromWireName(std::string_view name);  // unknown names give nothing
std::optional<AdPosition> AdPositionFromWireValue(int32_t value);

// One purchasable item as the SDK describes it. The empty record (id 0, texts absent) stands for
// a pay point that does not exist.
struct PayPoint {
    int32_t id = 0;
    std::optional<std::string> code;
    std::optional<std::string> name;
    int32_t price = 0;  // hundredths of the currency unit
    std::optional<std::string> desc;
    std::optional<std::string> isoCurrencyCode;
    float localizedPrice = 0;
    std::optional<std::string> localizedPriceString;
    std::optional<std::string> localizedName;
    std::optional<std::string> localizedDesc;

    bool IsEmpty() const { return id == 0 && !code.has_value(); }
    // The record as a JSON object text, members in a fixed order, absent texts as "".
    std::string ToJsonString() const;
    bool operator==(const PayPoint&) const = default;
};

// Event records handed to handlers; nobody keeps them.
struct FailedEventArgs {
    int32_t Code = 0;
    std::string Message;
};
struct LoginEventArgs {
    int32_t Code = 0;
    std::string Message;  // JSON text of the SDK's object
};
struct RewardEventArgs {
    std::string Type;
    double Amount = 0;
};

// Preference keys of the purchase sent to the SDK and not yet answered.
inline constexpr std::string_view kPendingPayIdKey = "payId";
inline constexpr std::string_view kPendingPayCodeKey = "payCode";
inline constexpr std::string_view kPendingPayNameKey = "payName";

// Listener interfaces the SDK calls back. An SDK object handed to a callback arrives as the text
// of its "toString", which is all the game reads of it. Callbacks a listener does not care about
// do nothing.
class OnPayListener {
public:
    virtual ~OnPayListener() = default;
    virtual void onPaySuccess() {}
    virtual void onPayFailure(int32_t code, const std::string& msg) { (void)code, (void)msg; }
    virtual void onPayCanceled() {}
};

class OnExcodeListener {
public:
    virtual ~OnExcodeListener() = default;
    virtual void onSuccess(const std::string& jsonText) { (void)jsonText; }
    virtual void onFailure(const std::string& msg) { (void)msg; }
    virtual void onCanceled() {}
};

class OnExitListener {
public:
    virtual ~OnExitListener() = default;
    virtual void onExitConfirm() {}
    virtual void onExitCancel() {}
};

class OnInitListener {
public:
    virtual ~OnInitListener() = default;
    virtual void onInitSuccess() {}
    virtual void onInitFailure(int32_t code, const std::string& msg) { (void)code, (void)msg; }
};

class OnLoginListener {
public:
    virtual ~OnLoginListener() = default;
    virtual void onSuccess(const std::string& jsonText) { (void)jsonText; }
    virtual void onFailure(const std::string& msg) { (void)msg; }
    virtual void onLogout() {}
    virtual void onUserDataLoaded(const std::string& jsonText) { (void)jsonText; }
    virtual void onUserDataUpdate(const std::string& jsonText) { (void)jsonText; }
};

// Ad clients answer this; the last three come only to the reward-video client.
class OnAdListener {
public:
    virtual ~OnAdListener() = default;
    virtual void onAdLoaded() {}
    virtual void onAdFailed(const std::string& errorReason) { (void)errorReason; }
    virtual void onAdOpened() {}
    virtual void onAdOpening() {}
    virtual void onAdClosed() {}
    virtual void onAdLeftApplication() {}
    virtual void onAdStarted() {}
    virtual void onAdRewarded(const std::string& type, float amount) { (void)type, (void)amount; }
    virtual void onAdCompleted() {}
};

// The host activity object passed as the first argument of most calls.
struct HostActivity {
    bool operator==(const HostActivity&) const = default;
};

// A constant of the SDK's position enum, looked up by its name.
struct AdPositionConstant {
    std::string name;
    bool operator==(const AdPositionConstant&) const = default;
};

// An object the SDK returned; the game only calls its getters by name.
struct SdkObjectHandle {
    int64_t id = 0;
    bool operator==(const SdkObjectHandle&) const = default;
};

using WireArg = std::variant<HostActivity, std::string, int32_t, float, AdPositionConstant,
                             std::shared_ptr<OnPayListener>, std::shared_ptr<OnExcodeListener>,
                             std::shared_ptr<OnExitListener>, std::shared_ptr<OnLoginListener>,
                             std::shared_ptr<OnAdListener>>;

// The argument types, in the order of WireArg's alternatives.
enum class WireType {
    Activity,
    String,
    Int,
    Float,
    AdPositionEnum,
    PayListener,
    ExcodeListener,
    ExitListener,
    LoginListener,
    AdListener,
};
WireType WireTypeOf(const WireArg& arg);
std::string_view WireTypeName(WireType type);

struct WireNull {
    bool operator==(const WireNull&) const = default;
};
// The call did not go through (a missing method, an exception on the SDK side).
struct WireFailure {
    std::string message;
    bool operator==(const WireFailure&) const = default;
};
using WireObjectArray = std::vector<std::optional<SdkObjectHandle>>;  // absent: a null element

// WireNull also answers calls that return nothing.
using WireReply = std::variant<WireNull, WireFailure, std::string, int32_t, float, bool, SdkObjectHandle,
                               WireObjectArray>;

enum class WireResult { None, String, Int, Float, Boolean, Object, ObjectArray };

// One row of the call tables: a static method with its argument types and result.
struct WireSignature {
    std::string_view method;
    std::vector<WireType> args;
    WireResult result = WireResult::None;
};

// Every static call the game may make, overloads as separate rows.
const std::vector<WireSignature>& SdkWireTable();
// The row matching a call by name and argument types, if any.
const WireSignature* FindWireSignature(std::string_view method, const std::vector<WireArg>& args);

// The getters read from a pay point object, in the order the game calls them, with their results.
struct WireGetter {
    std::string_view method;
    WireResult result;
};
const std::vector<WireGetter>& PayPointGetters();

class SdkBridge {
public:
    virtual ~SdkBridge() = default;
    // A static method of the SDK proxy class.
    virtual WireReply CallStatic(const std::string& method, const std::vector<WireArg>& args) = 0;
    // An instance method without arguments on an object the SDK returned.
    virtual WireReply CallObject(const SdkObjectHandle& object, const std::string& method) = 0;
};

}  // namespace fh
