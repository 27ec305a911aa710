#pragma once
// Ordered listener lists for interface events (clicks, value changes, animation ends).
//
//   int id = button.onClick.Add([] { ... });
//   button.onClick.Remove(id);
//
// Listeners run in the order they were added. One added while the list is being called waits for
// the next call; one removed meanwhile (itself included) is not called again. A listener that
// throws is reported through the engine and the others still run.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Reports an exception that escaped a listener (the engine's exception sink, or stderr).
void ReportListenerError(const std::string& what, const std::string& where);

template <class... Args>
class Listeners final {
public:
    using Fn = std::function<void(Args...)>;

    int Add(Fn f) {
        if (!f) return 0;
        int id = ++nextId_;
        entries_.push_back({id, std::move(f)});
        return id;
    }
    // Answers whether a listener with this id was there.
    bool Remove(int id) {
        for (auto& e : entries_)
            if (e.id == id && e.fn) {
                e.fn = nullptr;
                Compact();
                return true;
            }
        return false;
    }
    void Clear() {
        for (auto& e : entries_) e.fn = nullptr;
        Compact();
    }
    std::size_t Count() const {
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.fn); }));
    }
    bool Empty() const { return Count() == 0; }

    // `where` names the event in error reports ("click on UI/Dialog/Close").
    void Invoke(const std::string& where, Args... args) {
        ++depth_;
        const int last = nextId_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id > last || !entries_[i].fn) continue;
            Fn f = entries_[i].fn;  // a copy: the listener may remove itself
            try {
                f(args...);
            } catch (const std::exception& ex) {
                ReportListenerError(ex.what(), where);
            } catch (...) {
                ReportListenerError("unknown exception", where);
            }
        }
        --depth_;
        Compact();
    }

private:
    struct Entry {
        int id;
        Fn fn;
    };
    void Compact() {
        if (depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }
    std::vector<Entry> entries_;
    int nextId_ = 0;
    int depth_ = 0;
};

}  // namespace host
