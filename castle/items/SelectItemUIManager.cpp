/*
 * Runs the style picker from opening to Confirm or Cancel. Show binds the panel to an item and
 * previews a style through ImageClick, which is also what the icon buttons call. selectedIndex
 * holds the latest preview and reaches the item's selectImage only on Confirm; Cancel shows the
 * saved style again instead. Both ways out hide the panel, clear the global item-change flag and
 * end the showing tutorial.
 */
#include "castle/items/SelectItemUIManager.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "castle/items/BuildManager.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/SceneRefs.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/lang/LanguageConfig.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/templates.h"
#include "host/ui_settings.h"
#include "platform/analytics/AnalyticsRecorder.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(SelectItemUIManager);

void SelectItemUIManager::Configure(const nlohmann::json& s) {
    const std::string where = object().Path();
    imagePaths_ = PathList(s, "imageArray", where);
    bgPaths_ = PathList(s, "bgImageArray", where);
    textPaths_ = PathList(s, "textArray", where);
    buttonPaths_ = PathList(s, "iconButtons", where);
    confirmPath_ = host::SettingOr(s, "confirmButton", confirmPath_);
    cancelPath_ = host::SettingOr(s, "cancelButton", cancelPath_);
}

// The panel is closed when the castle wakes, so its parts are found when it first opens.
void SelectItemUIManager::Resolve() {
    // Both Show and OnWake come through here; without this guard each button would get its click
    // handler twice, and one click would run it twice.
    if (resolved_) return;
    resolved_ = true;
    imageArray = SettingComponents<host::UiImage>(*this, "imageArray", imagePaths_, "UiImage");
    bgImageArray = SettingComponents<host::UiImage>(*this, "bgImageArray", bgPaths_, "UiImage");
    textArray = SettingComponents<host::UiText>(*this, "textArray", textPaths_, "UiText");
    // Without button paths the icons' own paths serve, so the icon objects must then be clickable
    // themselves.
    const std::vector<std::string>& buttons = buttonPaths_.empty() ? imagePaths_ : buttonPaths_;
    for (std::size_t i = 0; i < buttons.size() && i < 3; ++i) {
        // Copied into the handler by value, so each button keeps its own style number after the
        // loop has moved on.
        const int style = static_cast<int>(i);
        if (!OnClick(SettingObject(*this, "iconButtons", buttons[i]), *this, [this, style] { ImageClick(style); }) &&
            !buttons[i].empty())
            ReportBadSetting(*this, "iconButtons", "\"" + buttons[i] + "\" is no button");
    }
    if (!OnClick(SettingObject(*this, "confirmButton", confirmPath_), *this, [this] { ConfirmBtnClick(); }))
        ReportBadSetting(*this, "confirmButton", "no Confirm button");
    if (!OnClick(SettingObject(*this, "cancelButton", cancelPath_), *this, [this] { CancelBtnClick(); }))
        ReportBadSetting(*this, "cancelButton", "no Cancel button");
}

void SelectItemUIManager::OnWake() {
    BaseUI::OnWake();
    Resolve();
}

// An index that matches no entry, such as -1, switches every highlight off.
void SelectItemUIManager::Highlight(int index) {
    for (std::size_t k = 0; k < bgImageArray.size(); ++k)
        if (auto& bg = bgImageArray[k]) bg->object().SetActive(static_cast<int>(k) == index);
}

void SelectItemUIManager::Show(ItemAnim& item) {
    DebugUtils::PlatformLog(LogType::Log, "SelectItemUIManager Show");
    object().SetActive(true);
    // Needed before the icons are filled below; does nothing if activating the panel has already
    // woken it.
    Resolve();
    selectItem = item.ref<ItemAnim>();
    selectedSprite = item.selectImage;
    // Nothing previewed confirms the first style, not a choice made on another item.
    selectedIndex = 0;
    ShowImage();
    ShowText(item.selectImage);
    Highlight(item.selectImage);
    // The item's own style comes first, then its tempSelectIndex. With selectImage -1 and
    // tempSelectIndex 2, style 2 is previewed; with both -1 nothing is previewed or highlighted,
    // and Confirm would keep style 0.
    int idx = selectedSprite;
    if (idx == -1) idx = item.tempSelectIndex;
    if (idx == -1) return;
    ImageClick(idx);
}

void SelectItemUIManager::ImageClick(int index) {
    selectedIndex = index;
    // Only the item's display changes here; its selectImage keeps the old value until Confirm.
    if (selectItem) selectItem->SelectShowImage(index, false);
    ShowText(index);
    Highlight(index);
}

void SelectItemUIManager::ConfirmBtnClick() {
    ItemAnim* item = selectItem.get();
    // Written before the rest, because the save and the analytics event below read the choice from
    // the item.
    if (item) item->selectImage = selectedIndex;
    selectedSprite = selectedIndex;
    GlobalVariables::UnderChangeItemControl = false;
    if (item) {
        item->ShowImage(selectedSprite);
        auto& data = UserDataManager::Instance();
        // A saved style other than -1 means the item was built before, so the new choice is stored
        // and saved at once.
        if (item->SavedStyle() != -1) {
            data.AddUnlockItemInfo(item->roomID, item->itemID, item->selectImage);
            data.Save();
        } else if (data.GetCoin() <= kAnalyticsMaxCoins) {
            // A first build: the cutscene saves the choice when it ends.
            AnalyticsRecorder::Event("Build_" + std::to_string(item->roomID - 1) + "_" + std::to_string(item->itemID - 1) +
                                         "_ItemSelectIndex",
                                     {{"SelectIndex", std::to_string(item->selectImage)}});
        }
    }
    // Runs even when the item has gone, so the build step is not left waiting for a choice.
    if (auto* build = BuildManager::Instance()) build->SelectFinish();
    object().SetActive(false);
    // While a plot is still running the bar's buttons are not brought back from here.
    if (PlotManager::isPlotFinish)
        if (auto* bar = CastleSceneUIManager::Instance()) bar->ShowAllBtn();
    FinishShowingTutorial();
}

void SelectItemUIManager::CancelBtnClick() {
    // Goes back to the saved style rather than the one shown at opening; for an item with none
    // saved that is -1.
    if (ItemAnim* item = selectItem.get()) item->ShowImage(item->SavedStyle());
    object().SetActive(false);
    GlobalVariables::UnderChangeItemControl = false;
    if (auto* plot = PlotManager::Instance()) plot->CancelAllStep();
    FinishShowingTutorial();
    if (auto* bar = CastleSceneUIManager::Instance()) bar->SelectItemCancelBtnClick();
}

void SelectItemUIManager::ShowImage() {
    ItemAnim* item = selectItem.get();
    for (std::size_t k = 0; k < imageArray.size() && k < 3; ++k) {
        host::UiImage* icon = imageArray[k].get();
        if (!icon) continue;
        // An item with fewer than three icons leaves the remaining panel icons as they were.
        if (item && k < item->iconImageArray.size()) item->iconImageArray[k].ApplyTo(*icon);
    }
}

void SelectItemUIManager::ShowText(int) {
    for (auto& label : textArray)
        if (label && label->object().parent()) label->object().parent()->SetActive(false);
}

void SelectItemUIManager::ShowAllText() {
    ItemAnim* item = selectItem.get();
    auto* handler = PlotItemAniManager::Instance();
    if (!item || !handler) return;
    // The names arrive as one string of language keys separated by semicolons, matched to the
    // labels by position; labels beyond the last key keep their text.
    std::stringstream keys(handler->GetItemNameWithID(item->roomID - 1, item->itemID - 1));
    std::string key;
    for (std::size_t k = 0; k < textArray.size() && std::getline(keys, key, ';'); ++k)
        if (auto& label = textArray[k]) label->text = LanguageConfig::GetString(key);
}

}  // namespace fh
