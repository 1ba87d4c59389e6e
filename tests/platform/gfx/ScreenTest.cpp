/*
 * Exercises the path from drawing on surfaces to the composed screen and to captured images. A
 * test draws through a surface's context, has the screen composed and then reads it back. Attached
 * surfaces form the interface, while the others act as map layers whose number follows from the
 * order they are created in, so that order matters. The update callbacks report through file-wide
 * counters, and the closing test compares partial updates with a compose of everything.
 */
#include "GfxTestSupport.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Screen pixels are 5-6-5: red is 31 << 11 = 0xF800, green 63 << 5 = 0x07E0 and blue the low five
// bits.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

std::atomic<int> g_uiCalls{0}, g_padCalls{0};
// g_order is a shared ticket counter. Each callback stores the next number, so the smaller of
// g_uiOrder and g_padOrder belongs to the one that ran first.
std::atomic<int> g_order{0}, g_uiOrder{0}, g_padOrder{0};
// When set, the next OnUi call destroys this surface and clears the pointer. The test that sets it
// must first drop the surface from surfaces_.
GFX_Surface* g_victim = nullptr;

int OnUi(GFX_Context* c) {
    g_uiOrder = ++g_order;
    ++g_uiCalls;
    // Two equal points with a pen one pixel wide mark just (5, 5), which the callback test reads
    // back from the screen.
    const int16_t dot[] = {5, 5, 5, 5};
    GFX_SetColor(c, 0, 255, 0, 255);
    GFX_SetPenWidth(c, 1);
    GFX_DrawPolyline(c, 2, dot);
    if (g_victim) {   // an interface part closes its surface during an update
        GFX_DetachSurface(g_victim, nullptr, 0, 0);
        GFX_DestroySurface(g_victim);
        g_victim = nullptr;
    }
    return 0;
}
int OnPad(GFX_Context*) {
    g_padOrder = ++g_order;
    ++g_padCalls;
    return 0;
}

const GFX_UpdateHandler kUiHandler{OnUi, 300, 0};
const GFX_UpdateRecord kUiRecord{1, &kUiHandler};
const GFX_UpdateHandler kPadHandler{OnPad, 300, 0};
const GFX_UpdateRecord kPadRecord{1, &kPadHandler};

// Reads the composed screen and not a single surface, so the tests call GFX_UpdateScreen before
// using it.
uint16_t ScreenAt(int x, int y) {
    uint16_t v = 0xDEAD;
    EXPECT_EQ(GFX_ReadScreenPixel(x, y, &v), 0);
    return v;
}

}  // namespace

TEST_F(GfxTest, InterfaceOverMapLayersWithZeroTransparent) {
    GFX_Surface* ui = Make(0, 0, 800, 480);   // created first, as at boot
    ASSERT_EQ(GFX_AttachSurface(ui, nullptr, nullptr), 0);
    GFX_Surface* view0 = Make(0, 0, 800, 480);   // layer 4
    GFX_Surface* view1 = Make(400, 0, 400, 480);   // layer 3: split screen only
    GFX_Surface* view2 = Make(600, 300, 200, 180);   // layer 2: guide picture
    Fill(view0, 255, 0, 0);
    Fill(view1, 0, 0, 255);
    Fill(view2, 0, 255, 0);
    const uint16_t white = 0xFFFF;
    GFX_Context* c = GFX_GetContext(ui);
    // The alpha given here stays on the context and applies to the blit that follows. The
    // translucent case in the last test sets 128 in the same way.
    GFX_SetColor(c, 0, 0, 0, 255);
    ASSERT_EQ(GFX_Blit16(c, &white, 10, 10, 1, 1), 0);   // 1-5-5-5 0xFFFF = white

    ASSERT_EQ(GFX_UpdateScreen(ui, nullptr, 0x400), 0);
    EXPECT_EQ(ScreenAt(10, 10), 0xFFFF);   // interface pixel
    EXPECT_EQ(ScreenAt(11, 10), kRed);     // 0 shows the main map
    EXPECT_EQ(ScreenAt(500, 10), kRed);    // view 1 hidden in the single layout
    EXPECT_EQ(ScreenAt(700, 400), kRed);   // guide layer off

    GFX_SetScreenLayout(1);
    GFX_SetGuideLayer(0, 2, 0, 1);
    ASSERT_EQ(GFX_UpdateScreen(ui, nullptr, 0x400), 0);
    EXPECT_EQ(ScreenAt(500, 10), kBlue);
    EXPECT_EQ(ScreenAt(700, 400), kGreen);   // above view 1

    // view1 is 400 wide, so at x = 700 it would end at 1100. It is pulled back to 800 - 400 = 400.
    int x = 700, y = 0;
    ASSERT_EQ(GFX_AdjustLayerPosition(view1, &x, &y), 0);
    EXPECT_EQ(x, 400);   // kept on screen
    // The layer is named by number, and 3 is view1. It now covers x 0 to 399, so (10, 100) turns
    // from the red of the main map to blue.
    ASSERT_EQ(GFX_MoveLayer(3, 0, 0), 0);
    ASSERT_EQ(GFX_UpdateScreen(ui, nullptr, 0), 0);
    EXPECT_EQ(ScreenAt(10, 100), kBlue);
    // The last update passed 0, which must replace the 0x400 of the earlier ones.
    EXPECT_EQ(GFX_GetLastEffect(), 0u);
}

// The interface over one full-screen map: opaque runs, single pixels and gaps within
// one row give the same screen as the layer-by-layer compose, and a second interface
// surface still goes over both.
TEST_F(GfxTest, OpaqueRunsPixelsAndGapsOfTheInterfaceShowTheMapOnlyInTheGaps) {
    GFX_Surface* ui = Make(0, 0, 800, 480);
    ASSERT_EQ(GFX_AttachSurface(ui, nullptr, nullptr), 0);
    GFX_Surface* map = Make(0, 0, 800, 480);
    Fill(map, 255, 0, 0);
    // 1-5-5-5 white: x 0-15 opaque, 20 alone, 24-26 a short run, the rest clear.
    std::vector<uint16_t> row(800, 0);
    for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 24, 25, 26}) row[x] = 0xFFFF;
    GFX_Context* c = GFX_GetContext(ui);
    ASSERT_EQ(GFX_Blit16(c, row.data(), 0, 100, 800, 1), 0);
    // This covers rows 0 to 39 only. Row 10 must be blue because top was attached after ui, while
    // row 100 still shows the interface and the map.
    GFX_Surface* top = Make(0, 0, 40, 40);
    ASSERT_EQ(GFX_AttachSurface(top, nullptr, nullptr), 0);
    Fill(top, 0, 0, 255);
    ASSERT_EQ(GFX_UpdateScreen(ui, nullptr, 0x400), 0);
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        // White is 0xFFFF both in the 1-5-5-5 source and on the 5-6-5 screen, so one constant
        // serves for both.
        EXPECT_EQ(ScreenAt(x, 100), row[x] ? 0xFFFF : kRed);
        EXPECT_EQ(ScreenAt(x, 10), kBlue);
    }
    // The last gap runs from x = 27 to the right edge, so its final pixel shows that the run is
    // not cut short.
    EXPECT_EQ(ScreenAt(799, 100), kRed);
    EXPECT_EQ(ScreenAt(799, 479), kRed);
}

TEST_F(GfxTest, UpdateRunsEveryCompletionCallbackBeforeReturning) {
    // The counters are shared by the whole process and are cleared here so that the exact counts
    // below hold on a repeated run too.
    g_uiCalls = g_padCalls = g_order = 0;
    GFX_Surface* ui = Make(0, 0, 800, 480);
    GFX_Surface* pad = Make(0, 0, 800, 480);
    ASSERT_EQ(GFX_AttachSurface(ui, &kUiRecord, nullptr), 0);
    ASSERT_EQ(GFX_AttachSurface(pad, &kPadRecord, nullptr), 0);
    // Only ui is named in the call, yet the callback registered for pad has to run as well.
    ASSERT_EQ(GFX_UpdateScreen(ui, &kUiRecord, 0x8480), 0);
    EXPECT_EQ(g_uiCalls, 1);
    EXPECT_EQ(g_padCalls, 1);
    EXPECT_LT(g_uiOrder, g_padOrder);   // attach order
    EXPECT_EQ(ScreenAt(5, 5), kGreen);   // drawn by the callback, then composed
    EXPECT_EQ(GFX_IsUpdateDone(), 1);
    EXPECT_EQ(GFX_GetLastEffect(), 0x8480u);

    // The pad is closed inside the interface's callback: its own is skipped.
    g_victim = pad;
    // pad was made last, so it is the back entry. OnUi is about to destroy it, and leaving it in
    // the list would make TearDown free it again.
    surfaces_.pop_back();
    ASSERT_EQ(GFX_UpdateScreen(ui, &kUiRecord, 0x400), 0);
    EXPECT_EQ(g_uiCalls, 2);
    EXPECT_EQ(g_padCalls, 1);

    // A record whose handler has no function is refused both on attaching and on updating.
    const GFX_UpdateHandler broken{nullptr, 300, 0};
    const GFX_UpdateRecord bad{1, &broken};
    EXPECT_EQ(GFX_AttachSurface(ui, &bad, nullptr), -1);
    EXPECT_EQ(GFX_UpdateScreen(ui, &bad, 0), -1);
}

TEST_F(GfxTest, CaptureIsABmpOfTheComposedScreen) {
    GFX_Surface* view0 = Make(0, 0, 800, 480);
    Fill(view0, 0, 0, 255);
    GFX_Context* c = GFX_GetContext(view0);
    const uint8_t red[] = {255, 0, 0};
    GFX_SetColor(c, 0, 0, 0, 255);
    GFX_Blit24(c, red, 3, 2, 1, 1);
    unsigned char* data = nullptr;
    uint32_t size = 0;
    // No update comes before this call, so the capture has to compose the layers itself.
    ASSERT_EQ(GFX_CaptureScreen(&data, &size), 0);
    ASSERT_NE(data, nullptr);
    // The headers take 14 + 40 = 54 bytes. A row is 800 * 3 = 2400 bytes, already a multiple of
    // four, so BMP adds no padding and the total is 1,152,054.
    ASSERT_EQ(size, 54u + 800 * 3 * 480);
    EXPECT_EQ(std::memcmp(data, "BM", 2), 0);
    // BMP fields are little-endian. Putting them together byte by byte works at unaligned offsets
    // such as 2 and 10.
    auto u32 = [&](int at) {
        return (uint32_t)data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (uint32_t)data[at + 3] << 24;
    };
    EXPECT_EQ(u32(2), size);
    EXPECT_EQ(u32(10), 54u);
    // Offsets 18 and 22 hold width and height, and offset 28 the bits per pixel. A positive height
    // means that the bottom row is stored first.
    EXPECT_EQ(u32(18), 800u);
    EXPECT_EQ(u32(22), 480u);
    EXPECT_EQ(data[28], 24);
    // The red pixel at (3, 2) lies in stored row 479 - 2 = 477, so it starts at 54 + 477 * 2400 +
    // 9 = 1,144,863.
    const unsigned char* px = data + 54 + (size_t)(479 - 2) * 800 * 3 + 3 * 3;   // bottom-up
    EXPECT_EQ(px[0], 0);     // B
    EXPECT_EQ(px[2], 255);   // R
    // The first stored pixel is the bottom left one of the screen, which still has the fill
    // colour.
    EXPECT_EQ(data[54 + 2], 0);      // a blue pixel: R 0
    EXPECT_EQ(data[54], 255);        // B
    // The buffer belongs to the caller until it is handed back here.
    EXPECT_EQ(GFX_FreeCapture(data), 0);
    EXPECT_EQ(GFX_CaptureScreen(nullptr, &size), -1);
}

TEST_F(GfxTest, CaptureNamedPngGoesToTheProgramFolder) {
    GFX_Surface* view0 = Make(0, 0, 800, 480);
    Fill(view0, 0, 255, 0);
    // The test does not create the Capture folder, so the call has to.
    ASSERT_EQ(GFX_CaptureToProgramFolder("shot-1.png"), 0);
    const std::string path = dir_ + "/Capture/shot-1.png";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_stdio(&image, f));
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 480u);
    // The format must be chosen before PNG_IMAGE_SIZE is evaluated, because the buffer size
    // depends on it: 800 * 480 * 3 bytes for RGB.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    std::fclose(f);
    EXPECT_EQ(rgb[0], 0);
    // Full green is 63 in six bits and has to widen to 255, not to 63 << 2 = 252.
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 0);

    // A name from outside never leaves the capture folder.
    for (const char* name : {"../escape.png", "/tmp/x.png", "a/b.png", "x.bmp", ""})
        EXPECT_EQ(GFX_CaptureToProgramFolder(name), -1) << name;
    EXPECT_EQ(GFX_CaptureToProgramFolder(nullptr), -1);
    // From the Capture folder, "../escape.png" would land here, one level up.
    EXPECT_FALSE(std::ifstream(dir_ + "/escape.png").good());
}

// Links planted in the capture folder, or in its place, never lead a capture outside.
TEST_F(GfxTest, CaptureWritesThroughNoPlantedLink) {
    GFX_Surface* view0 = Make(0, 0, 800, 480);
    Fill(view0, 0, 255, 0);
    const std::string capture = dir_ + "/Capture";
    const std::string outside = dir_ + "/outside.txt";
    std::ofstream(outside) << "keep";
    ASSERT_EQ(mkdir(capture.c_str(), 0755), 0);
    // Both the final name and the .part name beside it point at outside.txt, so a write that
    // followed either link would change that file.
    ASSERT_EQ(symlink(outside.c_str(), (capture + "/shot.png.part").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (capture + "/shot.png").c_str()), 0);
    ASSERT_EQ(GFX_CaptureToProgramFolder("shot.png"), 0);
    struct stat st;
    // lstat looks at the entry itself. stat would follow a surviving link to outside.txt and
    // report a regular file as well.
    ASSERT_EQ(lstat((capture + "/shot.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself is replaced";
    EXPECT_GT(st.st_size, 0);
    // A failing lstat means that neither a file nor a link is left under the .part name.
    EXPECT_NE(lstat((capture + "/shot.png.part").c_str(), &st), 0);

    // "Capture" itself a link to another folder: nothing is written there.
    const std::string elsewhere = dir_ + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    // The real folder has to go first, since symlink fails when the name already exists.
    ASSERT_EQ(std::system(("rm -rf '" + capture + "'").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), capture.c_str()), 0);
    EXPECT_EQ(GFX_CaptureToProgramFolder("shot.png"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    // Read at the end, so the text proves that neither of the captures above reached the file
    // through a link.
    std::ifstream in(outside);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep");
}

namespace {

// Returns a copy of the composed screen. The return value is built before the guard is released,
// so the pixels are copied under the lock.
std::vector<uint16_t> Screen() {
    std::lock_guard<std::recursive_mutex> guard(gfx::Lock());
    int w = 0, h = 0;
    return gfx::ScreenPixels(&w, &h);
}

}  // namespace

// An update composes again only what was drawn since the last one: after each drawing call
// (clipped, partly off its surface, on a surface placed off the origin, a whole frame
// swapped in) the screen is the one a compose of everything gives; with a full-screen map
// under the interface and without one.
TEST_F(GfxTest, UpdateComposesWhatWasDrawnAsAWholeComposeWould) {
    // Static storage starts zeroed and stays valid for as long as the palette could refer to it.
    static GFX_PaletteEntry entries[256];
    GFX_PaletteDescriptor desc{256, 0, 0, entries};
    GFX_PaletteDescriptor* pal = GFX_OpenPalette(&desc);
    // These are the entries that the FillPattern cases name: index 0 clears to transparent and
    // index 1 paints green.
    ASSERT_EQ(GFX_SetPaletteEntry(pal, 0, 0, GFX_PALETTE_TRANSPARENT, 0), 0);
    ASSERT_EQ(GFX_SetPaletteEntry(pal, 1, 0x00FF00, GFX_PALETTE_ORDINARY, 0), 0);
    for (const bool withMap : {false, true}) {
        SCOPED_TRACE(withMap ? "over a map" : "no map");
        GFX_Surface* ui = Make(0, 0, 800, 480);
        ASSERT_EQ(GFX_AttachSurface(ui, nullptr, pal), 0);
        GFX_Surface* map = withMap ? Make(0, 0, 800, 480) : nullptr;
        if (map) Fill(map, 255, 0, 0);
        GFX_Surface* pad = Make(100, 50, 200, 100);
        ASSERT_EQ(GFX_AttachSurface(pad, nullptr, pal), 0);
        Fill(ui, 0, 0, 255);
        // This baseline brings the screen up to date, so that each later update has just the
        // drawing of its own case to add.
        ASSERT_EQ(GFX_UpdateScreen(ui, nullptr, 0), 0);
        GFX_Context* c = GFX_GetContext(ui);
        GFX_Context* p = GFX_GetContext(pad);
        std::vector<uint16_t> image(100 * 100);
        // Pixels 0, 3, 6 and so on are 0 and let the layer below show through, so the blits leave
        // holes inside their area.
        for (size_t i = 0; i < image.size(); ++i) image[i] = i % 3 ? 0xFFFF : 0;   // keyed holes
        std::vector<uint8_t> rgba(40 * 40 * 4, 200);
        std::vector<uint16_t> frame(800 * 480, kGreen);
        const int16_t triangle[] = {400, 100, 500, 300, 300, 250};
        // The line passes through (799, 479), the last pixel of the screen, so the area touched by
        // the five-pixel pen has to be kept within the screen.
        const int16_t line[] = {0, 470, 799, 479, 790, 0};
        // The corners run from -1 to 16383, far past any surface here, so the clip rectangle or
        // the surface edge decides what is filled.
        const int16_t clear[] = {-1, -1, 0x3FFF, -1, 0x3FFF, 0x3FFF, -1, 0x3FFF};
        GFX_TextAttributes text{};
        text.flags = GFX_TEXT_FLAGS_DRAW;
        text.color = 0x7FFF;
        text.fontSize = 24;
        text.effects = GFX_TEXT_EFFECT_SHADOW;
        // The top byte is the opacity: 0x80 gives a half-transparent black shadow, whose result
        // depends on the pixels beneath it.
        text.effectColor = 0x80000000u;
        // The cases run in this order on the same surfaces, so each one starts from what the ones
        // before it left behind.
        const std::vector<std::pair<const char*, std::function<void()>>> draws = {
            {"clipped blit", [&] {
                 GFX_SetClipRect(c, 30, 30, 60, 60);
                 GFX_Blit16(c, image.data(), 0, 0, 100, 100);
                 // The clip stays on the context between cases. Left at 30 to 60, it would cut
                 // away the whole of the next blit, which starts at (750, 430).
                 GFX_SetClipRect(c, 0, 0, -1, -1);
             }},
            {"blit past the edge", [&] { GFX_Blit16(c, image.data(), 750, 430, 100, 100); }},
            {"translucent blit", [&] {
                 GFX_SetColor(c, 0, 0, 0, 128);
                 GFX_Blit16(c, image.data(), 200, 200, 100, 100);
                 GFX_SetColor(c, 0, 0, 0, 255);
             }},
            {"blit 32", [&] { GFX_Blit32(c, rgba.data(), 600, 20, 40, 40, 1); }},
            {"polygon", [&] { GFX_FillPolygon(c, 3, triangle); }},
            {"wide line", [&] {
                 GFX_SetPenWidth(c, 5);
                 GFX_DrawPolyline(c, 3, line);
             }},
            {"clear of an area", [&] {
                 GFX_SetClipRect(c, 10, 300, 90, 380);
                 GFX_FillPattern(c, clear, 4, 0, 0, 0, 0, 0, 0);
                 GFX_SetClipRect(c, 0, 0, -1, -1);
             }},
            {"text", [&] { GFX_DrawText(c, &text, "AB 12", 5, 650, 400, 0); }},
            {"object", [&] { GFX_DrawObject(c, 7, 790, 470, 0, nullptr, nullptr); }},
            {"on the placed surface", [&] { GFX_Blit565(p, frame.data(), -10, -10, 50, 50); }},
            {"frame swapped into the map", [&] {
                 // The vector is passed by pointer to be swapped, so it need not be green
                 // afterwards. The blit that reads it runs earlier. Without a map this case draws
                 // nothing, and the screen must stay as it was.
                 if (map) GFX_SwapPixels565(GFX_GetContext(map), &frame, 800, 480);
             }},
            {"several at once", [&] {
                 // Separate areas on two surfaces are drawn before a single update, which must
                 // pick up all of them.
                 GFX_FillPattern(p, clear, 4, 1, 1, 0, 0, 0, 0);
                 GFX_Blit16(c, image.data(), 20, 380, 100, 100);
                 GFX_DrawText(c, &text, "C", 1, 400, 10, 0);
             }},
        };
        for (const auto& d : draws) {
            SCOPED_TRACE(d.first);
            d.second();
            ASSERT_EQ(GFX_UpdateScreen(ui, nullptr, 0), 0);
            // The copy must be taken before GFX_HandlePaint, which replaces the screen with the
            // reference result.
            const std::vector<uint16_t> updated = Screen();
            GFX_HandlePaint(nullptr, nullptr);   // composes the whole screen
            EXPECT_TRUE(updated == Screen());
        }
        if (!map) {   // nothing under the interface: its pixels are the screen's, the key 0 too
            // ui sits at the origin, so its coordinates are those of the screen. Both rows lie
            // below pad, which ends at y = 149, and row 320 crosses the area cleared between x 10
            // and 90.
            const std::vector<uint16_t> screen = Screen();
            for (int x = 0; x < 800; ++x) {
                SCOPED_TRACE(x);
                EXPECT_EQ(screen[470 * 800 + x], Pixel(ui, x, 470));
                EXPECT_EQ(screen[320 * 800 + x], Pixel(ui, x, 320));
            }
        }
        // The second round must start with none of these surfaces left on screen. They are also
        // erased from the list so that TearDown does not free them again; map is null in the first
        // round.
        for (GFX_Surface* s : {pad, map, ui})
            if (s) {
                GFX_DestroySurface(s);
                surfaces_.erase(std::find(surfaces_.begin(), surfaces_.end(), s));
            }
    }
}
