// The hints' and the skill book's share of the rules: the skill meter's feed, and the render kinds
// whose playing changes state (the hint stop, the specials' idle effect, the book). Each handler
// does its state change and then hands the message to the level's player for its look.
#include <vector>

#include "core/pool/PoolManager.h"
#include "level/controller/GameLogic.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveCheckInfo.h"
#include "match3/SkillManager.h"

namespace fh {

namespace {

void HandOn(RenderManager& rm, const RenderMessageEvent& e) {
    if (rm.player) rm.player(e);
}

void PlayStopTip(RenderManager& rm, const RenderMessageEvent& e) {
    if (const auto* cells = e.As<std::vector<Cell*>>())
        for (const Cell* cell : *cells) HintSequences::Stop(cell);
    HandOn(rm, e);
}

void PlayControllBook(RenderManager& rm, const RenderMessageEvent& e) {
    if (const bool* open = e.As<bool>())
        if (SkillManager* skills = SkillManager::Instance()) skills->bookShownOpen = *open;
    HandOn(rm, e);
}

}  // namespace

void InstallHintRules() {
    ProcessTool::rules().UpdateSkillPower = SkillManager::UpdateSkillPower;
    RenderManager::SetKindHandler(RenderMessageType::StopTip, PlayStopTip);
    RenderManager::SetKindHandler(RenderMessageType::ControllBook, PlayControllBook);
}

}  // namespace fh
