/*
 * Checks the BMP reader and the bitmap records filled through it, mostly on files built byte by
 * byte in memory. MakeBmp lays out headers, palette and rows; a test writes those bytes to the
 * fixture's folder, opens them with BmpFile, calls Load, and sizes its buffer from GetImageSize
 * before CopyPixels. The later tests go through the ResourceManager, where one record is refilled
 * in place, and through Bitmap::Draw with null arguments, which must raise one assertion.
 */
#include "Form/Resources/Bitmap.h"
#include "Form/Resources/BmpFile.h"
#include "ResourceFixture.h"
#include "SkinIds.h"

using namespace restest;

namespace {

// A BMP file of `w` x `h` pixels; `pixel(x, y)` gives the stored bytes of a pixel.
std::vector<uint8_t> MakeBmp(int bpp, int w, int h, bool topDown,
                             const std::function<std::vector<uint8_t>(int, int)>& pixel,
                             uint32_t compression = 0, uint32_t paletteCount = 0) {
    // Rows are padded to whole 32-bit words: 2 pixels of 24 bits give (48 + 31) / 32 * 4 = 8
    // bytes, 6 of them pixels.
    const uint32_t stride = (bpp * w + 31) / 32 * 4;
    const uint32_t palette = paletteCount * 4;
    // 14 bytes of file header and 40 of info header make the 54. The zero fill supplies each
    // field, palette entry and pixel that is not written below.
    std::vector<uint8_t> f(54 + palette + stride * h, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put(2, static_cast<uint32_t>(f.size()), 4);
    put(10, 54 + palette, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(w), 4);
    // A negative height marks the rows as stored top row first.
    put(22, static_cast<uint32_t>(topDown ? -h : h), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(bpp), 2);
    put(30, compression, 4);
    for (int y = 0; y < h; ++y) {
        const int fileRow = topDown ? y : h - 1 - y;
        for (int x = 0; pixel && x < w; ++x) {
            auto bytes = pixel(x, y);
            // x * bpp / 8 finds the pixel only when a pixel takes whole bytes; the 4-bit file
            // passes no pixel function and keeps its zeros.
            std::memcpy(&f[54 + palette + fileRow * stride + x * bpp / 8], bytes.data(), bytes.size());
        }
    }
    return f;
}

}  // namespace

// Magenta becomes the transparent 0, black is lifted off the key, rows come out
// top row first from both bottom-up and top-down files.
TEST_F(ResourceTest, BmpKeyingInEveryDepth) {
    for (bool topDown : {false, true}) {
        // Row 0: magenta, black; row 1: red, green.
        auto p24 = [](int x, int y) {
            const uint8_t c[2][2][3] = {{{255, 0, 255}, {0, 0, 0}}, {{0, 0, 255}, {0, 255, 0}}};
            return std::vector<uint8_t>(c[y][x], c[y][x] + 3);   // B, G, R
        };
        WriteFile(Path("p24.bmp"), MakeBmp(24, 2, 2, topDown, p24));
        BmpFile f24(Path("p24.bmp").c_str());
        ASSERT_EQ(f24.Load(), 1);
        std::vector<uint8_t> out(f24.GetImageSize());
        f24.CopyPixels(out.data());
        // Two rows of 6 bytes, without the 2 bytes of padding each has in the file.
        EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 8, 8, 8, 255, 0, 0, 0, 255, 0})) << topDown;

        auto p32 = [](int x, int y) {
            const uint8_t c[2][2][4] = {{{255, 0, 255, 7}, {0, 0, 0, 9}}, {{1, 2, 3, 4}, {5, 6, 7, 8}}};
            return std::vector<uint8_t>(c[y][x], c[y][x] + 4);
        };
        WriteFile(Path("p32.bmp"), MakeBmp(32, 2, 2, topDown, p32));
        BmpFile f32(Path("p32.bmp").c_str());
        ASSERT_EQ(f32.Load(), 1);
        out.assign(f32.GetImageSize(), 0);
        f32.CopyPixels(out.data());
        // Only the three colour bytes are keyed: the fourth, 7 and 9 in the first row, comes
        // through.
        EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 7, 8, 8, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8}));

        auto p16 = [](int x, int y) {
            const uint16_t c[2][2] = {{0x7C1F, 0x0000}, {0x7C00, 0x001F}};
            return std::vector<uint8_t>{static_cast<uint8_t>(c[y][x]), static_cast<uint8_t>(c[y][x] >> 8)};
        };
        WriteFile(Path("p16.bmp"), MakeBmp(16, 2, 2, topDown, p16));
        BmpFile f16(Path("p16.bmp").c_str());
        ASSERT_EQ(f16.Load(), 1);
        out.assign(f16.GetImageSize(), 0);
        f16.CopyPixels(out.data());
        // Bit 15 is set on all but the key colour. Black gains 1 in each 5-bit channel: 0x8000 +
        // 0x400 + 0x20 + 1 = 0x8421.
        const uint16_t want[4] = {0, 0x8000 | 1 << 10 | 1 << 5 | 1, 0xFC00, 0x801F};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i] | out[2 * i + 1] << 8, want[i]) << i;
    }
}

TEST_F(ResourceTest, BmpRefusals) {
    auto solid = [](int, int) { return std::vector<uint8_t>{1, 2, 3}; };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    auto truncated = MakeBmp(24, 8, 8, false, solid);
    // 54 + 8 rows of 24 bytes is 246; cut to 236, the file no longer holds the pixels its headers
    // promise.
    truncated.resize(truncated.size() - 10);
    auto badOffset = MakeBmp(24, 4, 4, false, solid);
    // The offset becomes 0xFFFFFF in a file of 102 bytes.
    badOffset[10] = 0xFF, badOffset[11] = 0xFF, badOffset[12] = 0xFF;
    auto huge = MakeBmp(24, 4, 4, false, solid);
    // One row would now take 32,516 * 3 = 97,548 bytes.
    huge[19] = 0x7F;   // width 0x7F04
    const Case cases[] = {
        {"run-length compressed", MakeBmp(8, 4, 4, false, nullptr, 1, 256)},
        {"truncated pixel data", truncated},
        {"data offset past the end", badOffset},
        {"oversized width", huge},
        {"not a BMP", std::vector<uint8_t>(60, 'x')},
        {"header only", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 20)},
    };
    for (const Case& c : cases) {
        WriteFile(Path("bad.bmp"), c.file);
        BmpFile f(Path("bad.bmp").c_str());
        EXPECT_EQ(f.Load(), 0) << c.what;
        EXPECT_FALSE(f.IsLoaded()) << c.what;
    }
}

TEST_F(ResourceTest, FourBitBmpGetsSixteenPaletteEntries) {
    WriteFile(Path("p4.bmp"), MakeBmp(4, 3, 2, false, nullptr, 0, 16));
    BmpFile f(Path("p4.bmp").c_str());
    ASSERT_EQ(f.Load(), 1);
    EXPECT_EQ(f.GetPaletteCount(), 16u);
    uint32_t palette[16];
    f.GetPalette(palette);
    EXPECT_EQ(palette[0], 0x080808u);   // black raised off the key
    // Each row takes 2 bytes once loaded, though 4 in the file.
    EXPECT_EQ(f.GetImageSize(), 4u);    // two rows of 12 bits
}

// The boot logo: a run-time bitmap filled from the skin folder's picture, found
// whatever the case of its name, drawn, and emptied again.
TEST_F(ResourceTest, LoadBitmapFileAndCaseInsensitiveLookup) {
    LoadSkin(1);
    ResourceManager& rm = ResourceManager::GetInstance();
    const std::string upper = SkinDir(1) + "/LOGO.BMP";
    ASSERT_EQ(rm.LoadBitmapFile(SKIN_IMG_BootLogo, upper.c_str()), 1);
    // The record stays in place while its contents change, so this pointer also shows the later
    // loads.
    RssBitmap* logo = rm.BitmapRecordAt(SKIN_IMG_BootLogo);
    EXPECT_EQ(logo->width, 800);
    EXPECT_EQ(logo->height, 480);
    EXPECT_EQ(logo->bitsPerPixel, 24);
    GFX_Surface* s = GFX_CreateSurface(0, 0, 40, 40, 0);
    Bitmap::Draw(GFX_GetContext(s), logo, 0, 0, logo->width, logo->height, 0, 255, 0);
    uint16_t p = 0;
    GFX_ReadPixel(s, 20, 20, &p);
    EXPECT_NE(p, 0);
    GFX_DestroySurface(s);
    // Loaded twice: the first picture is freed, not leaked (the sanitizer checks).
    ASSERT_EQ(rm.LoadBitmapFile(SKIN_IMG_BootLogo, (SkinDir(1) + "/step.bmp").c_str()), 1);
    EXPECT_EQ(logo->width, 12);
    ASSERT_EQ(rm.LoadBitmapFile(SKIN_IMG_BootLogo, ""), 1);
    EXPECT_EQ(logo->pixels, 0u);
    EXPECT_EQ(logo->width | logo->height | logo->bitsPerPixel | logo->byteSize, 0u);
    // A bitmap of a page keeps its cache pixels: a file cannot take its place.
    EXPECT_EQ(rm.LoadBitmapFile(SKIN_IMG_ButtonNormal, (SkinDir(1) + "/step.bmp").c_str()), 0);
    EXPECT_EQ(rm.LoadBitmapFile(SKIN_IMG_BootLogo, Path("missing.bmp").c_str()), 0);
}

TEST_F(ResourceTest, DrawNullOrUnknownDepthDrawsNothing) {
    // Earlier tests may have raised the counter, so only the difference is compared.
    const uint32_t hooks = VKL_Fenrik_AssertHookCount();
    Bitmap::Draw(nullptr, nullptr, 0, 0, 1, 1, 0, 255, 0);
    EXPECT_TRUE(SawLine("..\\Form\\Resources\\Bitmap.cpp line51"));
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), hooks + 1);
}
