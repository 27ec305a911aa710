#include "level/ui/GameSceneUIManager.h"

#include <algorithm>
#include <string>

#include "core/events/MessageDispatcher.h"
#include "host/clip_player.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object.h"
#include "host/templates.h"
#include "level/controller/AddMovesConfig.h"
#include "host/ui_build.h"
#include "host/ui_input.h"
#include "level/render/BoardView.h"
#include "level/controller/GameLogic.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneUIManager);

namespace {

constexpr float kTargetY = 452.0f;
constexpr float kTargetStep = 110.0f;

}  // namespace

int GameSceneUIManager::TargetPieceCode(int targetId) {
    if (targetId >= 1 && targetId <= 7) return targetId;
    switch (targetId) {
        case 8: return 1000000;
        case 9: return 600;
        case 10: return 23;
        case 11: return 22;
        case 12: return 41;
        case 13: return 81;
        case 14: return 24;
        default: return 0;
    }
}

void GameSceneUIManager::OnWake() {
    SceneSingleton::OnWake();
    AddMovesConfig::Load();
    MessageDispatcher& bus = MessageDispatcher::Instance();
    bus.RegisterMessageHandler(MessageDispatcherType::AddSkillPower,
                               MessageHandler(*this, "AddSkillPower", [this](std::uint32_t id, const std::any& a) { AddSkillPower(id, a); }));
    bus.RegisterMessageHandler(MessageDispatcherType::PlayerCanPlay,
                               MessageHandler(*this, "UiPlayerCanPlay",
                                              [this](std::uint32_t id, const std::any& a) { EnableOrDeEnablePlayerControll(id, a); }));

    ui_ = &object();
    using host::Color;
    // The coin counter (top left) and the skill meter (bottom) with the skill specials' start points.
    coinCounter = &host::MakeUiObject(*ui_, "Coins", {-270, 600});
    host::MakeImage(*coinCounter, "Icon", {-40, 0}, {44, 44}, Color{0.95f, 0.78f, 0.2f, 1}, "", host::PlaceholderShape::Circle);
    host::MakeText(*coinCounter, "Count", "0", {40, 0}, {100, 48}, 34, Color::White(), host::TextAlign::Left);
    SkillRoot = &host::MakeUiObject(*ui_, "Skill", {0, -585});
    host::MakeImage(*SkillRoot, "Back", {0, 0}, {420, 26}, Color{0.15f, 0.12f, 0.22f, 1}, "");
    skillBar_ = &host::MakeImage(*SkillRoot, "Fill", {0, 0}, {416, 22}, Color{0.55f, 0.35f, 0.85f, 1}, "");
    skillBar_->fillAmount = 0;
    host::MakeText(*SkillRoot, "Book", "Skill", {-260, 0}, {100, 40}, 26, Color::White());
    flyBombStartFlyPos = &host::MakeUiObject(*SkillRoot, "FlyBombStart", {-150, 40});
    VHBombStartFlyPos = &host::MakeUiObject(*SkillRoot, "VHBombStart", {-50, 40});
    AreaBombStartFlyPos = &host::MakeUiObject(*SkillRoot, "AreaBombStart", {50, 40});
    ColorBombStartFlyPos = &host::MakeUiObject(*SkillRoot, "ColorBombStart", {150, 40});
    coinGrid_ = &host::MakeUiObject(*ui_, "CoinAndBook", {0, kTargetY});
    host::MakeText(*coinGrid_, "Label", "Bonus!", {0, 0}, {400, 60}, 40, Color{1, 0.85f, 0.3f, 1});
    coinGrid_->SetActive(false);
    if (host::Object* m = host::Engine::Get().Find("LevelUI/Moves")) moveText = m;
}


void GameSceneUIManager::OnDestroy() {
    MessageDispatcher& bus = MessageDispatcher::Instance();
    bus.UnRegisterMessageHandler(MessageDispatcherType::AddSkillPower, MessageHandler(this, "AddSkillPower", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::PlayerCanPlay, MessageHandler(this, "UiPlayerCanPlay", nullptr));
    SceneSingleton::OnDestroy();
}

void GameSceneUIManager::InitTargetInfo(const std::vector<int>& ids) {
    GameLogic* logic = GameLogic::Instance();
    if (!logic || !ui_) return;
    if (targetRow_) host::Engine::Get().Destroy(*targetRow_);
    targetRow_ = &host::MakeUiObject(*ui_, "Targets", {0, kTargetY});
    targetTexts_.assign(1, nullptr);
    targetIcons_.assign(1, nullptr);
    const int n = static_cast<int>(ids.size()) - 1;
    for (int k = 1; k <= n; ++k) {
        const int slot = ids[static_cast<std::size_t>(k)];
        // Grass counts the cells still to be grassed, clouds the clouds on the boards.
        auto setCount = [&](int value) {
            for (std::vector<int>* list : {&logic->levelData.targetList, &logic->levelData.targetListByCollect})
                if (slot >= 0 && static_cast<std::size_t>(slot) < list->size()) (*list)[static_cast<std::size_t>(slot)] = value;
        };
        if (slot == 11) setCount(logic->TotalNumBeCloud());
        else if (slot == 8) setCount(logic->totalNumBeGrass);
        const float x = (static_cast<float>(k - 1) - static_cast<float>(n - 1) * 0.5f) * kTargetStep;
        host::Object& icon = host::MakeUiObject(*targetRow_, "Target" + std::to_string(k), {x, 0});
        const PieceLook look = LookOf(TargetPieceCode(slot + 1));
        host::MakeImage(icon, "Icon", {0, 8}, {64, 64}, look.color, "", look.shape);
        host::MakeText(icon, "Name", look.label, {0, 8}, {64, 30}, 20, host::Color::White());
        targetTexts_.push_back(&host::MakeText(icon, "Count", "0", {0, -44}, {90, 36}, 30, host::Color::White()));
        targetIcons_.push_back(&icon);
    }
    UpdateTargetNum();
}

void GameSceneUIManager::InitSkillPanel() {
    GameLogic* logic = GameLogic::Instance();
    if (!SkillRoot || !logic) return;
    const std::vector<int>& skills = logic->levelData.skillProbabilityList;
    const bool hasSkill = std::any_of(skills.begin(), skills.end(), [](int v) { return v > 0; });
    SkillRoot->SetActive(hasSkill);
    skillPower = 0;
    if (skillBar_) skillBar_->fillAmount = 0;
}

void GameSceneUIManager::DropUsed(DropType, bool) {
    if (GameLogic* logic = GameLogic::Instance()) logic->setDropType(DropType::None);
}

void GameSceneUIManager::SetLevelText(int level) {
    if (host::Object* o = host::Engine::Get().Find("LevelUI/Heading"))
        if (auto* t = o->Get<host::UiText>()) t->text = "Lv." + std::to_string(level);
}

void GameSceneUIManager::SetMoveText(int moves) {
    if (!moveText) return;
    if (auto* t = moveText->Get<host::UiText>()) t->text = "Moves " + std::to_string(std::max(moves, 0));
}

bool GameSceneUIManager::UpdateTargetNum() {
    GameLogic* logic = GameLogic::Instance();
    if (!logic) return true;
    bool allDone = true;
    const auto& ids = logic->tarIDArray;
    const auto& shown = logic->levelData.targetList;
    for (std::size_t k = 1; k < ids.size(); ++k) {
        const std::size_t slot = static_cast<std::size_t>(ids[k]);
        const int left = slot < shown.size() ? shown[slot] : 0;
        allDone = allDone && left <= 0;
        if (k < targetTexts_.size() && targetTexts_[k]) targetTexts_[k]->text = std::to_string(std::max(left, 0));
    }
    return allDone;
}

host::Vec3 GameSceneUIManager::WorldOf(const host::Object* o) const {
    const host::Camera* cam = host::Camera::Main();
    if (!o || !cam) return {};
    host::Vec2 centre;
    if (!host::ElementCentre(*o, centre)) {
        // An anchor without a picture: its canvas position from the canvas centre.
        const host::Vec3 p = o->position();
        centre = {p.x + host::kCanvasWidth * 0.5f, p.y + host::kCanvasHeight * 0.5f};
    }
    host::Vec3 w = cam->CanvasToWorld(centre);
    w.z = 0;
    return w;
}

host::Vec3 GameSceneUIManager::GetCollectEndPos(int index) const {
    if (index >= 1 && static_cast<std::size_t>(index) < targetIcons_.size()) return WorldOf(targetIcons_[static_cast<std::size_t>(index)]);
    return WorldOf(targetRow_);
}

host::Vec3 GameSceneUIManager::GetGoldEndPos() const {
    if (coinCounter) return WorldOf(coinCounter);
    return {-2.5f, 5.5f, 0.0f};
}

void GameSceneUIManager::UpdateCoinNumInGameScene(int amount) {
    coinNum += amount;
    if (coinCounter)
        if (host::Object* c = coinCounter->Find("Count"))
            if (auto* t = c->Get<host::UiText>()) t->text = std::to_string(coinNum);
}

void GameSceneUIManager::ActiveCoinAndBookGrid(bool active) {
    if (coinGrid_) coinGrid_->SetActive(active);
    if (targetRow_) targetRow_->SetActive(!active);
}

void GameSceneUIManager::setIsCanSkipFinish(bool can) { canSkipFinish_ = can; }

host::Vec3 GameSceneUIManager::GetSkillCollectEndPos() const { return WorldOf(SkillRoot); }

host::ClipPlayer* GameSceneUIManager::AnimBook() const {
    // Asked only when the book opens or closes.
    std::vector<host::ClipPlayer*> players;
    object().GetAllInChildren<host::ClipPlayer>(players, true);
    for (host::ClipPlayer* p : players)
        if (p->object().name == "Book") return p;
    return nullptr;
}

void GameSceneUIManager::AddSkillPower(std::uint32_t, const std::any& arg) {
    const float* v = std::any_cast<float>(&arg);
    if (!v) return;
    skillPower += *v;
    if (skillPower >= 1.0f) {
        // The overflow carries into the next fill.
        skillPower -= 1.0f;
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::ActiveSkill);
    }
    if (skillBar_) skillBar_->fillAmount = std::clamp(skillPower, 0.0f, 1.0f);
}

void GameSceneUIManager::EnableOrDeEnablePlayerControll(std::uint32_t, const std::any& arg) {
    const bool* v = std::any_cast<bool>(&arg);
    GameLogic* logic = GameLogic::Instance();
    if (!v || (logic && logic->isFinish)) return;
    boostersInteractable = *v;
}

}  // namespace fh
