#pragma once
// A group piece whose playback gives its mesh the group's chosen texture while an animated object
// shows for the length of a clip; then the style shows and the build is reported.
//
// Template settings: "anim" (path of the object whose Animator's default clip times the playback;
// the piece does not start it), "render" (path of the MeshRenderer), "changeTextureMeshArray1" (one
// picture per style of the group), "effect" (path of the object shown while it plays).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "castle/items/GroupSingleItem.h"
#include "core/config/SpriteAsset.h"

namespace host {
class MeshRenderer;
}

namespace fh {

class GroupSingleSelectAnimation : public GroupSingleItem {
public:
    host::Ref<host::Animator> anim;
    host::Ref<host::MeshRenderer> render;
    std::vector<SpriteAsset> changeTextureMeshArray1;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void Enter(int index, bool isSelect) override;
    host::Routine StartPlayEffect() override;

private:
    std::string animPath_, renderPath_;
};

// Shows the piece's object and its style, with no animator work.
void EnterWithoutAnimator(GroupSingleItem& piece, int index, bool isSelect);

}  // namespace fh
