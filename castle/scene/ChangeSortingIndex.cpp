/*
 * Works out a depth order at start and writes it to sprites or sorting groups. Configure only
 * stores numbers and paths; ChangeLayer has Resolve turn the paths into references and then takes
 * one of three ways: a target object comes first, then a sorting group, and otherwise the object's
 * own tree. The order itself comes from DepthSorting, and without a camera nothing is written.
 */
#include "castle/scene/ChangeSortingIndex.h"

#include <nlohmann/json.hpp>

#include "castle/scene/DepthSorting.h"
#include "castle/scene/SceneRefs.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ChangeSortingIndex);

void ChangeSortingIndex::Configure(const nlohmann::json& s) {
    sortIndexOffset = host::SettingOr(s, "sortIndexOffset", sortIndexOffset);
    isSortingGroup = host::SettingOr(s, "isSortingGroup", isSortingGroup);
    isChangeSingle = host::SettingOr(s, "isChangeSingle", isChangeSingle);
    targetObjectPath_ = host::SettingOr(s, "targetObject", targetObjectPath_);
    changeTargetPath_ = host::SettingOr(s, "changeTarget", changeTargetPath_);
}

void ChangeSortingIndex::Resolve() {
    if (resolved_) return;
    // Set before the lookups, so a path that leads nowhere is not searched for again on later
    // calls.
    resolved_ = true;
    if (host::Object* o = SettingObject(*this, "targetObject", targetObjectPath_, true)) targetObject = o->ref();
    if (auto* g = SettingComponent<host::SortingGroup>(*this, "changeTarget", changeTargetPath_, "SortingGroup", true))
        changeTarget = g->ref<host::SortingGroup>();
}

void ChangeSortingIndex::OnStart() { ChangeLayer(); }

void ChangeSortingIndex::ChangeLayer() {
    Resolve();
    if (targetObject) {
        ChangeLayerWithTargetObject();
    } else if (changeTarget) {
        // The first depth component here is normally this one: its offset counts twice, as it always has.
        const auto* first = object().Get<ChangeSortingIndex>();
        // With an offset of 30 on this component, and this one found first, the sum is 60.
        const int offset = (first ? first->sortIndexOffset : 0) + sortIndexOffset;
        if (auto order = DepthSortingOrderAt(offset, object().position())) changeTarget->sortingOrder = *order;
    } else {
        ChangeLayerWithTransform(object());
    }
}

void ChangeSortingIndex::ChangeLayerWithTargetObject() {
    if (!targetObject) return;
    // The target's own offset is added to this one, so 10 there and 5 here give 15, taken at the
    // target's place.
    const auto* theirs = targetObject->Get<ChangeSortingIndex>();
    const int offset = (theirs ? theirs->sortIndexOffset : 0) + sortIndexOffset;
    auto order = DepthSortingOrderAt(offset, targetObject->position());
    if (!order) return;
    if (auto* sprite = object().Get<host::Sprite>()) sprite->sortingOrder = *order;
    else if (auto* group = object().Get<host::SortingGroup>()) group->sortingOrder = *order;
}

void ChangeSortingIndex::ChangeLayerWithTransform(host::Object& t) {
    DepthWalk walk{sortIndexOffset};
    walk.groupsAt = isSortingGroup ? &object() : nullptr;
    walk.single = isChangeSingle;
    // Only children are compared with this, so it matters when `t` is another tree that contains
    // this object; as the root of the walk it is still ordered.
    walk.skip = &object();
    ApplyDepthOrder(t, walk);
}

}  // namespace fh
