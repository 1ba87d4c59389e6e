/*
 * Draws icons and short labels with FreeType into RGBA pictures and lays one picture over another.
 * RenderIcon turns a name into a code point through Codepoints, gets the face from OpenFont and
 * places the glyph with PutGlyph; RenderLabel decodes UTF-8 and places a row of glyphs the same
 * way. The code point table and the opened fonts are kept in function-local statics for later
 * calls. Both renderers set the pixel size on the shared face before loading glyphs, since an
 * earlier call may have left another size.
 */
#include "tools/skinc/Icons.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace skinc {
namespace {

// "name": e951, lines of the stylesheet's code point map.
const std::map<std::string, uint32_t>* Codepoints(std::string* error) {
    static std::map<std::string, uint32_t> table;
    static bool read = false;
    if (read) return table.empty() ? nullptr : &table;
    read = true;
    std::ifstream in(IconCodepointsPath());
    std::string line;
    while (std::getline(in, line)) {
        // A failed search hands npos on to the next one, so a single test of `colon` covers a line
        // lacking any of the three marks.
        const size_t q1 = line.find('"'), q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
        const size_t colon = q2 == std::string::npos ? q2 : line.find(':', q2);
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        const unsigned long cp = std::strtoul(line.c_str() + colon + 1, &end, 16);
        // Parsing stops at the first character that is not a hex digit, such as the closing comma.
        // A value without hex digits gives 0 and is skipped.
        if (cp) table[line.substr(q1 + 1, q2 - q1 - 1)] = static_cast<uint32_t>(cp);
    }
    if (table.empty()) {
        *error = "no icon names in " + IconCodepointsPath();
        return nullptr;
    }
    return &table;
}

struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The face belongs to the library, so it is released first.
    ~Font() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Opens each path once and keeps the result, including a failure, which is stored as null and not
// tried again. The cache owns the font; callers must not delete it.
Font* OpenFont(const std::string& path, std::string* error) {
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    auto it = fonts.find(path);
    if (it == fonts.end()) {
        std::unique_ptr<Font> f(new Font);
        // The face is tried only after the library has started. On failure the reset runs the
        // destructor, which releases whatever was opened.
        if (FT_Init_FreeType(&f->lib) != 0 || FT_New_Face(f->lib, path.c_str(), 0, &f->face) != 0) f.reset();
        it = fonts.emplace(path, std::move(f)).first;
    }
    if (!it->second) *error = "cannot open the font " + path;
    return it->second.get();
}

// Blends a rendered glyph with its bitmap's top left at (left, top).
void PutGlyph(Picture* pic, const FT_GlyphSlot g, int left, int top, Rgba color, bool mirror) {
    for (unsigned y = 0; y < g->bitmap.rows; ++y)
        for (unsigned x = 0; x < g->bitmap.width; ++x) {
            const uint8_t a = g->bitmap.buffer[y * g->bitmap.pitch + x];
            int px = left + static_cast<int>(x);
            const int py = top + static_cast<int>(y);
            // Mirrors about the whole canvas, not the glyph, so a sideways shift is reversed too:
            // in a canvas 48 wide, column 0 becomes 47.
            if (mirror) px = pic->width - 1 - px;
            if (!a || px < 0 || py < 0 || px >= pic->width || py >= pic->height) continue;
            Rgba c = color;
            // Coverage is scaled by the colour's own alpha: 128 * 128 / 255 gives 64.
            c.a = static_cast<uint8_t>(a * color.a / 255);
            Rgba& d = pic->pixels[static_cast<size_t>(py) * pic->width + px];
            // The stronger alpha wins, so the faint edge of one glyph cannot weaken a neighbour it
            // overlaps.
            if (c.a > d.a) d = c;
        }
}

// A variable that is set but empty counts as unset.
std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

}  // namespace

std::string IconFontPath() {
    return Env("NAVI_ICON_FONT", "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

std::string IconCodepointsPath() {
    return Env("NAVI_ICON_CODEPOINTS", "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
}

Picture RenderIcon(const IconRequest& r, std::string* error) {
    error->clear();
    Picture pic;
    const int w = r.width ? r.width : r.size, h = r.height ? r.height : r.size;
    if (r.size < 4 || r.size > 1024 || w < 1 || h < 1 || w > 4096 || h > 4096) {
        *error = "icon size out of range";
        return pic;
    }
    const auto* codes = Codepoints(error);
    if (!codes) return pic;
    auto it = codes->find(r.name);
    if (it == codes->end()) {
        *error = "no icon named \"" + r.name + "\" in the icon font";
        return pic;
    }
    Font* font = OpenFont(IconFontPath(), error);
    if (!font) return pic;
    FT_Face face = font->face;
    const FT_UInt glyph = FT_Get_Char_Index(face, it->second);
    // The order is required: size, then load, then render. FreeType returns nonzero on failure, so
    // the chain stops at the first step that fails; glyph index 0 means the font lacks the
    // character.
    if (!glyph || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(r.size)) ||
        FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
        *error = "the icon font has no glyph for \"" + r.name + "\"";
        return pic;
    }
    pic.width = w;
    pic.height = h;
    // The canvas is allocated only after the glyph has rendered, so the error returns above give a
    // picture without pixels.
    pic.pixels.assign(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0});
    const FT_GlyphSlot g = face->glyph;
    // The em box (ascender down to the baseline) centred in the canvas.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // A 48 pixel icon in a 64 x 64 canvas starts at 8, 8 before dx and dy are added.
    const int boxLeft = (w - r.size) / 2 + r.dx, boxTop = (h - r.size) / 2 + r.dy;
    PutGlyph(&pic, g, boxLeft + g->bitmap_left, boxTop + ascender - g->bitmap_top, r.color, r.mirror);
    return pic;
}

Picture RenderLabel(const std::string& text, int size, int width, int height, Rgba color, std::string* error) {
    error->clear();
    Picture pic;
    if (size < 4 || size > 512 || width < 1 || height < 1 || width > 4096 || height > 4096) {
        *error = "label size out of range";
        return pic;
    }
    Font* font = OpenFont(Env("NAVI_TEXT_FONT", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"), error);
    if (!font) return pic;
    FT_Face face = font->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0});
    // Two passes: the advance of the whole line, then the glyphs centred.
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // The lead byte tells the length of the UTF-8 sequence, and the mask below keeps its
        // payload bits. The bytes E9 99 90 give 9, 0x19 and 0x10, which join to 0x9650.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
        // The size test stops a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k < n && i + k < text.size(); ++k) c = c << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        codes.push_back(c);
        i += n;
    }
    long advance = 0;
    for (uint32_t c : codes)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x >> 6;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    // Negative when the text is wider than the canvas; PutGlyph then clips both ends.
    int x = (width - static_cast<int>(advance)) / 2;
    // With a height of 60, a line height of 40 and an ascender of 32, the baseline is at 10 + 32 =
    // 42.
    const int baseline = (height - lineHeight) / 2 + ascender;
    for (uint32_t c : codes) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        PutGlyph(&pic, face->glyph, x + face->glyph->bitmap_left, baseline - face->glyph->bitmap_top, color, false);
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return pic;
}

void Compose(Picture* base, const Picture& top, int x0, int y0) {
    for (int y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x) {
            const int bx = x0 + x, by = y0 + y;
            if (bx < 0 || by < 0 || bx >= base->width || by >= base->height) continue;
            const Rgba& t = top.pixels[static_cast<size_t>(y) * top.width + x];
            // Besides saving work, this keeps `out` above zero for the divisions below.
            if (!t.a) continue;
            Rgba& b = base->pixels[static_cast<size_t>(by) * base->width + bx];
            // `ba` is the share of the base that still shows through. Alpha 128 over an opaque
            // pixel leaves 127, so red 200 over red 100 becomes (25600 + 12700) / 255 = 150.
            const int a = t.a, ba = b.a * (255 - a) / 255;
            const int out = a + ba;
            b.r = static_cast<uint8_t>((t.r * a + b.r * ba) / out);
            b.g = static_cast<uint8_t>((t.g * a + b.g * ba) / out);
            b.b = static_cast<uint8_t>((t.b * a + b.b * ba) / out);
            b.a = static_cast<uint8_t>(out);
        }
}

}  // namespace skinc
