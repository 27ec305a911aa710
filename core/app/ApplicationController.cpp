#include "core/app/ApplicationController.h"

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/save/SaveWriter.h"
#include "core/time/TimeHelper.h"
#include "platform/notify/NotificationManagerCastle.h"

namespace fh {

void ApplicationController::ProcessApplicationPause(bool isPause) {
    DebugUtils::Log(DebugType::Other, "ProcessApplicationPause");
    if (isPause) {
        // The game may be gone after a pause: what was saved is on disk before it goes on.
        UserDataManager::Instance().Save();
        SaveWriter::Instance().Flush();
        if (GlobalVariables::ResumeFromDesktop) {
            DebugUtils::Log(DebugType::Other, "###MainScene pause");
            NotificationManagerCastle::RegisterNotifications();
        }
    } else if (GlobalVariables::ResumeFromDesktop) {
        NotificationManagerCastle::UnregisterAllNotifications();
    } else {
        GlobalVariables::ResumeFromDesktop = true;
    }
}

void ApplicationController::ProcessApplicationQuit() {
    DebugUtils::Log(DebugType::Other, "ProcessApplicationQuit");
    UserDataManager::Instance().GetService().LastQuitTime = TimeHelper::LocalTicks();
    UserDataManager::Instance().Save();
    SaveWriter::Instance().Flush();
    NotificationManagerCastle::RegisterNotifications();
}

void ApplicationController::ProcessFocusLost() {
    // A phone may end a game that lost the focus: nothing handed to the writer is left waiting.
    SaveWriter::Instance().Flush();
}

}  // namespace fh
