#pragma once
// The board's render queue: render messages are played in arrival order from the next frame on.
#include <functional>
#include <vector>

#include "core/scene/SceneSingleton.h"
#include "level/RenderMessageEvent.h"

namespace fh {

class RenderManager : public SceneSingleton<RenderManager> {
public:

    void AddMessageToRenderList(RenderMessageEvent e);
    // Called by the frame loop, first in the frame, while rendering of the level is on.
    void RenderUpdate();
    void ClearData();

    std::vector<RenderMessageEvent> pendingList;
    std::vector<RenderMessageEvent> playingList;
    // Plays one message; the level's render queue fills this as its kinds are built.
    std::function<void(const RenderMessageEvent&)> player;
};

}  // namespace fh
