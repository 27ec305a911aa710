/*
 * Announces an unlocked booster. Show turns its argument into a DropType, picks picture and text
 * by it and writes the gift into the user record; the buttons and the back key only ask the dialog
 * manager to close. OnWake has to run first, because Show uses the text and image it finds.
 */
#include "level/ui/GetRewardDlg.h"

#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/lang/LocalizationText.h"
#include "host/components.h"
#include "host/templates.h"
#include "level/ui/BuyInGameDlg.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GetRewardDlg);

void GetRewardDlg::OnWake() {
    SceneSingleton::OnWake();
    host::Object& root = object();
    if (host::Object* o = root.Find("Panel/Info")) info = o->Get<LocalizationText>();
    if (host::Object* o = root.Find("Panel/Drop")) Drop = o->Get<host::UiImage>();
    if (!info || !Drop) DebugUtils::ContentError("Prefabs/Dialogs/GetRewardDlg", "no \"Panel/Info\" text or \"Panel/Drop\" image");
    for (const char* button : {"Panel/CloseButton", "Panel/CollectBtn"})
        OnClick(root.Find(button), *this, [this] { Close(true); });
}

void GetRewardDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    const DropType type = DropTypeArgument(obj);
    ShowBoosterPicture(type, Drop);
    const BoosterInfo* booster = BoosterInfoOf(type);
    // Without booster info the text and the stock stay as they are, and the table index below is
    // not reached; type 1 reads entry 0 there.
    if (!booster) return;
    if (info) info->SetKeyString(booster->giftKey);
    // The gift replaces the stock; the next save keeps it.
    *UserDataManager::Instance().GetService().BoosterCount(type) =
        GeneralConfig::ItemUnlockSendNumber[static_cast<std::size_t>(type) - 1];
}

void GetRewardDlg::PressEsc(std::uint32_t, const std::any&) { Close(false); }

// The flag is ignored, so the buttons and the back key close the dialog alike.
void GetRewardDlg::Close(bool) {
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(DialogType::GetRewardDlg, true, true);
}

}  // namespace fh
