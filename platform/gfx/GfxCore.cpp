// Surfaces, contexts, the layered screen, its update and the map-layer state.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/gfx/GfxInternal.h"
#include "platform/vkl/VKL.h"

namespace gfx {
namespace {

constexpr int kLayerGroups = 5;   // groups 0-4
// Both sizes bound State::layerSwitch, and GFX_SetLayerSwitch and GFX_GetLayerSwitch check their
// arguments against them before indexing.
constexpr int kLayerItems = 4;

// A surface as the screen was last composed from it.
struct ComposedFrom {
    // Kept to be compared with live surfaces by address in SameLayers and never followed, since
    // the surface may have been destroyed after the compose.
    GFX_Surface* surface;
    int x, y, width, height;
    Kind kind;
};

// The one state behind the whole GFX_ interface. Functions read and write it with Lock() held; the
// few values that are read without the lock are separate atomics below.
struct State {
    std::vector<GFX_Surface*> surfaces;   // creation order
    std::vector<ComposedFrom> composed;       // in the order of the last compose
    int screenWidth = kDefaultScreenWidth;
    int screenHeight = kDefaultScreenHeight;
    // Composed pixels, row after row, screenWidth to a row. Empty means nothing has been composed
    // since the last GFX_BindWindow, and a size other than width times height forces a full
    // compose.
    std::vector<uint16_t> screen;
    HWND window = nullptr;
    bool bound = false;
    bool initialized = false;
    // The thread that ran GFX_Initialize. PresentLocked draws the window on this thread only.
    std::thread::id uiThread;
    // Grows by one with each attach, so a surface attached again moves above those attached
    // earlier.
    uint64_t attachCounter = 0;
    // Map layer 3 is shown only while this is 1; see MapLayerShown.
    int layout = 0;
    // Indexed by map layer number. Layer 2 starts hidden, so the third map surface stays off the
    // screen until GFX_SetGuideLayer turns it on.
    bool guideLayer[8] = {true, true, false, true, true, true, true, true};
    bool layerSwitch[kLayerGroups][kLayerItems] = {};
    // Frames per second while a motion runs, 0 when none does; GFX_IsMoving relies on 0 being
    // refused by GFX_StartMotion.
    int motion = 0;
    bool scrolling = false;
    int call203 = 0;
    int call190 = 0;
    uint32_t viewAreaChanges = 0;
    // Lines drawn straight on the screen (the window's drawing context): above every surface
    // until the next screen update, whose completion callbacks draw what they stand for.
    GFX_Surface* ink = nullptr;
    // Box around all lines now on ink, right and bottom exclusive. It is empty when left >= right,
    // which tells ScreenLine to start a new box and ClearScreenLinesLocked that there is nothing
    // to erase.
    RECT inked{0, 0, 0, 0};
};

// Built at the first call. The address of this object is also the handle that GFX_BindWindow gives
// out and GFX_Initialize checks.
State& S() {
    static State state;
    return state;
}

// The screen was composed and not shown yet (by an update on another thread, for a capture):
// the UI thread's next input poll shows it.
std::atomic<bool> g_presentPending{false};

std::atomic<int> g_updateDone{0};
std::atomic<uint32_t> g_lastEffect{0};
std::atomic<int> g_capturesHeld{0};   // captures given out and not freed yet
// Counted per thread, so an update from inside a callback is recognised as nested while an update
// on another thread still runs its own callbacks.
thread_local int t_updateDepth = 0;

// Looks the pointer up in the list without following it, so a pointer to a destroyed surface is
// turned down before its fields are read. The caller holds the lock, and must keep it for as long
// as it relies on the answer.
bool Live(GFX_Surface* surface) {
    if (!surface) return false;
    auto& v = S().surfaces;
    return std::find(v.begin(), v.end(), surface) != v.end();
}

// Only surfaces of kind Map count, so attaching a surface as interface gives its layer number back
// to FreeMapLayer.
GFX_Surface* MapLayer(int layer) {
    for (GFX_Surface* s : S().surfaces)
        if (s->kind == Kind::Map && s->layer == layer) return s;
    return nullptr;
}

// Map surfaces take layers 4, 3, 2 (views 0, 1, 2) and then 5, 6, ...
int FreeMapLayer() {
    static const int order[] = {4, 3, 2};
    for (int layer : order)
        if (!MapLayer(layer)) return layer;
    // Ends at the first number no map holds, since the list of surfaces is finite. With maps on 4,
    // 3, 2 and 5 the next one gets 6.
    for (int layer = 5;; ++layer)
        if (!MapLayer(layer)) return layer;
}

// Layers from 8 up have no entry in guideLayer and are always shown. Layer 3 needs both layout 1
// and its own entry switched on.
bool MapLayerShown(int layer) {
    const State& st = S();
    if (layer == 3 && st.layout != 1) return false;   // view 1 only in the split layout
    if (layer >= 0 && layer < 8 && !st.guideLayer[layer]) return false;
    return true;
}

void ResetClip(GFX_Context& c) {
    // Right and bottom are exclusive here and in every clip this code stores, so the full clip
    // equals the surface size.
    c.clip = RECT{0, 0, c.surface->width, c.surface->height};
}

// Copies the part of a surface inside `area` (screen coordinates) into the screen;
// keyed = pixel 0 leaves the screen as it is.
void Put(std::vector<uint16_t>& screen, int sw, const RECT& area, const GFX_Surface* s, bool keyed) {
    // Clips the surface to the area. A surface at x = -10 that is 100 wide, in an area from 0 to
    // 800, gives x0 = 0 and x1 = 90, and reading starts at its column 10. The area itself must lie
    // inside the screen, because the write position is not checked again.
    int x0 = std::max<int>(area.left, s->x), y0 = std::max<int>(area.top, s->y);
    int x1 = (int)std::min<int64_t>(area.right, (int64_t)s->x + s->width);
    int y1 = (int)std::min<int64_t>(area.bottom, (int64_t)s->y + s->height);
    if (x0 >= x1 || y0 >= y1) return;
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        const uint16_t* src = &s->pixels[(size_t)(y - s->y) * s->width + (x0 - s->x)];
        uint16_t* dst = &screen[(size_t)y * sw + x0];
        // Without the key a whole row is copied at once, zeros included. Maps and a lone
        // full-screen interface go this way.
        if (!keyed) {
            std::memcpy(dst, src, (size_t)n * 2);
            continue;
        }
        int i = 0;
#ifdef __SSE2__
        // Eight pixels at a time: where src is 0 the screen keeps its pixel.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i keep = _mm_cmpeq_epi16(a, zero);
            // The byte mask is full when all eight source pixels are 0, and then the screen needs
            // neither reading nor writing.
            if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            b = _mm_or_si128(_mm_and_si128(keep, b), _mm_andnot_si128(keep, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), b);
        }
#else
        // Four pixels at a time: a lane of the mask is 0xFFFF where src is not 0.
        for (; i + 4 <= n; i += 4) {
            uint64_t a, b;
            // Copied through memcpy because a row may start at an address not aligned for a 64-bit
            // load.
            std::memcpy(&a, src + i, 8);
            if (!a) continue;
            std::memcpy(&b, dst + i, 8);
            const uint64_t low = 0x7FFF7FFF7FFF7FFFull, high = 0x8000800080008000ull;
            // Sets the top bit of each 16-bit lane that is not 0. Adding 0x7FFF to the low 15 bits
            // carries into bit 15 unless they are 0: 0x0001 gives 0x8000, 0x0000 gives 0x7FFF. OR
            // with the pixel catches 0x8000, whose low bits are 0. The largest sum is 0xFFFE, so
            // no lane spills into the next.
            uint64_t set = (((a & low) + low) | a) & high;
            // Moves each top bit down to bit 0 of its lane, then multiplies so that 1 becomes
            // 0xFFFF and 0 stays 0.
            uint64_t mask = (set >> 15) * 0xFFFFull;
            b = (a & mask) | (b & ~mask);
            std::memcpy(dst + i, &b, 8);
        }
#endif
        // The pixels left over when the row length is not a multiple of the block size.
        for (; i < n; ++i)
            if (src[i]) dst[i] = src[i];
    }
}

// One pass for the usual screen: a full-screen map under a full-screen interface.
// Where the interface is opaque the map is not read; each screen pixel is written once.
void PutOverRun(uint16_t* dst, const uint16_t* m, const uint16_t* u, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        const __m128i keep = _mm_cmpeq_epi16(a, zero);
        const int bits = _mm_movemask_epi8(keep);
        __m128i out = a;
        // Three cases: all eight interface pixels are 0 and the map is taken, some are 0 and the
        // two are mixed, or none is and the interface block is stored as it is.
        if (bits == 0xFFFF) {
            out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
        } else if (bits) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
            out = _mm_or_si128(_mm_and_si128(keep, b), _mm_andnot_si128(keep, a));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    // Finishes the tail, or does the whole run when SSE2 is not available.
    for (; i < n; ++i) dst[i] = u[i] ? u[i] : m[i];
}

// One offset serves all three buffers, which holds only when both surfaces pass FullScreen: they
// start at 0,0 and have the screen's row length.
void PutOver(std::vector<uint16_t>& screen, int sw, const RECT& area, const GFX_Surface* map,
             const GFX_Surface* ui) {
    // Full-width rows follow each other in memory without gaps. For rows 10 to 20 of a screen 800
    // wide, the run starts at 8000 and is 8000 pixels long.
    if (area.left == 0 && area.right == sw) {
        // Whole rows: one run.
        const size_t at = (size_t)area.top * sw, n = (size_t)(area.bottom - area.top) * sw;
        PutOverRun(screen.data() + at, map->pixels.data() + at, ui->pixels.data() + at, n);
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t at = (size_t)y * sw + area.left;
        PutOverRun(screen.data() + at, map->pixels.data() + at, ui->pixels.data() + at,
                   (size_t)(area.right - area.left));
    }
}

// The pixel count is checked along with the geometry because PutOver indexes the pixels with
// screen offsets and does no clipping of its own.
bool FullScreen(const GFX_Surface* s, int sw, int sh) {
    return s->x == 0 && s->y == 0 && s->width == sw && s->height == sh &&
           s->pixels.size() == (size_t)sw * sh;
}

// Completion callbacks to run for an update.
struct Pending {
    GFX_Surface* surface;
    const GFX_UpdateRecord* record;
};

// A record needs at least one entry and a handler with a callback. Checking at attach and at
// update lets the callback loop follow record->handler->callback without testing each pointer.
bool RecordUsable(const GFX_UpdateRecord* r) {
    return r && r->count >= 1 && r->handler && r->handler->callback;
}

}  // namespace

// Recursive because functions that hold it call others that take it again: ScreenLine, for one,
// calls GFX_CreateSurface and GFX_SetColor with the lock held.
std::recursive_mutex& Lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The gate for calls that receive a context instead of a surface. Null, a wrong magic or a missing
// surface all come back as nullptr, which those calls turn into -1.
GFX_Surface* SurfaceOf(GFX_Context* context) {
    if (!context || context->magic != kContextMagic || !context->surface) return nullptr;
    return context->surface;
}


namespace {

// The surfaces that go into the screen: the shown maps (far layers first), then the
// interface surfaces in the order they were attached.
void Layers(std::vector<GFX_Surface*>& maps, std::vector<GFX_Surface*>& ui) {
    for (GFX_Surface* s : S().surfaces) {
        if (s->kind == Kind::Map && MapLayerShown(s->layer)) maps.push_back(s);
        if (s->kind == Kind::Interface) ui.push_back(s);
    }
    // The higher layer number is farther away and is drawn first, so of layers 4, 3 and 2 the last
    // one ends up on top. Put copies maps without the key, so where maps overlap the nearer one
    // hides the farther.
    std::stable_sort(maps.begin(), maps.end(),
                     [](GFX_Surface* a, GFX_Surface* b) { return a->layer > b->layer; });
    std::stable_sort(ui.begin(), ui.end(), [](GFX_Surface* a, GFX_Surface* b) {
        return a->attachOrder < b->attachOrder;
    });
}

// Composes the part `area` of the screen from the surfaces, and keeps what it composed from.
void ComposeArea(const std::vector<GFX_Surface*>& maps, const std::vector<GFX_Surface*>& ui, const RECT& area) {
    State& st = S();
    // Nothing below a full-screen map: no need to clear.
    bool covered = false;
    // One map alone must cover the whole screen. Two maps that fill it side by side do not count,
    // and the area is then cleared first, which costs time but gives the same picture.
    for (GFX_Surface* s : maps)
        if (s->x <= 0 && s->y <= 0 && (int64_t)s->x + s->width >= st.screenWidth &&
            (int64_t)s->y + s->height >= st.screenHeight)
            covered = true;
    // Number of interface surfaces already in the screen after the first step; the last loop goes
    // on from there so the lowest one is not drawn twice.
    size_t firstUi = 0;
    // Holds for exactly one shown map. With more maps the general branch below puts them down in
    // layer order first.
    if (maps.size() == 1 && !ui.empty() && FullScreen(maps[0], st.screenWidth, st.screenHeight) &&
        FullScreen(ui[0], st.screenWidth, st.screenHeight)) {
        PutOver(st.screen, st.screenWidth, area, maps[0], ui[0]);
        firstUi = 1;
    } else if (maps.empty() && !ui.empty() && FullScreen(ui[0], st.screenWidth, st.screenHeight)) {
        // Nothing under the interface: its pixels are the screen's, 0 included.
        Put(st.screen, st.screenWidth, area, ui[0], false);
        firstUi = 1;
    } else {
        // Cleared to 0 so that places no surface reaches do not keep pixels of an earlier compose.
        if (!covered)
            for (int y = area.top; y < area.bottom; ++y)
                std::fill_n(st.screen.begin() + (ptrdiff_t)y * st.screenWidth + area.left, area.right - area.left, 0);
        for (GFX_Surface* s : maps) Put(st.screen, st.screenWidth, area, s, false);
    }
    // Keyed, so pixel 0 of an interface surface lets the map or a lower interface surface show
    // through.
    for (size_t k = firstUi; k < ui.size(); ++k) Put(st.screen, st.screenWidth, area, ui[k], true);
}

// The screen is composed from these surfaces as they are now.
void Composed(const std::vector<GFX_Surface*>& maps, const std::vector<GFX_Surface*>& ui) {
    State& st = S();
    st.composed.clear();
    // Maps first, then interface surfaces: SameLayers walks the two lists in the same order and
    // compares entry by entry.
    for (const auto* list : {&maps, &ui})
        for (GFX_Surface* s : *list) st.composed.push_back({s, s->x, s->y, s->width, s->height, s->kind});
    // Clears the damage of hidden and detached surfaces too. Nothing is lost by that: once such a
    // surface is shown again the list of layers differs, and ComposeChangedLocked composes
    // everything.
    for (GFX_Surface* s : st.surfaces) s->damageCount = 0;
}

// True when the same surfaces, in the same order, place, size and kind, make up the screen as at
// the last compose. Kind is compared because a surface can turn from map to interface at an
// unchanged position in the list, and the two are copied differently.
bool SameLayers(const std::vector<GFX_Surface*>& maps, const std::vector<GFX_Surface*>& ui) {
    const State& st = S();
    if (st.composed.size() != maps.size() + ui.size()) return false;
    size_t k = 0;
    for (const auto* list : {&maps, &ui})
        for (GFX_Surface* s : *list) {
            const ComposedFrom& c = st.composed[k++];
            if (c.surface != s || c.x != s->x || c.y != s->y || c.width != s->width || c.height != s->height ||
                c.kind != s->kind)
                return false;
        }
    return true;
}

}  // namespace

// Composes the whole screen whatever the damage says. The caller holds the lock. It marks the
// result as not yet shown; a PresentLocked on the UI thread clears that mark again.
void ComposeLocked() {
    State& st = S();
    const size_t n = (size_t)st.screenWidth * st.screenHeight;
    if (st.screen.size() != n) st.screen.assign(n, 0);
    std::vector<GFX_Surface*> maps, ui;
    Layers(maps, ui);
    ComposeArea(maps, ui, RECT{0, 0, st.screenWidth, st.screenHeight});
    Composed(maps, ui);
    // Composed for a capture, say: what it took in (a map's frame) is the window's too.
    g_presentPending = true;
}

// Composes only the damaged parts when the layers are the same as last time, and the whole screen
// when a surface was added, removed, moved or reordered. The caller holds the lock and presents
// the result itself.
void ComposeChangedLocked() {
    State& st = S();
    std::vector<GFX_Surface*> maps, ui;
    Layers(maps, ui);
    if (st.screen.size() != (size_t)st.screenWidth * st.screenHeight || !SameLayers(maps, ui)) {
        ComposeLocked();
        return;
    }
    // The same surfaces in the same places: only what was drawn on them changes. An area
    // composed twice comes out the same, so overlaps only cost time.
    RECT areas[2 * GFX_Surface::kDamageRects];
    int count = 0;
    bool whole = false;
    for (const auto* list : {&maps, &ui})
        for (GFX_Surface* s : *list)
            for (int k = 0; k < s->damageCount && !whole; ++k) {
                const RECT& d = s->damage[k];
                // Damage is kept in surface coordinates; this shifts it to the screen and cuts it
                // to the screen edges. Damage 0 to 50 on a surface at x = -20 becomes 0 to 30.
                const RECT r{(LONG)std::max<int64_t>(0, (int64_t)s->x + d.left),
                             (LONG)std::max<int64_t>(0, (int64_t)s->y + d.top),
                             (LONG)std::min<int64_t>(st.screenWidth, (int64_t)s->x + d.right),
                             (LONG)std::min<int64_t>(st.screenHeight, (int64_t)s->y + d.bottom)};
                if (r.left >= r.right || r.top >= r.bottom) continue;
                // More rectangles than the array can hold: stop collecting and compose the whole
                // screen instead of dropping some.
                if (count == (int)(sizeof areas / sizeof areas[0])) whole = true;
                else areas[count++] = r;
            }
    if (whole) {
        ComposeArea(maps, ui, RECT{0, 0, st.screenWidth, st.screenHeight});
    } else {
        // Each area is rebuilt from all layers, not just the damaged one, since what lies above
        // and below it shows there too.
        for (int k = 0; k < count; ++k) ComposeArea(maps, ui, areas[k]);
    }
    Composed(maps, ui);
}

// Returns the last composed picture and composes only if there is none, so a caller that needs the
// newest drawing calls ComposeLocked first. The reference points into the state: hold the lock
// while using it, or copy the pixels.
const std::vector<uint16_t>& ScreenPixels(int* width, int* height) {
    State& st = S();
    if (st.screen.empty()) ComposeLocked();
    *width = st.screenWidth;
    *height = st.screenHeight;
    return st.screen;
}

namespace {

// A shown map drawn on since the screen was last composed: the map layers show what their
// engine draws, whether or not a screen update follows.
bool MapDrawnLocked() {
    // Interface surfaces are left out on purpose: what is drawn on them waits for a
    // GFX_UpdateScreen.
    for (GFX_Surface* s : S().surfaces)
        if (s->kind == Kind::Map && s->damageCount > 0 && MapLayerShown(s->layer)) return true;
    return false;
}

// Presents the composed screen; the window is drawn only on the UI thread, an
// update from another thread is shown by the next input poll.
void PresentLocked() {
    State& st = S();
    // Headless runs have nothing to show; the composed screen stays available for captures and
    // pixel reads.
    if (!PresenterActive()) return;
    if (std::this_thread::get_id() != st.uiThread) {
        g_presentPending = true;
        return;
    }
    g_presentPending = false;
    PresenterShow(st.screen.data(), st.screenWidth, st.screenHeight);
}

}  // namespace

// Called at the input poll. It shows a compose left over from another thread and also picks up map
// drawing that no screen update followed. If the lock is busy it returns at once, and the pending
// mark stays set for the next poll.
void PresentIfPending() {
    if (!PresenterActive()) return;
    // Never waits on a drawing thread: the next slice comes within milliseconds.
    std::unique_lock<std::recursive_mutex> guard(Lock(), std::try_to_lock);
    if (!guard.owns_lock()) return;
    const bool mapDrawn = MapDrawnLocked();
    if (!mapDrawn && !g_presentPending) return;
    if (mapDrawn) ComposeChangedLocked();
    PresentLocked();
}

namespace {

// The window's drawing context draws on the screen itself: the line lies above every
// surface and is shown at once.
void ScreenLine(int x0, int y0, int x1, int y1, int width, COLORREF color) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    State& st = S();
    // The line surface is made at the first line, so programs that never draw on the window pay
    // nothing for it. If creating it fails, this line is dropped and the next one tries again.
    if (!st.ink) {
        st.ink = GFX_CreateSurface(0, 0, st.screenWidth, st.screenHeight, 0);
        if (!st.ink) return;
        st.ink->kind = Kind::Interface;
        st.ink->attachOrder = UINT64_MAX;   // above whatever is attached later
    }
    GFX_Context* c = &st.ink->context;
    // A COLORREF holds red in the lowest byte, then green, then blue: 0x0000FF is pure red.
    GFX_SetColor(c, (int)(color & 0xFF), (int)(color >> 8 & 0xFF), (int)(color >> 16 & 0xFF), 255);
    // Brought into 1 to 64 because GFX_SetPenWidth refuses other widths, and the line would be
    // drawn with the pen of the line before.
    GFX_SetPenWidth(c, std::max(1, std::min(width, 64)));
    const int16_t points[] = {(int16_t)x0, (int16_t)y0, (int16_t)x1, (int16_t)y1};
    GFX_DrawPolyline(c, 2, points);
    // Half the pen to each side plus one pixel of margin. A pen of 3 gives 2, so a line from x =
    // 10 to 20 is boxed from 8 to 23, right edge exclusive.
    const int reach = width / 2 + 1;
    const RECT line{(LONG)std::max(0, std::min(x0, x1) - reach), (LONG)std::max(0, std::min(y0, y1) - reach),
                    (LONG)std::min(st.screenWidth, std::max(x0, x1) + reach + 1),
                    (LONG)std::min(st.screenHeight, std::max(y0, y1) + reach + 1)};
    RECT& k = st.inked;
    // An empty box is replaced, not joined, as joining with 0,0,0,0 would stretch it to the
    // screen's corner.
    k = k.left >= k.right ? line
                          : RECT{std::min(k.left, line.left), std::min(k.top, line.top), std::max(k.right, line.right),
                                 std::max(k.bottom, line.bottom)};
    ComposeChangedLocked();
    PresentLocked();
}

// A screen update draws the surfaces anew: the lines drawn on the screen before it go.
void ClearScreenLinesLocked() {
    State& st = S();
    RECT& k = st.inked;
    if (!st.ink || k.left >= k.right || k.top >= k.bottom) return;
    for (int y = k.top; y < k.bottom; ++y)
        std::fill_n(st.ink->pixels.begin() + (ptrdiff_t)y * st.ink->width + k.left, k.right - k.left, 0);
    // Comes before the box is reset and before the caller composes, so that the erased part is
    // drawn again from the surfaces below.
    Touch(st.ink, k);
    k = RECT{0, 0, 0, 0};
}

}  // namespace

}  // namespace gfx

using namespace gfx;

// ---------------------------------------------------------------------------
// Library and window
// ---------------------------------------------------------------------------
void* GFX_BindWindow(HWND window) {
    // Must come before GFX_Initialize, which accepts only the handle returned here.
    std::lock_guard<std::recursive_mutex> guard(Lock());
    State& st = S();
    RECT r{0, 0, 0, 0};
    int w = kDefaultScreenWidth, h = kDefaultScreenHeight;
    // Without a window, or with a client area that is empty or larger than kMaxSurfaceSide, the
    // default screen size is used.
    if (window && GetClientRect(window, &r) && r.right - r.left > 0 && r.bottom - r.top > 0 &&
        r.right - r.left <= kMaxSurfaceSide && r.bottom - r.top <= kMaxSurfaceSide) {
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    st.window = window;
    st.screenWidth = w;
    st.screenHeight = h;
    // Dropping the old picture makes the next compose allocate one of the new size.
    st.screen.clear();
    st.bound = true;
    return &st;
}

int GFX_Initialize(void* handle) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    State& st = S();
    if (handle != &st || !st.bound) return -1;
    // A repeated call succeeds without doing anything, so the UI thread stays the one of the first
    // call.
    if (st.initialized) return 0;
    st.uiThread = std::this_thread::get_id();
    st.initialized = true;
    const char* headless = std::getenv("NAVI_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");   // a display of SDL's own (offscreen, dummy)
    // A window is opened unless NAVI_HEADLESS is exactly 1, and only if DISPLAY or SDL_VIDEODRIVER
    // is set and not empty. Failing to open it is not an error: the code then runs without one.
    bool wantWindow = !(headless && std::strcmp(headless, "1") == 0) &&
                      ((display && *display) || (driver && *driver));
    if (wantWindow && !PresenterOpen(st.window, st.screenWidth, st.screenHeight))
        VKL_Fenrik_DebugPrintf("[GFX] no window, running headless\n");
    WinCE_SetCaptureHandler(GFX_CaptureToProgramFolder);
    WinCE_SetLineHandler(ScreenLine);
    ComposeLocked();
    return 0;
}

// Ends the presenter, fonts and handlers but keeps the binding and the program's surfaces, so
// GFX_Initialize can be called again with the same handle.
int GFX_Shutdown(int /*value*/) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    State& st = S();
    if (!st.initialized) return 0;
    WinCE_SetCaptureHandler(nullptr);
    WinCE_SetLineHandler(nullptr);
    // Released through GFX_DestroySurface so that it leaves the surface list as well.
    if (st.ink) GFX_DestroySurface(st.ink);
    st.ink = nullptr;
    st.inked = RECT{0, 0, 0, 0};
    PresenterClose();
    ReleaseFonts();
    st.initialized = false;
    return 0;
}

void GFX_HandlePaint(HWND /*window*/, const MSG* /*message*/) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // A paint request composes everything, not just the damage, and then shows it if this is the
    // UI thread.
    ComposeLocked();
    PresentLocked();
}

int GFX_IsHeadless() { return PresenterActive() ? 0 : 1; }

int GFX_GetScreenSize(int* width, int* height) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (width) *width = S().screenWidth;
    if (height) *height = S().screenHeight;
    return 0;
}

// ---------------------------------------------------------------------------
// Surfaces and contexts
// ---------------------------------------------------------------------------
GFX_Surface* GFX_CreateSurface(int x, int y, int width, int height, uint32_t /*flags*/) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return nullptr;
    if (x < -kMaxSurfaceSide || x > kMaxSurfaceSide || y < -kMaxSurfaceSide ||
        y > kMaxSurfaceSide)
        return nullptr;
    auto* s = new (std::nothrow) GFX_Surface;
    if (!s) return nullptr;
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    // Allocating the pixels can throw; callers are told by nullptr, so the half-built surface is
    // deleted here.
    try {
        s->pixels.assign((size_t)width * height, 0);
    } catch (...) {
        delete s;
        return nullptr;
    }
    s->context.surface = s;
    ResetClip(s->context);
    // Taken only now, as no other thread can reach the surface before it is in the list.
    std::lock_guard<std::recursive_mutex> guard(Lock());
    s->layer = FreeMapLayer();
    S().surfaces.push_back(s);
    return s;
}

int GFX_DestroySurface(GFX_Surface* surface) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!Live(surface)) return -1;
    auto& v = S().surfaces;
    // Out of the list before the memory goes, so later Live checks on this pointer fail. The next
    // compose sees a shorter layer list and redraws the place it covered.
    v.erase(std::find(v.begin(), v.end(), surface));
    surface->context.magic = 0;
    delete surface;
    return 0;
}

// Turns a surface into the topmost interface surface below the window's lines. The record and
// palette are kept as pointers, so they must outlive the attachment. A bad record leaves the
// surface as it was.
int GFX_AttachSurface(GFX_Surface* surface, const GFX_UpdateRecord* record,
                      GFX_PaletteDescriptor* palette) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!Live(surface)) return -1;
    if (record && !RecordUsable(record)) return -1;
    surface->kind = Kind::Interface;
    surface->layer = 0;
    surface->attachOrder = ++S().attachCounter;
    surface->record = record;
    surface->palette = palette;
    return 0;
}

int GFX_DetachSurface(GFX_Surface* surface, const GFX_UpdateRecord* /*record*/, int, int) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!Live(surface) || surface->kind != Kind::Interface) return -1;
    // The surface lives on and keeps its pixels, but is no longer composed and its record no
    // longer called. GFX_AttachSurface can bring it back.
    surface->kind = Kind::Detached;
    surface->record = nullptr;
    return 0;
}

int GFX_GetSurfaceInfo(GFX_Surface* surface, int* x, int* y, int* width, int* height) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!Live(surface)) return -1;
    if (x) *x = surface->x;
    if (y) *y = surface->y;
    if (width) *width = surface->width;
    if (height) *height = surface->height;
    return 0;
}

int GFX_GetSurfaceSize(GFX_Surface* surface, int* width, int* height, int /*flags*/) {
    return GFX_GetSurfaceInfo(surface, nullptr, nullptr, width, height);
}

GFX_Context* GFX_GetContext(GFX_Surface* surface) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return Live(surface) ? &surface->context : nullptr;
}

int GFX_ReadPixel(GFX_Surface* surface, int x, int y, uint16_t* rgb565) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!Live(surface) || !rgb565 || x < 0 || y < 0 || x >= surface->width ||
        y >= surface->height)
        return -1;
    *rgb565 = surface->pixels[(size_t)y * surface->width + x];
    return 0;
}

// Reads the picture of the last compose; drawing done since then is not in it.
int GFX_ReadScreenPixel(int x, int y, uint16_t* rgb565) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    int w, h;
    const auto& px = ScreenPixels(&w, &h);
    if (!rgb565 || x < 0 || y < 0 || x >= w || y >= h) return -1;
    *rgb565 = px[(size_t)y * w + x];
    return 0;
}

int GFX_GetClipRect(GFX_Context* context, RECT* clip) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!SurfaceOf(context) || !clip) return -1;
    *clip = context->clip;
    return 0;
}

// Takes inclusive right and bottom edges and stores exclusive ones: 10,10,19,19 becomes a 10 by 10
// clip ending at 20,20. The values 0,0,-1,-1 restore the full clip. Anything else is cut to the
// surface.
int GFX_SetClipRect(GFX_Context* context, int left, int top, int right, int bottom) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s) return -1;
    if (left == 0 && top == 0 && right == -1 && bottom == -1) {
        ResetClip(*context);
        return 0;
    }
    int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    // Widened before adding 1, so the largest int does not overflow.
    int64_t r = std::min<int64_t>((int64_t)right + 1, s->width);
    int64_t b = std::min<int64_t>((int64_t)bottom + 1, s->height);
    if (l >= r || t >= b) {
        context->clip = RECT{0, 0, 0, 0};   // nothing to draw until the next clip
        return -1;
    }
    context->clip = RECT{(LONG)l, (LONG)t, (LONG)r, (LONG)b};
    return 0;
}

// Modes form a stack of at most 64 per context, and GFX_EndMode removes only the one begun last.
// Ending them in another order returns -1 and leaves the stack alone.
int GFX_BeginMode(GFX_Context* context, uint32_t mode) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!SurfaceOf(context) || context->modes.size() >= 64) return -1;
    context->modes.push_back(mode);
    return 0;
}

int GFX_EndMode(GFX_Context* context, uint32_t mode) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!SurfaceOf(context) || context->modes.empty() || context->modes.back() != mode) return -1;
    context->modes.pop_back();
    return 0;
}

int GFX_SetColor(GFX_Context* context, int red, int green, int blue, int alpha) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!SurfaceOf(context)) return -1;
    // Out-of-range parts are pulled to the nearest end, not refused: 300 becomes 255 and -5
    // becomes 0.
    auto clamp = [](int v) { return (uint8_t)std::min(255, std::max(0, v)); };
    context->color = Color{clamp(red), clamp(green), clamp(blue), clamp(alpha)};
    return 0;
}

int GFX_SetPenWidth(GFX_Context* context, int width) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!SurfaceOf(context) || width <= 0 || width > 64) return -1;
    context->penWidth = width;
    return 0;
}

// ---------------------------------------------------------------------------
// Screen update and capture
// ---------------------------------------------------------------------------
int GFX_UpdateScreen(GFX_Surface* surface, const GFX_UpdateRecord* record, uint32_t effect) {
    std::vector<Pending> pending;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        if (!Live(surface)) return -1;
        if (record && !RecordUsable(record)) return -1;
        std::vector<GFX_Surface*> ui;
        for (GFX_Surface* s : S().surfaces)
            if (s->kind == Kind::Interface && s->record) ui.push_back(s);
        // Callbacks run from the lowest surface to the topmost, the order in which the surfaces
        // are composed.
        std::stable_sort(ui.begin(), ui.end(), [](GFX_Surface* a, GFX_Surface* b) {
            return a->attachOrder < b->attachOrder;
        });
        for (GFX_Surface* s : ui) pending.push_back({s, s->record});
        // A surface that is not attached as interface is not in the list above, so the record
        // passed for it is added here and runs last.
        if (record && surface->kind != Kind::Interface) pending.push_back({surface, record});
    }
    // Callbacks run without the lock held across them (they take the interface's
    // own mutexes); an update started from inside a callback only composes.
    if (t_updateDepth == 0) {
        ++t_updateDepth;
        for (const Pending& p : pending) {
            GFX_UpdateCallback callback;
            GFX_Context* context;
            {
                std::lock_guard<std::recursive_mutex> guard(Lock());
                if (!Live(p.surface)) continue;   // destroyed by an earlier callback
                // Skips a surface that an earlier callback attached again with another record,
                // since this entry's record is no longer the one in force.
                if (p.surface->kind == Kind::Interface && p.surface->record != p.record) continue;
                // Each callback starts with the whole surface open to drawing, whatever clip was
                // left behind by earlier drawing.
                ResetClip(p.surface->context);
                callback = p.record->handler->callback;
                context = &p.surface->context;
            }
            callback(context);
        }
        --t_updateDepth;
    }
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // After the callbacks, so lines they drew on the window go as well, and before composing, so
    // the new picture does not contain them.
    ClearScreenLinesLocked();
    ComposeChangedLocked();
    PresentLocked();
    g_lastEffect = effect;
    g_updateDone = 1;
    return 0;
}

// The work is finished inside GFX_UpdateScreen itself, so from the first successful update on this
// stays 1.
int GFX_IsUpdateDone() { return g_updateDone.load(); }
uint32_t GFX_GetLastEffect() { return g_lastEffect.load(); }

// Composes afresh and returns a BMP in memory that the caller hands back through GFX_FreeCapture.
// On failure the outputs are null and 0, provided both pointers were given.
int GFX_CaptureScreen(unsigned char** data, uint32_t* size) {
    if (!data || !size) return -1;
    *data = nullptr;
    *size = 0;
    std::vector<unsigned char> bmp;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        ComposeLocked();
        int w, h;
        const auto& px = ScreenPixels(&w, &h);
        // Encoded under the lock because px refers to the live screen; the allocation and copy
        // after it need no lock.
        bmp = EncodeBmp(px.data(), w, h);
    }
    auto* out = static_cast<unsigned char*>(std::malloc(bmp.size()));
    if (!out) return -1;
    std::memcpy(out, bmp.data(), bmp.size());
    *data = out;
    *size = (uint32_t)bmp.size();
    ++g_capturesHeld;
    return 0;
}

int GFX_FreeCapture(unsigned char* data) {
    // Null is accepted and not counted, matching free().
    if (data) --g_capturesHeld;
    std::free(data);
    return 0;
}

int GFX_Test_CapturesHeld() { return g_capturesHeld.load(); }

int GFX_Test_ReadWindow(std::vector<uint16_t>* pixels, int* width, int* height) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    int w = 0, h = 0;
    if (!PresenterReadBack(pixels, &w, &h)) return -1;
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

int GFX_WriteScreenPng(const char* path) {
    if (!path || !*path) return -1;
    std::vector<uint16_t> copy;
    int w, h;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        ComposeLocked();
        // A copy, so the PNG is written without holding up threads that want to draw.
        copy = ScreenPixels(&w, &h);
    }
    return WritePng(path, copy.data(), w, h);
}

// ---------------------------------------------------------------------------
// Map layers
// ---------------------------------------------------------------------------
int GFX_SetLayerSwitch(int group, int item, int on) {
    if (group < 0 || group >= kLayerGroups || item < 0 || item >= kLayerItems) return -1;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // Kept for GFX_GetLayerSwitch; what MapLayerShown shows depends on guideLayer and the layout
    // instead.
    S().layerSwitch[group][item] = on != 0;
    return 0;
}

namespace {
// An atomic of its own, on at the start, so reading and setting it needs no lock.
std::atomic<int>& OverlayUpdates() {
    static std::atomic<int> on{1};
    return on;
}
}  // namespace

int GFX_SetOverlayUpdates(int on) {
    OverlayUpdates() = on != 0 ? 1 : 0;
    return 0;
}

int GFX_GetOverlayUpdates(void) { return OverlayUpdates(); }

int GFX_GetLayerSwitch(int group, int item) {
    if (group < 0 || group >= kLayerGroups || item < 0 || item >= kLayerItems) return -1;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return S().layerSwitch[group][item] ? 1 : 0;
}

// Shows or hides one map layer from 0 to 7. Nothing is composed here: the next compose finds a
// different set of layers and redraws the screen.
int GFX_SetGuideLayer(int /*a*/, int layer, int /*c*/, int on) {
    if (layer < 0 || layer >= 8) return -1;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().guideLayer[layer] = on != 0;
    return 0;
}

int GFX_SetScreenLayout(int layout) {
    if (layout < 0 || layout > 2) return -1;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().layout = layout;
    return 0;
}

// Moves map surfaces only, found by layer number. The new place shows at the next compose, which
// notices that the position differs from the last one.
int GFX_MoveLayer(int layer, int x, int y) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    GFX_Surface* s = MapLayer(layer);
    if (!s || x < -kMaxSurfaceSide || x > kMaxSurfaceSide || y < -kMaxSurfaceSide ||
        y > kMaxSurfaceSide)
        return -1;
    s->x = x;
    s->y = y;
    return 0;
}

// Changes the caller's coordinates so that the surface would fit on the screen, but does not move
// it. On a screen 800 wide a surface of 200 asked for x = 700 gets 600; one wider than the screen
// gets 0.
int GFX_AdjustLayerPosition(GFX_Surface* surface, int* x, int* y) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!Live(surface) || !x || !y) return -1;
    const State& st = S();
    *x = std::max(0, std::min(*x, st.screenWidth - surface->width));
    *y = std::max(0, std::min(*y, st.screenHeight - surface->height));
    return 0;
}

int GFX_NoteViewAreaChange() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    ++S().viewAreaChanges;
    return 0;
}

int GFX_StartMotion(int framesPerSecond) {
    // Refused because 0 is the mark for no motion.
    if (framesPerSecond <= 0) return -1;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().motion = framesPerSecond;
    return 0;
}

int GFX_StopMotion() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().motion = 0;
    return 0;
}

int GFX_IsMoving() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return S().motion ? 1 : 0;
}

int GFX_ScrollStarted() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().scrolling = true;
    return 0;
}

int GFX_ScrollStopped() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().scrolling = false;
    return 0;
}

int GFX_Call203(int on) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().call203 = on;
    return 0;
}

int GFX_Call190(int on) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    S().call190 = on;
    return 0;
}

int GFX_GetCall190(void) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return S().call190;
}
