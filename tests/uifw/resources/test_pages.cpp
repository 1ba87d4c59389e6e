#include "Form/Resources/Bitmap.h"
#include "ResourceFixture.h"
#include "SkinIds.h"

using namespace restest;

namespace {

uint32_t Pages(std::initializer_list<uint32_t> l, uint32_t* out) {
    uint32_t n = 0;
    for (uint32_t p : l) out[n++] = p;
    return n;
}

// A skin of one bitmap per page, all 100 x 100 at 16 bits (20,000 bytes), with
// their pixels in a UI.pss of the fixture's folder.
struct PageSkin {
    RssImage rss;
    std::vector<uint8_t> pss;
    void AddPage(int16_t key, uint32_t storage, uint32_t load, uint16_t bitmaps, uint16_t slots = 0,
                 uint32_t sizeOverride = 0) {
        RssPage p{};
        p.placement = rss.counts[RSS_TABLE_PAGES];
        p.key = key;
        p.firstBitmap = static_cast<uint16_t>(rss.counts[RSS_TABLE_BITMAPS]);
        p.bitmapCount = bitmaps;
        p.slotCount = slots;
        p.storage = storage;
        p.loadMode = load;
        for (uint16_t i = 0; i < bitmaps; ++i) {
            RssBitmap b{};
            b.id = rss.counts[RSS_TABLE_BITMAPS];
            b.width = b.height = 100;
            b.bitsPerPixel = 16;
            b.byteSize = 20000;
            b.fileOffset = static_cast<uint32_t>(pss.size());
            pss.insert(pss.end(), 20000, static_cast<uint8_t>(0x80 | b.id));
            rss.Add(RSS_TABLE_BITMAPS, b);
        }
        p.byteSize = sizeOverride ? sizeOverride : (load == PAGE_LOAD_ON_DEMAND ? 20000u * slots : 20000u * bitmaps);
        rss.Add(RSS_TABLE_PAGES, p);
    }
};

}  // namespace

class PageTest : public ResourceTest {
protected:
    void Load(PageSkin& skin) {
        auto bytes = skin.rss.Build();
        ASSERT_EQ(rm().ParseRss(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        WriteFile(Path("UI.pss"), skin.pss);
        const int32_t h = VKL_Fenrik_File_Open(Path("UI.pss").c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
        ASSERT_EQ(rm().ReplacePssFile(h), 1);
    }
    ResourceManager& rm() { return ResourceManager::GetInstance(); }
    void Preload(std::initializer_list<uint32_t> l) {
        uint32_t p[8];
        rm().PreloadPages(p, Pages(l, p));
    }
    const RssPage& Page(uint32_t i) { return *rm().PageRecordAt(static_cast<int32_t>(i)); }
    const RssBitmap& Bmp(uint32_t i) { return *rm().BitmapRecordAt(static_cast<int32_t>(i)); }
};

// Pages stack by key: placing a key at or below a listed page evicts it and
// everything above it, and reuses their area.
TEST_F(PageTest, EqualKeyEvictsAndReusesTheArea) {
    PageSkin s;
    s.AddPage(0, 0, 0, 1);
    s.AddPage(10, 0, 0, 2);
    s.AddPage(20, 0, 0, 1);
    s.AddPage(10, 0, 0, 1);
    Load(s);
    Preload({0, 1, 2});
    ASSERT_EQ(rm().GetPlacedCount(), 3u);
    const uint32_t area = Page(1).cacheAddress;
    const uint8_t* px = rm().ResolvePixels(Bmp(1).pixels, 20000);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[0], 0x81);
    Preload({3});
    EXPECT_EQ(rm().GetPlacedCount(), 2u);
    EXPECT_EQ(rm().GetPlacedPage(1), 3u);
    EXPECT_EQ(Page(3).cacheAddress, area);
    EXPECT_EQ(Page(1).placed, 0);
    EXPECT_EQ(Page(2).placed, 0);
    EXPECT_EQ(Bmp(1).pixels, 0u);
    EXPECT_EQ(Bmp(3).pixels, 0u);
    ASSERT_NE(rm().ResolvePixels(Bmp(4).pixels, 20000), nullptr);
    EXPECT_EQ(rm().ResolvePixels(Bmp(4).pixels, 20000)[0], 0x84);
    EXPECT_NE(Bmp(0).pixels, 0u);   // the page below stays
    // Shown again: nothing moves.
    Preload({0});
    EXPECT_EQ(rm().GetPlacedCount(), 2u);
}

// Slots of an on-demand page rotate 0, 1, 2, 3, 0: the fifth load evicts the first.
TEST_F(PageTest, OnDemandSlotsRotate) {
    PageSkin s;
    s.AddPage(0, 0, 1, 6, 4);
    Load(s);
    Preload({0});
    EXPECT_EQ(Page(0).loaded, 0);
    uint32_t slots[5];
    for (uint32_t i = 0; i < 5; ++i) slots[i] = rm().LoadBitmap(i);
    EXPECT_EQ(slots[4], slots[0]);
    EXPECT_EQ(slots[1] - slots[0], 20000u);
    EXPECT_EQ(slots[3] - slots[0], 60000u);
    EXPECT_EQ(Bmp(0).pixels, 0u);
    EXPECT_EQ(Bmp(4).pixels, slots[0]);
    EXPECT_EQ(rm().ResolvePixels(Bmp(4).pixels, 20000)[0], 0x84);
    EXPECT_EQ(Page(0).loaded, 1);
    // Drawing an unloaded bitmap loads it into the next slot.
    GFX_Surface* surface = GFX_CreateSurface(0, 0, 120, 120, 0);
    RssBitmap* b5 = rm().BitmapRecordAt(5);
    Bitmap::Draw(GFX_GetContext(surface), b5, 0, 0, 100, 100, 0, 255, 0);
    EXPECT_EQ(b5->pixels, slots[1]);
    uint16_t p = 0;
    GFX_ReadPixel(surface, 5, 5, &p);
    EXPECT_NE(p, 0);
    GFX_DestroySurface(surface);
}

// Hiding a form frees its own-buffer pages and leaves its shared pages placed.
TEST_F(PageTest, UnloadFreesOwnBufferPagesOnly) {
    PageSkin s;
    s.AddPage(0, 0, 0, 1);
    s.AddPage(0, 1, 0, 2);
    Load(s);
    const size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI2");
    Preload({0, 1});
    Preload({1});   // shown again without a hide: the first buffer is not kept
    EXPECT_EQ(Page(1).loaded, 1);
    EXPECT_EQ(rm().ResolvePixels(Bmp(2).pixels, 20000)[10], 0x82);
    EXPECT_GE(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), before + 40000);
    EXPECT_LT(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), before + 80000);
    uint32_t p[2];
    rm().UnloadPages(p, Pages({0, 1}, p));
    EXPECT_EQ(Page(1).placed, 0);
    EXPECT_EQ(Bmp(1).pixels, 0u);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI2"), before);
    EXPECT_EQ(Page(0).placed, 1);
    EXPECT_NE(Bmp(0).pixels, 0u);
}

// A page that would reach the end of the cache calls the assertion hook and is
// left out; nothing is written and the list is unchanged.
TEST_F(PageTest, PageThatDoesNotFitIsLeftOut) {
    PageSkin s;
    s.AddPage(0, 0, 0, 1);
    s.AddPage(5, 0, 2, 0, 0, rm().GetCacheSize() - 20000);   // placed, never filled
    s.AddPage(9, 0, 0, 1);
    Load(s);
    Preload({0});
    const uint32_t hooks = VKL_Fenrik_AssertHookCount();
    Preload({1});
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), hooks + 1);
    EXPECT_EQ(rm().GetPlacedCount(), 1u);
    // Twenty-one small pages: the list keeps twenty.
    PageSkin many;
    for (int i = 0; i < 21; ++i) many.AddPage(static_cast<int16_t>(i), 0, 0, 1);
    Load(many);
    uint32_t all[21];
    for (uint32_t i = 0; i < 21; ++i) all[i] = i;
    rm().PreloadPages(all, 21);
    EXPECT_EQ(rm().GetPlacedCount(), 20u);
    EXPECT_EQ(Page(20).placed, 0);
}

// The test form of the compiled skin: its pages place and its button draws.
TEST_F(PageTest, CompiledFormPagesDraw) {
    LoadSkin(1);
    uint32_t p[3];
    rm().PreloadPages(p, Pages({SKIN_PAGE_Common, SKIN_PAGE_TestScreen, SKIN_PAGE_Arrows}, p));
    EXPECT_EQ(rm().GetPlacedCount(), 3u);
    GFX_Surface* surface = GFX_CreateSurface(0, 0, 200, 100, 0);
    ImageResource* image = rm().GetImage(SKIN_IMG_ButtonNormal);
    ASSERT_NE(image, nullptr);
    image->Draw(GFX_GetContext(surface), ResourceRect{10, 10, 160, 56}, 0, 255, 0);
    uint16_t centre = 0, corner = 0;
    GFX_ReadPixel(surface, 90, 38, &centre);
    GFX_ReadPixel(surface, 10, 10, &corner);   // rounded corner: transparent
    EXPECT_NE(centre, 0);
    EXPECT_EQ(corner, 0);
    // The three-part bubble stretched over 100 pixels fills its middle.
    rm().GetImage(SKIN_IMG_Bubble)->Draw(GFX_GetContext(surface), ResourceRect{0, 60, 100, 40}, 0, 255, 0);
    GFX_ReadPixel(surface, 50, 80, &centre);
    EXPECT_NE(centre, 0);
    GFX_DestroySurface(surface);
}

// A UI.pss that does not hold the pixels the bitmap table places in it is refused.
TEST_F(PageTest, ShortPssIsRefused) {
    LoadSkin(1);
    auto pss = ReadFile(SkinDir(1) + "/UI.pss");
    pss.resize(pss.size() / 2);
    WriteFile(Path("short.pss"), pss);
    const int32_t before = rm().GetPssFile();
    const int32_t h = VKL_Fenrik_File_Open(Path("short.pss").c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
    EXPECT_EQ(rm().ReplacePssFile(h), 0);
    EXPECT_TRUE(SawLine("UI.pss refused"));
    EXPECT_EQ(rm().GetPssFile(), before);
    VKL_Fenrik_File_Close(h);
}
