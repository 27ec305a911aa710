#include "match3/ProcessTool.h"

#include <algorithm>

#include "core/config/PlayGameData.h"
#include "host/engine.h"
#include "match3/Board.h"
#include "match3/GameLogicState.h"

namespace fh {

host::Rng& ProcessTool::Random() {
    static host::Rng fallback;
    return host::Engine::Running() ? host::Engine::Get().rng() : fallback;
}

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

int ProcessTool::QuerySlot(int code) {
    const int slot = TargetSlot(code);
    return slot == 13 ? -1 : slot;
}

bool ProcessTool::isCollectFinish(const GameLogicState& logic, int code) {
    const int slot = QuerySlot(code);
    if (slot < 0) return true;
    const auto& counts = logic.levelData.targetListByCollect;
    if (static_cast<std::size_t>(slot) >= counts.size()) return true;
    return counts[static_cast<std::size_t>(slot)] < 1;
}

bool ProcessTool::ElementInTargetState(const GameLogicState& logic, int code) {
    const int slot = QuerySlot(code);
    if (slot < 0) return false;
    const auto& ids = logic.tarIDArray;
    return ids.size() > 1 && std::find(ids.begin() + 1, ids.end(), slot) != ids.end();
}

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

}  // namespace fh
