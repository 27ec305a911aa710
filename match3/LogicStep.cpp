/*
 * Carries out one queued logic message at a time: Execute picks a handler by type, and the handler
 * reads the payload or logs why it was skipped. Short work, such as a plain swap or an area check,
 * is done on the spot. Work that spans frames is handed to UpdateManager as an action that runs
 * until it returns true, or as a routine started from such an action. These outlive the message,
 * so they capture copies of its record. Moves, removals and flights report back through the
 * board's logic state, its moving count and ProcessTool.
 */
#include "match3/LogicStep.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/ExtendMethod.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "core/pool/objType.h"
#include "host/engine.h"
#include "host/tween.h"
#include "level/controller/GameLogic.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"

namespace fh {

namespace {

// Returns void so that a handler can log and leave in one statement, as in return Skip(e, "no
// board"). The log carries the type's number, for example 4 for a removal list.
void Skip(const LogicMessageEvent& e, const std::string& why) {
    DebugUtils::LogError(DebugType::Other,
                         "logic message " + std::to_string(static_cast<int>(e.type)) + " skipped: " + why);
}

// A shared record, or the same record sent by value.
template <class T>
const T* SharedPayload(const LogicMessageEvent& e) {
    // std::any matches the exact stored type, so the pointer form and the plain form need separate
    // tests. An empty shared pointer comes back as null, which callers treat like a wrong payload.
    // The result points into the message or its shared record, so anything kept for later must be
    // copied.
    if (const auto* p = e.As<std::shared_ptr<T>>()) return p->get();
    return e.As<T>();
}

// The board play is on: the controller's, else the one the message came with.
Board* CurrentBoard(Board* fallback) {
    // The fallback serves when there is no controller or it has no board yet.
    GameLogic* logic = GameLogic::Instance();
    return logic && logic->currentBoard ? logic->currentBoard : fallback;
}

// Starts `make()`'s routine on the frame loop from its next run of the level list, so removals
// begin two frames after they were asked for and several run side by side.
void StartNextFrame(std::function<host::Routine()> make) {
    // Without a frame loop the request is dropped.
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    // make() is called when the action runs, not when it is queued, so the routine is created
    // against the state of that later frame. Returning true straight away makes the action a
    // one-shot.
    loop->AddUpdateToManager(MakeAction([make = std::move(make)](float) {
        if (UpdateManager* um = UpdateManager::Instance()) um->StartLevelRoutine(make());
        return true;
    }));
}

// ---- 1: the swap.
void Swap(Board& board, const SwitchMessage& m, bool glove) {
    // Ownership is tested before either pointer is used, because a piece may have been destroyed
    // between the request and this call. For the glove that gap lasts until GloveSwapTime.
    if (!board.Owns(m.element1) || !board.Owns(m.element2)) return;  // gone while the swap waited
    // A refused swap is shown on the first piece alone, in the direction the message carries.
    if (!DealElementTool::SwitchElement(board, m.element1, m.element2, m.checkMatch, glove)) m.element1->MoveFail(m.dir);
}

void SwitchElement(const LogicMessageEvent& e) {
    const SwitchMessage* m = e.As<SwitchMessage>();
    if (!m || !m->board) return Skip(e, "no swap record");
    Board* board = m->board;
    // Sent before the swap is tried, so listeners hear of an attempt even when it is then refused.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::SwitchElement, board);
    GameLogicState& logic = board->Logic();
    if (logic.dropType() != DropType::Glove) {
        Swap(*board, *m, false);
        return;
    }
    // The glove's animation and the swap run on separate clocks: the render side gets the two
    // pieces now, while the action below delays the rule change to fit.
    RenderManager::Send(RenderMessageType::GloveMove, render::GloveMove{m->element1, m->element2});
    logic.DropUsed(DropType::Glove, true);
    // The board is looked up once and captured, so the moving count is raised and lowered on the
    // same board even if the controller switches boards in between.
    Board* current = CurrentBoard(board);
    current->setMovingCount(current->movingCount() + 1);
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    // The message may be gone by the next frame, so the action works on its own copy.
    SwitchMessage copy = *m;
    float t = 0;
    bool isFirst = true;
    loop->AddUpdateToManager(MakeAction([copy, current, t, isFirst](float dt) mutable {
        // The swap run returns before the end test. If one long frame carries t past both times,
        // the swap still happens first and the moving count is released on a later run.
        if (isFirst && t >= LogicStep::GloveSwapTime) {
            AudioManager::PlayOnce("booster6_gloves");
            isFirst = false;
            Swap(*copy.board, copy, true);
            t += dt;
            return false;
        }
        if (t >= LogicStep::GloveEndTime) {
            current->setMovingCount(current->movingCount() - 1);
            return true;
        }
        t += dt;
        return false;
    }));
}

// ---- 6: the butterfly.
// Hands a pooled effect back at once; a plain one is destroyed.
void ReturnEffect(host::Object& fx) {
    // An object already being destroyed must not go back to its pool, where it could be handed out
    // again.
    if (fx.DestroyPending()) return;
    if (auto* ot = fx.Get<objType>())
        if (OnePrefabPool* pool = PoolManager::Ins().Pool(ot->type)) {
            pool->DeSpawn(&fx);
            return;
        }
    host::Engine::Get().Destroy(fx);
}

float Dot(host::Vec3 a, host::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void ButterFlyToTarget(const LogicMessageEvent& e) {
    const ButterFlyToTargetMessage* m = e.As<ButterFlyToTargetMessage>();
    if (!m || !m->board) return Skip(e, "no butterfly record");
    if (!host::Engine::Running()) return Skip(e, "no engine");
    Board* board = m->board;
    RenderManager::Send(RenderMessageType::ButterFly);

    host::Object* parent = board->container.get();
    host::Object* fx = nullptr;
    if (PoolManager::Ins().HasPool(LogicStep::ButterflyEffect)) fx = PoolManager::Ins().SpawnEffect(LogicStep::ButterflyEffect, parent, true);
    // Without its effect it still flies, as a plain object, so the counter is reached.
    if (!fx) fx = &host::Engine::Get().CreateObject("ButterFly", parent);
    // Decided once, before the piece is destroyed: its position must be read first, and the
    // pointer is not used afterwards. If the piece has already gone, the flight starts from the
    // board's origin.
    const bool owned = m->element && board->Owns(m->element);
    // Gives a reused pool object a known heading, straight up, in place of the one its last flight
    // left.
    fx->SetRotation(host::Quat{});
    fx->SetPosition(owned ? m->element->WorldPosition() : board->ToWorld({}));
    AudioManager::PlayOnce("collect_butterfly");
    if (owned) board->DestroyPieceInCell(m->element);
    GameLogicState& logic = board->Logic();
    // Tested after the piece has left its cell, so the check sees the board without the butterfly.
    logic.isFinish = ProcessTool::isFinishCheck(*board, m->flag != 0);

    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    const host::Vec3 end{m->endPos.x, m->endPos.y, 0};
    const int slot = m->flag;
    // A reference rather than a raw pointer, because the effect can be destroyed while the flight
    // is still running.
    host::Ref<host::Object> effect = fx->ref();
    float elapsed = 0;
    loop->AddUpdateToManager(MakeAction([board, end, slot, effect, elapsed](float dt) mutable {
        host::Object* o = effect.get();
        // Lost (a scene switch, every effect taken back), or circling a counter it cannot reach.
        const bool lost = !o || o->DestroyPending() || !o->activeSelf();
        // Giving up still reports to the slot, just as arriving does, so a lost effect cannot
        // leave the target waiting. Each ending returns true at once, so a flight reports once.
        if (lost || elapsed >= LogicStep::ButterflyGiveUpTime) {
            if (!lost) ReturnEffect(*o);
            ProcessTool::Statements(*board, slot);
            return true;
        }
        host::Vec3 pos = o->position();
        host::Vec3 dir{end.x - pos.x, end.y - pos.y, 0};
        const float len = dir.Length();
        // At the exact target there is no direction to divide out, so the heading is kept.
        if (len > 0) {
            dir = dir / len;
            const host::Vec3 up = o->rotation().Rotate({0, 1, 0});
            const float upLen = up.Length();
            // Rounding can push the cosine just past 1 or -1, where acos gives NaN, hence the
            // clamp. A zero up vector counts as already aimed.
            const float cosine = upLen > 0 ? std::clamp(Dot(dir, up) / upLen, -1.0f, 1.0f) : 1.0f;
            // Far off course it turns at a fixed rate, always the same way round, which gives a
            // curved path. Once within the aim angle it snaps onto the target. For a target
            // directly to the right, dir is (1, 0) and atan2(-1, 0) gives -90 degrees, which turns
            // up into +x.
            if (std::acos(cosine) * host::kRadToDeg > LogicStep::ButterflyAimAngle)
                o->SetLocalRotation(o->localRotation() * host::Quat::FromEuler({0, 0, -LogicStep::ButterflyTurnSpeed * dt}));
            else
                o->SetRotation(host::Quat::FromEuler({0, 0, std::atan2(-dir.x, dir.y) * host::kRadToDeg}));
        }
        const host::Vec3 up = o->rotation().Rotate({0, 1, 0});
        // It moves along its own heading, not straight at the target, so the turn above is what
        // steers it.
        o->SetPosition(o->position() + up * (LogicStep::ButterflySpeed * dt));
        if (host::Vec3::Distance(o->position(), end) < LogicStep::ButterflyArriveDistance) {
            ReturnEffect(*o);
            ProcessTool::Statements(*board, slot);
            return true;
        }
        elapsed += dt;
        return false;
    }));
}

// ---- 10 and 11: the opening pans.
void ShowAllArea(const LogicMessageEvent& e) {
    Board* const* b = e.As<Board*>();
    if (!b || !*b) return Skip(e, "no board");
    Board& board = **b;
    host::Object* container = board.container.get();
    const int n = static_cast<int>(board.AreaPosDic.size());
    if (!container || n < 1) return;
    // The area positions are the container's own; the path tween wants them in the world.
    host::Object* holder = container->parent();
    std::vector<host::Vec3> path;
    // Walks the areas from the highest index down to 0, so the pan ends on the first area. With
    // three areas the order is 2, 1, 0 and the tween lasts two steps. A missing index is left out
    // of the path but still counts towards the time.
    for (int i = 0; i < n; ++i) {
        auto it = board.AreaPosDic.find(n - 1 - i);
        if (it == board.AreaPosDic.end()) continue;
        const host::Vec3 local{it->second.x, it->second.y, 0};
        path.push_back(holder ? holder->TransformPoint(local) : local);
    }
    ExtendMethod::DOGameLocalPath(*container, std::move(path), LogicStep::AreaPanStepTime * static_cast<float>(n - 1),
                                  host::PathKind::CatmullRom);
}

void ShowAllMap(const LogicMessageEvent& e) {
    GameLogic* logic = GameLogic::Instance();
    if (!logic || !logic->BoardParent) return Skip(e, "no level controller");
    const int n = static_cast<int>(logic->levelData.boardData.size());
    if (n < 1) return;
    host::Object& parent = *logic->BoardParent;
    // Boards stand BoardSpacing apart in the parent's own units.
    host::Vec3 target = parent.localPosition();
    // localPosition is measured in the units outside the parent, so the spacing is scaled first.
    // Three boards at scale 0.5 move it by 0.5 * 2, one BoardSpacing. A single board gives no
    // movement.
    target.x += GameLogic::BoardSpacing * parent.localScale().x * static_cast<float>(n - 1);
    ExtendMethod::DOGameTweenLocalMove(parent, target, LogicStep::MapPanTime, false);
}

// ---- 13: a match test at a cell's piece.
void Match(const LogicMessageEvent& e) {
    Cell* const* c = e.As<Cell*>();
    if (!c || !*c || !(*c)->board) return Skip(e, "no cell");
    Cell& cell = **c;
    Board& board = *cell.board;
    Element* piece = cell.element();
    // An empty cell is an ordinary outcome here, so it is not logged as a bad message.
    if (!piece) return;
    // The result is stored in the logic state as well as tested here. The match may destroy the
    // piece, so ownership is checked again before the hop touches it.
    board.Logic().removeTrue = RemoveMatchTool::RemoveMatch(board, *piece, false);
    if (board.Logic().removeTrue != ElementType::None || !board.Owns(piece)) return;
    // No match: the piece hops in place.
    auto jump = host::TweenJump([piece] { return piece->localPosition; }, [piece](host::Vec3 v) { piece->localPosition = v; },
                                ProcessTool::GetPosition(board, cell.row, cell.col), -0.06f, 1, 0.3f);
    jump->Snap(false);
    piece->RunTween(jump);
}

// ---- 2 and 3: the area and board change checks.
void AreaChange(const LogicMessageEvent& e) {
    Board* const* b = e.As<Board*>();
    if (!b || !*b) return Skip(e, "no board");
    Board& board = **b;
    // A check already under way: this request is dropped and the step goes on.
    if (board.canCheckAreaChange) return;
    // With the targets met, the next area is requested; otherwise control goes back to the player.
    // One of the two messages is sent on each pass that gets this far.
    if (ProcessTool::targetIsZero(board))
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::MoveArea, MoveAreaInfo(&board, board.currArea + 1));
    else
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
}

void MapChange(const LogicMessageEvent& e) {
    GameLogic* logic = GameLogic::Instance();
    if (!logic || !logic->currentBoard) return Skip(e, "no level controller");
    // Board and index both come from the controller, so the request follows the board in play when
    // the step runs, not when it was queued.
    Board& board = *logic->currentBoard;
    if (board.canCheckMapChange) return;  // as for the area check
    if (ProcessTool::targetIsZero(board))
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::MoveMap, MoveAreaInfo(&board, logic->currMap + 1));
    else
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
}

}  // namespace

void LogicStep::Execute(const LogicMessageEvent& e) {
    switch (e.type) {
        case LogicMessageType::SwitchElement: SwitchElement(e); break;
        case LogicMessageType::DoAreaChange: AreaChange(e); break;
        case LogicMessageType::DoMapChange: MapChange(e); break;
        case LogicMessageType::RemoveElementList: {
            const auto* m = e.As<RemoveElementListMessage>();
            if (!m) return Skip(e, "no removal record");
            // The record is copied because the message does not last until the routine starts. The
            // list inside is a shared pointer, so the routine still works on the sender's own
            // list.
            StartNextFrame([copy = *m] { return UpdateManager::Instance()->DealElment(copy); });
            break;
        }
        case LogicMessageType::RemoveElementListToCreateBomb: {
            const auto* m = e.As<RemoveElementListToBombMessage>();
            if (!m) return Skip(e, "no removal record");
            StartNextFrame([copy = *m] { return UpdateManager::Instance()->DealElmentToCreateBomb(copy); });
            break;
        }
        case LogicMessageType::CreateBombWhenFinish: {
            // The leading ::fh:: names the record type, since inside LogicStep the plain name
            // finds the member hook used just below.
            const auto* m = SharedPayload<::fh::CreateBombWhenFinish>(e);
            if (!m) return Skip(e, "no finish record");
            if (!LogicStep::CreateBombWhenFinish) return;
            StartNextFrame([copy = *m]() -> host::Routine {
                // The hook is tested again because it may have been cleared during the wait. An
                // empty routine then stands in for the missing work.
                if (!LogicStep::CreateBombWhenFinish) return {};
                return LogicStep::CreateBombWhenFinish(copy);
            });
            break;
        }
        case LogicMessageType::GoldFlyToTarget: {
            const auto* m = e.As<GoldFlyToTargetMessage>();
            if (!m) return Skip(e, "no coin record");
            // An unset coin hook means no flight is queued, and this is not logged as an error.
            if (!LogicStep::CreateGold) return;
            StartNextFrame([copy = *m]() -> host::Routine {
                if (!LogicStep::CreateGold) return {};
                return LogicStep::CreateGold(copy);
            });
            break;
        }
        case LogicMessageType::ButterFlyToTarget: ButterFlyToTarget(e); break;
        case LogicMessageType::TipMoveDirection: break;  // no effect
        case LogicMessageType::ShowAllArea: ShowAllArea(e); break;
        case LogicMessageType::ShowAllMap: ShowAllMap(e); break;
        case LogicMessageType::UnLock: {
            const auto* m = e.As<UnLock>();
            if (!m) return Skip(e, "no unlock record");
            UserDataManager::Instance().UnlockDrop(m->type, m->isUnLock);
            break;
        }
        case LogicMessageType::Match: Match(e); break;
        case LogicMessageType::ProcessDoubleClick: {
            const auto* m = SharedPayload<::fh::ProcessDoubleClick>(e);
            // A record without a board skips the ownership test that follows, so its sender must
            // make sure the piece still exists.
            if (!m || !m->elem) return Skip(e, "no double tap record");
            // The piece may have gone since the tap was queued.
            if (m->board && !m->board->Owns(m->elem)) return;
            m->elem->ProcessDoubleClick();
            break;
        }
        default: break;
    }
}

}  // namespace fh
