/*
 * Builds and restyles a wall whose children are groups of panels: each panel's picture comes from
 * its group's list, where slot 0 is the default look and slot n + 1 is style n. PlayEffect opens
 * the build step, waits for FinishBuild, puts the default pictures back and then lays one effect
 * per panel, group by group. Effects report through FinishOneAni, which works on
 * animFinishCondition and raises isAnimFinish. When all have played, the copies are destroyed, the
 * picked style is painted and the cutscene's handler is told.
 */
#include "castle/items/ItemChangeWallPaper.h"


#include <nlohmann/json.hpp>

#include "castle/items/RestyleEffect.h"
#include "castle/items/WallPaperEffectChange.h"
#include "castle/scene/SceneRefs.h"
#include "core/debug/DebugUtils.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemChangeWallPaper);

namespace {

void ReportBuild() {
    if (auto* handler = PlotItemAniManager::Instance()) handler->FinishStep();
}

std::vector<ChangeWallSpriteArray> ReadGroups(const nlohmann::json& s, const char* key, const std::string& where) {
    std::vector<ChangeWallSpriteArray> out;
    auto it = s.find(key);
    if (it == s.end() || it->is_null()) return out;
    if (!it->is_array()) {
        DebugUtils::ContentError(where, std::string(key) + ": a list is expected");
        return out;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& e = (*it)[i];
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        if (!e.is_object()) DebugUtils::ContentError(where, at + ": a record with \"changeSprite\" is expected");
        // A bad entry still adds an empty group, so group i in the list stays child i of the wall.
        out.push_back({e.is_object() ? PictureList(e, "changeSprite", where + ": " + at) : std::vector<SpriteAsset>{}});
    }
    return out;
}

// The active sprites at and below `o`, leaving out the effects laid on them.
void Panels(const host::Object& o, std::vector<host::Sprite*>& out) {
    // An object left out takes its whole subtree with it, so sprites inside an effect are not
    // painted as wall.
    if (!o.activeSelf() || o.Get<WallPaperEffectChange>()) return;
    if (auto* s = o.Get<host::Sprite>()) out.push_back(s);
    for (const auto& c : o.children()) Panels(*c, out);
}

}  // namespace

void ItemChangeWallPaper::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    const std::string where = object().Path();
    effectArray = PathList(s, "effectArray", where);
    changeSpriteArray = ReadGroups(s, "changeSpriteArray", where);
    changeSpriteArray1 = ReadGroups(s, "changeSpriteArray1", where);
    positionOffsetArray.clear();
    if (auto it = s.find("positionOffsetArray"); it != s.end() && it->is_array())
        for (const auto& e : *it) positionOffsetArray.push_back(host::JsonVec3(nlohmann::json{{"at", e}}, "at", {}));
    singleEffectWaitTime = host::SettingOr(s, "singleEffectWaitTime", singleEffectWaitTime);
    isLinkShow = host::SettingOr(s, "isLinkShow", isLinkShow);
    isFlip = host::SettingOr(s, "isFlip", isFlip);
    delayTime = host::SettingOr(s, "delayTime", delayTime);
}

void ItemChangeWallPaper::ResolveWall() {
    if (wallResolved_) return;
    wallResolved_ = true;
    effectTemplates_.clear();
    for (std::size_t i = 0; i < effectArray.size(); ++i)
        effectTemplates_.push_back(SettingTemplate(*this, "effectArray[" + std::to_string(i) + "]", effectArray[i]));
    // One entry per group, and every panel on a holder of its group, or its effect cannot find the wall.
    const std::size_t groups = object().ChildCount();
    // A wrong count is only reported; the lookups by group check their index, so a short list
    // leaves the last groups without a picture, effect or offset.
    auto count = [&](const char* member, std::size_t n) {
        if (n != groups)
            ReportBadSetting(*this, member, std::to_string(n) + " entries for " + std::to_string(groups) + " groups");
    };
    count("effectArray", effectArray.size());
    count("changeSpriteArray", changeSpriteArray.size());
    count("positionOffsetArray", positionOffsetArray.size());
    if (!changeSpriteArray1.empty()) count("changeSpriteArray1", changeSpriteArray1.size());
    for (std::size_t g = 0; g < groups; ++g)
        for (host::Sprite* s : GroupSprites(g))
            if (s->object().parent() != object().Child(g))
                ReportBadSetting(*this, "children", "the panel " + s->object().Path() +
                                                        " is not on a holder of its group: its effect would not find the wall");
}

void ItemChangeWallPaper::OnWake() {
    ItemAnim::OnWake();
    // Has to follow the base OnWake, which sets Build; Select makes HasStyles true even when the
    // wall has no imageArray.
    buileType = BuildType::Select;
    ResolveWall();
}

void ItemChangeWallPaper::DealItemUnlock() {
    ResolveWall();
    selectImage = SavedStyle();
    // An unbuilt wall is left as the template made it, since nothing is painted for -1.
    if (selectImage != -1) ShowImage(selectImage);
}

std::vector<host::Sprite*> ItemChangeWallPaper::GroupSprites(std::size_t group) const {
    std::vector<host::Sprite*> out;
    if (host::Object* c = object().Child(group)) Panels(*c, out);
    return out;
}

const SpriteAsset* ItemChangeWallPaper::GroupPicture(std::size_t group, int slot) const {
    if (group >= changeSpriteArray.size() || slot < 0) return nullptr;
    const auto& pictures = changeSpriteArray[group].changeSprite;
    return static_cast<std::size_t>(slot) < pictures.size() ? &pictures[static_cast<std::size_t>(slot)] : nullptr;
}

void ItemChangeWallPaper::KillPulses() {
    for (auto& t : selectShowTweener)
        if (t) t->Kill(false);
    selectShowTweener.clear();
}

void ItemChangeWallPaper::PaintGroups(int slot, bool keepColours) {
    for (std::size_t g = 0; g < object().ChildCount(); ++g) {
        const SpriteAsset* picture = GroupPicture(g, slot);
        for (host::Sprite* s : GroupSprites(g)) {
            // Read before ApplyTo, so keepColours restores the tint the panel had, whatever the
            // picture brings. A panel with no picture for the slot keeps its old one, but still
            // turns white when keepColours is off.
            const host::Color colour = s->color;
            if (picture) picture->ApplyTo(*s);
            s->color = keepColours ? colour : host::Color::White();
        }
    }
}

void ItemChangeWallPaper::ShowImage(int index) {
    // Running pulses go first, or they would keep writing over the white set next.
    KillPulses();
    // Style 2 paints slot 3, and -1 paints slot 0, the default look, with hideObject back on.
    PaintGroups(index + 1, false);
    DealHideObject(index != -1);
}

// selectImage is written with each preview, so the last style shown is the one EffectRoutine
// paints at the end. The panels are painted white before the tweens start, which makes white the
// bright end of the pulse; the pulses loop without end until KillPulses.
void ItemChangeWallPaper::SelectShowImage(int index, bool) {
    selectImage = index;
    KillPulses();
    PaintGroups(index + 1, false);
    const host::Color shade{kPulseShade, kPulseShade, kPulseShade, 1};
    for (std::size_t g = 0; g < object().ChildCount(); ++g)
        for (host::Sprite* s : GroupSprites(g)) {
            host::TweenPtr pulse = host::TweenColorSprite(*s, shade, kPulseTime);
            pulse->Loop(-1, host::LoopMode::Yoyo);
            selectShowTweener.push_back(std::move(pulse));
        }
    DealHideObject(true);
}

void ItemChangeWallPaper::FinishBuild() { isBuildFinish = true; }

void ItemChangeWallPaper::FinishOneAni() {
    if (MarkFirstOpen(animFinishCondition)) isAnimFinish = true;
}

bool ItemChangeWallPaper::AllPlayed() const { return NoneOpen(animFinishCondition); }

void ItemChangeWallPaper::PlayEffect(float roleAnimWaitEffectTime) {
    // Lowered before the build step opens; without a build step no confirm would come, so the flag
    // goes up at once and BuildRoutine does not wait.
    isBuildFinish = false;
    if (!StartBuildStep()) isBuildFinish = true;
    StartRoutine(BuildRoutine(roleAnimWaitEffectTime));
}

host::Routine ItemChangeWallPaper::BuildRoutine(float delay) {
    while (!isBuildFinish) co_await host::NextFrame();
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    // The defaults back until the closing; colours and pulses are the picker's business.
    PaintGroups(0, true);
    DealHideObject(false);
    co_await host::Seconds(delay);
    StartRoutine(EffectRoutine());
    co_return;
}

host::Routine ItemChangeWallPaper::EffectRoutine() {
    ShowImage(-1);
    bool reportedNoScript = false;
    for (std::size_t i = 0; i < object().ChildCount(); ++i) {
        isAnimFinish = false;
        const std::vector<host::Sprite*> panels = GroupSprites(i);
        std::vector<host::Ref<host::Sprite>> refs;
        for (auto* s : panels) refs.push_back(s->ref<host::Sprite>());
        const auto effect = i < effectTemplates_.size() ? effectTemplates_[i] : nullptr;
        const host::Vec3 offset = i < positionOffsetArray.size() ? positionOffsetArray[i] : host::Vec3{};
        for (const auto& panel : refs) {
            if (!panel) continue;
            // The open entry is added before the effect starts, since the branch without a script
            // calls FinishOneAni in the same step and needs an entry to close.
            animFinishCondition.push_back(false);
            isAnimFinish = false;  // an effect that has not played yet
            host::Object* copy = effect ? host::InstantiateJson(*effect, &panel->object(), effectArray[i]) : nullptr;
            if (copy) {
                copy->SetLocalPosition(offset);
                creatEffectArray.push_back(copy->ref());
            }
            if (auto* script = copy ? copy->Get<WallPaperEffectChange>() : nullptr) {
                // The effect gets an order two above its panel's, so 12 for a panel at 10, and the
                // index of its group.
                script->Enter(object(), panel->sortingOrder + 2, static_cast<int>(i));
            } else {
                if (!reportedNoScript)
                    ReportBadSetting(*this, "effectArray[" + std::to_string(i) + "]",
                                     "no effect with a WallPaperEffectChange to lay: its panels count as played");
                reportedNoScript = true;
                FinishOneAni();
            }
            // Spaces the panels out, the last one included: three panels with a wait of 0.2 s take
            // 0.6 s before the group's own wait begins.
            co_await host::Seconds(singleEffectWaitTime);
        }
        // A group with no panel counts as played, so a wait on it ends.
        if (refs.empty() && AllPlayed()) isAnimFinish = true;
        // Linked, a group starts only after the one before it has finished; otherwise delayTime
        // passes and its effects may still run when the next group begins, which is why the
        // routine waits once more after the loop.
        if (isLinkShow) {
            while (!isAnimFinish) co_await host::NextFrame();
        } else {
            co_await host::Seconds(delayTime);
        }
    }
    if (AllPlayed()) isAnimFinish = true;  // a wall that laid nothing closes at once
    while (!isAnimFinish) co_await host::NextFrame();
    auto& engine = host::Engine::Get();
    for (auto& e : creatEffectArray)
        if (e && !e->DestroyPending()) engine.Destroy(*e);
    // Painted before the report, so the cutscene goes on with the wall already in its new style.
    ShowImage(selectImage);
    ReportBuild();
    co_return;
}

}  // namespace fh
