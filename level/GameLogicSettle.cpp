#include "level/GameLogic.h"

namespace fh {

// Placeholder until the settlement lands.
void GameLogic::SettleAccounts(const std::vector<Cell*>&, const std::vector<ElementType>&) { settled = true; }

}  // namespace fh
