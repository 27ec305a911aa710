#include "match3/MatchRules.h"

namespace fh {

// Placeholder until these rules land.
void InstallSpecialRules() {}

}  // namespace fh
