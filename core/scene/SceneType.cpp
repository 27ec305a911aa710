/*
 * Maps scene enumerators to string literals, so callers have nothing to free.
 */
#include "core/scene/SceneType.h"
namespace fh {
const char* SceneName(SceneType t) {
    switch (t) {
        case SceneType::GameScene: return "GameScene";
        case SceneType::LoadingScene: return "LoadingScene";
        case SceneType::CastleScene: return "CastleScene";
        case SceneType::SwitchScene: return "SwitchScene";
        case SceneType::LogoScene: return "LogoScene";
    }
    // Reached by a number cast to SceneType that matches no enumerator.
    return "GameScene";
}
}  // namespace fh
