#pragma once
// The unlock gift: shows the booster that has just unlocked and sets its stock to the gift (the
// stock is replaced, not increased). Saved with the next save of the record.
#include <any>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"

namespace host {
class UiImage;
}

namespace fh {

class LocalizationText;

class GetRewardDlg : public SceneSingleton<GetRewardDlg, BaseDialog> {
public:
    void OnWake() override;
    using BaseDialog::Close;
    using BaseDialog::Show;
    void Show(const std::any& obj) override;  // a boxed DropType
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    void Close(bool isAnim);

    LocalizationText* info = nullptr;
    host::UiImage* Drop = nullptr;
};

}  // namespace fh
