/*
 * Walks a new player through a level's scripted tutorial steps with a moving hand, a text bubble,
 * pictures and a mask with holes over the board. On the newest level, if it has a guide, OnStart
 * subscribes to the message bus; GameStart then adds the PlayerCanPlay listener, and each accepted
 * PlayerCanPlay raises `_Step` and runs that step. A step stays up until PauseGuide hides it and
 * clears `isGuiding`, which lets the next PlayerCanPlay go on. When no step is left or a step
 * names a bad cell, StopGuide unsubscribes. Tips share one looping sequence, `seq`, so NewLoop has
 * to run before presses are appended.
 */
#include "level/tutorial/Guide.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/audio/AudioManager.h"
#include "core/config/GameConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/lang/LocalizationText.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_controls.h"
#include "level/controller/GameLogic.h"
#include "level/tutorial/GuideMask.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/Board.h"
#include "match3/Cell.h"
#include "match3/Element.h"
#include "match3/ProcessTool.h"
#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(Guide);

namespace {

using guide::BoardStep;
using guide::GuideCell;
using guide::Hole;

// Setting name and default path of each part below the guide's object.
struct Part {
    // The name does two jobs: it is the settings key that overrides the path, and the name by
    // which TipObject finds a step's picture.
    const char* setting;
    const char* path;
    // A member pointer lets OnWake fill the fields in one loop, and lets TipObject read them back
    // by name.
    host::Object* Guide::*field;
};
const Part kParts[] = {
    {"hand", "Hand", &Guide::hand},
    {"TipArea", "TipArea", &Guide::TipArea},
    {"TipText", "TipArea/TipText", &Guide::TipText},
    {"Role", "TipArea/Role", &Guide::Role},
    {"RoleLeftPos", "TipArea/RoleLeftPos", &Guide::RoleLeftPos},
    {"RoleRightPos", "TipArea/RoleRightPos", &Guide::RoleRightPos},
    {"TextLeftPos", "TipArea/TextLeftPos", &Guide::TextLeftPos},
    {"TextRightPos", "TipArea/TextRightPos", &Guide::TextRightPos},
    {"TargetTip", "TargetTip", &Guide::TargetTip},
    {"StepNumTip", "StepNumTip", &Guide::StepNumTip},
    {"standard", "BoardTips/standard", &Guide::standard},
    {"oneCell", "BoardTips/oneCell", &Guide::oneCell},
    {"flybomb", "BoardTips/flybomb", &Guide::flybomb},
    {"flybomb2", "BoardTips/flybomb2", &Guide::flybomb2},
    {"areabomb", "BoardTips/areabomb", &Guide::areabomb},
    {"colorbomb", "BoardTips/colorbomb", &Guide::colorbomb},
    {"twoCell", "BoardTips/twoCell", &Guide::twoCell},
    {"vhbomb", "BoardTips/vhbomb", &Guide::vhbomb},
    {"szTip", "BoardTips/szTip", &Guide::szTip},
    {"dropTipSpoon", "DropTips/Spoon", &Guide::dropTipSpoon},
    {"dropTipHammar", "DropTips/Hammer", &Guide::dropTipHammar},
    {"dropTipGlove", "DropTips/Glove", &Guide::dropTipGlove},
    {"skillTip", "SkillTip", &Guide::skillTip},
    {"SkillRoot", "SkillTip/SkillRoot", &Guide::SkillRoot},
    {"closeControl", "SkillTip/Close", &Guide::closeControl},
};
// Counted from the table, so a new row moves the indexes of the extra parts along with it.
constexpr std::size_t kPartCount = sizeof(kParts) / sizeof(kParts[0]);
// After the parts: the mask, the hand's image, the panel's text and the anchors' folder.
enum Extra { kMask = kPartCount, kHandImage, kSkillText, kAnchors, kPathCount };
// Both arrays follow the order of Extra from kMask on: Configure reads them at `k - kPartCount`,
// so kHandImage takes entry 1 of each. A new enumerator needs an entry in both at the same place.
const char* const kExtraSettings[] = {"collider", "handImage", "skillTipText", "TextAreaPos"};
const char* const kExtraPaths[] = {"Mask", "Hand/Image", "SkillTip/Text", "Anchors"};

constexpr const char* kContent = "_Scenes/GameScene (Guide)";

// The callback holds the guide by reference, so the registration has to end before the guide does;
// OnDestroy sees to it through StopGuide. The owner and key given here must match the ones used
// there.
MessageHandler Bound(Guide& g, const char* key, void (Guide::*fn)(std::uint32_t, const std::any&)) {
    return MessageHandler(g, key, [&g, fn](std::uint32_t id, const std::any& arg) { (g.*fn)(id, arg); });
}

void Show(host::Object* o, bool on) {
    if (o) o->SetActive(on);
}

// A screen canvas stands in front of the board camera at this many world units per canvas unit.
float CanvasNodeScale(const host::Camera& cam) {
    // An orthographic camera shows twice its size from bottom to top, so this is world height over
    // pixel height. A size of 6.4 on a screen 1280 pixels high gives 12.8 / 1280 = 0.01.
    return 2.0f * cam.orthographicSize / static_cast<float>(cam.pixelHeight());
}

}  // namespace

// Lays `paths_` out as the parts in table order, then the extras, so one index serves the path,
// the setting name and the field. A key that is absent keeps its default path. `s` has to be a
// JSON object, since value() throws on other kinds of value.
void Guide::Configure(const nlohmann::json& s) {
    paths_.assign(kPathCount, {});
    for (std::size_t k = 0; k < kPartCount; ++k) paths_[k] = s.value(kParts[k].setting, std::string(kParts[k].path));
    for (std::size_t k = kPartCount; k < kPathCount; ++k)
        paths_[k] = s.value(kExtraSettings[k - kPartCount], std::string(kExtraPaths[k - kPartCount]));
}

void Guide::OnWake() {
    SceneSingleton::OnWake();
    // Without settings the default paths still have to be filled in. An empty object is passed
    // because a default-built json is null, on which value() would throw.
    if (paths_.empty()) Configure(nlohmann::json::object());
    // A part that is not found is reported with its setting and path and stays null, so a scene
    // lacking one piece still wakes; later code tests the fields before using them.
    auto find = [this](std::size_t k, const char* setting) {
        host::Object* o = object().Find(paths_[k]);
        if (!o) DebugUtils::ContentError(kContent, std::string("no ") + setting + " at \"" + paths_[k] + "\"");
        return o;
    };
    for (std::size_t k = 0; k < kPartCount; ++k) this->*kParts[k].field = find(k, kParts[k].setting);
    if (host::Object* m = find(kMask, "collider")) collider = m->Get<GuideMask>();
    if (host::Object* h = find(kHandImage, "handImage")) handImage = h->Get<host::UiImage>();
    if (host::Object* t = find(kSkillText, "skillTipText")) skillTipText = t->Get<LocalizationText>();
    // Sized first with nulls, so a missing folder or anchor leaves a null slot and the other
    // anchors keep their numbers. The anchors are children named by their index, from "0" up.
    TextAreaPos.assign(kAnchorCount, nullptr);
    if (host::Object* anchors = find(kAnchors, "TextAreaPos"))
        for (int i = 0; i < kAnchorCount; ++i) {
            TextAreaPos[static_cast<std::size_t>(i)] = anchors->Find(std::to_string(i));
            if (!TextAreaPos[static_cast<std::size_t>(i)])
                DebugUtils::ContentError(kContent, "no bubble anchor " + std::to_string(i));
        }
    canvas = object().Get<host::Canvas>();
    if (closeControl)
        if (auto* b = closeControl->Get<host::Button>()) b->clicked.Add([this] { Pause(); });
    // Nothing shows until a step asks for it.
    Show(collider ? &collider->object() : nullptr, false);
    // PauseGuide hides the same objects, in another order, so an object added to one list belongs
    // in the other as well.
    for (host::Object* o : {hand, TipArea, TargetTip, StepNumTip, standard, oneCell, flybomb, flybomb2, areabomb,
                            colorbomb, twoCell, vhbomb, dropTipSpoon, dropTipHammar, dropTipGlove, szTip, skillTip})
        Show(o, false);
}

// Three cases return before `preLevel` is touched or are passed over: with guides switched off, or
// on a level that is not the newest, nothing at all happens; on the newest level without a guide,
// only `preLevel` is updated.
void Guide::OnStart() {
    if (!GameConfig::isActiveGuide) return;
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    // The newest level only (a developer run plays as the progress it was given).
    if (data.GetProgress() != user.curLevel) return;
    level = user.curLevel;
    if (guide::IsGuidedLevel(level)) {
        _Step = 0;
        const host::Camera* cam = host::Camera::Main();
        const GameSceneUIManager* ui = GameSceneUIManager::Instance();
        const float matchRate = ui && ui->matchRate > 0 ? ui->matchRate : 1.0f;
        // Brings pictures drawn at 0.01 world units per pixel to the board's size on this canvas.
        // With the camera factor at 0.01 and a match rate of 1 the scale is 1; a match rate of 2
        // halves it to 0.5. Without a camera it stays 1.
        scaleFactor = cam ? 0.01f / CanvasNodeScale(*cam) / matchRate : 1.0f;
        DebugUtils::Log(DebugType::Other, "guide matchRate " + std::to_string(matchRate));
        width = static_cast<float>(host::kCanvasWidth);
        height = static_cast<float>(host::kCanvasHeight);
        // Canvas units per screen pixel: a canvas 750 wide on a screen 1500 pixels wide gives 0.5.
        // OnGuide and the mask code multiply screen points by these rates.
        widthRate = cam ? width / static_cast<float>(cam->pixelWidth()) : 1.0f;
        heightRate = cam ? height / static_cast<float>(cam->pixelHeight()) : 1.0f;
        if (collider) collider->size = {width, height};
        Register();
    }
    // Not saved here: the next save takes it along.
    user.preLevel = user.level;
}

// The bus callbacks and the sequence reach back into this object, so both are ended before the
// base class takes its turn.
void Guide::OnDestroy() {
    _Step = 0;
    StopGuide();
    KillLoop();
    SceneSingleton::OnDestroy();
}

// PlayerCanPlay is left out on purpose of order: ActiveGuideListener adds it once GameStart
// arrives, so a PlayerCanPlay sent earlier starts no step.
void Guide::Register() {
    MessageDispatcher& bus = MessageDispatcher::Instance();
    bus.RegisterMessageHandler(MessageDispatcherType::PauseGuide, Bound(*this, "GuidePause", &Guide::PauseGuide));
    bus.RegisterMessageHandler(MessageDispatcherType::GameStart, Bound(*this, "GuideActive", &Guide::ActiveGuideListener));
    bus.RegisterMessageHandler(MessageDispatcherType::DoubleClickSuccess, Bound(*this, "GuidePause", &Guide::PauseGuide));
    bus.RegisterMessageHandler(MessageDispatcherType::SwitchElement, Bound(*this, "GuidePause", &Guide::PauseGuide));
}

// Functions cannot be compared, so these handlers carry an empty one and stand for the registered
// ones by owner and key. The keys must stay the same as in Register and ActiveGuideListener.
// GameStart is dropped too, so a stopped guide does not start listening again.
void Guide::StopGuide() {
    MessageDispatcher& bus = MessageDispatcher::Instance();
    const MessageHandler pause(this, "GuidePause", {});
    for (MessageDispatcherType id : {MessageDispatcherType::PauseGuide, MessageDispatcherType::DoubleClickSuccess,
                                     MessageDispatcherType::SwitchElement})
        bus.UnRegisterMessageHandler(id, pause);
    bus.UnRegisterMessageHandler(MessageDispatcherType::GameStart, MessageHandler(this, "GuideActive", {}));
    bus.UnRegisterMessageHandler(MessageDispatcherType::PlayerCanPlay, MessageHandler(this, "GuideStart", {}));
    listening_ = false;
}

void Guide::ActiveGuideListener(std::uint32_t, const std::any&) {
    // A second GameStart would otherwise register StartGuide again, and one PlayerCanPlay could
    // then advance two steps.
    if (listening_) return;
    listening_ = true;
    MessageDispatcher::Instance().RegisterMessageHandler(MessageDispatcherType::PlayerCanPlay,
                                                         Bound(*this, "GuideStart", &Guide::StartGuide));
}

// Takes the next step only when the level is unfinished, no step is showing and no piece is
// moving. A refused call leaves `_Step` as it was, so the same step is tried again at the next
// PlayerCanPlay.
void Guide::StartGuide(std::uint32_t id, const std::any& arg) {
    GameLogic* logic = GameLogic::Instance();
    if (!logic || logic->isFinish) return;
    if (id == static_cast<std::uint32_t>(MessageDispatcherType::PlayerCanPlay)) {
        // The message has to carry a bool that is true; false, or a payload of another type,
        // starts nothing.
        const bool* on = std::any_cast<bool>(&arg);
        if (!on || !*on) return;
    }
    if (logic->isGuiding) return;
    if (logic->currentBoard && logic->currentBoard->movingCount() != 0) return;
    logic->isGuiding = true;
    // Raised before the step runs, so from 0 the first step is number 1. It is not lowered if the
    // step then fails, as the guide stops in that case.
    ++_Step;
    RunStep(_Step);
}

// Chooses the step's form: level 1's closing tips, then the level's board script, then a tool or
// an obstacle, both of which have a first step only. Anything else ends the guide, so a tool level
// stops when step 2 is asked for.
void Guide::RunStep(int step) {
    // StartGuide has already set `isGuiding`. It has to be cleared when nothing is shown, because
    // no PauseGuide would follow to do it.
    auto stop = [this] {
        if (GameLogic* logic = GameLogic::Instance()) logic->isGuiding = false;
        StopGuide();
    };
    // Tested before the script is looked up, so on level 1 the third step is these tips whatever
    // the script's length.
    if (level == 1 && step == 3) return RunLevel1Tips();
    if (const std::vector<BoardStep>* steps = guide::BoardSteps(level); steps && step <= static_cast<int>(steps->size())) {
        // Steps count from 1 and the script from 0: step 1 reads entry 0, and a script of two
        // entries is used up after step 2.
        if (!RunBoardStep(step, (*steps)[static_cast<std::size_t>(step - 1)], level == 1)) stop();
        return;
    }
    if (step == 1) {
        if (const guide::ToolScript* tool = guide::ToolStep(level)) return RunToolStep(*tool);
        if (std::string path = guide::ObstacleTemplate(level); !path.empty()) return RunObstacleStep(path);
    }
    stop();
}

// Ends the step on show but not the guide: `_Step` and the PlayerCanPlay listener are kept, so
// play can go on to the next step. A finished swap, a successful double tap and the close button
// all lead here. The arguments are not read, which is why other methods may call it with an empty
// payload.
void Guide::PauseGuide(std::uint32_t, const std::any&) {
    if (GameLogic* logic = GameLogic::Instance()) {
        logic->isGuiding = false;
        logic->isCanDoubleActiveBomb = true;
    }
    KillLoop();
    Show(collider ? &collider->object() : nullptr, false);
    Show(TipArea, false);
    Show(hand, false);
    // Takes away the animation that RunObstacleStep puts under this root, so animations do not
    // pile up from step to step.
    if (SkillRoot && SkillRoot->ChildCount() > 0) host::Engine::Get().Destroy(*SkillRoot->Child(0));
    for (host::Object* o : {TargetTip, StepNumTip, standard, oneCell, flybomb, areabomb, colorbomb, vhbomb, dropTipGlove,
                            dropTipHammar, dropTipSpoon, szTip, flybomb2, twoCell, skillTip})
        Show(o, false);
}

// Goes through the bus instead of calling PauseGuide directly, so other listeners of the message
// hear of it too. It closes the guide only while Register's subscription stands.
void Guide::Pause() {
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PauseGuide);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("general_button", false, 1.0f);
}

// ---- Where things are.

host::Vec2 Guide::ScreenOf(host::Vec3 world) const {
    const host::Camera* cam = host::Camera::Main();
    // Without a main camera the world coordinates are passed on as they are, so callers still get
    // a point.
    if (!cam) return {world.x, world.y};
    const host::Vec3 s = cam->WorldToScreen(world);
    return {s.x, s.y};
}

host::Vec3 Guide::OnGuide(host::Vec3 world) const {
    const host::Vec2 s = ScreenOf(world);
    // Screen points count from the lower-left corner, while the guide's local space has its origin
    // in the middle. On a canvas 750 wide with a rate of 0.5, pixel 750 becomes 375 - 375 = 0, the
    // centre.
    const host::Vec3 local{s.x * widthRate - width / 2, s.y * heightRate - height / 2, 0};
    return object().TransformPoint(local);
}

// Goes clockwise from the lower-left corner and repeats it at the end, so the outline is closed.
// The points are screen pixels; ShowGuidMask turns them into canvas units.
std::vector<host::Vec2> Guide::CellOutline(host::Vec3 c) const {
    return {ScreenOf({c.x - halfX, c.y - halfy, 0}), ScreenOf({c.x - halfX, c.y + halfy, 0}),
            ScreenOf({c.x + halfX, c.y + halfy, 0}), ScreenOf({c.x + halfX, c.y - halfy, 0}),
            ScreenOf({c.x - halfX, c.y - halfy, 0})};
}

// Taking the least and greatest coordinates makes the order of the two cells irrelevant. With
// halves of 0.5, centres at x 0 and 1 give a box from -0.5 to 1.5. Given the same cell twice, it
// yields that cell's outline.
std::vector<host::Vec2> Guide::PairOutline(host::Vec3 a, host::Vec3 b) const {
    const float x0 = std::min(a.x, b.x) - halfX, x1 = std::max(a.x, b.x) + halfX;
    const float y0 = std::min(a.y, b.y) - halfy, y1 = std::max(a.y, b.y) + halfy;
    return {ScreenOf({x0, y0, 0}), ScreenOf({x0, y1, 0}), ScreenOf({x1, y1, 0}), ScreenOf({x1, y0, 0}),
            ScreenOf({x0, y0, 0})};
}

std::vector<host::Vec2> Guide::CrossOutline(host::Vec3 c) const {
    // From the lower neighbour's lower-left corner, round the plus clockwise.
    const float d = 2 * halfX, e = 2 * halfy;
    // With the centre at 0 and halves of 0.5, the four x values are -1.5, -0.5, 0.5 and 1.5: the
    // outer and inner edges of the plus, which reaches one whole cell each way.
    const float xl = c.x - halfX - d, xi = c.x - halfX, xo = c.x + halfX, xr = c.x + halfX + d;
    const float yb = c.y - halfy - e, yi = c.y - halfy, yo = c.y + halfy, yt = c.y + halfy + e;
    // Twelve corners, and a thirteenth point that repeats the first to close the outline.
    const host::Vec3 corners[] = {{xi, yb, 0}, {xi, yi, 0}, {xl, yi, 0}, {xl, yo, 0}, {xi, yo, 0}, {xi, yt, 0}, {xo, yt, 0},
                                  {xo, yo, 0}, {xr, yo, 0}, {xr, yi, 0}, {xo, yi, 0}, {xo, yb, 0}, {xi, yb, 0}};
    std::vector<host::Vec2> out;
    for (const host::Vec3& p : corners) out.push_back(ScreenOf(p));
    return out;
}

// The whole canvas as a closed outline, in canvas units already, unlike the cell outlines.
std::vector<host::Vec2> Guide::Ring() const { return {{0, 0}, {0, height}, {width, height}, {width, 0}, {0, 0}}; }

// ---- The mask.

void Guide::ShowGuidMask(const std::vector<GuideCell>& cells) {
    if (!collider) return;
    collider->object().SetActive(true);
    std::vector<host::Vec2> path;
    std::vector<GuideMask::Outline> holes;
    GameLogic* logic = GameLogic::Instance();
    Board* board = logic ? logic->currentBoard : nullptr;
    for (const GuideCell& c : cells) {
        if (!board) break;
        // Each cell adds its own closed square followed by the outer ring to the path, and the
        // square alone to the holes.
        const std::vector<host::Vec2> square =
            CellOutline(board->ToWorld(ProcessTool::GetPosition(*board, c.row, c.col)));
        path.insert(path.end(), square.begin(), square.end());
        const std::vector<host::Vec2> ring = Ring();
        path.insert(path.end(), ring.begin(), ring.end());
        holes.push_back(square);
    }
    if (path.empty()) path = Ring();
    auto scale = [this](host::Vec2& p) { p = {p.x * widthRate, p.y * heightRate}; };
    for (host::Vec2& p : path) scale(p);
    for (GuideMask::Outline& h : holes)
        for (host::Vec2& p : h) scale(p);
    collider->SetPath(std::move(path), std::move(holes));
}

// Masks the canvas except for one hole. An empty list leaves no hole, so the mask covers
// everything, which is what level 1's closing tips ask for.
void Guide::ShowGuidMask(std::vector<host::Vec2> points) {
    if (!collider) return;
    collider->object().SetActive(false);
    // Only the hole is scaled, from pixels to canvas units. The ring is appended afterwards
    // because it is in canvas units from the start.
    for (host::Vec2& p : points) p = {p.x * widthRate, p.y * heightRate};
    std::vector<GuideMask::Outline> holes;
    if (!points.empty()) holes.push_back(points);
    const std::vector<host::Vec2> ring = Ring();
    points.insert(points.end(), ring.begin(), ring.end());
    collider->SetPath(std::move(points), std::move(holes));
    collider->object().SetActive(true);
}

// True only if a guide exists, its mask is really showing and the mask covers the point. With no
// guide in the scene the answer is false.
bool Guide::MaskCoversBoardAt(host::Vec2 p) {
    const Guide* g = Instance();
    return g && g->collider && g->collider->object().activeInHierarchy() && g->collider->Covers(p);
}

// While a tool is being pointed out the mask gives up being a raycast target, and the message
// carries the tool's slot. Switching off restores the target and sends -1 for no slot, so a call
// with true needs one with false later.
void Guide::GuideDropSetting(int index, bool isActive) {
    if (collider) collider->raycastTarget = !isActive;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::DropGuide, isActive ? index : -1);
}

// ---- The tips.

host::SequencePtr Guide::NewLoop() {
    KillLoop();
    host::SequencePtr s;
    if (UpdateManager* loop = UpdateManager::Instance()) s = loop->GetSequence();
    else {
        s = host::MakeSequence();
        host::Engine::Get().tweens().Add(s);
    }
    s->Loop(-1);
    s->AliveWhile([alive = std::weak_ptr<host::AliveToken>(aliveToken())] { return !alive.expired(); });
    seq = s;
    return s;
}

void Guide::KillLoop() {
    if (seq) seq->Kill();
    seq.reset();
}

// Adds one press to the current loop: the hand appears while shrinking to 0.8 (0.3 s), glides to
// the target (1 s), then grows to 1.2 while fading (0.6 s), 1.9 s in all. It adds nothing without
// a hand or a sequence.
void Guide::AppendPress(host::Vec3 end) {
    if (!hand || !seq) return;
    auto fade = [this](float to, float time) -> host::TweenPtr {
        if (handImage) return host::TweenFadeImage(*handImage, to, time);
        return host::TweenScale(*hand, hand->localScale(), time);  // keeps the timing without an image
    };
    const host::Vec3 at = OnGuide(end);
    // A fade of no length makes the hand start unseen, also when the loop comes round again.
    seq->Append(fade(0, 0));
    seq->Append(host::TweenScale(*hand, {0.8f, 0.8f, 0.8f}, 0.3f)).Join(fade(1, 0.3f));
    seq->Append(host::TweenMove(*hand, {at.x, at.y, hand->position().z}, 1.0f));
    // The fade takes half as long as the growth, so the hand has vanished before it reaches full
    // size.
    seq->Append(host::TweenScale(*hand, {1.2f, 1.2f, 1.2f}, 0.6f)).Join(fade(0, 0.3f));
}

void Guide::ShowTipArea(int anchor, bool isLeft, const std::string& key) {
    if (!TipArea) return;
    // An index out of range or a missing anchor leaves the bubble where it last stood; the tip is
    // still shown.
    if (anchor >= 0 && anchor < static_cast<int>(TextAreaPos.size()))
        if (host::Object* at = TextAreaPos[static_cast<std::size_t>(anchor)]) TipArea->SetPosition(at->position());
    TipArea->SetActive(true);
    std::vector<LocalizationText*> labels;
    TipArea->GetAllInChildren(labels, true);
    for (LocalizationText* l : labels) l->SetKeyString(key);
    if (Role && (isLeft ? RoleLeftPos : RoleRightPos)) {
        Role->SetParent(isLeft ? RoleLeftPos : RoleRightPos, false);
        Role->SetLocalPosition({0, 0, 0});
        // The figure is mirrored on the right side by a negative x scale, so one picture serves
        // both sides.
        Role->SetLocalScale({isLeft ? 1.0f : -1.0f, 1, 1});
    }
    if (TipText && (isLeft ? TextLeftPos : TextRightPos)) {
        TipText->SetParent(isLeft ? TextLeftPos : TextRightPos, false);
        TipText->SetLocalPosition({0, 0, 0});
    }
}

void Guide::PlacePicture(host::Object* picture, host::Vec3 world, const std::vector<host::Vec2>&) {
    if (!picture) return;
    picture->SetActive(true);
    const host::Vec3 at = OnGuide(world);
    // Only x and y follow the board; the picture keeps its own depth.
    picture->SetPosition({at.x, at.y, picture->position().z});
    picture->SetLocalScale({scaleFactor, scaleFactor, scaleFactor});
}

// Shows a tip whose hand visits each end position in turn. With two ends, one round of the loop is
// two presses of 1.9 s each, 3.8 s. The bubble, picture and mask are set even when there is no
// hand.
void Guide::GeneralTip(host::Vec3 handStartPos, std::vector<host::Vec2> posList, const std::string& tipTextKey,
                       int textPosIndex, host::Object* tipArea, const std::vector<host::Vec3>& handEndPos, bool isLeft) {
    host::SequencePtr s = NewLoop();
    if (hand) {
        // A press leaves the hand at a scale other than 1, so the sequence's closing callback puts
        // it back. The hand is held through a reference that is checked first, as it may be gone
        // by then.
        s->Finally([h = hand->ref()] {
            if (host::Object* o = h.get()) o->SetLocalScale({1, 1, 1});
        });
        hand->SetActive(true);
        const host::Vec3 at = OnGuide(handStartPos);
        hand->SetPosition({at.x, at.y, hand->position().z});
    }
    ShowTipArea(textPosIndex, isLeft, tipTextKey);
    PlacePicture(tipArea, handStartPos, posList);
    ShowGuidMask(std::move(posList));
    if (!hand) return;
    const host::Vec3 start = OnGuide(handStartPos);
    for (const host::Vec3& end : handEndPos) {
        // The last press left the hand at its own target, so each one begins with an instant move
        // back to the start.
        s->Append(host::TweenMove(*hand, {start.x, start.y, hand->position().z}, 0));
        AppendPress(end);
    }
}

void Guide::DirectTip(host::Vec3 from, host::Vec3 to, const std::vector<host::Vec2>& hole, const std::string& key,
                      int anchor, host::Object* picture) {
    NewLoop();
    if (hand) hand->SetActive(true);
    ShowTipArea(anchor, true, key);
    PlacePicture(picture, from, hole);
    ShowGuidMask(hole);
    if (hand) {
        const host::Vec3 at = OnGuide(from);
        hand->SetPosition({at.x, at.y, hand->position().z});
    }
    AppendPress(to);
}

// ---- The steps.

bool Guide::CellWorld(int step, GuideCell c, host::Vec3& out) {
    GameLogic* logic = GameLogic::Instance();
    Board* board = logic ? logic->currentBoard : nullptr;
    const Cell* cell = board ? board->GetCell(c.row, c.col) : nullptr;
    if (!cell || cell->empty) {
        DebugUtils::ContentError("Levels/Level_" + std::to_string(level),
                                 "the guide's step " + std::to_string(step) + " names cell [" + std::to_string(c.row) +
                                     "," + std::to_string(c.col) + "], which the board does not have; the guide stops");
        return false;
    }
    out = board->ToWorld(ProcessTool::GetPosition(*board, c.row, c.col));
    return true;
}

// Only reports: if the cell holds no bomb where the script expects one, an event such as "12 - 2"
// (level 12, step 2) is recorded and the step goes on.
void Guide::CheckSpecial(int step, GuideCell c) {
    GameLogic* logic = GameLogic::Instance();
    const Cell* cell = logic && logic->currentBoard ? logic->currentBoard->GetCell(c.row, c.col) : nullptr;
    const Element* piece = cell ? cell->element() : nullptr;
    if (piece && piece->IsBomb()) return;
    const std::string what = std::to_string(level) + " - " + std::to_string(step);
    AnalyticsRecorder::Event("Guide_BombError", {{"Guide_BombError", what}});
}

std::vector<host::Vec2> Guide::HoleOf(const BoardStep& s, host::Vec3 from, const std::vector<host::Vec3>& to) const {
    switch (s.hole) {
    // A step without targets falls back to its own cell, and the pair outline then shrinks to that
    // one cell.
    case Hole::Pair: return PairOutline(from, to.empty() ? from : to.front());
    case Hole::Cross: return CrossOutline(from);
    case Hole::Cell: break;
    }
    return CellOutline(from);
}

// Looks a picture up by its setting name, not its path. An unknown name gives null, and the tip
// then simply has no picture.
host::Object* Guide::TipObject(const std::string& name) const {
    for (const Part& p : kParts)
        if (name == p.setting) return this->*p.field;
    return nullptr;
}

bool Guide::RunBoardStep(int step, const BoardStep& s, bool direct) {
    host::Vec3 from;
    // Every cell is resolved before anything is shown or changed, so a bad cell leaves the screen
    // as it was and RunStep can stop the guide.
    if (!CellWorld(step, s.from, from)) return false;
    std::vector<host::Vec3> to;
    for (const GuideCell& c : s.to) {
        host::Vec3 w;
        if (!CellWorld(step, c, w)) return false;
        to.push_back(w);
    }
    if (s.check) CheckSpecial(step, *s.check);
    if (s.noSecondTap)
        if (GameLogic* logic = GameLogic::Instance()) logic->isCanDoubleActiveBomb = false;
    host::Object* picture = TipObject(s.picture);
    if (picture && s.rotation) picture->SetLocalEulerAngles({0, 0, *s.rotation});
    const std::vector<host::Vec2> hole = HoleOf(s, from, to);
    // Level 1 takes the direct form, which uses the first target only; the others visit every
    // target. With no targets the hand presses the starting cell itself.
    if (direct) DirectTip(from, to.empty() ? from : to.front(), hole, TipKey(step), s.anchor, picture);
    else GeneralTip(from, hole, TipKey(step), s.anchor, picture, to.empty() ? std::vector<host::Vec3>{from} : to, s.left);
    return true;
}

void Guide::RunLevel1Tips() {
    Show(TargetTip, true);
    ShowGuidMask(std::vector<host::Vec2>{});
    ShowTipArea(guide::kLevel1TargetAnchor, false, TipKey(3));
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    const std::weak_ptr<host::AliveToken> alive = aliveToken();
    // Ends after more than the tip's seconds or at a press; then `then`.
    auto wait = [alive](std::function<void()> then) {
        // The time is added after the test, so the job ends on the first call that finds the count
        // above the limit, or on a call where the pointer has just gone down. If the guide is gone
        // it ends without running `then`.
        return MakeAction([alive, then, counted = 0.0f](float dt) mutable {
            if (alive.expired()) return true;
            if (!(counted > guide::kLevel1TipSeconds || host::Engine::Get().input().pointer.wentDown)) {
                counted += dt;
                return false;
            }
            then();
            return true;
        });
    };
    // Runs after the first wait, which also finishes when the guide has been destroyed, so the
    // token is tested again before `this` is used.
    auto second = [this, loop, wait, alive] {
        if (alive.expired()) return;
        loop->AddUpdateToManager(wait([this] { PauseGuide(static_cast<std::uint32_t>(MessageDispatcherType::PauseGuide), {}); }));
    };
    UpdatePtr first = wait([this] {
        Show(TargetTip, false);
        Show(StepNumTip, true);
        ShowGuidMask(std::vector<host::Vec2>{});
        ShowTipArea(guide::kLevel1MovesAnchor, false, TipKey(4));
    });
    // The second wait is queued when the first job leaves the list, so it counts from the next frame.
    static_cast<ActionUpdate&>(*first).finishAction = second;
    loop->AddUpdateToManager(first);
}

// Two stages under one step number: first the tool's button is pointed out, then, once that tool
// is selected, the board cells to use it on.
void Guide::RunToolStep(const guide::ToolScript& t) {
    host::Object* highlight = TipObject(t.highlight);
    host::Vec3 world{0, 0, 0};
    const host::Camera* cam = host::Camera::Main();
    // The button lies on the canvas while GeneralTip expects a world point, so its place is
    // converted first. If the button, canvas or camera is missing, the world origin is used.
    if (highlight && canvas && cam) world = cam->CanvasToWorld(canvas->ToCanvasPixels(*highlight));
    GuideDropSetting(t.slot, true);
    GeneralTip(world, CellOutline(world), TipKey(_Step), t.anchor, highlight, {world}, true);
    // The handler keeps this pointer after the method has returned, so the script has to outlive
    // the step.
    const guide::ToolScript* tool = &t;
    handler = MessageDispatcher::Instance().RegisterMessageHandler(
        MessageDispatcherType::SelectedDrop,
        MessageHandler(*this, "GuideSelectedDrop", [this, tool](std::uint32_t, const std::any& arg) {
            const DropType* type = std::any_cast<DropType>(&arg);
            // Selecting another tool leaves the button tip and the subscription in place, so the
            // guide goes on waiting for the right one.
            if (!type || *type != tool->type) return;
            Show(TipArea, false);
            Show(TipObject(tool->highlight), false);
            GuideDropSetting(tool->slot, false);
            const BoardStep& s = tool->cellTip;
            // The cell tip keeps the step's number: its text is the button tip's.
            host::Vec3 from;
            std::vector<host::Vec3> to;
            bool cells = CellWorld(_Step, s.from, from);
            for (const GuideCell& c : s.to) {
                host::Vec3 w;
                // After the first bad cell the `&&` skips further lookups, so one error is
                // reported and not one for each target.
                cells = cells && CellWorld(_Step, c, w);
                to.push_back(w);
            }
            MessageDispatcher::Instance().UnRegisterMessageHandler(MessageDispatcherType::SelectedDrop, handler);
            // RunStep returned long ago and cannot stop the guide from here, so both halves are
            // done by hand: PauseGuide clears `isGuiding` and the tips, StopGuide ends the
            // subscriptions.
            if (!cells) {
                PauseGuide(0, {});
                StopGuide();
                return;
            }
            host::Object* picture = TipObject(s.picture);
            if (picture && s.rotation) picture->SetLocalEulerAngles({0, 0, *s.rotation});
            GeneralTip(from, HoleOf(s, from, to), TipKey(_Step), s.anchor, picture,
                       to.empty() ? std::vector<host::Vec3>{from} : to, s.left);
        }));
}

// Shows a panel with an animation in place of a hand and a hole. The empty cell list masks the
// whole canvas, so the step is left through the panel's close button. If the template yields
// nothing, the panel and its text still appear.
void Guide::RunObstacleStep(const std::string& templatePath) {
    Show(hand, false);
    if (SkillRoot)
        if (host::Object* anim = host::Instantiate(templatePath, SkillRoot)) {
            anim->SetLocalScale({kTipScale, kTipScale, kTipScale});
            anim->SetLocalPosition({0, 0, 0});
        }
    ShowGuidMask(std::vector<GuideCell>{});
    Show(skillTip, true);
    // An obstacle has a single step, so the key always ends in 1: level 9 reads "guide_9_1".
    if (skillTipText) skillTipText->SetKeyString("guide_" + std::to_string(level) + "_" + std::to_string(1));
}

}  // namespace fh
