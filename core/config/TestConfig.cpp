/*
 * Restores the switches, which are shared static state, to the defaults their declarations carry;
 * a new switch or changed default must be entered in both places.
 */
#include "core/config/TestConfig.h"

namespace fh {

void TestConfig::ResetForTests() {
    active = false;
    startLevel = 37;
    levelPlus = true;
    scrollNum = 8888;
    startStage = 8;
    startTask = 1;
    cinemaMode = idleDirectorMode = roleMoveTest = false;
    isEnableDebug = false;
    isCommitBugToServer = true;
    isShowBugWindow = isAutoMatch = isEnableFrameAndMemoryInfo = false;
    noCoin = noLife = false;
    devStartLevel = 0;
    devEnterCastle = false;
    devBuild.reset();
}

}  // namespace fh
