#pragma once
// The board's render queue: render messages are played in arrival order from the next frame on.
// The picture kinds are played here; the rest go to `player`, which the level's effects fill.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/scene/SceneSingleton.h"
#include "host/curve.h"
#include "level/render/RenderMessageEvent.h"

namespace fh {

class RenderManager : public SceneSingleton<RenderManager> {
public:
    // Settings "curve", "curveScale", "skillCollect": key lists (see host/curve.h).
    void Configure(const nlohmann::json& s) override;
    void AddMessageToRenderList(RenderMessageEvent e);
    // Queues a message on the running level's queue; outside a level nothing is shown.
    static void Send(RenderMessageType type, std::any payload = {});
    // Called by the frame loop, first in the frame, while rendering of the level is on. Messages
    // queued while it plays wait for the next frame. A kind outside the known ones, or a picture
    // kind whose payload is not its record, is skipped. A handler that throws drops the rest of
    // the frame's messages.
    void RenderUpdate();
    // Counts drains over the whole run (never reset, unlike the frame count of a new engine), so a
    // note taken during one drain is never mistaken for one of another.
    static std::uint64_t DrainSerial();
    // Empties both lists; during a drain, the rest of that frame's messages are dropped too.
    void ClearData();

    std::vector<RenderMessageEvent> renderMessageList;         // pending
    std::vector<RenderMessageEvent> currentRenderMessageList;  // being played this frame

    // A collected colour piece's step a frame and its size by flight time, and the skill power's easing.
    host::AnimationCurve curve, curveScale, skillCollect;

    // Every message kind played, in play order, for the life of this queue. Skipped messages are
    // not in it; kinds handed to `player` are, whether or not a player is set.
    std::vector<RenderMessageType> played;

    // Plays every kind the queue does not play itself.
    std::function<void(const RenderMessageEvent&)> player;

    // The rules' own handlers for the kinds whose playing changes game state; a kind with a handler
    // is played by it (and `player` is not called for it). Handlers live as long as the process.
    using KindHandler = std::function<void(RenderManager&, const RenderMessageEvent&)>;
    static void SetKindHandler(RenderMessageType kind, KindHandler handler);
    static const KindHandler* HandlerOf(RenderMessageType kind);

private:
    // False when the message is skipped.
    bool Play(const RenderMessageEvent& e);
    bool draining_ = false;
    bool clearedWhileDraining_ = false;
};

}  // namespace fh
