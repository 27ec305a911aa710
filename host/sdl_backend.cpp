// The window back-end: SDL2 with a 720x1280 portrait canvas scaled to the window (letterboxed),
// pictures through SDL2_image, text through SDL2_ttf. Without a display it draws into SDL's
// offscreen driver, so screenshots work on a build machine.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/backend.h"
#include "host/font_resolver.h"
#include "host/imgui_layer.h"
#include "host/resources.h"

namespace host {

namespace {

constexpr int kWindowWidth = 450;
constexpr int kWindowHeight = 800;
constexpr float kOutlineWidth = 2.0f;
// Bounds of the caches: text and shape textures are many and small, fonts few.
constexpr std::size_t kMaxCachedTextures = 512;
constexpr std::size_t kMaxCachedPixels = 16u * 1024u * 1024u;
// A shape bigger than this on a side is drawn as triangles each frame rather than kept.
constexpr int kMaxShapeSide = 2048;
constexpr std::size_t kMaxFonts = 64;
constexpr int kMaxFontPixels = 400;

Uint8 ToByte(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Canvas rectangles are lower-left origin, y up; SDL's are top-left, y down.
SDL_FRect ToSdlRect(const Rect& r) { return {r.x, kCanvasHeight - (r.y + r.h), r.w, r.h}; }
SDL_FPoint ToSdlPoint(Vec2 p) { return {p.x, kCanvasHeight - p.y}; }

// Where a command's shape lies on the canvas: its centre, where its local x and y unit steps go,
// and its half sizes along them. A rectangle turns counter-clockwise about its centre; a quad (a
// sprite seen at an angle) is a parallelogram spanned by its corners.
struct Frame {
    float cx = 0, cy = 0;
    Vec2 ex{1, 0}, ey{0, 1};
    float hw = 0, hh = 0;
};

Frame FrameOf(const DrawCommand& cmd) {
    Frame f;
    if (!cmd.quad) {
        const Rect& r = cmd.rect;
        float a = cmd.rotationDeg * kDegToRad, cs = std::cos(a), sn = std::sin(a);
        f.cx = r.x + r.w / 2;
        f.cy = r.y + r.h / 2;
        f.ex = {cs, sn};
        f.ey = {-sn, cs};
        f.hw = r.w / 2;
        f.hh = r.h / 2;
        return f;
    }
    const auto& c = cmd.corners;
    Vec2 across = c[1] - c[0], upward = c[3] - c[0];
    f.cx = (c[0].x + c[2].x) / 2;
    f.cy = (c[0].y + c[2].y) / 2;
    f.hw = across.Length() / 2;
    f.hh = upward.Length() / 2;
    if (f.hw > 0) f.ex = across * (0.5f / f.hw);
    if (f.hh > 0) f.ey = upward * (0.5f / f.hh);
    return f;
}

Vec2 Place(const Frame& f, Vec2 p) { return {f.cx + p.x * f.ex.x + p.y * f.ey.x, f.cy + p.x * f.ex.y + p.y * f.ey.y}; }

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A convex outline around the shape's centre (y up, counter-clockwise), shrunk by `inset`.
std::vector<Vec2> ShapeOutline(PlaceholderShape shape, float hw, float hh, float inset) {
    std::vector<Vec2> pts;
    constexpr float kPi = 3.14159265358979323846f;
    switch (shape) {
        case PlaceholderShape::Box: {
            float x = std::max(hw - inset, 0.0f), y = std::max(hh - inset, 0.0f);
            pts = {{x, -y}, {x, y}, {-x, y}, {-x, -y}};
            break;
        }
        case PlaceholderShape::RoundBox: {
            float r = std::min(hw, hh) * 0.3f;
            float ri = std::max(r - inset, 0.0f);
            float cx = std::max(hw - r, 0.0f), cy = std::max(hh - r, 0.0f);
            const Vec2 centres[4] = {{cx, cy}, {-cx, cy}, {-cx, -cy}, {cx, -cy}};
            constexpr int kSteps = 8;
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i <= kSteps; ++i) {
                    float a = (static_cast<float>(c) + static_cast<float>(i) / kSteps) * kPi / 2;
                    pts.push_back({centres[c].x + std::cos(a) * ri, centres[c].y + std::sin(a) * ri});
                }
            break;
        }
        case PlaceholderShape::Circle: {
            float rx = std::max(hw - inset, 0.0f), ry = std::max(hh - inset, 0.0f);
            constexpr int kSteps = 64;
            for (int i = 0; i < kSteps; ++i) {
                float a = static_cast<float>(i) * 2 * kPi / kSteps;
                pts.push_back({std::cos(a) * rx, std::sin(a) * ry});
            }
            break;
        }
        case PlaceholderShape::Diamond: {
            // Shrinking about the centre moves every edge in by the same distance.
            float d = hw * hh / std::sqrt(hw * hw + hh * hh);
            float s = d > inset ? (d - inset) / d : 0.0f;
            pts = {{hw * s, 0}, {0, hh * s}, {-hw * s, 0}, {0, -hh * s}};
            break;
        }
    }
    return pts;
}

// The short label a placeholder shows when content gives none: the end of the picture's path.
std::string ShortLabel(const std::string& picture) {
    auto slash = picture.find_last_of('/');
    std::string last = slash == std::string::npos ? picture : picture.substr(slash + 1);
    auto cps = DecodeUtf8(last);
    std::string out;
    for (std::size_t i = 0; i < cps.size() && i < 6; ++i) out += EncodeUtf8(cps[i]);
    return out.empty() ? "?" : out;
}

Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;  // the phone's back key
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return Key::None;
    }
}

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;  // output pixels
};

// Rendered text or placeholder shapes by everything that shapes them, least recently used first out.
// Text textures are white; colour and fade come from the texture's colour and alpha modulation, so
// fades do not re-render.
class TextureCache final {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache() { Clear(); }

    const CachedTexture* Find(const std::string& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it->second);
        return &it->second->second;
    }
    const CachedTexture* Put(const std::string& key, CachedTexture t) {
        entries_.emplace_front(key, t);
        index_[key] = entries_.begin();
        pixels_ += static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h);
        while (entries_.size() > 1 && (entries_.size() > kMaxCachedTextures || pixels_ > kMaxCachedPixels)) {
            auto& back = entries_.back();
            pixels_ -= static_cast<std::size_t>(back.second.w) * static_cast<std::size_t>(back.second.h);
            SDL_DestroyTexture(back.second.texture);
            index_.erase(back.first);
            entries_.pop_back();
        }
        return &entries_.front().second;
    }
    void Clear() {
        for (auto& e : entries_) SDL_DestroyTexture(e.second.texture);
        entries_.clear();
        index_.clear();
        pixels_ = 0;
    }

private:
    using Entry = std::pair<std::string, CachedTexture>;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t pixels_ = 0;
};

struct TextRequest {
    const std::string* text;
    const std::string* font;
    float fontSize;
    TextAlign align;
    bool wrap;
    Rect rect;          // canvas
    float rotationDeg;
    Color color;
};

class SdlBackend final : public Backend {
public:
    SdlBackend() = default;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    ~SdlBackend() override;

    bool Init(const std::string& title, bool offscreen);

    void PollInput(InputState& input) override;
    void Present(const DrawList& list) override;
    bool SaveScreenshot(const std::string& path) override;
    double RealSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void WaitForFrame(double seconds) override;
    bool IsHeadless() const override { return false; }

private:
    void DrawFrame(const DrawList& list);
    void Draw(const DrawCommand& cmd);
    void DrawRect(const DrawCommand& cmd);
    void DrawPicture(const DrawCommand& cmd, SDL_Texture* texture);
    void DrawPlaceholder(const DrawCommand& cmd);
    void DrawText(const TextRequest& req);
    void FillConvex(const std::vector<SDL_FPoint>& pts, SDL_Color c);
    void FillRects(const SDL_FRect* rects, int count, SDL_Color c);
    void FillRing(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner, SDL_Color c);
    void DrawPictureQuad(const DrawCommand& cmd, SDL_Texture* texture);
    // A picture whose texture offset or scale is set: one piece per repeat of the texture it shows.
    void DrawRepeated(const DrawCommand& cmd, SDL_Texture* texture);
    // The picture stretched over a quadrilateral (canvas corners: lower-left first, counter-clockwise).
    void TexturedQuad(SDL_Texture* texture, const std::array<Vec2, 4>& corners, SDL_Color c, bool flipX);
    // The texture's part u0..u1 (left to right) by vLow..vHigh (its v at the quad's lower and upper edge).
    void TexturedQuad(SDL_Texture* texture, const std::array<Vec2, 4>& corners, SDL_Color c, float u0, float u1,
                      float vLow, float vHigh);
    // The texture of a text request, with its colour and the output scale; null when nothing shows.
    const CachedTexture* RenderedText(const TextRequest& req, SDL_Color& c, float& scale);
    void DrawTextOn(const TextRequest& req, const Frame& frame);
    std::vector<SDL_FPoint> ToSdlPoints(const std::vector<Vec2>& local, const Frame& frame) const;
    SDL_Texture* Picture(const std::string& name);
    TTF_Font* Font(const std::string& path, int px);
    const CachedTexture* TextFor(const std::string& text, const std::string& font, int px, int wrapPx,
                               TextAlign align);
    SDL_Surface* LayoutText(const std::string& text, const std::string& font, int px, int wrapPx,
                            TextAlign align);
    void CheckContentRoot();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool videoStarted_ = false;
    bool ttfStarted_ = false;
    int maxTextureSide_ = 8192;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double lastFrameEnd_ = 0;

    DrawList last_;  // the last presented frame, drawn again for a screenshot
    bool presented_ = false;

    std::string contentRoot_;
    std::unordered_map<std::string, SDL_Texture*> pictures_;  // null: missing (looked up once)
    std::unordered_map<std::string, TTF_Font*> fonts_;        // "path#px"; null: cannot be opened
    std::set<std::string> fontErrorsLogged_;
    TextureCache texts_;
    // Placeholder shapes kept as textures: triangles cost the software renderer far more per pixel
    // than a copy. A shape gets its texture the second time it is drawn alike, in this frame or the
    // one before, so one whose size animates every frame is drawn as triangles, not re-rendered
    // into a texture each time.
    TextureCache shapes_;
    std::unordered_set<std::string> shapesSeen_, shapesSeenBefore_;
    const CachedTexture* ShapeTexture(PlaceholderShape shape, float hw, float hh, float outline, float scale,
                                      SDL_Color fill, SDL_Color edge);

    std::optional<SDL_FingerID> finger_;  // the touch that acts as the pointer
    std::unordered_map<SDL_FingerID, int> fingers_;  // SDL's finger ids to the game's small ones
    int FingerIdFor(SDL_FingerID sdl, const InputState& in);
    std::unique_ptr<ImGuiLayer> ui_;      // developer overlays, drawn over the frame
};

bool SdlBackend::Init(const std::string& title, bool offscreen) {
    videoStarted_ = true;
    if (const char* driver = SDL_GetCurrentVideoDriver())
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) offscreen = true;

    // Linear filtering for scaled pictures and the canvas; set before any texture exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Offscreen, the window is the canvas, so a screenshot is the canvas pixel for pixel.
    Uint32 flags = offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    int w = offscreen ? kCanvasWidth : kWindowWidth, h = offscreen ? kCanvasHeight : kWindowHeight;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        std::cerr << "window: cannot create the window: " << SDL_GetError() << "\n";
        return false;
    }
    if (!offscreen) {
        SDL_SetWindowMinimumSize(window_, kCanvasWidth / 8, kCanvasHeight / 8);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_)
            std::cerr << "window: no accelerated renderer (" << SDL_GetError() << "); drawing in software\n";
    }
    // Offscreen, SDL would put the software frame in a GL texture (loading a whole GL stack);
    // a plain memory framebuffer is all a screenshot needs.
    if (offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (offscreen) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);  // decided once per video start
    if (!renderer_) {
        std::cerr << "window: cannot create a renderer: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        int side = std::min(info.max_texture_width > 0 ? info.max_texture_width : 8192,
                            info.max_texture_height > 0 ? info.max_texture_height : 8192);
        maxTextureSide_ = std::min(side, 8192);
    }
    SDL_RenderSetLogicalSize(renderer_, kCanvasWidth, kCanvasHeight);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // IMG_Quit is not counted like TTF_Quit; PNG loading works without IMG_Init in any case,
    // so it is started here and never stopped.
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() == 0) ttfStarted_ = true;
    else std::cerr << "text: cannot start the font library: " << TTF_GetError() << "; drawing without text\n";
    SDL_StartTextInput();
    contentRoot_ = Resources::Root();
    ui_ = std::make_unique<ImGuiLayer>(window_, renderer_);
    if (!ui_->ok()) ui_.reset();
    return true;
}

SdlBackend::~SdlBackend() {
    ui_.reset();  // its texture belongs to the renderer
    texts_.Clear();
    shapes_.Clear();
    for (auto& [name, tex] : pictures_)
        if (tex) SDL_DestroyTexture(tex);
    pictures_.clear();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
    if (videoStarted_) SDL_StopTextInput();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- input ----

// The lowest id no finger holds, counting those lifted in this frame (still listed in `touches`).
int SdlBackend::FingerIdFor(SDL_FingerID sdl, const InputState& in) {
    if (auto it = fingers_.find(sdl); it != fingers_.end()) return it->second;
    int id = 0;
    auto taken = [&](int candidate) {
        for (const auto& [key, value] : fingers_)
            if (value == candidate) return true;
        return std::any_of(in.touches.begin(), in.touches.end(), [&](const Touch& t) { return t.fingerId == candidate; });
    };
    while (taken(id)) ++id;
    fingers_[sdl] = id;
    return id;
}

void SdlBackend::PollInput(InputState& in) {
    // Logical size makes SDL report mouse positions on the canvas already (top-left origin) and
    // touches as fractions of it.
    auto mousePoint = [](int x, int y) {
        return Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(kCanvasHeight - y) - 0.5f};
    };
    auto fingerPoint = [](const SDL_TouchFingerEvent& f) {
        return Vec2{f.x * kCanvasWidth, (1.0f - f.y) * kCanvasHeight};
    };
    in.touchSupported = SDL_GetNumTouchDevices() > 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // What lands on an overlay window stays there.
        if (ui_ && ui_->ProcessEvent(e)) continue;
        switch (e.type) {
            case SDL_QUIT: in.quitRequested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    in.quitRequested = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    in.focusLost = true;
                    // Key releases after focus is gone never arrive; do not leave keys stuck.
                    for (std::size_t k = 1; k < in.held.size(); ++k)
                        if (in.held[k]) in.ReleaseKey(static_cast<Key>(k));
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat)
                    if (Key k = MapKey(e.key.keysym.sym); k != Key::None) in.PressKey(k);
                break;
            case SDL_KEYUP:
                if (Key k = MapKey(e.key.keysym.sym); k != Key::None) in.ReleaseKey(k);
                break;
            // Touches also arrive as synthetic mouse events (and the mouse as synthetic touches):
            // take each from its own source only.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.PointerDown(mousePoint(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    in.PointerUp(mousePoint(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) in.PointerMove(mousePoint(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                in.TouchDown(FingerIdFor(e.tfinger.fingerId, in), fingerPoint(e.tfinger));
                if (!finger_) {
                    finger_ = e.tfinger.fingerId;
                    in.PointerDown(fingerPoint(e.tfinger));
                }
                break;
            case SDL_FINGERMOTION:
                if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
                    in.TouchMove(it->second, fingerPoint(e.tfinger));
                if (finger_ && *finger_ == e.tfinger.fingerId) in.PointerMove(fingerPoint(e.tfinger));
                break;
            case SDL_FINGERUP:
                if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
                    in.TouchUp(it->second, fingerPoint(e.tfinger));
                    fingers_.erase(it);
                }
                if (finger_ && *finger_ == e.tfinger.fingerId) {
                    in.PointerUp(fingerPoint(e.tfinger));
                    finger_.reset();
                }
                break;
            case SDL_MOUSEWHEEL: {
                float dy = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                in.wheel += dy;
                break;
            }
            case SDL_MULTIGESTURE: in.pinch += e.mgesture.dDist; break;
            case SDL_TEXTINPUT: in.typedText += e.text.text; break;
            default: break;
        }
    }
}

// ---- frame ----

void SdlBackend::CheckContentRoot() {
    // Pictures and shipped fonts come from the content root; a new root makes both stale.
    if (Resources::Root() == contentRoot_) return;
    contentRoot_ = Resources::Root();
    for (auto& [name, tex] : pictures_)
        if (tex) SDL_DestroyTexture(tex);
    pictures_.clear();
    texts_.Clear();
}

void SdlBackend::Present(const DrawList& list) {
    CheckContentRoot();
    if (fonts_.size() > kMaxFonts) {
        // Sizes follow the window scale; a long resize can leave many behind.
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        fonts_.clear();
    }
    DrawFrame(list);
    last_ = list;
    presented_ = true;
    std::swap(shapesSeenBefore_, shapesSeen_);
    shapesSeen_.clear();
    SDL_RenderPresent(renderer_);
}

void SdlBackend::DrawFrame(const DrawList& list) {
    // Black bars around the canvas, the clear colour on it.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Color c = ToSdl(list.clearColor);
    c.a = 255;
    SDL_FRect canvas{0, 0, kCanvasWidth, kCanvasHeight};
    FillRects(&canvas, 1, c);
    for (const auto& cmd : list.commands) Draw(cmd);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (ui_) ui_->Draw();
}

void SdlBackend::Draw(const DrawCommand& cmd) {
    if (!Finite(cmd.rect) || !std::isfinite(cmd.rotationDeg)) return;
    if (cmd.quad && !std::all_of(cmd.corners.begin(), cmd.corners.end(), [](Vec2 p) { return Finite(p); })) return;
    // Text may sit on a zero-size rect (centred on a point); shapes need an area.
    if (cmd.kind != DrawKind::Text && (cmd.rect.w <= 0 || cmd.rect.h <= 0)) return;
    if (cmd.clip) {
        if (!Finite(cmd.clipRect)) return;
        float x0 = std::floor(cmd.clipRect.x), x1 = std::ceil(cmd.clipRect.x + cmd.clipRect.w);
        float top = std::floor(kCanvasHeight - (cmd.clipRect.y + cmd.clipRect.h));
        float bottom = std::ceil(kCanvasHeight - cmd.clipRect.y);
        x0 = std::clamp(x0, -1.0f, kCanvasWidth + 1.0f);
        x1 = std::clamp(x1, -1.0f, kCanvasWidth + 1.0f);
        top = std::clamp(top, -1.0f, kCanvasHeight + 1.0f);
        bottom = std::clamp(bottom, -1.0f, kCanvasHeight + 1.0f);
        // An empty clip rectangle would turn clipping off in SDL; nothing shows instead.
        if (x1 <= x0 || bottom <= top) return;
        SDL_Rect clip{static_cast<int>(x0), static_cast<int>(top), static_cast<int>(x1 - x0),
                      static_cast<int>(bottom - top)};
        SDL_RenderSetClipRect(renderer_, &clip);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    switch (cmd.kind) {
        case DrawKind::Rect: DrawRect(cmd); break;
        case DrawKind::Picture:
            if (cmd.Repeats()) DrawRepeated(cmd, Picture(cmd.picture));
            else if (SDL_Texture* tex = Picture(cmd.picture)) cmd.quad ? DrawPictureQuad(cmd, tex) : DrawPicture(cmd, tex);
            else DrawPlaceholder(cmd);
            break;
        case DrawKind::Text:
            DrawText({&cmd.text, &cmd.font, static_cast<float>(cmd.fontSize), cmd.align, cmd.wrap, cmd.rect,
                      cmd.rotationDeg, cmd.color});
            break;
    }
}

std::vector<SDL_FPoint> SdlBackend::ToSdlPoints(const std::vector<Vec2>& local, const Frame& frame) const {
    std::vector<SDL_FPoint> out;
    out.reserve(local.size());
    for (Vec2 p : local) out.push_back(ToSdlPoint(Place(frame, p)));
    return out;
}

void SdlBackend::FillConvex(const std::vector<SDL_FPoint>& pts, SDL_Color c) {
    if (pts.size() < 3) return;
    std::vector<SDL_Vertex> v;
    v.reserve(pts.size());
    for (auto p : pts) v.push_back({p, c, {0, 0}});
    std::vector<int> idx;
    idx.reserve((pts.size() - 2) * 3);
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SdlBackend::FillRing(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner,
                          SDL_Color c) {
    if (outer.size() < 3 || outer.size() != inner.size()) return;
    int n = static_cast<int>(outer.size());
    std::vector<SDL_Vertex> v;
    v.reserve(outer.size() * 2);
    for (auto p : outer) v.push_back({p, c, {0, 0}});
    for (auto p : inner) v.push_back({p, c, {0, 0}});
    std::vector<int> idx;
    idx.reserve(static_cast<std::size_t>(n) * 6);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        idx.insert(idx.end(), {i, j, n + i, j, n + j, n + i});
    }
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SdlBackend::FillRects(const SDL_FRect* rects, int count, SDL_Color c) {
    // Opaque needs no blending, and the software renderer fills unblended rectangles many times faster.
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectsF(renderer_, rects, count);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlBackend::DrawRect(const DrawCommand& cmd) {
    SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0) return;
    if (cmd.rotationDeg == 0) {
        SDL_FRect r = ToSdlRect(cmd.rect);
        FillRects(&r, 1, c);
        return;
    }
    FillConvex(ToSdlPoints(ShapeOutline(PlaceholderShape::Box, cmd.rect.w / 2, cmd.rect.h / 2, 0), FrameOf(cmd)), c);
}

SDL_Texture* SdlBackend::Picture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    SDL_Texture* tex = nullptr;
    // A missing picture is normal before the art exists: it gets a placeholder, not a message.
    if (auto path = Resources::LocateWith(name, ".png")) {
        tex = IMG_LoadTexture(renderer_, path->c_str());
        if (!tex) std::cerr << "picture: " << *path << ": cannot be loaded: " << IMG_GetError() << "\n";
        else SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    pictures_.emplace(name, tex);
    return tex;
}

void SdlBackend::DrawPicture(const DrawCommand& cmd, SDL_Texture* tex) {
    SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0) return;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_FRect dst = ToSdlRect(cmd.rect);
    // SDL's angle turns clockwise on screen, ours counter-clockwise.
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, -cmd.rotationDeg, nullptr,
                      cmd.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlBackend::TexturedQuad(SDL_Texture* tex, const std::array<Vec2, 4>& corners, SDL_Color c, bool flipX) {
    const float u0 = flipX ? 1.0f : 0.0f;
    TexturedQuad(tex, corners, c, u0, 1.0f - u0, 1, 0);
}

void SdlBackend::TexturedQuad(SDL_Texture* tex, const std::array<Vec2, 4>& corners, SDL_Color c, float u0, float u1,
                              float vLow, float vHigh) {
    // Geometry takes its tint from the vertices.
    const SDL_Vertex v[4] = {{ToSdlPoint(corners[0]), c, {u0, vLow}},
                             {ToSdlPoint(corners[1]), c, {u1, vLow}},
                             {ToSdlPoint(corners[2]), c, {u1, vHigh}},
                             {ToSdlPoint(corners[3]), c, {u0, vHigh}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

void SdlBackend::DrawPictureQuad(const DrawCommand& cmd, SDL_Texture* tex) {
    SDL_Color c = ToSdl(cmd.color);
    if (c.a != 0) TexturedQuad(tex, cmd.corners, c, cmd.flipX);
}

namespace {
// One stretch of a repeating texture along one axis: where it lies on the picture (0..1) and which
// part of the texture (0..1) it shows.
struct Span {
    float at0, at1, tex0, tex1;
};

// The spans of texture coordinates offset .. offset + scale, cut at every whole repeat. A scale near
// zero shows nothing; a negative one runs the texture backwards.
std::vector<Span> Spans(float offset, float scale) {
    std::vector<Span> out;
    if (!std::isfinite(offset) || !std::isfinite(scale) || std::fabs(scale) < 1e-4f) return out;
    const float lo = std::min(offset, offset + scale), hi = std::max(offset, offset + scale);
    // Far more repeats than pixels would only cost time.
    if (hi - lo > 256) return out;
    for (float k = std::floor(lo); k < hi; k += 1) {
        const float u0 = std::max(lo, k), u1 = std::min(hi, k + 1);
        if (u1 <= u0) continue;
        float a0 = (u0 - offset) / scale, a1 = (u1 - offset) / scale;
        float t0 = u0 - k, t1 = u1 - k;
        if (a0 > a1) {
            std::swap(a0, a1);
            std::swap(t0, t1);
        }
        out.push_back({a0, a1, t0, t1});
    }
    return out;
}
}  // namespace

void SdlBackend::DrawRepeated(const DrawCommand& cmd, SDL_Texture* tex) {
    const Frame frame = FrameOf(cmd);
    const SDL_Color c = ToSdl(cmd.color);
    if (c.a == 0) return;
    const float flip = cmd.flipX ? -1.0f : 1.0f;
    // The picture's own point at (a, b), both 0..1 from its lower-left corner.
    auto at = [&](float a, float b) { return Place(frame, {flip * (2 * a - 1) * frame.hw, (2 * b - 1) * frame.hh}); };
    const std::vector<Span> across = Spans(cmd.uvOffset.x, cmd.uvScale.x);
    // Texture v runs down the picture, and the offset moves it up.
    const std::vector<Span> up = Spans(cmd.uvOffset.y, cmd.uvScale.y);
    for (const Span& u : across)
        for (const Span& v : up) {
            const std::array<Vec2, 4> corners = {at(u.at0, v.at0), at(u.at1, v.at0), at(u.at1, v.at1), at(u.at0, v.at1)};
            if (tex) {
                TexturedQuad(tex, corners, c, u.tex0, u.tex1, 1 - v.tex0, 1 - v.tex1);
                continue;
            }
            // A placeholder has no texels: each repeat shows its shape over the part it covers.
            DrawCommand piece = cmd;
            piece.quad = true;
            piece.corners = corners;
            piece.label = " ";
            piece.uvOffset = {0, 0};
            piece.uvScale = {1, 1};
            DrawPlaceholder(piece);
        }
}

void SdlBackend::DrawPlaceholder(const DrawCommand& cmd) {
    const Color tinted = cmd.color * cmd.placeholderTint;
    SDL_Color fill = ToSdl(tinted);
    if (fill.a == 0) return;
    SDL_Color edge{static_cast<Uint8>(fill.r * 55 / 100), static_cast<Uint8>(fill.g * 55 / 100),
                   static_cast<Uint8>(fill.b * 55 / 100), fill.a};
    const Frame frame = FrameOf(cmd);
    float hw = frame.hw, hh = frame.hh;
    // At least two output pixels, or a shrunken window loses rows of the outline.
    float scale = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scale, &scaleY);
    float outline = scale > 0 && scale < 1 ? kOutlineWidth / scale : kOutlineWidth;
    bool outlined = std::min(hw, hh) > outline * 2;
    if (cmd.shape == PlaceholderShape::Box && !cmd.quad && cmd.rotationDeg == 0) {
        // An upright box is rectangles, which every renderer fills fastest.
        const SDL_FRect all = ToSdlRect(cmd.rect);
        const float o = outlined ? outline : 0;
        const SDL_FRect inside{all.x + o, all.y + o, all.w - 2 * o, all.h - 2 * o};
        FillRects(&inside, 1, fill);
        if (outlined) {
            const SDL_FRect sides[4] = {{all.x, all.y, all.w, o},
                                        {all.x, all.y + all.h - o, all.w, o},
                                        {all.x, all.y + o, o, all.h - 2 * o},
                                        {all.x + all.w - o, all.y + o, o, all.h - 2 * o}};
            FillRects(sides, 4, edge);
        }
    } else if (const CachedTexture* t = ShapeTexture(cmd.shape, hw, hh, outlined ? outline : 0, scale, fill, edge)) {
        SDL_SetTextureAlphaMod(t->texture, fill.a);
        if (cmd.quad) {
            TexturedQuad(t->texture, cmd.corners, SDL_Color{255, 255, 255, 255}, false);
        } else {
            // The texture at its own size on whole output pixels: an unscaled copy is the fast one.
            SDL_FRect dst = ToSdlRect(cmd.rect);
            const float cx = (dst.x + dst.w / 2) * scale, cy = (dst.y + dst.h / 2) * scale;
            dst = {std::round(cx - static_cast<float>(t->w) / 2) / scale, std::round(cy - static_cast<float>(t->h) / 2) / scale,
                   static_cast<float>(t->w) / scale, static_cast<float>(t->h) / scale};
            SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dst, -cmd.rotationDeg, nullptr, SDL_FLIP_NONE);
        }
    } else {
        auto inner = ToSdlPoints(ShapeOutline(cmd.shape, hw, hh, outlined ? outline : 0), frame);
        FillConvex(inner, fill);
        if (outlined) FillRing(ToSdlPoints(ShapeOutline(cmd.shape, hw, hh, 0), frame), inner, edge);
    }

    std::string label = cmd.label.empty() ? ShortLabel(cmd.picture) : cmd.label;
    std::size_t chars = std::max<std::size_t>(DecodeUtf8(label).size(), 1);
    // Big enough to read, small enough to stay inside the shape: a bold glyph is about 0.7 em wide.
    float room = cmd.shape == PlaceholderShape::Diamond ? 0.5f : cmd.shape == PlaceholderShape::Circle ? 0.72f : 0.85f;
    float size = std::min(2 * hh * (cmd.shape == PlaceholderShape::Diamond ? 0.28f : 0.36f),
                          2 * hw * room / (static_cast<float>(chars) * 0.7f));
    if (size < 6) return;
    static const std::string kLabelFont = "Bold";
    float a = tinted.a;
    // White with a dark shadow; on a light fill (a white-tinted sprite) white would vanish, so dark.
    float luma = 0.299f * tinted.r + 0.587f * tinted.g + 0.114f * tinted.b;
    bool light = luma > 0.75f;
    Color ink = light ? Color{0.12f, 0.12f, 0.14f, a} : Color{1, 1, 1, a};
    Color shade = light ? Color{1, 1, 1, 0.5f * a} : Color{0, 0, 0, 0.6f * a};
    Rect shadow = cmd.rect;
    shadow.x += light ? 1.5f : 2;
    shadow.y -= light ? 1.5f : 2;
    if (cmd.quad) {
        // The label lies on the quad, seen at the same angle.
        Frame shadowFrame = frame;
        shadowFrame.cx += shadow.x - cmd.rect.x;
        shadowFrame.cy += shadow.y - cmd.rect.y;
        DrawTextOn({&label, &kLabelFont, size, TextAlign::Center, false, shadow, 0, shade}, shadowFrame);
        DrawTextOn({&label, &kLabelFont, size, TextAlign::Center, false, cmd.rect, 0, ink}, frame);
        return;
    }
    DrawText({&label, &kLabelFont, size, TextAlign::Center, false, shadow, cmd.rotationDeg, shade});
    DrawText({&label, &kLabelFont, size, TextAlign::Center, false, cmd.rect, cmd.rotationDeg, ink});
}

// The shape in its colours, opaque, filling a texture of its size in output pixels; null while it is
// first seen so, or when it is too big to keep. The colours are baked in (the window's own format, no
// colour modulation) since that is the copy the software renderer does fastest; fades use alpha.
const CachedTexture* SdlBackend::ShapeTexture(PlaceholderShape shape, float hw, float hh, float outline, float scale,
                                              SDL_Color fill, SDL_Color edge) {
    const int w = std::max(1, static_cast<int>(std::lround(2 * hw * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(2 * hh * scale)));
    const int most = std::min(kMaxShapeSide, maxTextureSide_);
    if (w > most || h > most) return nullptr;
    std::string key = std::to_string(static_cast<int>(shape));
    key += '\x1f' + std::to_string(w) + '\x1f' + std::to_string(h) + '\x1f' + std::to_string(std::lround(outline * scale * 16));
    key += '\x1f' + std::to_string((fill.r << 16) | (fill.g << 8) | fill.b) + '\x1f' +
           std::to_string((edge.r << 16) | (edge.g << 8) | edge.b);
    if (const CachedTexture* hit = shapes_.Find(key)) return hit;
    const bool seen = shapesSeenBefore_.count(key) > 0 || shapesSeen_.count(key) > 0;
    if (!seen) {
        shapesSeen_.insert(std::move(key));
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    if (SDL_SetRenderTarget(renderer_, tex) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    // Transparent of the edge's own colour, so filtering at the border does not darken it.
    const SDL_Color rim = outline > 0 ? edge : fill;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, rim.r, rim.g, rim.b, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const float sx = static_cast<float>(w) / (2 * hw), sy = static_cast<float>(h) / (2 * hh);
    auto toTexture = [&](const std::vector<Vec2>& local) {
        std::vector<SDL_FPoint> out;
        out.reserve(local.size());
        for (Vec2 p : local) out.push_back({static_cast<float>(w) / 2 + p.x * sx, static_cast<float>(h) / 2 - p.y * sy});
        return out;
    };
    auto inner = toTexture(ShapeOutline(shape, hw, hh, outline));
    FillConvex(inner, SDL_Color{fill.r, fill.g, fill.b, 255});
    if (outline > 0) FillRing(toTexture(ShapeOutline(shape, hw, hh, 0)), inner, SDL_Color{edge.r, edge.g, edge.b, 255});
    SDL_SetRenderTarget(renderer_, previous);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    else SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return shapes_.Put(key, CachedTexture{tex, w, h});
}

// ---- text ----

TTF_Font* SdlBackend::Font(const std::string& path, int px) {
    std::string key = path + "#" + std::to_string(px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), px);
    if (!font && fontErrorsLogged_.insert(path).second)
        std::cerr << "text: " << path << ": cannot be opened: " << TTF_GetError() << "\n";
    fonts_.emplace(key, font);
    return font;
}

const CachedTexture* SdlBackend::TextFor(const std::string& text, const std::string& font, int px, int wrapPx,
                                       TextAlign align) {
    std::string key = font;
    key += '\x1f';
    key += text;
    key += '\x1f' + std::to_string(px) + '\x1f' + std::to_string(wrapPx) + '\x1f' +
           std::to_string(static_cast<int>(align));
    if (const CachedTexture* hit = texts_.Find(key)) return hit;
    SDL_Surface* surface = LayoutText(text, font, px, wrapPx, align);
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    CachedTexture t{tex, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return texts_.Put(key, t);
}

// Lays the text out and renders it white on transparent. Each glyph takes the first font of the
// fallback chain that has it, so mixed Chinese and Latin text draws in both fonts; lines break at
// '\n' and, when wrapping, between words and between CJK characters.
SDL_Surface* SdlBackend::LayoutText(const std::string& text, const std::string& fontName, int px, int wrapPx,
                                    TextAlign align) {
    std::vector<TTF_Font*> fonts;
    for (const auto& path : FontFallbackChain(fontName, text))
        if (TTF_Font* f = Font(path, px)) fonts.push_back(f);
    if (fonts.empty()) return nullptr;

    std::vector<char32_t> cps;
    for (char32_t c : DecodeUtf8(text)) {
        if (c == '\t') c = ' ';
        if (c == '\n' || c >= 0x20) cps.push_back(c);  // other control characters draw nothing
    }
    // Font of each code point; spaces keep their neighbour's font so runs stay long.
    std::vector<int> fontOf(cps.size(), 0);
    std::vector<bool> used(fonts.size(), false);
    int prev = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == ' ' || cps[i] == '\n') { fontOf[i] = prev; continue; }
        int chosen = 0;
        for (std::size_t f = 0; f < fonts.size(); ++f)
            if (TTF_GlyphIsProvided32(fonts[f], static_cast<Uint32>(cps[i]))) { chosen = static_cast<int>(f); break; }
        fontOf[i] = prev = chosen;
    }

    // Calls fn(font, utf8) for each same-font run of [b, e).
    auto forRuns = [&](std::size_t b, std::size_t e, auto&& fn) {
        std::size_t i = b;
        while (i < e) {
            std::size_t j = i;
            std::string utf8;
            while (j < e && fontOf[j] == fontOf[i]) utf8 += EncodeUtf8(cps[j++]);
            fn(fontOf[i], utf8);
            i = j;
        }
    };
    auto width = [&](std::size_t b, std::size_t e) {
        int total = 0;
        forRuns(b, e, [&](int f, const std::string& s) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(fonts[static_cast<std::size_t>(f)], s.c_str(), &w, &h) == 0) total += w;
        });
        return total;
    };

    struct Line { std::size_t b, e; int w; };
    std::vector<Line> lines;
    std::size_t para = 0;
    while (para <= cps.size()) {
        std::size_t paraEnd = para;
        while (paraEnd < cps.size() && cps[paraEnd] != '\n') ++paraEnd;
        if (wrapPx <= 0) {
            lines.push_back({para, paraEnd, width(para, paraEnd)});
        } else {
            // Pieces that do not break: a word, a run of spaces, or one CJK character; a word
            // wider than the line breaks between its characters.
            struct Piece { std::size_t b, e; bool space; int w; };
            std::vector<Piece> pieces;
            std::size_t i = para;
            while (i < paraEnd) {
                std::size_t j = i + 1;
                bool space = cps[i] == ' ';
                if (space) {
                    while (j < paraEnd && cps[j] == ' ') ++j;
                } else if (!IsCjkCodePoint(cps[i])) {
                    while (j < paraEnd && cps[j] != ' ' && !IsCjkCodePoint(cps[j])) ++j;
                }
                int w = width(i, j);
                if (!space && w > wrapPx && j - i > 1) {
                    for (std::size_t k = i; k < j; ++k) pieces.push_back({k, k + 1, false, width(k, k + 1)});
                } else {
                    pieces.push_back({i, j, space, w});
                }
                i = j;
            }
            std::size_t lineB = para, lineE = para;
            int lineW = 0, spaceW = 0;
            bool content = false;
            for (const auto& p : pieces) {
                if (p.space) {
                    if (content) spaceW += p.w;
                    continue;  // spaces at a wrapped line's start are dropped
                }
                if (content && lineW + spaceW + p.w > wrapPx) {
                    lines.push_back({lineB, lineE, width(lineB, lineE)});
                    lineB = p.b;
                    lineW = 0;
                    spaceW = 0;
                    content = false;
                }
                if (!content) lineB = p.b;
                lineW += spaceW + p.w;
                spaceW = 0;
                lineE = p.e;
                content = true;
            }
            lines.push_back({lineB, content ? lineE : lineB, content ? width(lineB, lineE) : 0});
        }
        para = paraEnd + 1;
    }

    int ascent = 0, descent = 0, skip = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) used[static_cast<std::size_t>(fontOf[i])] = true;
    used[0] = true;
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        if (!used[f]) continue;
        ascent = std::max(ascent, TTF_FontAscent(fonts[f]));
        descent = std::max(descent, -TTF_FontDescent(fonts[f]));
        skip = std::max(skip, TTF_FontLineSkip(fonts[f]));
    }
    int lineH = std::max(skip, ascent + descent);
    int blockW = 1;
    for (const auto& l : lines) blockW = std::max(blockW, l.w);
    int blockH = static_cast<int>(lines.size() - 1) * lineH + ascent + descent;
    blockW = std::min(blockW, maxTextureSide_);
    blockH = std::clamp(blockH, 1, maxTextureSide_);

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white, so filtering at glyph edges never pulls in a dark fringe.
    SDL_FillRect(out, nullptr, 0x00FFFFFFu);
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        int x = align == TextAlign::Left ? 0 : align == TextAlign::Right ? blockW - l.w : (blockW - l.w) / 2;
        int top = static_cast<int>(li) * lineH;
        forRuns(l.b, l.e, [&](int fi, const std::string& s) {
            TTF_Font* f = fonts[static_cast<std::size_t>(fi)];
            SDL_Surface* run = TTF_RenderUTF8_Blended(f, s.c_str(), white);
            if (!run) return;
            SDL_Surface* argb = run->format->format == SDL_PIXELFORMAT_ARGB8888
                                    ? run
                                    : SDL_ConvertSurfaceFormat(run, SDL_PIXELFORMAT_ARGB8888, 0);
            if (argb) {
                int oy = top + ascent - TTF_FontAscent(f);
                // Coverage adds up where runs touch: a + b (1 - a).
                for (int y = 0; y < argb->h; ++y) {
                    int dy = oy + y;
                    if (dy < 0 || dy >= out->h) continue;
                    auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + dy * out->pitch);
                    for (int xx = 0; xx < argb->w; ++xx) {
                        int dx = x + xx;
                        if (dx < 0 || dx >= out->w) continue;
                        Uint32 sa = src[xx] >> 24;
                        if (sa == 0) continue;
                        Uint32 da = dst[dx] >> 24;
                        Uint32 na = sa + da * (255 - sa) / 255;
                        dst[dx] = (na << 24) | 0x00FFFFFFu;
                    }
                }
                x += argb->w;
                if (argb != run) SDL_FreeSurface(argb);
            }
            SDL_FreeSurface(run);
        });
    }
    return out;
}

const CachedTexture* SdlBackend::RenderedText(const TextRequest& req, SDL_Color& c, float& scale) {
    if (!ttfStarted_ || req.text->empty() || !(req.fontSize > 0)) return nullptr;
    c = ToSdl(req.color);
    if (c.a == 0) return nullptr;
    // Render at the output's resolution, so text stays sharp in a large window.
    float scaleY = 1;
    scale = 1;
    SDL_RenderGetScale(renderer_, &scale, &scaleY);
    if (!(scale > 0)) scale = 1;
    int px = std::clamp(static_cast<int>(std::lround(req.fontSize * scale)), 1, kMaxFontPixels);
    int wrapPx = req.wrap ? std::max(1, static_cast<int>(std::lround(req.rect.w * scale))) : 0;
    return TextFor(*req.text, *req.font, px, wrapPx, req.align);
}

void SdlBackend::DrawText(const TextRequest& req) {
    SDL_Color c;
    float scale = 1;
    const CachedTexture* t = RenderedText(req, c, scale);
    if (!t) return;
    float w = static_cast<float>(t->w) / scale, h = static_cast<float>(t->h) / scale;
    SDL_FRect box = ToSdlRect(req.rect);
    float x = req.align == TextAlign::Left    ? box.x
              : req.align == TextAlign::Right ? box.x + box.w - w
                                              : box.x + (box.w - w) / 2;
    SDL_FRect dst{x, box.y + (box.h - h) / 2, w, h};
    SDL_FPoint centre{box.x + box.w / 2 - dst.x, box.y + box.h / 2 - dst.y};
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dst, -req.rotationDeg, &centre, SDL_FLIP_NONE);
}

// Unwrapped text centred on a frame, turned and sheared with it.
void SdlBackend::DrawTextOn(const TextRequest& req, const Frame& frame) {
    SDL_Color c;
    float scale = 1;
    const CachedTexture* t = RenderedText(req, c, scale);
    if (!t) return;
    float hw = static_cast<float>(t->w) / scale / 2, hh = static_cast<float>(t->h) / scale / 2;
    TexturedQuad(t->texture, {Place(frame, {-hw, -hh}), Place(frame, {hw, -hh}), Place(frame, {hw, hh}), Place(frame, {-hw, hh})},
                 c, false);
}

// ---- screenshots and pacing ----

// Written under a temporary name of its own and renamed over, as every data file is: whatever sits
// at the path (a FIFO would hold the write for ever) is replaced, never opened.
static bool WritePng(SDL_Surface* s, const std::string& path, std::string& why) {
    const std::string tmp = path + ".tmp";
    std::remove(tmp.c_str());
    if (IMG_SavePNG(s, tmp.c_str()) != 0) {
        why = IMG_GetError();
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        why = std::string("cannot rename ") + tmp + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    if (!presented_) {
        std::cerr << "screenshot: " << path << ": not written: no frame has been presented yet\n";
        return false;
    }
    // After a present the back buffer is undefined on most renderers: draw the last frame again
    // (the caches make it the same pixels) and read it before anything presents it.
    DrawFrame(last_);
    // Without the logical size the whole output is read, letterbox bars included.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    bool ok = false;
    std::string why;
    if (SDL_Surface* s = w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24) : nullptr) {
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
            why = std::string("cannot read the frame: ") + SDL_GetError();
        else if (!WritePng(s, path, why))
            why = "cannot write the PNG: " + why;
        else
            ok = true;
        SDL_FreeSurface(s);
    } else {
        why = std::string("no frame to read: ") + SDL_GetError();
    }
    SDL_RenderSetLogicalSize(renderer_, kCanvasWidth, kCanvasHeight);
    if (!ok) std::cerr << "screenshot: " << path << ": " << why << "\n";
    return ok;
}

void SdlBackend::WaitForFrame(double seconds) {
    double now = RealSeconds();
    if (!(seconds > 0)) {
        lastFrameEnd_ = now;
        return;
    }
    seconds = std::min(seconds, 1.0);
    double target = lastFrameEnd_ + seconds;
    if (now >= target) {
        // Late: a frame or more behind starts a new beat instead of rushing to catch up.
        lastFrameEnd_ = now - target > seconds ? now : target;
        return;
    }
    // Sleep to within about a millisecond, then yield the rest away.
    for (double left = target - now; left > 0.002; left = target - RealSeconds())
        SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    while (RealSeconds() < target) std::this_thread::yield();
    lastFrameEnd_ = target;
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const std::string& title, bool offscreen) {
    auto hasEnv = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    bool useOffscreen = offscreen || (!hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY"));
    if (!useOffscreen && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::cerr << "window: no display (" << SDL_GetError() << "); drawing offscreen\n";
        useOffscreen = true;
    }
    if (useOffscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a later window back-end chooses again
        if (rc != 0) {
            std::cerr << "window: cannot start SDL video: " << SDL_GetError() << "\n";
            return nullptr;
        }
    }
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Init(title, useOffscreen)) return nullptr;
    return backend;
}

}  // namespace host
