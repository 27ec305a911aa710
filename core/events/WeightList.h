#pragma once
// A list of colour weights that can be held by several owners at once: the attempts at a level share
// one process-wide list with the running level, so what the difficulty help adds to it stays for the
// next attempt. Copying a WeightList shares its list; assigning a plain vector gives a list of its own.
// Holding no list ("none") is not the same as holding an empty one.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace fh {

class WeightList {
public:
    WeightList() = default;
    WeightList(std::vector<int> weights) : list_(std::make_shared<std::vector<int>>(std::move(weights))) {}
    WeightList(std::initializer_list<int> weights) : WeightList(std::vector<int>(weights)) {}
    WeightList& operator=(std::vector<int> weights) {
        list_ = std::make_shared<std::vector<int>>(std::move(weights));
        return *this;
    }
    WeightList& operator=(std::initializer_list<int> weights) { return *this = std::vector<int>(weights); }

    explicit operator bool() const { return static_cast<bool>(list_); }
    bool has_value() const { return static_cast<bool>(list_); }
    void reset() { list_.reset(); }
    // Whether both hold the very same list.
    bool SharesWith(const WeightList& other) const { return list_ && list_ == other.list_; }

    // The weights; none reads as an empty list.
    const std::vector<int>& get() const { return list_ ? *list_ : Empty(); }
    operator const std::vector<int>&() const { return get(); }
    const std::vector<int>& operator*() const { return get(); }
    // For changing the weights in place (every holder sees it); a list is made when none is held.
    std::vector<int>& Mutable() {
        if (!list_) list_ = std::make_shared<std::vector<int>>();
        return *list_;
    }

    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    int operator[](std::size_t i) const { return get()[i]; }
    std::vector<int>::const_iterator begin() const { return get().begin(); }
    std::vector<int>::const_iterator end() const { return get().end(); }

    friend bool operator==(const WeightList& a, const std::vector<int>& b) { return a.get() == b; }

private:
    static const std::vector<int>& Empty() {
        static const std::vector<int> none;
        return none;
    }
    std::shared_ptr<std::vector<int>> list_;
};

}  // namespace fh
