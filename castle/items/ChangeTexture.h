#pragma once
// The script on a build-effect template that dresses the copy in its item's chosen style (sprites
// and mesh textures from the item's per-style lists) and, on the item's one reporting copy, tells
// the item once every animator of the copy has played its state to the end (checked every 0.1 s).
//
// Template settings: "childrenSprite1", "childrenSprite2" (paths below the copy of sprite parts),
// "meshRenderer1", "meshRenderer2" (paths of mesh parts).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/config/SpriteAsset.h"
#include "host/object.h"

namespace host {
class Animator;
class MeshRenderer;
class Sprite;
}  // namespace host

namespace fh {

class ItemAnim;

class ChangeTexture : public host::Behaviour {
public:
    std::vector<host::Ref<host::Sprite>> childrenSprite1;
    std::vector<host::Ref<host::Sprite>> childrenSprite2;
    std::vector<host::Ref<host::MeshRenderer>> meshRenderer1;
    std::vector<host::Ref<host::MeshRenderer>> meshRenderer2;

    std::vector<host::Ref<host::Animator>> childrenAni;
    bool isSend = false;          // the report has been made
    bool finishSendPlot = false;  // this copy is the reporter
    float timer = 0;
    float time = 0.1f;  // seconds between checks
    host::Ref<ItemAnim> currItemAnim;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;

    // The virtual operations, in slot order.
    void OnFrame() override;
    // Takes the item on `tempTransform`, makes this copy the reporter when asked, then dresses it.
    virtual void Enter(host::Object& tempTransform, bool isFinishSend);

protected:
    void Resolve();
    // Every part takes the picture (none: nothing changes); a mesh part's own material takes it as
    // its main texture.
    static void Dress(const std::vector<host::Ref<host::Sprite>>& parts, const SpriteAsset* picture);
    static void Dress(const std::vector<host::Ref<host::MeshRenderer>>& parts, const SpriteAsset* picture);
    // The picture of `style` in a per-style list; none outside it.
    static const SpriteAsset* StyleOf(const std::vector<SpriteAsset>& list, int style);

private:
    bool resolved_ = false;
    std::vector<std::string> sprite1Paths_, sprite2Paths_, mesh1Paths_, mesh2Paths_;
};

}  // namespace fh
