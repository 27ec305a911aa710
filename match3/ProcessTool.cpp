/*
 * Maps piece codes to target slots, answers what is still to collect, works out cell positions and
 * forwards hits to the installed rules. The hit routines ask the slot queries first, then call an
 * entry point such as ProcessIce. The entry point looks up its handler in the shared table from
 * rules() and does nothing, or answers false, while that handler is empty. Handlers must therefore
 * be installed before play for a hit to have any effect.
 */
#include "match3/ProcessTool.h"

#include <algorithm>

#include "core/config/PlayGameData.h"
#include "host/engine.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/GameLogicState.h"

namespace fh {

// The engine is checked on each call, so a reference kept from before it starts would go on
// drawing from the fallback. The fallback is one static object, so its sequence carries on from
// call to call.
host::Rng& ProcessTool::Random() {
    static host::Rng fallback;
    return host::Engine::Running() ? host::Engine::Get().rng() : fallback;
}

// Several codes can share a slot: 41, 42 and 43 all count toward 11, and both ends of the vase
// range belong to 7.
int ProcessTool::TargetSlot(int code) {
    if (code >= 1 && code <= 7) return code - 1;
    if (code >= 1000000 && code <= 1500000) return 7;
    switch (code) {
        case 600: return 8;
        case 23: return 9;
        case 22: return 10;
        case 41:
        case 42:
        case 43: return 11;
        case 51:
        case 52: return 12;
        case 24: return 13;
        default: return -1;
    }
}

// Code 24 gives -1 here, so isCollectFinish reports it finished and ElementInTargetState reports
// it as no target.
int ProcessTool::QuerySlot(int code) {
    const int slot = TargetSlot(code);
    return slot == 13 ? -1 : slot;
}

bool ProcessTool::isCollectFinish(const GameLogicState& logic, int code) {
    const int slot = QuerySlot(code);
    if (slot < 0) return true;
    const auto& counts = logic.levelData.targetListByCollect;
    if (static_cast<std::size_t>(slot) >= counts.size()) return true;
    // A count that has dropped below 0 is finished too.
    return counts[static_cast<std::size_t>(slot)] < 1;
}

bool ProcessTool::ElementInTargetState(const GameLogicState& logic, int code) {
    const int slot = QuerySlot(code);
    if (slot < 0) return false;
    const auto& ids = logic.tarIDArray;
    // The search skips the leading 0, which is no slot; otherwise code 1 (slot 0) would always be
    // found. The size test keeps begin() + 1 valid on an empty list.
    return ids.size() > 1 && std::find(ids.begin() + 1, ids.end(), slot) != ids.end();
}

// For example {4, 0, 2} gives {0, 0, 2}: the leading 0, then slots 0 and 2.
std::vector<int> ProcessTool::TargetIds(const std::vector<int>& targetList) {
    std::vector<int> ids{0};
    for (std::size_t slot = 0; slot < targetList.size(); ++slot)
        if (targetList[slot] != 0) ids.push_back(static_cast<int>(slot));
    return ids;
}

int ProcessTool::GetCoinNumByBombType(int code) {
    const DemoConfig& c = PlayGameData::Instance().gameConfig;
    switch (code) {
        case 10: return c.flyBombCoin;
        case 11: return c.HBombCoin;
        case 12: return c.VBombCoin;
        case 13: return c.ABombCoin;
        case 14: return c.colorBombCoin;
        default: return 0;
    }
}

host::Vec3 ProcessTool::GetPosition(const Board& board, int row, int col) {
    return {board.CellX(col), board.CellY(row), 0.0f};
}

// The source lies opposite to the movement: a piece moving Left into column 3 comes from column 4.
// Nothing is clamped, so Up at row 0 asks for row -1.
host::Vec3 ProcessTool::GetPositionByDirection(const Board& board, int row, int col, Direction d) {
    switch (d) {
        case Direction::Left: return GetPosition(board, row, col + 1);
        case Direction::Right: return GetPosition(board, row, col - 1);
        case Direction::Up: return GetPosition(board, row - 1, col);
        case Direction::Down: return GetPosition(board, row + 1, col);
        default: return {};
    }
}

// Built on the first call, so it is ready even for an installer that runs during static
// initialization.
ProcessTool::Rules& ProcessTool::rules() {
    static Rules r;
    return r;
}

namespace {

void Record(const char* name, int row, int col) {
    if (ProcessTool::recordCalls) ProcessTool::calls.push_back(std::string(name) + " " + std::to_string(row) + "," + std::to_string(col));
}
// A null piece is written as -1,-1.
void Record(const char* name, const Element* e) { Record(name, e ? e->row() : -1, e ? e->col() : -1); }
void Record(const char* name, const Cell* c) { Record(name, c ? c->row : -1, c ? c->col : -1); }

}  // namespace

// One name serves as the method, the Rules member and the logged text, so all three must match.
// The call is recorded before the handler is looked up, and so appears even when none is
// installed.
#define FH_PIECE_RULE(Name)                                     \
    void ProcessTool::Name(Board& board, Element* piece) {      \
        Record(#Name, piece);                                   \
        if (rules().Name) rules().Name(board, piece);           \
    }
#define FH_CELL_RULE(Name)                                      \
    void ProcessTool::Name(Board& board, Cell* cell) {          \
        Record(#Name, cell);                                    \
        if (rules().Name) rules().Name(board, cell);            \
    }
FH_PIECE_RULE(ProcessBramble)
FH_PIECE_RULE(ProcessHoney)
FH_PIECE_RULE(ProcessIce)
FH_PIECE_RULE(ProcessBox)
FH_PIECE_RULE(ProcessButton)
FH_PIECE_RULE(ProcessTreasure)
FH_PIECE_RULE(ProcessNullTreasure)
FH_PIECE_RULE(ProcessWhiteCloud)
FH_PIECE_RULE(ProcessBlackCloud)
FH_PIECE_RULE(ProcessShell)
FH_CELL_RULE(ProcessGrass)
FH_CELL_RULE(ProcessJewel)
FH_CELL_RULE(ProcessCat)
FH_CELL_RULE(ProcessFish)
#undef FH_PIECE_RULE
#undef FH_CELL_RULE

void ProcessTool::ProcessRound(Board& board, Cell* cell, const std::shared_ptr<BombInfo>& bombInfo) {
    Record("ProcessRound", cell);
    if (rules().ProcessRound) rules().ProcessRound(board, cell, bombInfo);
}

void ProcessTool::UpdateTargetState(Board& board, int code, int layer, Element* piece) {
    // The piece may be null, as when a new special has gone before its counted pieces fly.
    Record("UpdateTargetState", piece);
    if (rules().UpdateTargetState) rules().UpdateTargetState(board, code, layer, piece);
}

void ProcessTool::UpdateSkillPower(Board& board, int code, Cell* cell) {
    Record("UpdateSkillPower", cell);
    if (rules().UpdateSkillPower) rules().UpdateSkillPower(board, code, cell);
}

// Unlike the void entry points, the two yes/no queries leave no record in calls.
bool ProcessTool::isFinishCheck(Board& board, bool flag) {
    return rules().isFinishCheck ? rules().isFinishCheck(board, flag) : false;
}

void ProcessTool::Statements(Board& board, int slot) {
    // The slot takes the row's place in the record: slot 9 gives "Statements 9,0".
    Record("Statements", slot, 0);
    if (rules().Statements) rules().Statements(board, slot);
}

bool ProcessTool::targetIsZero(Board& board) { return rules().targetIsZero ? rules().targetIsZero(board) : false; }

void ProcessTool::GameEndUIDeal(Board& board, std::function<void()> action, float maxTime) {
    Record("GameEndUIDeal", 0, 0);
    // Without a handler the action is dropped and does not run.
    if (rules().GameEndUIDeal) rules().GameEndUIDeal(board, std::move(action), maxTime);
}

}  // namespace fh
