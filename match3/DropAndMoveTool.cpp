#include "match3/DropAndMoveTool.h"

namespace fh {

// Placeholders until the refill lands.
void DropAndMoveTool::CheckUpDrop(Board&, Cell&) {}
bool DropAndMoveTool::CheckDrop(Board&, Cell&) { return false; }
void DropAndMoveTool::DoDropMove(Board&, Cell&, bool, Cell*) {}
Cell* DropAndMoveTool::MoveOneElement(Board&, Cell&, Cell& to, bool) { return &to; }

}  // namespace fh
