/*
 * Sells one kind of booster. Show turns its argument into a DropType and fills the panel from a
 * table row; the buy button then pays with coins, the video button with a watched video. Both ways
 * raise the count in the user data, save it and meet in FinishPurchase, which closes the dialog.
 * buyIndex and coinCostNumber are set by Show and read by the later steps, so Show has to run
 * before a button has anything to sell. ShowBoosterPicture also serves the pre-level dialog.
 */
#include "level/ui/BuyInGameDlg.h"

#include <array>
#include <vector>

#include "core/config/GeneralConfig.h"
#include "core/config/SpriteAsset.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/Timer.h"
#include "core/lang/LocalizationText.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "level/ui/GameSceneUIManager.h"
#include "platform/ads/AdsController.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/analytics/SdkManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BuyInGameDlg);

namespace {

// Rows stand in DropType order from 1, because BoosterInfoOf indexes by the kind's number less
// one: kind 4 reads row 3, the spoon. A moved row would show one booster and raise the count of
// another.
constexpr std::array<BoosterInfo, 6> kBoosters{{
    {"AreaBomb", "BuyInGameDlg_Bomb", "BuyInGameDlg_BombDetails", "TNT", "GetRewardDlg_BombDetails"},
    {"ColorBomb", "BuyInGameDlg_Crown", "BuyInGameDlg_CrownDetails", "Crown", "GetRewardDlg_CrownDetails"},
    {"DoubleBee", "BuyInGameDlg_DoubleBees", "BuyInGameDlg_DoubleBeesDetails", "Bee", "GetRewardDlg_DoubleBeesDetails"},
    {"Spoon", "BuyInGameDlg_Spoon", "BuyInGameDlg_SpoonDetails", "Spoon", "GetRewardDlg_SpoonDetails"},
    {"Hammer", "BuyInGameDlg_MagicMallet", "BuyInGameDlg_MagicMalletDetails", "Hammer", "GetRewardDlg_MagicMalletDetails"},
    {"Glove", "BuyInGameDlg_Glove", "BuyInGameDlg_GloveDetails", "Glove", "GetRewardDlg_GloveDetails"},
}};

constexpr const char* kTemplate = "Prefabs/Dialogs/BuyInGameDlg";

bool PreLevelBooster(DropType t) { return t == DropType::AreaBomb || t == DropType::ColorBomb || t == DropType::DoubleBee; }

// Needs no dialog object, so the timer in BtnCloseClicked can still run it once this dialog is off
// the screen. The empty argument asks for the pre-level dialog in its castle mode, not as a retry.
void AskPreLevelDialog() {
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
        dialogs->ShowDialog(DialogType::EnterGameDlg, {}, DialogType::None);
}

}  // namespace

const BoosterInfo* BoosterInfoOf(DropType type) {
    const int k = static_cast<int>(type);
    return k >= 1 && k <= 6 ? &kBoosters[static_cast<std::size_t>(k - 1)] : nullptr;
}

std::string BoosterPicturePath(DropType type) {
    const BoosterInfo* info = BoosterInfoOf(type);
    return info ? std::string("Textures/Elements2/") + info->picture : std::string();
}

// The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches the
// exact type only. An int is cast without a range check: 9 passes here and is turned away later by
// BoosterInfoOf.
DropType DropTypeArgument(const std::any& obj) {
    if (const DropType* t = std::any_cast<DropType>(&obj)) return *t;
    if (const int* k = std::any_cast<int>(&obj)) return static_cast<DropType>(*k);
    return DropType::None;
}

void ShowBoosterPicture(DropType type, host::UiImage* image) {
    const std::string path = BoosterPicturePath(type);
    if (!image || path.empty()) return;
    SpriteAsset::FromTemplate(path).value_or(SpriteAsset::FromPicture(path)).ApplyTo(*image);
}

void BuyInGameDlg::OnWake() {
    SceneSingleton::OnWake();
    host::Object& root = object();
    // A missing part is logged and stays null, so the stored pointers have to be tested before
    // use.
    auto find = [&root](const char* path) {
        host::Object* o = root.Find(path);
        if (!o) DebugUtils::ContentError(kTemplate, std::string("no \"") + path + "\"");
        return o;
    };
    auto text = [&find](const char* path) -> LocalizationText* {
        host::Object* o = find(path);
        return o ? o->Get<LocalizationText>() : nullptr;
    };
    titleText = text("Panel/Title");
    itemDescriptionText = text("Panel/Description");
    if (host::Object* o = find("Panel/Item")) itemImage = o->Get<host::UiImage>();
    if (host::Object* o = find("Panel/BuyBtn/Cost")) coinCost = o->Get<host::UiText>();
    effect1 = find("Panel/effect1");
    effect2 = find("Panel/effect2");
    OnClick(find("Panel/BuyBtn"), *this, [this] { BuyBtnCLick(); });
    // The template decides whether a video is offered.
    OnClick(root.Find("Panel/VideoBtn"), *this, [this] { WatchVideoBtnClick(); });
    OnClick(find("Panel/CloseButton"), *this, [this] { BtnCloseClicked(); });
}

void BuyInGameDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    ShopInfo.clear();
    object().SetActive(true);
    buyIndex = DropTypeArgument(obj);
    buyItemNumber = 3;
    if (const BoosterInfo* info = BoosterInfoOf(buyIndex)) {
        ShowBoosterPicture(buyIndex, itemImage);
        ShopInfo = info->picture;
        // Prices are indexed like the table, from kind 1 at index 0 to kind 6 at index 5.
        coinCostNumber = GeneralConfig::ItemBuyPrice[static_cast<std::size_t>(buyIndex) - 1];
        if (titleText) titleText->SetKeyString(info->titleKey);
        if (itemDescriptionText) itemDescriptionText->SetKeyString(info->detailsKey);
    }
    if (coinCost) coinCost->text = std::to_string(coinCostNumber);
    StartRoutine(AppearLater());
}

host::Routine BuyInGameDlg::AppearLater() {
    co_await host::NextFrame();
    FadeEffects(0.0f, kEffectAlpha, kEffectAppearTime);
    co_return;
}

// The start alpha is written to the material at once and the tween then runs to the target. Red,
// green and blue are read back from the material first, so the fade changes nothing but the alpha.
void BuyInGameDlg::FadeEffects(float from, float to, float seconds) {
    std::vector<host::Renderer*> renderers;
    for (host::Object* effect : {effect1, effect2})
        if (effect) effect->GetAllInChildren(renderers, true);
    for (host::Renderer* r : renderers) {
        host::Material* material = r->GetMaterial();
        if (!material || !material->HasColor(host::Material::kTintColor)) continue;
        host::Color c = material->GetColor(host::Material::kTintColor);
        c.a = from;
        material->SetColor(host::Material::kTintColor, c);
        c.a = to;
        host::TweenMaterialColor(*r, host::Material::kTintColor, c, seconds);
    }
}

// Having exactly the price is enough: at a price of 300, 300 coins buy and 299 open the coin shop.
// The shop path changes no coins or pieces, so the player can press again after topping up.
void BuyInGameDlg::BuyBtnCLick() {
    const BoosterInfo* info = BoosterInfoOf(buyIndex);
    if (!info) return;
    // Set again here because a rewarded video leaves it at 1.
    buyItemNumber = 3;
    UserDataManager& data = UserDataManager::Instance();
    UserData& d = data.GetService();
    if (d.coin < coinCostNumber) {
        const bool inCastle = host::Engine::Get().activeScene().name() == "CastleScene";
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance())
            dialogs->OpenShopDlg(inCastle ? "BuyInGameSceneBooster" : "BuyInEnterGamePlay", DialogType::None);
        return;
    }
    // Coins and pieces both change before the single save, so that save holds the payment together
    // with the goods.
    d.coin -= coinCostNumber;
    *d.BoosterCount(buyIndex) += buyItemNumber;
    data.Save();
    // The floating divisor keeps the fraction in the price per piece: 100 coins give 33.33, not
    // 33.
    AnalyticsRecorder::Buy(info->analytics, 3, coinCostNumber / 3.0);
    SdkManager::SendNoGoldLevelOnce();
    FinishPurchase();
}

void BuyInGameDlg::FinishPurchase() {
    if (PreLevelBooster(buyIndex)) {
        UserDataManager& data = UserDataManager::Instance();
        data.GetService().boosterPurchaseData[static_cast<std::size_t>(buyIndex) - 1] += 3;
        BtnCloseClicked();
        AskPreLevelDialog();
        return;
    }
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->ShowItem();
    BtnCloseClicked();
}

void BuyInGameDlg::WatchVideoBtnClick() {
    AdsController::ShowRewardVideoFor(*this, [this] { OnVideoRewarded(); });
}

void BuyInGameDlg::OnVideoRewarded() {
    if (!BoosterInfoOf(buyIndex)) return;
    buyItemNumber = 1;
    UserDataManager& data = UserDataManager::Instance();
    *data.GetService().BoosterCount(buyIndex) += buyItemNumber;
    data.Save();
    // The piece is already saved by now; only the closing steps wait for the end of the frame.
    StartRoutine(VideoPiece());
}

host::Routine BuyInGameDlg::VideoPiece() {
    co_await host::EndOfFrame();
    FinishPurchase();
    co_return;
}

void BuyInGameDlg::PressEsc(std::uint32_t, const std::any&) { BtnCloseClicked(); }

// The effects fade over the length of the closing transition. buyIndex must still hold the kind on
// sale, since it decides whether the pre-level dialog is asked for afterwards.
void BuyInGameDlg::BtnCloseClicked() {
    const float hiding = TransitionLength();
    FadeEffects(kEffectAlpha, 0.0f, hiding);
    if (buyIndex == DropType::AreaBomb || buyIndex == DropType::ColorBomb) {
        // On the dialog manager: this dialog is deactivated by its close before the wait is over.
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) Timer::Schedule(dialogs, hiding, AskPreLevelDialog);
    }
    Close(true);
}

void BuyInGameDlg::Close(bool) {
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::BuyInGameDlg, true, true);
}

}  // namespace fh
