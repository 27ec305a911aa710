#pragma once
// The pools of effect copies, one per effect id, filled at start by the configuration and kept for
// the whole process under the root "PoolObjParent", which survives scene switches.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/pool/OnePrefabPool.h"
#include "host/object.h"

namespace fh {

// One registered pool: the effect id, the template its copies are made from, and how many
// copies are made when the pool is created.
struct PoolRegistration {
    int id = 0;
    std::string templatePath;
    int count = 0;
    int ready = 0;  // copies made before a level is played (GrowForPlay); at most `count` means none more
};

class PoolManager final {
public:
    static PoolManager& Ins();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    // Forgets every pool (called by the configuration before it registers the pools, again when a
    // tool loads the configuration once more) and makes the root when there is none.
    void Init();
    // Creates the pool of `id` with `count` copies of the template. An id registered twice keeps its
    // first pool (logged). Without a running engine the copies are made at the first hand-out.
    // `ready`: the copies the pool should hold before a level is played (see GrowForPlay).
    void AddObjPool(int id, const std::string& templatePath, int count, int ready = 0);
    // Grows every pool to its `ready` copies, so the busiest moments of a level (a colour bomb's
    // lightning fan, a cascade of bursts) do not make copies in their frame. Called as a level
    // starts; the copies stay for the process. Answers how many copies were made.
    int GrowForPlay();
    // Empties the pool map. Copies in use stay with their users: they still pause and resume with
    // the level, and when they are returned (or everything is) they are destroyed, their pool being
    // gone. Idle copies of the forgotten pools, which nobody can take any more, are destroyed.
    void ClearDic();

    bool HasPool(int id) const { return PoolScriptsDic.count(id) > 0; }
    OnePrefabPool* Pool(int id);
    const std::map<int, PoolRegistration>& PoolRegistrations() const { return poolRegistrations; }

    // A copy from the pool of `id`, moved under `parent` with its local placement kept, and paused at
    // once while the level is paused. Null (logged) for an id without a pool or a pool that cannot
    // hand out.
    host::Object* SpawnEffect(int id, host::Object* parent, bool isActive);
    // A copy left under its pool's container.
    host::Object* SpawnEffect(int id, bool isActive);
    // Returns `obj` to its pool after `time` seconds of level time: the wait is a job of the level
    // update list, so it stands still while the level is paused. `action` runs just before the return.
    // An object with no pool is destroyed instead; one already taken back is left alone.
    void DeSpawnEffect(host::Object* obj, float time, std::function<void()> action = nullptr);
    // Returns every handed-out copy that still exists.
    void DeSpawnAllEffect();
    // Hold and resume every handed-out copy (the frame loop's level pause).
    void PauseEffect();
    void PlayEffect();
    bool effectsPaused = false;

    // Copies in use whose pool was forgotten by ClearDic, until they are returned.
    std::size_t OrphanCount() const;

    // The live root, made (and kept across scenes) on demand; null without a running engine.
    host::Object* Root();
    // An inactive object under the root where copies are built without waking.
    host::Object* Staging();

    host::Ref<host::Object> poolObjParent;
    std::map<int, std::unique_ptr<OnePrefabPool>> PoolScriptsDic;

private:
    PoolManager() = default;
    void ReturnNow(host::Object& obj);
    template <class Fn>
    void ForEachHandedOut(Fn&& fn);

    host::Ref<host::Object> staging_;
    std::vector<host::Ref<host::Object>> orphans_;
    std::map<int, PoolRegistration> poolRegistrations;
};

}  // namespace fh
