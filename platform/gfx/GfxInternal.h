// Inside of the graphics library: shared by its source files and its tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gfx/GFX.h"

namespace gfx {

constexpr int kMaxSurfaceSide = 4096;
constexpr int kMaxImageSide = 8192;
constexpr int kDefaultScreenWidth = 800;
constexpr int kDefaultScreenHeight = 480;
constexpr uint32_t kContextMagic = 0x47434f4eu;
// The drawing mode (GFX_BeginMode) "behind": a picture fills only the pixels nothing has
// been drawn on yet (still the key, where the map shows through), so that it lies under
// what is already there. A skin names it by its value in a control's draw mode.
constexpr uint32_t kModeBehind = 0x100;

enum class Kind { Map, Interface, Detached };

struct Color {
    uint8_t r, g, b, a;
};

}  // namespace gfx

struct GFX_Context {
    uint32_t magic = gfx::kContextMagic;
    GFX_Surface* surface = nullptr;
    RECT clip{0, 0, 0, 0};   // exclusive, inside the surface
    gfx::Color color{0, 0, 0, 255};
    int penWidth = 1;
    std::vector<uint32_t> modes;
};

struct GFX_Surface {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint16_t> pixels;   // RGB565, row-major
    GFX_Context context;
    gfx::Kind kind = gfx::Kind::Map;
    int layer = 0;                  // map layer number (Kind::Map)
    uint64_t attachOrder = 0;
    const GFX_UpdateRecord* record = nullptr;
    GFX_PaletteDescriptor* palette = nullptr;
    // What was drawn since the screen was last composed (surface coordinates, exclusive):
    // the next update composes only those parts of the screen again.
    static constexpr int kDamageRects = 16;
    RECT damage[kDamageRects];
    int damageCount = 0;
};

namespace gfx {

// The library's lock: surfaces, the screen, fonts. Recursive: completion
// callbacks draw while an update runs on the same thread.
std::recursive_mutex& Lock();

// A valid context (non-null, live surface); null otherwise.
GFX_Surface* SurfaceOf(GFX_Context* context);

// RGB565 of a colour; opaque black becomes 0x0001 so that it is not the key.
inline uint16_t Pack565(unsigned r, unsigned g, unsigned b) {
    uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return v ? v : 1;
}
inline uint16_t From1555(uint16_t p) {
    unsigned r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, b5 = p & 31;
    uint16_t v = (uint16_t)((r5 << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | b5);
    return v ? v : 1;
}
inline void Unpack565(uint16_t v, uint8_t* r, uint8_t* g, uint8_t* b) {
    unsigned r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
    *r = (uint8_t)((r5 << 3) | (r5 >> 2));
    *g = (uint8_t)((g6 << 2) | (g6 >> 4));
    *b = (uint8_t)((b5 << 3) | (b5 >> 2));
}
// dst blended towards src with opacity a (0-255).
inline uint16_t Blend565(uint16_t dst, uint16_t src, unsigned a) {
    if (a >= 255) return src;
    unsigned na = 255 - a;
    unsigned r = ((src >> 11) * a + (dst >> 11) * na + 127) / 255;
    unsigned g = (((src >> 5) & 63) * a + ((dst >> 5) & 63) * na + 127) / 255;
    unsigned b = ((src & 31) * a + (dst & 31) * na + 127) / 255;
    uint16_t v = (uint16_t)((r << 11) | (g << 5) | b);
    return v ? v : 1;
}


// Notes that `box` (surface coordinates, exclusive) of the surface is drawn on. A box that
// finds no free entry widens the entry that grows least by it.
inline void Touch(GFX_Surface* s, const RECT& box) {
    if (box.left >= box.right || box.top >= box.bottom) return;
    int best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (int k = 0; k < s->damageCount; ++k) {
        const RECT& d = s->damage[k];
        if (box.left >= d.left && box.top >= d.top && box.right <= d.right && box.bottom <= d.bottom) return;
        const int64_t grown = (int64_t)(std::max(d.right, box.right) - std::min(d.left, box.left)) *
                              (std::max(d.bottom, box.bottom) - std::min(d.top, box.top));
        const int64_t growth = grown - (int64_t)(d.right - d.left) * (d.bottom - d.top);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = k;
        }
    }
    if (s->damageCount < GFX_Surface::kDamageRects) {
        s->damage[s->damageCount++] = box;
        return;
    }
    RECT& d = s->damage[best];
    d = RECT{std::min(d.left, box.left), std::min(d.top, box.top), std::max(d.right, box.right),
             std::max(d.bottom, box.bottom)};
}
inline void TouchAll(GFX_Surface* s) { Touch(s, RECT{0, 0, s->width, s->height}); }

// Writes one pixel with opacity, inside the context's clip (and `box`, when given).
inline void Plot(GFX_Surface* s, const RECT& clip, int x, int y, uint16_t color, unsigned a) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom || a == 0) return;
    uint16_t& d = s->pixels[(size_t)y * s->width + x];
    d = a >= 255 ? color : Blend565(d, color, a);
}

// Composes the visible surfaces into the screen buffer (caller holds the lock); the window
// shows it at its next update or input poll.
void ComposeLocked();
// The same, for a screen update: when the screen was last composed from the same surfaces in
// the same places, only the part drawn on since then is composed again.
void ComposeChangedLocked();
// The composed screen (RGB565) and its size; caller holds the lock.
const std::vector<uint16_t>& ScreenPixels(int* width, int* height);

// The composed screen as 24-bit BMP file bytes, or as PNG written to a path.
std::vector<unsigned char> EncodeBmp(const uint16_t* pixels, int width, int height);
int WritePng(const char* path, const uint16_t* pixels, int width, int height);

// Presentation: the SDL2 window, or nothing when headless.
bool PresenterOpen(HWND window, int width, int height);
void PresenterClose();
bool PresenterActive();
void PresenterShow(const uint16_t* pixels, int width, int height);
// What the window shows, read back from it (RGB565); false without a window.
bool PresenterReadBack(std::vector<uint16_t>* pixels, int* width, int* height);
// On the UI thread: shows a frame composed by another thread since the last show, and a map
// that its engine drew on since the screen was last composed.
void PresentIfPending();

// Input translation of the window (exposed for tests). -1 = no key.
int VirtualKeyOf(int sdlKeycode);
inline LPARAM PackPoint(int x, int y) {
    return (LPARAM)(((uint32_t)(uint16_t)y << 16) | (uint16_t)x);
}

// Font file in use: null = search under /usr/share/fonts. Resets the loaded face.
void SetFontFile(const char* path);
// 1 when text of the default face is drawn by FreeType, 0 with the built-in font.
int FontFileLoaded();
void ReleaseFonts();

}  // namespace gfx
