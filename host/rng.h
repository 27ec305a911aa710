#pragma once
// The one source of randomness. Seeded once (`--seed N`, or by tests); everything random draws from it.
#include <cstdint>
#include <random>

namespace host {

class Rng final {
public:
    explicit Rng(std::uint64_t seed = 5489u) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
    }
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        return std::uniform_real_distribution<float>(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1))(engine_);
    }
    // A float in [0, 1).
    float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }
    std::mt19937_64& Engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace host
