#pragma once
// Sprite masks: a rectangle at its object's transform that lets the sprites marked to show only
// inside masks be seen where it lies on the screen. It draws nothing itself. A mask acts on the
// marked sprites of its sorting layer whose order lies above its back order and up to its front
// order; both orders may be changed at any time. A marked sprite that no mask acts on is not drawn;
// under several masks it shows inside any of them.
//
// The clip is the rectangle's bounding box on the canvas, so a mask turned against the camera
// clips to the box around it.
//
// Template settings: "size" [w, h] and "center" [x, y] in the object's local units, "sortingLayer",
// "frontSortingOrder", "backSortingOrder".
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/math.h"
#include "host/object.h"

namespace host {

struct CameraView;
class Renderer;

class SpriteMask : public Behaviour {
public:
    Vec2 size{1, 1};
    Vec2 center;
    std::string sortingLayer = "Default";
    int frontSortingOrder = 0;
    int backSortingOrder = -1;

    ~SpriteMask() override;
    void Configure(const nlohmann::json& s) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Whether the mask acts on a renderer of this layer and order.
    bool Covers(const std::string& layer, int order) const;
    // Its rectangle on the canvas, seen through `view`.
    Rect CanvasBounds(const CameraView& view) const;

    // The masks that are on; drawing asks it only when a marked sprite is drawn.
    static const std::vector<SpriteMask*>& Live();

private:
    static constexpr std::size_t kNotLive = static_cast<std::size_t>(-1);
    void Leave();
    std::size_t liveIndex_ = kNotLive;
};

// The parts of the canvas where a marked sprite of this layer and order shows: rectangles that do
// not overlap (so nothing inside two masks is drawn twice). Empty when no mask acts on it.
void MaskedRegions(const std::vector<std::pair<const SpriteMask*, Rect>>& masks, const std::string& layer, int order,
                   std::vector<Rect>& out);

}  // namespace host
