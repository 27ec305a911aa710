// The level controller's hints, developer auto-play and the reshuffle of a dead board during play.
#include <memory>
#include <vector>

#include "core/config/TestConfig.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "level/controller/GameLogic.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"

namespace fh {

// Picks the move a hint shows, shows it after a spell of waiting, plays it in developer auto-play,
// and reshuffles a board with no move left. HintUpdate adds up the time and asks ChooseTip, which
// works from the target and special kept from the last board search; TipShow then waits once more
// and displays the result. StopTip ends a pending hint and tells the renderer which cells it
// concerned. IsRefeshElement shuts input, reshuffles until a move exists or the tries run out, and
// opens input again.
void GameLogic::RegisterHintHandlers() {
    UnregisterHintHandlers();
    MessageDispatcher& bus = MessageDispatcher::Instance();
    auto stop = [this](std::uint32_t id, const std::any& a) { StopTip(id, a); };
    bus.RegisterMessageHandler(MessageDispatcherType::SwitchElement, MessageHandler(*this, "StopTip", stop));
    bus.RegisterMessageHandler(MessageDispatcherType::DoubleClickSuccess, MessageHandler(*this, "StopTip", stop));
}

void GameLogic::UnregisterHintHandlers() {
    MessageDispatcher& bus = MessageDispatcher::Instance();
    // The callback is null here, so owner and name have to identify the handler: the string must
    // stay equal to the one used at registration.
    bus.UnRegisterMessageHandler(MessageDispatcherType::SwitchElement, MessageHandler(this, "StopTip", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::DoubleClickSuccess, MessageHandler(this, "StopTip", nullptr));
}

// The kept target decides first. Type None means no hint even with a special at hand, Standard_0
// gives way to a special, and other types win over it. With no kept target the special is offered
// alone.
std::optional<RemoveCheckInfo> GameLogic::ChooseTip() {
    // The special was found at the last search; it may have gone since.
    Element* bomb = Bomb() && currentBoard && currentBoard->Owns(Bomb()) ? Bomb() : nullptr;
    // Called only where bomb is non-null, since it becomes both the piece list and the special of
    // the move.
    auto special = [&] {
        RemoveCheckInfo r(ElementType::ColorBomb, {bomb}, currentBoard, bomb);
        r.Track();
        return r;
    };
    if (const std::optional<RemoveCheckInfo>& kept = tipTarget()) {
        if (kept->type == ElementType::None) return std::nullopt;
        if (kept->type == ElementType::Standard_0 && bomb) return special();
        RemoveCheckInfo move = *kept;
        move.Track();
        return move;
    }
    if (bomb) return special();
    return std::nullopt;
}

void GameLogic::HintUpdate(float dt) {
    // Developer auto-play: the move a hint would show is played, once input is open.
    if (TestConfig::active && TestConfig::isAutoMatch && !isGuiding && !isFinish && isUserCanPlay) {
        // Input opened without a step end that searched the board (after an area change, say):
        // the board is searched here, once per opening.
        if (autoSearchPending_ && !tipTarget() && !Bomb() && currentBoard && currentBoard->movingCount() == 0)
            isDie(*currentBoard);
        autoSearchPending_ = false;
        if (std::optional<RemoveCheckInfo> move = ChooseTip()) AutoMatch(*move);
        // Both are dropped once the move is played, so the next call does not play the same target
        // again.
        setTipTarget(std::nullopt);
        setBomb(nullptr);
    }

    if (!isTipEnable || isGuiding || isTiping || isFinish) return;
    // Still counting: a hint chosen before the board last moved is not shown any more.
    if (coroutin.Valid()) coroutin.Stop();
    coroutin = {};
    currentTipWaitCD += dt;
    if (currentTipWaitCD < maxRefreshTime) return;
    // Set before the choice is made, so a search that gave no tip is not asked again on every
    // call: the check above returns while the flag stands.
    isTiping = true;
    std::optional<RemoveCheckInfo> tip = ChooseTip();
    setTipTarget(std::nullopt);
    setBomb(nullptr);
    UpdateManager* loop = UpdateManager::Instance();
    if (!tip || !loop) return;
    EffectTipTarget = *tip;
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    // The action can outlive this controller, so the token is tested before any member is touched.
    // The move is captured by value because tip ends with this call.
    loop->AddUpdateToManager(MakeAction([this, me, move = *tip](float) {
        if (me.expired()) return true;
        if (UpdateManager* um = UpdateManager::Instance()) coroutin = um->StartLevelRoutine(TipShow(move));
        return true;
    }));
}

// The record is taken by value so that it lives in the coroutine's own frame across the wait.
host::Routine GameLogic::TipShow(RemoveCheckInfo info) {
    if (UpdateManager* loop = UpdateManager::Instance()) co_await loop->WaitLevelTime(maxWaitTime);
    // Tested after the wait, because the level may have finished meanwhile.
    if (!isFinish) info.Tip();
    coroutin = {};
}

void GameLogic::StopTip(std::uint32_t, const std::any&) {
    if (coroutin.Valid()) coroutin.Stop();
    coroutin = {};
    std::vector<Cell*> cells;
    if (EffectTipTarget)
        for (Element* piece : EffectTipTarget->PresentPieces())
            if (Cell* cell = piece->cell()) cells.push_back(cell);
    // The hinted special, while its board still keeps it.
    if (EffectTipBomb && !effectTipBombAlive_.expired())
        if (Cell* cell = EffectTipBomb->cell()) cells.push_back(cell);
    // The special may also be one of the tip's pieces, so its cell can stand in the list twice at
    // this point.
    DelReapet(cells);
    RenderManager::Send(RenderMessageType::StopTip, cells);
}

void GameLogic::AutoMatch(const RemoveCheckInfo& info) {
    if (isFinish) return;
    RemoveCheckInfo move = info;
    move.AutoMatch();
}

// True means the board was dead and a reshuffle was begun, not that it helped; with a running loop
// the reshuffle happens after this returns.
bool GameLogic::IsRefeshElement(Board& board) {
    if (!isDie(board)) return false;
    DebugUtils::Log(DebugType::Other, "死局！");
    MessageDispatcher& bus = MessageDispatcher::Instance();
    bus.SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    Board* b = &board;
    RenderManager::Send(RenderMessageType::RefreshElement, b);

    auto reshuffle = [this, b] {
        b->RefreshBoard();
        bool dead = isDie(*b);
        // One reshuffle has been done already, so k starts at 1: a MaxRefresh of 3 gives three
        // tries in all.
        for (int k = 1; dead && k < MaxRefresh; ++k) {
            b->RefreshBoard();
            dead = isDie(*b);
        }
        return dead;
    };
    // Needs the board but not the controller, and runs even when the board is still dead, so input
    // does not stay shut.
    auto reopen = [b] {
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
        RenderManager::Send(RenderMessageType::FinishRefreshElement, b);
    };
    auto report = [](bool dead) {
        // A board no reshuffle can save is a content fault: say so even in release runs.
        if (dead)
            DebugUtils::LogErrorAlways(DebugType::Other, "刷新次数过多，场景中无法形成可消除组合！");
        else
            DebugUtils::Log(DebugType::Other, "刷新成功！");
    };
    // Without a loop nothing could run the delayed steps, so all of it is done at once.
    if (!UpdateManager::Instance()) {
        report(reshuffle());
        reopen();
        return true;
    }
    const std::weak_ptr<host::AliveToken> boardAlive = board.aliveToken();
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    // The board's token goes to the timer, while the controller's is tested inside, because
    // reshuffle uses both.
    UpdateManager::AfterLevelTime(RefreshGatherTime, boardAlive, [reshuffle, reopen, report, boardAlive, me] {
        if (me.expired()) return;
        const bool dead = reshuffle();
        UpdateManager::AfterLevelTime(RefreshReturnTime, boardAlive, reopen);
        report(dead);
    });
    return true;
}

}  // namespace fh
