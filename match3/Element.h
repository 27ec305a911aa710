#pragma once
// One piece of any layer: a colour piece, a special, an obstacle, a vase, a track tile or a port marker.
// For now it carries only what the board and its cells read; behaviour and looks come with the views.
#include <cstdint>

#include "match3/ElementType.h"

namespace fh {

class Board;

class Element final {
public:
    Element(Board* owner, std::int32_t code, int row_, int col_, ElementLayerType layer_)
        : board(owner), row(row_), col(col_), color(code), layer(layer_), type_(static_cast<ElementType>(code)) {}
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Board* board = nullptr;
    int row = 0;
    int col = 0;
    // The code of the current look and strength stage; -1 for a special made by a rule.
    std::int32_t color = 0;
    ElementLayerType layer = ElementLayerType::middleLayer;
    bool removed = false;
    bool isShowAnim = true;  // creation and standby effects animate

    ElementType type() const { return type_; }
    void setType(ElementType t) { type_ = t; }
    std::int32_t typeCode() const { return static_cast<std::int32_t>(type_); }

    // Makes this a middle-layer piece of `code`: its look and its kind are the same number.
    void CreateStandard(std::int32_t code, bool animate) {
        isShowAnim = animate;
        color = code;
        type_ = static_cast<ElementType>(code);
    }

    bool IsStandard() const { return typeCode() >= 1 && typeCode() <= 7; }
    bool IsBomb() const { return typeCode() >= 10 && typeCode() <= 14; }

    // The table weight of the current look, -1 without an entry, plus the bonus while it is an open target.
    int getWeight() const;

private:
    ElementType type_ = ElementType::None;
};

}  // namespace fh
