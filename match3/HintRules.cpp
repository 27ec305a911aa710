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

// The record names a piece without its life token: only a piece a board of the level still keeps is touched.
bool KeptByLevel(const Element* piece) {
    const GameLogic* logic = GameLogic::Instance();
    if (!piece || !logic) return false;
    for (const auto& b : logic->boardArray)
        if (b && b->Owns(piece)) return true;
    return false;
}

void PlayStopTip(RenderManager& rm, const RenderMessageEvent& e) {
    if (const auto* cells = e.As<std::vector<Cell*>>())
        for (const Cell* cell : *cells) HintSequences::Stop(cell);
    HandOn(rm, e);
}

// The pooled idle effect of a special is a look this game does not have yet: the piece's own
// picture stands for it, so an effect it still holds goes back and none takes its place.
void PlayStandbyEffect(RenderManager& rm, const RenderMessageEvent& e) {
    if (const auto* m = e.As<render::ShowStandbyEffect>()) {
        const int type = ToInt(m->type);
        if (!(type >= 1 && type <= 7) && KeptByLevel(m->elem) && m->elem->StandByBomb) {
            PoolManager::Ins().DeSpawnEffect(m->elem->StandByBomb, 0.0f);
            m->elem->StandByBomb = nullptr;
        }
    }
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
    RenderManager::SetKindHandler(RenderMessageType::ShowStandbyEffect, PlayStandbyEffect);
    RenderManager::SetKindHandler(RenderMessageType::ControllBook, PlayControllBook);
}

}  // namespace fh
