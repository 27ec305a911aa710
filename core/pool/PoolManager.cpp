#include "core/pool/PoolManager.h"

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

host::Object* PoolManager::Root() {
    if (Lives(poolObjParent)) return poolObjParent.get();
    if (!host::Engine::Running()) return nullptr;
    auto& engine = host::Engine::Get();
    host::Object& root = engine.CreateObject("PoolObjParent");
    engine.KeepAcrossScenes(root);
    poolObjParent = root.ref();
    staging_.reset();
    return &root;
}

host::Object* PoolManager::Staging() {
    host::Object* root = Root();
    if (!root) return nullptr;
    if (Lives(staging_) && staging_->parent() == root) return staging_.get();
    host::Object& staging = host::Engine::Get().CreateObject("PoolStaging", root);
    staging.SetActive(false);
    staging_ = staging.ref();
    return &staging;
}

void PoolManager::Init() {
    ClearDic();
    effectsPaused = false;
    if (!host::Engine::Running()) {
        poolObjParent.reset();
        staging_.reset();
        return;
    }
    // A second start-up in one run must not leave the first set of copies behind.
    if (Lives(poolObjParent)) host::Engine::Get().Destroy(*poolObjParent);
    poolObjParent.reset();
    staging_.reset();
    Root();
}

void PoolManager::ClearDic() {
    PoolScriptsDic.clear();
    poolRegistrations.clear();
}

void PoolManager::AddObjPool(int id, const std::string& templatePath, int count) {
    if (poolRegistrations.count(id)) {
        DebugUtils::LogErrorAlways(DebugType::Effect, "pool " + std::to_string(id) + " is registered twice (" +
                                                          poolRegistrations[id].templatePath + ", " + templatePath +
                                                          ")");
        return;
    }
    poolRegistrations[id] = PoolRegistration{id, templatePath, count};
    PoolScriptsDic[id] = std::make_unique<OnePrefabPool>(id, templatePath, Root(), count);
}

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
    UpdateManager* loop = UpdateManager::Instance();
    if (loop && loop->isPause)
        if (auto* ot = obj->Get<objType>()) ot->Pause();
    return obj;
}

void PoolManager::ReturnNow(host::Object& obj) {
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
        if (t < time) {
            t += dt;
            return false;
        }
        if (!Lives(target)) return true;
        if (action) action();
        if (Lives(target)) ReturnNow(*target);
        return true;
    }));
}

template <class Fn>
void PoolManager::ForEachHandedOut(Fn&& fn) {
    for (auto& [id, pool] : PoolScriptsDic) {
        auto& handedOut = pool->PrefabActiveList;
        // From the last to the first, since a return takes the copy out of this list.
        for (std::size_t i = handedOut.size(); i-- > 0;) {
            if (i >= handedOut.size()) continue;
            if (!Lives(handedOut[i])) {
                handedOut.erase(handedOut.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            host::Ref<host::Object> copy = handedOut[i];
            fn(*copy);
        }
    }
}

void PoolManager::DeSpawnAllEffect() {
    ForEachHandedOut([this](host::Object& copy) { ReturnNow(copy); });
}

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
