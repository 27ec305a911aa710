#pragma once
// What the dialogs at a level's end share: the way back behind the curtain, and waits on the
// frame loop's always-running list (they run while the level is paused).
#include <functional>

#include <string>

#include "core/scene/SceneType.h"
#include "host/object.h"

namespace fh {

// Closes the dialogs and switches to `type` behind the curtain; a switch already on its way is
// left to finish.
void SwitchSceneBehindCurtain(SceneType type);
inline void LeaveLevelForCastle() { SwitchSceneBehindCurtain(SceneType::CastleScene); }

// Runs `action` on the first frame after which the summed frame time passes `seconds`, while
// `owner` lives. Without a frame loop it waits on the owner's timer instead.
void AfterAlwaysRunning(float seconds, host::Behaviour& owner, std::function<void()> action);

// Shows the win-streak badge `combo` (its picture in the child "Icon") while the streak event runs
// with a streak above 0, and masks the dialogs against input for `maskTime` as it pops in; else
// hides it. True when it shows.
bool ShowStreakBadge(host::Object* combo, float maskTime);

}  // namespace fh
