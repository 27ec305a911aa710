// The end of a won level: the moves left fly onto the board and become specials, every special goes
// off in turn, and once the board has come to rest the level ends. Specials that go off meanwhile
// send their coins flying to the interface's coin counter.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/config/PlayGameData.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "core/pool/objType.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/ui_input.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/EffectType.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicStep.h"
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"

namespace fh {

namespace {

// Steps leave the moves counter this far apart.
constexpr float StepInterval = 0.3f;
// The specials on the board go off this far apart.
constexpr float BombInterval = 0.07f;
// The board must stay still (and no coin fly) this long before the level's end is asked for,
// and the end itself waits for as long again.
constexpr float StillTime = 0.5f;
// Coins leave the special this far apart, and land this close to the counter.
constexpr float CoinInterval = 0.1f;
constexpr float CoinArriveDistance = 0.2f;

const DemoConfig& Tuning() { return PlayGameData::Instance().gameConfig; }

void Log(const std::string& what) { DebugUtils::LogError(DebugType::Other, what); }

bool IsSpecial(ElementType t) {
    return ToInt(t) >= ToInt(ElementType::FlyBomb) && ToInt(t) <= ToInt(ElementType::ColorBomb);
}

float Dot(host::Vec3 a, host::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

host::Vec3 Flat(host::Vec3 v) { return {v.x, v.y, 0.0f}; }

// Interpolates the two position vectors along the arc between their directions from the world
// origin, the length changing linearly, so coins fly on a curve.
host::Vec3 Slerp(host::Vec3 a, host::Vec3 b, float t) {
    const float la = a.Length();
    const float lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return host::Vec3::Lerp(a, b, t);
    const host::Vec3 ua = a / la;
    const host::Vec3 ub = b / lb;
    const float length = la + (lb - la) * t;
    const float angle = std::acos(std::clamp(Dot(ua, ub), -1.0f, 1.0f));
    const float s = std::sin(angle);
    if (angle < 1e-4f) return ua * length;
    if (s < 1e-4f) {
        // Opposite directions have no one arc between them: turn in the screen's plane.
        host::Vec3 side{-ua.y, ua.x, 0.0f};
        if (side.Length() < 1e-6f) side = {1.0f, 0.0f, 0.0f};
        side = side / side.Length();
        return (ua * std::cos(angle * t) + side * std::sin(angle * t)) * length;
    }
    return (ua * (std::sin((1.0f - t) * angle) / s) + ub * (std::sin(t * angle) / s)) * length;
}

// The board play is on: the controller's, else the one the cells belong to.
Board* PlayedBoard(const std::vector<Cell*>& cells) {
    if (GameLogic* logic = GameLogic::Instance(); logic && logic->currentBoard) return logic->currentBoard;
    for (Cell* c : cells)
        if (c && c->board) return c->board;
    return nullptr;
}

// Where steps leave from: the interface's moves text, or above the board's top row while there is
// no interface.
host::Vec3 MovesTextPosition(const Board& board) {
    const GameSceneUIManager* ui = GameSceneUIManager::Instance();
    const host::Camera* cam = host::Camera::Main();
    if (ui && ui->moveText && cam) {
        host::Vec2 centre;
        if (!host::ElementCentre(*ui->moveText, centre)) {
            const host::Vec3 p = ui->moveText->position();
            centre = {p.x + host::kCanvasWidth * 0.5f, p.y + host::kCanvasHeight * 0.5f};
        }
        return Flat(cam->CanvasToWorld(centre));
    }
    const float midX = (board.CellX(0) + board.CellX(board.MaxCol - 1)) * 0.5f;
    return Flat(board.ToWorld({midX, board.CellY(board.MaxRow) + Board::CellSize, 0.0f}));
}

// Input goes off; once the board has been still for `wait`, the bonus flags drop and the level's
// end is announced, once.
void AskForEnd(Board& board, float wait) {
    auto sent = std::make_shared<bool>(false);
    Board* b = &board;
    ProcessTool::GameEndUIDeal(
        board,
        [b, sent] {
            GameLogicState& logic = b->Logic();
            logic.BombToGold = false;
            logic.setBombAutoBomb(false);
            if (*sent) return;
            *sent = true;
            MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameEnd);
        },
        wait);
}

// After the last special: the end is asked for only once nothing has moved and no coin has flown
// for StillTime in a row.
void WaitForStillBoard(Board& board) {
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    Board* b = &board;
    float still = 0;
    loop->AddUpdateToManager(MakeAction([b, still](float dt) mutable {
        if (b->movingCount() != 0 || GlobalVariables::FlyingGoldCoinCount > 0) {
            still = 0;
            return false;
        }
        still += dt;
        if (still < StillTime) return false;
        AskForEnd(*b, StillTime);
        return true;
    }));
}

host::Routine LeftoverMoveBombs(::fh::CreateBombWhenFinish m) {
    Board* board = PlayedBoard(m.bombList);
    if (!board || !UpdateManager::Instance()) {
        Log("end-of-level bombs without a board");
        co_return;
    }
    // Each cell with its special; a cell without one cannot be carried out.
    std::vector<std::pair<Cell*, ElementType>> steps;
    for (std::size_t i = 0; i < m.bombList.size(); ++i) {
        Cell* cell = m.bombList[i];
        const ElementType type = i < m.bombType.size() ? m.bombType[i] : ElementType::None;
        if (!cell || !IsSpecial(type)) {
            Log("end-of-level bomb " + std::to_string(i) + " skipped: no cell or no special");
            continue;
        }
        steps.emplace_back(cell, type);
    }
    if (steps.empty()) {
        AskForEnd(*board, 0.0f);
        co_return;
    }

    GameLogicState& logic = board->Logic();
    auto arrived = std::make_shared<std::size_t>(0);
    for (const auto& [cell, type] : steps) {
        co_await UpdateManager::Instance()->WaitLevelTime(StepInterval);
        logic.setTotleMoveCount(logic.TotleMoveCount() + 1);
        const host::Vec3 from = MovesTextPosition(*board);
        const host::Vec3 to = Flat(board->ToWorld(ProcessTool::GetPosition(*board, cell->row, cell->col)));
        const float speed = Tuning().StepToBoomSpeed;
        const float flight = speed > 0 ? host::Vec3::Distance(from, to) / speed : 0.0f;
        if (RenderManager* rm = RenderManager::Instance())
            rm->AddMessageToRenderList(
                {RenderMessageType::StepToBomb, render::StepToBomb{from, to, flight, board->container.get()}});
        // Steps fly side by side: the next one leaves while this one is still on its way.
        Cell* at = cell;
        const ElementType special = type;
        float flown = 0;
        UpdateManager::Instance()->AddUpdateToManager(
            MakeAction([board, at, special, flight, arrived, flown](float dt) mutable {
                if (flown <= flight) {
                    flown += dt;
                    return false;
                }
                *arrived += 1;
                // A piece gone or moving meanwhile is not converted; the hit only reaches the bottom layer.
                DealElementTool::RemoveElement(*board, at, false, true, false, Tuning().DropdelayTime, nullptr, special,
                                               ElementType::None, false);
                return true;
            }));
    }
    const std::size_t total = steps.size();
    const host::Until allLanded{[arrived, total] { return *arrived >= total; }};
    co_await allLanded;

    logic.setBombAutoBomb(true);
    RemoveInfoList list = MakeRemoveInfoList();
    for (Cell* cell : GetHaveElementAndCellTool::GetBombCellList(*board))
        if (cell->element())
            list->push_back(std::make_shared<ElementRemoveInfo>(cell, false, true, false, Tuning().DropdelayTime,
                                                                nullptr, ElementType::None, ElementType::ColorBomb,
                                                                true));
    UpdateManager::Instance()->AddMessageToLogicUpdate(
        {LogicMessageType::RemoveElementList,
         RemoveElementListMessage(
             list, BombInterval, board, 0.0f, [board] { WaitForStillBoard(*board); }, ElementType::None)});
}

// A coin on its way: counted in FlyingGoldCoinCount until it lands, or until its flight is dropped
// with the level's jobs, so a level left mid-flight cannot hold back the next one's end.
struct CoinInFlight {
    CoinInFlight() { GlobalVariables::FlyingGoldCoinCount += 1; }
    ~CoinInFlight() { GlobalVariables::FlyingGoldCoinCount -= 1; }
    CoinInFlight(const CoinInFlight&) = delete;
    CoinInFlight& operator=(const CoinInFlight&) = delete;
};

host::Object* SpawnCoin(host::Object* parent) {
    if (!host::Engine::Running()) return nullptr;
    const int id = static_cast<int>(EffectType::GoldFly);
    if (PoolManager::Ins().HasPool(id))
        if (host::Object* fx = PoolManager::Ins().SpawnEffect(id, parent, true)) return fx;
    // Without its effect the coin still flies, as a plain object, so the counter is reached.
    return &host::Engine::Get().CreateObject("GoldFly", parent);
}

// Hands a pooled coin back at once; a plain one is destroyed.
void ReturnCoin(host::Object& fx) {
    if (fx.DestroyPending()) return;
    if (auto* ot = fx.Get<objType>())
        if (OnePrefabPool* pool = PoolManager::Ins().Pool(ot->type)) {
            pool->DeSpawn(&fx);
            return;
        }
    host::Engine::Get().Destroy(fx);
}

host::Routine CoinFlight(GoldFlyToTargetMessage m) {
    if (m.goldNum <= 0 || !UpdateManager::Instance()) co_return;
    // A step below one coin would never finish the amount: one coin then carries it all.
    const int step = Tuning().OneCoinNum >= 1 ? Tuning().OneCoinNum : m.goldNum;
    const int coins = static_cast<int>((static_cast<long long>(m.goldNum) + step - 1) / step);
    auto remaining = std::make_shared<int>(m.goldNum);
    // Flown to the counter's place on the board's plane, so the arrival test can always be met.
    const host::Vec3 end = Flat(m.endPos);
    const host::Vec3 start = m.startPos;
    const float time = m.time;
    for (int k = 0; k < coins; ++k) {
        auto inFlight = std::make_shared<CoinInFlight>();
        host::Object* fx = SpawnCoin(m.parent);
        AudioManager::PlayOnce("booster_to_coins");
        AudioManager::PlayOnce("coin_fly");
        if (fx) fx->SetPosition(start);
        host::Ref<host::Object> coin = fx ? fx->ref() : host::Ref<host::Object>();
        float t = 0;
        UpdateManager::Instance()->AddUpdateToManager(
            MakeAction([coin, counted = std::move(inFlight), remaining, start, end, time, step, t](float dt) mutable {
                host::Object* o = coin.get();
                const bool lost = !o || o->DestroyPending() || !o->activeSelf();
                bool landed = lost;
                if (!lost) {
                    o->SetPosition(Slerp(start, end, std::clamp(t, 0.0f, 1.0f)));
                    landed = host::Vec3::Distance(o->position(), end) < CoinArriveDistance;
                }
                if (!landed) {
                    t += time > 0 ? dt / time : 1.0f;
                    return false;
                }
                // A coin whose effect was taken away is counted as landed: the counter shows the whole amount.
                if (!lost) {
                    AudioManager::PlayOnce("coin_collect");
                    ReturnCoin(*o);
                }
                const int amount = std::min(step, *remaining);
                if (amount > 0)
                    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->UpdateCoinNumInGameScene(amount);
                *remaining -= step;
                counted.reset();
                return true;
            }));
        if (k + 1 < coins) co_await UpdateManager::Instance()->WaitLevelTime(CoinInterval);
    }
}

}  // namespace

void InstallEndOfLevelRules() {
    LogicStep::CreateBombWhenFinish = [](::fh::CreateBombWhenFinish m) { return LeftoverMoveBombs(std::move(m)); };
    LogicStep::CreateGold = [](GoldFlyToTargetMessage m) { return CoinFlight(std::move(m)); };
}

}  // namespace fh
