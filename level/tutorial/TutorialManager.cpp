#include "level/tutorial/TutorialManager.h"

#include "core/events/GlobalVariables.h"
#include "host/templates.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(TutorialManager);
void TutorialManager::ShowOverlay() { GlobalVariables::ShowingTutorial = true; }
void TutorialManager::FinishTutorial() { GlobalVariables::ShowingTutorial = false; }
}  // namespace fh
