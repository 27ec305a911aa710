#include "level/ui/CongratulationDlg.h"

#include "core/dialog/DialogManagerTemp.h"
#include "core/events/Timer.h"
#include "host/components.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(CongratulationDlg);

void CongratulationDlg::OnWake() {
    BaseDialog::OnWake();
    if (host::Object* title = object().Find("Panel/Title"))
        if (auto* text = title->Get<host::UiText>()) text->text = Banner;
}

void CongratulationDlg::Show() {
    BaseDialog::Show();
    CloseLater();
}

void CongratulationDlg::Show(const std::any& obj) {
    BaseDialog::Show(obj);
    CloseLater();
}

void CongratulationDlg::CloseLater() {
    // Tied to the dialog: closed or covered before then, the wait is dropped.
    Timer::Schedule(this, ShowTime, [this] {
        if (!isOpenning) return;
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(type, true, true);
        else Close(true, true);
    });
}

}  // namespace fh
