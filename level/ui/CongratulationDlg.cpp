#include "level/ui/CongratulationDlg.h"

#include "core/data/UserDataManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/loop/IUpdate.h"
#include "core/loop/UpdateManager.h"
#include "level/controller/GameLogic.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/GetHaveElementAndCellTool.h"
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
        OfferSkip();
    });
}

void CongratulationDlg::OfferSkip() {
    // New players watch their first bonus phases to the end.
    if (UserDataManager::Instance().GetProgress() <= LastUnskippableLevel) return;
    const GameLogic* logic = GameLogic::Instance();
    if (!logic || !logic->currentBoard) return;
    const bool movesLeft = logic->levelData.move != logic->TotleMoveCount();
    if (GetHaveElementAndCellTool::GetBombCellList(*logic->currentBoard).empty() && !movesLeft) return;
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) return;
    auto elapsed = std::make_shared<float>(0.0f);
    loop->AddNormalUpdateToManager(MakeAction([elapsed](float dt) {
        *elapsed += dt;
        if (*elapsed <= SkipDelay) return false;
        if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->setIsCanSkipFinish(true);
        return true;
    }));
}

}  // namespace fh
