#pragma once
// The frame-rate and memory overlay of developer runs: six red lines near the top-left corner,
// the rate averaged over half-second intervals.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/math.h"
#include "host/object.h"

namespace fh {

class FPS final : public host::Behaviour {
public:
    // Memory figures in bytes; 0 where this platform has no such figure.
    struct Memory {
        std::uint64_t usedHeap = 0;        // the allocator's bytes in use (the game's objects)
        std::uint64_t gfxDriver = 0;       // graphics driver memory: no figure here
        std::uint64_t allMemory = 0;       // resident set of the process
        std::uint64_t reservedMemory = 0;  // what the allocator took from the system
        std::uint64_t unusedReserved = 0;  // of that, free inside the allocator
    };
    static Memory ReadMemory();
    // The six lines, each ending with a line feed; figures in whole megabytes (10^6 bytes).
    static std::string BuildText(const Memory& memory, const std::string& fpsText);

    // The rate: one frame of `deltaTime` (scaled) at `timeScale`.
    void Tick(float deltaTime, float timeScale);

    void Configure(const nlohmann::json& settings) override;
    void OnStart() override;
    void OnFrame() override;
    void OnInterface() override;

    float w = 1, h = 1;
    host::Rect rect;  // top-left origin, y down (the layer's space)
    bool OnMemoryGUI = true;
    int MaxUsedHeap = 50;
    int MaxAllMemory = 200;
    std::string sb;
    float updateInterval = 0.5f;
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    float fps = 0;
    std::string FPSAAA;
    int fontSize = 30;
    host::Color color{1, 0, 0, 1};
};

}  // namespace fh
