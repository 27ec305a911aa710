/*
 * Stands in for the SDK side in tests: it records calls, checks them against the table of known
 * signatures and answers with scripted or default replies. A static call is recorded first, then
 * shown to the observer, then answered. Objects made by AddObject answer getter calls through
 * their handle. Calls that fit no signature and scripted replies of the wrong type are collected
 * as violations, which a test can check at its end. One mutex guards the shared state, and readers
 * get copies.
 */
#include "platform/RecordingSdkBridge.h"

#include <thread>

namespace fh::test {

namespace {

// Booleans, numbers and arrays get false, zero or an empty array; strings, objects and calls
// without a result get null.
WireReply DefaultReply(WireResult result) {
    switch (result) {
        case WireResult::Boolean: return false;
        case WireResult::Int: return int32_t{0};
        case WireResult::Float: return 0.0f;
        case WireResult::ObjectArray: return WireObjectArray{};
        case WireResult::None:
        case WireResult::String:
        case WireResult::Object: break;
    }
    return WireNull{};
}

bool ReplyFits(const WireReply& reply, WireResult result) {
    // Failure and null pass for any result type, so a test can script either for any method. For a
    // call without a result they are the sole replies that fit.
    if (std::holds_alternative<WireFailure>(reply) || std::holds_alternative<WireNull>(reply)) return true;
    switch (result) {
        case WireResult::None: return false;
        case WireResult::String: return std::holds_alternative<std::string>(reply);
        case WireResult::Int: return std::holds_alternative<int32_t>(reply);
        case WireResult::Float: return std::holds_alternative<float>(reply);
        case WireResult::Boolean: return std::holds_alternative<bool>(reply);
        case WireResult::Object: return std::holds_alternative<SdkObjectHandle>(reply);
        case WireResult::ObjectArray: return std::holds_alternative<WireObjectArray>(reply);
    }
    return false;
}

// Lists the argument types, not their values, since the types are what the signature lookup failed
// on.
std::string Describe(const std::string& method, const std::vector<WireArg>& args) {
    std::string text = method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += WireTypeName(WireTypeOf(args[i]));
    }
    return text + ")";
}

}  // namespace

WireReply RecordingSdkBridge::CallStatic(const std::string& method, const std::vector<WireArg>& args) {
    RecordedCall call{method, args, {}};
    for (const auto& arg : args) call.types.push_back(WireTypeOf(arg));
    std::function<void(const RecordedCall&)> watch;
    {
        std::lock_guard guard(mutex);
        calls.push_back(call);
        watch = observer;
    }
    // The observer runs with the mutex released, so it can use the bridge without blocking on a
    // lock its own thread holds. As the answer is worked out afterwards, a Reply() made by the
    // observer already counts for this call.
    if (watch) watch(call);
    return Answer(method, args);
}

void RecordingSdkBridge::ReplyAppInfo(const std::string& key, std::string value) {
    std::lock_guard guard(mutex);
    appInfo[key] = std::move(value);
}

WireReply RecordingSdkBridge::Answer(const std::string& method, const std::vector<WireArg>& args) {
    std::lock_guard guard(mutex);
    const WireSignature* row = FindWireSignature(method, args);
    if (!row) {
        violations.push_back("no such call: " + Describe(method, args));
        return WireFailure{"no such method " + Describe(method, args)};
    }
    // A value set for the key in the second argument wins over a scripted reply; an unknown key
    // falls through to the scripted or default reply.
    if (method == "getAppInfo" && args.size() == 2) {
        if (const auto* key = std::get_if<std::string>(&args[1])) {
            auto it = appInfo.find(*key);
            if (it != appInfo.end()) return it->second;
        }
    }
    auto scripted = replies.find(method);
    if (scripted == replies.end()) return DefaultReply(row->result);
    if (!ReplyFits(scripted->second, row->result)) {
        violations.push_back("scripted reply of the wrong type for " + method);
        return WireFailure{"bad reply"};
    }
    return scripted->second;
}

WireReply RecordingSdkBridge::CallObject(const SdkObjectHandle& object, const std::string& method) {
    std::lock_guard guard(mutex);
    // Recorded before the checks, so a call that fails them is listed as well.
    objectCalls.push_back(method);
    const WireGetter* getter = nullptr;
    for (const auto& g : PayPointGetters())
        if (g.method == method) getter = &g;
    if (!getter) {
        violations.push_back("no such getter: " + method);
        return WireFailure{"no such method " + method};
    }
    // Handles count from 1, so id 1 is objects[0] and 0 is no object. Both ends are checked before
    // the cast, as a negative id would turn into a huge index.
    if (object.id < 1 || object.id > static_cast<int64_t>(objects.size())) {
        violations.push_back("unknown object for " + method);
        return WireFailure{"unknown object"};
    }
    const auto& values = objects[static_cast<size_t>(object.id - 1)];
    auto found = values.find(method);
    if (found == values.end()) return DefaultReply(getter->result);
    return found->second;
}

// Replaces the former observer; an empty function ends the watching.
void RecordingSdkBridge::OnEachCall(std::function<void(const RecordedCall&)> watch) {
    std::lock_guard guard(mutex);
    observer = std::move(watch);
}

// The reply stands for later calls of the method until it is replaced. Its type is checked when a
// call is answered, not here.
void RecordingSdkBridge::Reply(const std::string& method, WireReply reply) {
    std::lock_guard guard(mutex);
    replies[method] = std::move(reply);
}

SdkObjectHandle RecordingSdkBridge::AddObject(std::map<std::string, WireReply> getters) {
    std::lock_guard guard(mutex);
    objects.push_back(std::move(getters));
    // The size after the push is the handle, so the first object gets 1.
    return SdkObjectHandle{static_cast<int64_t>(objects.size())};
}

std::vector<RecordedCall> RecordingSdkBridge::Calls() const {
    std::lock_guard guard(mutex);
    return calls;
}

std::vector<std::string> RecordingSdkBridge::ObjectCalls() const {
    std::lock_guard guard(mutex);
    return objectCalls;
}

std::vector<std::string> RecordingSdkBridge::Violations() const {
    std::lock_guard guard(mutex);
    return violations;
}

// Collects listeners in the order of the calls; one handed over twice appears twice. The recorded
// arguments share ownership, so a listener outlives the call that passed it.
template <class L>
std::vector<std::shared_ptr<L>> RecordingSdkBridge::ListenersOf() const {
    std::lock_guard guard(mutex);
    std::vector<std::shared_ptr<L>> found;
    for (const auto& call : calls)
        for (const auto& arg : call.args)
            if (const auto* listener = std::get_if<std::shared_ptr<L>>(&arg)) found.push_back(*listener);
    return found;
}

std::vector<std::shared_ptr<OnPayListener>> RecordingSdkBridge::PayListeners() const { return ListenersOf<OnPayListener>(); }
std::vector<std::shared_ptr<OnExcodeListener>> RecordingSdkBridge::ExcodeListeners() const {
    return ListenersOf<OnExcodeListener>();
}
std::vector<std::shared_ptr<OnExitListener>> RecordingSdkBridge::ExitListeners() const { return ListenersOf<OnExitListener>(); }
std::vector<std::shared_ptr<OnLoginListener>> RecordingSdkBridge::LoginListeners() const {
    return ListenersOf<OnLoginListener>();
}
std::vector<std::shared_ptr<OnAdListener>> RecordingSdkBridge::AdListeners() const { return ListenersOf<OnAdListener>(); }

void RecordingSdkBridge::AnswerFromOtherThread(const std::function<void()>& answer) {
    std::thread sdkThread(answer);
    // Joining makes the answer's effects visible to the caller on return. The answer must not wait
    // for the calling thread, which is blocked here, nor throw, which would end the program.
    sdkThread.join();
}

}  // namespace fh::test
