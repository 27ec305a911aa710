#pragma once
// The level scene of a shipped level played as the player's newest, so its guide runs; and the
// guide's own steps played as a player would follow them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/config/GameConfig.h"
#include "core/data/UserDataManager.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/resources.h"
#include "level/LevelSceneFixture.h"
#include "level/tutorial/Guide.h"
#include "level/tutorial/GuideMask.h"
#include "level/tutorial/GuideScripts.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"

class GuideTest : public LevelSceneTest {
protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        host::Resources::SetRoot(FH_RESOURCES_DIR);
        fh::GameConfig::isActiveGuide = true;
    }
    fh::UserData& User() { return fh::UserDataManager::Instance().GetService(); }
    fh::Guide& G() { return *fh::Guide::Instance(); }
    // Level `n` as the newest level reached.
    fh::GameLogic* PlayNewest(int n) {
        User().level = n;
        return Play(n);
    }
    // A level override in the data folder takes the level's place.
    void Override(int n, const std::string& fixture) {
        std::ifstream in(std::string(FH_FIXTURES_DIR) + "/levels/" + fixture);
        std::ofstream(dir / "Level" / ("level_" + std::to_string(n) + ".txt")) << in.rdbuf();
    }
    fh::Cell& CellAt(fh::guide::GuideCell c) { return *fh::GameLogic::Instance()->currentBoard->GetCell(c.row, c.col); }
    host::Vec2 CanvasOf(fh::guide::GuideCell c) {
        fh::Board& b = *fh::GameLogic::Instance()->currentBoard;
        return host::Camera::Main()->WorldToCanvas(b.ToWorld(fh::ProcessTool::GetPosition(b, c.row, c.col)));
    }
    void Press(host::Vec2 p) {
        engine().input().PointerDown(p);
        Step(1);
        engine().input().PointerUp(p);
        Step(8);  // past the tap interval
    }
    void Tap(fh::guide::GuideCell c) { Press(CanvasOf(c)); }
    bool WaitForRest() { return LevelSceneTest::WaitForRest(*fh::GameLogic::Instance()); }
    bool MaskShown() { return G().collider && G().collider->object().activeInHierarchy(); }
    // The hole of the shown step holds the canvas point.
    bool InHole(host::Vec2 p) { return MaskShown() && !G().collider->Covers(p); }
    // Plays the shown step of a board level with the hand's first move (a tap step: two taps).
    void FollowStep(int level) {
        const auto& s = (*fh::guide::BoardSteps(level))[static_cast<std::size_t>(G().Step() - 1)];
        Tap(s.from);
        Tap(s.to.empty() ? s.from : s.to.front());
    }
    // The analytics lines naming `event`.
    std::vector<std::string> AnalyticsLines(const std::string& event) {
        std::vector<std::string> out;
        std::ifstream in(dir / "analytics.log");
        for (std::string line; std::getline(in, line);)
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(line);
        return out;
    }
};
