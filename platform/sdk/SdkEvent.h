#pragma once
// A multicast event of the SDK layer. Subscribing and unsubscribing swap the handler list
// atomically, so they are safe from any thread; raising walks the list as it was at that moment.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fh {

// The record of events that carry nothing.
struct EmptyEventArgs {};

template <class Args>
class SdkEvent final {
public:
    using Handler = std::function<void(const void* sender, const Args& args)>;

    SdkEvent() : list(std::make_shared<const List>()) {}
    SdkEvent(const SdkEvent&) = delete;
    SdkEvent& operator=(const SdkEvent&) = delete;

    // Answers the id that removes the handler again.
    int Add(Handler handler) {
        if (!handler) return 0;
        const int id = nextId.fetch_add(1) + 1;
        auto old = list.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            next->emplace_back(id, handler);
            if (list.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next)))) return id;
        }
    }
    void Remove(int id) {
        auto old = list.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            std::erase_if(*next, [id](const Entry& e) { return e.first == id; });
            if (next->size() == old->size()) return;
            if (list.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next)))) return;
        }
    }
    bool HasHandlers() const { return !list.load()->empty(); }
    void Raise(const void* sender, const Args& args) const {
        auto snapshot = list.load();
        for (const auto& [id, handler] : *snapshot) handler(sender, args);
    }

private:
    using Entry = std::pair<int, Handler>;
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list;
    std::atomic<int> nextId{0};
};

// Hands every event of `from` on to `to`, with `sender` in place of the original sender and the
// record unchanged; nothing is raised while `to` has no handlers.
template <class Args>
void ForwardEvent(SdkEvent<Args>& from, SdkEvent<Args>& to, const void* sender) {
    from.Add([&to, sender](const void*, const Args& args) {
        if (to.HasHandlers()) to.Raise(sender, args);
    });
}

}  // namespace fh
