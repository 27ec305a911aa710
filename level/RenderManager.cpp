/*
 * Collects render messages and plays them in batches, one batch per RenderUpdate.
 */
#include "level/RenderManager.h"

#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(RenderManager);


void RenderManager::AddMessageToRenderList(RenderMessageEvent e) { pendingList.push_back(std::move(e)); }

void RenderManager::RenderUpdate() {
    for (auto& e : pendingList) playingList.push_back(std::move(e));
    pendingList.clear();
    // Taken out before playing, so messages added by the player wait for the next update. Without
    // a player the batch is dropped.
    auto batch = std::move(playingList);
    playingList.clear();
    for (auto& e : batch)
        if (player) player(e);
}

void RenderManager::ClearData() {
    pendingList.clear();
    playingList.clear();
}

}  // namespace fh
