// The view's camera and renderer: our own rasteriser straight on an RGB565 frame (clipped
// polylines with widths as spans, filled polygons), labels rasterised once and kept, the
// finished frame handed to the surface at once. Roads come from a grid of the links built
// once per map data set. A frame is drawn in bands of rows side by side on the view thread
// and a few helper threads, while one of them places the labels; the bands make up the frame
// drawn whole pixel for pixel.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/edbs/EDBS.h"
#include "platform/engines/IS_View/ViewEngine.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL_SpinWait.h"


namespace isview {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111319.49;
// Bands of rows a frame is drawn in, side by side on the view thread and the frame helpers.
// Fixed, so that a frame comes out the same on every machine (tests may draw in one band).
constexpr int kBands = 4;
std::atomic<int> g_bands{kBands};

inline uint16_t Rgb(unsigned r, unsigned g, unsigned b) {
    uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return v ? v : 1;
}

struct Colours {
    uint16_t land, sky, area[4], areaEdge, road[5], casing, course, vehicle, vehicleEdge, poi, mark,
        icon, highlight, rect;
    uint16_t alternative[4];   // the courses of a multi-route calculation, by their route condition
    uint16_t chosenEdge;       // around the chosen one of them
    uint16_t text;          // 1-5-5-5
    uint32_t textOutline;   // 0xRRGGBB
};

uint16_t To1555(unsigned r, unsigned g, unsigned b) {
    return (uint16_t)(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

Colours MakeColours(bool night, uint8_t scheme) {
    Colours c{};
    // The scheme tints the land a little; day and night are the main difference.
    const unsigned t = (scheme & 3) * 8;
    if (!night) {
        c.land = Rgb(238 - t, 234, 222 + t);
        c.sky = Rgb(170, 200, 235);
        c.area[0] = Rgb(226, 232, 214);
        c.area[1] = Rgb(232, 224, 226);
        c.area[2] = Rgb(222, 228, 236);
        c.area[3] = Rgb(236, 232, 210);
        c.areaEdge = Rgb(190, 180, 200);
        c.road[0] = Rgb(240, 130, 40);
        c.road[1] = Rgb(245, 190, 60);
        c.road[2] = Rgb(250, 230, 120);
        c.road[3] = Rgb(255, 255, 255);
        c.road[4] = Rgb(250, 250, 250);
        c.casing = Rgb(150, 140, 130);
        c.text = To1555(40, 40, 40);
        c.textOutline = 0xFFFFFF;
    } else {
        c.land = Rgb(40 + t, 44, 56);
        c.sky = Rgb(10, 16, 40);
        c.area[0] = Rgb(48, 54, 60);
        c.area[1] = Rgb(54, 48, 60);
        c.area[2] = Rgb(44, 52, 66);
        c.area[3] = Rgb(56, 54, 50);
        c.areaEdge = Rgb(80, 80, 100);
        c.road[0] = Rgb(200, 110, 40);
        c.road[1] = Rgb(190, 150, 60);
        c.road[2] = Rgb(150, 140, 90);
        c.road[3] = Rgb(120, 120, 130);
        c.road[4] = Rgb(100, 100, 110);
        c.casing = Rgb(20, 20, 24);
        c.text = To1555(230, 230, 230);
        c.textOutline = 0x101010;
    }
    c.course = Rgb(40, 90, 230);
    // Apart from each other and from every road class: the recommended one in the route's own
    // colour. The skins' route-type rows show the same colours.
    c.alternative[0] = c.course;
    c.alternative[1] = Rgb(150, 60, 210);
    c.alternative[2] = Rgb(30, 160, 60);
    c.alternative[3] = Rgb(225, 50, 130);
    c.chosenEdge = night ? Rgb(20, 20, 24) : Rgb(255, 255, 255);
    c.vehicle = Rgb(220, 30, 30);
    c.vehicleEdge = Rgb(255, 255, 255);
    c.poi = Rgb(0, 150, 120);
    c.mark = Rgb(200, 0, 160);
    c.icon = Rgb(0, 120, 220);
    c.highlight = Rgb(255, 0, 0);
    c.rect = Rgb(255, 60, 0);
    return c;
}

// ---- Rasteriser ------------------------------------------------------------------------------

// floor and ceil for pixel positions (well inside the int range).
inline int Floor(double v) {
    const int i = (int)v;
    return i - (v < i);
}
inline int Ceil(double v) {
    const int i = (int)v;
    return i + (v > i);
}

// n pixels of colour c from p on, sixteen at a time where SSE2 is there, else four.
void Fill16(uint16_t* p, size_t n, uint16_t c) {
#if defined(__SSE2__)
    for (; n && ((uintptr_t)p & 15); --n) *p++ = c;
    const __m128i eight = _mm_set1_epi16((short)c);
    for (; n >= 16; n -= 16, p += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), eight);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 8), eight);
    }
#endif
    for (; n && ((uintptr_t)p & 7); --n) *p++ = c;
    const uint64_t four = 0x0001000100010001ull * c;
    for (; n >= 4; n -= 4, p += 4) std::memcpy(p, &four, sizeof four);
    for (; n; --n) *p++ = c;
}

// A frame of w x h pixels, or the band of its rows [top, bottom) that one thread draws: all
// drawing is clipped to the band, in the frame's own coordinates, so that bands drawn side by
// side make up the frame.
class Frame {
public:
    // The whole frame; sizes the pixel buffer.
    Frame(std::vector<uint16_t>* pixels, int w, int h) : Frame((pixels->resize((size_t)w * h), pixels->data()), w, h, 0, h) {}
    Frame(uint16_t* p, int w, int h, int top, int bottom) : p_(p), w_(w), h_(h), top_(top), bottom_(bottom) {}
    // The first row, then copies of what is done, doubling.
    void Clear(uint16_t c) {
        uint16_t* const first = p_ + (size_t)top_ * w_;
        const size_t n = (size_t)w_ * (bottom_ - top_), row = std::min<size_t>(n, (size_t)w_);
        Fill16(first, row, c);
        for (size_t done = row; done < n;) {
            const size_t k = std::min(done, n - done);
            std::memcpy(first + done, first, k * sizeof(uint16_t));
            done += k;
        }
    }
    void FillRect(int x0, int y0, int x1, int y1, uint16_t c) {   // exclusive right/bottom
        x0 = std::max(x0, 0), y0 = std::max(y0, top_), x1 = std::min(x1, w_), y1 = std::min(y1, bottom_);
        for (int y = y0; y < y1; ++y) Span(y, x0, x1 - 1, c);
    }
    // Even-odd scanline fill of a polygon given in doubles.
    void FillPolygon(const double* xs, const double* ys, int n, uint16_t c) {
        if (n < 3) return;
        if (n == 4 && ((xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0]) ||
                       (ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0]))) {
            // A rectangle along the axes: the pixels whose centres lie inside, row by row.
            const double l = std::min(xs[0], xs[2]), r = std::max(xs[0], xs[2]);
            const double t = std::min(ys[0], ys[2]), b = std::max(ys[0], ys[2]);
            auto px = [](double v, double lim) { return std::min(std::max(v, -1.0), lim + 1); };
            FillRect(Ceil(px(l, w_) - 0.5), Ceil(px(t, h_) - 0.5), Floor(px(r, w_) - 0.5) + 1,
                     Floor(px(b, h_) - 0.5) + 1, c);
            return;
        }
        double minY = ys[0], maxY = ys[0];
        for (int i = 1; i < n; ++i) minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
        int y0 = std::max(top_, (int)std::ceil(minY - 0.5)), y1 = std::min(bottom_ - 1, (int)std::floor(maxY - 0.5));
        double cross[64];
        for (int y = y0; y <= y1; ++y) {
            const double sy = y + 0.5;
            int k = 0;
            for (int i = 0, j = n - 1; i < n && k < 64; j = i++) {
                if ((ys[i] <= sy) != (ys[j] <= sy))
                    cross[k++] = xs[i] + (sy - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]);
            }
            std::sort(cross, cross + k);
            for (int m = 0; m + 1 < k; m += 2)
                Span(y, (int)std::ceil(cross[m] - 0.5), (int)std::floor(cross[m + 1] - 0.5), c);
        }
    }
    // (Disc and Runs are kept out of line: inlined, they crowd the segments' hot path.)
    [[gnu::noinline]] void Disc(double x, double y, double r, uint16_t c) {
        // (off the band it draws nothing; tested first in floating point, a far centre
        // would not fit an int)
        if (!(y + r >= top_ && y - r < bottom_ && x + r >= 0 && x - r < w_)) return;
        int y0 = std::max(top_, (int)(y - r)), y1 = std::min(bottom_ - 1, (int)(y + r));
        for (int yy = y0; yy <= y1; ++yy) {
            double dy = yy + 0.5 - y, s = r * r - dy * dy;
            if (s < 0) continue;
            s = std::sqrt(s);
            Span(yy, Ceil(x - s - 0.5), Floor(x + s - 0.5), c);
        }
    }
    // A segment of the given width, clipped to the frame; false when nothing was on it. Drawn
    // as runs across its major axis, one per column (mostly horizontal) or row (mostly
    // vertical), as long as the width measured along that axis: a one-pixel run is the thin
    // line, and a road along the grid is written in whole spans or short columns.
    bool Segment(double x0, double y0, double x1, double y1, double width, uint16_t c) {
        const double m = width + 2;
        if ((x0 < -m && x1 < -m) || (x0 > w_ + m && x1 > w_ + m) || (y0 < top_ - m && y1 < top_ - m) ||
            (y0 > bottom_ + m && y1 > bottom_ + m))
            return false;
        const double dx = x1 - x0, dy = y1 - y0, adx = std::fabs(dx), ady = std::fabs(dy);
        if (adx < 1e-9 && ady < 1e-9) {
            if (width > 1.5) Disc(x0, y0, width / 2, c);
            else if (x0 >= 0 && y0 >= top_ && x0 < w_ && y0 < bottom_) p_[(size_t)Floor(y0) * w_ + Floor(x0)] = c;
            return true;
        }
        // Up to one pixel wide the run is a single pixel whatever the slope.
        const double stretch = width <= 1.05 ? 1 : std::sqrt(dx * dx + dy * dy) / std::max(adx, ady);
        if (std::fabs(x0) < kNear && std::fabs(y0) < kNear && std::fabs(x1) < kNear && std::fabs(y1) < kNear)
            return Line(x0, y0, x1, y1, std::max(1, (int)(width * stretch + 0.5)), c);
        if (adx >= ady) {
            if (dx < 0) std::swap(x0, x1), std::swap(y0, y1);
            return Runs(x0, y0, x1, y1, width * stretch, 0, w_, top_, bottom_, 1, w_, c);
        }
        if (dy < 0) std::swap(x0, x1), std::swap(y0, y1);
        return Runs(y0, x0, y1, x1, width * stretch, top_, bottom_, 0, w_, w_, 1, c);
    }
    // A segment drawn as runs of n pixels across its major axis (as Runs does), in 16.16 fixed
    // point: for ends near the frame (within kNear pixels), where that cannot overflow.
    static constexpr double kNear = 8192;
    bool Line(double x0, double y0, double x1, double y1, int n, uint16_t c) {
        const double m = n + 1;
        if ((x0 < -m && x1 < -m) || (x0 >= w_ + m && x1 >= w_ + m) || (y0 < top_ - m && y1 < top_ - m) ||
            (y0 >= bottom_ + m && y1 >= bottom_ + m))
            return false;
        // Pixel positions offset by a whole number of pixels so that they stay positive.
        const double k = 65536.0, bias = 16384.0, half = 0.5 - n * 0.5;
        const int32_t origin = 16384;
        const int32_t ax = ((int32_t)((x0 + bias) * k) >> 16) - origin, ay = ((int32_t)((y0 + bias) * k) >> 16) - origin;
        const int32_t bx = ((int32_t)((x1 + bias) * k) >> 16) - origin, by = ((int32_t)((y1 + bias) * k) >> 16) - origin;
        const int32_t adx = std::abs(bx - ax), ady = std::abs(by - ay);
        uint16_t* const p = p_;
        const int w = w_;
        // The major axis by the segment's own slope, not by the pixels its ends are in: a run
        // at a pixel's centre then stays within half a pixel of the segment's line, however
        // short (a steep stub across two columns taken along them would reach rows away).
        const double dx = x1 - x0, dy = y1 - y0;
        if (std::fabs(dx) >= std::fabs(dy)) {   // a run per column
            if (n == 1 && adx == 0 && ady == 0) {
                if (ay < top_ || ay >= bottom_ || ax < 0 || ax >= w_) return false;
                p[(size_t)ay * w + ax] = c;
                return true;
            }
            const double slope = dx == 0 ? 0 : dy / dx;
            const int32_t step = (int32_t)(slope * k);
            const double ox = ax <= bx ? x0 : x1, oy = ax <= bx ? y0 : y1;
            const int32_t ka = std::max(std::min(ax, bx), 0), kb = std::min(std::max(ax, bx), w_ - 1);
            if (ka > kb) return false;
            int32_t f = (int32_t)((oy + (ka + 0.5 - ox) * slope + half + bias) * k);
            if (n == 1 && ady == 0) {   // along a row of pixels: that row, in the band that has it
                if (ay >= top_ && ay < bottom_) Span(ay, ka, kb, c);
                return true;
            }
            // The rows move one way along the segment: when the runs at both ends lie in the
            // band, all between do, and are written without a look at each pixel.
            const int32_t first = (f >> 16) - origin, last = ((f + (kb - ka) * step) >> 16) - origin;
            if (std::min(first, last) >= top_ && std::max(first, last) + n <= bottom_) {
                if (n == 1) {
                    for (int32_t x = ka; x <= kb; ++x, f += step) p[(size_t)((f >> 16) - origin) * w + x] = c;
                    return true;
                }
                for (int32_t x = ka; x <= kb; ++x, f += step) {
                    uint16_t* q = p + (size_t)((f >> 16) - origin) * w + x;
                    for (int32_t j = 0; j < n; ++j, q += w) *q = c;
                }
                return true;
            }
            const uint32_t rows = (uint32_t)(bottom_ - top_);
            for (int32_t x = ka; x <= kb; ++x, f += step) {
                const int32_t top = (f >> 16) - origin;
                for (int32_t j = 0; j < n; ++j) {
                    const int32_t y = top + j;
                    if ((uint32_t)(y - top_) < rows) p[(size_t)y * w + x] = c;
                }
            }
            return true;
        }
        const double slope = dx / dy;   // a run per row
        const int32_t step = (int32_t)(slope * k);
        const double ox = ay <= by ? x0 : x1, oy = ay <= by ? y0 : y1;
        const int32_t ka = std::max(std::min(ay, by), top_), kb = std::min(std::max(ay, by), bottom_ - 1);
        if (ka > kb) return false;
        // The run at the first row on the frame, stepped on to the band's: the same rows as
        // the whole frame drawn at once (where a band starts does not move a pixel).
        const int32_t onFrame = std::max(std::min(ay, by), 0);
        int32_t f = (int32_t)((ox + (onFrame + 0.5 - oy) * slope + half + bias) * k) + (ka - onFrame) * step;
        uint16_t* row = p + (size_t)ka * w;
        if (n == 1 && adx == 0) {   // along a column of pixels: that column, when it is on the frame
            if (ax >= 0 && ax < w_)
                for (int32_t y = ka; y <= kb; ++y, row += w) row[ax] = c;
            return true;
        }
        // As above: when the runs at both ends lie in the frame, all between do.
        const int32_t first = (f >> 16) - origin, last = ((f + (kb - ka) * step) >> 16) - origin;
        if (std::min(first, last) >= 0 && std::max(first, last) + n <= w) {
            if (n == 1) {
                for (int32_t y = ka; y <= kb; ++y, f += step, row += w) row[(f >> 16) - origin] = c;
                return true;
            }
            for (int32_t y = ka; y <= kb; ++y, f += step, row += w) std::fill_n(row + ((f >> 16) - origin), n, c);
            return true;
        }
        for (int32_t y = ka; y <= kb; ++y, f += step, row += w) {
            const int32_t left = (f >> 16) - origin;
            if (left >= 0 && left + n <= w) {
                for (int32_t j = 0; j < n; ++j) row[left + j] = c;
                continue;
            }
            for (int32_t j = 0; j < n; ++j)
                if ((uint32_t)(left + j) < (uint32_t)w) row[left + j] = c;
        }
        return true;
    }
    bool Thin(double x0, double y0, double x1, double y1, uint16_t c) {
        if (!(std::fabs(x0) < kNear && std::fabs(y0) < kNear && std::fabs(x1) < kNear && std::fabs(y1) < kNear))
            return Segment(x0, y0, x1, y1, 1, c);
        return Line(x0, y0, x1, y1, 1, c);
    }
    // pts: n points as x, y pairs. `drawn` counts the segments drawn that belong to this band.
    void Polyline(const double* pts, size_t n, double width, uint16_t c, uint32_t* drawn) {
        if (width <= 1.05) {
            for (size_t i = 0; i + 1 < n; ++i)
                if (Thin(pts[2 * i], pts[2 * i + 1], pts[2 * i + 2], pts[2 * i + 3], c) && drawn &&
                    Owns(pts[2 * i + 1], pts[2 * i + 3]))
                    ++*drawn;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            if (Segment(pts[2 * i], pts[2 * i + 1], pts[2 * i + 2], pts[2 * i + 3], width, c) && drawn &&
                Owns(pts[2 * i + 1], pts[2 * i + 3]))
                ++*drawn;
            // the joint, whether or not this band had a pixel of the segment before it: the
            // disc can reach rows the segment does not
            if (width > 2.5 && i + 2 < n) Disc(pts[2 * i + 2], pts[2 * i + 3], width / 2, c);
        }
    }
    void Polyline(const std::vector<double>& pts, double width, uint16_t c, uint32_t* drawn) {
        Polyline(pts.data(), pts.size() / 2, width, c, drawn);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    // A prepared text with its top left at (x, y), clipped to the band.
    void Text(const GFX_PreparedText* text, int x, int y) {
        GFX_DrawPreparedText(text, p_ + (size_t)top_ * w_, w_, bottom_ - top_, x, y - top_);
    }
    // The band's rows into the surface (which keeps RGB565 like the frame).
    void Blit(GFX_Surface* surface) {
        GFX_Blit565(GFX_GetContext(surface), p_ + (size_t)top_ * w_, 0, top_, w_, bottom_ - top_);
    }

private:
    // A segment drawn over several bands is counted by the band of its upper end (clamped
    // into the frame).
    bool Owns(double y0, double y1) const {
        const double y = std::min(y0, y1);   // its row lies in [top_, bottom_) when y does
        return (top_ == 0 || y >= top_) && (bottom_ >= h_ || y < bottom_);
    }
    // Pixels a..b of row y (inclusive), clipped to the frame.
    void Span(int y, int a, int b, uint16_t c) {
        a = std::max(a, 0), b = std::min(b, w_ - 1);
        if (a > b) return;
        uint16_t* row = p_ + (size_t)y * w_;
        if (b - a < 16) std::fill(row + a, row + b + 1, c);
        else Fill16(row + a, (size_t)(b - a + 1), c);
    }
    // The same in floating point for ends far off the frame: the runs of a segment from
    // (a0, b0) to (a1, b1), a0 <= a1, in axes where a is the major one: pixels alongLo to
    // alongHi - 1 on it (columns or rows), acrossLo to acrossHi - 1 on the other; aStride and
    // bStride are the pixel steps of one a and one b. Run k covers the pixel centres a = k + 0.5
    // with `extent` pixels centred on the segment there.
    [[gnu::noinline]] bool Runs(double a0, double b0, double a1, double b1, double extent, int alongLo, int alongHi, int acrossLo,
              int acrossHi, size_t aStride, size_t bStride, uint16_t c) {
        const int n = std::max(1, (int)(extent + 0.5));
        const double slope = (b1 - b0) / (a1 - a0);
        // The pixels along the axis [*lo, *hi] where the run reaches across [from, to).
        auto reach = [&](int from, int to, int alongFrom, int alongTo, double* lo, double* hi) {
            *lo = a0, *hi = a1;
            const bool inside = b0 >= from && b1 >= from && b0 < to && b1 < to;
            if (inside) {
            } else if (b1 != b0) {
                const double inv = (a1 - a0) / (b1 - b0);
                const double e0 = a0 + (from - n - 1 - b0) * inv - 0.5, e1 = a0 + (to + n + 1 - b0) * inv - 0.5;
                *lo = std::max(*lo, std::min(e0, e1)), *hi = std::min(*hi, std::max(e0, e1) + 1);
            } else if (b0 < from - n - 1 || b0 > to + n + 1) {
                return false;
            }
            *lo = std::max(*lo, (double)alongFrom), *hi = std::min(*hi, alongTo - 0.5);
            return *lo <= *hi;
        };
        double lo, hi, frameLo, frameHi;
        if (!reach(acrossLo, acrossHi, alongLo, alongHi, &lo, &hi)) return false;
        // and where it reaches the whole frame
        const bool alongX = aStride == 1;
        if (!reach(0, alongX ? h_ : w_, 0, alongX ? w_ : h_, &frameLo, &frameHi)) return false;
        const int ka = (int)lo, kb = (int)hi;   // both at least 0: truncation is the floor
        const int kf = std::min((int)frameLo, ka);
        // Start of each run in 16.16 fixed point: the centre less half the extent, rounded, at
        // the frame's first run and stepped on to the band's, so that where a band starts does
        // not move a pixel (that start lies within a few pixels of the frame, far inside the
        // fixed-point range).
        const double start = b0 + (kf + 0.5 - a0) * slope - n * 0.5 + 0.5;
        const int32_t step = (int32_t)(slope * 65536.0);
        int32_t f = (int32_t)((start + 1024.0) * 65536.0) - (1024 << 16) + (ka - kf) * step;
        uint16_t* at = p_ + (size_t)ka * aStride;
        const int last = acrossHi - 1;
        if (bStride == 1) {   // runs along rows
            for (int k = ka; k <= kb; ++k, f += step, at += aStride) {
                int b = f >> 16, e = b + n - 1;
                b = std::max(b, acrossLo), e = std::min(e, last);
                if (b <= e) std::fill(at + b, at + e + 1, c);
            }
        } else {
            for (int k = ka; k <= kb; ++k, f += step, at += aStride) {
                int b = f >> 16, e = b + n - 1;
                b = std::max(b, acrossLo), e = std::min(e, last);
                for (uint16_t* q = at + (size_t)b * bStride; b <= e; ++b, q += bStride) *q = c;
            }
        }
        return true;
    }
    uint16_t* p_;
    int w_, h_;
    int top_, bottom_;
};

double RoadWidth(int roadClass, double mpp) {
    static const double kMetres[5] = {28, 22, 16, 11, 7};
    static const double kMin[5] = {4, 3, 2, 1, 1};
    int k = std::min(std::max(roadClass, 0), 4);
    return std::min(14.0, std::max(kMin[k], kMetres[k] / mpp));
}

// ---- Link grid ---------------------------------------------------------------------------------
// The links of the map data by grid cell, as the map data maps them from its graph file. A
// link is in every cell its bounds meet (the very long ones in a list of their own); a query
// gives what MapData_GetLinksInRect gives, marked in a bit set by link id.

uint64_t Fingerprint(const MapDataGraph* g) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&g->linkCount, sizeof g->linkCount), mix(&g->nodeCount, sizeof g->nodeCount);
    if (g->linkCount) {
        mix(&g->links[0], sizeof g->links[0]), mix(&g->links[g->linkCount - 1], sizeof g->links[0]);
        mix(&g->links[g->linkCount / 2], sizeof g->links[0]);
        mix(&g->shapePoints[g->Link(0).shapeFirst], sizeof g->shapePoints[0]);
    }
    if (g->nodeCount) mix(&g->nodes[g->nodeCount - 1], sizeof g->nodes[0]);
    return h;
}

class LinkGrid {
public:
    using Info = MapDataLinkLook;

    LinkGrid(const MapDataGraph* g, const MapDataLinkGrid& grid) : links_(g->linkCount), g_(grid) {}
    const Info& info(uint32_t id) const { return g_.looks[id]; }
    uint32_t name(uint32_t id) const { return g_.names[id]; }

    // fn(id, info) for each link whose bounds meet the rectangle, ascending ids; `bits` is a
    // set of the caller's to mark them in, left clear. It holds a bit per link, then a bit per
    // word of those telling the words marked: only those are read and cleared, however far
    // apart the ids of a window's links lie on a large map.
    template <typename Fn>
    void ForEach(const MapDataRect& r, std::vector<uint64_t>* bits, Fn fn) const {
        size_t lo = 0, hi = 0;
        Query(r, bits, &lo, &hi);
        uint64_t* const words = bits->data();
        uint64_t* const marked = words + Words();
        for (size_t m = lo >> 6; m < (hi + 63) >> 6; ++m) {
            for (uint64_t s = marked[m]; s; s &= s - 1) {
                const size_t k = m * 64 + (unsigned)__builtin_ctzll(s);
                for (uint64_t w = words[k]; w; w &= w - 1) {
                    const uint32_t id = (uint32_t)(k * 64 + (unsigned)__builtin_ctzll(w));
                    fn(id, g_.looks[id]);
                }
                words[k] = 0;
            }
            marked[m] = 0;
        }
    }

private:
    static constexpr int kShift = MAPDATA_GRID_SHIFT;
    static int32_t Cell(int32_t v) { return v >> kShift; }
    static uint64_t Key(int32_t cx, int32_t cy) { return ((uint64_t)(uint32_t)cx << 32) | (uint32_t)cy; }

    size_t Words() const { return (links_ + 63) / 64; }

    // Marks the links whose bounds meet the rectangle, and their words; the words touched lie
    // in [*lo, *hi).
    void Query(const MapDataRect& r, std::vector<uint64_t>* bits, size_t* lo, size_t* hi) const {
        const size_t words = Words();
        bits->resize(words + (words + 63) / 64);
        uint64_t* w = bits->data();
        uint64_t* const marked = w + words;
        size_t a = words, b = 0;
        auto mark = [&](uint32_t id) {
            const size_t k = id >> 6;
            w[k] |= 1ull << (id & 63);
            marked[k >> 6] |= 1ull << (k & 63);
            a = std::min(a, k), b = std::max(b, k + 1);
        };
        auto meets = [&](uint32_t id) {
            const MapDataRect& o = g_.bounds[id];
            return o.minX <= r.maxX && o.maxX >= r.minX && o.minY <= r.maxY && o.maxY >= r.minY;
        };
        const MapDataGridCell* const cells = g_.cells;
        const MapDataGridCell* const cellsEnd = cells + g_.cellCount;
        // The rows of a column, as one or two runs of ascending keys (the rows below zero
        // sort after those above).
        auto column = [&](int32_t cx, int32_t cy0, int32_t cy1) {
            const bool colInside = (int64_t)cx * (1 << kShift) >= r.minX && ((int64_t)cx + 1) * (1 << kShift) - 1 <= r.maxX;
            const MapDataGridCell* it = std::lower_bound(cells, cellsEnd, Key(cx, cy0),
                                                         [](const MapDataGridCell& c, uint64_t k) { return c.key < k; });
            for (const uint64_t end = Key(cx, cy1); it != cellsEnd && it->key <= end; ++it) {
                const int32_t cy = (int32_t)(uint32_t)it->key;
                const bool inside = colInside && (int64_t)cy * (1 << kShift) >= r.minY &&
                                    ((int64_t)cy + 1) * (1 << kShift) - 1 <= r.maxY;
                for (uint32_t i = it->first; i < it->first + it->count; ++i) {
                    const uint32_t id = g_.cellLinks[i];
                    if (inside || meets(id)) mark(id);
                }
            }
        };
        if (r.minX <= r.maxX && r.minY <= r.maxY) {
            const int32_t cx0 = Cell(r.minX), cx1 = Cell(r.maxX), cy0 = Cell(r.minY), cy1 = Cell(r.maxY);
            for (int32_t cx = cx0; cx <= cx1; ++cx) {
                if (cy0 < 0 && cy1 >= 0) {
                    column(cx, cy0, -1);
                    column(cx, 0, cy1);
                } else {
                    column(cx, cy0, cy1);
                }
            }
            for (uint32_t k = 0; k < g_.wideCount; ++k)
                if (meets(g_.wideLinks[k])) mark(g_.wideLinks[k]);
        }
        *lo = a, *hi = std::max(a, b);
    }

    uint32_t links_;
    MapDataLinkGrid g_;
};

struct Label {
    int x, y, w, h;
    const GFX_PreparedText* text;
};

// What a frame's links and labels were found for. A frame of the same camera on the same map
// data finds the same links and projects them to the same points, and with the same names
// shown and the same places places the same labels: those of the last frame are taken as they
// are (a refresh, or a vehicle, course or mark moving over a map that stands still).
struct LinksKey {
    Camera camera;
    uint64_t data = 0;   // the map data's fingerprint, 0 none
    bool grid = false;
    uint32_t roadBits = 0;
    int bands = 0;
    bool operator==(const LinksKey& o) const {
        const Camera &a = camera, &b = o.camera;
        return a.cx == b.cx && a.cy == b.cy && a.metresPerPixel == b.metresPerPixel && a.rotation == b.rotation &&
               a.mode == b.mode && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
               a.anchorX == b.anchorX && a.anchorY == b.anchorY && data == o.data && grid == o.grid &&
               roadBits == o.roadBits && bands == o.bands;
    }
};
struct LabelsKey {
    LinksKey links;
    uint32_t hide = 0;             // the names hidden
    std::vector<int32_t> places;   // id, x, y of each point of interest named
    bool operator==(const LabelsKey& o) const { return links == o.links && hide == o.hide && places == o.places; }
};

}  // namespace

// ---- Per-view state ----------------------------------------------------------------------------

struct RenderCache::State {
    std::vector<uint16_t> pixels;
    struct Piece {   // a link's projected points in `shapes`
        uint32_t at, count;
    };
    using Batch = std::vector<Piece>;   // the links of one road class shown, ascending ids
    // A band of rows of the frame, drawn by one thread: the links that reach it.
    struct Band {
        std::vector<uint64_t> linkBits;   // all clear between frames
        Batch batches[5];
        std::vector<double> shapes;
    } bands[kBands];
    // The named links of the view by road class, ascending ids.
    std::vector<uint32_t> named[5];
    std::vector<uint64_t> labelBits;   // all clear between frames
    struct Block {   // a district as drawn: its corners, its outline, its tint
        double xs[4], ys[4], edge[10];
        uint16_t colour;
    };
    std::vector<Block> blocks;
    // Rasterised labels in the colours they were made for, by name id (roads) and by text.
    uint16_t labelColor = 0;
    uint32_t labelOutline = 0;
    uint64_t labelData = 0;
    struct RoadLabel {
        GFX_PreparedText* text;   // null for a name with no text
        bool made;
    };
    std::vector<RoadLabel> roadLabels;   // by name id (the map data's are dense)
    size_t roadLabelsMade = 0;
    std::unordered_map<std::string, GFX_PreparedText*> textLabels;
    // The last frame's links in `bands` and its labels placed, and what they were found for;
    // the labels are forgotten with the rasterised texts they show.
    std::optional<LinksKey> linksKey;
    std::optional<LabelsKey> labelsKey;
    std::vector<Label> labelsPlaced;

    void DropLabels() {
        for (const RoadLabel& e : roadLabels) GFX_ReleasePreparedText(e.text);
        for (auto& e : textLabels) GFX_ReleasePreparedText(e.second);
        roadLabels.clear();
        roadLabelsMade = 0;
        textLabels.clear();
        labelsKey.reset();
    }
    ~State() { DropLabels(); }
};

RenderCache::RenderCache() : state_(new State) {}
RenderCache::~RenderCache() { delete state_; }

namespace {

class Labeller {
public:
    Labeller(RenderCache::State* st, uint16_t colour, uint32_t outline, uint64_t data) : st_(st) {
        GFX_FontDescriptor font{GFX_FACE_DEFAULT, 14, {0, 0, 0}};
        GFX_GetFontAttributes(&font, &attr_);
        attr_.flags = GFX_TEXT_FLAGS_DRAW;
        attr_.color = colour;
        attr_.effects = GFX_TEXT_EFFECT_OUTLINE;
        attr_.effectColor = 0xFF000000u | outline;
        constexpr size_t kKept = 4096;
        if (st->labelColor != colour || st->labelOutline != outline || st->labelData != data ||
            st->roadLabelsMade + st->textLabels.size() > kKept) {
            st->DropLabels();
            st->labelColor = colour, st->labelOutline = outline, st->labelData = data;
        }
        placed_.reserve(kMaxLabels);
    }
    bool Full() const { return placed_.size() >= kMaxLabels; }
    // The name of a road link, made once per name id.
    const GFX_PreparedText* RoadName(uint32_t link, uint32_t nameId) {
        std::vector<RenderCache::State::RoadLabel>& kept = st_->roadLabels;
        if (nameId < kept.size() && kept[nameId].made) return kept[nameId].text;
        char name[128];
        GFX_PreparedText* t = nullptr;
        if (MapData_GetLinkName(link, name, sizeof name) == 0 && *name)
            t = GFX_PrepareText(&attr_, name, (int)std::strlen(name));
        if (nameId >= kept.size()) kept.resize((size_t)nameId + 1, {nullptr, false});
        kept[nameId] = {t, true};
        ++st_->roadLabelsMade;
        return t;
    }
    const GFX_PreparedText* Text(const char* text) {
        auto it = st_->textLabels.find(text);
        if (it != st_->textLabels.end()) return it->second;
        GFX_PreparedText* t = *text ? GFX_PrepareText(&attr_, text, (int)std::strlen(text)) : nullptr;
        st_->textLabels.emplace(text, t);
        return t;
    }
    // Places the text centred on (x, y) unless it overlaps a placed one.
    bool Place(const GFX_PreparedText* text, double x, double y, int width, int height) {
        if (Full() || !text) return false;
        GFX_TextExtent e{0, 0};
        if (GFX_GetPreparedTextExtent(text, &e) != 0 || e.width <= 0) return false;
        Label l{(int)x - e.width / 2, (int)y - e.height / 2, e.width, e.height, text};
        if (l.x < 0 || l.y < 0 || l.x + l.w > width || l.y + l.h > height) return false;
        // Cells of kCell pixels that a placed label with its margin touches: a label that
        // touches none of them overlaps none.
        const int cell = std::max(kCell, (width + 63) / 64);
        const int cx0 = l.x / cell, cx1 = std::min(63, (l.x + l.w) / cell);
        const int cy0 = l.y / kCell, cy1 = std::min(kRows - 1, (l.y + l.h) / kCell);
        const uint64_t cols = (cx1 >= 63 ? ~0ull : (2ull << cx1) - 1) & ~((1ull << cx0) - 1);
        bool busy = false;
        for (int r = cy0; r <= cy1 && !busy; ++r) busy = (cells_[r] & cols) != 0;
        if (busy) {
            // against every placed one at once, in a loop the compiler can widen
            const int x0 = l.x, x1 = l.x + l.w + 4, y0 = l.y, y1 = l.y + l.h + 2;
            int overlaps = 0;
            for (size_t i = 0; i < placed_.size(); ++i)
                overlaps |= (x0 < right_[i]) & (left_[i] < x1) & (y0 < bottom_[i]) & (top_[i] < y1);
            if (overlaps) return false;
        }
        const size_t i = placed_.size();
        placed_.push_back(l);
        left_[i] = l.x, right_[i] = l.x + l.w + 4, top_[i] = l.y, bottom_[i] = l.y + l.h + 2;
        const int mx0 = std::max(0, l.x - 4) / cell, mx1 = std::min(63, (l.x + l.w + 4) / cell);
        const int my0 = std::max(0, l.y - 2) / kCell, my1 = std::min(kRows - 1, (l.y + l.h + 2) / kCell);
        const uint64_t mark = (mx1 >= 63 ? ~0ull : (2ull << mx1) - 1) & ~((1ull << mx0) - 1);
        for (int r = my0; r <= my1; ++r) cells_[r] |= mark;
        return true;
    }
    // The labels placed, to be taken up by a later frame that would place the same.
    const std::vector<Label>& placed() const { return placed_; }
    void Take(const std::vector<Label>& placed) { placed_ = placed; }
    void Draw(Frame& f) {
        for (const Label& l : placed_)
            if (l.y < f.bottom() && l.y + l.h > f.top()) f.Text(l.text, l.x, l.y);
    }

private:
    static constexpr size_t kMaxLabels = 48;
    static constexpr int kCell = 16, kRows = 64;   // rows beyond the last take its cells
    uint64_t cells_[kRows] = {};
    // The placed labels' boxes with their margins: x in [left, right), y in [top, bottom).
    int left_[kMaxLabels], right_[kMaxLabels], top_[kMaxLabels], bottom_[kMaxLabels];
    RenderCache::State* st_;
    GFX_TextAttributes attr_{};
    std::vector<Label> placed_;
};

// Until ready() holds: a short spin, then giving the processor up between looks. For waits
// within a frame, which last microseconds.
template <typename Ready>
void WaitFor(Ready ready) {
    while (!vkl::SpinUntil(ready)) std::this_thread::yield();
}

// Threads that take the jobs of a frame beside the view thread that draws it. Made on first
// use and kept to the end of the program; a frame that finds them busy with another view's
// frame does all its jobs itself.
class FrameHelpers {
public:
    static FrameHelpers& Get() {
        static FrameHelpers* helpers = new FrameHelpers;
        return *helpers;
    }
    // Wakes the helpers ahead of a Run, so that they are up when its jobs come.
    void Wake() {
        if (helpers_ == 0) return;
        {
            std::lock_guard<std::mutex> lk(m_);
            generation_.fetch_add(1, std::memory_order_release);
        }
        cv_.notify_one();
    }
    // job(0) to job(count - 1), each once, taken in that order by this thread and the free
    // helpers; returns when all are done.
    void Run(int count, const std::function<void(int)>& job) {
        Task t{&job, count};
        bool shared = false;
        {
            std::lock_guard<std::mutex> lk(m_);
            if (!task_ && helpers_ > 0) {
                task_ = &t;
                generation_.fetch_add(1, std::memory_order_release);
                shared = true;
            }
        }
        if (shared) cv_.notify_one();
        Work(t);
        if (!shared) return;
        {
            std::lock_guard<std::mutex> lk(m_);
            task_ = nullptr;   // no helper takes it up from now on
        }
        // the helpers that took it finish their jobs and let it go
        WaitFor([&] {
            return t.done.load(std::memory_order_acquire) == count && t.active.load(std::memory_order_acquire) == 0;
        });
    }

private:
    struct Task {
        const std::function<void(int)>* job;
        int count;
        std::atomic<int> next{0}, done{0}, active{0};
    };
    FrameHelpers() {
        const unsigned cpus = vkl::Processors();
        helpers_ = (int)std::min<unsigned>(kBands, cpus > 1 ? cpus - 1 : 0);
        for (int i = 0; i < helpers_; ++i) std::thread([this] { Main(); }).detach();
    }
    static void Work(Task& t) {
        for (int i; (i = t.next.fetch_add(1, std::memory_order_relaxed)) < t.count;) {
            (*t.job)(i);
            t.done.fetch_add(1, std::memory_order_release);
        }
    }
    void Main() {
        uint64_t seen = 0;
        for (;;) {
            auto fresh = [&] { return generation_.load(std::memory_order_acquire) != seen; };
            if (!vkl::SpinUntil(fresh)) {
                {
                    std::unique_lock<std::mutex> lk(m_);
                    cv_.wait(lk, fresh);
                }
                // a wake-up costs its waker dearly: each woken helper wakes the next
                cv_.notify_one();
            }
            Task* t = nullptr;
            {
                std::lock_guard<std::mutex> lk(m_);
                seen = generation_.load(std::memory_order_relaxed);
                t = task_;
                if (t) t->active.fetch_add(1, std::memory_order_relaxed);
            }
            if (!t) continue;
            Work(*t);
            t->active.fetch_sub(1, std::memory_order_release);   // the last touch of the task
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    Task* task_ = nullptr;   // the frame being shared out, under m_
    std::atomic<uint64_t> generation_{0};
    int helpers_ = 0;
};

void CourseShape(int32_t course, std::vector<IS_ViewPoint>* out) {
    for (int32_t s = 0; s < 5; ++s) {
        EDBS_ResultPair pair{};
        if (EDBS_GetSectionShape(course, s, &pair) != 0) continue;
        EDBS_ResultHeader h = 0;
        if (EDBS_Result_GetHeader(&pair, 0, &h) != 0 || !h) continue;
        const uint16_t n = EDBS_Shape_GetCount(h);
        for (uint16_t i = 0; i < n; ++i) {
            ShapeRecord r{};
            if (EDBS_Shape_GetRecord(h, i, &r) == 0) out->push_back({r.x, r.y});
        }
        EDBS_Result_Close(&pair, h);
    }
}

void Arrow(Frame& f, double x, double y, double screenAngle, double size, uint16_t fill, uint16_t edge) {
    // screenAngle: radians clockwise from up.
    const double s = std::sin(screenAngle), c = std::cos(screenAngle);
    auto pt = [&](double fx, double fy, double* ox, double* oy) {   // fy forward
        *ox = x + fx * c + fy * s;
        *oy = y + fx * s - fy * c;
    };
    double xs[4], ys[4];
    pt(0, size, &xs[0], &ys[0]);
    pt(size * 0.7, -size * 0.7, &xs[1], &ys[1]);
    pt(0, -size * 0.3, &xs[2], &ys[2]);
    pt(-size * 0.7, -size * 0.7, &xs[3], &ys[3]);
    f.Disc(x, y, size + 2, edge);
    f.FillPolygon(xs, ys, 4, fill);
}

void Diamond(Frame& f, double x, double y, double r, uint16_t c) {
    const double xs[4] = {x, x + r, x, x - r}, ys[4] = {y - r, y, y + r, y};
    f.FillPolygon(xs, ys, 4, c);
}

// The marks of this kind carry a number: the parking list's car parks.
constexpr uint32_t kNumberedMarks = 8192;

// A digit of 3 x 5 cells, `cell` pixels each, centred on (x, y).
void Digit(Frame& f, double x, double y, int digit, int cell, uint16_t c) {
    static const uint16_t kCells[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    const int left = (int)std::lround(x) - 3 * cell / 2, top = (int)std::lround(y) - 5 * cell / 2;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kCells[digit] >> (14 - row * 3 - col) & 1)
                f.FillRect(left + col * cell, top + row * cell, left + (col + 1) * cell, top + (row + 1) * cell, c);
}

// Pictures 1 to 16 are the numbers, 17 to 32 the same numbers chosen: larger and in the
// highlight colour, so the chosen one stands out among the others.
void NumberedMark(Frame& f, double x, double y, uint32_t picture, const Colours& col) {
    const bool chosen = picture > 16;
    const int number = (int)(chosen ? picture - 16 : picture);
    const double r = chosen ? 15 : 11;
    f.Disc(x, y, r + 2, col.vehicleEdge);
    f.Disc(x, y, r, chosen ? col.highlight : col.mark);
    if (number >= 1 && number <= 9) Digit(f, x, y, number, chosen ? 3 : 2, col.vehicleEdge);
}

void DrawJunction(Frame& f, const Colours& col, const Scene& scene) {
    const int w = f.width(), h = f.height();
    const uint32_t distance = scene.junctionDistance;
    std::vector<JunctionStroke> strokes;
    if (LayoutJunction(scene, w, h, &strokes)) {
        // The junction on the map around it.
        f.Clear(col.land);
        for (const JunctionStroke& s : strokes) {
            const uint16_t c = s.paint == JunctionStroke::kCourse   ? col.course
                               : s.paint == JunctionStroke::kCasing ? col.casing
                                                                    : col.road[std::min<int>(s.roadClass, 4)];
            if (!s.filled) {
                f.Polyline(s.points, s.width, c, nullptr);
                continue;
            }
            double xs[8], ys[8];
            const int n = (int)std::min<size_t>(8, s.points.size() / 2);
            for (int i = 0; i < n; ++i) xs[i] = s.points[2 * i], ys[i] = s.points[2 * i + 1];
            f.FillPolygon(xs, ys, n, c);
        }
    } else {
        // Without it, a simple junction picture: the road ahead and the turn to take.
        f.Clear(col.sky);
        const double bx[4] = {0, (double)w, (double)w, 0}, by[4] = {h * 0.45, h * 0.45, (double)h, (double)h};
        f.FillPolygon(bx, by, 4, col.land);
        f.Segment(w * 0.5, h, w * 0.5, h * 0.35, w * 0.12, col.road[3]);
        f.Segment(w * 0.5, h * 0.55, w * 0.9, h * 0.5, w * 0.08, col.road[3]);
        f.Segment(w * 0.5, h * 0.95, w * 0.5, h * 0.55, w * 0.04, col.course);
        f.Segment(w * 0.5, h * 0.55, w * 0.85, h * 0.5, w * 0.04, col.course);
    }
    // Distance bar on the left: full at 300 m and more.
    const double part = std::min(1.0, distance / 300.0);
    f.FillRect(4, (int)(h - 8 - part * (h - 16)), 12, h - 8, col.vehicle);
}

// Points of a flat map to the screen, x and y pairs, in a loop the compiler can widen.
void ProjectFlat(const Projection& proj, const MapDataPoint* __restrict p, size_t n, double* __restrict out) {
    double ax, bx, ay, by;
    proj.FlatCoefficients(&ax, &bx, &ay, &by);
    const Camera& c = proj.camera();
    const double cx = c.cx, cy = c.cy, ox = c.anchorX, oy = c.anchorY;
    for (size_t i = 0; i < n; ++i) {
        const double x = p[i].x - cx, y = p[i].y - cy;
        out[2 * i] = ox + x * ax + y * bx;
        out[2 * i + 1] = oy + x * ay + y * by;
    }
}


}  // namespace

// ---- Projection -------------------------------------------------------------------------------

Projection::Projection(const Camera& c) : c_(c) {
    const double lat = c.cy / (double)MAPDATA_UNITS_PER_DEGREE * kPi / 180.0;
    my_ = kMetresPerDegree / MAPDATA_UNITS_PER_DEGREE;
    mx_ = my_ * std::max(0.05, std::cos(lat));
    const double r = c.rotation / 65536.0 * 2 * kPi;
    cosR_ = std::cos(r), sinR_ = std::sin(r);
    cosP_ = std::cos(c.pitch), sinP_ = std::sin(c.pitch);
    depth_ = std::max(1, c.height) * 1.5;
    const double kx = mx_ / c.metresPerPixel, ky = my_ / c.metresPerPixel;
    ax_ = kx * cosR_, bx_ = -ky * sinR_, ay_ = -kx * sinR_, by_ = -ky * cosR_;
}

bool Projection::ToScreen(int32_t x, int32_t y, double* sx, double* sy) const {
    const double e = (double)(x - c_.cx) * mx_ / c_.metresPerPixel, n = (double)(y - c_.cy) * my_ / c_.metresPerPixel;
    const double right = e * cosR_ - n * sinR_, ahead = e * sinR_ + n * cosR_;
    if (c_.mode != 3 || c_.pitch <= 0) {
        *sx = c_.anchorX + right;
        *sy = c_.anchorY - ahead;
        return true;
    }
    const double z = depth_ + ahead * sinP_;
    if (z < depth_ * 0.05) return false;
    *sx = c_.anchorX + right * depth_ / z;
    *sy = c_.anchorY - ahead * cosP_ * depth_ / z;
    return true;
}

bool Projection::ToMap(double sx, double sy, int32_t* x, int32_t* y) const {
    double right = sx - c_.anchorX, ahead = c_.anchorY - sy;
    if (c_.mode == 3 && c_.pitch > 0) {
        const double d = depth_ * cosP_ - ahead * sinP_;
        if (d <= depth_ * 0.05) return false;
        const double b = ahead;
        ahead = b * depth_ / d;
        right = right * (depth_ + ahead * sinP_) / depth_;
    }
    const double e = right * cosR_ + ahead * sinR_, n = -right * sinR_ + ahead * cosR_;
    *x = c_.cx + (int32_t)std::lround(e * c_.metresPerPixel / mx_);
    *y = c_.cy + (int32_t)std::lround(n * c_.metresPerPixel / my_);
    return true;
}

void Projection::VisibleRect(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) const {
    MapDataRect r{};
    if (!RowsRect(0, 0, c_.width, c_.height, &r)) r = {c_.cx, c_.cy, c_.cx, c_.cy};
    *minX = r.minX, *minY = r.minY, *maxX = r.maxX, *maxY = r.maxY;
}

bool Projection::RowsRect(double left, double top, double right, double bottom, MapDataRect* out) const {
    if (c_.mode == 3 && c_.pitch > 0) {
        // Above the horizon nothing lies on the ground; stop somewhat below it.
        const double horizon = c_.anchorY - depth_ * cosP_ / sinP_ * 0.8;
        top = std::max(top, horizon);
    }
    if (top >= bottom) return false;
    const double xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    MapDataRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 4; ++i) {
        int32_t x, y;
        if (!ToMap(xs[i], ys[i], &x, &y)) continue;
        r.minX = std::min(r.minX, x), r.minY = std::min(r.minY, y);
        r.maxX = std::max(r.maxX, x), r.maxY = std::max(r.maxY, y);
    }
    if (r.minX > r.maxX) return false;
    *out = r;
    return true;
}


// ---- Renderer -------------------------------------------------------------------------------------

FrameResult Render(GFX_Surface* surface, const Scene& scene, RenderCache* cache) {
    FrameResult result;
    const Camera& cam = scene.camera;
    if (!surface || !cache || cam.width <= 0 || cam.height <= 0) return result;
    RenderCache::State& st = cache->state();
    Frame whole(&st.pixels, cam.width, cam.height);
    const Colours col = MakeColours(scene.night, scene.scheme);
    const Projection proj(cam);
    const bool flat = proj.Flat();
    // Points to the screen: empty when a part lies behind the camera.
    auto project = [&](const auto* p, size_t n) {
        std::vector<double> pts;
        for (size_t i = 0; i < n; ++i) {
            double sx, sy;
            if (!proj.ToScreen(p[i].x, p[i].y, &sx, &sy)) return std::vector<double>();
            pts.push_back(sx), pts.push_back(sy);
        }
        return pts;
    };
    if (scene.junction) {
        DrawJunction(whole, col, scene);
        whole.Blit(surface);
        return result;
    }
    const MapDataGraph* graph = MapData_GetGraph();
    const MapDataLinkGrid* mapped = graph ? MapData_GetLinkGrid() : nullptr;
    std::optional<LinkGrid> grid;
    if (mapped) grid.emplace(graph, *mapped);
    FrameHelpers& helpers = FrameHelpers::Get();
    helpers.Wake();   // they come up while the frame is prepared
    int32_t minX, minY, maxX, maxY;
    proj.VisibleRect(&minX, &minY, &maxX, &maxY);
    const MapDataRect view{minX, minY, maxX, maxY};

    // Districts as tinted blocks. On a flat map one of them often covers the whole frame: what
    // lies under it (the land, the districts before it) is not drawn.
    using Block = RenderCache::State::Block;
    std::vector<Block>& blocks = st.blocks;
    blocks.clear();
    size_t firstBlock = 0;
    bool covered = false;
    const MapDataArea* areas = nullptr;
    uint32_t areaCount = 0;
    if ((scene.hide & 0x2000000) == 0 && MapData_GetAreas(&areas, &areaCount) == 0) {
        for (uint32_t i = 0; i < areaCount; ++i) {
            const MapDataArea& a = areas[i];
            if (a.level != 3 || a.bounds.maxX < minX || a.bounds.minX > maxX || a.bounds.maxY < minY ||
                a.bounds.minY > maxY)
                continue;
            const IS_ViewPoint corners[5] = {{a.bounds.minX, a.bounds.minY}, {a.bounds.maxX, a.bounds.minY},
                                             {a.bounds.maxX, a.bounds.maxY}, {a.bounds.minX, a.bounds.maxY},
                                             {a.bounds.minX, a.bounds.minY}};
            const std::vector<double> pts = project(corners, 5);
            if (pts.size() < 10) continue;
            Block b;
            for (int k = 0; k < 4; ++k) b.xs[k] = pts[2 * k], b.ys[k] = pts[2 * k + 1];
            std::copy(pts.begin(), pts.begin() + 10, b.edge);
            b.colour = col.area[a.code % 4];
            const bool axes = (b.xs[0] == b.xs[1] && b.ys[1] == b.ys[2] && b.xs[2] == b.xs[3] && b.ys[3] == b.ys[0]) ||
                              (b.ys[0] == b.ys[1] && b.xs[1] == b.xs[2] && b.ys[2] == b.ys[3] && b.xs[3] == b.xs[0]);
            const double l = std::min(b.xs[0], b.xs[2]), r = std::max(b.xs[0], b.xs[2]);
            const double t = std::min(b.ys[0], b.ys[2]), bo = std::max(b.ys[0], b.ys[2]);
            if (flat && axes && l < -2 && t < -2 && r > cam.width + 2 && bo > cam.height + 2)
                firstBlock = blocks.size(), covered = true;
            blocks.push_back(b);
        }
    }

    // Displayed courses, points of interest of the categories the mask shows, the area rectangle.
    struct ShownCourse {
        std::vector<double> pts;
        uint32_t condition;   // the multi-route slot, 0 to 3
    };
    std::vector<ShownCourse> courses;
    for (int32_t id : scene.courses) {
        std::vector<IS_ViewPoint> course;
        CourseShape(id, &course);
        CoursePointList list{};
        const uint32_t condition = EDBS_GetCoursePoints(id, &list) == 0 ? list.routeCondition : 0;
        courses.push_back({project(course.data(), course.size()), condition < 4 ? condition : 0});
    }
    // Tracks on screen: the runs of their points in front of the camera, a point closer than a
    // pixel or so to the last one taken left out; a track away from the screen is not looked at.
    struct TrackPiece {
        uint16_t colour;
        std::vector<double> pts;
    };
    std::vector<TrackPiece> trackPieces;
    if (scene.tracks)
        for (const TrackLine& t : *scene.tracks) {
            if (t.box.maxX < minX || t.box.minX > maxX || t.box.maxY < minY || t.box.minY > maxY) continue;
            TrackPiece piece{Rgb((t.argb >> 16) & 0xFF, (t.argb >> 8) & 0xFF, t.argb & 0xFF), {}};
            auto close = [&] {
                if (piece.pts.size() >= 4) trackPieces.push_back(piece);
                piece.pts.clear();
            };
            for (size_t i = 0; i < t.points.size(); ++i) {
                double sx, sy;
                if (!proj.ToScreen(t.points[i].x, t.points[i].y, &sx, &sy)) {
                    close();
                    continue;
                }
                const size_t n = piece.pts.size();
                const bool last = i + 1 == t.points.size();
                if (n >= 2 && !last && std::fabs(sx - piece.pts[n - 2]) < 1.5 && std::fabs(sy - piece.pts[n - 1]) < 1.5)
                    continue;
                piece.pts.push_back(sx), piece.pts.push_back(sy);
            }
            close();
        }
    const double trackWidth = std::max(4.0, std::min(6.0, 8.0 / cam.metresPerPixel));
    std::vector<MapDataPoi> pois;
    if (!scene.poiCategories.empty()) {
        MapDataPoiQuery q{};
        q.filters = MAPDATA_POI_RECT;
        q.rect = view;
        pois.resize(400);
        pois.resize((size_t)std::max(0, MapData_QueryPois(&q, pois.data(), (int)pois.size())));
        pois.erase(std::remove_if(pois.begin(), pois.end(),
                                  [&](const MapDataPoi& p) {
                                      return std::find(scene.poiCategories.begin(), scene.poiCategories.end(),
                                                       (uint16_t)(p.category & 0xFFE0)) == scene.poiCategories.end();
                                  }),
                   pois.end());
    }
    std::vector<double> areaRect;
    if (scene.areaRect) {
        const IS_ViewPoint r[5] = {{scene.area[0], scene.area[1]}, {scene.area[2], scene.area[1]},
                                   {scene.area[2], scene.area[3]}, {scene.area[0], scene.area[3]},
                                   {scene.area[0], scene.area[1]}};
        areaRect = project(r, 5);
    }

    const uint64_t data = graph ? Fingerprint(graph) : 0;
    Labeller labels(&st, col.text, col.textOutline, data);
    const int bands = g_bands.load(std::memory_order_relaxed);
    LinksKey linksKey;
    linksKey.camera = cam, linksKey.data = data, linksKey.grid = grid.has_value();
    linksKey.roadBits = scene.roadBits, linksKey.bands = bands;
    const bool linksKept = st.linksKey && *st.linksKey == linksKey;
    LabelsKey labelsKey;
    labelsKey.links = linksKey, labelsKey.hide = scene.hide & 0x3;
    for (const MapDataPoi& p : pois)
        labelsKey.places.insert(labelsKey.places.end(), {(int32_t)p.id, p.position.x, p.position.y});
    const bool labelsKept = st.labelsKey && *st.labelsKey == labelsKey;
    std::atomic<bool> placed{false};
    std::atomic<uint32_t> segments{0};

    // Labels on top: road names (major classes first), then place names. Placed while the
    // bands draw what lies under them.
    auto placeLabels = [&] {
        if (labelsKept) {
            labels.Take(st.labelsPlaced);
            placed.store(true, std::memory_order_release);
            return;
        }
        if (!(scene.hide & 0x2) && grid) {
            for (auto& v : st.named) v.clear();
            grid->ForEach(view, &st.labelBits, [&](uint32_t id, const LinkGrid::Info& l) {
                if (l.roadClass <= 4 && (scene.roadBits & (1u << l.roadClass)) && l.named && l.shapeCount >= 2)
                    st.named[l.roadClass].push_back(id);
            });
            // The middle of a link's shape on screen, halfway between the points around its
            // middle; false when a part of it lies behind the camera (it is not shown). Found
            // only for the links tried: the labels are mostly full long before the last class.
            auto middle = [&](uint32_t id, double* x, double* y) {
                const LinkGrid::Info& l = grid->info(id);
                const MapDataPoint* p = graph->shapePoints + l.shapeFirst;
                const size_t half = l.shapeCount / 2;
                double mid[4] = {};
                if (flat) {
                    ProjectFlat(proj, p + half - 1, 2, mid);
                } else {
                    for (uint16_t i = 0; i < l.shapeCount; ++i) {
                        double sx, sy;
                        if (!proj.ToScreen(p[i].x, p[i].y, &sx, &sy)) return false;
                        if (i == half - 1) mid[0] = sx, mid[1] = sy;
                        if (i == half) mid[2] = sx, mid[3] = sy;
                    }
                }
                *x = (mid[0] + mid[2]) / 2, *y = (mid[1] + mid[3]) / 2;
                return true;
            };
            // The names placed, in a small open hash (nameId 0 is no name).
            uint32_t done[128] = {};
            auto slot = [&done](uint32_t name) {
                uint32_t k = (name * 2654435761u) >> 25;
                while (done[k] != 0 && done[k] != name) k = (k + 1) & 127;
                return k;
            };
            for (int cls = 0; cls <= 4 && !labels.Full(); ++cls)
                for (size_t i = 0; i < st.named[cls].size() && !labels.Full(); ++i) {
                    const uint32_t link = st.named[cls][i], name = grid->name(link);
                    const uint32_t k = slot(name);
                    if (done[k] == name) continue;
                    double x, y;
                    if (!middle(link, &x, &y) || x < 0 || y < 0 || x > cam.width || y > cam.height)
                        continue;   // not shown, or no label fits there
                    if (labels.Place(labels.RoadName(link, name), x, y, cam.width, cam.height)) done[k] = name;
                }
        }
        if (!(scene.hide & 0x1))
            for (const MapDataPoi& p : pois) {
                double sx, sy;
                if (proj.ToScreen(p.position.x, p.position.y, &sx, &sy))
                    labels.Place(labels.Text(p.name), sx, sy - 14, cam.width, cam.height);
            }
        st.labelsPlaced = labels.placed();
        placed.store(true, std::memory_order_release);
    };

    // One band: everything under the labels, then the labels once placed.
    const int rows = (cam.height + bands - 1) / bands;
    auto drawBand = [&](int band) {
        const int top = std::min(cam.height, band * rows), bottom = std::min(cam.height, top + rows);
        if (top >= bottom) return;
        Frame f(st.pixels.data(), cam.width, cam.height, top, bottom);
        if (!covered) f.Clear(col.land);
        if (cam.mode == 3 && cam.pitch > 0) {
            const double horizon = cam.anchorY - cam.height * 1.5 * std::cos(cam.pitch) / std::sin(cam.pitch) * 0.8;
            if (horizon > 0) f.FillRect(0, 0, cam.width, (int)horizon, col.sky);
        }
        for (size_t i = firstBlock; i < blocks.size(); ++i) {
            f.FillPolygon(blocks[i].xs, blocks[i].ys, 4, blocks[i].colour);
            f.Polyline(blocks[i].edge, 5, 1, col.areaEdge, nullptr);
        }

        // The links that reach the band (with room for the widest road) by road class, each
        // projected once; the last frame's when it found them for this camera.
        RenderCache::State::Band& bs = st.bands[band];
        const double margin = RoadWidth(0, cam.metresPerPixel) / 2 + 3;
        MapDataRect reach{};
        size_t used = 0;   // of bs.shapes
        if (!linksKept) for (auto& b : bs.batches) b.clear();
        if (!linksKept && grid && proj.RowsRect(-margin, top - margin, cam.width + margin, bottom + margin, &reach)) {
            grid->ForEach(reach, &bs.linkBits, [&](uint32_t, const LinkGrid::Info& l) {
                if (l.roadClass > 4 || !(scene.roadBits & (1u << l.roadClass))) return;
                const MapDataPoint* p = graph->shapePoints + l.shapeFirst;
                if (bs.shapes.size() < used + 2 * (size_t)l.shapeCount)
                    bs.shapes.resize(std::max(2 * bs.shapes.size(), used + 2 * (size_t)l.shapeCount));
                double* out = bs.shapes.data() + used;
                uint16_t i = 0;
                if (flat)
                    ProjectFlat(proj, p, l.shapeCount, out), i = l.shapeCount;
                else
                    for (; i < l.shapeCount; ++i)
                        if (!proj.ToScreen(p[i].x, p[i].y, &out[2 * i], &out[2 * i + 1])) break;
                const uint32_t count = i == l.shapeCount ? i : 0;   // a part behind the camera: drop the piece
                // (fields stored one by one: a whole record built on the stack first is
                // read back before its two halves have landed there, which stalls)
                RenderCache::State::Piece& piece = bs.batches[l.roadClass].emplace_back();
                piece.at = (uint32_t)(used / 2), piece.count = count;
                used += 2 * (size_t)count;
            });
        }

        // Roads, minor classes first so that major ones lie on top.
        uint32_t drawn = 0;
        for (int cls = 4; cls >= 0; --cls) {
            const RenderCache::State::Batch& b = bs.batches[cls];
            const double w = RoadWidth(cls, cam.metresPerPixel);
            if (w >= 3)
                for (const RenderCache::State::Piece& piece : b)
                    f.Polyline(bs.shapes.data() + 2 * (size_t)piece.at, piece.count, w + 2, col.casing, nullptr);
            for (const RenderCache::State::Piece& piece : b)
                f.Polyline(bs.shapes.data() + 2 * (size_t)piece.at, piece.count, w, col.road[cls], &drawn);
        }
        segments.fetch_add(drawn, std::memory_order_relaxed);

        for (const TrackPiece& t : trackPieces) f.Polyline(t.pts, trackWidth, t.colour, nullptr);
        // One course in the route colour; the alternatives of a multi-route calculation each in
        // its own, the chosen one (the last) on top of them, wider and edged.
        const double courseWidth = std::max(4.0, 10.0 / cam.metresPerPixel);
        if (courses.size() == 1) f.Polyline(courses[0].pts, courseWidth, col.course, nullptr);
        for (size_t i = 0; courses.size() > 1 && i < courses.size(); ++i) {
            const ShownCourse& c = courses[i];
            if (i + 1 < courses.size()) {
                f.Polyline(c.pts, courseWidth * 0.7, col.alternative[c.condition], nullptr);
                continue;
            }
            f.Polyline(c.pts, courseWidth + 6, col.chosenEdge, nullptr);
            f.Polyline(c.pts, courseWidth + 2, col.alternative[c.condition], nullptr);
        }
        for (const MapDataPoi& p : pois) {
            double sx, sy;
            if (!proj.ToScreen(p.position.x, p.position.y, &sx, &sy)) continue;
            f.FillRect((int)sx - 5, (int)sy - 5, (int)sx + 6, (int)sy + 6, col.vehicleEdge);
            f.FillRect((int)sx - 4, (int)sy - 4, (int)sx + 5, (int)sy + 5, col.poi);
        }
        // Search result icons, marks, the area rectangle, the highlight, the vehicle.
        for (const IS_ViewIcon& icon : scene.icons) {
            double sx, sy;
            if (proj.ToScreen(icon.x, icon.y, &sx, &sy)) {
                f.Disc(sx, sy, 8, col.vehicleEdge);
                f.Disc(sx, sy, 6, col.icon);
            }
        }
        for (const MapMarkItem& m : scene.marks) {
            double sx, sy;
            if (!proj.ToScreen(m.x, m.y, &sx, &sy)) continue;
            if (m.kind == kNumberedMarks) {
                NumberedMark(f, sx, sy, m.symbol & 0xFFFF, col);
            } else {
                Diamond(f, sx, sy, 10, col.vehicleEdge);
                Diamond(f, sx, sy, 8, (uint16_t)(col.mark ^ ((m.symbol & 7) << 2)));
            }
        }
        if (scene.areaRect) f.Polyline(areaRect, 3, col.rect, nullptr);
        if (scene.highlight) {
            double sx, sy;
            if (proj.ToScreen(scene.highlightX, scene.highlightY, &sx, &sy)) f.Disc(sx, sy, 9, col.highlight);
        }
        if (scene.vehicleKnown) {
            double sx, sy;
            if (proj.ToScreen(scene.vehicleX, scene.vehicleY, &sx, &sy)) {
                const double a = (uint16_t)(scene.vehicleHeading - cam.rotation) / 65536.0 * 2 * kPi;
                Arrow(f, sx, sy, a, 12, col.vehicle, col.vehicleEdge);
            }
        }
        WaitFor([&] { return placed.load(std::memory_order_acquire); });
        labels.Draw(f);
    };

    // Job 0 places the labels; it is taken first, so a band waiting for it never waits on a
    // job that no thread has begun.
    helpers.Run(1 + bands, [&](int job) {
        if (job == 0) placeLabels();
        else drawBand(job - 1);
    });
    st.linksKey = linksKey;
    st.labelsKey = std::move(labelsKey);
    // The finished frame into the surface at once, by handing it over where the two have one
    // size (the frame buffer takes the surface's old pixels, all drawn over next time), else in
    // one copy: whoever shows the surface sees either the last frame or this one.
    if (GFX_SwapPixels565(GFX_GetContext(surface), &st.pixels, cam.width, cam.height) != 0) whole.Blit(surface);
    result.segments = segments.load(std::memory_order_relaxed);
    return result;
}

void SetFrameBands(int bands) { g_bands = std::min(std::max(bands, 1), kBands); }

}  // namespace isview
