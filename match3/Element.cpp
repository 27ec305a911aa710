#include "match3/Element.h"

#include "core/config/PlayGameData.h"
#include "match3/Board.h"

namespace fh {

int Element::getWeight() const {
    if (!board) return -1;
    const bool target = board->ElementInTargetState && board->ElementInTargetState(color);
    const bool finished = board->isCollectFinish && board->isCollectFinish(color);
    return PlayGameData::PieceWeight(board->WeightDic, color, target && !finished);
}

}  // namespace fh
