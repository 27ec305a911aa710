/*
 * Fills the purchase result page from the global purchase flags and the record given to Show. Show
 * builds the texts and picture into public fields, then copies them to the widgets OnWake looked
 * up. The flags must still describe this purchase when Show runs, because PictureName reads them
 * and not the record.
 */
#include "meta/PurchaseSuccessDlg.h"

#include <cstdlib>

#include "core/audio/AudioManager.h"
#include "core/events/GlobalVariables.h"
#include "core/events/Timer.h"
#include "core/lang/LanguageConfig.h"
#include "host/components.h"
#include "host/templates.h"
#include "platform/purchase/Purchaser.h"
#include "platform/shop/ShopConfig.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(PurchaseSuccessDlg);

namespace {
// The boosters' names as the booster shop shows them, by goods id 1..6.
const char* const kGoodsNameKeys[] = {"BuyInGameDlg_Bomb",  "BuyInGameDlg_Crown",       "BuyInGameDlg_DoubleBees",
                                      "BuyInGameDlg_Spoon", "BuyInGameDlg_MagicMallet", "BuyInGameDlg_Glove"};
}  // namespace

void PurchaseSuccessDlg::OnWake() {
    BaseDialog::OnWake();
    // A missing node leaves its pointer null, and Show then skips that widget.
    if (host::Object* t = object().Find("Panel/Title")) title_ = t->Get<host::UiText>();
    if (host::Object* b = object().Find("Panel/Body")) body_ = b->Get<host::UiText>();
    pictureObject_ = object().Find("Panel/Picture");
}

std::string PurchaseSuccessDlg::PictureName() {
    // The order matters: ids 99 and 98 win over the bank flag, and the bank flag over both shop
    // tables.
    if (GlobalVariables::PurchasingID == 99) return "icon-daily1";
    if (GlobalVariables::PurchasingID == 98) return "icon-limit1";
    if (GlobalVariables::isBank) return "mao";
    const auto& list = GlobalVariables::isSale ? ShopConfig::saleConfig : ShopConfig::shopConfig;
    // Ids count from 1, so id 3 reads entry 2. An id outside the table gives an empty name, which
    // hides the picture.
    const int position = GlobalVariables::PurchasingID - 1;
    if (position < 0 || position >= static_cast<int>(list.size())) return "";
    return list[position].ImageName;
}

std::string PurchaseSuccessDlg::GrantText(const ShopConfigData& record) {
    std::string text;
    auto line = [&text](const std::string& l) {
        if (!text.empty()) text += "\n";
        text += l;
    };
    if (record.GoldNum > 0) line(LanguageConfig::GetFormatString(CoinsKey, {std::to_string(record.GoldNum)}));
    std::string boosters, lives;
    // Goods may come in any order, but the text stays coins, boosters, lives. A second entry with
    // id 7 replaces the first, and ids outside 1 to 7 are ignored.
    for (const auto& [id, count] : Purchaser::ParseGoods(record.Goods)) {
        if (id >= 1 && id <= 6) {
            boosters += (boosters.empty() ? "" : ", ") + std::to_string(count) + " x " +
                        LanguageConfig::GetString(kGoodsNameKeys[id - 1]);
        } else if (id == 7) {
            lives = LanguageConfig::GetFormatString(LivesKey, {std::to_string(count)});
        }
    }
    // Boosters share one wrapped line so a big bundle still fits under the picture.
    if (!boosters.empty()) line(boosters);
    if (!lives.empty()) line(lives);
    return text;
}

void PurchaseSuccessDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    success = GlobalVariables::PurchaseSuccess;
    // The pointer form of any_cast gives null for an empty or different payload instead of
    // throwing; a success then has an empty body.
    const ShopConfigData* record = std::any_cast<ShopConfigData>(&obj);
    if (success) {
        titleText = LanguageConfig::GetString(TitleSuccessKey);
        bodyText = record ? GrantText(*record) : "";
        if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect("coin_collect", false, 1.0f);
        if (GlobalVariables::isBank) {
            Timer::Schedule(this, BankSoundDelay, [] {
                if (auto* audio = AudioManager::Instance()) audio->PlayAudioEffect("KittyBankPurchase", false, 1.0f);
            });
        }
    } else {
        titleText = LanguageConfig::GetString(TitleFailKey);
        bodyText = LanguageConfig::GetString(FailTextKey);
    }
    const std::string name = PictureName();
    // Only a successful bank purchase hides its picture; a failed one still shows it.
    pictureShown = !(success && GlobalVariables::isBank) && !name.empty();
    picture = pictureShown ? PictureFolder + name : "";
    if (title_) title_->text = titleText;
    if (body_) body_->text = bodyText;
    if (pictureObject_) {
        pictureObject_->SetActive(pictureShown);
        if (auto* image = pictureObject_->Get<host::UiImage>()) {
            image->picture = picture;
            image->label = name;
        }
    }
}

}  // namespace fh
