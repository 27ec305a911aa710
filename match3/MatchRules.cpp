/*
 * Runs the five rule families' installers in a fixed order, obstacles first.
 */
#include "match3/MatchRules.h"

namespace fh {

void InstallMatchRules() {
    InstallObstacleRules();
    InstallSpecialRules();
    InstallTargetRules();
    InstallEndOfLevelRules();
    InstallHintRules();
}

}  // namespace fh
