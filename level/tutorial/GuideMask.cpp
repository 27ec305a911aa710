/*
 * Stores the guide mask's outlines and answers from them both what the mask blocks and what it
 * draws. SetPath replaces everything at once; hit testing and drawing read only the hole list,
 * never the joined path. Covers tests a point against each hole, while Emit slices the rectangle
 * into bands and fills what the holes leave, so with no holes both treat the whole area as masked.
 */
#include "level/tutorial/GuideMask.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/draw_list.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GuideMask);

void GuideMask::SetPath(Outline path, std::vector<Outline> holes) {
    path_ = std::move(path);
    holes_ = std::move(holes);
}

// Counts the edges crossed by a ray going right from p; an odd count means inside. Comparing with
// > on both ends counts a shared corner once and skips horizontal edges, so the division never
// meets equal heights. An empty outline gives false.
bool GuideMask::Inside(const Outline& outline, host::Vec2 p) {
    bool in = false;
    const std::size_t n = outline.size();
    for (std::size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
        const host::Vec2 a = outline[i], b = outline[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool GuideMask::Covers(host::Vec2 p) const {
    const host::Rect r = CanvasRect();
    if (!r.Contains(p)) return false;
    return std::none_of(holes_.begin(), holes_.end(), [p](const Outline& h) { return Inside(h, p); });
}

void GuideMask::Emit(host::DrawList& out, const host::Rect& rect, float alpha) const {
    host::DrawCommand c;
    c.kind = host::DrawKind::Rect;
    c.color = color;
    c.color.a *= alpha;
    // Bands between the heights where a hole's outline turns; in each, the stretches no hole holds.
    std::vector<float> ys{rect.y, rect.y + rect.h};
    // Only corners strictly between bottom and top add a cut. A square hole from y 20 to 40 in a
    // rectangle from 0 to 100 gives 0, 20, 40, 100: three bands, only the middle one split.
    for (const Outline& h : holes_)
        for (const host::Vec2& v : h)
            if (v.y > rect.y && v.y < rect.y + rect.h) ys.push_back(v.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const float y0 = ys[k], y1 = ys[k + 1], mid = (y0 + y1) / 2;
        std::vector<std::pair<float, float>> open;  // x stretches of the holes at this height
        for (const Outline& h : holes_) {
            std::vector<float> xs;
            const std::size_t n = h.size();
            for (std::size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
                // Crossings are taken at the band's middle height, away from any corner, so a
                // closed outline yields an even number that pairs up once sorted.
                const host::Vec2 a = h[i], b = h[j];
                if ((a.y > mid) != (b.y > mid)) xs.push_back((b.x - a.x) * (mid - a.y) / (b.y - a.y) + a.x);
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) open.emplace_back(xs[i], xs[i + 1]);
        }
        std::sort(open.begin(), open.end());
        float x = rect.x;
        auto fill = [&](float to) {
            to = std::min(to, rect.x + rect.w);
            if (to <= x) return;
            host::DrawCommand d = c;
            // Whole pixels, so neighbouring bands leave no seam between them.
            const float top = std::round(y1), bottom = std::round(y0), left = std::round(x);
            d.rect = {left, bottom, std::round(to) - left, top - bottom};
            out.commands.push_back(std::move(d));
        };
        for (const auto& [from, to] : open) {
            fill(from);
            // The max merges overlapping holes: after 10 to 30, a stretch 20 to 50 fills nothing
            // and moves x on to 50.
            x = std::max(x, to);
        }
        fill(rect.x + rect.w);
    }
}

}  // namespace fh
