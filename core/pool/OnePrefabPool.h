#pragma once
// One pool: inactive copies of one template, handed out first in, first out, taken back and reused.
#include <string>
#include <vector>

#include "host/object.h"

namespace fh {

class OnePrefabPool final {
public:
    static constexpr int kGrowBy = 4;  // copies made at a time when the ready list runs dry

    // Makes the pool's container under `root` and `count` copies when an engine is running; otherwise
    // (or when the copies were lost with an engine that stopped) they are made at the next hand-out.
    OnePrefabPool(int id, std::string prefab, host::Object* root, int count);
    OnePrefabPool(const OnePrefabPool&) = delete;
    OnePrefabPool& operator=(const OnePrefabPool&) = delete;

    // The first ready copy, its looks restored, set active or not as asked. Null (logged once) when the
    // pool has nothing to hand out and cannot make copies.
    host::Object* Spawn(bool isActive);
    // Takes a handed-out copy back: inactive, at the end of the ready list, under the container with
    // its local placement. A copy this pool did not hand out (or already took back) is left alone.
    bool DeSpawn(host::Object* obj);
    bool IsHandedOut(const host::Object* obj) const;
    // Makes copies until the pool holds `copies` (ready and handed out together), so a busy frame
    // later finds them made. Answers how many it made.
    int GrowTo(int copies);

    std::size_t ReadyCount() const { return PrefabDeActiveList.size(); }
    // Handed-out copies that still exist.
    std::size_t LiveHandedOutCount() const;
    // False once a copy of the template could not be made.
    bool HasTemplate() const { return !templateMissing_; }

    int name;            // the pool id
    std::string Prefab;  // the template's resource path
    host::Ref<host::Object> CollectionObj;
    host::Ref<host::Object> PrefabCollection;
    int PrefabForInstantiateNum;
    std::vector<host::Ref<host::Object>> PrefabDeActiveList;  // first out is index 0
    std::vector<host::Ref<host::Object>> PrefabActiveList;

private:
    bool EnsureBuilt();
    int Grow(int count);
    bool MakeCopy();
    void ReportCannotHandOut(const std::string& why);

    bool templateMissing_ = false;
    bool reported_ = false;
};

// Alive and not about to be destroyed at the end of this frame.
inline bool Lives(const host::Ref<host::Object>& r) { return r && !r->DestroyPending(); }

}  // namespace fh
