// Blits, scaling, fills, lines, symbol boxes and the palette.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/GfxInternal.h"

using namespace gfx;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The image limits apply to source and target sizes alike. Callers run this before any index is
// computed, so width * height stays at or below 8192 * 8192 and the casts to size_t never see a
// negative side.
bool SizeOk(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// The part of (x, y, width, height) inside the clip; false when none is left.
bool ClipBox(const RECT& clip, int x, int y, int width, int height, RECT* out) {
    // Worked in 64 bits because x + width can pass the range of int when a caller places a picture
    // far off the surface. The result is half-open like the clip: x = -3 with width 10 against a
    // clip starting at 0 gives left 0 and right 7. On false, out is left unset.
    int64_t l = std::max<int64_t>(x, clip.left), t = std::max<int64_t>(y, clip.top);
    int64_t r = std::min<int64_t>((int64_t)x + width, clip.right);
    int64_t b = std::min<int64_t>((int64_t)y + height, clip.bottom);
    if (l >= r || t >= b) return false;
    *out = RECT{(LONG)l, (LONG)t, (LONG)r, (LONG)b};
    return true;
}

// Only the last entry of the mode list counts; an earlier "behind" beneath another mode has no
// effect.
bool Behind(const GFX_Context* context) {
    return !context->modes.empty() && context->modes.back() == kModeBehind;
}

// Keyed blit; `read` turns the source pixel at an index and the context's alpha
// into (colour, opacity), opacity 0 leaving the destination as it is. Behind, only
// pixels that are still the key take the picture.
template <typename Read>
int Blit(GFX_Context* context, const void* pixels, int x, int y, int width, int height,
         Read read) {
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    // Bad arguments return -1, while a picture wholly outside the clip returns 0 further down:
    // drawing nothing is not an error.
    if (!s || !pixels || !SizeOk(width, height)) return -1;
    RECT box;
    if (!ClipBox(context->clip, x, y, width, height, &box)) return 0;
    // The whole visible box is reported once, before the loop, even if the key later leaves some
    // of its pixels alone.
    Touch(s, box);
    const bool behind = Behind(context);
    for (int row = box.top; row < box.bottom; ++row) {
        // Source rows are stepped by the full picture width, not the clipped one. With x = -3,
        // column 0 of the surface reads source column 3.
        size_t srcRow = (size_t)(row - y) * width;
        uint16_t* dst = &s->pixels[(size_t)row * s->width];
        for (int col = box.left; col < box.right; ++col) {
            // 0 is the key. The packing and blending helpers turn a result of 0 into 1, so a drawn
            // black pixel is not mistaken for an empty one here.
            if (behind && dst[col] != 0) continue;
            unsigned a;
            uint16_t c = read(srcRow + (col - x), context->color.a, &a);
            // Opacity 0 has to be skipped rather than blended: Blend565 never returns 0, so
            // blending nothing onto a key pixel would turn it into 1 and make it count as drawn.
            if (a) dst[col] = a >= 255 ? c : Blend565(dst[col], c, a);
        }
    }
    return 0;
}

// Nearest-neighbour resampling keeps the transparent key exact.
int Scale(const void* src, int sw, int sh, void* dst, int dw, int dh, int bytes) {
    // Both buffers are read as tightly packed rows of width * bytes, without padding at the row
    // ends. They must not overlap, since the source is still being read while the target is
    // written.
    if (!src || !dst || !SizeOk(sw, sh) || !SizeOk(dw, dh)) return -1;
    auto* in = static_cast<const unsigned char*>(src);
    auto* out = static_cast<unsigned char*>(dst);
    for (int y = 0; y < dh; ++y) {
        // Rounding down keeps the index below sh, because y is at most dh - 1. Going from 4 to 6
        // pixels reads 0, 0, 1, 2, 2, 3; going from 6 to 4 reads 0, 1, 3, 4.
        int sy = (int)(((int64_t)y * sh) / dh);
        for (int x = 0; x < dw; ++x) {
            int sx = (int)(((int64_t)x * sw) / dw);
            std::memcpy(out + ((size_t)y * dw + x) * bytes, in + ((size_t)sy * sw + sx) * bytes,
                        bytes);
        }
    }
    return 0;
}

// Coverage of one drawing call over a box, so that every pixel is painted once.
struct Mask {
    // Surface coordinates, right and bottom exclusive. It is set by Init, which must have returned
    // true before the other methods are used.
    RECT box;
    // One byte for each pixel of box, row by row: 0 untouched, 1 covered.
    std::vector<uint8_t> bits;
    // Cuts the wanted area to the clip first, so the mask is never larger than the clip and Apply
    // needs no further bounds test. False means nothing is visible and leaves box unset.
    bool Init(const RECT& clip, int64_t l, int64_t t, int64_t r, int64_t b) {
        l = std::max<int64_t>(l, clip.left);
        t = std::max<int64_t>(t, clip.top);
        r = std::min<int64_t>(r, clip.right);
        b = std::min<int64_t>(b, clip.bottom);
        if (l >= r || t >= b) return false;
        box = RECT{(LONG)l, (LONG)t, (LONG)r, (LONG)b};
        bits.assign((size_t)(r - l) * (b - t), 0);
        return true;
    }
    int W() const { return box.right - box.left; }
    void Mark(int x, int y) {
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            bits[(size_t)(y - box.top) * W() + (x - box.left)] = 1;
    }
    // Takes any range, including one partly or wholly outside the box, and cuts it down; callers
    // need not clip. Marking a pixel twice changes nothing, which is what lets segments and
    // outlines overlap freely.
    void Span(int y, int64_t x0, int64_t x1) {   // inclusive
        if (y < box.top || y >= box.bottom) return;
        x0 = std::max<int64_t>(x0, box.left);
        x1 = std::min<int64_t>(x1, box.right - 1);
        if (x0 > x1) return;
        std::memset(&bits[(size_t)(y - box.top) * W() + (x0 - box.left)], 1, (size_t)(x1 - x0 + 1));
    }
    // Calls paint once for each covered pixel, with a reference to it and its surface position.
    // Translucent colours depend on this: at a joint shared by two segments, direct painting would
    // blend the colour twice.
    template <typename Paint>
    void Apply(GFX_Surface* s, Paint paint) const {
        Touch(s, box);
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (bits[(size_t)(y - box.top) * W() + (x - box.left)])
                    paint(s->pixels[(size_t)y * s->width + x], x, y);
    }
};

// Liang-Barsky: the part of the segment inside [l, r] x [t, b].
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double l, double t, double r,
                 double b) {
    // The segment is x0 + u * dx, y0 + u * dy with u from 0 to 1; each side of the box narrows the
    // range u0 to u1. From (-10, 0) to (10, 0) with l = 0, the first side gives u = -10 / -20 =
    // 0.5, so the kept part starts at x = 0.
    double u0 = 0, u1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - l, r - x0, y0 - t, b - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so dividing is impossible: it is either outside
        // altogether or not limited by this side.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double u = q[i] / p[i];
        // A negative p means the segment is entering across this side, which raises the start; a
        // positive one means it is leaving, which lowers the end.
        if (p[i] < 0) u0 = std::max(u0, u);
        else u1 = std::min(u1, u);
        if (u0 > u1) return false;
    }
    // The new start is held in temporaries because the new end is still computed from the old x0
    // and y0.
    double nx0 = x0 + u0 * dx, ny0 = y0 + u0 * dy;
    x1 = x0 + u1 * dx;
    y1 = y0 + u1 * dy;
    x0 = nx0;
    y0 = ny0;
    return true;
}

// Marks a line of the given width: a square pen stamped along it.
void MarkLine(Mask& m, int ax, int ay, int bx, int by, int width) {
    // The pen covers lo to hi around the point, both inclusive, width pixels in all. An even width
    // has its extra pixel on the right and below: width 3 gives -1 to 1, width 4 gives -1 to 2.
    const int lo = -(width - 1) / 2, hi = width / 2;
    double x0 = ax, y0 = ay, x1 = bx, y1 = by;
    // Clipping first keeps the loop below from walking long stretches outside the mask. The limits
    // are widened by the reach of the pen plus one pixel for rounding, so a line whose centre lies
    // just outside still shows its edge.
    if (!ClipSegment(x0, y0, x1, y1, m.box.left - hi - 1, m.box.top - hi - 1,
                     m.box.right - lo, m.box.bottom - lo))
        return;
    int x = (int)std::lround(x0), y = (int)std::lround(y0);
    const int ex = (int)std::lround(x1), ey = (int)std::lround(y1);
    const int dx = std::abs(ex - x), dy = -std::abs(ey - y);
    const int sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    // Bresenham's error term, with dy kept negative so one test serves each axis. From (0, 0) to
    // (4, 2) it starts at 4 - 2 = 2 and visits (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    int err = dx + dy;
    for (;;) {
        for (int oy = lo; oy <= hi; ++oy) m.Span(y + oy, (int64_t)x + lo, (int64_t)x + hi);
        // Tested after stamping, so the end point is included and a line of length zero still
        // leaves one pen mark.
        if (x == ex && y == ey) break;
        // Both tests must use this saved value, as the first step changes err; when both pass, the
        // line moves diagonally.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// count is a number of points, so the array holds twice as many values, x before y.
bool PointsOk(const int16_t* points, int count, int least) {
    return points && count >= least && count <= 65536;
}

// Gives an exclusive right and bottom, hence the + 1. Needs at least one point, which PointsOk or
// a fixed count of four ensures beforehand.
void Bounds(const int16_t* p, int count, int pad, int64_t* l, int64_t* t, int64_t* r,
            int64_t* b) {
    int minX = p[0], maxX = p[0], minY = p[1], maxY = p[1];
    for (int i = 1; i < count; ++i) {
        minX = std::min<int>(minX, p[2 * i]);
        maxX = std::max<int>(maxX, p[2 * i]);
        minY = std::min<int>(minY, p[2 * i + 1]);
        maxY = std::max<int>(maxY, p[2 * i + 1]);
    }
    *l = (int64_t)minX - pad;
    *t = (int64_t)minY - pad;
    *r = (int64_t)maxX + pad + 1;
    *b = (int64_t)maxY + pad + 1;
}

// Polygon coverage: the inside (even-odd) and the outline, vertices inclusive.
bool MarkPolygon(Mask& m, const RECT& clip, const int16_t* p, int count) {
    int64_t l, t, r, b;
    Bounds(p, count, 0, &l, &t, &r, &b);
    if (!m.Init(clip, l, t, r, b)) return false;
    std::vector<double> xs;
    for (int y = m.box.top; y < m.box.bottom; ++y) {
        xs.clear();
        for (int i = 0; i < count; ++i) {
            // The last point joins back to the first, so the caller need not repeat it.
            int j = (i + 1) % count;
            int y0 = p[2 * i + 1], y1 = p[2 * j + 1];
            // Each edge covers its upper end but not its lower one, so a vertex between two
            // descending edges is counted once and the crossings stay even in number. Horizontal
            // edges are skipped, which also avoids dividing by zero; the outline pass marks them.
            if (y0 == y1 || y < std::min(y0, y1) || y >= std::max(y0, y1)) continue;
            int x0 = p[2 * i], x1 = p[2 * j];
            xs.push_back(x0 + (double)(y - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings are taken in pairs, the inside lying between the two. For the triangle
        // (0, 0), (10, 0), (0, 10), row 4 crosses at 0 and 6 and marks columns 0 to 6.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            m.Span(y, (int64_t)std::ceil(xs[k]), (int64_t)std::floor(xs[k + 1]));
    }
    // The outline adds what the scan leaves out, such as the lowest row: in that triangle, row 10
    // has no crossings and its single point comes from here.
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        MarkLine(m, p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], 1);
    }
    return true;
}

// A polygon of four corners with upright sides covers its box, corners inclusive, as
// MarkPolygon would mark it: the part of that box inside the clip.
bool UprightRectangle(const int16_t* p, int count, const RECT& clip, RECT* out) {
    if (count != 4) return false;
    // The corners may go round starting with a horizontal side (across) or a vertical one (down).
    // The points (2, 3), (9, 3), (9, 7), (2, 7) match across and give the box 2, 3, 10, 8.
    const bool across = p[1] == p[3] && p[2] == p[4] && p[5] == p[7] && p[6] == p[0];
    const bool down = p[0] == p[2] && p[3] == p[5] && p[4] == p[6] && p[7] == p[1];
    if (!across && !down) return false;
    int64_t l, t, r, b;
    Bounds(p, count, 0, &l, &t, &r, &b);
    *out = RECT{(LONG)std::max<int64_t>(l, clip.left), (LONG)std::max<int64_t>(t, clip.top),
                (LONG)std::min<int64_t>(r, clip.right), (LONG)std::min<int64_t>(b, clip.bottom)};
    // True speaks of the shape only; after clipping the box may be empty, and the caller has to
    // test for that.
    return true;
}

int Polyline(GFX_Context* context, int count, const int16_t* points, Color c, int width) {
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s || !PointsOk(points, count, 2) || width <= 0 || width > 64) return -1;
    int64_t l, t, r, b;
    // Padding by the full width is more than the pen reaches, so the clip alone can cut a stroke.
    Bounds(points, count, width, &l, &t, &r, &b);
    Mask m;
    if (!m.Init(context->clip, l, t, r, b)) return 0;
    // All segments go into one mask before anything is painted, so joints and crossings get the
    // colour once.
    for (int i = 0; i + 1 < count; ++i)
        MarkLine(m, points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3], width);
    const uint16_t color = Pack565(c.r, c.g, c.b);
    m.Apply(s, [&](uint16_t& d, int, int) { d = Blend565(d, color, c.a); });
    return 0;
}

// Palette indices are checked against capacity alone, so entries must really hold that many
// elements.
bool PaletteOk(const GFX_PaletteDescriptor* p) {
    return p && p->entries && p->capacity > 0 && p->capacity <= 256;
}

}  // namespace

// ---------------------------------------------------------------------------
int GFX_Blit16(GFX_Context* context, const void* pixels, int x, int y, int width, int height) {
    const auto* p = static_cast<const uint16_t*>(pixels);
#if defined(__SSE2__)
    {
        // Opaque: eight pixels at a time, converted as From1555 does, 0 keeping the surface.
        Guard guard(Lock());
        GFX_Surface* s = SurfaceOf(context);
        if (!s || !pixels || !SizeOk(width, height)) return -1;
        // Only the plain opaque case is handled here. Translucent or "behind" drawing needs a
        // decision for each pixel and falls through to Blit, which takes the lock again.
        if (context->color.a >= 255 && !Behind(context)) {
            RECT box;
            if (!ClipBox(context->clip, x, y, width, height, &box)) return 0;
            Touch(s, box);
            const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
            const __m128i red = _mm_set1_epi16((short)0xF800), green = _mm_set1_epi16(0x07C0);
            const __m128i greenLow = _mm_set1_epi16(0x0020), blue = _mm_set1_epi16(0x001F);
            for (int row = box.top; row < box.bottom; ++row) {
                const uint16_t* src = p + (size_t)(row - y) * width + (box.left - x);
                uint16_t* dst = &s->pixels[(size_t)row * s->width + box.left];
                const int n = box.right - box.left;
                int i = 0;
                for (; i + 8 <= n; i += 8) {
                    // Unaligned loads and stores are used because a clipped row can start at any
                    // pixel.
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                    const __m128i keep = _mm_cmpeq_epi16(v, zero);
                    // Eight key pixels in a row leave the surface as it is, so neither a read nor
                    // a write of it is needed.
                    if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
                    // Shifting left by one puts the five red bits and the upper five green bits in
                    // their 565 places. The sixth green bit repeats the top one, moved from bit 9
                    // to bit 5: 0x0200 becomes 0x0400 | 0x0020 = 0x0420.
                    const __m128i up = _mm_slli_epi16(v, 1);
                    __m128i c = _mm_or_si128(_mm_and_si128(up, red), _mm_and_si128(up, green));
                    c = _mm_or_si128(c, _mm_and_si128(_mm_srli_epi16(v, 4), greenLow));
                    c = _mm_or_si128(c, _mm_and_si128(v, blue));
                    c = _mm_or_si128(c, _mm_and_si128(_mm_cmpeq_epi16(c, zero), one));   // black is not the key
                    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                                     _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, c)));
                }
                // The last n % 8 pixels; the result has to match the vector loop exactly, or the
                // right edge of a picture would change with its clipping.
                for (; i < n; ++i) {
                    uint16_t v;
                    std::memcpy(&v, src + i, 2);
                    if (v) dst[i] = From1555(v);
                }
            }
            return 0;
        }
    }
#endif
    // The key test looks at the whole source word. 0x8000 has no colour bits but is not 0, so it
    // is drawn, as 1.
    return Blit(context, pixels, x, y, width, height, [&](size_t i, unsigned alpha, unsigned* a) {
        uint16_t v;
        std::memcpy(&v, p + i, 2);
        *a = v ? alpha : 0;
        return From1555(v);
    });
}

// Bytes are read red, green, blue. The key is tested on all 24 bits before packing, so (1, 2, 3)
// is still drawn, although its 565 value would round to 0 and is stored as 1.
int GFX_Blit24(GFX_Context* context, const void* pixels, int x, int y, int width, int height) {
    const auto* p = static_cast<const uint8_t*>(pixels);
    return Blit(context, pixels, x, y, width, height, [&](size_t i, unsigned alpha, unsigned* a) {
        const uint8_t* q = p + i * 3;
        *a = (q[0] | q[1] | q[2]) ? alpha : 0;
        return Pack565(q[0], q[1], q[2]);
    });
}

// Bytes are read blue, green, red, the reverse of GFX_Blit24; the fourth byte is ignored. The
// context's alpha is not used either, so a pixel is fully opaque or left out.
int GFX_Blit32(GFX_Context* context, const void* pixels, int x, int y, int width, int height,
               int extra) {
    const auto* p = static_cast<const uint8_t*>(pixels);
    // Turned: each pixel of the box takes the picture's pixel that the turn brings there
    // (the nearest one, so the key stays exact); what comes from outside the picture is key.
    std::vector<uint8_t> turned;
    // Only the low 16 bits of extra count, with 65536 units to a full turn. The signed cast makes
    // 49152 the same as -16384.
    const int16_t turn = static_cast<int16_t>(extra);
    if (turn != 0 && pixels && SizeOk(width, height)) {
        // Zero-filled, so places that no source pixel reaches stay key and leave the surface
        // alone.
        turned.assign((size_t)width * height * 4, 0);
        // The angle is negated because the loop goes backwards, from target to source. With turn =
        // 16384 on a 3 x 3 picture, target (2, 1) reads source (1, 0): the top moves to the right,
        // a clockwise quarter turn.
        const double t = -turn / 65536.0 * 2 * 3.14159265358979323846, c = std::cos(t), sn = std::sin(t);
        // The centre lies between pixels when a side is even: 1.5 for a width of 4. The box keeps
        // its size, so corners turned beyond it are cut off.
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const double dx = col - cx, dy = row - cy;
                const long sx = std::lround(cx + dx * c - dy * sn), sy = std::lround(cy + dx * sn + dy * c);
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                std::memcpy(&turned[((size_t)row * width + col) * 4], p + ((size_t)sy * width + sx) * 4, 4);
            }
        // The reader below uses p, so it must be redirected before Blit runs; turned lives until
        // the function returns.
        p = turned.data();
    }
    return Blit(context, pixels, x, y, width, height, [&](size_t i, unsigned, unsigned* a) {
        const uint8_t* q = p + i * 4;
        *a = (q[0] | q[1] | q[2]) ? 255u : 0u;
        return Pack565(q[2], q[1], q[0]);
    });
}

namespace {

// A row of a whole-frame copy: long rows go straight to memory past the caches, which the
// image copied from (drawn again for the next frame) keeps for itself.
void CopyRow(uint16_t* dst, const uint16_t* src, size_t n) {
#if defined(__SSE2__)
    if (n >= 128) {
        // Streaming stores need a target aligned to 16 bytes, so up to seven pixels are copied
        // singly first. A target address ending in 6 takes five pixels, 10 bytes, to reach the
        // boundary. The source may stay unaligned.
        for (; n && ((uintptr_t)dst & 15); --n) *dst++ = *src++;
        for (; n >= 8; n -= 8, dst += 8, src += 8)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
        for (; n; --n) *dst++ = *src++;
        return;
    }
#endif
    std::memcpy(dst, src, n * sizeof(uint16_t));
}

}  // namespace

// A plain copy: zeros in the source are written too and become key pixels on the surface, and
// neither the context's alpha nor its drawing mode is consulted.
int GFX_Blit565(GFX_Context* context, const uint16_t* pixels, int x, int y, int width, int height) {
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s || !pixels || !SizeOk(width, height)) return -1;
    RECT box;
    if (!ClipBox(context->clip, x, y, width, height, &box)) return 0;
    Touch(s, box);
    for (int row = box.top; row < box.bottom; ++row)
        CopyRow(&s->pixels[(size_t)row * s->width + box.left], pixels + (size_t)(row - y) * width + (box.left - x),
                (size_t)(box.right - box.left));
#if defined(__SSE2__)
    _mm_sfence();   // the streamed rows are visible before the lock is released
#endif
    return 0;
}

// Exchanges buffers instead of copying. On success the caller's vector holds the surface's former
// pixels, so pointers into either buffer now refer to the other owner's picture.
int GFX_SwapPixels565(GFX_Context* context, std::vector<uint16_t>* pixels, int width, int height) {
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    // The vector's length is compared as well as the sides, because the rest of the drawing code
    // indexes the surface by width and height without checking.
    if (!s || !pixels || width != s->width || height != s->height || pixels->size() != s->pixels.size()) return -1;
    const RECT& c = context->clip;
    // A swap cannot respect a partial clip, so it is refused unless the clip covers the whole
    // surface; a caller can then fall back on GFX_Blit565.
    if (c.left > 0 || c.top > 0 || c.right < s->width || c.bottom < s->height) return -1;
    s->pixels.swap(*pixels);
    TouchAll(s);
    return 0;
}

int GFX_ScaleImage16(const void* src, int sw, int sh, void* dst, int dw, int dh) {
    return Scale(src, sw, sh, dst, dw, dh, 2);
}
int GFX_ScaleImage24(const void* src, int sw, int sh, void* dst, int dw, int dh) {
    return Scale(src, sw, sh, dst, dw, dh, 3);
}
int GFX_ScaleImage32(const void* src, int sw, int sh, void* dst, int dw, int dh) {
    return Scale(src, sw, sh, dst, dw, dh, 4);
}

int GFX_FillPolygon(GFX_Context* context, int count, const int16_t* points) {
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s || !PointsOk(points, count, 3)) return -1;
    Mask m;
    if (!MarkPolygon(m, context->clip, points, count)) return 0;
    const Color c = context->color;
    const uint16_t color = Pack565(c.r, c.g, c.b);
    // The fill and its outline are in the same mask, so a translucent polygon has no darker rim.
    m.Apply(s, [&](uint16_t& d, int, int) { d = Blend565(d, color, c.a); });
    return 0;
}

namespace {

void FillRow(uint16_t* row, size_t n, uint16_t value) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi16((short)value);
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), v);
#endif
    for (; i < n; ++i) row[i] = value;
}

}  // namespace

int GFX_FillPattern(GFX_Context* context, const int16_t* points, int count, int colorA,
                    int colorB, int flag, int param, int, int) {
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s || !PointsOk(points, count, 3) || !PaletteOk(s->palette)) return -1;
    const GFX_PaletteDescriptor* pal = s->palette;
    // A transparent entry yields 0, which is the key, so filling with it clears the area. Other
    // entries go through Pack565, where black becomes 1 and stays visible.
    auto entry = [&](int index, uint16_t* out) {
        if (index < 0 || (uint32_t)index >= pal->capacity) return false;
        const GFX_PaletteEntry& e = pal->entries[index];
        const uint32_t c = e.color;
        *out = e.mode == GFX_PALETTE_TRANSPARENT ? 0 : Pack565(c >> 16 & 255, c >> 8 & 255, c & 255);
        return true;
    };
    uint16_t a, b;
    // Both indices must be valid even when flag is not 1 and colorB ends up unused.
    if (!entry(colorA, &a) || !entry(colorB, &b)) return -1;
    // The low byte of param is the side of a chequer cell; 0 is raised to 1, as paint divides by
    // it.
    const int cell = std::max(1, param & 0xFF);
    // Cells are counted from the surface's origin, not the polygon's, so neighbouring fills line
    // up. With cell = 8, (7, 0) takes a, (8, 0) takes b and (8, 8) takes a again.
    const auto paint = [&](int x, int y) { return (flag == 1 && ((x / cell + y / cell) & 1)) ? b : a; };
    RECT box;
    if (UprightRectangle(points, count, context->clip, &box)) {
        // The screens' backgrounds and clears: filled row by row, without a coverage mask.
        if (box.left >= box.right || box.top >= box.bottom) return 0;
        Touch(s, box);
        for (int y = box.top; y < box.bottom; ++y) {
            uint16_t* row = &s->pixels[(size_t)y * s->width];
            if (flag != 1 || a == b) {   // one colour either way
                FillRow(row + box.left, (size_t)(box.right - box.left), a);
                continue;
            }
            for (int x = box.left; x < box.right; ++x) row[x] = paint(x, y);
        }
        return 0;
    }
    Mask m;
    if (!MarkPolygon(m, context->clip, points, count)) return 0;
    // Assigned rather than blended, since blending could never store the key value of a
    // transparent entry.
    m.Apply(s, [&](uint16_t& d, int x, int y) { d = paint(x, y); });
    return 0;
}

int GFX_DrawPolyline(GFX_Context* context, int count, const int16_t* points) {
    // Checked before the call because the arguments already read the context; Polyline repeats the
    // check under the lock.
    if (!SurfaceOf(context)) return -1;
    return Polyline(context, count, points, context->color, context->penWidth);
}

int GFX_DrawSegment(GFX_Context* context, const int16_t* points, int count, int penStyle,
                    int penWidth, int, int) {
    if (!SurfaceOf(context)) return -1;
    Color c = context->color;
    // These two pen styles replace the context's colour, its alpha included, with a fixed opaque
    // one. Other styles keep it, and the width always comes from the argument, not from the
    // context.
    if (penStyle == 0x802) c = Color{0, 0, 0, 255};
    if (penStyle == 0x803) c = Color{232, 232, 232, 255};
    return Polyline(context, count, points, c, penWidth);
}

int GFX_DrawObject(GFX_Context* context, uint32_t handle, int x, int y, int, int* width,
                   int* height) {
    constexpr int kSide = 24;
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s || handle == 0) return -1;
    // The size is reported before clipping, so a caller gets it even when the box is out of view.
    if (width) *width = kSide;
    if (height) *height = kSide;
    RECT box;
    if (!ClipBox(context->clip, x, y, kSide, kSide, &box)) return 0;
    // Multiplying by a large odd constant, modulo 2^32, spreads neighbouring handles over
    // different colours, and a handle keeps its colour from call to call. Handle 1 gives
    // 0x9E3779B1: frame (30, 55, 121), fill (158, 183, 249).
    const uint32_t h = handle * 2654435761u;
    const uint16_t frame = Pack565(h >> 24 & 0x7F, h >> 16 & 0x7F, h >> 8 & 0x7F);
    const uint16_t fill = Pack565(128 + (h >> 24 & 0x7F), 128 + (h >> 16 & 0x7F),
                                  128 + (h >> 8 & 0x7F));
    Touch(s, box);
    for (int row = box.top; row < box.bottom; ++row)
        for (int col = box.left; col < box.right; ++col) {
            // Compared with the unclipped position, so a box cut by the clip shows no false frame
            // along the cut.
            bool edge = row == y || col == x || row == y + kSide - 1 || col == x + kSide - 1;
            s->pixels[(size_t)row * s->width + col] = edge ? frame : fill;
        }
    return 0;
}

// ---------------------------------------------------------------------------
GFX_PaletteDescriptor* GFX_OpenPalette(GFX_PaletteDescriptor* descriptor) {
    // Hands back the caller's own descriptor, not a copy; it must outlive every use made of the
    // returned pointer.
    return PaletteOk(descriptor) ? descriptor : nullptr;
}

int GFX_SetPaletteEntry(GFX_PaletteDescriptor* palette, int index, uint32_t color, int mode, int) {
    Guard guard(Lock());
    if (!PaletteOk(palette) || index < 0 || (uint32_t)index >= palette->capacity ||
        mode < GFX_PALETTE_ORDINARY || mode > GFX_PALETTE_TRANSPARENT)
        return -1;
    // Replaces the entry as a whole and keeps only the low 24 bits of the colour. Surfaces store
    // finished pixels, so what is already drawn does not change; only later fills read the new
    // entry.
    palette->entries[index] = GFX_PaletteEntry{color & 0xFFFFFFu, (uint32_t)mode, 0};
    return 0;
}

uint32_t GFX_GetPaletteColor(GFX_PaletteDescriptor* palette, int index, uint32_t* color) {
    Guard guard(Lock());
    // An invalid palette or index gives 0, the same value as a black entry, so the result alone
    // does not tell the two apart.
    uint32_t value = 0;
    if (PaletteOk(palette) && index >= 0 && (uint32_t)index < palette->capacity) {
        const GFX_PaletteEntry& e = palette->entries[index];
        value = e.mode == GFX_PALETTE_PATTERN ? GFX_NOT_PLAIN_COLOR : e.color;
    }
    if (color) *color = value;
    return value;
}
