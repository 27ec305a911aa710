#pragma once
// The base of the scene managers (level, castle, the authoring director). Its hooks are the
// behaviour's own: wake, start, enable, disable, application pause and quit. All are empty here but
// the disable hook, which hides the scene's interface; a subclass that overrides wake or disable
// calls these first.
#include <string>

#include "core/dialog/BaseUI.h"
#include "host/ref.h"

namespace fh {

class BaseSceneManager : public host::Behaviour {
public:
    // Template settings: "sceneUI" (the object with the scene's interface manager) and "roleNode"
    // (the object holding the scene's characters), as paths in the scene.
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnDisable() override;
    void OnDestroy() override;

    host::Ref<BaseUIManager> sceneUI;
    host::Ref<host::Object> roleNode;

    void HideUI();
    void HideRoles();

protected:
    // Makes this the scene manager of the running scene (SceneTransManager::currentSceneManager).
    void BecomeCurrentSceneManager();

private:
    std::string sceneUIPath_, roleNodePath_;
};

}  // namespace fh
