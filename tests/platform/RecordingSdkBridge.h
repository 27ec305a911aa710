#pragma once
// An SDK side for tests: records every call, checks it against the call tables, answers with
// scripted replies, and keeps the listeners it was given so answers can be delivered later,
// from any thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/SdkBridge.h"

namespace fh::test {

struct RecordedCall {
    std::string method;
    std::vector<WireArg> args;
    std::vector<WireType> types;
};

class RecordingSdkBridge final : public SdkBridge {
public:
    WireReply CallStatic(const std::string& method, const std::vector<WireArg>& args) override;
    WireReply CallObject(const SdkObjectHandle& object, const std::string& method) override;

    // Every later call of `method` answers `reply`; unscripted calls answer null (false, 0, or an
    // empty array, by the table's result).
    void Reply(const std::string& method, WireReply reply);
    // "getAppInfo" for one key answers `value` (before any reply scripted for the whole method).
    void ReplyAppInfo(const std::string& key, std::string value);
    // A pay point object whose getters answer from `getters`.
    SdkObjectHandle AddObject(std::map<std::string, WireReply> getters);

    std::vector<RecordedCall> Calls() const;
    std::vector<std::string> ObjectCalls() const;  // getter names in call order
    // Calls that match no row of the tables, and getters no pay point object has.
    std::vector<std::string> Violations() const;

    // The listeners of the requests so far, oldest first.
    std::vector<std::shared_ptr<OnPayListener>> PayListeners() const;
    std::vector<std::shared_ptr<OnExcodeListener>> ExcodeListeners() const;
    std::vector<std::shared_ptr<OnExitListener>> ExitListeners() const;
    std::vector<std::shared_ptr<OnLoginListener>> LoginListeners() const;
    std::vector<std::shared_ptr<OnAdListener>> AdListeners() const;

    // Called with each static call after it is recorded, outside the lock (to look at state the
    // caller set up before the call went out).
    void OnEachCall(std::function<void(const RecordedCall&)> observer);

    // Runs `answer` on a new thread and waits for it, as an SDK answering from its own thread.
    static void AnswerFromOtherThread(const std::function<void()>& answer);

private:
    WireReply Answer(const std::string& method, const std::vector<WireArg>& args);
    template <class L>
    std::vector<std::shared_ptr<L>> ListenersOf() const;

    mutable std::mutex mutex;
    std::vector<RecordedCall> calls;
    std::vector<std::string> objectCalls;
    std::vector<std::string> violations;
    std::map<std::string, WireReply> replies;
    std::map<std::string, std::string> appInfo;
    std::vector<std::map<std::string, WireReply>> objects;
    std::function<void(const RecordedCall&)> observer;
};

}  // namespace fh::test
