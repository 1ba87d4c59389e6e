#include "tools/skinc/SkinCompiler.h"

#include <iconv.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "Form/Resources/SkinRecords.h"
#include "platform/gfx/GFX.h"
#include "tools/skinc/FssCheck.h"
#include "tools/skinc/Icons.h"
#include "tools/skinc/Picture.h"
#include "tools/skinc/SkinSource.h"

namespace skinc {
namespace {

// Thrown with one line naming the element; caught in CompileSkin.
struct SkinError {
    std::string text;
};

[[noreturn]] void Fail(const TiXmlElement* e, const std::string& text) {
    std::ostringstream s;
    if (e && !SourceOf(e).empty()) s << SourceOf(e) << ": ";
    if (e) s << "line " << e->Row() << ": <" << e->Value() << (e->Attribute("name") ? " name=\"" + std::string(e->Attribute("name")) + "\"" : "") << ">: ";
    s << text;
    throw SkinError{s.str()};
}

std::string Attr(const TiXmlElement* e, const char* name, const char* fallback = nullptr) {
    const char* v = e->Attribute(name);
    if (v) return v;
    if (fallback) return fallback;
    Fail(e, std::string("missing attribute ") + name);
}

int64_t ParseInt(const TiXmlElement* e, const std::string& text, const char* what) {
    if (text.empty()) Fail(e, std::string("empty number for ") + what);
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end) Fail(e, std::string("not a number for ") + what + ": \"" + text + "\"");
    return v;
}

int64_t IntAttr(const TiXmlElement* e, const char* name, int64_t fallback, int64_t lo, int64_t hi) {
    const char* v = e->Attribute(name);
    if (!v) return fallback;
    const int64_t n = ParseInt(e, v, name);
    if (n < lo || n > hi) Fail(e, std::string(name) + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return n;
}

std::vector<int64_t> Ints(const TiXmlElement* e, const char* name, size_t count) {
    std::istringstream s(Attr(e, name));
    std::vector<int64_t> out;
    std::string token;
    while (s >> token) out.push_back(ParseInt(e, token, name));
    if (out.size() != count) Fail(e, std::string(name) + " needs " + std::to_string(count) + " numbers");
    return out;
}

// The colours defined so far, by name: a colour attribute may name one.
std::map<std::string, uint32_t>& NamedColors() {
    static std::map<std::string, uint32_t> named;
    return named;
}

uint32_t Color(const TiXmlElement* e, const std::string& text) {
    auto named = NamedColors().find(text);
    if (named != NamedColors().end()) return named->second;
    if (text.size() != 7 || text[0] != '#') Fail(e, "colour must be #RRGGBB: \"" + text + "\"");
    return static_cast<uint32_t>(ParseInt(e, "0x" + text.substr(1), "colour"));
}

Rgba ColorRgba(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    if (!v) return Rgba{0, 0, 0, 0};
    const uint32_t c = Color(e, v);
    return Rgba{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
}

void CheckName(const TiXmlElement* e, const std::string& n) {
    if (n.empty()) Fail(e, "empty name");
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) Fail(e, "name must be letters, digits and _");
}

std::string ToGbk(const TiXmlElement* e, const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail(e, "no UTF-8 to GBK conversion");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = &out[0];
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) Fail(e, "text cannot be written in GBK: \"" + utf8 + "\"");
    out.resize(out.size() - outLeft);
    return out;
}

template <typename T>
void Put(std::vector<uint8_t>& buf, size_t at, const T& v) {
    if (buf.size() < at + sizeof(T)) buf.resize(at + sizeof(T), 0);
    std::memcpy(&buf[at], &v, sizeof(T));
}

template <typename T>
void Append(std::vector<uint8_t>& buf, const T& v) {
    Put(buf, buf.size(), v);
}

// A named table: names to indexes, filled in order, with pinned indexes.
struct Table {
    explicit Table(const char* kind, bool anyOrder = false) : what(kind), anyOrder(anyOrder) {}
    const char* what;
    // Pinned indexes may come in any order (forms and value lists, which the
    // source keeps beside the screens that use them); else they ascend.
    bool anyOrder;
    std::map<std::string, uint32_t> index;
    std::set<uint32_t> used;
    uint32_t count = 0;
    // Assigns the element's index (its "index" attribute pins it); returns it.
    uint32_t Define(const TiXmlElement* e, const std::string& name) {
        CheckName(e, name);
        if (index.count(name)) Fail(e, std::string("second ") + what + " of this name");
        const uint32_t at = static_cast<uint32_t>(IntAttr(e, "index", count, 0, 0xFFFF));
        if (anyOrder ? used.count(at) > 0 : at < count)
            Fail(e, std::string(what) + " index " + std::to_string(at) + " is already taken");
        used.insert(at);
        count = std::max(count, at + 1);
        index[name] = at;
        return at;
    }
    uint32_t Find(const TiXmlElement* e, const std::string& name) const {
        auto it = index.find(name);
        if (it == index.end()) Fail(e, std::string("no ") + what + " named \"" + name + "\"");
        return it->second;
    }
};

enum FieldKind { F_U8, F_FLAG, F_I16, F_U16, F_U32, F_TS, F_AL, F_VL, F_IMG };
struct Field {
    const char* name;
    uint16_t offset;
    FieldKind kind;
    int64_t fallback;
};
struct ControlType {
    const char* name;
    uint32_t size;        // fixed attribute size, the text after it when textAt
    bool text;
    std::vector<Field> fields;
};

const int64_t NONE = -1;

const std::vector<ControlType>& ControlTypes() {
    static const std::vector<ControlType> types = {
        {"Button", 44, true,
         {{"textstyles", 8, F_VL, NONE}, {"icons", 12, F_VL, NONE}, {"backgrounds", 16, F_VL, NONE},
          {"textalign", 20, F_AL, NONE}, {"iconalign", 24, F_AL, NONE}, {"iconmode", 28, F_U32, 0},
          {"iconalpha", 32, F_U8, 255}, {"visible", 36, F_FLAG, 1}, {"pressable", 37, F_FLAG, 1},
          {"highlighted", 38, F_FLAG, 0}, {"selected", 39, F_FLAG, 0}, {"spare", 40, F_FLAG, 0},
          {"wrap", 41, F_FLAG, 0}}},
        {"Label", 24, true,
         {{"textstyle", 8, F_TS, NONE}, {"align", 12, F_AL, NONE}, {"background", 16, F_IMG, NONE},
          {"wrap", 20, F_FLAG, 0}, {"visible", 21, F_FLAG, 1}}},
        {"ImageBox", 28, false,
         {{"image", 8, F_IMG, NONE}, {"overlay", 12, F_IMG, NONE}, {"overlayalign", 16, F_AL, NONE},
          {"overlaymode", 20, F_U32, 0}, {"overlayalpha", 24, F_U8, 255}, {"visible", 25, F_FLAG, 1}}},
        {"PlainComponent", 12, false, {{"object", 8, F_U16, 0}, {"visible", 10, F_FLAG, 1}}},
        {"HandwritingPad", 16, false,
         {{"capacity", 8, F_U32, 1024}, {"penstyle", 12, F_U16, 0x802}, {"penwidth", 14, F_U8, 3},
          {"visible", 15, F_FLAG, 1}}},
        {"EditBox", 36, false,
         {{"textstyle", 8, F_TS, NONE}, {"align", 12, F_AL, NONE}, {"overflowalign", 16, F_AL, NONE},
          {"caret", 20, F_IMG, NONE}, {"caretwidth", 24, F_I16, 2}, {"caretheight", 26, F_I16, 20},
          {"background", 28, F_IMG, NONE}, {"visible", 32, F_FLAG, 1}}},
        {"Lane", 32, false,
         {{"arrows", 8, F_VL, NONE}, {"recommended", 12, F_VL, NONE}, {"frames", 16, F_VL, NONE},
          {"align", 20, F_AL, NONE}, {"arrowmode", 24, F_U32, 0}, {"maxlanes", 28, F_U16, 8},
          {"arrowalpha", 30, F_U8, 255}, {"visible", 31, F_FLAG, 1}}},
        {"SkyPlot", 40, false,
         {{"textstyle", 8, F_TS, NONE}, {"marker0", 12, F_IMG, NONE}, {"marker1", 16, F_IMG, NONE},
          {"marker2", 20, F_IMG, NONE}, {"background", 24, F_IMG, NONE}, {"markermode", 28, F_U32, 0},
          {"radius", 32, F_I16, 0}, {"markerwidth", 34, F_I16, 0}, {"markerheight", 36, F_I16, 0},
          {"markeralpha", 38, F_U8, 255}, {"visible", 39, F_FLAG, 1}}},
        {"BmpImage", 12, false, {{"visible", 8, F_FLAG, 1}}},
        {"MultiTextButton", 80, true,
         {{"textstyles", 8, F_VL, NONE}, {"pictures", 12, F_VL, NONE}, {"textstyles2", 16, F_VL, NONE},
          {"textstyles3", 20, F_VL, NONE}, {"textstyles4", 24, F_VL, NONE}, {"backgrounds", 28, F_VL, NONE},
          {"textalign", 32, F_AL, NONE}, {"symbolwidth", 36, F_I16, 0}, {"symbolheight", 38, F_I16, 0},
          {"symbolalign", 40, F_AL, NONE}, {"picture", 44, F_IMG, NONE}, {"picturealign", 48, F_AL, NONE},
          {"picturemode", 52, F_U32, 0}, {"picturealpha", 56, F_U8, 255}, {"textalign2", 60, F_AL, NONE},
          {"textalign3", 64, F_AL, NONE}, {"textalign4", 68, F_AL, NONE}, {"visible", 72, F_FLAG, 1},
          {"pressable", 73, F_FLAG, 1}, {"highlighted", 74, F_FLAG, 0}, {"selected", 75, F_FLAG, 0},
          {"fifth", 76, F_FLAG, 0}}},
        {"ScrollBar", 36, false,
         {{"background", 8, F_IMG, NONE}, {"thumb", 12, F_IMG, NONE}, {"trackleft", 16, F_I16, 0},
          {"tracktop", 18, F_I16, 0}, {"trackwidth", 20, F_I16, 0}, {"trackheight", 22, F_I16, 0},
          {"minthumb", 24, F_U32, 8}, {"thumbmode", 28, F_U32, 0}, {"thumbalpha", 32, F_U8, 255},
          {"spare", 33, F_FLAG, 0}, {"orientation", 34, F_U8, 1}, {"visible", 35, F_FLAG, 1}}},
        {"PicturePanel", 32, false,
         {{"arrows", 8, F_VL, NONE}, {"textstyle", 12, F_TS, NONE}, {"align", 16, F_AL, NONE},
          {"frame", 20, F_IMG, NONE}, {"bubble", 24, F_IMG, NONE}, {"wrap", 28, F_FLAG, 0},
          {"visible", 29, F_FLAG, 1}}},
        {"BirdViewPanel", 48, true,
         {{"textstyles", 8, F_VL, NONE}, {"startmarker", 12, F_IMG, NONE}, {"positionmarker", 16, F_IMG, NONE},
          {"endmarker", 20, F_IMG, NONE}, {"backgrounds", 24, F_VL, NONE}, {"align", 28, F_AL, NONE},
          {"markermode", 32, F_U32, 0}, {"markeralpha", 36, F_U8, 255}, {"inset", 40, F_U32, 0},
          {"visible", 44, F_FLAG, 1}}},
    };
    return types;
}

struct Compiler {
    std::string folder;
    uint32_t cacheSize = 0;
    CompiledSkin* out = nullptr;

    Table colors{"colour"}, styles{"text style"}, aligns{"alignment"}, lists{"value list", true},
        params{"parameter record"}, pages{"page"}, patterns{"pattern"}, bitmaps{"bitmap"},
        threeParts{"three-part image"}, forms{"form", true};
    std::vector<uint32_t> colorRecs;
    std::vector<RssTextStyle> styleRecs;
    std::vector<RssAlign> alignRecs;
    std::vector<RssValueList> listRecs;
    std::vector<RssParam> paramRecs;
    std::vector<RssPage> pageRecs;
    std::vector<RssPattern> patternRecs;
    std::vector<RssBitmap> bitmapRecs;
    std::vector<std::vector<uint8_t>> bitmapPixels;
    std::vector<std::vector<uint32_t>> bitmapColors;
    std::vector<RssThreePart> threeRecs;
    std::vector<std::vector<uint8_t>> formRecs;

    template <typename R>
    static R& Slot(std::vector<R>& v, uint32_t at) {
        if (v.size() <= at) v.resize(at + 1, R{});
        return v[at];
    }

    // The picture of a bitmap or export element: a file, an icon of the icon
    // font or a shape, with <layer>s (icons or shapes) drawn over it. `backdrop`
    // receives the colours a text may lie on (none for files and icons).
    Picture LoadPicture(const TiXmlElement* e, std::vector<uint32_t>* backdrop = nullptr) {
        std::string err;
        Picture pic;
        if (const char* file = e->Attribute("file")) {
            pic = ReadPictureFile(folder + "/" + file, &err);
        } else if (e->Attribute("text")) {
            if (!e->Attribute("color")) Fail(e, "a text picture needs a color");
            const int size = static_cast<int>(IntAttr(e, "size", 24, 4, 512));
            pic = RenderLabel(Attr(e, "text"), size, static_cast<int>(IntAttr(e, "width", size * 3, 1, 4096)),
                              static_cast<int>(IntAttr(e, "height", size * 3 / 2, 1, 4096)), ColorRgba(e, "color"), &err);
        } else if (e->Attribute("icon")) {
            IconRequest r;
            r.name = Attr(e, "icon");
            r.size = static_cast<int>(IntAttr(e, "size", 48, 4, 1024));
            r.width = static_cast<int>(IntAttr(e, "width", 0, 0, 4096));
            r.height = static_cast<int>(IntAttr(e, "height", 0, 0, 4096));
            r.dx = static_cast<int>(IntAttr(e, "dx", 0, -1024, 1024));
            r.dy = static_cast<int>(IntAttr(e, "dy", 0, -1024, 1024));
            r.mirror = IntAttr(e, "mirror", 0, 0, 1) != 0;
            r.color = ColorRgba(e, "color");
            if (!e->Attribute("color")) Fail(e, "an icon needs a color");
            pic = RenderIcon(r, &err);
        } else {
            Shape s;
            s.kind = Attr(e, "shape");
            s.width = static_cast<int>(IntAttr(e, "width", 0, 1, 4096));
            s.height = static_cast<int>(IntAttr(e, "height", 0, 1, 4096));
            s.fill = ColorRgba(e, "fill");
            s.fill2 = ColorRgba(e, "fill2");
            s.gradient = e->Attribute("fill2") != nullptr;
            s.border = ColorRgba(e, "border");
            s.borderWidth = static_cast<int>(IntAttr(e, "borderwidth", 0, 0, 100));
            s.radius = static_cast<int>(IntAttr(e, "radius", 0, 0, 2048));
            // part="left" or "right": the outer half of a shape twice as wide
            // (the rounded ends of a three-part image).
            const std::string part = Attr(e, "part", "");
            if (!part.empty()) {
                if (part != "left" && part != "right") Fail(e, "part is left or right");
                s.width *= 2;
            }
            pic = DrawShape(s, &err);
            if (!part.empty() && err.empty()) {
                Picture half;
                half.width = s.width / 2;
                half.height = s.height;
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < half.width; ++x)
                        half.pixels.push_back(pic.pixels[static_cast<size_t>(y) * s.width + x + (part == "right" ? half.width : 0)]);
                pic = half;
            }
            if (backdrop && s.kind != "frame" && s.fill.a) {
                backdrop->push_back(uint32_t(s.fill.r) << 16 | s.fill.g << 8 | s.fill.b);
                if (s.gradient) backdrop->push_back(uint32_t(s.fill2.r) << 16 | s.fill2.g << 8 | s.fill2.b);
            }
        }
        if (!err.empty()) Fail(e, err);
        for (const TiXmlElement* l = e->FirstChildElement(); l; l = l->NextSiblingElement()) {
            if (std::string(l->Value()) != "layer") Fail(l, "a picture holds layers only");
            const Picture top = LoadPicture(l);
            Compose(&pic, top, static_cast<int>(IntAttr(l, "x", (pic.width - top.width) / 2, -4096, 4096)),
                    static_cast<int>(IntAttr(l, "y", (pic.height - top.height) / 2, -4096, 4096)));
        }
        return pic;
    }

    void Symbol(const std::string& name, uint32_t value) { out->symbols.emplace_back(name, value); }

    // ---- pass 1: every name gets its number -------------------------------
    void DefineBitmap(const TiXmlElement* e, int page) {
        const uint32_t at = bitmaps.Define(e, Attr(e, "name"));
        RssBitmap& b = Slot(bitmapRecs, at);
        Slot(bitmapPixels, at);
        b.id = at;
        if (page < 0) {
            if (e->Attribute("file") || e->Attribute("shape"))
                Fail(e, "a bitmap outside a page has no pixels in UI.pss (it is filled at run time)");
        } else {
            RssPage& p = pageRecs[page];
            if (p.bitmapCount == 0) p.firstBitmap = static_cast<uint16_t>(at);
            else if (at != p.firstBitmap + p.bitmapCount) Fail(e, "bitmaps of a page must be numbered without gaps");
            ++p.bitmapCount;
            const Picture pic = LoadPicture(e, &Slot(bitmapColors, at));
            const int bpp = static_cast<int>(IntAttr(e, "bpp", e->Attribute("icon") ? 32 : 16, 16, 32));
            if (bpp != 16 && bpp != 24 && bpp != 32) Fail(e, "bpp must be 16, 24 or 32");
            b.width = static_cast<uint16_t>(pic.width);
            b.height = static_cast<uint16_t>(pic.height);
            b.bitsPerPixel = static_cast<uint16_t>(bpp);
            b.byteSize = RssPackedSize(bpp, pic.width, pic.height);
            bitmapPixels[at] = PackPixels(pic, bpp);
        }
        Symbol("SKIN_IMG_" + Attr(e, "name"), at);
    }

    void Pass1(const TiXmlElement* root) {
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string tag = e->Value();
            if (tag == "color") {
                const uint32_t at = colors.Define(e, Attr(e, "name"));
                Slot(colorRecs, at) = Color(e, Attr(e, "value"));
                NamedColors()[Attr(e, "name")] = colorRecs[at];
                if (at == 0 && colorRecs[0] != 0) Fail(e, "colour 0 is the transparent entry and must be #000000");
                Symbol("SKIN_COLOR_" + Attr(e, "name"), at);
            } else if (tag == "textstyle") {
                const uint32_t at = styles.Define(e, Attr(e, "name"));
                RssTextStyle& s = Slot(styleRecs, at);
                s.id = at;
                GFX_FontDescriptor font{};
                const std::string face = Attr(e, "face", "default");
                if (face == "default") font.face = GFX_FACE_DEFAULT;
                else if (face == "builtin") font.face = GFX_FACE_BUILTIN;
                else Fail(e, "face must be default or builtin");
                s.fontSize = static_cast<uint32_t>(IntAttr(e, "size", 16, 6, 96));
                font.pixelSize = s.fontSize;
                std::memcpy(s.font, &font, sizeof(font));
                const uint32_t rgb = Color(e, Attr(e, "color", "#FFFFFF"));
                uint32_t c = ((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31);
                s.textColor = 0x8000 | c;
                s.lineSpacing = static_cast<uint32_t>(IntAttr(e, "linespacing", 0, 0, 255));
                s.charSpacing = static_cast<uint32_t>(IntAttr(e, "charspacing", 0, 0, 255));
                if (e->Attribute("outline")) {
                    s.effect1On = 1;
                    s.effectColor1 = Color(e, Attr(e, "outline"));
                }
                if (e->Attribute("shadow")) {
                    s.effect2On = 1;
                    s.effectColor2 = Color(e, Attr(e, "shadow"));
                }
                // Bold: the text ringed in its own colour, one pixel wider each way.
                if (IntAttr(e, "bold", 0, 0, 1)) {
                    if (s.effect1On) Fail(e, "a bold text style has no outline of another colour");
                    s.effect1On = 1;
                    s.effectColor1 = rgb;
                }
                TextStyleInfo& info = Slot(out->design.styles, at);
                info.rgb = rgb;
                info.size = static_cast<int>(s.fontSize);
                info.outline = s.effect1On && s.effectColor1 != rgb;
                info.outlineRgb = s.effectColor1;
                Symbol("SKIN_TS_" + Attr(e, "name"), at);
            } else if (tag == "align") {
                const uint32_t at = aligns.Define(e, Attr(e, "name"));
                RssAlign& a = Slot(alignRecs, at);
                a.id = at;
                const std::string h = Attr(e, "h", "left"), v = Attr(e, "v", "top");
                a.horizontal = h == "left" ? 0 : h == "center" ? 1 : h == "right" ? 2 : 99;
                a.vertical = v == "top" ? 0 : v == "center" ? 1 : v == "bottom" ? 2 : 99;
                if (a.horizontal == 99 || a.vertical == 99) Fail(e, "h is left|center|right, v is top|center|bottom");
                a.leftMargin = static_cast<int32_t>(IntAttr(e, "left", 0, -2048, 2048));
                a.rightMargin = static_cast<int32_t>(IntAttr(e, "right", 0, -2048, 2048));
                a.topMargin = static_cast<int32_t>(IntAttr(e, "top", 0, -2048, 2048));
                a.bottomMargin = static_cast<int32_t>(IntAttr(e, "bottom", 0, -2048, 2048));
                AlignInfo& ai = Slot(out->design.aligns, at);
                ai.horizontal = static_cast<int>(a.horizontal);
                ai.vertical = static_cast<int>(a.vertical);
                ai.left = a.leftMargin;
                ai.top = a.topMargin;
                ai.right = a.rightMargin;
                ai.bottom = a.bottomMargin;
                Symbol("SKIN_AL_" + Attr(e, "name"), at);
            } else if (tag == "valuelist") {
                const uint32_t at = lists.Define(e, Attr(e, "name"));
                Slot(listRecs, at).id = at;
                Symbol("SKIN_VL_" + Attr(e, "name"), at);
            } else if (tag == "param") {
                const uint32_t at = params.Define(e, Attr(e, "name"));
                RssParam& p = Slot(paramRecs, at);
                p.id = at;
                if (e->Attribute("i16")) {
                    auto v = Ints(e, "i16", 4);
                    for (int i = 0; i < 4; ++i) {
                        if (v[i] < -32768 || v[i] > 32767) Fail(e, "i16 value out of range");
                        const int16_t x = static_cast<int16_t>(v[i]);
                        std::memcpy(p.data + 2 * i, &x, 2);
                    }
                } else {
                    auto v = Ints(e, "u32", 2);
                    for (int i = 0; i < 2; ++i) {
                        const uint32_t x = static_cast<uint32_t>(v[i]);
                        std::memcpy(p.data + 4 * i, &x, 4);
                    }
                }
                Symbol("SKIN_PARAM_" + Attr(e, "name"), at);
            } else if (tag == "page") {
                const uint32_t at = pages.Define(e, Attr(e, "name"));
                RssPage& p = Slot(pageRecs, at);
                p.placement = at;
                p.key = static_cast<int16_t>(IntAttr(e, "key", 0, -32768, 32767));
                const std::string storage = Attr(e, "storage", "shared"), load = Attr(e, "load", "whole");
                if (storage != "shared" && storage != "own") Fail(e, "storage is shared or own");
                if (load != "whole" && load != "ondemand") Fail(e, "load is whole or ondemand");
                p.storage = storage == "own" ? PAGE_STORAGE_OWN : PAGE_STORAGE_SHARED;
                p.loadMode = load == "ondemand" ? PAGE_LOAD_ON_DEMAND : PAGE_LOAD_WHOLE;
                if (p.loadMode == PAGE_LOAD_ON_DEMAND && p.storage != PAGE_STORAGE_SHARED)
                    Fail(e, "only shared pages load on demand");
                p.slotCount = static_cast<uint16_t>(IntAttr(e, "slots", p.loadMode ? 4 : 0, p.loadMode ? 1 : 0, 256));
                p.firstBitmap = static_cast<uint16_t>(bitmaps.count);
                for (const TiXmlElement* b = e->FirstChildElement(); b; b = b->NextSiblingElement()) {
                    if (std::string(b->Value()) != "bitmap") Fail(b, "a page holds bitmaps only");
                    DefineBitmap(b, static_cast<int>(at));
                }
                RssPage& q = pageRecs[at];
                uint64_t sum = 0, largest = 0;
                for (uint32_t i = q.firstBitmap; i < uint32_t(q.firstBitmap) + q.bitmapCount; ++i) {
                    sum += bitmapRecs[i].byteSize;
                    largest = std::max<uint64_t>(largest, bitmapRecs[i].byteSize);
                }
                if (q.bitmapCount == 0) Fail(e, "empty page");
                q.byteSize = static_cast<uint32_t>(q.loadMode ? largest * q.slotCount : sum);
                if (q.storage == PAGE_STORAGE_SHARED && q.byteSize >= cacheSize)
                    Fail(e, "page of " + std::to_string(q.byteSize) + " bytes does not fit the pixel cache of " + std::to_string(cacheSize));
                Symbol("SKIN_PAGE_" + Attr(e, "name"), at);
            } else if (tag == "bitmap") {
                DefineBitmap(e, -1);
            } else if (tag == "threepart") {
                const uint32_t at = threeParts.Define(e, Attr(e, "name"));
                Slot(threeRecs, at).id = at;
            } else if (tag == "pattern") {
                const uint32_t at = patterns.Define(e, Attr(e, "name"));
                Slot(patternRecs, at).id = at;
            } else if (tag == "form") {
                const uint32_t at = forms.Define(e, Attr(e, "name"));
                if (at > 255) Fail(e, "form index above 255 cannot go into a control id");
                Symbol("SKIN_FORM_" + Attr(e, "name"), at);
            } else if (tag == "export") {
            } else {
                Fail(e, "unknown element");
            }
        }
    }

    // ---- pass 2: records with references ----------------------------------
    uint32_t ImageIndex(const TiXmlElement* e, const std::string& name) {
        if (name == "none") return 0xFFFFFFFFu;
        if (bitmaps.index.count(name)) return bitmaps.index.at(name);
        if (threeParts.index.count(name)) return bitmaps.count + threeParts.index.at(name);
        if (patterns.index.count(name)) return bitmaps.count + threeParts.count + patterns.index.at(name);
        Fail(e, "no image named \"" + name + "\"");
    }

    uint32_t Ref(const TiXmlElement* e, FieldKind kind, const std::string& name) {
        if (name == "none") return 0xFFFFFFFFu;
        switch (kind) {
        case F_TS: return styles.Find(e, name);
        case F_AL: return aligns.Find(e, name);
        case F_VL: return lists.Find(e, name);
        case F_IMG: return ImageIndex(e, name);
        default: return 0;
        }
    }

    void Pass2(const TiXmlElement* root) {
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string tag = e->Value();
            if (tag == "threepart") {
                RssThreePart& t = threeRecs[threeParts.index.at(Attr(e, "name"))];
                const std::string o = Attr(e, "orientation", "horizontal");
                if (o != "horizontal" && o != "vertical") Fail(e, "orientation is horizontal or vertical");
                t.orientation = o == "vertical";
                const uint32_t start = bitmaps.Find(e, Attr(e, "start"));
                const uint32_t middle = bitmaps.Find(e, Attr(e, "middle"));
                const uint32_t end = bitmaps.Find(e, Attr(e, "end"));
                if ((t.orientation ? bitmapRecs[middle].height : bitmapRecs[middle].width) == 0)
                    Fail(e, "the middle part needs a length to tile");
                t.middle = middle;
                (t.orientation ? t.top : t.left) = start;
                (t.orientation ? t.bottom : t.right) = end;
                (t.orientation ? t.left : t.top) = 0xFFFFFFFFu;
                (t.orientation ? t.right : t.bottom) = 0xFFFFFFFFu;
                Symbol("SKIN_IMG_" + Attr(e, "name"), bitmaps.count + threeParts.index.at(Attr(e, "name")));
            } else if (tag == "pattern") {
                RssPattern& p = patternRecs[patterns.index.at(Attr(e, "name"))];
                p.colorIndex = static_cast<uint16_t>(colors.Find(e, Attr(e, "color")));
                p.param = static_cast<uint16_t>(IntAttr(e, "param", 0, 0, 0xFFFF));
                p.flag = static_cast<uint8_t>(IntAttr(e, "flag", 0, 0, 1));
                Symbol("SKIN_IMG_" + Attr(e, "name"),
                       bitmaps.count + threeParts.count + patterns.index.at(Attr(e, "name")));
            } else if (tag == "valuelist") {
                RssValueList& l = listRecs[lists.index.at(Attr(e, "name"))];
                for (uint32_t& v : l.values) v = 0xFFFFFFFFu;
                std::istringstream s(Attr(e, "values"));
                std::string token;
                size_t n = 0;
                std::vector<std::string> tokens;
                while (s >> token) {
                    // "img:X*7" stands for seven of them.
                    const size_t star = token.rfind('*');
                    const int64_t times = star == std::string::npos ? 1 : ParseInt(e, token.substr(star + 1), "repeat");
                    for (int64_t k = 0; k < times && k <= RSS_VALUE_LIST_SIZE; ++k) tokens.push_back(token.substr(0, star));
                }
                for (const std::string& token : tokens) {
                    if (n == RSS_VALUE_LIST_SIZE) Fail(e, "more than 16 values");
                    const size_t colon = token.find(':');
                    const std::string kind = colon == std::string::npos ? "" : token.substr(0, colon);
                    const std::string name = colon == std::string::npos ? token : token.substr(colon + 1);
                    if (token == "none") l.values[n] = 0xFFFFFFFFu;
                    else if (kind == "img") l.values[n] = ImageIndex(e, name);
                    else if (kind == "ts") l.values[n] = styles.Find(e, name);
                    else if (kind.empty()) l.values[n] = static_cast<uint32_t>(ParseInt(e, name, "value"));
                    else Fail(e, "value kinds are img:, ts: or a number");
                    ++n;
                }
                Slot(out->design.lists, lists.index.at(Attr(e, "name"))).assign(l.values, l.values + n);
            } else if (tag == "form") {
                BuildForm(e);
            } else if (tag == "export") {
                const std::string file = Attr(e, "as");
                if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos)
                    Fail(e, "export names a file of the skin folder only");
                out->extraFiles.emplace_back(file, WriteBmp24(LoadPicture(e)));
            }
        }
    }

    void BuildForm(const TiXmlElement* e) {
        const uint32_t formIndex = forms.index.at(Attr(e, "name"));
        auto rect = Ints(e, "rect", 4);
        std::vector<uint32_t> formPages;
        {
            std::istringstream s(Attr(e, "pages", ""));
            std::string token;
            while (s >> token) {
                formPages.push_back(pages.Find(e, token));
                // The cache is a stack by key: a page placed later with a lower
                // key would drop the form's earlier pages.
                if (formPages.size() > 1 &&
                    pageRecs[formPages.back()].key < pageRecs[formPages[formPages.size() - 2]].key)
                    Fail(e, "the pages of a form are listed by ascending key (\"" + token + "\" comes too late)");
            }
        }
        uint64_t shared = 0;
        uint32_t sharedCount = 0;
        for (uint32_t p : formPages)
            if (pageRecs[p].storage == PAGE_STORAGE_SHARED) shared += pageRecs[p].byteSize, ++sharedCount;
        if (shared >= cacheSize || sharedCount > 20)
            Fail(e, "shared pages of the form (" + std::to_string(shared) + " bytes, " +
                        std::to_string(sharedCount) + " pages) exceed the pixel cache of " +
                        std::to_string(cacheSize) + " bytes or 20 pages");
        std::vector<uint8_t> controls;
        uint32_t controlCount = 0;
        std::set<uint32_t> ids;
        std::set<std::string> names;
        uint16_t nextOrder = 1;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::string(c->Value()) != "control") Fail(c, "a form holds controls only");
            const std::string name = Attr(c, "name");
            CheckName(c, name);
            if (!names.insert(name).second) Fail(c, "second control of this name in the form");
            const std::string typeName = Attr(c, "type");
            const auto& types = ControlTypes();
            uint32_t type = 0;
            while (type < types.size() && typeName != types[type].name) ++type;
            if (type == types.size()) Fail(c, "unknown control type \"" + typeName + "\"");
            const ControlType& t = types[type];
            uint32_t id;
            if (c->Attribute("id")) {
                id = static_cast<uint32_t>(IntAttr(c, "id", 0, 0, 0xFFFFFFFFll));
                if ((id >> 24) != formIndex) Fail(c, "control id must carry the form index in its top byte");
            } else {
                id = formIndex << 24 | static_cast<uint32_t>(IntAttr(c, "group", 0, 0, 255)) << 16 |
                     static_cast<uint32_t>(IntAttr(c, "index", controlCount, 0, 0xFFFF));
            }
            if (!ids.insert(id).second) Fail(c, "control id used twice in the form");
            std::vector<uint8_t> attr(t.size, 0);
            ControlInfo info;
            info.id = id;
            info.type = type;
            info.name = name;
            auto r = Ints(c, "rect", 4);
            for (int i = 0; i < 4; ++i) info.rect[i] = static_cast<int>(r[i]);
            for (int i = 0; i < 4; ++i) {
                if (r[i] < -32768 || r[i] > 32767) Fail(c, "rect value out of range");
                Put(attr, 2 * i, static_cast<int16_t>(r[i]));
            }
            for (const Field& f : t.fields) {
                const char* v = c->Attribute(f.name);
                if (f.kind >= F_TS) {
                    const uint32_t ref = v ? Ref(c, f.kind, v) : static_cast<uint32_t>(f.fallback);
                    Put(attr, f.offset, ref);
                    info.refs[f.name] = ref;
                    continue;
                }
                const int64_t n = v ? ParseInt(c, v, f.name) : f.fallback;
                if (!std::strcmp(f.name, "visible")) info.visible = n != 0;
                if (!std::strcmp(f.name, "pressable")) info.pressable = n != 0;
                switch (f.kind) {
                case F_FLAG: Put(attr, f.offset, static_cast<uint8_t>(n != 0)); break;
                case F_U8:
                    if (n < 0 || n > 255) Fail(c, std::string(f.name) + " out of range 0..255");
                    Put(attr, f.offset, static_cast<uint8_t>(n));
                    break;
                case F_I16:
                    if (n < -32768 || n > 32767) Fail(c, std::string(f.name) + " out of range");
                    Put(attr, f.offset, static_cast<int16_t>(n));
                    break;
                case F_U16:
                    if (n < 0 || n > 0xFFFF) Fail(c, std::string(f.name) + " out of range");
                    Put(attr, f.offset, static_cast<uint16_t>(n));
                    break;
                default: Put(attr, f.offset, static_cast<uint32_t>(n)); break;
                }
            }
            for (const TiXmlAttribute* a = c->FirstAttribute(); a; a = a->Next()) {
                static const std::set<std::string> common = {"name", "type", "id", "group", "index", "rect", "order", "alpha", "state", "mode", "text"};
                bool known = common.count(a->Name()) > 0;
                for (const Field& f : t.fields) known = known || std::string(a->Name()) == f.name;
                if (!known) Fail(c, std::string("attribute ") + a->Name() + " is not one of a " + t.name);
            }
            if (t.text) {
                std::string text = ToGbk(c, Attr(c, "text", ""));
                attr.insert(attr.end(), text.begin(), text.end());
                attr.push_back(0);
                while (attr.size() % 4) attr.push_back(0);
            } else if (c->Attribute("text")) {
                Fail(c, std::string("a ") + t.name + " has no text");
            }
            FssControlHead h{};
            h.attrSize = static_cast<uint32_t>(attr.size());
            h.id = id;
            h.type = type;
            h.order = static_cast<uint16_t>(IntAttr(c, "order", nextOrder, 0, 0xFFFF));
            if (h.order != 0xFFFF) nextOrder = static_cast<uint16_t>(h.order + 1);
            h.alpha = static_cast<uint8_t>(IntAttr(c, "alpha", 255, 0, 255));
            h.state = static_cast<uint32_t>(IntAttr(c, "state", 2, 0, 2));
            h.drawMode = static_cast<uint32_t>(IntAttr(c, "mode", 0, 0, 0xFFFFFFFFll));
            info.state = h.state;
            info.order = h.order;
            info.text = Attr(c, "text", "");
            out->design.forms[formIndex].controls.push_back(info);
            Append(controls, h);
            controls.insert(controls.end(), attr.begin(), attr.end());
            ++controlCount;
            out->controls[formIndex][id] = type;
            Symbol("SKIN_CTRL_" + Attr(e, "name") + "_" + name, id);
        }
        FormInfo& fi = out->design.forms[formIndex];
        fi.name = Attr(e, "name");
        for (int i = 0; i < 4; ++i) fi.rect[i] = static_cast<int>(rect[i]);
        formRecs.resize(std::max<size_t>(formRecs.size(), formIndex + 1));
        formRecs[formIndex] = FormRecord(formIndex, rect, formPages, controls, controlCount);
    }

    static std::vector<uint8_t> FormRecord(uint32_t index, const std::vector<int64_t>& rect,
                                           const std::vector<uint32_t>& formPages,
                                           const std::vector<uint8_t>& controls, uint32_t count) {
        std::vector<uint8_t> attr;
        for (int i = 0; i < 4; ++i) Append(attr, static_cast<int16_t>(rect[i]));
        Append(attr, static_cast<uint32_t>(formPages.size()));
        for (uint32_t p : formPages) Append(attr, p);
        FssFormHead h{};
        h.formId = index;
        h.type = FSS_FORM_TYPE;
        h.countOffset = static_cast<uint32_t>(16 + attr.size());
        h.controlPartSize = static_cast<uint32_t>(4 + controls.size());
        h.sizeFrom4 = h.countOffset + h.controlPartSize;
        std::vector<uint8_t> rec;
        Append(rec, h);
        rec.insert(rec.end(), attr.begin(), attr.end());
        Append(rec, count);
        rec.insert(rec.end(), controls.begin(), controls.end());
        return rec;
    }

    // The backdrop colours of every image index: bitmaps, then three-part
    // images (their middle part), then patterns (colour 0 is no backdrop).
    void Backdrops() {
        auto& colors = out->design.imageColors;
        colors = bitmapColors;
        colors.resize(bitmaps.count);
        for (const RssThreePart& t : threeRecs) colors.push_back(t.middle < bitmapColors.size() ? bitmapColors[t.middle] : std::vector<uint32_t>());
        colors.resize(bitmaps.count + threeParts.count);
        for (const RssPattern& p : patternRecs) {
            std::vector<uint32_t> c;
            if (p.colorIndex < colorRecs.size() && p.colorIndex != 0 && p.flag == 0) c.push_back(colorRecs[p.colorIndex]);
            colors.push_back(c);
        }
    }

    void Write(const TiXmlElement* root) {
        // UI.pss: the bitmaps' pixels in index order, so that a page is one read.
        for (size_t i = 0; i < bitmapRecs.size(); ++i) {
            bitmapRecs[i].id = static_cast<uint32_t>(i);
            bitmapRecs[i].fileOffset = static_cast<uint32_t>(out->pss.size());
            out->pss.insert(out->pss.end(), bitmapPixels[i].begin(), bitmapPixels[i].end());
        }
        for (size_t i = 0; i < pageRecs.size(); ++i)
            if (pageRecs[i].bitmapCount == 0 && pageRecs[i].byteSize == 0) pageRecs[i].placement = 0xFFFFFFFFu;
        if (colorRecs.empty()) Fail(root, "a skin needs colours");
        std::vector<uint8_t>& rss = out->rss;
        rss.assign(sizeof(RssHeader), 0);
        RssHeader header{};
        auto table = [&](int t, const void* data, size_t count, size_t size) {
            header.tables[t] = RssTableEntry{static_cast<uint32_t>(rss.size()), static_cast<uint32_t>(count)};
            const uint8_t* p = static_cast<const uint8_t*>(data);
            rss.insert(rss.end(), p, p + count * size);
        };
        if (colorRecs.size() > RSS_MAX_COLORS) Fail(root, "more than 256 colours");
        table(RSS_TABLE_COLORS, colorRecs.data(), colorRecs.size(), 4);
        table(RSS_TABLE_TEXT_STYLES, styleRecs.data(), styleRecs.size(), sizeof(RssTextStyle));
        table(RSS_TABLE_ALIGNS, alignRecs.data(), alignRecs.size(), sizeof(RssAlign));
        table(RSS_TABLE_VALUE_LISTS, listRecs.data(), listRecs.size(), sizeof(RssValueList));
        table(RSS_TABLE_PARAMS, paramRecs.data(), paramRecs.size(), sizeof(RssParam));
        table(RSS_TABLE_PAGES, pageRecs.data(), pageRecs.size(), sizeof(RssPage));
        table(RSS_TABLE_PATTERNS, patternRecs.data(), patternRecs.size(), sizeof(RssPattern));
        table(RSS_TABLE_BITMAPS, bitmapRecs.data(), bitmapRecs.size(), sizeof(RssBitmap));
        table(RSS_TABLE_THREE_PARTS, threeRecs.data(), threeRecs.size(), sizeof(RssThreePart));
        std::memcpy(rss.data(), &header, sizeof(header));

        // UI.fss: gaps in the form numbering become empty forms.
        if (formRecs.empty()) Fail(root, "a skin needs forms");
        for (size_t i = 0; i < formRecs.size(); ++i)
            if (formRecs[i].empty()) formRecs[i] = FormRecord(static_cast<uint32_t>(i), {0, 0, 0, 0}, {}, {}, 0);
        std::vector<uint8_t>& fss = out->fss;
        const uint32_t n = static_cast<uint32_t>(formRecs.size());
        FssHeader fh{out->surface[0], out->surface[1], out->surface[2], out->surface[3], n, 12 * n, 20, 0, 12 * n + 20};
        Append(fss, fh);
        uint32_t offset = fh.firstRecordOffset, total = 0;
        for (uint32_t i = 0; i < n; ++i) {
            Append(fss, FssDirectoryEntry{i, static_cast<uint32_t>(formRecs[i].size()), offset});
            offset += static_cast<uint32_t>(formRecs[i].size());
            total += static_cast<uint32_t>(formRecs[i].size());
        }
        for (auto& r : formRecs) fss.insert(fss.end(), r.begin(), r.end());
        fh.recordsSize = total;
        std::memcpy(fss.data(), &fh, sizeof(fh));
        std::string err;
        if (!CheckFss(fss.data(), fss.size(), &err)) Fail(root, "internal: " + err);
    }
};

}  // namespace

bool CompileSkin(const std::string& folder, uint32_t cacheSize, CompiledSkin* out, std::string* error) {
    *out = CompiledSkin();
    const std::string path = folder + "/skin.xml";
    TiXmlDocument doc(path.c_str());
    if (!doc.LoadFile()) {
        *error = path + ": " + doc.ErrorDesc() + " at line " + std::to_string(doc.ErrorRow());
        return false;
    }
    if (!ExpandSource(&doc, path, error)) return false;
    NamedColors().clear();
    const TiXmlElement* root = doc.RootElement();
    try {
        if (!root || std::string(root->Value()) != "skin") Fail(root, "the root element must be <skin>");
        auto s = Ints(root, "surface", 4);
        for (int i = 0; i < 4; ++i) out->surface[i] = static_cast<int32_t>(s[i]);
        if (s[2] <= 0 || s[3] <= 0) Fail(root, "empty surface");
        Compiler c;
        c.folder = folder;
        c.cacheSize = cacheSize;
        c.out = out;
        c.Pass1(root);
        c.Pass2(root);
        c.Write(root);
        c.Backdrops();
    } catch (const SkinError& e) {
        *error = path + ": " + e.text;
        return false;
    }
    return true;
}

bool CompareSkins(const CompiledSkin& a, const CompiledSkin& b, std::string* error) {
    if (std::memcmp(a.surface, b.surface, sizeof(a.surface)) != 0) {
        *error = "the two skins have different surface rectangles";
        return false;
    }
    if (a.controls != b.controls) {
        for (const auto& f : a.controls) {
            auto it = b.controls.find(f.first);
            for (const auto& c : f.second) {
                if (it == b.controls.end() || !it->second.count(c.first) || it->second.at(c.first) != c.second) {
                    char id[16];
                    std::snprintf(id, sizeof(id), "0x%08X", c.first);
                    *error = std::string("control ") + id + " differs between the skins (missing or another type)";
                    return false;
                }
            }
        }
        *error = "the second skin has controls that the first does not";
        return false;
    }
    std::map<std::string, uint32_t> sa(a.symbols.begin(), a.symbols.end()), sb(b.symbols.begin(), b.symbols.end());
    for (const auto& s : sa) {
        auto it = sb.find(s.first);
        if (it == sb.end() || it->second != s.second) {
            *error = s.first + " has another number (or none) in the second skin";
            return false;
        }
    }
    if (sa.size() != sb.size()) {
        *error = "the second skin names things that the first does not";
        return false;
    }
    return true;
}

const char* ControlTypeName(uint32_t type) {
    return type < ControlTypes().size() ? ControlTypes()[type].name : "";
}

std::string GenerateHeader(const CompiledSkin& skin) {
    std::ostringstream s;
    s << "// Generated by the skin compiler from data/skins: the numbers of the skin's\n"
         "// forms, controls, images, text styles, alignments, value lists, parameter\n"
         "// records, pages and colours. Do not edit.\n#pragma once\n\n#include <cstdint>\n\n";
    for (const auto& sym : skin.symbols) {
        char value[16];
        if (sym.first.rfind("SKIN_CTRL_", 0) == 0) std::snprintf(value, sizeof(value), "0x%08Xu", sym.second);
        else std::snprintf(value, sizeof(value), "%u", sym.second);
        s << "constexpr uint32_t " << sym.first << " = " << value << ";\n";
    }
    return s.str();
}

}  // namespace skinc
