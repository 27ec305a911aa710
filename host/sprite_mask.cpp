/*
 * Keeps a shared list of the masks that are switched on and works out in which canvas rectangles a
 * masked sprite shows. OnEnable enters a mask in the list; disabling, destroying and deleting it
 * all end in Leave. Covers picks masks by layer and order, and MaskedRegions cuts the boxes of
 * those that cover into pieces that do not overlap.
 */
#include "host/sprite_mask.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "host/components.h"
#include "host/templates.h"

namespace host {

HOST_REGISTER_BEHAVIOUR(SpriteMask);

namespace {
// Switched on and off by the hundred when a floor's effects come and go: taken out by swapping.
std::vector<SpriteMask*>& LiveMasks() {
    static std::vector<SpriteMask*> masks;
    return masks;
}
}  // namespace

void SpriteMask::Configure(const nlohmann::json& s) {
    size = JsonVec2(s, "size", size);
    center = JsonVec2(s, "center", center);
    sortingLayer = s.value("sortingLayer", sortingLayer);
    frontSortingOrder = s.value("frontSortingOrder", frontSortingOrder);
    backSortingOrder = s.value("backSortingOrder", backSortingOrder);
}

void SpriteMask::OnEnable() {
    // A second enable must not enter the mask twice, since it remembers a single slot.
    if (liveIndex_ != kNotLive) return;
    liveIndex_ = LiveMasks().size();
    LiveMasks().push_back(this);
}

void SpriteMask::OnDisable() { Leave(); }

void SpriteMask::OnDestroy() { Leave(); }

SpriteMask::~SpriteMask() { Leave(); }

// Whichever way out comes first does the work; later calls see kNotLive and return. The last mask
// fills the gap, so the order of the list is not kept: with A, B, C, removing B moves C from index
// 2 to 1.
void SpriteMask::Leave() {
    if (liveIndex_ == kNotLive) return;
    auto& masks = LiveMasks();
    if (liveIndex_ < masks.size() && masks[liveIndex_] == this) {
        masks[liveIndex_] = masks.back();
        masks[liveIndex_]->liveIndex_ = liveIndex_;
        masks.pop_back();
    }
    liveIndex_ = kNotLive;
}

const std::vector<SpriteMask*>& SpriteMask::Live() { return LiveMasks(); }

// With the default orders, -1 and 0, only order 0 is covered.
bool SpriteMask::Covers(const std::string& layer, int order) const {
    return order > backSortingOrder && order <= frontSortingOrder && SortingLayerIndex(layer) == SortingLayerIndex(sortingLayer);
}

Rect SpriteMask::CanvasBounds(const CameraView& view) const {
    const float hw = size.x / 2, hh = size.y / 2;
    const Vec3 corners[4] = {{center.x - hw, center.y - hh, 0},
                             {center.x + hw, center.y - hh, 0},
                             {center.x + hw, center.y + hh, 0},
                             {center.x - hw, center.y + hh, 0}};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first corner seeds both ends; starting from the zeros would stretch the box to the
    // canvas origin.
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = view.WorldToCanvas(object().TransformPoint(corners[i]));
        x0 = i ? std::min(x0, p.x) : p.x, x1 = i ? std::max(x1, p.x) : p.x;
        y0 = i ? std::min(y0, p.y) : p.y, y1 = i ? std::max(y1, p.y) : p.y;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// What of `a` lies outside `b`: up to four rectangles (below, above, left, right of b).
void Subtract(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    if (!Overlap(a, b)) {
        out.push_back(a);
        return;
    }
    const float ax1 = a.x + a.w, ay1 = a.y + a.h, bx1 = b.x + b.w, by1 = b.y + b.h;
    // The side pieces span only the shared height, so they never meet the full-width strips.
    // Taking {4, 4, 2, 2} out of {0, 0, 10, 10} gives {0, 0, 10, 4}, {0, 6, 10, 4}, {0, 4, 4, 2}
    // and {6, 4, 4, 2}. Nothing is added when b covers a.
    const float midY0 = std::max(a.y, b.y), midY1 = std::min(ay1, by1);
    if (b.y > a.y) out.push_back({a.x, a.y, a.w, b.y - a.y});
    if (by1 < ay1) out.push_back({a.x, by1, a.w, ay1 - by1});
    if (b.x > a.x) out.push_back({a.x, midY0, b.x - a.x, midY1 - midY0});
    if (bx1 < ax1) out.push_back({bx1, midY0, ax1 - bx1, midY1 - midY0});
}

}  // namespace

void MaskedRegions(const std::vector<std::pair<const SpriteMask*, Rect>>& masks, const std::string& layer, int order,
                   std::vector<Rect>& out) {
    out.clear();
    std::vector<Rect> pieces, rest;
    std::vector<Rect> taken;  // the masks counted so far
    for (const auto& [mask, rect] : masks) {
        if (!mask->Covers(layer, order) || rect.w <= 0 || rect.h <= 0) continue;
        // Only what no earlier mask has given already.
        pieces.assign(1, rect);
        for (const Rect& t : taken) {
            rest.clear();
            for (const Rect& p : pieces) Subtract(p, t, rest);
            pieces.swap(rest);
            if (pieces.empty()) break;
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
        taken.push_back(rect);
    }
}

}  // namespace host
