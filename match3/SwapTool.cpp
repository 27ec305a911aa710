#include "match3/DealElementTool.h"

namespace fh {

// Placeholder until the swap lands.
bool DealElementTool::SwitchElement(Board&, Element*, Element*, bool, bool) { return false; }
void DealElementTool::DealSwitchElementEvent(Board&, Element*, Element*, bool) {}

}  // namespace fh
