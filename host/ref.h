#pragma once
// Handles to objects and behaviours that tell when their target is gone.
// The owner keeps a shared "alive" token; a Ref holds a weak copy of it, so a Ref to a
// destroyed target reads as null instead of dangling.
#include <memory>
#include <type_traits>

namespace host {

struct AliveToken {};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, const std::shared_ptr<AliveToken>& token) : target_(target), alive_(token) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : target_(other.get()), alive_(other.token()) {}

    T* get() const { return alive_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { target_ = nullptr; alive_.reset(); }
    std::weak_ptr<AliveToken> token() const { return alive_; }

    template <class U>
    Ref<U> As() const {
        U* u = dynamic_cast<U*>(get());
        return u ? Ref<U>(u, alive_.lock()) : Ref<U>();
    }

private:
    T* target_ = nullptr;
    std::weak_ptr<AliveToken> alive_;
};

}  // namespace host
