#pragma once
// The cutscene player, one object of the castle scene. It plays a task's actions one after another,
// each until the parts it started have reported back, and books the end: the built items' styles
// are saved, the camera and the interface bar are given back. Its flags (no cutscene runs, the
// running action is done, the action's step) are read everywhere and stay at rest outside the castle.
// The cutscene work grows it (the other parts of an action, the time gate, skip, the bookkeeping
// of tasks, rooms and characters, the first-launch cutscene).
#include <memory>
#include <vector>

#include "castle/items/ItemTypes.h"
#include "core/config/TestConfig.h"
#include "core/scene/SceneSingleton.h"
#include "cutscene/CDAction.h"

namespace fh {

class PlotManager final : public SceneSingleton<PlotManager> {
public:
    static inline bool isStepFinished = true;  // the running action is done (true at rest)
    static inline bool isPlotFinish = true;    // no cutscene runs
    static inline int currStep = 0;            // 1-based step of the running action; 0 when none runs
    static void ResetForTests() {
        isStepFinished = isPlotFinish = true;
        currStep = 0;
    }

    std::vector<bool> stepFinishCondition;  // one per started part of the running action
    bool delayTimeFinish = true;
    std::shared_ptr<CDAction> currPlotAction;
    std::shared_ptr<Task> currTaskPlot;
    std::vector<ItemIndex> unlockItemID;  // items this cutscene builds

    void OnWake() override;
    // Idle flags; in a developer run with `--build`, that build played as a cutscene of its own.
    void OnStart() override;
    void OnDestroy() override;

    // The older entry of a cutscene written as a step string (the castle's older panel); the
    // cutscene work plays it. For now it is only logged.
    void StartPlot(int plotID);
    // Plays the cutscene: the camera under story control, the bar slid out, the actions in order.
    void StartNewPlot(std::shared_ptr<Task> task);
    // A step handler's report: counts for the running action (or -1 always), once per condition.
    void FinishOneCondition(int step);
    // Starts the running action's character part when it has one (actions carry none yet).
    void PlotInsertRoleAction();
    // Whether the action's build part names an item that asks for a style.
    bool JudgeIsSelectItem(const CDAction& action);
    // Abandons the running cutscene: nothing is saved or recorded.
    void CancelAllStep();
    // Every item the cutscene built keeps its style (style 0 when none was chosen); one save.
    void UnlockItem();
    // The end of a cutscene.
    void DealNewPlotFinish();

private:
    host::Routine ActionLoop();
    void StartNewAction(const std::shared_ptr<CDAction>& action);
    // Stops the handlers of the running action: a build's item stops its routines.
    void DealUnFinishstep();
    host::Routine DeveloperBuild(TestConfig::DevBuild part);
};

}  // namespace fh
