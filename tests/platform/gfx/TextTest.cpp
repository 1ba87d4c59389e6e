/*
 * Checks text measuring and drawing with the built-in font and with the font file. Attributes
 * prepares a text style and Measure returns the box for a string, which the tests compare with
 * fixed widths or with the pixels actually drawn. The built-in font has cells of a known size, so
 * exact numbers are possible there, while the default face is tested by relations that hold for
 * whichever font is found. The choice of font file is shared by all tests and has to be put back
 * after a change.
 */
#include "GfxTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/vkl/VKL.h"

namespace {

// Nine bytes but seven characters, two wide and five narrow. At size 16 that is 2 * 16 + 5 * 8 =
// 72 pixels. sizeof also counts the closing zero, hence the - 1 in the drawing calls.
const char kNavi[] = "\xB5\xBC\xBA\xBD Navi";   // GBK "导航 Navi"

GFX_TextAttributes Attributes(uint32_t face, int size) {
    // GFX_GetFontAttributes has to come first, since it fills the otherwise uninitialised
    // structure. Colour and flags are then set on top.
    GFX_FontDescriptor font{face, (uint32_t)size, {0, 0, 0}};
    GFX_TextAttributes a;
    EXPECT_EQ(GFX_GetFontAttributes(&font, &a), 0);
    a.color = 0xFFFF;
    a.flags = GFX_TEXT_FLAGS_DRAW;
    return a;
}

GFX_TextExtent Measure(const GFX_TextAttributes& a, const std::string& text) {
    // No valid extent is negative, so a result that was never written stands out.
    GFX_TextExtent e{-1, -1};
    EXPECT_EQ(GFX_MeasureText(&a, text.data(), (int)text.size(), 0, &e), 0);
    return e;
}

}  // namespace

TEST_F(GfxTest, BuiltInFontHasExactWidths) {
    // A narrow character takes size / 2 and a wide one twice that. Spacing goes between characters
    // and not after the last: "AB" at size 16 with spacing 2 is 8 + 2 + 8 = 18.
    struct Case {
        std::string text;
        int size, spacing, width, height;
    } cases[] = {
        {"\xB5\xBC\xBA\xBD" "AB", 16, 0, 2 * 16 + 2 * 8, 16},
        {kNavi, 16, 0, 2 * 16 + 5 * 8, 16},
        {"AB", 16, 2, 8 + 2 + 8, 16},
        {"", 20, 0, 0, 20},
        {"A\xB5", 16, 0, 8 + 8, 16},            // a cut-off lead byte counts as one '?'
        {"AB\nABCD", 10, 0, 4 * 5, 10 + 10},
        {"\xA3\xC1", 15, 0, 14, 15},            // full-width letter: 2 x (15 / 2)
    };
    for (const Case& c : cases) {
        GFX_TextAttributes a = Attributes(GFX_FACE_BUILTIN, c.size);
        a.charSpacing = (uint8_t)c.spacing;
        GFX_TextExtent e = Measure(a, c.text);
        EXPECT_EQ(e.width, c.width) << c.text;
        EXPECT_EQ(e.height, c.height) << c.text;
    }
    GFX_TextAttributes a = Attributes(GFX_FACE_BUILTIN, 16);
    a.lineSpacing = 3;
    // Line spacing is likewise added only between lines: 16 + 3 + 16 = 35.
    EXPECT_EQ(Measure(a, "A\nB").height, 35);
}

TEST_F(GfxTest, BuiltInGlyphsAreBoxesInsideTheirCells) {
    GFX_Surface* s = Make(0, 0, 60, 20);
    GFX_TextAttributes a = Attributes(GFX_FACE_BUILTIN, 10);
    // The length is in bytes: four bytes make three characters. From y = 3 the cells cover rows 3
    // to 12, so the inset boxes fill rows 4 to 11.
    ASSERT_EQ(GFX_DrawText(GFX_GetContext(s), &a, "A \xB5\xBC", 4, 2, 3, 1), 0);
    // 'A' cell x 2..6, space 7..11, wide 12..21; boxes inset by one pixel.
    EXPECT_EQ(Pixel(s, 2, 3), 0);
    EXPECT_EQ(Pixel(s, 3, 4), 0xFFFF);
    EXPECT_EQ(Pixel(s, 5, 11), 0xFFFF);
    EXPECT_EQ(Pixel(s, 6, 4), 0);
    EXPECT_EQ(Pixel(s, 9, 6), 0);      // space
    EXPECT_EQ(Pixel(s, 13, 4), 0xFFFF);
    EXPECT_EQ(Pixel(s, 20, 11), 0xFFFF);
    EXPECT_EQ(Pixel(s, 21, 11), 0);
    EXPECT_EQ(Pixel(s, 20, 12), 0);
}

// For each horizontal alignment the caller places the measured box; every
// drawn pixel lies inside it.
TEST_F(GfxTest, GlyphPixelsStayInsideTheMeasuredBox) {
    for (uint32_t face : {(uint32_t)GFX_FACE_DEFAULT, (uint32_t)GFX_FACE_BUILTIN}) {
        GFX_TextAttributes a = Attributes(face, 24);
        // Outline and shadow reach beyond the bare glyph, so the measured box has to allow for
        // them too.
        a.effects = GFX_TEXT_EFFECT_OUTLINE | GFX_TEXT_EFFECT_SHADOW;
        a.effectColor = 0xFF0000FF;
        GFX_TextExtent e = Measure(a, kNavi);
        ASSERT_GT(e.width, 0);
        ASSERT_GT(e.height, 0);
        const int boxX = 10, boxW = 300;
        // The three positions are left, centred and right in a box 300 wide that starts at x = 10.
        for (int x : {boxX, boxX + (boxW - e.width) / 2, boxX + boxW - e.width}) {
            GFX_Surface* s = Make(0, 0, 320, 60);
            ASSERT_EQ(GFX_DrawText(GFX_GetContext(s), &a, kNavi, (int)sizeof kNavi - 1, x, 7, 1), 0);
            int inside = 0;
            for (int py = 0; py < 60; ++py)
                for (int px = 0; px < 320; ++px) {
                    if (!Pixel(s, px, py)) continue;
                    ASSERT_TRUE(px >= x && px < x + e.width && py >= 7 && py < 7 + e.height)
                        << "face " << face << " pixel " << px << "," << py;
                    ++inside;
                }
            EXPECT_GT(inside, 50) << "face " << face;
            // The surface was just added, so it is the back entry, and removing it keeps TearDown
            // from destroying it a second time.
            GFX_DestroySurface(s);
            surfaces_.pop_back();
        }
    }
}

// Text drawn whole blends each pixel exactly as text drawn one column at a time, whatever
// the colours under it: over the text's own opaque pixels, a shadow opaque, half and all
// but wholly transparent.
TEST_F(GfxTest, TextDrawnWholeIsTextDrawnColumnByColumn) {
    constexpr int kW = 240, kH = 48;
    std::vector<uint16_t> under((size_t)kW * kH);
    // Neighbouring pixels get different colours, so a blend that used the wrong background pixel
    // would show up.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) under[(size_t)y * kW + x] = (uint16_t)((x * 37 + y * 1031) * 7 + 1);
    for (uint32_t face : {(uint32_t)GFX_FACE_DEFAULT, (uint32_t)GFX_FACE_BUILTIN})
        for (uint32_t effect : {0xFF00FF00u, 0x80FF0000u, 0x01FFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "face " << face << " effect colour " << std::hex << effect);
            GFX_TextAttributes a = Attributes(face, 28);
            a.color = 0x7C1F;
            a.effects = GFX_TEXT_EFFECT_SHADOW;
            a.effectColor = effect;
            GFX_Surface* whole = Make(0, 0, kW, kH);
            GFX_Surface* columns = Make(0, 0, kW, kH);
            for (GFX_Surface* s : {whole, columns}) ASSERT_EQ(GFX_Blit565(GFX_GetContext(s), under.data(), 0, 0, kW, kH), 0);
            ASSERT_EQ(GFX_DrawText(GFX_GetContext(whole), &a, kNavi, (int)sizeof kNavi - 1, 3, 4, 0), 0);
            GFX_Context* c = GFX_GetContext(columns);
            for (int x = 0; x < kW; ++x) {
                // Clip edges are inclusive, so x to x leaves one column. The full text is drawn
                // 240 times, and each pass may change only its own column.
                ASSERT_EQ(GFX_SetClipRect(c, x, 0, x, kH - 1), 0);
                ASSERT_EQ(GFX_DrawText(c, &a, kNavi, (int)sizeof kNavi - 1, 3, 4, 0), 0);
            }
            int changed = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint16_t v = Pixel(whole, x, y);
                    ASSERT_EQ(v, Pixel(columns, x, y)) << x << "," << y;
                    changed += v != under[(size_t)y * kW + x];
                }
            // Two surfaces left without any text would also be equal, so a minimum of changed
            // pixels is required.
            EXPECT_GT(changed, 100);
        }
}

TEST_F(GfxTest, CjkFontFileIsUsedWhenPresent) {
    gfx::SetFontFile(nullptr);
    if (!gfx::FontFileLoaded()) GTEST_SKIP() << "no CJK font installed";
    GFX_TextAttributes a = Attributes(GFX_FACE_DEFAULT, 16);
    GFX_TextExtent wide = Measure(a, "\xB5\xBC"), narrow = Measure(a, "i");
    EXPECT_GT(wide.width, narrow.width);   // proportional, unlike the built-in font
}

TEST_F(GfxTest, MissingFontFileFallsBackWithOneReportLine) {
    // The folder is new for this test, so the file cannot exist.
    gfx::SetFontFile((dir_ + "/no-such-font.ttc").c_str());
    GFX_TextAttributes a = Attributes(GFX_FACE_DEFAULT, 16);
    EXPECT_EQ(Measure(a, kNavi).width, 72);   // the built-in widths
    EXPECT_EQ(Measure(a, "AB").width, 16);
    EXPECT_EQ(gfx::FontFileLoaded(), 0);
    char path[1024];
    ASSERT_EQ(VKL_Error_Report_Get_Path(path, sizeof path), 0);
    std::ifstream report(path);
    std::string line;
    int lines = 0;
    while (std::getline(report, line)) lines += line.find("no-such-font.ttc") != std::string::npos;
    // Both measurements above need the missing file, but the failure may be reported just once.
    EXPECT_EQ(lines, 1);
    // Left in place, the missing path would make later tests of the default face run on the
    // built-in font.
    gfx::SetFontFile(nullptr);
}

TEST_F(GfxTest, TextBadInput) {
    GFX_TextAttributes a = Attributes(GFX_FACE_BUILTIN, 16);
    GFX_TextExtent e;
    EXPECT_EQ(GFX_MeasureText(nullptr, "a", 1, 0, &e), -1);
    EXPECT_EQ(GFX_MeasureText(&a, nullptr, 1, 0, &e), -1);
    EXPECT_EQ(GFX_MeasureText(&a, "a", -1, 0, &e), -1);
    EXPECT_EQ(GFX_MeasureText(&a, "a", 1, 0, nullptr), -1);
    EXPECT_EQ(GFX_GetFontAttributes(nullptr, &a), -1);
    GFX_Surface* s = Make(0, 0, 10, 10);
    // Text wholly outside the surface is not an error. It simply draws nothing.
    EXPECT_EQ(GFX_DrawText(GFX_GetContext(s), &a, "abc", 3, 5000, -5000, 1), 0);   // off the surface
}
