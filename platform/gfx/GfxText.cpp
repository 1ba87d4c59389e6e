// Text from GBK bytes: FreeType with the CJK font file, or the built-in font
// (fixed advances, box glyphs) that tests and a missing font file use.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/gfx/GfxInternal.h"
#include "platform/vkl/VKL.h"

using namespace gfx;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr const char* kFontName = "wqy-microhei.ttc";
constexpr const char* kFontRoot = "/usr/share/fonts";
constexpr int kDefaultSize = 16;
constexpr size_t kCacheLimit = 4096;

struct Glyph {
    int advance = 0;
    int left = 0, top = 0;   // bitmap offset from the pen position and the text top
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

struct Fonts {
    bool tried = false;
    bool pathSet = false;
    std::string path;
    FT_Library library = nullptr;
    FT_StreamRec stream{};   // the font file, read where the face needs it
    FT_Face face = nullptr;
    iconv_t gbk = (iconv_t)-1;
    std::unordered_map<uint64_t, Glyph> cache;
    // Measured extents: the screens measure the same texts on every draw (to fit or cut
    // them). Keyed by what Layout reads: the face used, size, spacings and the text.
    std::unordered_map<std::string, GFX_TextExtent> extents;
};

Fonts& F() {
    static Fonts fonts;
    return fonts;
}

std::string FindFontFile() {
    std::error_code ec;
    namespace fs = std::filesystem;
    for (fs::recursive_directory_iterator it(kFontRoot, fs::directory_options::skip_permission_denied,
                                             ec),
         end;
         !ec && it != end; it.increment(ec))
        if (it->path().filename() == kFontName) return it->path().string();
    return std::string();
}

// The font file as FreeType reads it: by pread into FreeType's own buffers rather than through
// a mapping of the whole file, where every glyph read would map the cached pages around it
// (the CJK font is several MB, of which a screen's texts need a few glyphs).
unsigned long ReadFont(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;   // a seek: 0 when it is inside the file
    const ssize_t n = pread(static_cast<int>(stream->descriptor.value), buffer, count, static_cast<off_t>(offset));
    return n > 0 ? static_cast<unsigned long>(n) : 0;
}

void CloseFont(FT_Stream stream) {
    if (stream->descriptor.value >= 0) close(static_cast<int>(stream->descriptor.value));
    stream->descriptor.value = -1;
}

bool OpenFontStream(const std::string& path, FT_StreamRec* stream) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);   // only a regular file is read
    struct stat st;
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return false;
    }
    *stream = FT_StreamRec{};
    stream->descriptor.value = fd;
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->read = ReadFont;
    stream->close = CloseFont;
    return true;
}

// The FreeType face of the font file, loaded once; null means the built-in font.
FT_Face Face() {
    Fonts& f = F();
    if (f.tried) return f.face;
    f.tried = true;
    std::string path = f.pathSet ? f.path : FindFontFile();
    if (!f.library && FT_Init_FreeType(&f.library) != 0) f.library = nullptr;
    if (f.library && !path.empty() && OpenFontStream(path, &f.stream)) {
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &f.stream;
        // On failure FreeType closes the stream itself.
        if (FT_Open_Face(f.library, &args, 0, &f.face) != 0) f.face = nullptr;
    }
    if (!f.face)
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 1,
                                       "font file %s not usable, text uses the built-in font",
                                       path.empty() ? kFontName : path.c_str());
    return f.face;
}

// One character of the text: Unicode code, byte width, or a line break.
struct Char {
    uint32_t code;
    bool wide;
    bool lineBreak;
};

uint32_t GbkToUnicode(unsigned char lead, unsigned char trail) {
    Fonts& f = F();
    if (f.gbk == (iconv_t)-1) f.gbk = iconv_open("UTF-32LE", "GBK");
    if (f.gbk == (iconv_t)-1) return '?';
    char in[2] = {(char)lead, (char)trail};
    unsigned char out[4] = {0, 0, 0, 0};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = 4;
    iconv(f.gbk, nullptr, nullptr, nullptr, nullptr);
    if (iconv(f.gbk, &ip, &il, &op, &ol) == (size_t)-1 || ol != 0) return '?';
    return (uint32_t)out[0] | (uint32_t)out[1] << 8 | (uint32_t)out[2] << 16 |
           (uint32_t)out[3] << 24;
}

// GBK: bytes below 0x80 are single; 0x81-0xFE lead a pair. A lone lead byte at
// the end, or a byte that is neither, is one '?' of single width.
std::vector<Char> Decode(const char* text, int length) {
    std::vector<Char> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length;) {
        unsigned char c = p[i];
        if (c == '\n') {
            out.push_back({0, false, true});
            ++i;
        } else if (c < 0x20) {
            ++i;   // other control bytes take no room
        } else if (c < 0x80) {
            out.push_back({c, false, false});
            ++i;
        } else if (c >= 0x81 && c <= 0xFE && i + 1 < length && p[i + 1] >= 0x40) {
            out.push_back({GbkToUnicode(c, p[i + 1]), true, false});
            i += 2;
        } else {
            out.push_back({'?', false, false});
            ++i;
        }
    }
    return out;
}

struct Font {
    FT_Face face;   // null = built-in
    int size;
    int lineHeight;
    int ascender;
};

Font Select(const GFX_TextAttributes* a) {
    Font font{nullptr, a->fontSize ? a->fontSize : kDefaultSize, 0, 0};
    if (a->face != GFX_FACE_BUILTIN) font.face = Face();
    if (font.face && FT_Set_Pixel_Sizes(font.face, 0, (FT_UInt)font.size) != 0)
        font.face = nullptr;
    if (font.face) {
        font.ascender = (int)(font.face->size->metrics.ascender >> 6);
        font.lineHeight = font.ascender - (int)(font.face->size->metrics.descender >> 6);
    } else {
        font.lineHeight = font.size;
    }
    return font;
}

const Glyph& GlyphOf(const Font& font, const Char& ch) {
    Fonts& f = F();
    const uint64_t key = ((uint64_t)(font.face ? 1 : 0) << 48) | ((uint64_t)font.size << 33) |
                         ((uint64_t)ch.wide << 32) | ch.code;
    auto it = f.cache.find(key);
    if (it != f.cache.end()) return it->second;
    if (f.cache.size() >= kCacheLimit) f.cache.clear();
    Glyph g;
    if (!font.face) {
        const int narrow = std::max(1, font.size / 2);
        g.advance = ch.wide ? 2 * narrow : narrow;
        if (ch.code != ' ' && ch.code != 0x3000 && g.advance > 2 && font.size > 2) {
            g.left = 1;
            g.top = 1;
            g.width = g.advance - 2;
            g.height = font.size - 2;
            g.coverage.assign((size_t)g.width * g.height, 255);
        }
    } else if (FT_Load_Char(font.face, ch.code, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = font.face->glyph;
        g.advance = (int)(slot->advance.x >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
            g.left = slot->bitmap_left;
            g.top = font.ascender - slot->bitmap_top;
            g.width = (int)bm.width;
            g.height = (int)bm.rows;
            g.coverage.resize((size_t)g.width * g.height);
            const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
            for (int y = 0; y < g.height; ++y)
                std::copy(bm.buffer + (size_t)y * pitch, bm.buffer + (size_t)y * pitch + g.width,
                          g.coverage.begin() + (size_t)y * g.width);
        }
    }
    return f.cache.emplace(key, std::move(g)).first->second;
}

struct Placed {
    Char ch;
    int x, y;   // pen position relative to the text's top left
};

// Lays the text out; MeasureText and DrawText share it so that they agree.
GFX_TextExtent Layout(const Font& font, const GFX_TextAttributes* a, const std::vector<Char>& chars,
                      std::vector<Placed>* placed) {
    GFX_TextExtent e{0, font.lineHeight};
    int x = 0, y = 0;
    bool lineStart = true;
    for (const Char& ch : chars) {
        if (ch.lineBreak) {
            y += font.lineHeight + a->lineSpacing;
            x = 0;
            lineStart = true;
            e.height = y + font.lineHeight;
            continue;
        }
        if (!lineStart) x += a->charSpacing;
        lineStart = false;
        if (placed) placed->push_back({ch, x, y});
        x += GlyphOf(font, ch).advance;
        e.width = std::max(e.width, x);
    }
    return e;
}

// The glyph's rows and columns inside `box` only, so that no pixel is tested against it.
void Paint(GFX_Surface* s, const RECT& box, int px, int py, const Glyph& g, uint16_t color,
           unsigned alpha) {
    const int ox = px + g.left, oy = py + g.top;
    const int gx0 = std::max(0, (int)box.left - ox), gx1 = std::min(g.width, (int)box.right - ox);
    const int gy0 = std::max(0, (int)box.top - oy), gy1 = std::min(g.height, (int)box.bottom - oy);
    if (gx0 >= gx1 || gy0 >= gy1 || alpha == 0) return;
#if defined(__SSE2__)
    // Eight pixels at a time, as Blend565 does each: every term stays below 65536, where
    // (v + 1 + (v >> 8)) >> 8 is v / 255.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const __m128i m6 = _mm_set1_epi16(63), m5 = _mm_set1_epi16(31), half = _mm_set1_epi16(127);
    const __m128i sr = _mm_set1_epi16((short)(color >> 11)), sg = _mm_set1_epi16((short)((color >> 5) & 63));
    const __m128i sb = _mm_set1_epi16((short)(color & 31)), opacity = _mm_set1_epi16((short)alpha);
    auto div255 = [&](__m128i v) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8); };
#endif
    for (int gy = gy0; gy < gy1; ++gy) {
        const uint8_t* cov = &g.coverage[(size_t)gy * g.width];
        uint16_t* row = &s->pixels[(size_t)(oy + gy) * s->width + ox];
        int gx = gx0;
#if defined(__SSE2__)
        for (; gx + 8 <= gx1; gx += 8) {
            __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cov + gx)), zero);
            const __m128i none = _mm_cmpeq_epi16(a, zero);
            if (_mm_movemask_epi8(none) == 0xFFFF) continue;
            if (alpha < 255) a = div255(_mm_mullo_epi16(a, opacity));
            const __m128i keep = _mm_cmpeq_epi16(a, zero), na = _mm_sub_epi16(full, a);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + gx));
            __m128i r = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(sr, a), _mm_mullo_epi16(_mm_srli_epi16(d, 11), na)), half);
            __m128i gg = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(sg, a), _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), m6), na)), half);
            __m128i b = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(sb, a), _mm_mullo_epi16(_mm_and_si128(d, m5), na)), half);
            r = div255(r), gg = div255(gg), b = div255(b);
            __m128i o = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(gg, 5)), b);
            o = _mm_or_si128(o, _mm_and_si128(_mm_cmpeq_epi16(o, zero), one));   // 0 is the key
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + gx), _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, o)));
        }
#endif
        for (; gx < gx1; ++gx) {
            const unsigned c = cov[gx];
            if (!c) continue;
            const unsigned a = alpha >= 255 ? c : c * alpha / 255;
            if (a) row[gx] = a >= 255 ? color : Blend565(row[gx], color, a);
        }
    }
}

bool TextOk(const GFX_TextAttributes* a, const char* text, int length) {
    return a && (text || length == 0) && length >= 0;
}

}  // namespace

namespace gfx {

void SetFontFile(const char* path) {
    Guard guard(Lock());
    ReleaseFonts();
    Fonts& f = F();
    f.pathSet = path != nullptr;
    f.path = path ? path : "";
}

int FontFileLoaded() {
    Guard guard(Lock());
    return Face() ? 1 : 0;
}

void ReleaseFonts() {
    Guard guard(Lock());
    Fonts& f = F();
    f.cache.clear();
    f.extents.clear();
    if (f.face) FT_Done_Face(f.face);
    f.face = nullptr;
    if (f.library) FT_Done_FreeType(f.library);
    f.library = nullptr;
    if (f.gbk != (iconv_t)-1) iconv_close(f.gbk);
    f.gbk = (iconv_t)-1;
    f.tried = false;
}

}  // namespace gfx

int GFX_GetFontAttributes(const GFX_FontDescriptor* font, GFX_TextAttributes* attributes) {
    if (!font || !attributes) return -1;
    *attributes = GFX_TextAttributes{};
    attributes->face = font->face == GFX_FACE_BUILTIN ? GFX_FACE_BUILTIN : GFX_FACE_DEFAULT;
    uint32_t size = font->pixelSize ? font->pixelSize : kDefaultSize;
    attributes->fontSize = (uint8_t)std::min<uint32_t>(size, 255);
    return 0;
}

int GFX_MeasureText(const GFX_TextAttributes* attributes, const char* text, int length, int,
                    GFX_TextExtent* extent) {
    if (!TextOk(attributes, text, length) || !extent) return -1;
    Guard guard(Lock());
    Fonts& f = F();
    const char head[4] = {(char)(attributes->face == GFX_FACE_BUILTIN), (char)attributes->fontSize,
                          (char)attributes->charSpacing, (char)attributes->lineSpacing};
    std::string key(head, sizeof head);
    if (length) key.append(text, (size_t)length);
    auto known = f.extents.find(key);
    if (known != f.extents.end()) {
        *extent = known->second;
        return 0;
    }
    Font font = Select(attributes);
    *extent = Layout(font, attributes, Decode(text, length), nullptr);
    if (f.extents.size() >= kCacheLimit) f.extents.clear();
    f.extents.emplace(std::move(key), *extent);
    return 0;
}

int GFX_DrawText(GFX_Context* context, const GFX_TextAttributes* attributes, const char* text,
                 int length, int x, int y, int) {
    if (!TextOk(attributes, text, length)) return -1;
    Guard guard(Lock());
    GFX_Surface* s = SurfaceOf(context);
    if (!s) return -1;
    Font font = Select(attributes);
    std::vector<Placed> placed;
    GFX_TextExtent e = Layout(font, attributes, Decode(text, length), &placed);
    // Nothing is drawn outside the measured box, effects included.
    RECT box{std::max<LONG>(context->clip.left, x), std::max<LONG>(context->clip.top, y),
             (LONG)std::min<int64_t>(context->clip.right, (int64_t)x + e.width),
             (LONG)std::min<int64_t>(context->clip.bottom, (int64_t)y + e.height)};
    if (box.left >= box.right || box.top >= box.bottom) return 0;
    Touch(s, box);
    const uint16_t color = From1555(attributes->color);
    const uint32_t ec = attributes->effectColor;
    const uint16_t effect = Pack565(ec >> 16 & 255, ec >> 8 & 255, ec & 255);
    const unsigned effectAlpha = ec >> 24;
    for (const Placed& p : placed) {
        const Glyph& g = GlyphOf(font, p.ch);
        const int px = x + p.x, py = y + p.y;
        if (attributes->effects & GFX_TEXT_EFFECT_SHADOW)
            Paint(s, box, px + 1, py + 1, g, effect, effectAlpha);
        if (attributes->effects & GFX_TEXT_EFFECT_OUTLINE)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy) Paint(s, box, px + dx, py + dy, g, effect, effectAlpha);
    }
    for (const Placed& p : placed) Paint(s, box, x + p.x, y + p.y, GlyphOf(font, p.ch), color, 255);
    return 0;
}

// ---- Prepared text -----------------------------------------------------------------------
// Every pixel GFX_DrawText would touch, reduced to one step: "keep `weight`/255 of the
// destination and add `add`" per channel. A known colour (the writes end in an opaque one,
// blended on exactly) keeps nothing and adds itself; a single blend comes out exactly as
// GFX_DrawText's, a run of them within rounding of it. Each row is one span from its first
// touched pixel to its last, the pixels between that nothing touches kept as they are, so
// that a row is drawn in one pass the compiler and SSE2 can widen.
struct GFX_PreparedText {
    struct Pixel {
        uint16_t x, y;
        uint16_t color;     // the result when weight is 0
        uint8_t weight;     // share of the destination kept, 0-255
        uint16_t add[3];    // r5, g6, b5 times 255, what the writes add
    };
    struct Span {
        uint16_t x, y, count;
        uint32_t first;     // into the step arrays
    };
    GFX_TextExtent extent{0, 0};
    std::vector<Pixel> pixels;   // while it is made; emptied once the spans hold it
    std::vector<Span> spans;
    // The steps, one array per term: weight, then r5, g6, b5 added (times 255) with the 127 of
    // the rounding, and 1 where a result of 0 becomes 1 (0 is the colour key; a pixel nothing
    // touches keeps its 0).
    std::vector<uint16_t> weight, add0, add1, add2, lift;
};

namespace {

void BuildSpans(GFX_PreparedText* t) {
    const std::vector<GFX_PreparedText::Pixel>& px = t->pixels;   // in row order
    // The steps sized up front: grown span by span they would keep up to twice what they hold.
    size_t spans = 0, steps = 0;
    for (size_t i = 0; i < px.size();) {
        size_t j = i + 1;
        while (j < px.size() && px[j].y == px[i].y) ++j;
        ++spans, steps += (size_t)(px[j - 1].x - px[i].x + 1);
        i = j;
    }
    t->spans.reserve(spans);
    for (std::vector<uint16_t>* v : {&t->weight, &t->add0, &t->add1, &t->add2, &t->lift}) v->reserve(steps);
    for (size_t i = 0; i < px.size();) {
        size_t j = i + 1;
        while (j < px.size() && px[j].y == px[i].y) ++j;
        const uint16_t x0 = px[i].x, count = (uint16_t)(px[j - 1].x - x0 + 1);
        t->spans.push_back({x0, px[i].y, count, (uint32_t)t->weight.size()});
        const size_t at = t->weight.size();
        // untouched: all of the destination, nothing added
        t->weight.resize(at + count, 255), t->lift.resize(at + count, 0);
        t->add0.resize(at + count, 127), t->add1.resize(at + count, 127), t->add2.resize(at + count, 127);
        for (size_t k = i; k < j; ++k) {
            const GFX_PreparedText::Pixel& p = px[k];
            const size_t d = at + (p.x - x0);
            if (p.weight == 0) {   // a known colour, never 0
                t->weight[d] = 0;
                t->add0[d] = (uint16_t)((p.color >> 11) * 255 + 127);
                t->add1[d] = (uint16_t)(((p.color >> 5) & 63) * 255 + 127);
                t->add2[d] = (uint16_t)((p.color & 31) * 255 + 127);
            } else {
                t->weight[d] = p.weight;
                t->add0[d] = (uint16_t)(p.add[0] + 127), t->add1[d] = (uint16_t)(p.add[1] + 127);
                t->add2[d] = (uint16_t)(p.add[2] + 127);
            }
            t->lift[d] = 1;
        }
        i = j;
    }
}

// d = d x weight / 255 + add / 255 per channel, rounded (add holds the 127): every term stays
// below 32768, where (v + 1 + (v >> 8)) >> 8 is v / 255, so that eight pixels go at once in
// 16-bit lanes.
void BlendSpan(uint16_t* d, const uint16_t* w, const uint16_t* a0, const uint16_t* a1, const uint16_t* a2,
               const uint16_t* lift, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi16(1), m6 = _mm_set1_epi16(63), m5 = _mm_set1_epi16(31);
    const __m128i zero = _mm_setzero_si128();
    auto div255 = [&](__m128i v) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8); };
    for (; i + 8 <= n; i += 8) {
        auto at = [&](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
        const __m128i v = at(d), wt = at(w);
        __m128i r = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(v, 11), wt), at(a0));
        __m128i g = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 5), m6), wt), at(a1));
        __m128i b = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, m5), wt), at(a2));
        r = div255(r), g = div255(g), b = div255(b);
        __m128i o = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        o = _mm_or_si128(o, _mm_and_si128(_mm_cmpeq_epi16(o, zero), at(lift)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), o);
    }
#endif
    for (; i < n; ++i) {
        const unsigned v = d[i];
        unsigned r = (v >> 11) * w[i] + a0[i], g = ((v >> 5) & 63) * w[i] + a1[i], b = (v & 31) * w[i] + a2[i];
        r = (r + 1 + (r >> 8)) >> 8, g = (g + 1 + (g >> 8)) >> 8, b = (b + 1 + (b >> 8)) >> 8;
        const uint16_t o = (uint16_t)((r << 11) | (g << 5) | b);
        d[i] = o ? o : lift[i];
    }
}

}  // namespace

GFX_PreparedText* GFX_PrepareText(const GFX_TextAttributes* attributes, const char* text,
                                  int length) {
    if (!TextOk(attributes, text, length)) return nullptr;
    Guard guard(Lock());
    Font font = Select(attributes);
    std::vector<Placed> placed;
    auto* out = new GFX_PreparedText;
    const GFX_TextExtent e = Layout(font, attributes, Decode(text, length), &placed);
    out->extent = e;
    if (e.width <= 0 || e.height <= 0 || e.width > 0xFFFF || e.height > 0xFFFF) return out;
    const uint16_t color = From1555(attributes->color);
    const uint32_t ec = attributes->effectColor;
    const uint16_t effect = Pack565(ec >> 16 & 255, ec >> 8 & 255, ec & 255);
    const unsigned effectAlpha = ec >> 24;

    // The writes in the order GFX_DrawText makes them.
    struct Write {
        uint32_t at;
        uint16_t color;
        uint8_t alpha;   // 255 opaque
    };
    std::vector<Write> writes;
    auto paint = [&](int px, int py, const Glyph& g, uint16_t c, unsigned alpha) {
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const unsigned cov = g.coverage[(size_t)gy * g.width + gx];
                const int x = px + g.left + gx, y = py + g.top + gy;
                const unsigned a = cov * alpha / 255;
                if (!cov || a == 0 || x < 0 || y < 0 || x >= e.width || y >= e.height) continue;
                writes.push_back({(uint32_t)y * (uint32_t)e.width + (uint32_t)x, c,
                                  (uint8_t)std::min(a, 255u)});
            }
    };
    for (const Placed& p : placed) {
        const Glyph& g = GlyphOf(font, p.ch);
        if (attributes->effects & GFX_TEXT_EFFECT_SHADOW) paint(p.x + 1, p.y + 1, g, effect, effectAlpha);
        if (attributes->effects & GFX_TEXT_EFFECT_OUTLINE)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy) paint(p.x + dx, p.y + dy, g, effect, effectAlpha);
    }
    for (const Placed& p : placed) paint(p.x, p.y, GlyphOf(font, p.ch), color, 255);

    // Per pixel: a known colour after an opaque write (then blended on exactly), or the
    // destination's weight and what is added to it.
    struct Acc {
        bool touched = false, known = false;
        uint16_t color = 0;
        double weight = 1, add[3] = {0, 0, 0};
    };
    std::vector<Acc> acc((size_t)e.width * e.height);
    for (const Write& w : writes) {
        Acc& a = acc[w.at];
        a.touched = true;
        if (w.alpha >= 255 || a.known) {
            a.color = w.alpha >= 255 ? w.color : Blend565(a.color, w.color, w.alpha);
            a.known = true;
            continue;
        }
        const double k = w.alpha / 255.0;
        const double src[3] = {(double)(w.color >> 11), (double)((w.color >> 5) & 63), (double)(w.color & 31)};
        a.weight *= 1 - k;
        for (int c = 0; c < 3; ++c) a.add[c] = a.add[c] * (1 - k) + src[c] * k;
    }
    for (size_t i = 0; i < acc.size(); ++i) {
        const Acc& a = acc[i];
        if (!a.touched) continue;
        GFX_PreparedText::Pixel px{};
        px.x = (uint16_t)(i % (size_t)e.width), px.y = (uint16_t)(i / (size_t)e.width);
        if (a.known) {
            px.color = a.color;
        } else {
            px.weight = (uint8_t)std::max(1L, std::lround(a.weight * 255));
            for (int c = 0; c < 3; ++c) px.add[c] = (uint16_t)std::lround(a.add[c] * 255);
        }
        out->pixels.push_back(px);
    }
    BuildSpans(out);
    out->pixels = std::vector<GFX_PreparedText::Pixel>();   // the spans hold all that is drawn
    return out;
}

int GFX_GetPreparedTextExtent(const GFX_PreparedText* text, GFX_TextExtent* extent) {
    if (!text || !extent) return -1;
    *extent = text->extent;
    return 0;
}

int GFX_DrawPreparedText(const GFX_PreparedText* text, uint16_t* pixels, int width, int height,
                         int x, int y) {
    if (!text || !pixels || width <= 0 || height <= 0) return -1;
    for (const GFX_PreparedText::Span& r : text->spans) {
        const int64_t py = (int64_t)y + r.y;
        if (py < 0 || py >= height) continue;
        // The part of the span inside the image.
        const int64_t x0 = (int64_t)x + r.x, a = std::max<int64_t>(0, -x0), b = std::min<int64_t>(r.count, width - x0);
        if (a >= b) continue;
        const size_t at = r.first + (size_t)a;
        BlendSpan(pixels + (size_t)py * (size_t)width + (size_t)(x0 + a), text->weight.data() + at,
                  text->add0.data() + at, text->add1.data() + at, text->add2.data() + at, text->lift.data() + at,
                  (size_t)(b - a));
    }
    return 0;
}

size_t GFX_GetPreparedTextBytes(const GFX_PreparedText* text) {
    if (!text) return 0;
    size_t bytes = sizeof *text + text->spans.capacity() * sizeof(GFX_PreparedText::Span) +
                   text->pixels.capacity() * sizeof(GFX_PreparedText::Pixel);
    for (const std::vector<uint16_t>* v : {&text->weight, &text->add0, &text->add1, &text->add2, &text->lift})
        bytes += v->capacity() * sizeof(uint16_t);
    return bytes;
}

void GFX_ReleasePreparedText(GFX_PreparedText* text) { delete text; }
