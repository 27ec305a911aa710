#pragma once
namespace fh {

// The cutscene player; the cutscene issue grows it. Its flags that no cutscene and no cutscene step
// is running, and the running action's step, are read by the castle, the tasks and the dialogs.
class PlotManager final {
public:
    PlotManager() = delete;
    static inline bool isStepFinished = true;
    static inline bool isPlotFinish = true;
    static inline int currStep = 0;  // 1-based step of the running action; 0 when none runs
    static void ResetForTests() {
        isStepFinished = isPlotFinish = true;
        currStep = 0;
    }
};

}  // namespace fh
