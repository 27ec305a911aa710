/*
 * Turns queued skill requests into special pieces thrown from a book onto the board, and sends the
 * power of colour pieces flying to the book. Messages only raise a counter; OnFrame opens the book
 * when no skill is running, a repeating action then spends one request per interval, and the book
 * closes once the counter is empty. Each spent request reads its specials from the level's list,
 * pairs them with free cells and places them when their flights end. Every flight raises the
 * board's moving count at launch and lowers it on landing, so the two must stay balanced.
 */
#include "match3/SkillManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_input.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/DealElementTool.h"
#include "match3/Element.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/ProcessTool.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SkillManager);

namespace {

using host::Vec3;

// World position of an interface anchor, in the board's plane.
Vec3 AnchorWorld(const host::Object* anchor) {
    // With no anchor or no main camera the result is a default position, so callers need no check
    // of their own.
    const host::Camera* cam = host::Camera::Main();
    if (!anchor || !cam) return {};
    host::Vec2 centre;
    if (!host::ElementCentre(*anchor, centre)) {
        const Vec3 p = anchor->position();
        // The fallback treats the position as measured from the canvas centre and shifts it by
        // half the canvas: an anchor at (0, 0) gives the middle of the canvas.
        centre = {p.x + host::kCanvasWidth * 0.5f, p.y + host::kCanvasHeight * 0.5f};
    }
    Vec3 w = cam->CanvasToWorld(centre);
    w.z = 0;
    return w;
}

// Where the book throws a special of this kind from.
Vec3 StartOf(ElementType code) {
    const GameSceneUIManager* ui = GameSceneUIManager::Instance();
    if (!ui) return {};
    switch (code) {
        case ElementType::FlyBomb:
            return AnchorWorld(ui->flyBombStartFlyPos);
        case ElementType::HorizontalBomb:
        case ElementType::VerticalBomb:
            return AnchorWorld(ui->VHBombStartFlyPos);
        case ElementType::AreaBomb:
            return AnchorWorld(ui->AreaBombStartFlyPos);
        case ElementType::ColorBomb:
            return AnchorWorld(ui->ColorBombStartFlyPos);
        default:
            return {};
    }
}

Vec3 CellWorld(const Board& board, const Cell& cell) {
    Vec3 w = board.ToWorld(ProcessTool::GetPosition(board, cell.row, cell.col));
    w.z = 0;
    return w;
}

// Codes 10 to 14 inclusive can be placed as they are. The pair skills are handled before this
// test, and a code that fails it places nothing.
bool IsSpecialCode(ElementType t) { return ToInt(t) >= 10 && ToInt(t) <= 14; }

}  // namespace

void SkillManager::OnStart() {
    MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::ActiveSkill,
        MessageHandler(*this, "ActiveSkill", [this](std::uint32_t id, const std::any& a) { ActiveSkill(id, a); }));
}

void SkillManager::OnDestroy() {
    // This handler carries no callback, so the owner and the name are what tie it to the one from
    // OnStart. Keep the name the same in both places.
    MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::ActiveSkill,
                                                           MessageHandler(this, "ActiveSkill", nullptr));
    SceneSingleton::OnDestroy();
}

void SkillManager::OnFrame() {
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop || loop->isPause) return;
    // isSkilling stays set from opening until the closing delay has run out, so a second book
    // cannot open over the first.
    if (!isSkilling && requestNum >= 1) OpenBook();
}

// The payload is not read; three messages simply mean three attacks, served by a book already open
// or by the next one.
void SkillManager::ActiveSkill(std::uint32_t, const std::any&) { ++requestNum; }

void SkillManager::OpenBook() {
    AudioManager::PlayOnce("book_open");
    RenderManager::Send(RenderMessageType::ControllBook, true);
    isOpeningBook = true;
    isSkilling = true;
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    UpdateManager::AfterLevelTime(BookTime, me, [this, me] {
        isOpeningBook = false;
        UpdateManager* loop = UpdateManager::Instance();
        if (!loop) return;
        // The action's lambda is not mutable, so the elapsed time sits behind a shared pointer
        // where each tick can change it.
        auto clock = std::make_shared<float>(0.0f);
        loop->AddUpdateToManager(MakeAction([this, me, clock](float dt) {
            if (me.expired()) return true;
            // Tested before the interval, so the book starts closing on the tick after the last
            // attack. Requests that arrive while it is open keep it open.
            if (requestNum <= 0) {
                CloseBook();
                return true;
            }
            // The first attack waits an interval too. With an interval of 0.5 and ticks of 0.2 the
            // clock reads 0.2, 0.4, 0.6, and the fourth tick attacks.
            if (*clock > PlaceInterval) {
                *clock = 0;
                // The request is spent before the attack, so it is gone even when Attack finds no
                // board or no cell.
                --requestNum;
                Attack();
            }
            *clock += dt;
            return false;
        }));
    });
}

void SkillManager::CloseBook() {
    AudioManager::PlayOnce("book_close");
    RenderManager::Send(RenderMessageType::ControllBook, false);
    isClosingBook = true;
    // isSkilling falls only after the closing time; a request made meanwhile waits in the counter
    // until OnFrame opens the book again.
    UpdateManager::AfterLevelTime(BookTime, aliveToken(), [this] {
        isClosingBook = false;
        isSkilling = false;
    });
}

void SkillManager::Attack() {
    GameLogic* logic = GameLogic::Instance();
    Board* board = logic ? logic->currentBoard : nullptr;
    if (!board) return;
    std::vector<Cell*> cells;
    // The cell list goes in empty and is filled by the call, while the neighbouring pairs come
    // back as the result.
    std::vector<TwoCellNear> pairs = GetHaveElementAndCellTool::GetTwoNormalCellNear(*board, cells);
    // A special already on its way to a cell would be set off by a second one landing there.
    auto landing = [this](const Cell* c) { return std::find(landing_.begin(), landing_.end(), c) != landing_.end(); };
    std::erase_if(cells, landing);
    std::erase_if(pairs, [&](const TwoCellNear& p) { return landing(p.one) || landing(p.two); });
    if (cells.empty()) {
        DebugUtils::LogError(DebugType::Other, "场景中没有可以放置炸弹的位置");
        return;
    }
    // The order decides the targets, since takeNext uses the front cell and the pair search the
    // first pair that fits.
    ProcessTool::ListRandom(cells);
    ProcessTool::ListRandom(pairs);

    // Which cell gets which special: a pair skill takes two free cells side by side when the board
    // has them; everything else the next free cell. Cells run out before specials do on a crowded board.
    std::vector<std::pair<ElementType, Cell*>> placed;
    auto isFree = [&](const Cell* c) { return std::find(cells.begin(), cells.end(), c) != cells.end(); };
    auto take = [&](ElementType code, Cell* c) {
        placed.emplace_back(code, c);
        // The cell must still be in the list, as the result of find is erased unchecked; callers
        // pass the front cell or one that isFree has confirmed.
        cells.erase(std::find(cells.begin(), cells.end(), c));
    };
    auto takeNext = [&](ElementType code) {
        // With one cell left and a vertical and a horizontal bomb to place, the vertical one gets
        // it and the other is skipped.
        if (!cells.empty()) take(code, cells.front());
    };
    for (const fh::ActiveSkill& skill : GetSkillInfo())
        for (int k = 0; k < skill.num; ++k) {
            if (skill.boomType == ElementType::VH3Bomb || skill.boomType == ElementType::DoubleFlyBomb) {
                const bool vh = skill.boomType == ElementType::VH3Bomb;
                const ElementType first = vh ? ElementType::AreaBomb : ElementType::FlyBomb;
                const ElementType second = vh ? ElementType::VerticalBomb : ElementType::FlyBomb;
                // Pairs are not trimmed as cells are used up, so both halves are checked against
                // the free list each time.
                auto pair = std::find_if(pairs.begin(), pairs.end(),
                                         [&](const TwoCellNear& p) { return isFree(p.one) && isFree(p.two); });
                if (pair != pairs.end()) {
                    // The pair's second cell takes the first special.
                    take(first, pair->two);
                    take(second, pair->one);
                } else {
                    // Without a free pair the two specials still go out, on cells that need not
                    // touch.
                    takeNext(first);
                    takeNext(second);
                }
            } else if (IsSpecialCode(skill.boomType)) {
                takeNext(skill.boomType);
            }
        }

    const std::weak_ptr<host::AliveToken> boardAlive = board->aliveToken();
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    for (const auto& [code, cell] : placed) {
        AudioManager::PlayOnce("moves_to_booster_fly");
        Vec3 start = StartOf(code);
        start.z = 0;
        const Vec3 end = CellWorld(*board, *cell);
        const float flyTime = Vec3::Distance(start, end) / SpecialFlySpeed;
        render::CollectSkillPower flight;
        flight.startPos = start;
        flight.endPos = end;
        flight.flyTime = flyTime;
        RenderManager::Send(RenderMessageType::ActiveSkill, flight);
        board->setMovingCount(board->movingCount() + 1);
        // Remembered until the flight lands, so that a later Attack leaves this cell out.
        landing_.push_back(cell);
        UpdateManager::AfterLevelTime(flyTime, boardAlive, [this, me, board, c = cell, type = code] {
            // Lowered before any early return, so the count is balanced even if the piece can no
            // longer take the special. The manager's token guards only landing_, which belongs to
            // the manager.
            board->setMovingCount(board->movingCount() - 1);
            if (!me.expired()) std::erase(landing_, c);
            // Only a colour piece at rest takes the special; one that became a special meanwhile is
            // not set off by it.
            const Element* piece = c->element();
            if (!piece || !piece->IsStandard() || piece->moving() || piece->removed) return;
            DealElementTool::RemoveElement(*board, c, false, true, false, PlaceDelay, nullptr, type,
                                           ElementType::ColorBomb, true);
        });
    }
}

std::vector<fh::ActiveSkill> SkillManager::GetSkillInfo(const std::vector<int>& list) {
    const std::size_t n = std::min<std::size_t>(list.size(), 7);
    // The first positive entry among the first seven decides the skill; its size does not matter
    // here and later entries are ignored. For {0, 0, 5, 3} the loop stops at index 2 and gives one
    // area bomb.
    for (std::size_t i = 0; i < n; ++i) {
        if (list[i] <= 0) continue;
        switch (i) {
            case 0:
            case 6:
                return {{1, ElementType::DoubleFlyBomb}};
            case 1:
                return {{1, ElementType::VerticalBomb}, {1, ElementType::HorizontalBomb}};
            case 2:
                return {{1, ElementType::AreaBomb}};
            case 3:
                return {{1, ElementType::ColorBomb}};
            case 4: {
                host::Rng& rng = ProcessTool::Random();
                const ElementType a = static_cast<ElementType>(rng.Range(10, 15));
                // Drawn independently of the first, so both specials can be of the same kind.
                const ElementType b = static_cast<ElementType>(rng.Range(10, 15));
                return {{1, a}, {1, b}};
            }
            default:
                return {{1, ElementType::VH3Bomb}};
        }
    }
    return {};
}

std::vector<fh::ActiveSkill> SkillManager::GetSkillInfo() {
    const GameLogic* logic = GameLogic::Instance();
    return logic ? GetSkillInfo(logic->levelData.skillProbabilityList) : std::vector<fh::ActiveSkill>{};
}

void SkillManager::UpdateSkillPower(Board& board, int code, Cell* cell) {
    const Element* piece = cell ? cell->element() : nullptr;
    const std::vector<int>& list = board.Logic().levelData.skillProbabilityList;
    if (!piece || !piece->IsStandard() || list.empty()) return;
    // A colour past the end of a short list does not feed the meter.
    const std::size_t index = static_cast<std::size_t>(code - 1);
    // Codes count from 1 and the list from 0, so code 3 reads index 2. For code 0 the unsigned
    // index wraps round to a huge value, and both tests reject it.
    const int N = code >= 1 && index < list.size() ? list[index] : 0;
    if (N <= 0) return;
    const Vec3 from = CellWorld(board, *cell);
    const GameSceneUIManager* ui = GameSceneUIManager::Instance();
    const Vec3 book = ui ? ui->GetSkillCollectEndPos() : Vec3{};
    const float flyTime = Vec3::Distance(from, book) / PowerFlySpeed;

    board.setMovingCount(board.movingCount() + 1);
    render::CollectSkillPower flight;
    flight.startPos = from;
    flight.endPos = book;
    flight.flyTime = flyTime;
    flight.speed = PowerFlySpeed;
    flight.type = static_cast<ElementType>(code);
    flight.parent = board.container.get();
    RenderManager::Send(RenderMessageType::CollectSkillPower, flight);
    Board* b = &board;
    // N is the number of pieces that fill one whole unit of power: with N = 20 each adds 0.05.
    const float power = 1.0f / static_cast<float>(N);
    // The power is sent on landing, not at launch. The lambda holds no pointer to the manager,
    // only the board whose token is passed along.
    UpdateManager::AfterLevelTime(flyTime, board.aliveToken(), [b, power] {
        b->setMovingCount(b->movingCount() - 1);
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::AddSkillPower, power);
    });
}

}  // namespace fh
