// The back-end every test runs on: no window, no pixels. Input comes from the test, time from
// the engine's fixed step; only RealSeconds reads the clock.
#include <chrono>
#include <cstdint>
#include <iostream>

#include "host/backend.h"

namespace host {

namespace {

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend() : start_(std::chrono::steady_clock::now()) {}

    void PollInput(InputState&) override {}  // tests press keys and pointers by hand
    void Present(const DrawList&) override { ++presented_; }
    bool SaveScreenshot(const std::string& path) override {
        std::cerr << "screenshot: " << path << ": not written after " << presented_
                  << " frames: screenshots need the window back-end\n";
        return false;
    }
    double RealSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void WaitForFrame(double) override {}  // headless runs as fast as it can
    bool IsHeadless() const override { return true; }

private:
    std::chrono::steady_clock::time_point start_;
    std::uint64_t presented_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace host
