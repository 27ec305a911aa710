#pragma once
// The purchase result: a success page with what was granted, or a failure page.
#include <optional>
#include <string>

#include "core/dialog/BaseUI.h"
#include "platform/ShopConfigData.h"

namespace fh {

class PurchaseSuccessDlg : public BaseDialog {
public:
    static constexpr const char* TitleSuccessKey = "PurchaseSuccessDlg_Congratulations";
    static constexpr const char* TitleFailKey = "PurchaseSuccessDlg_Canceled";
    static constexpr const char* FailTextKey = "PurchaseSuccessDlg_CanceledText";
    static constexpr const char* CoinsKey = "PurchaseSuccessDlg_Coins";
    static constexpr const char* LivesKey = "PurchaseSuccessDlg_Lives";
    static constexpr const char* PictureFolder = "Textures/Elements2/";
    static constexpr float BankSoundDelay = 0.5f;

    void OnWake() override;
    // Opened with the bought record after a success, with nothing after a failure.
    void Show(const std::any& obj) override;

    // What the page shows; kept for whoever reads the dialog (and the tests).
    bool success = false;
    std::string titleText;
    std::string bodyText;
    std::string picture;  // full resource path; empty when the picture is hidden
    bool pictureShown = false;

    // The picture of the purchase in progress, by the purchase flags (name only, no folder).
    static std::string PictureName();
    // "+1200 coins", a line of boosters ("2 x Bomb, 1 x Glove") and a line of unlimited-life minutes,
    // in the current language.
    static std::string GrantText(const ShopConfigData& record);

private:
    host::UiText* title_ = nullptr;
    host::UiText* body_ = nullptr;
    host::Object* pictureObject_ = nullptr;
};

}  // namespace fh
