#pragma once
// Gives castle sprites their depth order once, when they start: the object's own tree, another
// object's place, or a sorting group instead of the sprites.
//
// Template settings: "sortIndexOffset" (int), "isSortingGroup" (also order the sorting groups met,
// at this object's place), "isChangeSingle" (this object only, not its descendants), "targetObject"
// (an object whose place and offset decide), "changeTarget" (a sorting group to order instead).
// Paths are looked up below this object, then in the scene.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace host {
class SortingGroup;
}

namespace fh {

class ChangeSortingIndex : public host::Behaviour {
public:
    int sortIndexOffset = 0;
    bool isSortingGroup = false;
    bool isChangeSingle = false;
    host::Ref<host::Object> targetObject;
    host::Ref<host::SortingGroup> changeTarget;

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;

    void ChangeLayer();
    void ChangeLayerWithTargetObject();
    void ChangeLayerWithTransform(host::Object& t);

private:
    void Resolve();
    bool resolved_ = false;
    std::string targetObjectPath_, changeTargetPath_;
};

}  // namespace fh
