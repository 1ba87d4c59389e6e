/*
 * Checks how the ResourceManager takes in a UI.rss and hands out its tables. Some tests load a
 * compiled skin and look records up by the numbers of the generated header; others build a tiny
 * image with RssImage, turn it into bytes with Build and pass them to ParseRss. The manager is a
 * single shared instance, so a successful parse replaces the tables that later calls see, while a
 * refused one must leave them as they were. Refusals are observed through the captured log lines
 * and the assertion hook counter.
 */
#include "ResourceFixture.h"
#include "SkinIds.h"

using namespace restest;

namespace {

// A bitmap of 0 x 0 without bytes: enough where only the count and kind of the images matter.
RssBitmap Empty(uint32_t id) {
    RssBitmap b{};
    b.id = id;
    return b;
}

}  // namespace

// The compiled day skin gives every table by the numbers of the generated header.
TEST_F(ResourceTest, CompiledSkinTablesByIndex) {
    LoadSkin(1);
    ResourceManager& rm = ResourceManager::GetInstance();
    ASSERT_NE(rm.GetTextStyle(SKIN_TS_Fixed), nullptr);
    // A resource reports its own table index as its value.
    EXPECT_EQ(rm.GetTextStyle(SKIN_TS_Fixed)->GetValue(), static_cast<int32_t>(SKIN_TS_Fixed));
    ASSERT_NE(rm.GetTextAlign(SKIN_AL_Center), nullptr);
    EXPECT_EQ(rm.GetTextAlign(SKIN_AL_Center)->GetRecord()->horizontal, 1u);
    ValueListResource* list = rm.GetRecord72(SKIN_VL_ButtonBackgrounds);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAt(0), SKIN_IMG_ButtonNormal);
    EXPECT_EQ(list->GetAt(6), SKIN_IMG_ButtonDisabled);
    // The list has seven entries, 0 to 6; reading past them gives all ones, not a null or a
    // neighbour's value.
    EXPECT_EQ(list->GetAt(7), 0xFFFFFFFFu);
    ParamResource* param = rm.GetParamRecord(SKIN_PARAM_ScreenSize);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetI16(2), 800);
    EXPECT_EQ(param->GetI16(3), 480);
    ASSERT_NE(rm.GetRecord32(SKIN_PAGE_Common), nullptr);
    EXPECT_EQ(rm.GetRecord32(SKIN_PAGE_Common)->GetValue(), static_cast<int32_t>(SKIN_PAGE_Common));
    ImageResource* image = rm.GetImage(SKIN_IMG_ButtonNormal);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetKind(), RESOURCE_KIND_BITMAP);
    EXPECT_EQ(image->GetWidth(), 160);
    EXPECT_EQ(rm.GetImage(SKIN_IMG_Bubble)->GetKind(), RESOURCE_KIND_THREE_PART);
    EXPECT_EQ(rm.GetImage(SKIN_IMG_PanelFill)->GetKind(), RESOURCE_KIND_PATTERN);
    // LogoInk has to stay the last colour of the generated header: its number plus one is the size
    // of the palette.
    EXPECT_EQ(rm.GetPalette()->GetCount(), SKIN_COLOR_LogoInk + 1u);   // every colour of the theme
    EXPECT_EQ(rm.GetPalette()->GetColor(0), 0u);
}

// Indexes from the skin are checked against the tables, never read past them.
TEST_F(ResourceTest, IndexOutsideATableIsRefused) {
    LoadSkin(1);
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t hooks = VKL_Fenrik_AssertHookCount();
    // The count itself is the first index outside the table.
    EXPECT_EQ(rm.GetTextStyle(rm.GetCount(RSS_TABLE_TEXT_STYLES)), nullptr);
    // The logged text carries a source line number, so moving the check in ResourceManager.cpp
    // changes what must be expected here.
    EXPECT_TRUE(SawLine("CHECK VALID FAILED @ ..\\Form\\ResourceManager.cpp line94"));
    EXPECT_EQ(rm.GetTextAlign(-1), nullptr);
    EXPECT_TRUE(SawLine("line102"));
    EXPECT_EQ(rm.GetRecord72(100000), nullptr);
    EXPECT_EQ(rm.GetParamRecord(-7), nullptr);
    EXPECT_EQ(rm.GetRecord32(99), nullptr);
    EXPECT_EQ(rm.BitmapRecordAt(100000), nullptr);
    EXPECT_TRUE(SawLine("line194"));
    // Six refused lookups, each raising the hook at least once.
    EXPECT_GE(VKL_Fenrik_AssertHookCount(), hooks + 6);
}

// Image index space: B bitmaps, then T three-part images, then P patterns.
TEST_F(ResourceTest, ImageIndexSelectsTheTable) {
    RssImage img;
    img.Add(RSS_TABLE_COLORS, uint32_t{0});
    img.Add(RSS_TABLE_COLORS, uint32_t{0x123456});
    // Three bitmaps take image indexes 0 to 2, the three-part image takes 3 and the pattern 4,
    // which makes 5 the first index outside.
    for (uint32_t i = 0; i < 3; ++i) img.Add(RSS_TABLE_BITMAPS, Empty(i));
    img.Add(RSS_TABLE_THREE_PARTS, RssThreePart{0, 0, 0, 0, 1, 2, 0});
    img.Add(RSS_TABLE_PATTERNS, RssPattern{7, 1, 0, 0, {}});
    auto bytes = img.Build();
    ResourceManager& rm = ResourceManager::GetInstance();
    ASSERT_EQ(rm.ParseRss(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    EXPECT_EQ(rm.GetImage(2)->GetKind(), RESOURCE_KIND_BITMAP);
    EXPECT_EQ(rm.GetImage(3)->GetKind(), RESOURCE_KIND_THREE_PART);
    EXPECT_EQ(rm.GetImage(4)->GetKind(), RESOURCE_KIND_PATTERN);
    EXPECT_EQ(rm.PatternRecordAt(4)->id, 7u);   // image index
    // Both numberings reach the same record: image index 4 less 3 bitmaps and 1 three-part image
    // is local index 0.
    EXPECT_EQ(rm.PatternRecordAt(0)->id, 7u);   // local index
    const uint32_t hooks = VKL_Fenrik_AssertHookCount();
    EXPECT_EQ(rm.GetImage(5), nullptr);
    EXPECT_EQ(VKL_Fenrik_AssertHookCount(), hooks + 1);
    // A negative index is not refused as 5 is: a bitmap resource comes back, so a caller cannot
    // count on null here.
    EXPECT_EQ(rm.GetImage(-1)->GetKind(), RESOURCE_KIND_BITMAP);   // selection unchanged
}

// Mode 0 starts at the near margin, 100 + 10 = 110; mode 2 ends at the far one, 100 + 200 - 50 - 4
// = 246; mode 1 centres between the margins, 100 + 10 + 186 / 2 - 25 = 178. Mode 3 is no alignment
// and gives 0 across and -1 down. The last case pins the rounding: -5 + 10 + (7 - 14) / 2 - 3 / 2
// = 5 - 3 - 1 = 1, with each half cut toward zero by itself.
TEST_F(ResourceTest, AlignmentModes) {
    struct Case {
        uint32_t mode;
        int32_t x, width, item, wantX, wantY;
    };
    // margins: right 4, left 10, top 6, bottom 2
    const Case cases[] = {
        {0, 100, 200, 50, 110, 106}, {1, 100, 200, 50, 178, 177}, {2, 100, 200, 50, 246, 248},
        {3, 100, 200, 50, 0, -1},    {1, -5, 7, 3, 1, 0},
    };
    for (const Case& c : cases) {
        RssImage img;
        img.Add(RSS_TABLE_ALIGNS, RssAlign{0, c.mode, c.mode, 4, 10, 6, 2});
        auto bytes = img.Build();
        ResourceManager& rm = ResourceManager::GetInstance();
        ASSERT_EQ(rm.ParseRss(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        TextAlignResource* a = rm.GetTextAlign(0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->AlignX(c.x, c.width, c.item), c.wantX) << "mode " << c.mode;
        // The same position, size and item length serve the vertical axis, so only the margins
        // (top 6, bottom 2) make the results differ.
        EXPECT_EQ(a->AlignY(c.x, c.width, c.item), c.wantY) << "mode " << c.mode;
    }
}

// 257 colours are ignored and the parse goes on; a later good table replaces them.
TEST_F(ResourceTest, OversizedColourTableLeavesColoursAlone) {
    LoadSkin(2);
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t before = rm.GetPalette()->GetColor(1);
    RssImage img;
    // Colour i has the value i, so entry 1 would read 1 if this table were taken.
    for (uint32_t i = 0; i < 257; ++i) img.Add(RSS_TABLE_COLORS, i);
    img.Add(RSS_TABLE_ALIGNS, RssAlign{});
    auto bytes = img.Build();
    ASSERT_EQ(rm.ParseRss(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    EXPECT_EQ(rm.GetPalette()->GetColor(1), before);
    EXPECT_EQ(rm.GetCount(RSS_TABLE_ALIGNS), 1u);
}

// Truncated or inconsistent files are refused whole; the tables in use stay.
TEST_F(ResourceTest, BadRssKeepsThePreviousSkin) {
    LoadSkin(1);
    ResourceManager& rm = ResourceManager::GetInstance();
    const uint32_t styles = rm.GetCount(RSS_TABLE_TEXT_STYLES);
    // Spoiling a copy of a valid file leaves one fault in each case, so the expected log line can
    // name it.
    auto good = ReadFile(SkinDir(1) + "/UI.rss");
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* line;
    };
    const Case cases[] = {
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }, "runs past the end"},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(40); }, "shorter than its header"},
        {"huge count", [](std::vector<uint8_t>& b) { uint32_t c = 0x10000000; std::memcpy(&b[12], &c, 4); }, "text style table of 268435456 records"},
        {"bitmap size", [&](std::vector<uint8_t>& b) {
             // The table offset is read from the file's own header, so the case keeps working when
             // the skin grows.
             RssHeader h; std::memcpy(&h, b.data(), sizeof(h));
             b[h.tables[RSS_TABLE_BITMAPS].offset + 12] ^= 0x10; }, "bitmap table, record 0"},
        {"page range", [&](std::vector<uint8_t>& b) {
             RssHeader h; std::memcpy(&h, b.data(), sizeof(h));
             // A count or index of 28,672 goes far beyond what the skin's tables hold.
             uint16_t n = 0x7000; std::memcpy(&b[h.tables[RSS_TABLE_PAGES].offset + 16], &n, 2); }, "page table, record 0"},
    };
    for (const Case& c : cases) {
        auto bad = good;
        c.spoil(bad);
        // Cleared so that the size check below counts the lines of this parse alone: one refusal,
        // one line.
        Lines().clear();
        EXPECT_EQ(rm.ParseRss(bad.data(), static_cast<uint32_t>(bad.size())), 0) << c.what;
        EXPECT_TRUE(SawLine(c.line)) << c.what;
        EXPECT_EQ(Lines().size(), 1u) << c.what;
        EXPECT_EQ(rm.GetCount(RSS_TABLE_TEXT_STYLES), styles) << c.what;
        EXPECT_NE(rm.GetTextStyle(SKIN_TS_Normal), nullptr);
    }
    EXPECT_EQ(rm.ParseRss(nullptr, 100), 0);
    EXPECT_TRUE(SawLine("line234"));
}

// Texts are measured and drawn with the style's font (the built-in font: a
// single-byte character is size/2 wide, a GBK character twice that).
TEST_F(ResourceTest, TextMeasuredAndDrawn) {
    LoadSkin(1);
    ResourceManager& rm = ResourceManager::GetInstance();
    TextStyleResource* style = rm.GetTextStyle(SKIN_TS_Fixed);
    ASSERT_NE(style, nullptr);
    // Two letters of 16 / 2 = 8 pixels.
    EXPECT_EQ(style->TextWidth("AB"), 16);
    // 16 + 16 + 8 = 40. The literal is split before the A because a hex escape would otherwise
    // take it in as another digit.
    EXPECT_EQ(style->TextWidth("\xb5\xbc\xba\xbd" "A"), 40);   // two GBK characters and one letter
    EXPECT_EQ(style->TextHeight("AB"), 16);
    EXPECT_EQ(style->TextWidth(nullptr), 0);
    GFX_Surface* s = GFX_CreateSurface(0, 0, 64, 32, 0);
    ASSERT_NE(s, nullptr);
    style->DrawText(GFX_GetContext(s), TextItem{"WW", 2, 0, 0});
    int inked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint16_t p = 0;
            GFX_ReadPixel(s, x, y, &p);
            inked += p != 0;
            if (p != 0) {
                // The two letters are 16 pixels wide together, so ink must stay in columns 0 to
                // 15.
                EXPECT_LT(x, 16);
            }
        }
    EXPECT_GT(inked, 0);
    GFX_DestroySurface(s);
}
