#include "platform/sdk/AndroidBackButtonHandler.h"

#include "host/engine.h"
#include "host/templates.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/sdk/Toast.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(AndroidBackButtonHandler);

void AndroidBackButtonHandler::OnFrame() {
    host::Engine& e = host::Engine::Get();
    if (!e.input().KeyUp(host::Key::Escape)) return;
    double now = e.clock().NowLocalSeconds() * 1000.0;
    if (now - lastTime < kSecondPressMs) {
        // The notice keeps its time, so later presses within the window also ask again.
        if (auto* sdk = SdkProxyController::Instance()) sdk->Exit(nullptr, nullptr);
        return;
    }
    Toast::ShowMessage("再按一次退出");
    lastTime = now;
}

}  // namespace fh
