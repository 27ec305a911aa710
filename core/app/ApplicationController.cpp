#include "core/app/ApplicationController.h"

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/time/TimeHelper.h"
#include "platform/notify/NotificationManagerCastle.h"

namespace fh {

void ApplicationController::ProcessApplicationPause(bool isPause) {
    DebugUtils::Log(DebugType::Other, "ProcessApplicationPause");
    if (isPause) {
        UserDataManager::Instance().Save();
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
    NotificationManagerCastle::RegisterNotifications();
}

}  // namespace fh
