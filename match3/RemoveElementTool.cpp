#include "core/loop/UpdateManager.h"
#include "match3/DealElementTool.h"
#include "match3/LogicMessages.h"

namespace fh {

// Placeholders until the removal lands.
void DealElementTool::RemoveElement(Board&, Cell*, bool, bool, bool, float, const std::shared_ptr<BombInfo>&, ElementType,
                                    ElementType, bool) {}
host::Routine UpdateManager::DealElment(RemoveElementListMessage) { co_return; }
host::Routine UpdateManager::DealElmentToCreateBomb(RemoveElementListToBombMessage) { co_return; }

}  // namespace fh
