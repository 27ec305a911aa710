#pragma once
// The app-wide message bus: integer ids, any number of handlers per id, delivered at once.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/events/MessageDispatcherType.h"
#include "core/events/Singleton.h"
#include "host/object.h"

namespace fh {

// A handler is a target and a function; two handlers are equal when both are the same. The
// function is named by `key`, so a caller removes a handler by building it again from the same
// target and key. A handler bound to a behaviour is never called once that behaviour is gone.
struct MessageHandler {
    using Fn = std::function<void(std::uint32_t iMessageType, const std::any& arg)>;
    const void* target = nullptr;
    std::string key;
    Fn fn;
    std::weak_ptr<host::AliveToken> alive;
    bool bound = false;

    MessageHandler() = default;
    MessageHandler(const void* target_, std::string key_, Fn fn_) : target(target_), key(std::move(key_)), fn(std::move(fn_)) {}
    // Bound to a behaviour: dropped silently once it is destroyed.
    MessageHandler(host::Behaviour& owner, std::string key_, Fn fn_)
        : target(&owner), key(std::move(key_)), fn(std::move(fn_)), alive(owner.aliveToken()), bound(true) {}
    explicit operator bool() const { return static_cast<bool>(fn); }
    bool SameAs(const MessageHandler& o) const { return target == o.target && key == o.key; }
};

class MessageDispatcher final : public Singleton<MessageDispatcher> {
public:
    // A handler without a function is ignored (nothing stored; an empty handler comes back).
    MessageHandler RegisterMessageHandler(std::uint32_t id, MessageHandler handler);
    void UnRegisterMessageHandler(std::uint32_t id, const MessageHandler& handler);
    void SendMessage(std::uint32_t id, const std::any& arg = {});

    MessageHandler RegisterMessageHandler(MessageDispatcherType id, MessageHandler h) {
        return RegisterMessageHandler(Id(id), std::move(h));
    }
    void UnRegisterMessageHandler(MessageDispatcherType id, const MessageHandler& h) { UnRegisterMessageHandler(Id(id), h); }
    void SendMessage(MessageDispatcherType id, const std::any& arg = {}) { SendMessage(Id(id), arg); }

    std::size_t HandlerCount(std::uint32_t id) const;

private:
    friend class Singleton<MessageDispatcher>;
    MessageDispatcher() = default;
    // Each entry is a combination; sends take a snapshot of it.
    std::map<std::uint32_t, std::shared_ptr<const std::vector<MessageHandler>>> m_HandlerMap;
};

}  // namespace fh
