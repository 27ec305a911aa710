#pragma once
// Installs the match-3 rules into the engine's entry points: the obstacle handlers, the specials'
// effects and pairings, the targets and the win, the end-of-level bombs, the hints and the skill
// book, and the render kinds whose playing changes game state. Done once at start-up and by every
// level controller; installing again is harmless.
namespace fh {

void InstallMatchRules();

// One per rule family, each in its own source file.
void InstallObstacleRules();
void InstallSpecialRules();
void InstallTargetRules();
void InstallEndOfLevelRules();
void InstallHintRules();

}  // namespace fh
