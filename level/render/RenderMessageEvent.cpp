/*
 * Builds the picture records from a piece, taking its life token only when the piece is not null.
 */
#include "level/render/RenderMessageEvent.h"

#include "match3/Element.h"

namespace fh::render {

ShowOrHideSprite::ShowOrHideSprite(Element* r, bool show) : flag(show), renderer(r) {
    if (r) alive = r->aliveToken();
}

ChangeSprite::ChangeSprite(Element* r, int code) : sprite(code), renderer(r) {
    if (r) alive = r->aliveToken();
}

}  // namespace fh::render
