#pragma once
// The style picker: the panel of the castle bar on which the player chooses one of an item's three
// styles. Clicking a style's icon previews it on the item, Confirm keeps it, Cancel reverts. A
// restyle of a built item is saved at once; a first build only records the choice on the item (the
// cutscene saves it when it ends) and tells the build step. The panel is inactive while closed.
//
// Template settings, paths below the panel: "imageArray" (the three icons), "bgImageArray" (the
// highlight behind each), "textArray" (the style labels, whose parents stay hidden), "iconButtons"
// (the buttons that pick style 0, 1, 2; the icons themselves when not given), "confirmButton",
// "cancelButton".
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"

namespace host {
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class ItemAnim;

class SelectItemUIManager : public BaseUI {
public:
    // A first build's choice is reported to analytics only while the player holds at most this.
    static constexpr int kAnalyticsMaxCoins = 4999999;

    host::Ref<ItemAnim> selectItem;
    std::vector<host::Ref<host::UiImage>> imageArray;
    std::vector<host::Ref<host::UiImage>> bgImageArray;
    std::vector<host::Ref<host::UiText>> textArray;
    int selectedSprite = 0;  // the style shown when the panel opened, then the confirmed one
    int selectedIndex = 0;   // the style of the last icon click

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    // Opens the panel on the item, highlighting and previewing the style it shows.
    void Show(ItemAnim& item);
    // Previews style `index` on the item, with the item's selection animation.
    void ImageClick(int index);
    void SelectFirstImage() { ImageClick(0); }
    void SelectSecondImage() { ImageClick(1); }
    void SelectThirdImage() { ImageClick(2); }
    void ConfirmBtnClick();
    void CancelBtnClick();
    // The item's three style icons into the panel's icons.
    void ShowImage();
    // Every label's parent hidden (whatever the index).
    void ShowText(int index);
    // The labels as the item's localized style names.
    void ShowAllText();

private:
    void Resolve();
    void Highlight(int index);

    bool resolved_ = false;
    std::vector<std::string> imagePaths_, bgPaths_, textPaths_, buttonPaths_;
    std::string confirmPath_, cancelPath_;
};

}  // namespace fh
