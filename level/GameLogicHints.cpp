#include "level/GameLogic.h"

namespace fh {

// Placeholders until the hints land.
void GameLogic::HintUpdate(float) {}
void GameLogic::StopTip(std::uint32_t, const std::any&) {}
void GameLogic::AutoMatch(const RemoveCheckInfo&) {}
bool GameLogic::IsRefeshElement(Board&) { return false; }

}  // namespace fh
