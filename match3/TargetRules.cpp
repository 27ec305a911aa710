#include "match3/MatchRules.h"

namespace fh {

// Placeholder until these rules land.
void InstallTargetRules() {}

}  // namespace fh
