#include "level/tutorial/TutorialManager.h"

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(TutorialManager);
void TutorialManager::ShowOverlay() { GlobalVariables::ShowingTutorial = true; }
void TutorialManager::FinishTutorial() { GlobalVariables::ShowingTutorial = false; }

void TutorialManager::ShowTutorial() {
    if (host::Object* shown = object().Child(0)) host::Engine::Get().Destroy(*shown);
    const UserData& d = UserDataManager::Instance().GetService();
    DebugUtils::Log(DebugType::Other, "Current tutorial progress is: " + std::to_string(d.tutorialProgress));
    DebugUtils::Log(DebugType::Other, "Current level is:" + std::to_string(d.level));
}
}  // namespace fh
