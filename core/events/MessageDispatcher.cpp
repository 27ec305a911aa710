#include "core/events/MessageDispatcher.h"

#include <algorithm>

namespace fh {

MessageHandler MessageDispatcher::RegisterMessageHandler(std::uint32_t id, MessageHandler handler) {
    if (!handler) return {};
    auto& entry = m_HandlerMap[id];
    // Copy-on-write: a send in progress keeps the combination it started with.
    auto next = entry ? std::make_shared<std::vector<MessageHandler>>(*entry) : std::make_shared<std::vector<MessageHandler>>();
    next->push_back(handler);
    entry = std::move(next);
    return handler;
}

void MessageDispatcher::UnRegisterMessageHandler(std::uint32_t id, const MessageHandler& handler) {
    if (!handler && handler.target == nullptr) return;
    auto it = m_HandlerMap.find(id);
    if (it == m_HandlerMap.end() || !it->second) return;
    const auto& list = *it->second;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].SameAs(handler)) {
            auto next = std::make_shared<std::vector<MessageHandler>>(list);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            it->second = std::move(next);  // the entry stays, possibly empty
            return;
        }
    }
}

void MessageDispatcher::SendMessage(std::uint32_t id, const std::any& arg) {
    auto it = m_HandlerMap.find(id);
    if (it == m_HandlerMap.end() || !it->second || it->second->empty()) return;
    auto snapshot = it->second;  // handlers added or removed during this send count from the next
    for (const auto& h : *snapshot) {
        if (h.bound && h.alive.expired()) continue;
        h.fn(id, arg);  // a failing handler stops this send; the failure reaches the sender
    }
}

std::size_t MessageDispatcher::HandlerCount(std::uint32_t id) const {
    auto it = m_HandlerMap.find(id);
    return it == m_HandlerMap.end() || !it->second ? 0 : it->second->size();
}

}  // namespace fh
