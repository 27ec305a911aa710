/*
 * Answers the SDK's wire calls on a desktop build from a JSON settings file. A call is matched to
 * a signature and dispatched: plain questions are answered at once from the settings, while
 * payments, exits, redeem codes, logins and ad loads return null and reach their listener later
 * through a timed queue. A frame hook drains that queue on the main thread, and overlays are
 * opened from there, one at a time, with later ones waiting in line. The mutex guards the queue
 * and the ad and banner states; the overlay state has no lock and belongs to the main thread.
 * Queued work that needs the client holds it weakly, so the client must be owned by a shared_ptr.
 */
#include "platform/sdk/DesktopSdkClient.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "core/config/TestConfig.h"
#include "core/debug/DebugUtils.h"
#include "host/draw_list.h"
#include "host/engine.h"
#include "host/main_thread.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/ui_build.h"

namespace fh {

namespace {

using json = nlohmann::json;
using Policy = DesktopSdkClient::Policy;
using AdSlot = DesktopSdkClient::AdSlot;

// The messages a listener gets when the settings file gives no failMessage of its own.
constexpr const char* kPayUnavailable = "Payments are not available on this build.";
constexpr const char* kLoginUnavailable = "login is not available on this build";
constexpr const char* kCodeRejected = "The code is not valid.";
// Above every dialog, toast and developer panel of the game.
constexpr int kOverlaySortingOrder = 30000;

// Reads the file member by member; the first problem found is kept with the member's path.
class SettingsReader final {
public:
    // Empty as long as nothing went wrong. FromText judges the whole read by this text and not by
    // the returned flags, so a reader that answers false must have gone through Fail.
    std::string error;

    // Keeps the first problem and ignores later ones, since a later one may just follow from it.
    // Returns false so that a reader can write "return Fail(...)".
    bool Fail(const std::string& member, const std::string& what) {
        if (error.empty()) error = "member \"" + member + "\": " + what;
        return false;
    }
    // The type check shared by the readers: passes `ok` through and, when it is false, records
    // what was wanted and what was found, as in "expected a string, found null".
    bool Expect(const json& value, const std::string& member, bool ok, const char* wanted) {
        if (ok) return true;
        return Fail(member, std::string("expected ") + wanted + ", found " + Describe(value));
    }
    // The float test must come before the general number test, which is true for fractions as
    // well; the other way round, 1.5 given for a whole number would be reported as "a number".
    static std::string Describe(const json& value) {
        if (value.is_number_float()) return "a number with a fraction";
        if (value.is_number()) return "a number";
        if (value.is_string()) return "a string";
        if (value.is_boolean()) return "true or false";
        if (value.is_null()) return "null";
        if (value.is_array()) return "an array";
        return "an object";
    }
    // Builds the dotted path used in messages: "ads.banner" and "delayMs" give
    // "ads.banner.delayMs". A top-level member has an empty parent and gets no leading dot.
    static std::string Join(const std::string& parent, const std::string& key) {
        return parent.empty() ? key : parent + "." + key;
    }

    // Each reader leaves `out` alone when the member is absent and answers false on a bad value.
    bool Text(const json& obj, const std::string& parent, const char* key, std::string& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!Expect(*it, Join(parent, key), it->is_string(), "a string")) return false;
        out = it->get<std::string>();
        return true;
    }
    // Keeps "absent" apart from "present but empty": `out` stays unset without the member, and the
    // getters then answer null instead of a text. The value is read into a local first, so a bad
    // one leaves `out` untouched.
    bool Text(const json& obj, const std::string& parent, const char* key, std::optional<std::string>& out) {
        std::string value;
        if (obj.find(key) == obj.end()) return true;
        if (!Text(obj, parent, key, value)) return false;
        out = std::move(value);
        return true;
    }
    // Accepts whole numbers from `min` up to INT32_MAX. Delays and prices pass 0 as `min` and pay
    // point ids pass 1, so negative ones are refused here and the code that uses them need not
    // check again.
    bool Int(const json& obj, const std::string& parent, const char* key, int32_t& out, int64_t min = INT32_MIN) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        const std::string member = Join(parent, key);
        if (!Expect(*it, member, it->is_number_integer(), "a whole number")) return false;
        // The JSON library keeps large positive numbers as uint64. Cast straight to int64,
        // 18446744073709551615 would turn into -1 and could pass the range check; capped at
        // INT64_MAX it stays too large and is refused.
        const bool isUnsigned = it->is_number_unsigned();
        const int64_t value =
            isUnsigned ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX)) : it->get<int64_t>();
        if (value < min || value > INT32_MAX) return Fail(member, "the number " + it->dump() + " is out of range");
        out = static_cast<int32_t>(value);
        return true;
    }
    bool Float(const json& obj, const std::string& parent, const char* key, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!Expect(*it, Join(parent, key), it->is_number(), "a number")) return false;
        // Whole numbers are accepted too. The range is checked while the value is still a double,
        // because converting something like 1e300 to float is undefined.
        const double value = it->get<double>();
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
            return Fail(Join(parent, key), "the number is out of range");
        out = static_cast<float>(value);
        return true;
    }
    bool Bool(const json& obj, const std::string& parent, const char* key, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!Expect(*it, Join(parent, key), it->is_boolean(), "true or false")) return false;
        out = it->get<bool>();
        return true;
    }
    // An object member; null `out` when absent.
    bool Object(const json& obj, const std::string& parent, const char* key, const json*& out) {
        // Cleared first because Read passes the same pointer for one section after another;
        // otherwise an absent section would be read from the object of the one before it.
        out = nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!Expect(*it, Join(parent, key), it->is_object(), "an object")) return false;
        out = &*it;
        return true;
    }
    // Maps the "policy" text to a value through the names the caller allows, so each section can
    // offer its own choices. Without the member `out` keeps the default set before the call. With
    // "cancel" under login the error reads: member "login.policy": "cancel" is not one of succeed,
    // fail.
    bool PolicyOf(const json& obj, const std::string& parent, const std::vector<std::pair<const char*, Policy>>& names,
                  Policy& out) {
        std::string name;
        if (obj.find("policy") == obj.end()) return true;
        if (!Text(obj, parent, "policy", name)) return false;
        for (const auto& [n, p] : names)
            if (name == n) {
                out = p;
                return true;
            }
        std::string wanted;
        for (const auto& entry : names) wanted += (wanted.empty() ? "" : ", ") + std::string(entry.first);
        return Fail(Join(parent, "policy"), "\"" + name + "\" is not one of " + wanted);
    }
    // An award object: whole numbers only, as the game reads them.
    bool Award(const json& award, const std::string& member) {
        // An empty object passes, and so does any member name; just the values are checked.
        if (!Expect(award, member, award.is_object(), "an object")) return false;
        for (const auto& [k, v] : award.items())
            if (!Expect(v, Join(member, k), v.is_number_integer(), "a whole number")) return false;
        return true;
    }

    // Reads one section such as "pay" or "exit" over the defaults already in `out`. An absent
    // section is fine and leaves them as they are. The && chain stops at the first bad member.
    bool AnswerOf(const json& root, const char* key, const std::vector<std::pair<const char*, Policy>>& names,
                  DesktopSdkClient::Answer& out) {
        const json* obj = nullptr;
        if (!Object(root, "", key, obj)) return false;
        if (!obj) return true;
        return PolicyOf(*obj, key, names, out.policy) && Int(*obj, key, "delayMs", out.delayMs, 0) &&
               Int(*obj, key, "failCode", out.failCode) && Text(*obj, key, "failMessage", out.failMessage);
    }

    // Fills the list in file order, and that order matters: a handle given to the game is the
    // position in this list plus one. "id" and "code" are required, the other members optional.
    bool PayPoints(const json& root, std::vector<PayPoint>& out) {
        auto it = root.find("payPoints");
        if (it == root.end()) return true;
        if (!Expect(*it, "payPoints", it->is_array(), "an array")) return false;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& entry = (*it)[i];
            const std::string member = "payPoints[" + std::to_string(i) + "]";
            if (!Expect(entry, member, entry.is_object(), "an object")) return false;
            if (!entry.contains("id")) return Fail(member + ".id", "is missing");
            if (!entry.contains("code")) return Fail(member + ".code", "is missing");
            PayPoint point;
            if (!Int(entry, member, "id", point.id, 1) || !Text(entry, member, "code", point.code) ||
                !Text(entry, member, "name", point.name) || !Int(entry, member, "price", point.price, 0) ||
                !Text(entry, member, "desc", point.desc) ||
                !Text(entry, member, "isoCurrencyCode", point.isoCurrencyCode) ||
                !Float(entry, member, "localizedPrice", point.localizedPrice) ||
                !Text(entry, member, "localizedPriceString", point.localizedPriceString) ||
                !Text(entry, member, "localizedName", point.localizedName) ||
                !Text(entry, member, "localizedDesc", point.localizedDesc))
                return false;
            // getPayPoint answers with the first entry that has the id, so a second entry with the
            // same one could never be reached by it.
            for (const auto& earlier : out)
                if (earlier.id == point.id)
                    return Fail(member + ".id", "the id " + std::to_string(point.id) + " is used twice");
            out.push_back(std::move(point));
        }
        return true;
    }

    // Reads the four ad slots. "ask" is not among the policies here, because an ad overlay has no
    // buttons to answer with.
    bool Ads(const json& root, std::map<AdSlot, DesktopSdkClient::AdAnswer>& out) {
        static const std::vector<std::pair<const char*, AdSlot>> kSlots{{"banner", AdSlot::Banner},
                                                                        {"interstitial", AdSlot::Interstitial},
                                                                        {"fullScreen", AdSlot::FullScreen},
                                                                        {"rewardVideo", AdSlot::RewardVideo}};
        const json* ads = nullptr;
        if (!Object(root, "", "ads", ads)) return false;
        for (const auto& [name, slot] : kSlots) {
            // Indexing creates the entry even when the file says nothing about the slot. LoadAd,
            // AnswerAd and OpenAdOverlay use at(slot), which throws when the entry is missing, so
            // this line must stay ahead of the two `continue`s.
            DesktopSdkClient::AdAnswer& answer = out[slot];
            if (!ads) continue;
            const json* obj = nullptr;
            if (!Object(*ads, "ads", name, obj)) return false;
            if (!obj) continue;
            const std::string member = std::string("ads.") + name;
            if (!PolicyOf(*obj, member,
                          {{"succeed", Policy::Succeed}, {"fail", Policy::Fail}, {"cancel", Policy::Cancel}},
                          answer.policy) ||
                !Int(*obj, member, "loadDelayMs", answer.loadDelayMs, 0) ||
                !Int(*obj, member, "delayMs", answer.delayMs, 0) ||
                !Text(*obj, member, "failReason", answer.failReason) ||
                !Text(*obj, member, "rewardType", answer.rewardType) ||
                !Float(*obj, member, "rewardAmount", answer.rewardAmount))
                return false;
        }
        return true;
    }

    // Reads the sections one after another and stops at the first bad one, so `s` may be half
    // filled when this answers false; FromText then drops it. Members with names not looked up
    // here are ignored without a message.
    bool Read(const json& root, DesktopSdkClient::Settings& s) {
        if (!root.is_object()) return Fail("(top level)", "expected an object, found " + Describe(root));
        if (!Text(root, "", "channel", s.channel) || !Text(root, "", "appName", s.appName) ||
            !Text(root, "", "packageName", s.packageName) || !Text(root, "", "versionName", s.versionName) ||
            !Bool(root, "", "startFromGameCenter", s.startFromGameCenter))
            return false;
        // Written as a number in the file but handed out as text, so it is checked as a whole
        // number from 0 up and then converted: 42 becomes "42".
        if (root.contains("versionCode")) {
            int32_t code = 0;
            if (!Int(root, "", "versionCode", code, 0)) return false;
            s.versionCode = std::to_string(code);
        }
        const json* obj = nullptr;
        if (!Object(root, "", "appInfo", obj)) return false;
        if (obj)
            for (const auto& [k, v] : obj->items()) {
                if (!Expect(v, "appInfo." + k, v.is_string(), "a string")) return false;
                s.appInfo[k] = v.get<std::string>();
            }
        if (!Object(root, "", "config", obj)) return false;
        // The game gets the config as text, written out again from the parsed object: on one line
        // and with sorted keys, not with the file's own layout. The replace handler makes dump
        // substitute bad UTF-8 instead of throwing.
        if (obj) s.configText = obj->dump(-1, ' ', false, json::error_handler_t::replace);
        if (!PayPoints(root, s.payPoints)) return false;
        if (!Object(root, "", "redeemCodes", obj)) return false;
        if (obj)
            for (const auto& [k, v] : obj->items()) {
                if (!Award(v, "redeemCodes." + k)) return false;
                s.redeemCodes[k] = v;
            }

        // The defaults must be in place before the AnswerOf calls below, which overwrite just what
        // the file names. Set afterwards, they would wipe out the file's own messages and
        // policies.
        s.pay.failMessage = s.checkPay.failMessage = kPayUnavailable;
        s.login.failMessage = kLoginUnavailable;
        s.excode.failMessage = kCodeRejected;
        s.exit.policy = Policy::Ask;
        s.excode.policy = Policy::Cancel;
        const std::vector<std::pair<const char*, Policy>> outcome{
            {"succeed", Policy::Succeed}, {"fail", Policy::Fail}, {"cancel", Policy::Cancel}};
        // The names differ by section because the possible outcomes do: a payment and an exit can
        // ask on screen, an exit has no failure, and a login can neither ask nor be cancelled.
        if (!AnswerOf(root, "pay",
                      {{"succeed", Policy::Succeed},
                       {"fail", Policy::Fail},
                       {"cancel", Policy::Cancel},
                       {"ask", Policy::Ask}},
                      s.pay) ||
            !AnswerOf(root, "checkPay", outcome, s.checkPay) ||
            !AnswerOf(root, "exit", {{"confirm", Policy::Succeed}, {"cancel", Policy::Cancel}, {"ask", Policy::Ask}},
                      s.exit) ||
            !AnswerOf(root, "login", {{"succeed", Policy::Succeed}, {"fail", Policy::Fail}}, s.login) ||
            !AnswerOf(root, "excode", outcome, s.excode))
            return false;
        // The section is looked up a second time for the members that AnswerOf does not know, the
        // uid and the user data. The same goes for the award of "excode" below.
        if (!Object(root, "", "login", obj)) return false;
        if (obj) {
            if (!Text(*obj, "login", "uid", s.loginUid)) return false;
            const json* data = nullptr;
            if (!Object(*obj, "login", "userData", data)) return false;
            if (data) s.userDataText = data->dump(-1, ' ', false, json::error_handler_t::replace);
        }
        if (!Object(root, "", "excode", obj)) return false;
        if (obj && obj->contains("award")) {
            if (!Award(obj->at("award"), "excode.award")) return false;
            s.excodeAward = obj->at("award");
        }
        return Ads(root, s.ads);
    }
};

// The cast to unsigned char is needed: toupper has undefined behaviour for negative values, which
// the bytes of non-ASCII text are where char is signed.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Wraps the award the way the listener receives it: {"coins":50} becomes {"award":{"coins":50}}.
std::string AwardText(const json& award) {
    json result = json::object();
    result["award"] = award;
    return result.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Names the types of the arguments and not their values, since signatures are matched by type and
// a mismatch there is what the message has to explain.
std::string DescribeCall(const std::string& method, const std::vector<WireArg>& args) {
    std::string text = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += WireTypeName(WireTypeOf(args[i]));
    }
    return text + ")";
}

// Neither the index nor the type is checked ahead of the access, so the positions used in Dispatch
// must agree with the signature table. When a signature changes, the matching ArgOf calls have to
// change with it.
template <class T>
T ArgOf(const std::vector<WireArg>& args, std::size_t i) {
    return std::get<T>(args[i]);  // the row matched, so the type is right
}

// Finds the slot by a word inside the method name, so the load, show and destroy calls of one slot
// need no rows of their own here. The first match wins if a name holds two of the words. No match
// means the call is not about one of these slots.
std::optional<AdSlot> AdSlotOf(const std::string& method) {
    if (method.find("Banner") != std::string::npos) return AdSlot::Banner;
    if (method.find("FullScreen") != std::string::npos) return AdSlot::FullScreen;
    if (method.find("Interstitial") != std::string::npos) return AdSlot::Interstitial;
    if (method.find("RewardVideo") != std::string::npos) return AdSlot::RewardVideo;
    return std::nullopt;
}

// rfind with position 0 can match at the very start alone, so the rest of the text is not
// searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Listener code is the game's; one that throws must not stop the other deliveries.
void RunGuarded(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& ex) {
        if (host::Engine::Running())
            host::Engine::Get().ReportException(ex.what(), "sdk delivery");
        else
            std::fprintf(stderr, "sdk delivery: %s\n", ex.what());
    } catch (...) {
        if (host::Engine::Running()) host::Engine::Get().ReportException("unknown exception", "sdk delivery");
    }
}

}  // namespace

// Drains the client's queue at the start of every frame of the engine it was made in.
class DesktopSdkClient::PumpHook final : public host::Behaviour {
public:
    // Weak, so that the hook, which lives as long as the engine keeps its object, does not keep
    // the client alive.
    std::weak_ptr<DesktopSdkClient> client;
    void OnWake() override {
        hook_ = host::Engine::Get().AddFrameStartHook([this] {
            // The locked pointer also keeps the client alive until Pump returns, even when a
            // delivery releases the last other owner.
            if (auto c = client.lock()) c->Pump();
        });
    }
    // The registered function captures this component, so it has to be removed before the
    // component goes away.
    void OnDestroy() override { host::Engine::Get().RemoveFrameStartHook(hook_); }

private:
    int hook_ = 0;
};

// A missing file is normal and gives null without a message. A file that exists but cannot be read
// is reported, so that it is not mistaken for a missing one. The error_code form of exists keeps
// the check itself from throwing.
std::shared_ptr<DesktopSdkClient> DesktopSdkClient::LoadFromDataFolder() {
    const std::string path = host::DataFolder::File("sdk.json");
    const std::optional<std::string> text = host::ReadFile(path);
    if (!text) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) DebugUtils::ContentError(path, "could not be read");
        return nullptr;
    }
    return FromText(*text, path, nullptr);
}

// Turns settings text into a client, or reports the first problem and returns null; a client is
// never made from partly read settings. `error` may be null; when given, it is cleared on success
// and otherwise holds the path and the problem.
std::shared_ptr<DesktopSdkClient> DesktopSdkClient::FromText(const std::string& text,
                                                             const std::string& pathForMessages, std::string* error) {
    SettingsReader reader;
    Settings settings;
    try {
        json root = json::parse(text);
        // The result is not needed: a false return has left its text in reader.error, which is
        // tested below together with the parse errors and exceptions.
        reader.Read(root, settings);
    } catch (const json::parse_error& ex) {
        reader.Fail("(file)", std::string("not JSON: ") + ex.what());
    } catch (const std::exception& ex) {
        reader.Fail("(file)", ex.what());
    }
    if (!reader.error.empty()) {
        DebugUtils::ContentError(pathForMessages, reader.error);
        if (error) *error = pathForMessages + ": " + reader.error;
        return nullptr;
    }
    if (error) error->clear();
    return std::shared_ptr<DesktopSdkClient>(new DesktopSdkClient(std::move(settings)));
}

DesktopSdkClient::DesktopSdkClient(Settings s) : settings(std::move(s)) {
    // Indexing the map creates an idle state for each slot, before any call can ask for one.
    for (AdSlot slot : {AdSlot::Banner, AdSlot::Interstitial, AdSlot::FullScreen, AdSlot::RewardVideo}) adStates[slot];
}

DesktopSdkClient::~DesktopSdkClient() {
    // The kept objects belong to the engine; leave them alone from other threads or after it stopped.
    if (!host::MainThread::IsCurrent() || !host::Engine::Running()) return;
    if (PumpHook* hook = pumpHook.get()) host::Engine::Get().Destroy(hook->object());
    if (host::Object* root = overlayRoot.get()) host::Engine::Get().Destroy(*root);
}

// ---- the queue

void DesktopSdkClient::Queue(int32_t delayMs, std::function<void()> run) {
    const bool onMain = host::MainThread::IsCurrent();
    // The engine's clock is read on the main thread alone. A delivery from elsewhere, or from
    // before the engine runs, stays unstamped, and its delay starts at the first Pump that sees
    // it.
    const bool clock = onMain && host::Engine::Running();
    {
        std::lock_guard guard(mutex);
        Delivery d;
        d.delayMs = delayMs;
        d.stamped = clock;
        // With realTime at 10.0, a delay of 1500 ms is due at 11.5.
        d.due = clock ? host::Time().realTime + delayMs / 1000.0 : 0;
        d.order = nextOrder++;
        d.run = std::move(run);
        queue.push_back(std::move(d));
    }
    // Another thread may not create engine objects, so it posts that step to the main thread. On
    // the main thread without an engine nothing is set up: the delivery stays queued until a later
    // call makes the hook or Pump is run.
    if (clock) {
        EnsurePumpHook();
    } else if (!onMain) {
        host::MainThread::Post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->EnsurePumpHook();
        });
    }
}

// Creates the object that pumps the queue, once per engine. Main thread only. Does nothing while a
// hook exists, so Queue can call it each time.
void DesktopSdkClient::EnsurePumpHook() {
    if (!host::Engine::Running() || pumpHook) return;
    {
        // A new engine has a new clock: delays started under one that stopped start again.
        const double now = host::Time().realTime;
        std::lock_guard guard(mutex);
        for (auto& d : queue)
            if (d.stamped) d.due = now + d.delayMs / 1000.0;
    }
    host::Engine& e = host::Engine::Get();
    host::Object& o = e.CreateObject("[DesktopSdk]");
    // Without this a scene change would destroy the hook, and queued answers would wait until the
    // next Queue call made a new one.
    e.KeepAcrossScenes(o);
    PumpHook& hook = o.Add<PumpHook>();
    hook.client = weak_from_this();
    pumpHook = hook.ref<PumpHook>();
}

// Runs what is due, in three steps: stamp the late arrivals, move the due deliveries out under the
// lock, then run them with the lock released. A delivery may call Queue, which takes the same
// mutex. Whatever it queues waits for the next Pump, even with a delay of 0, so a chain of
// deliveries cannot hold up a frame.
void DesktopSdkClient::Pump() {
    const bool clock = host::Engine::Running();
    const double now = clock ? host::Time().realTime : 0;
    std::vector<Delivery> due;
    {
        std::lock_guard guard(mutex);
        for (auto& d : queue) {
            if (d.stamped) continue;
            d.stamped = true;
            d.due = now + d.delayMs / 1000.0;
        }
        // Without an engine there is no clock to wait on: everything queued is due.
        std::vector<Delivery> later;
        for (auto& d : queue) {
            // The small tolerance keeps a rounding difference between two sums of doubles from
            // costing a delivery one more frame.
            if (!clock || d.due <= now + 1e-9)
                due.push_back(std::move(d));
            else
                later.push_back(std::move(d));
        }
        queue = std::move(later);
    }
    // By due time first, then in the order queued. At time 5.0 a delivery of 200 ms followed by
    // one of 0 ms are due at 5.2 and 5.0; if both are taken by the same Pump, the second runs
    // first.
    std::sort(due.begin(), due.end(),
              [](const Delivery& a, const Delivery& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& d : due) RunGuarded(d.run);
}

// Counts what is still in the queue. Deliveries that Pump has taken out to run, and overlays
// waiting for their turn, are not included.
std::size_t DesktopSdkClient::PendingCount() const {
    std::lock_guard guard(mutex);
    return queue.size();
}

bool DesktopSdkClient::BannerShowing() const {
    std::lock_guard guard(mutex);
    return bannerShowing;
}

// ---- calls

WireReply DesktopSdkClient::CallStatic(const std::string& method, const std::vector<WireArg>& args) {
    const WireSignature* row = FindWireSignature(method, args);
    if (!row) return WireFailure{"no such method: " + DescribeCall(method, args)};
    return Dispatch(*row, args);
}

// Carries out a matched call. Exact names are tested first and the ad calls, recognised by parts
// of their names, come after them. A null reply to a request with a listener means it was
// accepted, not that it succeeded: the outcome comes through the listener.
WireReply DesktopSdkClient::Dispatch(const WireSignature& row, const std::vector<WireArg>& args) {
    const std::string method(row.method);
    auto textOrNull = [](const std::optional<std::string>& value) -> WireReply {
        if (value) return *value;
        return WireNull{};
    };

    if (method == "getConfig") return settings.configText;
    if (method == "getAppInfo") {
        auto it = settings.appInfo.find(ArgOf<std::string>(args, 1));
        if (it == settings.appInfo.end()) return WireNull{};
        return it->second;
    }
    if (method == "getChannel") return textOrNull(settings.channel);
    if (method == "getAppName") return textOrNull(settings.appName);
    if (method == "getPackageName") return textOrNull(settings.packageName);
    if (method == "getAppVersionName") return textOrNull(settings.versionName);
    if (method == "getAppVersionCode") return textOrNull(settings.versionCode);
    if (method == "isStartFromGameCenter") return settings.startFromGameCenter;

    if (method == "getPayPoints") {
        WireObjectArray handles;
        for (std::size_t i = 0; i < settings.payPoints.size(); ++i)
            handles.push_back(SdkObjectHandle{static_cast<int64_t>(i) + 1});
        return handles;
    }
    if (method == "getPayPoint") {
        const std::string idText = ArgOf<std::string>(args, 0);
        int32_t id = 0;
        // The whole text must be a number: "12" is looked up, while "12a", " 12" and "+12" answer
        // null, as from_chars skips no blanks and takes no plus sign.
        const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        if (ec != std::errc() || end != idText.data() + idText.size()) return WireNull{};
        for (std::size_t i = 0; i < settings.payPoints.size(); ++i)
            if (settings.payPoints[i].id == id) return SdkObjectHandle{static_cast<int64_t>(i) + 1};
        // No pay point has this id. When one has, the handle above carries its position and not
        // the id: id 98 in the third entry gives handle 3.
        return WireNull{};
    }

    if (method == "pay") {
        RequestPay(settings.pay, false, ArgOf<std::string>(args, 1), ArgOf<std::string>(args, 3),
                   ArgOf<int32_t>(args, 4), ArgOf<std::shared_ptr<OnPayListener>>(args, 5));
        return WireNull{};
    }
    if (method == "check_pay") {
        // No name or price is passed on, because a check never opens the overlay that would show
        // them.
        RequestPay(settings.checkPay, true, ArgOf<std::string>(args, 1), {}, 0,
                   ArgOf<std::shared_ptr<OnPayListener>>(args, 3));
        return WireNull{};
    }
    if (method == "onExit") {
        RequestExit(ArgOf<std::shared_ptr<OnExitListener>>(args, 1));
        return WireNull{};
    }
    if (method == "excode") {
        // Two forms share the name: three arguments carry a code typed by the player, two carry
        // none and are answered by the configured policy.
        if (args.size() == 3)
            RequestExcode(ArgOf<std::string>(args, 1), ArgOf<std::shared_ptr<OnExcodeListener>>(args, 2));
        else
            RequestExcode(std::nullopt, ArgOf<std::shared_ptr<OnExcodeListener>>(args, 1));
        return WireNull{};
    }
    if (method == "login" || method == "logout" || method == "loadUserData" || method == "updateUserData") {
        // The listener comes last in the argument list of these four methods, whatever their
        // number of arguments, so it is taken from the end.
        RequestLogin(method, args, ArgOf<std::shared_ptr<OnLoginListener>>(args, args.size() - 1));
        return WireNull{};
    }

    if (auto slot = AdSlotOf(method)) {
        if (StartsWith(method, "load")) {
            LoadAd(*slot, ArgOf<std::shared_ptr<OnAdListener>>(args, args.size() - 1));
            return WireNull{};
        }
        if (StartsWith(method, "is")) {
            std::lock_guard guard(mutex);
            return adStates[*slot].loaded;
        }
        if (StartsWith(method, "destroy")) {
            std::lock_guard guard(mutex);
            AdState& state = adStates[*slot];
            state.loaded = false;
            // Dropping the listener also cancels a load still on its way: when that load comes due
            // it finds another listener than its own and gives up. An ad on screen keeps running,
            // but its end then has nobody to tell.
            state.listener.reset();
            if (*slot == AdSlot::Banner) bannerShowing = false;
            return WireNull{};
        }
        // A banner has no overlay; showing it just sets a flag that BannerShowing reports. Shown
        // before it has loaded, it stays hidden, and the end of the load does not bring it up.
        if (*slot == AdSlot::Banner) {
            std::lock_guard guard(mutex);
            if (StartsWith(method, "show"))
                bannerShowing = adStates[AdSlot::Banner].loaded;
            else
                bannerShowing = false;  // hideBannerAd
            return WireNull{};
        }
        if (StartsWith(method, "show")) ShowAd(*slot);
        return WireNull{};
    }

    // init, showToast, logEvent, onMoreGame, openTerms, openPrivacy, float ads, startFromGameCenter.
    return WireNull{};
}

WireReply DesktopSdkClient::CallObject(const SdkObjectHandle& object, const std::string& method) {
    // Handles start at 1, so 0 and negative ids are refused along with those past the end, before
    // the id is used as an index.
    if (object.id < 1 || object.id > static_cast<int64_t>(settings.payPoints.size()))
        return WireFailure{"unknown object " + std::to_string(object.id)};
    const PayPoint& p = settings.payPoints[static_cast<std::size_t>(object.id - 1)];
    auto text = [](const std::optional<std::string>& value) -> WireReply {
        if (value) return *value;
        return WireNull{};
    };
    if (method == "getId") return p.id;
    if (method == "getCode") return text(p.code);
    if (method == "getName") return text(p.name);
    if (method == "getPrice") return p.price;
    if (method == "getLocalizedPrice") return p.localizedPrice;
    if (method == "getLocalizedPriceString") return text(p.localizedPriceString);
    if (method == "getIsoCurrencyCode") return text(p.isoCurrencyCode);
    if (method == "getDesc") return text(p.desc);
    if (method == "getLocalizedName") return text(p.localizedName);
    if (method == "getLocalizedDesc") return text(p.localizedDesc);
    return WireFailure{"no such method: " + method};
}

// ---- pay, exit, redeem codes, login

void DesktopSdkClient::RequestPay(const Answer& answer, bool isCheck, const std::string& payId,
                                  const std::string& payName, int32_t price, std::shared_ptr<OnPayListener> listener) {
    Policy policy = answer.policy;
    // Money never changes hands here: outside developer runs every purchase fails, as on a build
    // without payments.
    if (!TestConfig::DeveloperRun()) policy = Policy::Fail;
    // A check asks whether something was paid earlier, and there is no overlay to put that to the
    // player.
    if (isCheck && policy == Policy::Ask) policy = Policy::Fail;
    switch (policy) {
        case Policy::Succeed:
            Queue(answer.delayMs, [listener] {
                if (listener) listener->onPaySuccess();
            });
            return;
        case Policy::Cancel:
            Queue(answer.delayMs, [listener] {
                if (listener) listener->onPayCanceled();
            });
            return;
        case Policy::Fail:
            Queue(answer.delayMs, [listener, code = answer.failCode, msg = answer.failMessage] {
                if (listener) listener->onPayFailure(code, msg);
            });
            return;
        case Policy::Ask:
            break;
    }
    std::string priceText;
    int32_t id = 0;
    // If the text does not begin with a number that fits, id stays 0, which matches no entry since
    // ids read from the file start at 1.
    std::from_chars(payId.data(), payId.data() + payId.size(), id);
    for (const auto& point : settings.payPoints)
        if (point.id == id && point.localizedPriceString) priceText = *point.localizedPriceString;
    // No price text is configured for this item, so one is made from the price in hundredths: 1299
    // gives "12.99" and 605 gives "6.05". The %02d keeps the zero in the second.
    if (priceText.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d.%02d", price / 100, std::abs(price % 100));
        priceText = buf;
    }
    // Goes through the queue because the call may come from another thread, while overlays are
    // built on the main one. If another overlay is up, the inner function waits its turn.
    Queue(0, [weak = weak_from_this(), payName, priceText, delay = answer.delayMs, listener] {
        auto self = weak.lock();
        if (!self) return;
        self->OpenOrWait([weak, payName, priceText, delay, listener] {
            if (auto me = weak.lock()) me->OpenPayOverlay(payName, priceText, delay, listener);
        });
    });
}

// Answers an exit request. Unlike a payment, the configured delay passes before the dialog
// appears, and the choice is then answered without a further one. A policy other than Succeed or
// Cancel leads to the dialog.
void DesktopSdkClient::RequestExit(std::shared_ptr<OnExitListener> listener) {
    const Answer& answer = settings.exit;
    if (answer.policy == Policy::Succeed) {
        Queue(answer.delayMs, [listener] {
            if (listener) listener->onExitConfirm();
        });
        return;
    }
    if (answer.policy == Policy::Cancel) {
        Queue(answer.delayMs, [listener] {
            if (listener) listener->onExitCancel();
        });
        return;
    }
    Queue(answer.delayMs, [weak = weak_from_this(), listener] {
        auto self = weak.lock();
        if (!self) return;
        if (!host::Engine::Running()) {
            if (listener) listener->onExitCancel();  // nobody to ask
            return;
        }
        // OverlayFree must be asked first: it clears a kind left over from a stopped engine, which
        // would otherwise look like a dialog on screen and take a listener nobody answers. A
        // dialog that is still waiting in line is not joined; the new request lines up behind it.
        if (!self->OverlayFree() && self->overlayKind == OverlayKind::Exit) {
            self->exitWaiters.push_back(listener);  // answered with the choice on screen
            return;
        }
        self->OpenOrWait([weak, listener] {
            if (auto me = weak.lock()) me->OpenExitOverlay(listener);
        });
    });
}

// With a code the policy plays no part: a known code succeeds and any other fails. Without one,
// the policy decides.
void DesktopSdkClient::RequestExcode(const std::optional<std::string>& code,
                                     std::shared_ptr<OnExcodeListener> listener) {
    const Answer& answer = settings.excode;
    if (code) {
        const json* award = nullptr;
        // Case is ignored, so "abc1" finds "ABC1". The loop runs to the end, so among keys that
        // differ just in case the last one counts.
        for (const auto& [known, value] : settings.redeemCodes)
            if (Upper(known) == Upper(*code)) award = &value;
        if (award) {
            Queue(answer.delayMs, [listener, text = AwardText(*award)] {
                if (listener) listener->onSuccess(text);
            });
        } else {
            Queue(answer.delayMs, [listener, msg = answer.failMessage] {
                if (listener) listener->onFailure(msg);
            });
        }
        return;
    }
    switch (answer.policy) {
        case Policy::Succeed:
            Queue(answer.delayMs, [listener, text = AwardText(settings.excodeAward)] {
                if (listener) listener->onSuccess(text);
            });
            return;
        case Policy::Fail:
            Queue(answer.delayMs, [listener, msg = answer.failMessage] {
                if (listener) listener->onFailure(msg);
            });
            return;
        case Policy::Cancel:
        // There is no overlay for typing a code, so asking ends like a player who closed the
        // entry.
        case Policy::Ask:
            Queue(answer.delayMs, [listener] {
                if (listener) listener->onCanceled();
            });
            return;
    }
}

// Answers the four account calls. A logout succeeds whatever the policy says; the other three need
// Succeed and otherwise report the configured message.
void DesktopSdkClient::RequestLogin(const std::string& method, const std::vector<WireArg>& args,
                                    std::shared_ptr<OnLoginListener> listener) {
    const Answer& answer = settings.login;
    if (method == "logout") {
        Queue(answer.delayMs, [listener] {
            if (listener) listener->onLogout();
        });
        return;
    }
    if (answer.policy != Policy::Succeed) {
        Queue(answer.delayMs, [listener, msg = answer.failMessage] {
            if (listener) listener->onFailure(msg);
        });
        return;
    }
    if (method == "login") {
        json user = json::object();
        user["uid"] = settings.loginUid;
        Queue(answer.delayMs, [listener, text = user.dump(-1, ' ', false, json::error_handler_t::replace)] {
            if (listener) listener->onSuccess(text);
        });
    } else if (method == "loadUserData") {
        Queue(answer.delayMs, [listener, text = settings.userDataText] {
            if (listener) listener->onUserDataLoaded(text);
        });
    } else {
        // The text is handed back as if stored, but it is not kept: a later loadUserData still
        // answers with the user data from the settings.
        Queue(answer.delayMs, [listener, text = ArgOf<std::string>(args, 1)] {
            if (listener) listener->onUserDataUpdate(text);
        });
    }
}

// ---- ads

void DesktopSdkClient::LoadAd(AdSlot slot, std::shared_ptr<OnAdListener> listener) {
    {
        std::lock_guard guard(mutex);
        adStates[slot].listener = listener;
    }
    Queue(settings.ads.at(slot).loadDelayMs, [weak = weak_from_this(), slot, listener] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard guard(self->mutex);
            AdState& state = self->adStates[slot];
            if (state.listener != listener) return;  // destroyed or loaded again meanwhile
            state.loaded = true;
        }
        // Called after the lock is released, because a listener may well show the ad straight away
        // and ShowAd takes the same mutex.
        if (listener) listener->onAdLoaded();
    });
}

// Starts an ad if the slot is loaded and not already playing. `loaded` is left set, so the same ad
// can be shown again without another load. A refusal is queued like other answers, so the caller
// does not hear of it inside its own call.
void DesktopSdkClient::ShowAd(AdSlot slot) {
    std::shared_ptr<OnAdListener> listener;
    std::string refusal;
    {
        // Test and mark happen under one lock. `playing` is set before the overlay opens, and
        // stays set while it waits in line, so a second show in that time is refused as "already
        // showing".
        std::lock_guard guard(mutex);
        AdState& state = adStates[slot];
        listener = state.listener;
        if (!state.loaded)
            refusal = "not loaded";
        else if (state.playing)
            refusal = "already showing";
        else
            state.playing = true;
    }
    if (!refusal.empty()) {
        Queue(0, [listener, refusal] {
            if (listener) listener->onAdFailed(refusal);
        });
        return;
    }
    Queue(0, [weak = weak_from_this(), slot] {
        auto self = weak.lock();
        if (!self) return;
        self->OpenOrWait([weak, slot] {
            if (auto me = weak.lock()) me->OpenAdOverlay(slot);
        });
    });
}

// Ends an ad whose time is up. It runs from the queue, so the listener can be called directly. The
// overlay is closed and `playing` cleared before that, which lets the listener start the next ad
// from its callback.
void DesktopSdkClient::AnswerAd(AdSlot slot) {
    if (overlayKind == OverlayKind::Ad) CloseOverlay();
    std::shared_ptr<OnAdListener> listener;
    {
        std::lock_guard guard(mutex);
        AdState& state = adStates[slot];
        state.playing = false;
        // Taken now and not when the ad started: after a destroy there is none, and after a new
        // load the newer listener hears the end.
        listener = state.listener;
    }
    if (!listener) return;
    const AdAnswer& answer = settings.ads.at(slot);
    switch (answer.policy) {
        case Policy::Succeed:
            // The reward comes before the close, so a listener that settles up in onAdClosed
            // already knows of it. Other slots report opened and closed together here, at the end
            // of the ad.
            if (slot == AdSlot::RewardVideo) {
                listener->onAdRewarded(answer.rewardType, answer.rewardAmount);
            } else {
                listener->onAdOpened();
            }
            listener->onAdClosed();
            return;
        case Policy::Cancel:
        case Policy::Ask:
            // Closed without a reward: what the game sees when a player leaves a reward video
            // early.
            listener->onAdClosed();
            return;
        case Policy::Fail:
            listener->onAdFailed(answer.failReason);
            return;
    }
}

// ---- overlays

bool DesktopSdkClient::OverlayFree() {
    if (overlayKind != OverlayKind::None && !overlayRoot) {
        // The engine that showed it has stopped; nobody can answer it any more.
        overlayKind = OverlayKind::None;
        exitWaiters.clear();
    }
    return overlayKind == OverlayKind::None;
}

// Opens at once or joins the end of the line. CloseOverlay takes the next one from the front, so
// overlays appear in the order they were asked for unless a new request gets in between a close
// and the next opening.
void DesktopSdkClient::OpenOrWait(std::function<void()> open) {
    if (OverlayFree())
        open();
    else
        waitingForOverlay.push_back(std::move(open));
}

// Takes the current overlay down and lets one waiting opener go ahead. Also works when no overlay
// was built, as happens after a failed BuildOverlay.
void DesktopSdkClient::CloseOverlay() {
    if (host::Object* root = overlayRoot.get()) {
        root->SetActive(false);  // gone for the pointer at once; destroyed at the end of the frame
        host::Engine::Get().Destroy(*root);
    }
    overlayRoot.reset();
    overlayKind = OverlayKind::None;
    if (waitingForOverlay.empty()) return;
    // Opened from the queue, not from inside a click handler.
    auto next = std::move(waitingForOverlay.front());
    waitingForOverlay.pop_front();
    Queue(0, [weak = weak_from_this(), next = std::move(next)] {
        // Goes through OpenOrWait again, since another request may have opened an overlay before
        // this delivery ran; the opener then joins the end of the line.
        if (auto self = weak.lock()) self->OpenOrWait(next);
    });
}

// Builds a dimmed canvas with a panel, a text and a row of buttons, and calls `chosen` with the
// index of the pressed one. Returns null without a running engine, and the caller must then answer
// the request itself. The caller also sets overlayKind; just the root is recorded here.
host::Object* DesktopSdkClient::BuildOverlay(const std::string& title, const std::vector<std::string>& buttons,
                                             const std::function<void(std::size_t)>& chosen) {
    if (!host::Engine::Running()) return nullptr;
    namespace look = host::ui_look;
    host::Engine& e = host::Engine::Get();
    host::Object& root = host::MakeUiCanvas(kOverlayName, kOverlaySortingOrder);
    e.KeepAcrossScenes(root);
    // Takes every press outside the panel, so the game below gets none.
    host::MakeImage(root, "Dim", {0, 0},
                    {static_cast<float>(host::kCanvasWidth), static_cast<float>(host::kCanvasHeight)}, {0, 0, 0, 0.55f},
                    "", host::PlaceholderShape::RoundBox);
    const float width = host::kCanvasWidth * 0.8f;
    const float height = buttons.empty() ? 260.0f : 380.0f;
    host::UiImage& panel = host::MakeImage(root, "Panel", {0, 0}, {width, height}, look::kPanel);
    host::MakeText(panel.object(), "Text", title, {0, buttons.empty() ? 0.0f : 60.0f}, {width - 60, 200}, 36,
                   look::kInk);
    const float buttonWidth = 220, gap = 40;
    // The empty case needs its own test: size() is unsigned, so 0 - 1 would wrap to a huge number.
    // Two buttons take 2 * 220 + 40 = 480.
    const float total = buttons.size() * buttonWidth + (buttons.empty() ? 0 : (buttons.size() - 1) * gap);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Centres the row on the panel. For two buttons the centres lie at -240 + 110 = -130 and
        // at -130 + 260 = 130.
        const float x = -total / 2 + buttonWidth / 2 + i * (buttonWidth + gap);
        host::Button& b = host::MakeButton(panel.object(), buttons[i], buttons[i], {x, -110}, {buttonWidth, 90},
                                           i == 0 ? look::kGreen : look::kRed);
        b.clicked.Add([chosen, i] { chosen(i); });
    }
    overlayRoot = root.ref();
    return &root;
}

// The kind and the listener are set before the overlay is built, because the fallback below
// answers through AnswerExit, which ignores the call unless the kind is Exit and tells those in
// exitWaiters.
void DesktopSdkClient::OpenExitOverlay(std::shared_ptr<OnExitListener> listener) {
    overlayKind = OverlayKind::Exit;
    exitWaiters = {std::move(listener)};
    auto weak = weak_from_this();
    if (!BuildOverlay("Exit Fernhallow?", {"Exit", "Cancel"}, [weak](std::size_t i) {
            if (auto self = weak.lock()) self->AnswerExit(i == 0);
        }))
        AnswerExit(false);
}

// Gives one choice to each listener that joined the dialog. The list is moved out and the overlay
// closed first, so a new exit request starts with a fresh dialog. The answers are queued and so do
// not run inside the click handler.
void DesktopSdkClient::AnswerExit(bool confirm) {
    if (overlayKind != OverlayKind::Exit) return;  // a second press of the same frame
    auto waiters = std::move(exitWaiters);
    exitWaiters.clear();
    CloseOverlay();
    for (auto& listener : waiters)
        Queue(0, [listener, confirm] {
            if (!listener) return;
            if (confirm)
                listener->onExitConfirm();
            else
                listener->onExitCancel();
        });
}

void DesktopSdkClient::OpenPayOverlay(const std::string& payName, const std::string& priceText, int32_t delayMs,
                                      std::shared_ptr<OnPayListener> listener) {
    overlayKind = OverlayKind::Pay;
    auto weak = weak_from_this();
    // Shared because each button holds its own copy of `choose`; a plain bool captured by value
    // would be separate in each copy, and pressing both in one frame would answer twice.
    auto answered = std::make_shared<bool>(false);
    auto choose = [weak, listener, delayMs, answered](std::size_t i) {
        auto self = weak.lock();
        if (!self || *answered) return;
        *answered = true;
        self->CloseOverlay();
        // The configured delay plays the part of the store's processing time and starts at the
        // press: with 800 ms, success comes 0.8 seconds after Pay. A cancel is answered at the
        // next Pump.
        if (i == 0)
            self->Queue(delayMs, [listener] {
                if (listener) listener->onPaySuccess();
            });
        else
            self->Queue(0, [listener] {
                if (listener) listener->onPayCanceled();
            });
    };
    const std::string title = "Developer payment\n" + (payName.empty() ? std::string("this item") : payName) + " for " +
                              priceText + "?\nNo money is charged.";
    if (!BuildOverlay(title, {"Pay", "Cancel"}, choose)) {
        overlayKind = OverlayKind::None;
        // Takes the path of the Cancel button, so the listener still gets its answer through the
        // queue and the next waiting overlay gets its turn.
        choose(1);  // nobody to ask
    }
}

// An ad has no buttons; a timer ends it through AnswerAd. The timer is queued even when no overlay
// could be built, so the slot does not stay marked as playing. The kind then stays None and
// AnswerAd closes nothing.
void DesktopSdkClient::OpenAdOverlay(AdSlot slot) {
    if (BuildOverlay("Advertisement\n(a stand-in on this build)", {}, {})) overlayKind = OverlayKind::Ad;
    Queue(settings.ads.at(slot).delayMs, [weak = weak_from_this(), slot] {
        if (auto self = weak.lock()) self->AnswerAd(slot);
    });
}

}  // namespace fh
