/*
 * Maps effect ids to their pools and routes hand-outs, timed returns, pause and resume through
 * them. AddObjPool registers a pool and SpawnEffect takes a copy from it; DeSpawnEffect queues a
 * job in the level list that ends in ReturnNow. ReturnNow chooses between pool and destruction by
 * the orphan list and by the id kept in the copy's objType. ClearDic moves living copies in use to
 * the orphan list, so pausing and mass returns still reach them. Init empties the maps, so it has
 * to run before the pools are registered.
 */
#include "core/pool/PoolManager.h"

#include <algorithm>

#include "core/debug/DebugUtils.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/objType.h"
#include "host/engine.h"

namespace fh {

PoolManager& PoolManager::Ins() {
    static PoolManager ins;
    return ins;
}

// A root that was destroyed, or that went with a stopped engine, fails the Lives test and is
// replaced on the next call.
host::Object* PoolManager::Root() {
    if (Lives(poolObjParent)) return poolObjParent.get();
    if (!host::Engine::Running()) return nullptr;
    auto& engine = host::Engine::Get();
    host::Object& root = engine.CreateObject("PoolObjParent");
    // Without this a scene switch would take the root, and the idle copies under it, away.
    engine.KeepAcrossScenes(root);
    poolObjParent = root.ref();
    // The old staging object belonged to the former root; Staging makes a new one when asked.
    staging_.reset();
    return &root;
}

host::Object* PoolManager::Staging() {
    host::Object* root = Root();
    if (!root) return nullptr;
    // The parent is checked too, so a staging object left under another root is not reused.
    if (Lives(staging_) && staging_->parent() == root) return staging_.get();
    host::Object& staging = host::Engine::Get().CreateObject("PoolStaging", root);
    staging.SetActive(false);
    staging_ = staging.ref();
    return &staging;
}

// ClearDic runs first and may add to the orphans. Without an engine those references are dropped
// as well, since their objects cannot be used any more.
void PoolManager::Init() {
    ClearDic();
    effectsPaused = false;
    if (!host::Engine::Running()) {
        poolObjParent.reset();
        staging_.reset();
        orphans_.clear();
        return;
    }
    Root();
}

void PoolManager::ClearDic() {
    for (auto& [id, pool] : PoolScriptsDic) {
        // Saved before the pools are deleted below; afterwards nothing here would know these
        // copies.
        for (auto& copy : pool->PrefabActiveList)
            if (Lives(copy)) orphans_.push_back(copy);
        for (auto& copy : pool->PrefabDeActiveList)
            if (Lives(copy)) host::Engine::Get().Destroy(*copy);
        // The container goes too unless a copy in use still hangs under it (one spawned without a
        // parent).
        host::Object* container = pool->PrefabCollection.get();
        if (container && !container->DestroyPending() &&
            std::none_of(pool->PrefabActiveList.begin(), pool->PrefabActiveList.end(),
                         [container](const host::Ref<host::Object>& c) {
                             return Lives(c) && c->parent() == container;
                         }))
            host::Engine::Get().Destroy(*container);
    }
    PoolScriptsDic.clear();
    poolRegistrations.clear();
}

// Counts the living only: entries for destroyed orphans stay in the list until ForEachHandedOut
// removes them.
std::size_t PoolManager::OrphanCount() const {
    return static_cast<std::size_t>(std::count_if(orphans_.begin(), orphans_.end(), Lives));
}

void PoolManager::AddObjPool(int id, const std::string& templatePath, int count, int ready) {
    if (poolRegistrations.count(id)) {
        DebugUtils::LogErrorAlways(DebugType::Effect, "pool " + std::to_string(id) + " is registered twice (" +
                                                          poolRegistrations[id].templatePath + ", " + templatePath +
                                                          ")");
        return;
    }
    poolRegistrations[id] = PoolRegistration{id, templatePath, count, ready};
    // Root() is null without an engine; the pool then builds itself when first used.
    PoolScriptsDic[id] = std::make_unique<OnePrefabPool>(id, templatePath, Root(), count);
}

// A pool registered with count 4 and ready 10 gets 6 more if it still holds its 4. A second call
// adds none while those 10 exist.
int PoolManager::GrowForPlay() {
    int made = 0;
    for (const auto& [id, reg] : poolRegistrations)
        if (reg.ready > reg.count)
            if (OnePrefabPool* pool = Pool(id)) made += pool->GrowTo(reg.ready);
    return made;
}

// Uses find because operator[] would insert an empty entry for an unknown id, and the loops over
// the map would then meet a null pool.
OnePrefabPool* PoolManager::Pool(int id) {
    auto it = PoolScriptsDic.find(id);
    return it == PoolScriptsDic.end() ? nullptr : it->second.get();
}

host::Object* PoolManager::SpawnEffect(int id, bool isActive) {
    OnePrefabPool* pool = Pool(id);
    if (!pool) {
        DebugUtils::LogErrorAlways(DebugType::Effect, "no effect pool " + std::to_string(id));
        return nullptr;
    }
    return pool->Spawn(isActive);
}

// The copy is already active, if asked for, before it is moved. A refused move is logged and the
// copy is still returned, under the parent it had.
host::Object* PoolManager::SpawnEffect(int id, host::Object* parent, bool isActive) {
    host::Object* obj = SpawnEffect(id, isActive);
    if (!obj) return nullptr;
    if (parent && obj->parent() != parent) {
        try {
            obj->SetParent(parent, false);
        } catch (const std::exception& ex) {
            DebugUtils::LogErrorAlways(DebugType::Effect, "effect " + std::to_string(id) + ": cannot move under " +
                                                              parent->name + ": " + ex.what());
        }
    }
    // Has to follow the spawn, because Show clears the paused state and switches the animations
    // on.
    UpdateManager* loop = UpdateManager::Instance();
    if (loop && loop->isPause)
        if (auto* ot = obj->Get<objType>()) ot->Pause();
    return obj;
}

void PoolManager::ReturnNow(host::Object& obj) {
    // Orphans are looked up before the id: a newer pool with the same id would not find the copy
    // in its list and would leave it in the scene.
    auto orphan = std::find_if(orphans_.begin(), orphans_.end(),
                               [&obj](const host::Ref<host::Object>& r) { return r.get() == &obj; });
    if (orphan != orphans_.end()) {
        // Its pool was forgotten; a pool of the same id made since does not know it.
        orphans_.erase(orphan);
        host::Engine::Get().Destroy(obj);
        return;
    }
    auto* ot = obj.Get<objType>();
    OnePrefabPool* pool = ot ? Pool(ot->type) : nullptr;
    if (!pool) {
        host::Engine::Get().Destroy(obj);
        return;
    }
    pool->DeSpawn(&obj);  // nothing when it went back before
}

void PoolManager::DeSpawnEffect(host::Object* obj, float time, std::function<void()> action) {
    if (!obj || obj->DestroyPending()) return;
    // The job keeps a reference, not the raw pointer, since the object may be destroyed during the
    // wait.
    host::Ref<host::Object> target = obj->ref();
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) {
        // No frame loop to count level time with: return it now.
        if (action) action();
        if (Lives(target)) ReturnNow(*target);
        return;
    }
    float t = 0;
    loop->AddUpdateToManager(MakeAction([this, target, time, t, action = std::move(action)](float dt) mutable {
        // The time is tested before dt is added, so the return comes one run after the wait is
        // full. With time 0.5 and dt 0.2, t reaches 0.6 on the third run and the fourth returns
        // the copy. With time 0 the first run does it.
        if (t < time) {
            t += dt;
            return false;
        }
        // A copy destroyed during the wait ends the job, and `action` is not run.
        if (!Lives(target)) return true;
        if (action) action();
        // Tested again because `action` may have destroyed the copy.
        if (Lives(target)) ReturnNow(*target);
        return true;
    }));
}

// Applies `fn` to the living copies in use, pooled ones first and then orphans, and drops dead
// entries on the way. `fn` may return the copy it is given.
template <class Fn>
void PoolManager::ForEachHandedOut(Fn&& fn) {
    // From the last to the first, since a return takes the copy out of its list.
    auto walk = [&fn](std::vector<host::Ref<host::Object>>& handedOut) {
        for (std::size_t i = handedOut.size(); i-- > 0;) {
            // `fn` can remove more than one entry, so the index may have passed the end.
            if (i >= handedOut.size()) continue;
            if (!Lives(handedOut[i])) {
                handedOut.erase(handedOut.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Held here because `fn` may erase the entry it came from.
            host::Ref<host::Object> copy = handedOut[i];
            fn(*copy);
        }
    };
    for (auto& [id, pool] : PoolScriptsDic) walk(pool->PrefabActiveList);
    walk(orphans_);
}

void PoolManager::DeSpawnAllEffect() {
    ForEachHandedOut([this](host::Object& copy) { ReturnNow(copy); });
}

// Idle copies are not touched; Show sets their state at the next hand-out.
void PoolManager::PauseEffect() {
    effectsPaused = true;
    ForEachHandedOut([](host::Object& copy) {
        if (auto* ot = copy.Get<objType>()) ot->Pause();
    });
}

void PoolManager::PlayEffect() {
    effectsPaused = false;
    ForEachHandedOut([](host::Object& copy) {
        if (auto* ot = copy.Get<objType>()) ot->Play();
    });
}

}  // namespace fh
