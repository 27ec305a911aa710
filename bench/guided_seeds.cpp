// The guided levels (1 to 5) played through their guides with many seeds, headless, as a new player
// follows them: each step's first hand move is taken (a tap step: two taps), and the game is counted
// clean when every step came, every special the guide points at was in place ("Guide_BombError"
// never logged), every move was taken and the level was not won before its last step. The tests play
// 20 seeds a level; this plays as many as asked. Run by hand:
//   guided_seeds [games per level, 200] [first seed, 1] [--each] [--debug]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/level/LevelSoak.h"
#include "GameRun.h"
#include "core/config/GameConfig.h"
#include "core/debug/DebugUtils.h"
#include "host/input.h"
#include "host/platform.h"
#include "level/tutorial/Guide.h"
#include "level/tutorial/GuideScripts.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"

namespace {

using fh::guide::GuideCell;

host::Vec2 CanvasOf(fh::Board& b, GuideCell c) {
    return host::Camera::Main()->WorldToCanvas(b.ToWorld(fh::ProcessTool::GetPosition(b, c.row, c.col)));
}

void Press(host::Engine& engine, host::Vec2 p) {
    engine.input().PointerDown(p);
    engine.Step(1);
    engine.input().PointerUp(p);
    engine.Step(8);  // past the tap interval
}

// Steps until the board is at rest with input open, or the level is won; false after 30 seconds.
bool WaitForRest(host::Engine& engine, fh::GameLogic& logic) {
    engine.Step(2);
    for (int k = 0; k < 64 * 30; ++k) {
        if (logic.isFinish) return true;
        if (logic.isUserCanPlay && !logic.isAreaMoving && soak::Still(*logic.currentBoard, *fh::UpdateManager::Instance()))
            return true;
        engine.Step(1);
    }
    return false;
}

int BombErrors(const std::filesystem::path& dir) {
    int n = 0;
    std::ifstream in(dir / "analytics.log");
    for (std::string line; std::getline(in, line);) n += line.find("\"event\":\"Guide_BombError\"") != std::string::npos;
    return n;
}

// One guided game; empty when clean, else what went wrong first.
std::string PlayGuided(int level, const std::filesystem::path& dir) {
    host::Engine& engine = host::Engine::Get();
    fh::GameConfig::isActiveGuide = true;
    fh::UserData& user = fh::UserDataManager::Instance().GetService();
    user.level = level;
    user.curLevel = level;
    if (!engine.LoadScene("_Scenes/GameScene")) return "the level scene did not load";
    engine.Step(4);
    fh::GameLogic* logic = fh::GameLogic::Instance();
    if (!logic || !logic->currentBoard) return "the level did not start";
    for (int k = 0; k < 64 * 20 && !logic->isUserCanPlay; ++k) engine.Step(1);
    if (!WaitForRest(engine, *logic)) return "the board did not come to rest at the start";
    const std::vector<fh::guide::BoardStep>& steps = *fh::guide::BoardSteps(level);
    for (int step = 1; step <= static_cast<int>(steps.size()); ++step) {
        const std::string at = "step " + std::to_string(step) + ": ";
        fh::Guide* guide = fh::Guide::Instance();
        if (!guide || guide->Step() != step) return at + "the step did not come";
        if (logic->isFinish) return at + "the level was won before the guide's last step";
        const fh::guide::BoardStep& s = steps[static_cast<std::size_t>(step - 1)];
        fh::Board& b = *logic->currentBoard;
        const fh::Cell* from = b.GetCell(s.from.row, s.from.col);
        if (!from || !from->element()) return at + "no piece where the hand starts";
        if ((s.check || s.to.empty()) && !from->element()->IsBomb()) return at + "no special where the hand points";
        const int moves = logic->TotleMoveCount();
        Press(engine, CanvasOf(b, s.from));
        Press(engine, CanvasOf(b, s.to.empty() ? s.from : s.to.front()));
        // Level 1's timed tips keep level jobs running, so its moves are waited for by the step.
        for (int k = 0; k < 64 * 30 && guide->Step() == step && !logic->isFinish; ++k) engine.Step(1);
        if (!WaitForRest(engine, *logic)) return at + "the board did not come to rest";
        if (logic->TotleMoveCount() != moves + 1) return at + "the move was not a match the game took";
        if (logic->isLost) return at + "the level was lost";
    }
    if (const int errors = BombErrors(dir)) return std::to_string(errors) + " Guide_BombError logged";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = bench::Positional(argc, argv);
    const int games = !args.empty() ? std::atoi(args[0].c_str()) : 200;
    const std::uint64_t firstSeed = args.size() > 1 ? std::strtoull(args[1].c_str(), nullptr, 10) : 1;
    const bool each = bench::HasFlag(argc, argv, "--each");
    fh::DebugUtils::DebugMode = bench::HasFlag(argc, argv, "--debug");
    fh::ProcessTool::recordCalls = false;
    const auto dir = std::filesystem::temp_directory_path() / ("fh_guided_seeds_" + std::to_string(::getpid()));
    int failed = 0;
    for (int level = 1; level <= 5; ++level) {
        int clean = 0;
        for (int k = 0; k < games; ++k) {
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir / "Level");
            host::DataFolder::Set(dir.string());
            const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(k);
            // Seeded as the guided-level tests seed their games.
            level_soak::StartEngine(seed * 104729u + static_cast<std::uint64_t>(level));
            const std::string fault = PlayGuided(level, dir);
            host::Engine::Stop();
            if (fault.empty()) {
                ++clean;
                if (each) std::printf("  level %d seed %llu: clean\n", level, static_cast<unsigned long long>(seed));
                continue;
            }
            ++failed;
            std::printf("  level %d seed %llu: %s\n", level, static_cast<unsigned long long>(seed), fault.c_str());
        }
        std::printf("level %d: %d guided games (seeds %llu to %llu), %d clean\n", level, games,
                    static_cast<unsigned long long>(firstSeed), static_cast<unsigned long long>(firstSeed + games - 1), clean);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
