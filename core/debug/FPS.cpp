/*
 * Measures frame rate and process memory and draws both as text over the interface. OnStart sizes
 * the text from the screen, and OnFrame then rebuilds the stored string from fresh memory figures
 * and the last finished rate before feeding the current frame to Tick. A new rate therefore
 * appears one frame after its interval ends. OnInterface only draws the string that OnFrame left.
 */
#include "core/debug/FPS.h"

#include <imgui.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "host/engine.h"
#include "host/imgui_layer.h"
#include "host/platform.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(FPS);

FPS::Memory FPS::ReadMemory() {
    Memory m;
    struct mallinfo2 mi = mallinfo2();
    // Blocks the allocator maps directly (hblkhd) are counted apart from its arena, so they are
    // added to both the used and the reserved figure.
    m.usedHeap = mi.uordblks + mi.hblkhd;
    m.reservedMemory = mi.arena + mi.hblkhd;
    m.unusedReserved = mi.fordblks;
    // /proc/self/statm: size resident shared text lib data dt, in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    long page = sysconf(_SC_PAGESIZE);
    // A failed read or page size leaves the figure at 0. For example, 25600 resident pages of 4096
    // bytes are 104857600 bytes, shown as 104M.
    if (statm >> size >> resident && page > 0) m.allMemory = resident * static_cast<std::uint64_t>(page);
    return m;
}

std::string FPS::BuildText(const Memory& memory, const std::string& fpsText) {
    auto mb = [](std::uint64_t bytes) { return bytes / 1000000u; };
    return fmt::format("UsedHeap:{}M\nGfxDriver:{}M\nAllMemory:{}M\nReservedMemory:{}M\nUnUsedReserved:{}M\nFPS:{}\n",
                       mb(memory.usedHeap), mb(memory.gfxDriver), mb(memory.allMemory), mb(memory.reservedMemory),
                       mb(memory.unusedReserved), fpsText);
}

void FPS::Tick(float deltaTime, float timeScale) {
    // A frame that took no time (the game paused by its time scale) says nothing about the rate.
    if (!(deltaTime > 0)) return;
    timeleft -= deltaTime;
    // deltaTime is already scaled, so dividing the scale by it gives the real rate: at scale 2 a
    // real 0.02 s frame arrives as 0.04, and 2 / 0.04 = 50.
    accum += timeScale / deltaTime;
    ++frames;
    if (timeleft <= 0) {
        fps = accum / static_cast<float>(frames);
        FPSAAA = fmt::format("{:.2f}", fps);
        accum = 0;
        frames = 0;
        timeleft = updateInterval;
    }
}

void FPS::Configure(const nlohmann::json& settings) {
    if (settings.contains("OnMemoryGUI") && settings["OnMemoryGUI"].is_boolean())
        OnMemoryGUI = settings["OnMemoryGUI"].get<bool>();
}

void FPS::OnStart() {
    timeleft = updateInterval;
    const auto& dev = host::Device::Info();
    h = static_cast<float>(dev.screenHeight) / 720.0f;
    w = static_cast<float>(dev.screenWidth) / 1280.0f;
    // Text size follows the width alone: a 1920-pixel-wide screen gives w = 1.5 and a font size of
    // 45.
    fontSize = static_cast<int>(30 * w);
    color = {1, 0, 0, 1};
    rect = {10, 70, 200 * w, 60 * h};
}

void FPS::OnFrame() {
    const auto& clock = host::Engine::Get().clock();
    sb = BuildText(ReadMemory(), FPSAAA);
    Tick(clock.deltaTime, clock.timeScale);
}

void FPS::OnInterface() {
    if (!OnMemoryGUI || sb.empty()) return;
    // Drawn over everything and never in the way of a touch; the text may run past the rectangle.
    ImFont* font = host::ImGuiLayer::Font(fontSize);
    ImGui::GetForegroundDrawList()->AddText(font ? font : ImGui::GetFont(), static_cast<float>(fontSize),
                                            ImVec2(rect.x, rect.y),
                                            ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a)),
                                            sb.c_str(), sb.c_str() + sb.size());
}

}  // namespace fh
