#pragma once
// The reload scene: after the save record was replaced, it loads the castle again from scratch,
// with a bar and a loading hint.
#include <memory>
#include <string>

#include "core/lang/LocalizationText.h"
#include "host/ref.h"
#include "host/routine.h"
#include "host/ui_controls.h"

namespace host {
struct SceneLoad;
}

namespace fh {

class ReloadCastleScene : public host::Behaviour {
public:
    // Template settings: "loadingText" (an object with a LocalizationText) and "loadingBar" (an
    // object with a Slider), as paths in the scene.
    void Configure(const nlohmann::json& s) override;
    // Finds its bar and hint, sets the bar to 0.1 and a random hint, and starts the castle's load.
    void OnStart() override;

    host::Ref<LocalizationText> loadingText;
    host::Ref<host::Slider> loadingBar;
    std::shared_ptr<host::SceneLoad> asyncMainScene;
    int _resTotal = 26;
    int _resCount = 0;

private:
    void Bind();
    host::Routine LoadCastle();
    void SetBar(float value);
    std::string loadingTextPath_, loadingBarPath_;
};

}  // namespace fh
