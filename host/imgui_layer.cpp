/*
 * Feeds SDL events to Dear ImGui, lays its windows out on the canvas and replays the resulting
 * triangles through the SDL renderer. A frame runs NewFrame, the overlays' widget calls, EndFrame
 * and then Draw. EndFrame also records the window rectangles, and ProcessEvent tests presses
 * against them, so input follows the last finished layout. Font sizes requested during a frame
 * wait in a queue until the next NewFrame, because the atlas must not change while a frame is
 * using it.
 */
#include "host/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/draw_list.h"
#include "host/font_resolver.h"

namespace host {

namespace {

// Set only by a constructor that succeeded and cleared by that object's destructor, so non-null
// means a live ImGui context.
ImGuiLayer* g_current = nullptr;

// Font clamps to these bounds before its lookup, so requests for 2 and 6 share one face.
constexpr int kMinFontPx = 6;
constexpr int kMaxFontPx = 160;

// Messages longer than 511 characters are cut, since vsnprintf keeps the last byte of the buffer
// for the terminator.
void LogUnbalanced(void*, const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    std::cerr << "overlay: " << buf << "\n";
}

}  // namespace

ImGuiLayer* ImGuiLayer::Current() { return g_current; }

// An early return leaves ok_ false, which turns NewFrame, EndFrame, ProcessEvent, Draw and the
// destructor into no-ops.
ImGuiLayer::ImGuiLayer(SDL_Window* window, SDL_Renderer* renderer) : renderer_(renderer) {
    // ImGui has one current context; a second window in the same process goes without overlays.
    if (g_current || !window || !renderer) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window places are not kept between runs
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the game owns the cursor
    ImGui::StyleColorsDark();
    // ImGui falls back to the first font in the atlas, so this one serves text while a requested
    // size is pending or could not be loaded.
    io.Fonts->AddFontDefault();
    if (!ImGui_ImplSDL2_InitForSDLRenderer(window)) {
        std::cerr << "overlay: cannot start the interface layer; developer overlays are off\n";
        ImGui::DestroyContext();
        return;
    }
    ok_ = true;
    g_current = this;
    RebuildFontTexture();
}

// The context goes last because the calls before it still use it. The renderer is not owned and
// must still exist here, as the font texture belongs to it.
ImGuiLayer::~ImGuiLayer() {
    if (!ok_) return;
    if (g_current == this) g_current = nullptr;
    if (inFrame_) ImGui::EndFrame();
    ImGui_ImplSDL2_Shutdown();
    if (fontTexture_) SDL_DestroyTexture(fontTexture_);
    ImGui::DestroyContext();
}

// Adding a font can change the atlas dimensions, so the texture is replaced whole rather than
// updated in place.
void ImGuiLayer::RebuildFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (fontTexture_) SDL_DestroyTexture(fontTexture_);
    fontTexture_ = pixels ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
    if (!fontTexture_) {
        std::cerr << "overlay: cannot make the font texture: " << SDL_GetError() << "\n";
    } else {
        // The pitch is four bytes per pixel: a 512-pixel row takes 2048 bytes.
        SDL_UpdateTexture(fontTexture_, nullptr, pixels, w * 4);
        SDL_SetTextureBlendMode(fontTexture_, SDL_BLENDMODE_BLEND);
    }
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_));
    io.Fonts->ClearTexData();  // the texture has it now
}

// Null means either that the size is still queued or that its load failed; a failed size stays in
// fonts_ with a null font, so it is found here and not queued again.
ImFont* ImGuiLayer::Font(int px) {
    ImGuiLayer* layer = g_current;
    if (!layer) return nullptr;
    px = std::clamp(px, kMinFontPx, kMaxFontPx);
    for (const auto& f : layer->fonts_)
        if (f.px == px) return f.font;
    // Several overlays may ask for the same new size in one frame; it is queued once.
    if (std::find(layer->pendingFonts_.begin(), layer->pendingFonts_.end(), px) == layer->pendingFonts_.end())
        layer->pendingFonts_.push_back(px);
    return nullptr;
}

// Must run before ImGui::NewFrame, which locks the atlas until the frame ends.
void ImGuiLayer::AddPendingFonts() {
    if (pendingFonts_.empty()) return;
    std::error_code ec;
    // The error_code overload answers false on a file system error instead of throwing.
    bool haveFile = std::filesystem::exists(kLatinFontPath, ec);
    ImGuiIO& io = ImGui::GetIO();
    for (int px : pendingFonts_) {
        ImFont* font = nullptr;
        if (haveFile) {
            ImFontConfig cfg;
            // Drawn one to one on the canvas: no need for sub-pixel copies of every glyph.
            cfg.OversampleH = 1;
            cfg.OversampleV = 1;
            font = io.Fonts->AddFontFromFileTTF(kLatinFontPath, static_cast<float>(px), &cfg,
                                                io.Fonts->GetGlyphRangesCyrillic());
        }
        fonts_.push_back({px, font});  // a missing file is not asked for again
    }
    if (!haveFile) std::cerr << "overlay: " << kLatinFontPath << ": missing; overlays use the built-in face\n";
    pendingFonts_.clear();
    RebuildFontTexture();
}

// The order matters: the SDL back-end writes the window's size and its own time step into io, and
// the assignments after it replace them before ImGui::NewFrame reads them. A zero or negative
// deltaTime becomes 1/60 s, because ImGui requires a positive step.
void ImGuiLayer::NewFrame(float deltaTime) {
    if (!ok_ || inFrame_) return;
    AddPendingFonts();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Overlays live on the canvas, like everything else the game draws; the renderer's logical size
    // scales them with the window.
    io.DisplaySize = ImVec2(static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // The game's frame time, not the platform's counter.
    io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
    // ImGui marks a missing mouse position with -FLT_MAX, which does not fit the int conversion
    // below.
    if (io.MousePos.x > -FLT_MAX / 2 && io.MousePos.y > -FLT_MAX / 2) {
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer_, static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y), &lx, &ly);
        io.MousePos = ImVec2(lx, ly);
    }
    ImGui::NewFrame();
    inFrame_ = true;
    // ImGui::NewFrame invalidates the previous draw lists, so Draw does nothing until EndFrame
    // sets this again.
    frameReady_ = false;
}

void ImGuiLayer::EndFrame() {
    if (!inFrame_) return;
    // An overlay that threw between Begin and End leaves the stacks open; close them here.
    ImGui::ErrorCheckEndFrameRecover(&LogUnbalanced, nullptr);
    ImGui::Render();
    inFrame_ = false;
    frameReady_ = true;
    RecordWindows();
}

// ImGui keeps windows in its list after their overlay stops drawing them, hence the Active test.
// Windows that take no mouse input are left out so presses on them reach the game.
void ImGuiLayer::RecordWindows() {
    windows_.clear();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.Windows.Size; ++i) {
        const ImGuiWindow* w = g.Windows[i];
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        windows_.push_back({w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y});
    }
}

// Right and bottom edges are excluded: a box from 10 to 310 contains x = 10 but not 310.
bool ImGuiLayer::HitTest(float x, float y) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [x, y](const Box& b) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; });
}

bool ImGuiLayer::ProcessEvent(const SDL_Event& e) {
    if (!ok_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    // Mouse and finger positions arrive on the canvas already (the renderer's logical size).
    switch (e.type) {
        case SDL_MOUSEMOTION:
            mouseX_ = static_cast<float>(e.motion.x);
            mouseY_ = static_cast<float>(e.motion.y);
            // SDL can synthesise mouse events from touches; those are not claimed here, since the
            // finger cases decide who owns a touch.
            return e.motion.which != SDL_TOUCH_MOUSEID && mouseOwned_;
        case SDL_MOUSEBUTTONDOWN:
            mouseX_ = static_cast<float>(e.button.x);
            mouseY_ = static_cast<float>(e.button.y);
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            // Ownership is decided at the press, so a drag that began outside still reaches the
            // game when it crosses a window.
            if (HitTest(mouseX_, mouseY_)) mouseOwned_ = true;
            return mouseOwned_;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseOwned_) return false;
            mouseOwned_ = false;
            return true;
        case SDL_FINGERDOWN:
            // One finger is owned at a time; a second one goes to the game even when it lands on a
            // window.
            if (fingerOwned_) return false;
            // Finger coordinates are fractions of the canvas: x = 0.5 on a width of 720 is 360.
            if (HitTest(e.tfinger.x * kCanvasWidth, e.tfinger.y * kCanvasHeight)) {
                fingerOwned_ = true;
                ownedFinger_ = static_cast<long long>(e.tfinger.fingerId);
            }
            return fingerOwned_;
        case SDL_FINGERMOTION:
            return fingerOwned_ && ownedFinger_ == static_cast<long long>(e.tfinger.fingerId);
        case SDL_FINGERUP:
            if (!fingerOwned_ || ownedFinger_ != static_cast<long long>(e.tfinger.fingerId)) return false;
            fingerOwned_ = false;
            return true;
        // The wheel is judged by the mouse position remembered from the last motion or press.
        case SDL_MOUSEWHEEL: return HitTest(mouseX_, mouseY_);
        // Key releases always pass, so the game never keeps a key it saw go down.
        case SDL_KEYDOWN: return io.WantCaptureKeyboard;
        case SDL_TEXTINPUT: return io.WantTextInput;
        default: return false;
    }
}

void ImGuiLayer::Draw() {
    if (!ok_ || !frameReady_) return;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid || data->CmdListsCount == 0) return;
    const ImVec2 origin = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        const int vertexCount = list->VtxBuffer.Size;
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a callable function.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            float x0 = std::max(cmd.ClipRect.x - origin.x, 0.0f);
            float y0 = std::max(cmd.ClipRect.y - origin.y, 0.0f);
            float x1 = std::min(cmd.ClipRect.z - origin.x, static_cast<float>(kCanvasWidth));
            float y1 = std::min(cmd.ClipRect.w - origin.y, static_cast<float>(kCanvasHeight));
            if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
            // Rounds outwards so partly covered pixels stay visible: 10.5 to 20.2 gives a start of
            // 10 and a width of 11.
            SDL_Rect clip{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                          static_cast<int>(std::ceil(x1 - std::floor(x0))), static_cast<int>(std::ceil(y1 - std::floor(y0)))};
            SDL_RenderSetClipRect(renderer_, &clip);
            // The command's indices count from VtxOffset, so the vertex pointer moves forward and
            // the vertex count passed below shrinks by the same amount.
            const ImDrawVert* v = vertices + cmd.VtxOffset;
            // ImGui's packed colour is R, G, B, A in memory, which is SDL_Color's layout.
            SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.TextureId), &v->pos.x,
                                  static_cast<int>(sizeof(ImDrawVert)), reinterpret_cast<const SDL_Color*>(&v->col),
                                  static_cast<int>(sizeof(ImDrawVert)), &v->uv.x, static_cast<int>(sizeof(ImDrawVert)),
                                  vertexCount - static_cast<int>(cmd.VtxOffset), indices + cmd.IdxOffset,
                                  static_cast<int>(cmd.ElemCount), static_cast<int>(sizeof(ImDrawIdx)));
        }
    }
    // Clipping is switched off again, or later drawing would be cut to the last command's
    // rectangle.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace host
