#pragma once
namespace fh {
// The scenes; a member's name is the name of the scene file that is loaded.
enum class SceneType { GameScene = 0, LoadingScene = 1, CastleScene = 2, SwitchScene = 3, LogoScene = 4 };
const char* SceneName(SceneType t);
}  // namespace fh
