#pragma once
// One instance of a plain class, made on first use under a lock.
#include <memory>
#include <mutex>

namespace fh {

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!_instance) {
            std::lock_guard<std::mutex> guard(_lock);
            // cppcheck-suppress identicalInnerCondition ; tested again under the lock
            if (!_instance) _instance.reset(new T());
        }
        return *_instance;
    }
    // Tests start from a fresh instance.
    static void ResetForTests() {
        std::lock_guard<std::mutex> guard(_lock);
        _instance.reset();
    }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> _instance;
    static inline std::mutex _lock;
};

}  // namespace fh
