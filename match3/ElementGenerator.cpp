/*
 * Sorts a piece code into its layer by number range, hands the new piece to the board and then
 * calls the maker of that layer.
 */
#include "match3/ElementGenerator.h"

#include <memory>

#include "match3/Board.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"

namespace fh {

Element* ElementGenerator::Create(Board& board, std::int32_t code, int row, int col, bool isAnim, bool isUpdateTargetInfo) {
    const bool middle = (code >= 1 && code <= 9) || (code >= 11 && code <= 98);
    // Code 10 is kept out of the middle range because it goes through CreateBomb, with the drop
    // check on.
    const bool bee = code == 10;
    const bool bottom = code >= 100 && code <= 600;
    const bool top = (code >= 10000 && code <= 24000) || code == -3 || code == -2;
    const bool last = code >= 1000000 && code <= 1500000;
    if (code == 99 || !(middle || bee || bottom || top || last)) return nullptr;

    auto owned = std::make_unique<Element>(&board, row, col);
    owned->localPosition = ProcessTool::GetPosition(board, row, col);
    // The board takes ownership before the maker runs, as a maker may already start a move on the
    // board.
    Element* e = board.AddPiece(std::move(owned));
    if (middle) {
        e->CreateStandard(code, isAnim, isUpdateTargetInfo);
    } else if (bee) {
        e->CreateBomb(ElementType::FlyBomb, false, false, true, isAnim, isUpdateTargetInfo);
    } else if (bottom) {
        e->CreateBottom(code, isAnim, isUpdateTargetInfo);
    } else if (top) {
        e->CreateTop(code, isAnim, isUpdateTargetInfo);
    } else {
        // One vase picture serves every size: a third, two thirds or whole, turned for the lying ones.
        float s = 1.0f;
        // Code 1400000, for example, gets scale 0.667 and a turn of 90 degrees.
        if (code == 1000000 || code == 1300000) s = 0.33f;
        else if (code == 1100000 || code == 1400000) s = 0.667f;
        const float z = code >= 1300000 ? 90.0f : 0.0f;
        e->CreateLast(code, s, s, s, 0, 0, z, isAnim, isUpdateTargetInfo);
    }
    return e;
}

}  // namespace fh
