// Text from GBK bytes: FreeType with the CJK font file, or the built-in font
// (fixed advances, box glyphs) that tests and a missing font file use.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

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
    FT_Face face = nullptr;
    iconv_t gbk = (iconv_t)-1;
    std::unordered_map<uint64_t, Glyph> cache;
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

// The FreeType face of the font file, loaded once; null means the built-in font.
FT_Face Face() {
    Fonts& f = F();
    if (f.tried) return f.face;
    f.tried = true;
    std::string path = f.pathSet ? f.path : FindFontFile();
    if (!f.library && FT_Init_FreeType(&f.library) != 0) f.library = nullptr;
    if (f.library && !path.empty() && FT_New_Face(f.library, path.c_str(), 0, &f.face) != 0)
        f.face = nullptr;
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

void Paint(GFX_Surface* s, const RECT& box, int px, int py, const Glyph& g, uint16_t color,
           unsigned alpha) {
    for (int gy = 0; gy < g.height; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
            unsigned cov = g.coverage[(size_t)gy * g.width + gx];
            if (cov) Plot(s, box, px + g.left + gx, py + g.top + gy, color, cov * alpha / 255);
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
    Font font = Select(attributes);
    *extent = Layout(font, attributes, Decode(text, length), nullptr);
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
// Every pixel GFX_DrawText would touch, reduced to one step: a colour where its writes end in
// a known one, else "keep `weight`/255 of the destination and add `add`" per channel. A single
// blend comes out exactly as GFX_DrawText's; a run of them within rounding of it.
struct GFX_PreparedText {
    struct Pixel {
        uint16_t x, y;
        uint16_t color;     // the result when weight is 0
        uint8_t weight;     // share of the destination kept, 0-255
        uint16_t add[3];    // r5, g6, b5 times 255, what the writes add
    };
    // Pixels next to each other in a row and of one kind (a known colour, or a blend) as
    // one run: the known colours are copied, the blends computed pixel by pixel.
    struct Run {
        uint16_t x, y, count;
        uint16_t blend;     // 1 for blends
        uint32_t first;     // into colors, or into the blend arrays
    };
    GFX_TextExtent extent{0, 0};
    std::vector<Pixel> pixels;   // while it is made; emptied once the runs hold it
    std::vector<Run> runs;
    std::vector<uint16_t> colors;
    // The blends of the runs, one array per term: weight, then r5, g6, b5 added (times 255),
    // each with the 127 of the rounding.
    std::vector<uint16_t> weight, add0, add1, add2;
};

namespace {

void BuildRuns(GFX_PreparedText* t) {
    const std::vector<GFX_PreparedText::Pixel>& px = t->pixels;
    for (size_t i = 0; i < px.size();) {
        const bool blend = px[i].weight != 0;
        size_t j = i + 1;
        while (j < px.size() && px[j].y == px[i].y && px[j].x == px[j - 1].x + 1 && (px[j].weight != 0) == blend &&
               j - i < 0xFFFF)
            ++j;
        GFX_PreparedText::Run r{px[i].x, px[i].y, (uint16_t)(j - i), (uint16_t)(blend ? 1 : 0),
                                (uint32_t)(blend ? t->weight.size() : t->colors.size())};
        for (size_t k = i; k < j; ++k) {
            if (!blend) {
                t->colors.push_back(px[k].color);
                continue;
            }
            t->weight.push_back(px[k].weight);
            t->add0.push_back((uint16_t)(px[k].add[0] + 127));
            t->add1.push_back((uint16_t)(px[k].add[1] + 127));
            t->add2.push_back((uint16_t)(px[k].add[2] + 127));
        }
        t->runs.push_back(r);
        i = j;
    }
}

// d = d x weight / 255 + add / 255 per channel, rounded (add holds the 127): every term stays
// below 65535, where (v + 1 + (v >> 8)) >> 8 is v / 255; a loop the compiler can widen.
void BlendRun(uint16_t* d, const uint16_t* w, const uint16_t* a0, const uint16_t* a1, const uint16_t* a2,
              size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned v = d[i];
        unsigned r = (v >> 11) * w[i] + a0[i], g = ((v >> 5) & 63) * w[i] + a1[i], b = (v & 31) * w[i] + a2[i];
        r = (r + 1 + (r >> 8)) >> 8, g = (g + 1 + (g >> 8)) >> 8, b = (b + 1 + (b >> 8)) >> 8;
        const uint16_t o = (uint16_t)((r << 11) | (g << 5) | b);
        d[i] = o ? o : 1;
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
    BuildRuns(out);
    out->pixels = std::vector<GFX_PreparedText::Pixel>();   // the runs hold all that is drawn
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
    const uint16_t* const colors = text->colors.data();
    for (const GFX_PreparedText::Run& r : text->runs) {
        const int64_t py = (int64_t)y + r.y;
        if (py < 0 || py >= height) continue;
        // The part of the run inside the image.
        const int64_t x0 = (int64_t)x + r.x, a = std::max<int64_t>(0, -x0), b = std::min<int64_t>(r.count, width - x0);
        if (a >= b) continue;
        uint16_t* d = pixels + (size_t)py * (size_t)width + (size_t)(x0 + a);
        if (!r.blend) {
            std::memcpy(d, colors + r.first + a, (size_t)(b - a) * sizeof(uint16_t));
            continue;
        }
        const size_t at = r.first + (size_t)a;
        BlendRun(d, text->weight.data() + at, text->add0.data() + at, text->add1.data() + at,
                 text->add2.data() + at, (size_t)(b - a));
    }
    return 0;
}

void GFX_ReleasePreparedText(GFX_PreparedText* text) { delete text; }
