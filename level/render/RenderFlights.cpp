#include "level/render/RenderFlights.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/GameLogicState.h"
#include "match3/ProcessTool.h"
#include "match3/TargetRules.h"

namespace fh::render_flights {

using host::Vec3;

namespace {

Vec3 Flat(Vec3 v) { return {v.x, v.y, 0}; }

Vec3 Unit(Vec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 1e-6f ? v * (1.0f / n) : Vec3{};
}

}  // namespace

void CollectStandardElement(RenderManager& rm, const RenderMessageEvent& e) {
    const auto* m = e.As<render::CollectStandardElement>();
    if (!m || !m->board) return;
    Board& board = *m->board;
    Board* b = &board;
    const int slot = m->type - 1;
    Element* copy = ElementGenerator::Create(board, m->type, 999, 999, true, true);
    const Vec3 endWorld = Flat(m->EndPos);
    const Vec3 from = board.ToLocal(m->InitPos);
    const Vec3 to = board.ToLocal(endWorld);
    std::weak_ptr<host::AliveToken> copyAlive;
    if (copy) {
        copy->localPosition = from;
        copy->img.colliderEnabled = false;
        copy->img.sortingOrder = TargetRules::FlightSortingOrder + m->layer;
        copyAlive = copy->aliveToken();
    }
    // The engine lowers the rules' count when it sends the flight, the shown one when it arrives.
    board.Logic().isFinish = ProcessTool::isFinishCheck(board, false);

    const bool made = copy != nullptr;
    auto arrive = [b, slot, copy, copyAlive] {
        ProcessTool::Statements(*b, slot);
        if (copy && !copyAlive.expired()) b->DestroyPiece(copy);
    };
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) {
        arrive();
        return;
    }
    std::weak_ptr<host::AliveToken> boardAlive = board.aliveToken();
    const bool curved = !rm.curve.empty() && made;
    const host::AnimationCurve step = rm.curve, size = rm.curveScale;
    const float flight = std::max(m->delay, 0.0f);
    float t = 0;
    Vec3 direction{1, 0, 0};
    loop->AddUpdateToManager(MakeAction([=](float dt) mutable {
        if (boardAlive.expired()) return true;
        if (made && copyAlive.expired()) return true;  // taken away before it arrived
        if (!curved) {
            t += dt;
            if (copy) copy->localPosition = Vec3::Lerp(from, to, flight > 0 ? std::min(t / flight, 1.0f) : 1.0f);
            if (t < flight) return false;
            arrive();
            return true;
        }
        const Vec3 here = b->ToWorld(copy->localPosition);
        const Vec3 toEnd = Flat(endWorld - here);
        const float left = std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y);
        const float w = std::min(t, 1.0f);
        direction = Vec3{1, 0, 0} * (1 - w) + Unit(toEnd) * w;
        const float s = size.empty() ? 1.0f : size.Evaluate(t);
        copy->localScale = {s, s, 1};
        // A step never goes past the counter, so a long step cannot circle it for ever.
        const float length = std::min(step.Evaluate(t), left);
        const Vec3 next = here + direction * length;
        copy->localPosition = b->ToLocal(next);
        const Vec3 rest = Flat(endWorld - next);
        if (std::sqrt(rest.x * rest.x + rest.y * rest.y) < kArrivalRadius || t >= kGiveUpAfter) {
            arrive();
            return true;
        }
        t += dt;
        return false;
    }));
}

}  // namespace fh::render_flights
