#pragma once
// The long render kinds whose playing changes game state: the colour piece's flight to its counter
// (it lowers the shown count and can start the win when it arrives).
#include "level/render/RenderMessageEvent.h"

namespace fh {

class RenderManager;

namespace render_flights {

// A flight not arrived after this much level time counts as arrived.
inline constexpr float kGiveUpAfter = 10.0f;
inline constexpr float kArrivalRadius = 0.5f;

// Kind 33. With the queue's curves set, the copy curves from heading right towards its counter, a
// step of curve(t) a frame at the size curveScale(t); without them it flies straight in `delay`.
void CollectStandardElement(RenderManager& rm, const RenderMessageEvent& e);

// Kinds 34 and 35: a vase-like piece (34), or the pearl taken out of its chest (35), rises, grows and
// wobbles where it was, then flies to its counter in `delay`; 0.95 s plus `delay` after the start the
// piece leaves the board (the chest stays for its own rule, off the screen) and the pearl goes back.
void CollectVase(const RenderMessageEvent& e);
// Kind 41: a copy of a matched piece slides into the new special and is destroyed there.
void MergeIntoSpecial(const RenderMessageEvent& e);

// The flights that are looks only: leftover moves (36), the bee (39), the skill power (44) and the
// skill attack (45) and the glove (53). False for other kinds.
bool PlayLook(RenderManager& rm, const RenderMessageEvent& e);

}  // namespace render_flights
}  // namespace fh
