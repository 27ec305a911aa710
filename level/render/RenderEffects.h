#pragma once
// The looks of the render kinds: pooled bursts, sounds and the short tweens that go with them. The
// queue calls Prepare before a kind's state handler runs (it may destroy the piece) and Play after.
#include <functional>
#include <memory>
#include <vector>

#include "host/math.h"
#include "host/ref.h"
#include "level/render/RenderMessageEvent.h"

namespace host {
class Object;
}

namespace fh {

class Board;

namespace render_effects {

// What a look needs of its piece, read before the state handler may destroy it.
struct Prepared {
    bool piece = false;  // the payload names a piece the level still keeps
    int color = 0;
    host::Ref<host::Object> container;  // the piece's board container
    std::vector<int> lines;  // a button's link lines that exist: 0 left, 1 right, 2 up, 3 down
};
Prepared Prepare(const RenderMessageEvent& e);
void Play(const RenderMessageEvent& e, const Prepared& before);

// Takes effect `id` active under `parent` (none: the pool's holder, where local is world), puts it
// at world `at` and gives it back after `seconds` of level time. An id without a pool is skipped
// and reported once. Null when nothing was taken.
host::Object* Burst(int id, host::Object* parent, host::Vec3 at, float seconds);
// Runs `f` once `seconds` of level time have passed (at once without a frame loop).
void Later(float seconds, std::function<void()> f);
// Once-per-name guarded and plain sounds.
void GuardedSound(const char* name, float guard = 0.1f);
void PlainSound(const char* name);

}  // namespace render_effects
}  // namespace fh
