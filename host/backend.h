#pragma once
// A back-end turns a frame's draw list into pixels and the platform's events into input.
#include <memory>
#include <string>

#include "host/draw_list.h"
#include "host/input.h"

namespace host {

class Backend {
public:
    virtual ~Backend() = default;
    // Collects the platform's events since the last call into `input` (after input.BeginFrame()).
    virtual void PollInput(InputState& input) = 0;
    // Draws one frame.
    virtual void Present(const DrawList& list) = 0;
    // Writes the last presented frame as a PNG; false (with a logged reason) when it cannot.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // Real seconds since the back-end started (only the back-end reads the platform clock).
    virtual double RealSeconds() = 0;
    // Waits until `seconds` of real time have passed since the last call (frame pacing).
    virtual void WaitForFrame(double seconds) = 0;
    virtual bool IsHeadless() const = 0;
};

// Draws nothing, keeps no window; time is whatever the engine's fixed step says.
std::unique_ptr<Backend> MakeHeadlessBackend();
// An SDL2 window with a 720x1280 portrait canvas scaled to fit. Falls back to SDL's offscreen
// driver when there is no display. Returns null (with a message on stderr) when SDL cannot start.
std::unique_ptr<Backend> MakeSdlBackend(const std::string& title, bool offscreen);

}  // namespace host
