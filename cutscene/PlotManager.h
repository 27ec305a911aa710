#pragma once
namespace fh {

// The cutscene player; the cutscene issue grows it. Its flag that no cutscene step is running is
// read by the castle, the tasks and the dialogs.
class PlotManager final {
public:
    PlotManager() = delete;
    static inline bool isStepFinished = true;
};

}  // namespace fh
