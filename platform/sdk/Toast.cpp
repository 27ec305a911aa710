/*
 * Keeps a single notice and paints it as a panel through an engine overlay pass. Showing a message
 * finds or creates the overlay component, while asking for or drawing the current one uses an
 * existing overlay and never creates it. Nothing clears a notice when its time is up: its age is
 * worked out from real time at each read.
 */
#include "platform/sdk/Toast.h"

#include "host/engine.h"
#include "host/ref.h"
#include "host/templates.h"

namespace fh {
HOST_REGISTER_BEHAVIOUR(Toast);
namespace {

// Holds the notice and draws it. Lives on a kept object so scene switches do not cut a notice short.
class ToastOverlay final : public host::Behaviour {
public:
    void OnWake() override {
        // The pass captures this object, so its id is kept and OnDestroy must remove it before the
        // object goes.
        pass_ = host::Engine::Get().AddOverlayPass([this](host::DrawList& list) { Draw(list); });
    }
    void OnDestroy() override { host::Engine::Get().RemoveOverlayPass(pass_); }

    void Show(const std::string& msg) {
        message_ = msg;
        shownAt_ = host::Time().realTime;
    }
    std::string Current() const {
        // The end is exclusive: a notice shown at 10.0 is still returned at 11.9 and gone at 12.0.
        // An empty message counts as none, so showing "" takes down the current notice.
        if (message_.empty() || host::Time().realTime - shownAt_ >= Toast::kShortSeconds) return {};
        return message_;
    }
    void Draw(host::DrawList& list) const {
        std::string msg = Current();
        if (msg.empty()) return;
        constexpr float kWidth = 600, kHeight = 84, kBottom = 160;
        host::DrawCommand panel;
        panel.kind = host::DrawKind::Rect;
        panel.rect = {(host::kCanvasWidth - kWidth) / 2, kBottom, kWidth, kHeight};
        panel.color = {0.30f, 0.30f, 0.32f, 0.92f};  // lighter than the default backdrop
        list.commands.push_back(panel);
        host::DrawCommand text;
        text.kind = host::DrawKind::Text;
        // Inset by 20 at the sides and 12 above and below, leaving 560 by 60 for the wrapped text.
        text.rect = {panel.rect.x + 20, panel.rect.y + 12, kWidth - 40, kHeight - 24};
        text.color = {1, 1, 1, 1};
        text.text = std::move(msg);
        text.fontSize = 30;
        text.align = host::TextAlign::Center;
        text.wrap = true;
        list.commands.push_back(std::move(text));
    }

private:
    std::string message_;
    double shownAt_ = 0;
    int pass_ = 0;
};

// The overlay of the running engine; dead once that engine has stopped.
host::Ref<ToastOverlay> g_overlay;

ToastOverlay* Overlay(bool create) {
    // With no engine running a message is dropped and Showing gives "".
    if (!host::Engine::Running()) return nullptr;
    if (!g_overlay && create) {
        host::Engine& e = host::Engine::Get();
        host::Object& o = e.CreateObject("[Toast]");
        e.KeepAcrossScenes(o);
        g_overlay = o.Add<ToastOverlay>().ref<ToastOverlay>();
    }
    return g_overlay.get();
}

}  // namespace

void Toast::ShowMessage(const std::string& msg) {
    if (ToastOverlay* o = Overlay(true)) o->Show(msg);
}

std::string Toast::Showing() {
    ToastOverlay* o = Overlay(false);
    return o ? o->Current() : std::string();
}

void Toast::DrawShowing(host::DrawList& list) {
    if (ToastOverlay* o = Overlay(false)) o->Draw(list);
}

}  // namespace fh
