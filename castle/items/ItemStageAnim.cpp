/*
 * Builds an item in up to three stages, each with its own image made of child pieces, laying one
 * effect copy over each piece. Stage n uses image n + 1 of imageArray, while selectImage,
 * templates_ and positionOffset are counted by the stage itself. PlayStageEffect checks the stage
 * with WhyNot and then starts StageBuild, which relies on that check when it reads images and
 * templates. The first piece's copy reports through isAnimFinish, which WaitForChangeImage waits
 * on before it ends the build part.
 */
#include "castle/items/ItemStageAnim.h"

#include <nlohmann/json.hpp>

#include "castle/items/ChangeTexture.h"
#include "castle/items/ItemSelectVariant.h"
#include "castle/scene/SceneRefs.h"
#include "core/data/UserDataManager.h"
#include "cutscene/PlotManager.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(ItemStageAnim);

void ItemStageAnim::Configure(const nlohmann::json& s) {
    ItemAnim::Configure(s);
    const std::string where = object().Path();
    effectObjArray1 = PathList(s, "effectObjArray1", where);
    effectObjArray2 = PathList(s, "effectObjArray2", where);
    effectObjArray3 = PathList(s, "effectObjArray3", where);
    positionOffset.clear();
    const auto it = s.find("positionOffset");
    if (it == s.end() || it->is_null()) return;
    if (!it->is_array()) {
        ReportBadSetting(*this, "positionOffset", "not a list of {\"offset\": [...]}");
        return;
    }
    // A stage entry that is not an object still adds one, so later offsets stay with their own
    // stage.
    for (const auto& stage : *it)
        positionOffset.push_back({Vec3List(stage.is_object() ? stage.value("offset", nlohmann::json()) : nlohmann::json(),
                                           "positionOffset.offset", where)});
}

void ItemStageAnim::OnWake() {
    ItemAnim::OnWake();
    templates_.clear();
    for (const auto* list : {&effectObjArray1, &effectObjArray2, &effectObjArray3}) {
        // One list per stage is added even when it stays empty, so templates_[1] belongs to stage
        // 1 in any case.
        templates_.emplace_back();
        for (std::size_t k = 0; k < list->size(); ++k)
            templates_.back().push_back(SettingTemplate(*this, "effectObjArray[" + std::to_string(k) + "]", (*list)[k]));
    }
}

void ItemStageAnim::DealItemUnlock() {
    Resolve();
    selectImage = SavedStyle();
    // A saved 0 shows image 1 and a saved 2 shows image 3; with -1 no image is switched here.
    if (selectImage != -1) ShowImage(selectImage + 1);
}

void ItemStageAnim::ShowImage(int index) {
    if (originalImage) originalImage->SetActive(false);
    for (auto& image : imageArray)
        if (image) image->SetActive(false);
    if (index >= 0 && index < static_cast<int>(imageArray.size()) && imageArray[static_cast<std::size_t>(index)])
        imageArray[static_cast<std::size_t>(index)]->SetActive(true);
    else
        ReportBadSetting(*this, "imageArray", "no image " + std::to_string(index));
}

const std::shared_ptr<const nlohmann::json>& ItemStageAnim::Template(int stage, int piece, std::string& path) const {
    // The result is returned by reference, so the empty one needs to outlive the call.
    static const std::shared_ptr<const nlohmann::json> none;
    if (stage < 0 || stage >= static_cast<int>(templates_.size())) return none;
    // Stage 0 has a second template for piece 1: pieces 0, 1, 2 take entries 0, 1, 0. Other stages
    // use entry 0 throughout.
    const std::size_t entry = stage == 0 && piece == 1 ? 1 : 0;
    const auto& list = templates_[static_cast<std::size_t>(stage)];
    if (entry >= list.size()) return none;
    const auto& paths = stage == 0 ? effectObjArray1 : stage == 1 ? effectObjArray2 : effectObjArray3;
    path = paths[entry];
    return list[entry];
}

// Whether a template's own object carries that script.
static bool Carries(const nlohmann::json& node, const char* type) {
    const auto it = node.find("components");
    if (it == node.end() || !it->is_array()) return false;
    for (const auto& c : *it)
        if (c.is_object() && c.value("type", "") == type) return true;
    return false;
}

// Returns an empty string when the stage can be built, else the first reason it cannot.
std::string ItemStageAnim::WhyNot(int stage) const {
    const int image = stage + 1;
    if (stage < 0 || stage > 2 || image >= static_cast<int>(imageArray.size()) || !imageArray[static_cast<std::size_t>(image)])
        return "no image for stage " + std::to_string(stage);
    const host::Object& look = *imageArray[static_cast<std::size_t>(image)];
    if (look.children().empty()) return "the image of stage " + std::to_string(stage) + " has no pieces";
    std::string path;
    for (int j = 0; j < static_cast<int>(look.children().size()); ++j) {
        const auto& t = Template(stage, j, path);
        if (!t) return "no effect template for piece " + std::to_string(j) + " of stage " + std::to_string(stage);
        // Only the first piece is asked to report, so the others may lack a ChangeTexture.
        if (j == 0 && !Carries(*t, "ChangeTexture"))
            return "the effect template of stage " + std::to_string(stage) + "'s first piece has no ChangeTexture";
    }
    return "";
}

void ItemStageAnim::PlayStageEffect(int stage, float roleAnimWaitEffectTime) {
    // A chapter file is outside input: a stage the item cannot build ends the build part at once.
    if (const std::string why = WhyNot(stage); !why.empty()) {
        ReportBadSetting(*this, "PlayStageEffect", why + "; the build ends at once");
        ReportItemBuild();
        return;
    }
    StartRoutine(StageBuild(stage, roleAnimWaitEffectTime));
}

host::Routine ItemStageAnim::StageBuild(int stage, float delay) {
    if (auto* plot = PlotManager::Instance()) plot->PlotInsertRoleAction();
    co_await host::Seconds(delay);
    // Cleared before any copy enters, so the report of an earlier stage cannot end this one at
    // once.
    isAnimFinish = false;
    selectImage = stage;
    ActiveSelectObject(stage + 1);
    host::Object& look = *imageArray[static_cast<std::size_t>(stage + 1)];
    std::vector<host::Ref<host::Object>> pieces;
    // The copies are created below look too, so the pieces are listed beforehand; walking the live
    // children would take in the copies as well.
    for (const auto& c : look.children()) pieces.push_back(c->ref());
    const auto* offsets = static_cast<std::size_t>(stage) < positionOffset.size() ? &positionOffset[static_cast<std::size_t>(stage)].offset
                                                                                  : nullptr;
    for (std::size_t j = 0; j < pieces.size(); ++j) {
        if (!pieces[j]) continue;
        std::string path;
        host::Object* copy = host::InstantiateJson(*Template(stage, static_cast<int>(j), path), &look, path);
        if (!copy) continue;
        const host::Vec3 offset = offsets && j < offsets->size() ? (*offsets)[j] : host::Vec3{};
        // A piece is hidden once its copy exists; if the copy fails, the piece stays visible.
        pieces[j]->SetActive(false);
        copy->SetLocalPosition(pieces[j]->localPosition() + offset);
        if (auto* change = copy->Get<ChangeTexture>()) change->Enter(object(), j == 0);
    }
    StartRoutine(WaitForChangeImage());
    co_return;
}

host::Routine ItemStageAnim::WaitForChangeImage() {
    while (!isAnimFinish) co_await host::NextFrame();
    ReportItemBuild();
    co_return;
}

}  // namespace fh
