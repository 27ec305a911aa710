#pragma once
// Reads a screenshot back for pixel checks, in canvas coordinates (origin lower-left, y up).
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

struct Shot {
    int w = 0, h = 0;
    std::vector<Uint8> rgba;
    SDL_Color At(int x, int y) const {
        auto i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// An empty shot (w == 0) when the file cannot be read.
inline Shot LoadShot(const std::string& path) {
    Shot s;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!c) return s;
    s.w = c->w;
    s.h = c->h;
    s.rgba.resize(static_cast<std::size_t>(c->w) * static_cast<std::size_t>(c->h) * 4);
    for (int y = 0; y < c->h; ++y)
        std::memcpy(s.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(c->w) * 4,
                    static_cast<const Uint8*>(c->pixels) + y * c->pitch, static_cast<std::size_t>(c->w) * 4);
    SDL_FreeSurface(c);
    return s;
}
