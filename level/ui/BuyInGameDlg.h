#pragma once
// The booster purchase dialog: three pieces of one booster for coins, or one for a video; a player
// short of coins is sent to the coin shop. Opened with a boxed DropType by the pre-level dialog
// (area bomb, colour bomb, double bee) and by the level's tool slots (spoon, hammer, glove).
#include <any>
#include <string>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"
#include "host/routine.h"
#include "match3/DropType.h"

namespace host {
class Object;
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class LocalizationText;

// One booster as both booster dialogs show it.
struct BoosterInfo {
    const char* picture;      // under "Textures/Elements2/"
    const char* titleKey;     // purchase title
    const char* detailsKey;   // purchase description
    const char* analytics;    // item name of the buy event
    const char* giftKey;      // unlock gift description
};
// Null outside DropType 1 to 6.
const BoosterInfo* BoosterInfoOf(DropType type);
// The booster's picture path; empty outside 1 to 6.
std::string BoosterPicturePath(DropType type);
// Puts the booster's picture (the sprite of its template) on an image.
void ShowBoosterPicture(DropType type, host::UiImage* image);
// A dialog argument as a booster kind: a boxed DropType or int; None for anything else.
DropType DropTypeArgument(const std::any& obj);

class BuyInGameDlg : public SceneSingleton<BuyInGameDlg, BaseDialog> {
public:
    static constexpr float kEffectAlpha = 0.5f;
    static constexpr float kEffectAppearTime = 3.0f;

    void OnWake() override;
    using BaseDialog::Close;
    using BaseDialog::Show;
    void Show(const std::any& obj) override;
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;

    void BuyBtnCLick();
    void WatchVideoBtnClick();
    void BtnCloseClicked();
    void Close(bool isAnim);
    // What the video gives once watched.
    void OnVideoRewarded();

    DropType buyIndex = DropType::None;
    int coinCostNumber = 0;
    int buyItemNumber = 3;
    std::string ShopInfo;

    LocalizationText* titleText = nullptr;
    LocalizationText* itemDescriptionText = nullptr;
    host::UiImage* itemImage = nullptr;
    host::UiText* coinCost = nullptr;
    host::Object* effect1 = nullptr;
    host::Object* effect2 = nullptr;

private:
    // Pieces bought: a pre-level booster counts as 3 bought and asks for the pre-level dialog back;
    // a tool redraws the level's tool slots.
    void FinishPurchase();
    // Every tinted renderer under the effects fades between the alphas over `seconds`.
    void FadeEffects(float from, float to, float seconds);
    host::Routine AppearLater();
    host::Routine VideoPiece();
};

}  // namespace fh
