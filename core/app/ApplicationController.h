#pragma once
namespace fh {
// What the game does when the application is paused (it saves) or resumed.
class ApplicationController final {
public:
    ApplicationController() = delete;
    static void ProcessApplicationPause(bool isPause);
    // Nothing calls it: closing the window is a pause, then the game quits.
    static void ProcessApplicationQuit();
    // The window lost the focus: the writes handed over are finished first.
    static void ProcessFocusLost();
};
}  // namespace fh
