#pragma once
namespace fh {
// What the game does when the application is paused (it saves) or resumed.
class ApplicationController final {
public:
    ApplicationController() = delete;
    static void ProcessApplicationPause(bool isPause);
    // Nothing calls it: closing the window is a pause, then the game quits.
    static void ProcessApplicationQuit();
};
}  // namespace fh
