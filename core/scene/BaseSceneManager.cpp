/*
 * Resolves a scene's interface manager and character node from configured paths, then offers
 * simple ways to hide them. Configure must run before OnWake, which turns the stored paths into
 * references. A path left empty is skipped silently, while one that finds nothing is reported and
 * leaves its reference null, so the hide methods test for null first.
 */
#include "core/scene/BaseSceneManager.h"

#include <nlohmann/json.hpp>

#include "core/debug/DebugUtils.h"
#include "core/scene/SceneTransManager.h"
#include "host/engine.h"
#include "host/templates.h"
#include "host/ui_settings.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BaseSceneManager);

void BaseSceneManager::Configure(const nlohmann::json& s) {
    sceneUIPath_ = host::SettingOr(s, "sceneUI", sceneUIPath_);
    roleNodePath_ = host::SettingOr(s, "roleNode", roleNodePath_);
}

void BaseSceneManager::OnWake() {
    auto& engine = host::Engine::Get();
    if (!sceneUIPath_.empty()) {
        host::Object* o = engine.Find(sceneUIPath_);
        BaseUIManager* ui = o ? o->Get<BaseUIManager>() : nullptr;
        if (ui)
            sceneUI = ui->ref<BaseUIManager>();
        else
            DebugUtils::ContentError(object().Path(), "no interface manager at \"" + sceneUIPath_ + "\"");
    }
    if (!roleNodePath_.empty()) {
        if (host::Object* o = engine.Find(roleNodePath_))
            roleNode = o->ref();
        else
            DebugUtils::ContentError(object().Path(), "no character node at \"" + roleNodePath_ + "\"");
    }
}

// Checks sceneUI before asking for its object, since the reference may never have been set.
void BaseSceneManager::OnDisable() {
    // An interface already on its way out with the scene needs no hiding.
    if (sceneUI && !sceneUI->object().DestroyPending()) HideUI();
}

void BaseSceneManager::OnDestroy() {
    // Clears the shared reference if it still names this object, so a successor that has already
    // made itself current stays registered.
    if (SceneTransManager::currentSceneManager.get() == this) SceneTransManager::currentSceneManager.reset();
}

void BaseSceneManager::BecomeCurrentSceneManager() { SceneTransManager::currentSceneManager = ref<BaseSceneManager>(); }

void BaseSceneManager::HideUI() {
    if (sceneUI) sceneUI->HideUI();
}

void BaseSceneManager::HideRoles() {
    if (roleNode) roleNode->SetActive(false);
}

}  // namespace fh
