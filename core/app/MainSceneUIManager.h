#pragma once
// The title screen: Play lets the preloaded castle scene become active behind the fader.
#include <any>
#include <cstdint>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"

namespace fh {

class MainSceneUIManager final : public SceneSingleton<MainSceneUIManager, BaseUI> {
public:
    // Settings: "playButton", "cadpaButton", "connectButton" (paths below this object).
    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    void OnDestroy() override;

    void PlayBtnClick();
    void CADPABtnClick();
    void ConnectFaceBook();
    void PressEsc(std::uint32_t, const std::any&);
    void FacebookStatusChanged(std::uint32_t, const std::any&);

    host::Object* ConnectBtn = nullptr;
    host::Object* cadpaBtn = nullptr;
    host::Object* playBtn = nullptr;

private:
    std::string playPath_ = "PlayButton", cadpaPath_ = "CADPAButton", connectPath_ = "ConnectButton";
};

}  // namespace fh
