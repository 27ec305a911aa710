/*
 * Drives the level's interface: the heading, the target row, the coin counter, the skill meter,
 * the praise banner and the skip at the level's end. Configure stores the settings, OnWake
 * resolves them to objects, and OnStart fits the layout and camera to the screen and then
 * registers for messages. GameLogic holds the real counts; InitTargetInfo builds one item per
 * target and UpdateTargetNum later compares those counts with the texts on screen. Index k of the
 * target arrays follows tarIDArray, where entry 0 is not a target. OnFrame handles what depends on
 * the pointer and on time.
 */
#include "level/ui/GameSceneUIManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "castle/scene/SceneRefs.h"
#include "core/audio/AudioManager.h"
#include "core/config/DemoConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/PlayGameData.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"
#include "core/scene/SceneTransManager.h"
#include "host/animator.h"
#include "host/clip_player.h"
#include "host/particles.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object.h"
#include "host/object_tweens.h"
#include "host/platform.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"
#include "host/ui_settings.h"
#include "core/lang/LanguageConfig.h"
#include "core/lang/LocalizationText.h"
#include "host/resources.h"
#include "level/controller/AddMovesConfig.h"
#include "level/controller/GameLogic.h"
#include "level/ui/SettingPanel.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "platform/ads/AdsController.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameSceneUIManager);

namespace {

void PlayEffect(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1.0f);
}

// The setting under `key` is a path to the part; an absent one is passed on as an empty path.
template <class T>
T* Part(const GameSceneUIManager& ui, const nlohmann::json& s, const char* key, const char* kind) {
    return SettingComponent<T>(ui, key, host::SettingOr(s, key, std::string()), kind);
}

host::Object* PartObject(const GameSceneUIManager& ui, const nlohmann::json& s, const char* key) {
    return SettingObject(ui, key, host::SettingOr(s, key, std::string()));
}

void MoveLocalX(host::Object* o, float dx) {
    if (!o) return;
    host::Vec3 p = o->localPosition();
    p.x += dx;
    o->SetLocalPosition(p);
}

// Here x is the end position, whereas MoveLocalX takes a distance; y and z keep their values.
void SlideLocalX(host::Object* o, float x, float duration) {
    if (!o) return;
    host::Vec3 p = o->localPosition();
    p.x = x;
    host::TweenLocalMove(*o, p, duration);
}

// Every image and text below `root` (inactive ones too), fading to `alpha` over `duration`.
void FadeAll(host::Object& root, float alpha, float duration, bool disableImages) {
    std::vector<host::UiImage*> images;
    root.GetAllInChildren<host::UiImage>(images, true);
    for (host::UiImage* img : images) {
        host::TweenPtr t = host::TweenFadeImage(*img, alpha, duration);
        if (disableImages) {
            // The image may be destroyed before its fade ends, so the callback holds a ref and
            // checks it. Texts are faded as well but stay enabled.
            host::Ref<host::UiImage> r = img->ref<host::UiImage>();
            t->WhenCompleted([r] {
                if (r) r->SetEnabled(false);
            });
        }
    }
    std::vector<host::UiText*> texts;
    root.GetAllInChildren<host::UiText>(texts, true);
    for (host::UiText* t : texts) host::TweenFadeText(*t, alpha, duration);
}

// A world effect's particle systems play from their start; an effect drawn on the canvas (a puff
// of its own animator) replays by being shown again.
void PlayParticles(host::Object& effect) {
    if (auto* ps = effect.GetInChildren<host::ParticleSystem>(true)) {
        effect.SetActive(true);
        ps->Stop();
        ps->Play();
        return;
    }
    effect.SetActive(false);
    effect.SetActive(true);
}

}  // namespace

// ---- Wake and start.

void GameSceneUIManager::Configure(const nlohmann::json& s) {
    // A copy is kept because the paths are resolved later, in OnWake, when the caller's json may
    // no longer exist.
    settings_ = std::make_shared<const nlohmann::json>(s);
    sssss = host::SettingOr(s, "sssss", sssss);
    if (sssss == 0) sssss = 195;  // a zero would divide the camera formula by nothing
    targetSpacing = host::SettingOr(s, "targetSpacing", targetSpacing);
}

void GameSceneUIManager::ResolveSettings() {
    // An empty object stands in when Configure never ran, so the lookups below fall back to their
    // defaults instead of reading a null pointer.
    static const nlohmann::json kNone = nlohmann::json::object();
    const nlohmann::json& s = settings_ ? *settings_ : kNone;
    moveText = PartObject(*this, s, "moveText");
    levelText = Part<host::UiText>(*this, s, "levelText", "UiText");
    settingPanel = PartObject(*this, s, "settingPanel");
    btnSetting = PartObject(*this, s, "btnSetting");
    Grid = PartObject(*this, s, "Grid");
    GoldGrid = PartObject(*this, s, "GoldGrid");
    TapToSkip = Part<host::UiImage>(*this, s, "TapToSkip", "UiImage");
    Mask = PartObject(*this, s, "Mask");
    Left = PartObject(*this, s, "Left");
    Right = PartObject(*this, s, "Right");
    SkillRoot = PartObject(*this, s, "SkillRoot");
    BtnSet = Part<host::Selectable>(*this, s, "BtnSet", "selectable control");
    BookCollectPos = PartObject(*this, s, "BookCollectPos");
    // Kept as a ref, so PingYuShow and its delayed hide can tell when the banner has been
    // destroyed.
    if (host::Object* p = SettingObject(*this, "PingYu", host::SettingOr(s, "PingYu", std::string()), true)) PingYu = p->ref();
    ShuShowEff = PartObject(*this, s, "ShuShowEff");
    Book = PartObject(*this, s, "Book");
    BookText = PartObject(*this, s, "BookText");
    flyBombStartFlyPos = PartObject(*this, s, "flyBombStartFlyPos");
    VHBombStartFlyPos = PartObject(*this, s, "VHBombStartFlyPos");
    AreaBombStartFlyPos = PartObject(*this, s, "AreaBombStartFlyPos");
    ColorBombStartFlyPos = PartObject(*this, s, "ColorBombStartFlyPos");

    const std::string where = object().name + ": GameSceneUIManager";
    // Fills a fixed array from a list of paths. Extra paths are ignored, and a short list leaves
    // the remaining slots as they were, so users of these arrays must expect null.
    auto objects = [&](const char* key, std::array<host::Object*, kToolCount>& out) {
        const std::vector<std::string> paths = PathList(s, key, where);
        for (std::size_t i = 0; i < out.size() && i < paths.size(); ++i)
            out[i] = SettingObject(*this, std::string(key) + "[" + std::to_string(i) + "]", paths[i]);
    };
    {
        const std::vector<std::string> paths = PathList(s, "itemToggleArray", where);
        for (std::size_t i = 0; i < itemToggleArray.size() && i < paths.size(); ++i)
            itemToggleArray[i] = SettingComponent<host::Toggle>(*this, "itemToggleArray[" + std::to_string(i) + "]", paths[i], "Toggle");
        auto texts = [&](const char* key, std::array<host::UiText*, kToolCount>& out) {
            const std::vector<std::string> paths = PathList(s, key, where);
            for (std::size_t i = 0; i < out.size() && i < paths.size(); ++i)
                out[i] = SettingComponent<host::UiText>(*this, std::string(key) + "[" + std::to_string(i) + "]", paths[i], "UiText");
        };
        texts("itemNumTextArray", itemNumTextArray);
        texts("lockCaptionArray", lockCaptionArray);
    }
    objects("ParticalArray", ParticalArray);
    objects("FreeArray", FreeArray);
    objects("itemNumImageArray", itemNumImageArray);
    objects("itemBuyImageArray", itemBuyImageArray);
    objects("itemUnlockImageArray", itemUnlockImageArray);
    objects("lockTextArray", lockTextArray);
    // The picture set earlier stays when the key is absent or its settings give no sprite.
    auto picture = [&](const char* key, SpriteAsset& out) {
        if (s.contains(key))
            if (auto a = SpriteAsset::FromSpriteSettings(s[key], where, key)) out = *a;
    };
    picture("yellow", yellow);
    picture("Green", Green);

    PowerCircle = Part<host::Slider>(*this, s, "PowerCircle", "Slider");
    PowerImage = Part<host::UiImage>(*this, s, "PowerImage", "UiImage");
    ButtonTip = Part<host::UiImage>(*this, s, "ButtonTip", "UiImage");
    Button2Tip = Part<host::UiImage>(*this, s, "Button2Tip", "UiImage");
    BombTip = Part<host::UiImage>(*this, s, "BombTip", "UiImage");
    ElementNum = Part<host::UiText>(*this, s, "ElementNum", "UiText");
    skillTipPanel = PartObject(*this, s, "skillTipPanel");
    watchVideo = Part<host::Button>(*this, s, "watchVideo", "Button");
    AutoMatch = Part<host::Toggle>(*this, s, "AutoMatch", "Toggle");
    btnPass = PartObject(*this, s, "btnPass");
    btnFail = PartObject(*this, s, "btnFail");
}

void GameSceneUIManager::OnWake() {
    SceneSingleton::OnWake();  // under "UI", every button with its click sound
    // The parts have to be known before OnStart, which hides, shifts and fills them.
    ResolveSettings();
    AddMovesConfig::Load();
}

void GameSceneUIManager::ShowUI() { object().SetActive(true); }

// The division is between integers, so the ratio is cut down before the comparison: 2400 x 1080
// gives 2 and is wide, 1920 x 1080 gives 1 and is not. A height of zero counts as not wide instead
// of dividing by it.
bool GameSceneUIManager::IsWideScreen(int width, int height) { return height > 0 && width / height >= 2; }

// Up to the base height the camera keeps its base size. Above it, each `sssss` units of extra
// height add 1 to the size: with 195, an interface 390 units taller than the base gets the base
// size plus 2.
float GameSceneUIManager::CameraSizeFor(float h, int sssss) {
    if (h <= kBaseHeight || sssss == 0) return kBaseCameraSize;
    return (h - kBaseHeight) / static_cast<float>(sssss) + kBaseCameraSize;
}

void GameSceneUIManager::OnStart() {
    // 1. The skill glow and the tap-to-skip wait for their moment; auto-play is bound below.
    if (ShuShowEff) ShuShowEff->SetActive(false);
    if (TapToSkip) TapToSkip->object().SetActive(false);
    // The developer controls exist only in developer runs.
    for (host::Object* dev : {btnPass, btnFail, AutoMatch ? &AutoMatch->object() : nullptr})
        if (dev) dev->SetActive(TestConfig::active);

    // 2. Wide screens keep the side panels clear of the rounded corners.
    const host::DeviceInfo& screen = host::Device::Info();
    if (IsWideScreen(screen.screenWidth, screen.screenHeight)) {
        MoveLocalX(Left, kWideShift);
        MoveLocalX(SkillRoot, kWideShift);
        MoveLocalX(Right, -kWideShift);
        MoveLocalX(settingPanel, -kWideShift);
        MoveLocalX(btnSetting, -kWideShift);
    }

    // 3. The camera: taller interfaces see more of the world.
    const host::UiElement* rect = object().Get<host::UiElement>();
    // The canvas height serves when the object has no interface element to measure.
    const float h = rect ? rect->size.y : static_cast<float>(host::kCanvasHeight);
    const float size = CameraSizeFor(h, sssss);
    if (host::Camera* cam = host::Camera::Main()) cam->orthographicSize = size;
    // The ratio to the base size: 1 on screens up to the base height, larger on taller ones.
    matchRate = size / kBaseCameraSize;

    // 4. The target item and the coin counter.
    if (host::Resources::Exists("Prefabs/GameScene/Image")) targetTemplate = host::LoadTemplate("Prefabs/GameScene/Image");
    if (GoldGrid) {
        GoldNum = host::Instantiate("Prefabs/GameScene/Gold", GoldGrid);
        if (GoldNum) {
            GoldNum->SetLocalPosition({0, 0, 0});
            // WorldOf goes through the main camera, so this has to come after the camera's size is
            // set and after the counter is moved to its place in the grid.
            GoldNumV3 = WorldOf(GoldNum);
            if (host::Object* t = GoldNum->Find("Text")) GoldText = t->Get<host::UiText>();
            // The child named Text is preferred; failing that, the first text found below the
            // counter is used, inactive ones included.
            if (!GoldText) GoldText = GoldNum->GetInChildren<host::UiText>(true);
            if (GoldText) GoldText->text = std::to_string(collectGoldNum);
        }
    }

    // 5. The controls and the handlers.
    BindControls();
    RegisterHandlers();

    // 6. The lock tips name their unlock level.
    for (int i = 0; i < kToolCount; ++i) {
        host::Object* tip = lockTextArray[static_cast<std::size_t>(i)];
        // Tool i takes entry 3 + i of the unlock levels, so tool 0 reads entry 3 and tool 1 entry
        // 4. The table must hold at least 3 + kToolCount entries.
        const std::string text = LanguageConfig::GetFormatString(
            "EnterGameDlg_Unlock1", {std::to_string(GeneralConfig::ItemUnlockLevel[static_cast<std::size_t>(3 + i)])});
        // The caption is filled before the check on the tip, so it gets its text even where the
        // tip is absent.
        if (host::UiText* caption = lockCaptionArray[static_cast<std::size_t>(i)]) caption->text = text;
        if (!tip) continue;
        host::UiText* label = tip->GetInChildren<host::UiText>(true);
        // A localized label gets the text through its own component, with IsOpenLocalize cleared
        // first; a plain label is written directly just where there is no such component.
        if (LocalizationText* loc = tip->GetInChildren<LocalizationText>(true)) {
            loc->IsOpenLocalize = false;
            loc->SetText(text);
        } else if (label) {
            label->text = text;
        }
    }

    // 7. No video has been watched in this scene yet, and no banner covers the board.
    if (GameLogic* logic = GameLogic::Instance()) {
        // A zero in watchVideoContinue is what makes GameLoseDlg offer its video, so this reset
        // grants the offer anew for each level scene.
        logic->watchVideoAddMoves = 0;
        logic->watchVideoContinue = 0;
    }
    if (AdsController* ads = AdsController::Instance()) ads->HideBanner();
}

void GameSceneUIManager::RegisterHandlers() {
    // Guards against double registration, which would run each handler twice per message.
    if (registered_) return;
    registered_ = true;
    MessageDispatcher& bus = MessageDispatcher::Instance();
    // Wraps a member function with the common handler signature. InitSkillPanel takes no arguments
    // and therefore has its own lambda below.
    auto on = [&](MessageDispatcherType type, const char* name, void (GameSceneUIManager::*handler)(std::uint32_t, const std::any&)) {
        bus.RegisterMessageHandler(type, MessageHandler(*this, name, [this, handler](std::uint32_t id, const std::any& a) {
                                       (this->*handler)(id, a);
                                   }));
    };
    on(MessageDispatcherType::GameEnd, "UiGameEnd", &GameSceneUIManager::GameEnd);
    on(MessageDispatcherType::PingYu, "UiPingYu", &GameSceneUIManager::PingYuShow);
    on(MessageDispatcherType::PlayerCanPlay, "UiPlayerCanPlay", &GameSceneUIManager::EnableOrDeEnablePlayerControll);
    on(MessageDispatcherType::AddSkillPower, "UiAddSkillPower", &GameSceneUIManager::AddSkillPower);
    bus.RegisterMessageHandler(MessageDispatcherType::InitSkillPanel,
                               MessageHandler(*this, "UiInitSkillPanel", [this](std::uint32_t, const std::any&) { InitSkillPanel(); }));
    on(MessageDispatcherType::DropGuide, "UiDropGuide", &GameSceneUIManager::DropGuide);
    on(MessageDispatcherType::ProcessPurchaseSuccess, "UiPurchaseSuccess", &GameSceneUIManager::PurchaseSuccess);
}

void GameSceneUIManager::UnregisterHandlers() {
    if (!registered_) return;
    registered_ = false;
    MessageDispatcher& bus = MessageDispatcher::Instance();
    // This table mirrors RegisterHandlers: type and name must agree pair by pair. A handler added
    // there needs a row here too, or it is not unregistered with the rest.
    const std::pair<MessageDispatcherType, const char*> handlers[] = {
        {MessageDispatcherType::GameEnd, "UiGameEnd"},
        {MessageDispatcherType::PingYu, "UiPingYu"},
        {MessageDispatcherType::PlayerCanPlay, "UiPlayerCanPlay"},
        {MessageDispatcherType::AddSkillPower, "UiAddSkillPower"},
        {MessageDispatcherType::InitSkillPanel, "UiInitSkillPanel"},
        {MessageDispatcherType::DropGuide, "UiDropGuide"},
        {MessageDispatcherType::ProcessPurchaseSuccess, "UiPurchaseSuccess"}};
    for (const auto& [type, name] : handlers) bus.UnRegisterMessageHandler(type, MessageHandler(this, name, nullptr));
}

void GameSceneUIManager::OnDestroy() {
    // The handlers come off the bus before the base class tears the singleton down.
    UnregisterHandlers();
    SceneSingleton::OnDestroy();
}

// ---- Texts.

void GameSceneUIManager::SetMoveText(int moves) {
    if (!moveText) return;
    // A negative remainder is shown as 0.
    if (auto* t = moveText->Get<host::UiText>()) t->text = std::to_string(std::max(moves, 0));
}

void GameSceneUIManager::SetLevelText(int level) {
    if (levelText) levelText->text = "Lv." + std::to_string(level);
}

// ---- Targets.

host::Object* GameSceneUIManager::MakeTargetItem(const nlohmann::json& templ, host::Object* parent, int slot,
                                                 const std::string& count) {
    // The count arrives as finished text, so the same builder serves the level's own row and the
    // copies made for other dialogs. Pictures are numbered one above the slot: slot 8 asks for
    // picture 9.
    host::Object* item = host::InstantiateJson(templ, parent, "Prefabs/GameScene/Image");
    if (!item) return nullptr;
    if (auto* image = item->GetInChildren<host::UiImage>(true))
        if (const SpriteAsset* pic = GetHaveElementAndCellTool::GetPicture(slot + 1)) pic->ApplyTo(*image);
    if (auto* text = item->GetInChildren<host::UiText>(true)) text->text = count;
    return item;
}

// Builds the target row from the ids, whose entry 0 is skipped: a list of three entries means two
// targets, at k = 1 and 2. The arrays are cleared and resized even when there is nothing to show,
// so old pointers from an earlier row are not kept in them.
void GameSceneUIManager::InitTargetInfo(const std::vector<int>& ids) {
    GameLogic* logic = GameLogic::Instance();
    const int n = static_cast<int>(ids.size()) - 1;
    // Two spare places keep index 0 and the one after the last target valid: with n = 2 the size
    // is 4 and places 1 and 2 are used. The five arrays must stay the same length, because
    // UpdateTargetNum checks one of them and indexes the others.
    const std::size_t size = static_cast<std::size_t>(std::max(n, 0) + 2);
    targetImageArray.assign(size, nullptr);
    targetTextArray.assign(size, nullptr);
    targetGouArray.assign(size, nullptr);
    targetPulse_.assign(size, nullptr);
    targetParticle_.assign(size, nullptr);
    if (n <= 0 || !logic) return;
    targetsBuilt_ = true;
    LevelData& data = logic->levelData;
    for (int k = 1; k <= n; ++k) {
        const int s = ids[static_cast<std::size_t>(k)];
        const std::size_t slot = static_cast<std::size_t>(std::max(s, 0));
        // Grass and clouds count what the board holds; the level file only marks them.
        auto setBoth = [&](int value) {
            for (std::vector<int>* list : {&data.targetList, &data.targetListByCollect})
                if (slot < list->size()) (*list)[slot] = value;
        };
        // Slot 11 is clouds and slot 8 grass, the same numbers as in EnterGameDlg. This runs
        // before the count is read below and before the template check, so the level data is right
        // even when no item can be drawn.
        if (s == 11) setBoth(logic->TotalNumBeCloud());
        else if (s == 8) setBoth(logic->totalNumBeGrass);
        if (!targetTemplate || !Grid) continue;
        const int count = slot < data.targetList.size() ? data.targetList[slot] : 0;
        host::Object* item = MakeTargetItem(*targetTemplate, Grid, s, std::to_string(count));
        // A target without an item keeps null entries at its index, which the readers of these
        // arrays check for.
        if (!item) continue;
        // A centred row.
        item->SetLocalPosition({(static_cast<float>(k - 1) - static_cast<float>(n - 1) * 0.5f) * targetSpacing, 0, 0});
        const std::size_t at = static_cast<std::size_t>(k);
        host::UiImage* image = item->GetInChildren<host::UiImage>(true);
        targetImageArray[at] = image;
        targetTextArray[at] = item->GetInChildren<host::UiText>(true);
        if (host::Object* gou = item->Find("Gou")) {
            targetGouArray[at] = gou;
            gou->SetActive(false);
        }
        targetParticle_[at] = item->Find("Particle");
        if (targetParticle_[at]) targetParticle_[at]->SetActive(false);
        if (image) {
            // A pulse kept paused, replayed at every drop.
            host::Object& o = image->object();
            // The tween reads and writes the scale through a ref, so it does no harm to an image
            // that is already destroyed.
            auto r = o.ref();
            auto get = [r] { return r ? r->localScale() : host::Vec3::One(); };
            auto set = [r](host::Vec3 v) {
                if (r) r->SetLocalScale(v);
            };
            host::SequencePtr pulse = host::MakeSequence();
            // The icon first goes to full size in 0.3 s and then down to 0.76 in 0.4 s, where it
            // rests.
            pulse->Append(host::TweenVec3(get, set, host::Vec3::One(), 0.3f));
            pulse->Append(host::TweenVec3(get, set, {0.76f, 0.76f, 0.76f}, 0.4f));
            // A finished sequence is kept because UpdateTargetNum restarts this same one at each
            // drop; the image's alive token bounds its life.
            pulse->KeepAfterComplete(true);
            pulse->Pause();
            host::Run(pulse, o.aliveToken());
            targetPulse_[at] = pulse;
        }
    }
}

// Brings the row up to date and returns whether no target is left. The previous count is read back
// from the text on screen: text 5 with 3 left pulses and becomes 3; text 2 with 0 left pulses,
// shows the tick with its sound and becomes 0. A further call then reads 0 and does not tick
// again. With no GameLogic or no targets the answer is true.
bool GameSceneUIManager::UpdateTargetNum() {
    GameLogic* logic = GameLogic::Instance();
    if (!logic) return true;
    const std::vector<int>& ids = logic->tarIDArray;
    const std::vector<int>& shown = logic->levelData.targetList;
    bool allDone = true;
    for (std::size_t k = 1; k < ids.size(); ++k) {
        const std::size_t slot = static_cast<std::size_t>(std::max(ids[k], 0));
        const int r = slot < shown.size() ? shown[slot] : 0;
        // Taken before the check on the text, so a target that has no item on screen still holds
        // the level open.
        allDone = allDone && r <= 0;
        // A text found at k also proves that k lies inside the pulse, particle and tick arrays, as
        // InitTargetInfo gives them one length.
        host::UiText* text = k < targetTextArray.size() ? targetTextArray[k] : nullptr;
        if (!text) continue;
        // If the text is not a number, c stays 0 and nothing is treated as a drop.
        int c = 0;
        const std::string& t = text->text;
        std::from_chars(t.data(), t.data() + t.size(), c);
        if (r < c) {
            if (targetPulse_[k]) {
                targetPulse_[k]->Restart();
                targetPulse_[k]->Play();
            }
            if (host::Object* particle = targetParticle_[k]) PlayParticles(*particle);
        }
        if (r == 0 && c > 0) {
            text->object().SetActive(false);
            if (targetGouArray[k]) targetGouArray[k]->SetActive(true);
            PlayEffect("collected_tick");
        }
        text->text = std::to_string(std::max(r, 0));
    }
    return allDone;
}

// Makes copies of the targets still open, for a dialog to lay out. An active tick marks a target
// as done and leaves it out. The counts are taken from the texts on screen, so they are as fresh
// as the last UpdateTargetNum. The caller places the new items and destroys them, as GameLoseDlg
// does; before the row is built the result is empty.
std::vector<host::Object*> GameSceneUIManager::GetTargetObject(const nlohmann::json* templ, host::Object* parent) {
    std::vector<host::Object*> out;
    GameLogic* logic = GameLogic::Instance();
    if (!targetsBuilt_ || !logic) return out;
    if (!templ) templ = targetTemplate.get();
    if (!templ) return out;
    const std::vector<int>& ids = logic->tarIDArray;
    for (std::size_t k = 1; k < ids.size() && k < targetGouArray.size(); ++k) {
        if (targetGouArray[k] && targetGouArray[k]->activeSelf()) continue;
        const std::string text = targetTextArray[k] ? targetTextArray[k]->text : std::string();
        if (host::Object* item = MakeTargetItem(*templ, parent, ids[k], text)) out.push_back(item);
    }
    return out;
}

std::vector<host::Object*> GameSceneUIManager::GetTargetObject() { return GetTargetObject(nullptr); }

// Turns an interface object into a point in the world, where collected pieces can fly to. Without
// an object or a main camera the result is the origin, and the depth is always set to 0.
host::Vec3 GameSceneUIManager::WorldOf(const host::Object* o) const {
    const host::Camera* cam = host::Camera::Main();
    if (!o || !cam) return {};
    host::Vec2 centre;
    if (!host::ElementCentre(*o, centre)) {
        // An anchor without a picture: its canvas position from the canvas centre.
        const host::Vec3 p = o->position();
        // Positions count from the canvas centre while the camera expects them from its corner, so
        // half the canvas is added: an object at (0, 0) maps to the middle.
        centre = {p.x + host::kCanvasWidth * 0.5f, p.y + host::kCanvasHeight * 0.5f};
    }
    host::Vec3 w = cam->CanvasToWorld(centre);
    w.z = 0;
    return w;
}

// The index is the target's place in tarIDArray, starting at 1. Index 0, one out of range or one
// without an image leads to the grid as a whole.
host::Vec3 GameSceneUIManager::GetCollectEndPos(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < targetImageArray.size() && targetImageArray[static_cast<std::size_t>(index)])
        return WorldOf(&targetImageArray[static_cast<std::size_t>(index)]->object());
    return WorldOf(Grid);
}

host::Vec3 GameSceneUIManager::GetGoldEndPos() const { return GoldNum ? WorldOf(GoldNum) : GoldNumV3; }

host::Vec3 GameSceneUIManager::GetSkillCollectEndPos() const { return WorldOf(BookCollectPos ? BookCollectPos : SkillRoot); }

// ---- The level end.

void GameSceneUIManager::ActiveCoinAndBookGrid(bool active) {
    const DemoConfig& tuning = PlayGameData::Instance().gameConfig;
    const GameLogic* logic = GameLogic::Instance();
    const bool hard = logic && logic->levelData.hard != 0;
    UpdateCoinNumInGameScene(hard ? tuning.hardCoinNum : tuning.normalCoinNum);
    if (Grid) FadeAll(*Grid, 0, kFadeTime, true);
    if (GoldGrid) {
        std::vector<host::UiImage*> images;
        GoldGrid->GetAllInChildren<host::UiImage>(images, true);
        for (host::UiImage* img : images) {
            // The alpha is cleared at once because the fade in waits kFadeTime for the targets to
            // fade out; otherwise the coins would stand fully visible during that wait.
            img->color.a = 0;
            host::TweenFadeImage(*img, 1, kFadeTime)->Delay(kFadeTime);
        }
        std::vector<host::UiText*> texts;
        GoldGrid->GetAllInChildren<host::UiText>(texts, true);
        for (host::UiText* t : texts) {
            t->color.a = 0;
            host::TweenFadeText(*t, 1, kFadeTime)->Delay(kFadeTime);
        }
        GoldGrid->SetActive(active);
    }
}

void GameSceneUIManager::UpdateCoinNumInGameScene(int n) {
    // The total also feeds the floor that OnFrame uses when the player skips the ending.
    collectGoldNum += n;
    if (GoldText) GoldText->text = std::to_string(collectGoldNum);
}

int GameSceneUIManager::GetCollectBookNum() const {
    const DemoConfig& tuning = PlayGameData::Instance().gameConfig;
    const GameLogic* logic = GameLogic::Instance();
    // Books need a hardness of exactly 2 for the hard amount, while coins take theirs at any value
    // but 0: a level with hardness 1 gives hard coins and normal books.
    return logic && logic->levelData.hard == 2 ? tuning.hardBookNum : tuning.normalBookNum;
}

void GameSceneUIManager::setIsCanSkipFinish(bool value) {
    // The flag is set before the check on the picture, so skipping works even without the hint on
    // screen.
    _isCanSkipFinish = value;
    if (!TapToSkip) return;
    TapToSkip->object().SetActive(value);
    // An earlier fade is stopped first, or two tweens would write the same alpha when this is
    // called twice in quick succession.
    if (skipFade_) skipFade_->Kill();
    skipFade_.reset();
    if (value) {
        TapToSkip->color.a = 0;
        skipFade_ = host::TweenFadeImage(*TapToSkip, 1, kFadeTime);
    }
}

void GameSceneUIManager::OnFrame() {
    // Remembered for BtnSettingClicked, which has to know which press its click belongs to.
    if (host::Engine::Get().input().pointer.wentDown) lastPressFrame_ = host::Engine::Get().clock().frameCount;
    // The skill meter's slider catches up with the power, while the level runs.
    UpdateManager* loop = UpdateManager::Instance();
    // The comparison uses the clamped power: a power above the slider's maximum would otherwise
    // never be reached and keep the step running each frame.
    if (PowerCircle && !(loop && loop->isPause) && PowerCircle->value() != std::clamp(powerValue, PowerCircle->minValue, PowerCircle->maxValue)) {
        const float dt = host::Engine::Get().clock().deltaTime;
        // The share of the gap closed this frame. With dt 0.02 and speed 5 it is 0.1, so a meter
        // at 0.5 heading for 1.0 moves to 0.55. The cap at 1 keeps a long frame from overshooting.
        const float k = std::clamp(dt * PlayGameData::Instance().gameConfig.powerValueSpeed, 0.0f, 1.0f);
        const float v = PowerCircle->value();
        // Close enough is there: a settled meter costs the frame nothing.
        const float next = std::abs(powerValue - v) < 1e-4f ? powerValue : v + (powerValue - v) * k;
        // Set without notifying, so the animation does not set off the slider's change callbacks.
        PowerCircle->SetValueWithoutNotify(next);
    }
    // The tap-to-skip: the level pauses and ends with the coins counted so far, never fewer.
    if (!_isCanSkipFinish || !host::Engine::Get().input().pointer.wentDown) return;
    // Cleared before anything else, so a second press cannot end the level again.
    _isCanSkipFinish = false;
    if (loop) loop->PauseGame();
    UserData& user = UserDataManager::Instance().GetService();
    const GameLogic* logic = GameLogic::Instance();
    // With 100 coins at the start and 50 collected the floor is 150: a player at 120 is raised to
    // 150, one at 170 keeps 170.
    const int floor = (logic ? logic->initCoinsNum : 0) + collectGoldNum;
    if (user.coin < floor) user.coin = floor;
    // This class listens to GameEnd as well, so its own handler slides the panels out.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameEnd);
}

void GameSceneUIManager::MaskGameUI() {
    if (Mask) Mask->SetActive(true);
}

void GameSceneUIManager::CancelMaskGameUI() {
    if (Mask) Mask->SetActive(false);
}

// Toggles the settings panel. If a press in frame 300 closed the panel, the click that follows
// still finds 300 in lastPressFrame_ and leaves it closed; a new press in frame 340 no longer
// matches and opens it. A value of 0 means no press has been recorded, so two zeros do not count
// as a match.
void GameSceneUIManager::BtnSettingClicked() {
    if (!settingPanel) return;
    // The press on this button already closed the open panel: it stays closed.
    if (const SettingPanel* panel = settingPanel->Get<SettingPanel>();
        panel && !settingPanel->activeSelf() && panel->closedByPressFrame() == lastPressFrame_ && lastPressFrame_ != 0)
        return;
    settingPanel->SetActive(!settingPanel->activeSelf());
}

void GameSceneUIManager::BtnPassClicked() {
    // Checked here as well as in OnStart, which merely hides the button: a call from elsewhere
    // does nothing outside developer runs.
    if (!TestConfig::active) return;
    // The accounts are settled with empty arguments before GameEnd goes out.
    if (GameLogic* logic = GameLogic::Instance()) logic->SettleAccounts({}, {});
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameEnd);
}

void GameSceneUIManager::BtnFailClicked() {
    if (!TestConfig::active) return;
    if (SceneTransManager* trans = SceneTransManager::Instance()) trans->TransToSwitch(SceneType::CastleScene);
}

// ---- Praise and the end slide.

void GameSceneUIManager::PingYuShow(std::uint32_t, const std::any& arg) {
    // The pointer form of the cast gives null when the message carries something other than an
    // int, and such a message is ignored.
    const int* type = std::any_cast<int>(&arg);
    if (!type || !PingYu) return;
    PlayEffect("comment_all");
    // A type without a picture keeps the banner's current one; the banner and its sound still
    // play.
    auto it = GeneralConfig::CreaterTexturePictures.find(*type);
    if (it != GeneralConfig::CreaterTexturePictures.end())
        if (auto* mesh = PingYu->GetInChildren<host::MeshRenderer>(true)) {
            const SpriteAsset& pic = it->second;
            mesh->material.SetMainTexture({pic.picture, pic.placeholder, pic.label, pic.shape});
            mesh->material.SetColor(host::Material::kColor, pic.color);
        }
    // Switching it off and on restarts a banner that is still showing from an earlier praise.
    PingYu->SetActive(false);
    PingYu->SetActive(true);
    PlayParticles(*PingYu);
    // A later praise restarts the count.
    praiseTimer_ = std::make_shared<host::AliveToken>();
    // The new token replaces the old one, which takes the earlier pending hide with it; a second
    // praise therefore stays its full kPraiseTime. The callback keeps its own ref in case the
    // banner is gone by then.
    host::Ref<host::Object> banner = PingYu;
    UpdateManager::AfterLevelTime(kPraiseTime, praiseTimer_, [banner] {
        if (banner) banner->SetActive(false);
    });
}

void GameSceneUIManager::GameEnd(std::uint32_t, const std::any&) {
    // Input is shut off before the panels start to move, so no move can be made while they leave.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    // The end points are measured from where the panels stand now, so the shift made for wide
    // screens in OnStart is kept.
    if (Left) SlideLocalX(Left, Left->localPosition().x - kSlideOut, kSlideTime);
    if (Right) SlideLocalX(Right, Right->localPosition().x + kSlideOut, kSlideTime);
    // The settings button is sent to the x computed for Right, not by an offset from its own
    // place, and it stays where it is when there is no Right panel.
    if (btnSetting && Right) SlideLocalX(btnSetting, Right->localPosition().x + kSlideOut, kSlideTime);
}

host::ClipPlayer* GameSceneUIManager::AnimBook() const { return Book ? Book->Get<host::ClipPlayer>() : nullptr; }

}  // namespace fh
