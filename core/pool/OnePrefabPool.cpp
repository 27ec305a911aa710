/*
 * Keeps the copies of one template in a ready list and a handed-out list, and moves a copy between
 * them as it is spawned and returned. Spawn and GrowTo first go through EnsureBuilt, which makes
 * the container and the starting copies, or starts again after an engine stopped. New copies are
 * built under the manager's staging object, moved into the container and given an objType that
 * records their looks. The lists hold references that can outlive their objects, so liveness is
 * tested with Lives before a copy is handed out.
 */
#include "core/pool/OnePrefabPool.h"

#include <algorithm>
#include <stdexcept>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "core/pool/PoolManager.h"
#include "core/pool/objType.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

namespace {

// "effects/burst" gives "burst"; a path without a slash is used whole.
std::string TemplateName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reparenting keeps the local placement. The host refuses it while the parent's children are
// being walked; that is logged rather than passed on.
bool MoveUnder(host::Object& obj, host::Object* parent) {
    try {
        obj.SetParent(parent, false);
        return true;
    } catch (const std::exception& ex) {
        DebugUtils::LogErrorAlways(DebugType::Effect, std::string("pool: cannot move ") + obj.name + ": " + ex.what());
        return false;
    }
}

}  // namespace

// A negative count becomes 0, so the pool starts empty and the first Spawn makes the first copies.
// A null root is allowed: EnsureBuilt then asks the manager for one.
OnePrefabPool::OnePrefabPool(int id, std::string prefab, host::Object* root, int count)
    : name(id), Prefab(std::move(prefab)), PrefabForInstantiateNum(std::max(0, count)) {
    if (root) CollectionObj = root->ref();
    EnsureBuilt();
}

// A live container is the sign that the pool is built. False means there is nowhere to put copies
// yet, and a later call tries again.
bool OnePrefabPool::EnsureBuilt() {
    if (Lives(PrefabCollection)) return true;
    if (!host::Engine::Running()) return false;
    // First build, or the copies went with an engine that stopped: start afresh.
    PrefabDeActiveList.clear();
    PrefabActiveList.clear();
    // A failure seen under the earlier engine must not block the template now, nor silence a new
    // report.
    templateMissing_ = false;
    reported_ = false;
    if (!Lives(CollectionObj)) {
        host::Object* root = PoolManager::Ins().Root();
        if (!root) return false;
        CollectionObj = root->ref();
    }
    host::Object& container =
        host::Engine::Get().CreateObject(TemplateName(Prefab) + "_Collection", CollectionObj.get());
    // Must be set before Grow, since MakeCopy moves each copy under it.
    PrefabCollection = container.ref();
    PrefabDeActiveList.reserve(static_cast<std::size_t>(PrefabForInstantiateNum));
    Grow(PrefabForInstantiateNum);
    return true;
}

// A failed instantiation sets templateMissing_, so later calls give up at once. A missing staging
// object or a refused move does not set it, so those can be tried again.
bool OnePrefabPool::MakeCopy() {
    if (templateMissing_) return false;
    // Built under an inactive staging object, so the copy's behaviours do not wake before it is
    // first handed out.
    host::Object* staging = PoolManager::Ins().Staging();
    if (!staging) return false;
    host::Object* copy = host::Instantiate(Prefab, staging);  // a missing or broken template is reported there
    if (!copy) {
        templateMissing_ = true;
        return false;
    }
    // Switched off before it leaves the inactive staging object, or the move could wake its
    // behaviours too early.
    copy->SetActive(false);
    if (!MoveUnder(*copy, PrefabCollection.get())) {
        host::Engine::Get().Destroy(*copy);
        return false;
    }
    objType* ot = copy->Get<objType>();
    if (!ot) ot = &copy->Add<objType>();
    // This id is how PoolManager::ReturnNow finds the pool again.
    ot->type = name;
    // Recorded now, while the alphas are still the template's and no fade has touched them.
    ot->Collect();
    PrefabDeActiveList.push_back(copy->ref());
    return true;
}

// Stops at the first failure, so the answer can be less than `count`: if the third of four copies
// fails, it is 2.
int OnePrefabPool::Grow(int count) {
    int made = 0;
    for (int i = 0; i < count && MakeCopy(); ++i) ++made;
    return made;
}

void OnePrefabPool::ReportCannotHandOut(const std::string& why) {
    if (reported_) return;  // effects are asked for many times a second: say it once
    reported_ = true;
    DebugUtils::ContentError(ContentPath(Prefab), "pool " + std::to_string(name) + ": " + why);
}

host::Object* OnePrefabPool::Spawn(bool isActive) {
    if (!EnsureBuilt()) return nullptr;
    bool grew = false;
    // Goes round again when dead entries empty the list. `grew` allows one round of growth per
    // call, so copies that die at once cannot keep the loop running.
    for (;;) {
        if (PrefabDeActiveList.empty()) {
            if (grew) {
                ReportCannotHandOut("its copies are destroyed as soon as they are made; nothing is handed out");
                return nullptr;
            }
            if (Grow(kGrowBy) == 0) {
                ReportCannotHandOut("no template to copy; nothing is handed out");
                return nullptr;
            }
            grew = true;
        }
        while (!PrefabDeActiveList.empty() && !Lives(PrefabDeActiveList.front())) {
            DebugUtils::Log(DebugType::Other, std::to_string(name) + "       PrefabDeActiveList[0] is null ");
            PrefabDeActiveList.erase(PrefabDeActiveList.begin());
        }
        if (!PrefabDeActiveList.empty()) break;
    }
    // A reference of its own, because the erase below removes the list's entry.
    host::Ref<host::Object> copy = PrefabDeActiveList.front();
    PrefabDeActiveList.erase(PrefabDeActiveList.begin());
    PrefabActiveList.push_back(copy);
    // Restores the looks while the copy is still inactive, before it can be seen.
    if (auto* ot = copy->Get<objType>()) ot->Show();
    copy->SetActive(isActive);
    return copy.get();
}

int OnePrefabPool::GrowTo(int copies) {
    if (!EnsureBuilt()) return 0;
    // With 3 ready and 2 living copies in use, asking for 8 makes 3. Copies that EnsureBuilt has
    // just made count as held, not in the answer.
    const int held = static_cast<int>(ReadyCount() + LiveHandedOutCount());
    return copies > held ? Grow(copies - held) : 0;
}

bool OnePrefabPool::IsHandedOut(const host::Object* obj) const {
    if (!obj) return false;
    return std::any_of(PrefabActiveList.begin(), PrefabActiveList.end(),
                       [obj](const host::Ref<host::Object>& r) { return r.get() == obj; });
}

std::size_t OnePrefabPool::LiveHandedOutCount() const {
    return static_cast<std::size_t>(std::count_if(PrefabActiveList.begin(), PrefabActiveList.end(), Lives));
}

bool OnePrefabPool::DeSpawn(host::Object* obj) {
    if (!obj) return false;
    auto it = std::find_if(PrefabActiveList.begin(), PrefabActiveList.end(),
                           [obj](const host::Ref<host::Object>& r) { return r.get() == obj; });
    if (it == PrefabActiveList.end()) return false;
    host::Ref<host::Object> copy = *it;
    PrefabActiveList.erase(it);
    if (copy->DestroyPending()) return false;  // its user destroyed it: nothing to keep
    // A fade still running would go on changing the copy while it waits, or after its next
    // hand-out.
    if (auto* ot = copy->Get<objType>()) ot->KillTweens();
    copy->SetActive(false);
    if (Lives(PrefabCollection) && copy->parent() != PrefabCollection.get() &&
        !MoveUnder(*copy, PrefabCollection.get()))
        return false;
    PrefabDeActiveList.push_back(copy);
    return true;
}

}  // namespace fh
