// What playing an obstacle's hit does to the piece: a new picture while a layer stands, the piece
// gone or hidden once cleared, the grass laid, the chest opened, the shell's touch switched. The
// rules send the hit through the queue; the burst and the knock that go with it are RenderEffects'.
#include "level/render/ObstacleLooks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/debug/DebugUtils.h"
#include "level/render/RenderManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ElementGenerator.h"
#include "match3/ElementType.h"

namespace fh::obstacle_looks {

namespace {

using Kind = RenderMessageType;

void GuardedSound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, 0.1f);
}

// The pieces a look destroyed during this frame's drain. Two hits in one frame queue two looks for
// the same piece; the second must not touch the piece the first destroyed.
struct DrainGone {
    std::uint64_t frame = 0;
    std::vector<const Element*> pieces;
};

DrainGone& Gone() {
    static DrainGone g;
    return g;
}

bool GoneInThisDrain(const Element* p) {
    DrainGone& g = Gone();
    const std::uint64_t now = RenderManager::DrainSerial();
    if (g.frame != now) {
        g.frame = now;
        g.pieces.clear();
    }
    return std::find(g.pieces.begin(), g.pieces.end(), p) != g.pieces.end();
}

// Destroys the piece and clears whatever layer of its cell still points at it.
void DestroyLook(Element* p, bool fromQueue) {
    Board* b = p->board;
    if (Cell* c = p->cell()) {
        if (c->topElement == p) c->topElement = nullptr;
        if (c->bottomElement == p) c->bottomElement = nullptr;
        if (c->lastElement == p) c->lastElement = nullptr;
        if (c->element() == p) c->setElement(nullptr);
    }
    if (!b) {
        p->active = false;
        return;
    }
    if (fromQueue) {
        GoneInThisDrain(p);
        Gone().pieces.push_back(p);
    }
    b->DestroyPiece(p);
}

// A top layer: a new picture while it stands, gone once cleared.
void TopLook(Element* p, int standsAbove, const char* sound, bool fromQueue) {
    if (!p || (fromQueue && GoneInThisDrain(p))) return;
    GuardedSound(sound);
    if (p->color > standsAbove) p->img.sprite = p->color;
    else DestroyLook(p, fromQueue);
}

// A layered piece hit once: its next stage's picture while it stands, hidden once its last is gone.
// Answers whether it still stands.
bool StageOrHide(Element& p, int standsAbove) {
    if (p.color > standsAbove) {
        p.img.sprite = p.color;
        return true;
    }
    p.active = false;
    return false;
}

void DestroyRopes(Element& button) {
    for (std::shared_ptr<PieceAttachment>* rope : {&button.LeftXian, &button.RightXian, &button.UpXian, &button.DownXian}) {
        if (!*rope) continue;
        (*rope)->alive = false;
        std::erase(button.attachments, *rope);
        rope->reset();
    }
}

void TreasureLook(const render::ProcessTreasure& m, int threshold) {
    Element* p = m.element;
    if (!p) return;
    if (ToInt(m.effectType) > threshold) {
        // Opened a stage; it stays shut until the next step end has passed.
        p->isCanClose = false;
        GuardedSound("JewelryBoxOpen ");
        p->img.sprite = p->color;
    } else {
        GuardedSound("JewelryBoxBroken");
        p->active = false;
    }
}

void UpgradeLook(const RenderMessageEvent& e, int colour, const char* line) {
    const auto* pp = e.As<Element*>();
    Element* p = pp ? *pp : nullptr;
    if (!p || p->color != colour) return;
    GuardedSound("JewelryBoxClose");
    DebugUtils::Log(DebugType::Other, line);
    p->img.sprite = p->color;
}

}  // namespace

bool Apply(const RenderMessageEvent& e, bool fromQueue) {
    switch (e.type) {
        case Kind::ProcessBramble:
            if (const auto* m = e.As<render::ProcessBramble>()) TopLook(m->element, 9999, "rattan_match", fromQueue);
            break;
        case Kind::ProcessHoney:
            if (const auto* m = e.As<render::ProcessHoney>()) TopLook(m->element, 19999, "honey_match", fromQueue);
            break;
        case Kind::ProcessIce:
            if (const auto* m = e.As<render::ProcessIce>(); m && m->element) {
                StageOrHide(*m->element, 99);
                GuardedSound("ice_match");
            }
            break;
        case Kind::ProcessGrass:
            if (const auto* m = e.As<render::ProcessGrass>(); m && m->board) {
                Cell* c = m->board->GetCell(m->row, m->col);
                if (!c) break;
                // The new grass takes the bottom layer; ice still standing there keeps it, so it
                // can still be worn down.
                Element* ice = c->HaveIce() ? c->bottomElement : nullptr;
                ElementGenerator::Create(*m->board, ToInt(ElementType::Grass), m->row, m->col, true, true);
                if (ice) c->bottomElement = ice;
                GuardedSound("laying_lawn");
            }
            break;
        case Kind::ProcessShell:
            if (const auto* m = e.As<render::ProcessShell>(); m && m->element) {
                GuardedSound("nut_match");
                m->element->active = false;
            }
            break;
        case Kind::ProcessCat:
        case Kind::ProcessFish:
            if (e.As<render::ProcessShell>()) GuardedSound("nut_match");
            break;
        case Kind::ProcessBox:
            if (const auto* m = e.As<render::ProcessBox>(); m && m->element) {
                GuardedSound(ToInt(m->effectType) <= 33 ? "wood_match" : "wood_match_rope ");
                StageOrHide(*m->element, 30);
            }
            break;
        case Kind::ProcessButton:
            if (const auto* m = e.As<render::ProcessBox>(); m && m->element) {
                GuardedSound(ToInt(m->effectType) <= 73 ? "wood_match" : "wood_match_rope ");
                if (!StageOrHide(*m->element, 70)) DestroyRopes(*m->element);
            }
            break;
        case Kind::ProcessTreasure:
            if (const auto* m = e.As<render::ProcessTreasure>()) TreasureLook(*m, 51);
            break;
        case Kind::ProcessNullTreasure:
            if (const auto* m = e.As<render::ProcessTreasure>()) TreasureLook(*m, 61);
            break;
        case Kind::ProcessWhiteCloud:
            if (const auto* m = e.As<render::ProcessWhiteCloud>(); m && m->element) {
                GuardedSound("cloud_match");
                m->element->active = false;
            }
            break;
        case Kind::ProcessBlackCloud:
            if (const auto* m = e.As<render::ProcessBlackCloud>(); m && m->element) {
                StageOrHide(*m->element, 41);
                GuardedSound("cloud_match");
            }
            break;
        case Kind::ActiveShell:
            if (const auto* m = e.As<render::ActiveShellInfo>(); m && m->element) m->element->img.colliderEnabled = m->isActive;
            break;
        case Kind::UpgradeTreasure: UpgradeLook(e, ToInt(ElementType::Treasure_1), "Upgrade Treasure!"); break;
        case Kind::UpgradeNullTreasure: UpgradeLook(e, ToInt(ElementType::NullTreasure_1), "Upgrade Null Treasure!"); break;
        default: return false;
    }
    return true;
}

}  // namespace fh::obstacle_looks
