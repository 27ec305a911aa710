/*
 * Turns elapsed time into lives in the save record. UpdateLife either ends expired unlimited time
 * or counts the recovery periods that have passed and hands them to AddUserLife, which clamps the
 * count, sets the clock, saves and refreshes the displays. lifeConsumeTime holds the start of the
 * running period, with -1 for a stopped clock.
 */
#include "meta/lives/LifeManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "castle/scene/CastleSceneUIManager.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/MessageDispatcher.h"
#include "meta/lives/GetLifeDlg.h"
#include "core/time/TimeHelper.h"
#include "host/engine.h"
#include "host/templates.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(LifeManager);

std::int64_t LifeManager::Now() { return TimeHelper::LocalSeconds(); }

void LifeManager::UpdateLifeData() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    // UpdateLife skips a stopped clock, so without this fill a save in that state would not
    // recover by itself.
    if (user.lifeConsumeTime != -1 || user.life >= GeneralConfig::LifeTotal) return;
    user.life = GeneralConfig::LifeTotal;
    data.Save();
}

void LifeManager::UpdateLife() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    if (user.unlimitedLife) {
        if (TimeHelper::SecondsLeft(user.unlimitedLifeStartTM, user.unlimitedLifeTM, Now()) > 0) return;
        // The flag and both times are cleared together before saving. Ordinary recovery is
        // considered again from the next frame.
        user.unlimitedLife = false;
        user.unlimitedLifeTM = -1;
        user.unlimitedLifeStartTM = -1;
        data.Save();
        RefreshCounters();
        return;
    }
    if (user.life >= GeneralConfig::LifeTotal || user.lifeConsumeTime == -1) return;
    // Held one above the bottom, so that its negation below cannot wrap.
    const std::int64_t remaining = std::max(TimeHelper::SecondsLeft(user.lifeConsumeTime, GeneralConfig::LifeRecoverTime, Now()),
                                            std::numeric_limits<std::int64_t>::min() + 1);
    // Zero or less means the period is over. With a recovery time of 1800 and -2000 remaining, the
    // count is 1 + 2000 / 1800 = 2, and the odd 200 seconds are lost.
    if (remaining > 0) return;
    // One for the period just ended and one for every whole period since; the rest is dropped.
    const std::int64_t count = 1 + (-remaining) / GeneralConfig::LifeRecoverTime;
    DebugUtils::Log(DebugType::Other, "recover num" + std::to_string(count));
    // The clock is left untouched here, so the time keeps adding up and is paid out once the level
    // scene is left.
    if (host::Engine::Get().activeScene().name() == LevelSceneName && user.life >= GeneralConfig::LifeTotal - 1) return;
    // Capped before the cast, since a long absence can give a count too large for int.
    AddUserLife(count > GeneralConfig::LifeTotal ? GeneralConfig::LifeTotal : static_cast<int>(count), true);
}

void LifeManager::AddUserLife(int lifeNumber, bool isRecoverConsumeTime, bool save) {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    // Counted in 64 bits: a count far above the cap still clamps to it.
    const std::int64_t lives = static_cast<std::int64_t>(user.life) + lifeNumber;
    if (lives < GeneralConfig::LifeTotal) {
        user.life = lives <= 0 ? 0 : static_cast<int>(lives);
        // Without the restart the clock keeps its old value. A caller taking lives from a full
        // count must ask for it, or the clock stays at -1 and nothing recovers.
        if (isRecoverConsumeTime) user.lifeConsumeTime = Now();
    } else {
        user.life = GeneralConfig::LifeTotal;
        user.lifeConsumeTime = -1;
        // Sent even if the count was already full, and before the save and the counter refresh, so
        // listeners run while the displays may still show the old number.
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::FullHeart);
    }
    if (save) data.Save();
    RefreshCounters();
}

void LifeManager::RefreshCounters() {
    if (CastleSceneUIManager* castle = CastleSceneUIManager::Instance()) castle->UpdateLifeNumberText();
    if (GetLifeDlg* lives = GetLifeDlg::Instance(); lives && lives->isOpenning) lives->ShowDetail();
}

}  // namespace fh
