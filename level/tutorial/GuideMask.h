#pragma once
// The guide's mask: it darkens the whole guide canvas except its holes, and takes the pointer
// there (the interface under it and the board both stay untouched) while letting presses inside a
// hole through.
//
// Its single path is the closed outline the guide builds (holes and the outer ring joined in one
// list, in canvas units from the lower-left corner); the holes are kept beside it, each one outline,
// since the region they leave is what counts.
#include <vector>

#include "host/components.h"

namespace fh {

class GuideMask final : public host::UiImage {
public:
    using Outline = std::vector<host::Vec2>;

    // Makes `path` the only path, with the holes it leaves.
    void SetPath(Outline path, std::vector<Outline> holes);
    const Outline& path() const { return path_; }
    const std::vector<Outline>& holes() const { return holes_; }

    // The point lies on the canvas and in no hole.
    bool Covers(host::Vec2 p) const;
    bool Hits(host::Vec2 p) const override { return Covers(p); }
    // The canvas minus the holes, as bands of rectangles.
    void Emit(host::DrawList& out, const host::Rect& rect, float alpha) const override;

    // Even-odd rule: holes traced either way round, convex or not (the plus of a cross step).
    static bool Inside(const Outline& outline, host::Vec2 p);

private:
    Outline path_;
    std::vector<Outline> holes_;
};

}  // namespace fh
