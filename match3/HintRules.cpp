// The hints' and the skill book's share of the rules: the skill meter's feed. The hint's stop and
// the book's side are changed by the render queue as it plays them.
#include "match3/MatchRules.h"
#include "match3/ProcessTool.h"
#include "match3/SkillManager.h"

namespace fh {

void InstallHintRules() { ProcessTool::rules().UpdateSkillPower = SkillManager::UpdateSkillPower; }

}  // namespace fh
