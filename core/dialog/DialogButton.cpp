/*
 * Turns a click on a button inside a dialog into a request to the dialog manager, or into a log
 * line for actions other than "close".
 */
#include "core/dialog/DialogButton.h"

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(DialogButton);

void DialogButton::Configure(const nlohmann::json& s) { action = s.value("action", action); }

void DialogButton::OnWake() {
    OnClick(&object(), *this, [this] { Clicked(); });
}

void DialogButton::Clicked() {
    // Looked up at click time. Without an enclosing dialog or a manager the click does nothing.
    BaseDialog* dialog = object().GetInParent<BaseDialog>();
    auto* manager = DialogManagerTemp::Instance();
    if (!dialog || !manager) return;
    if (action == "close") {
        manager->CloseDialog(dialog->type, true, true);
        return;
    }
    // The dialog's own behaviour handles its other buttons once it is built.
    DebugUtils::Log(DebugType::UI, std::string(DialogTypeName(dialog->type)) + ": " + action);
}

}  // namespace fh
