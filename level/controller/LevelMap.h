#pragma once
// Where a completed level and its stars are reported. The game shows no level map; a map (or a
// test) may listen.
#include <functional>
#include <utility>

namespace fh {

class LevelMap final {
public:
    LevelMap() = delete;
    using Listener = std::function<void(int level, int stars)>;
    // One listener at a time; an empty one stops listening.
    static void SetListener(Listener listener) { listener_() = std::move(listener); }
    static void CompleteLevel(int level, int stars) {
        if (listener_()) listener_()(level, stars);
    }

private:
    static Listener& listener_() {
        static Listener l;
        return l;
    }
};

}  // namespace fh
