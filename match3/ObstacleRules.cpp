#include "match3/MatchRules.h"

namespace fh {

// Placeholder until these rules land.
void InstallObstacleRules() {}

}  // namespace fh
