#pragma once
// Builds each board of a level as the level scene does and says what is wrong with its start: a
// board that cannot be built, a ready match, or no move left after the reshuffles. Needs a running
// engine; `seed` seeds its random numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "host/engine.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelData.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/RemoveCheckInfo.h"
#include "match3/RemoveMatchTool.h"

namespace board_start {

inline std::vector<std::string> Problems(const fh::LevelData& d, std::uint64_t seed) {
    std::vector<std::string> out;
    host::Engine::Get().rng().Seed(seed);
    for (std::size_t k = 0; k < d.boardData.size(); ++k) {
        const std::string where = "board " + std::to_string(k) + ": ";
        fh::GameLogic logic;
        logic.levelData = d;
        logic.probabilityList = d.probabilityList;
        fh::Board b;
        b.SetLogic(&logic);
        // The dead-board test reshuffles a board without a move, at most twelve times.
        b.IsRefeshElementByInit = [&logic](fh::Board& x) { logic.IsRefeshElementByInit(x); };
        if (!b.Create(d, static_cast<int>(k))) {
            out.push_back(where + "cannot be built");
            continue;
        }
        int pieces = 0;
        for (int r = 0; r < b.MaxRow; ++r)
            for (int c = 0; c < b.MaxCol; ++c) {
                fh::Cell* cell = b.GetCell(r, c);
                fh::Element* e = cell->element();
                if (!e) continue;
                ++pieces;
                // Only colour pieces start a match; one under honey or in a box's place takes part in
                // none, one under brambles does.
                if (!e->IsStandard() || (cell->Blocked() && !cell->HaveBramble())) continue;
                if (fh::RemoveMatchTool::RemoveMatchCheck(b, *e, true).type != fh::ElementType::None)
                    out.push_back(where + "a ready match at row " + std::to_string(r) + " column " + std::to_string(c) +
                                  " (piece " + std::to_string(e->typeCode()) + ")");
            }
        if (pieces == 0) out.push_back(where + "no piece");
        if (logic.isDie(b)) out.push_back(where + "no move after the reshuffles");
    }
    return out;
}

}  // namespace board_start
