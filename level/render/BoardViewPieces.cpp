/*
 * Looks up the clip players and child objects that the scene's small components need, then plays
 * clips, grows or hides the chest's pearl, bobs an arrow and closes a panel. Names and paths come
 * from Configure, so it has to run before OnWake, which resolves them into references. Missing
 * targets leave those references empty, and the later calls then do nothing. GongGe_Treasure
 * drives the chest through StandByTreasureItem, whose timed pearl changes run as level jobs.
 */
#include "level/render/BoardViewPieces.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "core/loop/ExtendMethod.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(StandByTreasureItem);
HOST_REGISTER_BEHAVIOUR(GongGe_Treasure);
HOST_REGISTER_BEHAVIOUR(Book);
HOST_REGISTER_BEHAVIOUR(ArrowUp);
HOST_REGISTER_BEHAVIOUR(SkillPanel);
HOST_REGISTER_BEHAVIOUR(BgScaler);

namespace {

// A job on the level list (paused with the level); without a frame loop it runs to its end now.
void LevelJob(std::function<bool(float)> step) {
    if (UpdateManager* um = UpdateManager::Instance()) {
        um->AddUpdateToManager(MakeAction(std::move(step)));
        return;
    }
    // The step must return true at some point or this loop never ends. With steps of 1/64 s,
    // HidePearl finishes on the 18th: 17/64 is 0.266, still under 0.27, and 18/64 is 0.281.
    while (!step(1.0f / 64.0f)) {
    }
}

}  // namespace

void StandByTreasureItem::Configure(const nlohmann::json& s) {
    if (s.is_object()) pearlName = host::SettingOr(s, "pearl", pearlName);
}

void StandByTreasureItem::OnWake() {
    if (auto* a = object().GetInChildren<host::ClipPlayer>(true)) Ani = a->ref<host::ClipPlayer>();
    if (host::Object* p = object().FindDescendant(pearlName)) Peral = p->ref();
}

void StandByTreasureItem::Play(const std::string& name, bool isLoop) {
    if (Ani) Ani->SetAnimation(0, name, isLoop);
}

void StandByTreasureItem::ShowPearl() {
    if (!Peral) return;
    // The job captures its own reference, not this component, and so doesn't depend on the
    // component's lifetime.
    host::Ref<host::Object> pearl = Peral;
    // Scaled to zero before it is activated, so the pearl isn't shown at its old size first.
    pearl->SetLocalScale({0, 0, 0});
    pearl->SetActive(true);
    float t = 0;
    LevelJob([pearl, t](float dt) mutable {
        // The pearl may be destroyed while the job waits; returning true ends the job.
        if (!pearl) return true;
        t += dt;
        const float k = t / PearlGrowTime;
        pearl->SetLocalScale({k, k, k});
        return t > PearlGrowTime;
    });
}

void StandByTreasureItem::HidePearl() {
    if (!Peral) return;
    host::Ref<host::Object> pearl = Peral;
    float t = 0;
    LevelJob([pearl, t](float dt) mutable {
        if (!pearl) return true;
        t += dt;
        if (t <= PearlHideAfter) return false;
        pearl->SetActive(false);
        return true;
    });
}

void StandByTreasureItem::PeralActive(bool isActive) {
    if (Peral) Peral->SetActive(isActive);
}

void GongGe_Treasure::Configure(const nlohmann::json& s) {
    if (s.is_object()) path_ = host::SettingOr(s, "tr", path_);
}

void GongGe_Treasure::OnWake() {
    host::Object* o = path_.empty() ? &object() : object().Find(path_);
    if (o) tr = o->ref();
}

// Looked up on each call; null when the path matched nothing or the object has no such component.
StandByTreasureItem* GongGe_Treasure::Item() const { return tr ? tr->Get<StandByTreasureItem>() : nullptr; }

void GongGe_Treasure::Open() {
    if (StandByTreasureItem* item = Item()) {
        item->Play("open1", false);
        item->ShowPearl();
    }
}

void GongGe_Treasure::Close() {
    if (StandByTreasureItem* item = Item()) {
        item->Play("close2", false);
        // Takes the pearl away at once, without HidePearl's delay.
        item->PeralActive(false);
    }
}

void Book::OnWake() {
    if (auto* a = object().GetInChildren<host::ClipPlayer>(true)) BookAnimation = a->ref<host::ClipPlayer>();
}

void Book::PlayOpen() {
    if (BookAnimation) BookAnimation->Play("shu");
}

void Book::PlayClose() {
    if (BookAnimation) BookAnimation->Play("shu 2");
}

void ArrowUp::OnStart() {
    startPosition = object().localPosition();
    host::Ref<host::Object> self = object().ref();
    // Reads the position afresh and replaces only y, so x and z set elsewhere are kept. A start y
    // of 100 swings between 100 and 130.
    auto bob = host::TweenFloat([self] { return self ? self->localPosition().y : 0.0f; },
                                [self](float y) {
                                    if (!self) return;
                                    host::Vec3 p = self->localPosition();
                                    p.y = y;
                                    self->SetLocalPosition(p);
                                },
                                startPosition.y + Rise, Duration);
    bob->Easing(host::Ease::Linear).Loop(-1, host::LoopMode::Yoyo);
    host::Run(bob, object().aliveToken());
}

void SkillPanel::OnFrame() {
    const host::InputState& in = host::Engine::Get().input();
    bool touched = false;
    for (const host::Touch& t : in.touches)
        if (t.phase == host::TouchPhase::Began) touched = true;
    // The position of the press isn't checked, so one outside the panel closes it too.
    if (in.pointer.wentDown || touched) object().SetActive(false);
}

}  // namespace fh
