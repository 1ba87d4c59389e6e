#include "GfxTestSupport.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kRed = 0xF800;   // RGB565 of (255, 0, 0)
constexpr uint16_t kBlue = 0x001F;

// A 3 x 3 picture, red, with its centre pixel transparent, in each input format.
std::vector<uint8_t> Picture(int bpp) {
    std::vector<uint8_t> p;
    for (int i = 0; i < 9; ++i) {
        bool hole = i == 4;
        if (bpp == 16) {
            uint16_t v = hole ? 0 : (uint16_t)(0x8000 | 31 << 10);
            p.push_back((uint8_t)v);
            p.push_back((uint8_t)(v >> 8));
        } else if (bpp == 24) {
            uint8_t r = hole ? 0 : 255;
            p.insert(p.end(), {r, 0, 0});
        } else {
            uint8_t r = hole ? 0 : 255;
            p.insert(p.end(), {0, 0, r, 255});   // B, G, R, A
        }
    }
    return p;
}

int Blit(int bpp, GFX_Context* c, const void* px, int x, int y, int w, int h) {
    if (bpp == 16) return GFX_Blit16(c, px, x, y, w, h);
    if (bpp == 24) return GFX_Blit24(c, px, x, y, w, h);
    return GFX_Blit32(c, px, x, y, w, h, 0);
}

}  // namespace

// Each format, placed over every edge of a clip: pixels inside the clip are
// drawn except the key, nothing outside changes.
TEST_F(GfxTest, KeyedBlitsClipAtEveryEdge) {
    struct Place {
        int x, y;
    };
    const Place places[] = {{1, 1}, {4, 4}, {1, 4}, {4, 1}, {2, 2}, {-5, -5}, {8, 8}};
    for (int bpp : {16, 24, 32}) {
        for (const Place& p : places) {
            GFX_Surface* s = Make(0, 0, 8, 8);
            ASSERT_NE(s, nullptr);
            Fill(s, 0, 0, 255);
            GFX_Context* c = GFX_GetContext(s);
            ASSERT_EQ(GFX_SetClipRect(c, 2, 2, 5, 5), 0);   // inclusive: x, y in [2, 6)
            RECT clip;
            ASSERT_EQ(GFX_GetClipRect(c, &clip), 0);
            EXPECT_EQ(clip.right, 6);
            GFX_SetColor(c, 0, 0, 0, 255);
            auto pic = Picture(bpp);
            ASSERT_EQ(Blit(bpp, c, pic.data(), p.x, p.y, 3, 3), 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool inPic = x >= p.x && x < p.x + 3 && y >= p.y && y < p.y + 3;
                    bool hole = x == p.x + 1 && y == p.y + 1;
                    bool inClip = x >= 2 && x < 6 && y >= 2 && y < 6;
                    uint16_t want = inPic && !hole && inClip ? kRed : kBlue;
                    ASSERT_EQ(Pixel(s, x, y), want)
                        << "bpp " << bpp << " at " << p.x << "," << p.y << " pixel " << x << "," << y;
                }
            GFX_DestroySurface(s);
            surfaces_.pop_back();
        }
    }
}

// Behind what is drawn: each format fills only the pixels that are still the key, and the
// mode ends with its pop.
TEST_F(GfxTest, ABlitBehindFillsOnlyWhatIsStillTheKey) {
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        GFX_Surface* s = Make(0, 0, 3, 3);   // a new surface is all key
        ASSERT_EQ(Pixel(s, 0, 0), 0);
        GFX_Context* c = GFX_GetContext(s);
        const uint16_t blueRow[] = {0x801F, 0x801F, 0x801F};   // a drawn middle row
        ASSERT_EQ(GFX_Blit16(c, blueRow, 0, 1, 3, 1), 0);
        GFX_SetColor(c, 0, 0, 0, 255);
        auto pic = Picture(bpp);
        ASSERT_EQ(GFX_BeginMode(c, gfx::kModeBehind), 0);
        ASSERT_EQ(Blit(bpp, c, pic.data(), 0, 0, 3, 3), 0);
        ASSERT_EQ(GFX_EndMode(c, gfx::kModeBehind), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(s, x, y), y == 1 ? kBlue : kRed) << x << "," << y;
        ASSERT_EQ(Blit(bpp, c, pic.data(), 0, 0, 3, 3), 0);
        EXPECT_EQ(Pixel(s, 0, 1), kRed) << "over what is drawn once the mode ended";
        GFX_DestroySurface(s);
        surfaces_.pop_back();
    }
}

// An opaque 1-5-5-5 blit, eight pixels at a time and the rest one by one, converts each
// pixel as one alone would: 0 keeps the surface, black is not the key, the alpha bit is not
// colour.
TEST_F(GfxTest, OpaqueBlitConvertsEveryPixelAsOneAloneIs) {
    const std::vector<uint16_t> row = {0,      0x7FFF, 0x8000, 0x0001, 0x0021, 0x0200, 0x03E0, 0x7C00, 0x4210, 0,
                                       0xFFFF, 0x1234, 0x0000, 0x8421, 0x7BDE, 0x0010, 0x4000, 0x2000, 0x5555};
    GFX_Surface* s = Make(0, 0, 32, 1);
    Fill(s, 0, 0, 255);
    GFX_Context* c = GFX_GetContext(s);
    ASSERT_EQ(GFX_Blit16(c, row.data(), 3, 0, static_cast<int>(row.size()), 1), 0);
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Pixel(s, static_cast<int>(3 + i), 0), row[i] ? gfx::From1555(row[i]) : 0x001F);
    }
    EXPECT_EQ(Pixel(s, 2, 0), 0x001F);
    EXPECT_EQ(Pixel(s, 22, 0), 0x001F);
}

TEST_F(GfxTest, GlobalAlphaAndPerPixelAlpha) {
    GFX_Surface* s = Make(0, 0, 2, 1);
    Fill(s, 0, 0, 0);
    GFX_Context* c = GFX_GetContext(s);
    const uint8_t white24[] = {255, 255, 255};
    GFX_SetColor(c, 0, 0, 0, 0);   // fully transparent: nothing drawn
    ASSERT_EQ(GFX_Blit24(c, white24, 0, 0, 1, 1), 0);
    EXPECT_EQ(Pixel(s, 0, 0), 0x0001);   // opaque black stays distinct from the key
    GFX_SetColor(c, 0, 0, 0, 128);
    ASSERT_EQ(GFX_Blit24(c, white24, 0, 0, 1, 1), 0);
    EXPECT_EQ(Pixel(s, 0, 0) >> 11, 16);   // about half of 31
    // 32 bits: keyed like the others; the extra is a turn, never the alpha.
    const uint8_t halfWhite32[] = {255, 255, 255, 0};
    for (int extra : {0, 1, 16384}) {
        Fill(s, 0, 0, 0);
        ASSERT_EQ(GFX_Blit32(c, halfWhite32, 1, 0, 1, 1, extra), 0);
        EXPECT_EQ(Pixel(s, 1, 0), 0xFFFF) << extra;
    }
}

// The extra of the 32-bit blit turns the picture about its middle, clockwise: an arrow
// pointing up points right after a quarter turn, down after a half, left after -16384.
TEST_F(GfxTest, TheExtraOfThe32BitBlitTurnsThePicture) {
    constexpr int kN = 9;
    // A red arrow from the middle to the top edge, the rest key.
    std::vector<uint8_t> up((size_t)kN * kN * 4, 0);
    for (int row = 0; row <= kN / 2; ++row) {
        uint8_t* q = &up[((size_t)row * kN + kN / 2) * 4];
        q[2] = 255, q[3] = 255;
    }
    struct Case {
        int turn;
        int endX, endY;   // where the arrow's tip lands
    } cases[] = {{0, 4, 0}, {16384, 8, 4}, {-32768, 4, 8}, {-16384, 0, 4}};
    for (const Case& k : cases) {
        GFX_Surface* s = Make(0, 0, kN, kN);
        Fill(s, 0, 0, 255);
        ASSERT_EQ(GFX_Blit32(GFX_GetContext(s), up.data(), 0, 0, kN, kN, k.turn), 0);
        int red = 0;
        for (int y = 0; y < kN; ++y)
            for (int x = 0; x < kN; ++x) red += Pixel(s, x, y) == kRed;
        EXPECT_EQ(red, kN / 2 + 1) << k.turn;
        EXPECT_EQ(Pixel(s, k.endX, k.endY), kRed) << k.turn;
        EXPECT_EQ(Pixel(s, kN / 2, kN / 2), kRed) << k.turn;
        GFX_DestroySurface(s);
        surfaces_.pop_back();
    }
}

TEST_F(GfxTest, ScalingKeepsTheKeyExact) {
    const uint16_t src[4] = {0x801F, 0, 0, 0xFC00};
    uint16_t dst[16];
    ASSERT_EQ(GFX_ScaleImage16(src, 2, 2, dst, 4, 4), 0);
    EXPECT_EQ(dst[0], 0x801F);
    EXPECT_EQ(dst[5], 0x801F);
    EXPECT_EQ(dst[2], 0);
    EXPECT_EQ(dst[15], 0xFC00);
    uint8_t rgb[3] = {1, 2, 3}, out[3 * 9];
    ASSERT_EQ(GFX_ScaleImage24(rgb, 1, 1, out, 3, 3), 0);
    EXPECT_EQ(out[26], 3);
    EXPECT_EQ(GFX_ScaleImage32(rgb, 1, 1, nullptr, 3, 3), -1);
    EXPECT_EQ(GFX_ScaleImage16(src, 0, 2, dst, 4, 4), -1);
}

TEST_F(GfxTest, WidePolylineIsClipped) {
    GFX_Surface* s = Make(0, 0, 40, 20);
    GFX_Context* c = GFX_GetContext(s);
    ASSERT_EQ(GFX_SetClipRect(c, 0, 0, 29, 19), 0);
    GFX_SetColor(c, 255, 0, 0, 255);
    ASSERT_EQ(GFX_SetPenWidth(c, 3), 0);
    const int16_t line[] = {-20, 10, 5000, 10};
    ASSERT_EQ(GFX_DrawPolyline(c, 2, line), 0);
    for (int x : {0, 15, 29}) {
        EXPECT_EQ(Pixel(s, x, 8), 0);
        for (int y : {9, 10, 11}) EXPECT_EQ(Pixel(s, x, y), kRed) << x << "," << y;
        EXPECT_EQ(Pixel(s, x, 12), 0);
    }
    EXPECT_EQ(Pixel(s, 30, 10), 0);   // right of the clip
    EXPECT_EQ(GFX_SetPenWidth(c, 0), -1);
}

TEST_F(GfxTest, SegmentPenStyles) {
    GFX_Surface* s = Make(0, 0, 10, 10);
    GFX_Context* c = GFX_GetContext(s);
    const int16_t seg[] = {0, 0, 9, 9};
    ASSERT_EQ(GFX_DrawSegment(c, seg, 2, 0x803, 1, 255, 255), 0);
    EXPECT_EQ(Pixel(s, 5, 5), gfx::Pack565(232, 232, 232));
    ASSERT_EQ(GFX_DrawSegment(c, seg, 2, 0x802, 1, 255, 255), 0);
    EXPECT_EQ(Pixel(s, 5, 5), 0x0001);
    EXPECT_EQ(Pixel(s, 5, 4), 0);
}

TEST_F(GfxTest, PolygonCoversInclusiveCorners) {
    GFX_Surface* s = Make(0, 0, 10, 10);
    GFX_Context* c = GFX_GetContext(s);
    const int16_t box[] = {2, 3, 6, 3, 6, 7, 2, 7};   // x 2..6, y 3..7 inclusive
    GFX_SetColor(c, 255, 0, 0, 255);
    ASSERT_EQ(GFX_FillPolygon(c, 4, box), 0);
    int count = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) count += Pixel(s, x, y) == kRed;
    EXPECT_EQ(count, 25);
    EXPECT_EQ(Pixel(s, 6, 7), kRed);
}

TEST_F(GfxTest, PatternFillUsesThePaletteAndClearsWithTheTransparentEntry) {
    static GFX_PaletteEntry entries[256];
    GFX_PaletteDescriptor desc{256, 0, 0, entries};
    GFX_PaletteDescriptor* pal = GFX_OpenPalette(&desc);
    ASSERT_EQ(pal, &desc);
    ASSERT_EQ(GFX_SetPaletteEntry(pal, 0, 0, GFX_PALETTE_TRANSPARENT, 0), 0);
    ASSERT_EQ(GFX_SetPaletteEntry(pal, 1, 0xFF0000, GFX_PALETTE_ORDINARY, 0), 0);
    ASSERT_EQ(GFX_SetPaletteEntry(pal, 2, 0x00FF00, GFX_PALETTE_PATTERN, 0), 0);
    EXPECT_EQ(GFX_SetPaletteEntry(pal, 256, 0, 1, 0), -1);
    EXPECT_EQ(GFX_SetPaletteEntry(pal, 3, 0, 7, 0), -1);
    uint32_t colour = 1;
    EXPECT_EQ(GFX_GetPaletteColor(pal, 1, &colour), 0xFF0000u);
    EXPECT_EQ(GFX_GetPaletteColor(pal, 2, &colour), GFX_NOT_PLAIN_COLOR);
    EXPECT_EQ(GFX_GetPaletteColor(pal, 999, &colour), 0u);

    GFX_Surface* s = Make(0, 0, 4, 4);
    GFX_Context* c = GFX_GetContext(s);
    const int16_t box[] = {0, 0, 3, 0, 3, 3, 0, 3};
    EXPECT_EQ(GFX_FillPattern(c, box, 4, 1, 1, 0, 0, 0, 0), -1);   // no palette attached
    ASSERT_EQ(GFX_AttachSurface(s, nullptr, pal), 0);
    ASSERT_EQ(GFX_FillPattern(c, box, 4, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(Pixel(s, 3, 3), kRed);
    ASSERT_EQ(GFX_FillPattern(c, box, 4, 1, 0, 1, 1, 0, 0), 0);   // checker of red and clear
    EXPECT_EQ(Pixel(s, 0, 0), kRed);
    EXPECT_EQ(Pixel(s, 1, 0), 0);
    EXPECT_EQ(GFX_FillPattern(c, box, 4, 300, 1, 0, 0, 0, 0), -1);
}

// Upright rectangles are filled without the polygon's coverage mask: each corner order,
// degenerate boxes, boxes past every edge and clips inside them cover the same pixels as
// the same rectangle given with a fifth, collinear corner (which takes the polygon path).
TEST_F(GfxTest, PatternFillOfARectangleCoversWhatThePolygonWould) {
    static GFX_PaletteEntry entries[4];
    GFX_PaletteDescriptor desc{4, 0, 0, entries};
    ASSERT_EQ(GFX_SetPaletteEntry(&desc, 0, 0, GFX_PALETTE_TRANSPARENT, 0), 0);
    ASSERT_EQ(GFX_SetPaletteEntry(&desc, 1, 0xFF0000, GFX_PALETTE_ORDINARY, 0), 0);
    ASSERT_EQ(GFX_SetPaletteEntry(&desc, 2, 0x0000FF, GFX_PALETTE_ORDINARY, 0), 0);
    GFX_Surface* fast = Make(0, 0, 24, 20);
    GFX_Surface* slow = Make(0, 0, 24, 20);
    ASSERT_EQ(GFX_AttachSurface(fast, nullptr, &desc), 0);
    ASSERT_EQ(GFX_AttachSurface(slow, nullptr, &desc), 0);
    struct Case {
        int l, t, r, b;            // the rectangle's corners, inclusive
        int cl, ct, cr, cb;        // the clip, inclusive; cl < 0: the whole surface
    };
    const Case cases[] = {
        {2, 3, 9, 7, -1, 0, 0, 0},      {5, 5, 5, 5, -1, 0, 0, 0},     {4, 6, 12, 6, -1, 0, 0, 0},
        {7, 1, 7, 15, -1, 0, 0, 0},     {-1, -1, 0x3FFF, 0x3FFF, -1, 0, 0, 0},
        {-5, 2, 3, 30, -1, 0, 0, 0},    {0, 0, 23, 19, 4, 5, 10, 11},  {2, 2, 20, 18, 10, 0, 30, 8},
        {3, 3, 8, 8, 12, 12, 20, 18},   {-1, -1, 0x3FFF, 0x3FFF, 6, 7, 6, 7},
    };
    uint32_t seed = 7;
    for (const Case& k : cases)
        for (int order = 0; order < 2; ++order)
            for (int flag = 0; flag < 2; ++flag) {
                const int16_t l = (int16_t)k.l, t = (int16_t)k.t, r = (int16_t)k.r, b = (int16_t)k.b;
                int16_t four[8] = {l, t, r, t, r, b, l, b};
                if (order == 1) {
                    const int16_t down[8] = {l, t, l, b, r, b, r, t};
                    std::memcpy(four, down, sizeof four);
                }
                const int16_t mid = (int16_t)(t + (b - t) / 2);
                const int16_t five[10] = {l, t, r, t, r, mid, r, b, l, b};
                for (GFX_Surface* s : {fast, slow}) {
                    GFX_Context* c = GFX_GetContext(s);
                    GFX_SetClipRect(c, 0, 0, 23, 19);
                    const int16_t whole[8] = {0, 0, 23, 0, 23, 19, 0, 19};
                    ASSERT_EQ(GFX_FillPattern(c, whole, 4, 2, 2, 0, 0, 0, 0), 0);   // blue ground
                    if (k.cl >= 0) GFX_SetClipRect(c, k.cl, k.ct, k.cr, k.cb);
                }
                const int param = 1 + (int)((seed = seed * 1103515245u + 12345u) >> 16) % 3;
                ASSERT_EQ(GFX_FillPattern(GFX_GetContext(fast), four, 4, 1, 0, flag, param, 0, 0), 0);
                ASSERT_EQ(GFX_FillPattern(GFX_GetContext(slow), five, 5, 1, 0, flag, param, 0, 0), 0);
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 24; ++x)
                        ASSERT_EQ(Pixel(fast, x, y), Pixel(slow, x, y))
                            << "box " << k.l << "," << k.t << "-" << k.r << "," << k.b << " clip " << k.cl << " order "
                            << order << " flag " << flag << " at " << x << "," << y;
            }
}

TEST_F(GfxTest, SymbolObjectReportsItsSize) {
    GFX_Surface* s = Make(0, 0, 30, 30);
    int w = 0, h = 0;
    ASSERT_EQ(GFX_DrawObject(GFX_GetContext(s), 77, 3, 3, 0, &w, &h), 0);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 24);
    EXPECT_NE(Pixel(s, 3, 3), 0);
    EXPECT_EQ(Pixel(s, 27, 27), 0);
    EXPECT_EQ(GFX_DrawObject(GFX_GetContext(s), 0, 3, 3, 0, &w, &h), -1);
}

TEST_F(GfxTest, BadInputGetsAnErrorNotACrash) {
    EXPECT_EQ(GFX_CreateSurface(0, 0, 0, 10, 0), nullptr);
    EXPECT_EQ(GFX_CreateSurface(0, 0, 10, -1, 0), nullptr);
    EXPECT_EQ(GFX_CreateSurface(0, 0, 100000, 100000, 0), nullptr);
    EXPECT_EQ(GFX_CreateSurface(0, 0, 1 << 30, 1, 0), nullptr);
    EXPECT_EQ(GFX_GetContext(nullptr), nullptr);
    EXPECT_EQ(GFX_GetSurfaceInfo(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(GFX_AttachSurface(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(GFX_UpdateScreen(nullptr, nullptr, 0), -1);
    EXPECT_EQ(GFX_Blit16(nullptr, "ab", 0, 0, 1, 1), -1);
    EXPECT_EQ(GFX_SetClipRect(nullptr, 0, 0, 1, 1), -1);
    EXPECT_EQ(GFX_DrawText(nullptr, nullptr, "a", 1, 0, 0, 1), -1);

    GFX_Surface* s = Make(0, 0, 10, 10);
    GFX_Context* c = GFX_GetContext(s);
    const uint16_t px[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(GFX_Blit16(c, nullptr, 0, 0, 2, 2), -1);
    EXPECT_EQ(GFX_Blit16(c, px, 0, 0, 0, 2), -1);
    EXPECT_EQ(GFX_Blit16(c, px, 0, 0, 2, -2), -1);
    EXPECT_EQ(GFX_Blit16(c, px, 0x7FFFFFF0, 0x7FFFFFF0, 2, 2), 0);   // far off: nothing drawn
    const int16_t two[] = {0, 0, 5, 5};
    EXPECT_EQ(GFX_FillPolygon(c, 2, two), -1);
    EXPECT_EQ(GFX_DrawPolyline(c, 1, two), -1);
    EXPECT_EQ(GFX_DrawPolyline(c, 2, nullptr), -1);

    // A clip outside the surface leaves nothing to draw.
    EXPECT_EQ(GFX_SetClipRect(c, 20, 20, 30, 30), -1);
    EXPECT_EQ(GFX_SetClipRect(c, 5, 5, 2, 2), -1);
    EXPECT_EQ(GFX_Blit16(c, px, 0, 0, 2, 2), 0);
    EXPECT_EQ(Pixel(s, 0, 0), 0);
    EXPECT_EQ(GFX_SetClipRect(c, 0, 0, -1, -1), 0);
    RECT clip;
    ASSERT_EQ(GFX_GetClipRect(c, &clip), 0);
    EXPECT_EQ(clip.right, 10);
    EXPECT_EQ(clip.bottom, 10);

    EXPECT_EQ(GFX_EndMode(c, 0x8000), -1);   // no mode begun
    EXPECT_EQ(GFX_BeginMode(c, 0x8000), 0);
    EXPECT_EQ(GFX_EndMode(c, 0x8000), 0);

    GFX_Surface* gone = GFX_CreateSurface(0, 0, 4, 4, 0);
    ASSERT_EQ(GFX_DestroySurface(gone), 0);
    EXPECT_EQ(GFX_DestroySurface(gone), -1);
    EXPECT_EQ(GFX_GetSurfaceSize(gone, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GFX_OpenPalette(nullptr), nullptr);
    EXPECT_EQ(GFX_SetLayerSwitch(9, 0, 1), -1);
    EXPECT_EQ(GFX_MoveLayer(99, 0, 0), -1);
}

// A whole frame handed over: the surface shows it and the caller gets the old pixels; a frame
// of another size, or a surface clipped to part of itself, is refused and nothing changes.
TEST_F(GfxTest, SwappingInAWholeFrame) {
    GFX_Surface* s = Make(0, 0, 4, 2);
    ASSERT_NE(s, nullptr);
    Fill(s, 0, 0, 255);
    GFX_Context* c = GFX_GetContext(s);
    std::vector<uint16_t> frame(8, kRed);
    ASSERT_EQ(GFX_SwapPixels565(c, &frame, 4, 2), 0);
    EXPECT_EQ(Pixel(s, 3, 1), kRed);
    EXPECT_EQ(frame, std::vector<uint16_t>(8, kBlue));

    std::vector<uint16_t> small(6, kBlue);
    EXPECT_EQ(GFX_SwapPixels565(c, &small, 3, 2), -1);
    EXPECT_EQ(GFX_SwapPixels565(c, &frame, 2, 4), -1);
    EXPECT_EQ(GFX_SwapPixels565(c, nullptr, 4, 2), -1);
    ASSERT_EQ(GFX_SetClipRect(c, 0, 0, 2, 1), 0);
    EXPECT_EQ(GFX_SwapPixels565(c, &frame, 4, 2), -1);
    EXPECT_EQ(Pixel(s, 0, 0), kRed);
    EXPECT_EQ(small.size(), 6u);
}
