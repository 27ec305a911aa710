#pragma once
// The immediate-mode layer of the window back-end: Dear ImGui on the 720x1280 canvas, fed from the
// window's events and drawn over the scene with SDL_RenderGeometry. Developer overlays draw into it
// from Behaviour::OnInterface. Only the SDL back-end makes one; headless runs never touch ImGui.
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct ImFont;
typedef union SDL_Event SDL_Event;

namespace host {

class ImGuiLayer final {
public:
    // The layer of the running window back-end, or null.
    static ImGuiLayer* Current();

    // Makes the ImGui context for this window and renderer; ok() is false when it could not.
    ImGuiLayer(SDL_Window* window, SDL_Renderer* renderer);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;
    bool ok() const { return ok_; }

    // Back-end, for each polled event: hands it to ImGui and answers true when the game must not
    // also see it (a press on an overlay window, the drag and release that follow it, the wheel
    // over a window, typing into an ImGui field).
    bool ProcessEvent(const SDL_Event& e);

    // Engine, in the draw phase: OnInterface calls go between these two.
    void NewFrame(float deltaTime);
    void EndFrame();

    // Back-end: draws the last finished frame's lists over what is on the renderer. Valid until the
    // next NewFrame, so a screenshot can draw the same frame again.
    void Draw();

    // A DejaVu Sans face of about `px` pixels for OnInterface. The first time a size is asked for it
    // is null (draw with the default face); it is added to the atlas before the next frame.
    static ImFont* Font(int px);

    // Is the canvas point (top-left origin, y down) over a window of the last finished frame?
    bool HitTest(float x, float y) const;

private:
    struct Box { float x0, y0, x1, y1; };
    void RebuildFontTexture();
    void AddPendingFonts();
    void RecordWindows();

    SDL_Renderer* renderer_;
    SDL_Texture* fontTexture_ = nullptr;
    bool ok_ = false;
    bool inFrame_ = false;
    bool frameReady_ = false;
    std::vector<Box> windows_;
    // Pointer that went down on a window: its drag and release stay with ImGui.
    bool mouseOwned_ = false;
    bool fingerOwned_ = false;
    long long ownedFinger_ = 0;
    float mouseX_ = -1, mouseY_ = -1;
    struct FontEntry { int px; ImFont* font; };
    std::vector<FontEntry> fonts_;
    std::vector<int> pendingFonts_;
};

}  // namespace host
