#pragma once
// A long run of random accepted swaps on an authored level, each followed by frames until the board
// is still, checking after every swap that the board is sound. Shared by the soak program in bench/
// and its short seeded run among the tests. Needs a running engine with 1/64 s frames.
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/rng.h"
#include "level/controller/LevelFile.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/DealElementTool.h"
#include "match3/DropAndMoveTool.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/MatchRules.h"

namespace soak {

struct Options {
    int swaps = 1000;
    std::uint64_t seed = 1;
    int moveBudget = 100000;
    int maxSettleFrames = 64 * 120;  // two minutes of frames without the board coming to rest is a fault
    bool renderOff = false;          // the render queue does not drain (the rules run the same)
    // Prints one column every frame from this swap on (-1: never), to look into a fault.
    int traceFromSwap = -1;
    int traceCol = 0;
};

struct Result {
    int swaps = 0;          // accepted
    int attempts = 0;       // asked, accepted or not
    long frames = 0;
    int longestSettle = 0;  // frames
    double seconds = 0;     // wall time of the frames
    double busiestFrameMs = 0;
    std::vector<std::string> faults;
};

// The board is still: nothing moves, no logic message or level job waits.
inline bool Still(const fh::Board& board, const fh::UpdateManager& loop) {
    return board.movingCount() == 0 && loop.logicMessageList.empty() && loop.UpdateList.empty();
}

// One cell as text, for the fault reports.
inline std::string Describe(const fh::Cell& c) {
    std::string s = std::to_string(c.row) + "," + std::to_string(c.col);
    if (c.empty) return s + " hole";
    if (c.Blocked()) s += " blocked";
    if (c.topElement) s += " top " + std::to_string(c.topElement->color);
    const fh::Element* e = c.element();
    if (!e) return s + " no piece";
    s += " piece " + std::to_string(e->typeCode()) + "/" + std::to_string(e->color);
    if (e->removed) s += " removed";
    if (e->moving()) s += " moving";
    if (e->exploded) s += " exploded";
    if (e->isReadyToBomb) s += " ready-to-bomb";
    if (e->isWaitForMatch) s += " waiting";
    return s;
}

// Every fault of a still board, as text.
inline std::vector<std::string> Check(fh::Board& board) {
    std::vector<std::string> faults;
    std::map<const fh::Element*, int> seen;
    for (int r = 0; r < board.MaxRow; ++r)
        for (int c = 0; c < board.MaxCol; ++c) {
            fh::Cell* cell = board.GetCell(r, c);
            if (!cell || !cell->element()) continue;
            const fh::Element* e = cell->element();
            if (++seen[e] > 1) faults.push_back("a piece on two cells at " + std::to_string(r) + "," + std::to_string(c));
            if (e->row() != r || e->col() != c)
                faults.push_back("the piece at " + std::to_string(r) + "," + std::to_string(c) + " thinks it is at " +
                                 std::to_string(e->row()) + "," + std::to_string(e->col()));
            if (!board.Owns(e)) faults.push_back("a cell holds a destroyed piece at " + std::to_string(r) + "," + std::to_string(c));
        }
    if (board.movingCount() != 0) faults.push_back("movingCount is " + std::to_string(board.movingCount()));
    for (int r = 0; r < board.MaxRow; ++r)
        for (int c = 0; c < board.MaxCol; ++c) {
            fh::Cell* cell = board.GetCell(r, c);
            if (!cell || cell->empty || cell->Blocked() || cell->element()) continue;
            fh::DropAndMoveTool::CheckUpDrop(board, *cell);
            if (board.movingCount() != 0) {
                std::string where = "the empty cell " + std::to_string(r) + "," + std::to_string(c) + " still had a piece to take;";
                for (const fh::Cell* p = cell->PreCell; p && where.size() < 400; p = p->isHead ? nullptr : p->PreCell)
                    where += " above: " + Describe(*p) + ";";
                faults.push_back(where);
                return faults;
            }
        }
    return faults;
}

// Runs on board 0 of authored level `level`. The caller keeps the engine running.
inline Result Run(int level, const Options& o) {
    Result out;
    host::Engine& engine = host::Engine::Get();
    fh::InstallMatchRules();
    fh::UpdateManager* loop = fh::UpdateManager::Instance();
    if (!loop) loop = &engine.CreateObject("InitGame").Add<fh::UpdateManager>();
    if (!fh::RenderManager::Instance()) engine.CreateObject("RenderManager").Add<fh::RenderManager>();
    if (o.renderOff) loop->RenderUpdatePause();
    engine.Step(1);

    fh::LevelData data;
    if (!fh::LevelFile::Load(level, data)) {
        out.faults.push_back("level " + std::to_string(level) + " does not load");
        return out;
    }
    auto board = std::make_unique<fh::Board>();
    board->Logic().levelData = data;
    board->Logic().levelData.move = o.moveBudget;
    board->Logic().isUserCanPlay = true;
    if (!board->Create(data, 0)) {
        out.faults.push_back("level " + std::to_string(level) + " does not build");
        return out;
    }
    host::Rng rng(o.seed);
    using Clock = std::chrono::steady_clock;

    auto settle = [&]() {
        int frames = 0;
        int stillFrames = 0;
        while (stillFrames < 2) {
            const auto t0 = Clock::now();
            engine.Step(1);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            out.seconds += ms / 1000.0;
            out.busiestFrameMs = std::max(out.busiestFrameMs, ms);
            ++frames;
            ++out.frames;
            if (o.traceFromSwap >= 0 && out.swaps >= o.traceFromSwap) {
                std::string line = "frame " + std::to_string(out.frames) + ":";
                for (int row = board->MaxRow - 1; row >= 0; --row)
                    if (const fh::Cell* t = board->GetCell(row, o.traceCol)) line += " [" + Describe(*t) + "]";
                std::printf("%s\n", line.c_str());
            }
            stillFrames = Still(*board, *loop) ? stillFrames + 1 : 0;
            if (frames > o.maxSettleFrames) {
                out.faults.push_back("the board did not come to rest after swap " + std::to_string(out.swaps));
                return false;
            }
        }
        out.longestSettle = std::max(out.longestSettle, frames);
        return true;
    };
    if (!settle()) return out;

    const fh::Direction dirs[] = {fh::Direction::Left, fh::Direction::Right, fh::Direction::Up, fh::Direction::Down};
    while (out.swaps < o.swaps && out.attempts < o.swaps * 200) {
        ++out.attempts;
        const int r = rng.Range(board->levelRowStart, board->levelRowEnd + 1);
        const int c = rng.Range(board->levelColStart, board->levelColEnd + 1);
        fh::Cell* cell = board->GetCell(r, c);
        if (!cell || !cell->element()) continue;
        fh::Element* a = cell->element();
        fh::Element* b = fh::GetHaveElementAndCellTool::GetElement(*board, dirs[rng.Range(0, 4)], r, c);
        if (!b || !fh::DealElementTool::SwitchElement(*board, a, b, true, false)) continue;
        ++out.swaps;
        if (!settle()) return out;
        for (std::string& f : Check(*board)) out.faults.push_back("after swap " + std::to_string(out.swaps) + ": " + f);
        if (!out.faults.empty()) return out;
    }
    if (out.swaps < o.swaps) out.faults.push_back("only " + std::to_string(out.swaps) + " swaps were accepted");
    return out;
}

}  // namespace soak
