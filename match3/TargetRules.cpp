/*
 * Counts collected pieces towards the level's goals and, once those are met, carries the level to
 * its end. UpdateTargetState lowers targetListByCollect at once, which isFinishCheck reads, while
 * Statements lowers targetList when a piece arrives. The first Statements call that finds isFinish
 * set starts the settlement, a chain of WhenStill jobs in which each step schedules the next.
 * Removals and new specials are handed over as queued logic messages. The functions reach one
 * another partly through ProcessTool, so InstallTargetRules has to run first.
 */
#include "match3/TargetRules.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/object.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/GameLogicState.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"

namespace fh {

namespace {

// The slot's entry of a count list, or null when the list is too short to hold it.
int* Entry(std::vector<int>& list, int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(slot)];
}

// The payload travels as std::any, so a receiver must cast to the exact type queued here. Without
// an update loop the message is dropped.
void Queue(LogicMessageType type, std::any payload) {
    if (UpdateManager* loop = UpdateManager::Instance()) loop->AddMessageToLogicUpdate({type, std::move(payload)});
}

host::Vec3 CollectEndPos(int index) {
    host::Vec3 end = TargetRules::NoCounterEndPos;
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) end = ui->GetCollectEndPos(index);
    end.z = 0;
    return end;
}

// A callback set on the logic replaces the interface's own refresh; the two do not both run.
void RefreshCounters(GameLogicState& logic) {
    if (logic.UpdateTargetNum) logic.UpdateTargetNum();
    else if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->UpdateTargetNum();
}

// A level job that runs `action` once the board has had nothing moving for `span` seconds in a row;
// every frame with something moving starts the clock again.
void WhenStill(Board& board, float span, std::function<void()> action) {
    // With no loop there is no waiting: the action runs inside this call, and chained steps then
    // run nested.
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) {
        action();
        return;
    }
    Board* b = &board;
    // The job can outlive the board, so the bare pointer is used only after the token check. An
    // expired token ends the job without running the action, which also ends the chain.
    std::weak_ptr<host::AliveToken> alive = board.aliveToken();
    float clock = 0;
    // The clock is a copy owned by this job, and mutable lets it add up between frames. With span
    // 0.5 and still frames of 0.2 s it reads 0.2, 0.4, 0.6, and the action runs on the third. A
    // span of 0 runs it on the first still frame.
    loop->AddUpdateToManager(MakeAction([b, alive, span, clock, action = std::move(action)](float dt) mutable {
        if (alive.expired()) return true;
        if (b->movingCount() > 0) {
            clock = 0;
            return false;
        }
        clock += dt;
        if (clock < span) return false;
        action();
        return true;
    }));
}

std::shared_ptr<ElementRemoveInfo> Hit(Cell* cell, float delay, ElementType from) {
    return std::make_shared<ElementRemoveInfo>(cell, false, true, false, delay, nullptr, ElementType::None, from, true);
}

// ---- The win settlement, from the banner to the level's end.

// The last link: once the board is still, the bonus modes end and the level is over.
void EndLevel(Board& board) {
    // Both modes are cleared before GameEnd goes out, so its receivers already see them off.
    Board* b = &board;
    ProcessTool::GameEndUIDeal(board, [b] {
        GameLogicState& logic = b->Logic();
        logic.BombToGold = false;
        logic.setBombAutoBomb(false);
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameEnd);
    }, 0.0f);
}

// The leftover moves become specials: on that many plain pieces, picked at random.
void MakeLeftoverSpecials(Board& board, int leftover, const std::vector<ElementType>& codes) {
    board.Logic().setBombAutoBomb(false);
    std::vector<Cell*> normal = GetHaveElementAndCellTool::GetNormalCellList(board);
    // Shuffling and then taking from the front gives a random pick with no cell chosen twice.
    ProcessTool::ListRandom(normal);
    std::vector<Cell*> chosen;
    // The codes are sent whole even when fewer cells are chosen: 5 moves on a board with 3 plain
    // cells give 3 cells and 5 codes. A cell skipped below for having no piece is not replaced
    // either.
    if (leftover >= static_cast<int>(normal.size())) {
        chosen = normal;
    } else {
        for (int i = 0; i < leftover; ++i)
            if (Cell* c = normal[static_cast<std::size_t>(i)]; c->element()) chosen.push_back(c);
    }
    Queue(LogicMessageType::CreateBombWhenFinish, std::make_shared<CreateBombWhenFinish>(std::move(chosen), codes));
}

// Every special on the board goes off, one after another; then the leftover moves.
void SetOffSpecials(Board& board, int leftover, const std::vector<ElementType>& codes) {
    // Stays on while the specials go off; MakeLeftoverSpecials turns it off again before new ones
    // are made.
    board.Logic().setBombAutoBomb(true);
    Board* b = &board;
    const std::vector<Cell*> specials = GetHaveElementAndCellTool::GetBombCellList(board);
    if (!specials.empty()) {
        RemoveInfoList list = MakeRemoveInfoList();
        for (Cell* cell : specials) {
            if (!cell->element()) {
                DebugUtils::Log(DebugType::Other, std::to_string(cell->row) + "   " + std::to_string(cell->col) + "    处元素为空！");
                continue;
            }
            // ColorBomb is given as the source for each special, whatever its own kind.
            list->push_back(Hit(cell, TargetRules::SpecialDelay, ElementType::ColorBomb));
        }
        // Keeps the chain going after the removals. The leftover count is not tested on this path,
        // so with 0 moves the creation message is still queued, with an empty cell list.
        auto done = [b, leftover, codes] {
            WhenStill(*b, TargetRules::AfterSpecialsStill, [b, leftover, codes] { MakeLeftoverSpecials(*b, leftover, codes); });
        };
        Queue(LogicMessageType::RemoveElementList,
              RemoveElementListMessage(list, TargetRules::SpecialsBetween, b, 0.0f, done, ElementType::None));
        return;
    }
    // Neither specials nor moves remain, so the level can end directly; skipping is switched off
    // before that.
    if (leftover <= 0) {
        if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->setIsCanSkipFinish(false);
        EndLevel(board);
        return;
    }
    WhenStill(board, TargetRules::NoSpecialsStill, [b, leftover, codes] { MakeLeftoverSpecials(*b, leftover, codes); });
}

// The waits are nested, so each starts after the previous step has run and they add up: at least
// 0.5 + 2.0 + 0.1 = 2.6 s of stillness before the specials go off. Any movement restarts only the
// current wait.
void StartSettlement(Board& board, int leftover, std::vector<ElementType> codes) {
    Board* b = &board;
    WhenStill(board, TargetRules::CongratulationStill, [b, leftover, codes] {
        b->Logic().BombToGold = true;
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) {
            dialogs->CloseAllDialogs();
            dialogs->ShowDialog(DialogType::CongratulationDlg);
        }
        WhenStill(*b, TargetRules::BonusGridStill, [b, leftover, codes] {
            if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) {
                ui->ActiveCoinAndBookGrid(true);
                if (ui->SkillRoot) ui->SkillRoot->SetActive(false);
            }
            WhenStill(*b, TargetRules::SpecialsStill, [b, leftover, codes] { SetOffSpecials(*b, leftover, codes); });
        });
    });
}

// ---- The end scale of a collected piece.

float VaseEndScale(const Element& piece) {
    // A type not named here ends at 0.5, so a piece that needs to shrink further must be added to
    // the switch.
    switch (piece.type()) {
        case ElementType::Collect_2_4:
        case ElementType::Collect_4_2: return 0.25f;
        case ElementType::Collect_3_6:
        case ElementType::Collect_6_3: return 0.15f;
        default: return 0.5f;
    }
}

}  // namespace

// ---- Counting.

int TargetRules::IconIndex(const GameLogicState& logic, int slot) {
    // The search starts at 1 because 0 is the answer for "not a target". With {0, 3, 9}, slot 9
    // gives 2 and slot 5 gives 0; entry 0 is never matched.
    const auto& ids = logic.tarIDArray;
    for (std::size_t k = 1; k < ids.size(); ++k)
        if (ids[k] == slot) return static_cast<int>(k);
    return 0;
}

// The collect count falls before any flight begins, so the goal can be met while pieces are still
// in the air. The shown count catches up through one Statements call per arrival.
void TargetRules::UpdateTargetState(Board& board, int code, int layer, Element* piece) {
    const int slot = ProcessTool::TargetSlot(code);
    if (slot < 0) return;
    GameLogicState& logic = board.Logic();
    int* left = Entry(logic.levelData.targetListByCollect, slot);
    // A level whose lists stop before the slot (a cat in a 13-entry level) has no such target.
    if (!left) {
        DebugUtils::Log(DebugType::Other, "目标并非收集目标");
        return;
    }
    *left -= 1;
    // The count has already been lowered here, even for a slot without an icon, so such entries
    // can go below zero.
    const int index = IconIndex(logic, slot);
    if (index < 1) {
        DebugUtils::Log(DebugType::Other, "目标并非收集目标");
        return;
    }
    if (!piece) {
        // Nothing flies (grass, or a special gone before its counted colours left it).
        logic.isFinish = ProcessTool::isFinishCheck(board, false);
        ProcessTool::Statements(board, slot);
        return;
    }

    // Flight time follows distance at a fixed speed: 14 units at 7 a second take 2 s.
    const host::Vec3 start = piece->WorldPosition();
    const host::Vec3 end = CollectEndPos(index);
    const float flight = host::Vec3::Distance(start, end) / CollectSpeed;

    // Slots 0 to 6 are sent with a type counted from 1, so slot 0 travels as type 1. isFinish is
    // not updated on this branch or the next.
    if (slot <= 6) {
        render::CollectStandardElement r;
        r.InitPos = start;
        r.type = slot + 1;
        r.EndPos = end;
        r.delay = flight;
        r.board = &board;
        r.element = piece;
        r.layer = layer;
        RenderManager::Send(RenderMessageType::CollectStandardElement, r);
        return;
    }
    if (slot == 9) {
        Queue(LogicMessageType::ButterFlyToTarget, ButterFlyToTargetMessage(piece, end, flight, &board, slot));
        return;
    }
    render::CollectVaseElement r;
    r.vase = piece;
    r.EndPos = end;
    r.delay = flight;
    r.board = &board;
    r.para = slot == 12 ? 0.5f : VaseEndScale(*piece);
    RenderManager::Send(slot == 12 ? RenderMessageType::CollectPearl : RenderMessageType::CollectVaseElement, r);
    // Must be up to date before the delayed Statements call reads it. That call comes after flight
    // plus hold: 3.5 units give 0.5 + 0.95 = 1.45 s.
    logic.isFinish = ProcessTool::isFinishCheck(board, false);
    Board* b = &board;
    UpdateManager::AfterMoreThan(flight + CollectHoldTime, board.aliveToken(), [b, slot] { ProcessTool::Statements(*b, slot); });
}

// Covers every slot, not just those with an icon, and accepts overshoot: {0, -2, 0} passes, {0,
// -2, 1} does not. An empty list counts as met.
bool TargetRules::isFinishCheck(Board& board, bool) {
    const auto& left = board.Logic().levelData.targetListByCollect;
    return std::all_of(left.begin(), left.end(), [](int n) { return n < 1; });
}

void TargetRules::Statements(Board& board, int slot) {
    GameLogicState& logic = board.Logic();
    if (int* shown = Entry(logic.levelData.targetList, slot)) *shown -= 1;
    RefreshCounters(logic);
    // isFinishing makes the settlement start once; later arrivals still lower the shown count and
    // refresh the counters, then stop here.
    if (!logic.isFinish || logic.isFinishing) return;

    logic.isFinishing = true;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    // Clamped so that overspent moves give none: 20 allowed and 17 used leave 3, 22 used leave 0.
    const int leftover = std::max(0, logic.levelData.move - logic.TotleMoveCount());
    // Drawn once and shared, so the accounts and the settlement work from the same specials. The
    // board's own specials are read now, before the settlement sets them off.
    std::vector<ElementType> codes = LeftoverBombTypes(leftover);
    if (GameLogic* controller = GameLogic::Instance())
        controller->SettleAccounts(GetHaveElementAndCellTool::GetBombCellList(board), codes);
    StartSettlement(board, leftover, std::move(codes));
}

// The + 1 makes AreaBomb reachable, since the upper bound is exclusive. Zero moves give an empty
// list.
std::vector<ElementType> TargetRules::LeftoverBombTypes(int moves) {
    std::vector<ElementType> codes;
    host::Rng& rng = ProcessTool::Random();
    for (int i = 0; i < moves; ++i)
        codes.push_back(static_cast<ElementType>(rng.Range(ToInt(ElementType::FlyBomb), ToInt(ElementType::AreaBomb) + 1)));
    ProcessTool::ListRandom(codes);
    return codes;
}

// ---- The area's goals.

namespace {

// Both bounds are inclusive. Positions without a cell are skipped, but cells marked empty are
// passed on, so callers test for them.
template <class Fn>
void ForAreaCells(const Board& board, Fn fn) {
    for (int row = board.levelRowStart; row <= board.levelRowEnd; ++row)
        for (int col = board.levelColStart; col <= board.levelColEnd; ++col)
            if (Cell* c = board.GetCell(row, col)) fn(*c);
}

}  // namespace

bool TargetRules::CheckAllGrassFinished(const Board& board) {
    bool all = true;
    ForAreaCells(board, [&](const Cell& c) {
        if (!c.empty && !c.HaveGrass()) all = false;
    });
    return all;
}

bool TargetRules::CheckButterIsNone(const Board& board) {
    bool none = true;
    ForAreaCells(board, [&](const Cell& c) {
        if (!c.empty && c.HaveButterfly()) none = false;
    });
    return none;
}

// More than a query: it can also queue removals. A goal outside the level's target state counts as
// met, except that a Jewel target makes the result false whatever the others say.
bool TargetRules::targetIsZero(Board& board) {
    const GameLogicState& logic = board.Logic();
    const bool grass = !ProcessTool::ElementInTargetState(logic, ToInt(ElementType::Grass)) || CheckAllGrassFinished(board);

    bool butterflies = true;
    if (ProcessTool::ElementInTargetState(logic, ToInt(ElementType::Butterfly))) {
        butterflies = CheckButterIsNone(board);
        if (butterflies) {
            // With the last butterfly gone, what blocked the area goes too.
            RemoveInfoList list = MakeRemoveInfoList();
            ForAreaCells(board, [&](Cell& c) {
                if (c.empty || !c.Blocked()) return;
                c.DestroyBlock = true;
                list->push_back(Hit(&c, ButterflyBlockDelay, ElementType::None));
            });
            if (!list->empty())
                Queue(LogicMessageType::RemoveElementList,
                      RemoveElementListMessage(list, 0.0f, &board, 0.0f, nullptr, ElementType::None));
        }
    }

    bool vases = true;
    // Collect_1_2 alone decides whether vases are checked at all.
    if (ProcessTool::ElementInTargetState(logic, ToInt(ElementType::Collect_1_2)))
        ForAreaCells(board, [&](const Cell& c) {
            if (c.isInVase && c.bottomElement) vases = false;
        });

    return grass && butterflies && vases && !ProcessTool::ElementInTargetState(logic, ToInt(ElementType::Jewel));
}

// Input goes off before the wait, not after it, and is not turned back on here. An empty action is
// allowed.
void TargetRules::GameEndUIDeal(Board& board, std::function<void()> action, float maxTime) {
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    WhenStill(board, maxTime, [action = std::move(action)] {
        if (action) action();
    });
}

// ---- Coins.

int TargetRules::GetAllCoin(const std::vector<Cell*>& cells) {
    // Null cells are tolerated as well.
    int sum = 0;
    for (const Cell* c : cells)
        if (c && c->element()) sum += ProcessTool::GetCoinNumByBombType(c->element()->typeCode());
    return sum;
}

int TargetRules::GetAllCoin(const std::vector<ElementType>& codes) {
    int sum = 0;
    for (ElementType t : codes) sum += ProcessTool::GetCoinNumByBombType(ToInt(t));
    return sum;
}

// Replacing an entry also changes what this code runs: UpdateTargetState and EndLevel call through
// ProcessTool, not directly.
void InstallTargetRules() {
    ProcessTool::Rules& r = ProcessTool::rules();
    r.UpdateTargetState = &TargetRules::UpdateTargetState;
    r.isFinishCheck = &TargetRules::isFinishCheck;
    r.Statements = &TargetRules::Statements;
    r.targetIsZero = &TargetRules::targetIsZero;
    r.GameEndUIDeal = &TargetRules::GameEndUIDeal;
}

}  // namespace fh
