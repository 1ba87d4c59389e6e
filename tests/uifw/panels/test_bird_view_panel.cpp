// The bird-view panel on the composed screen: background, the route polyline
// (3 pixels, colour 192, 0, 192), start, end and position markers, all moved
// down by the last 16-bit value of parameter record 28, and the caption.
// The panel lies at (420, 330), 360 x 140.
#include "RichFixture.h"
#include "Form/Components/BirdViewPanel.h"

using namespace richtest;

namespace {

constexpr int kX = 420, kY = 330, kW = 360, kH = 140;

class BirdViewPanelTest : public RichTest {
protected:
    // Markers: the 16 x 40 scroll thumb at both ends, the 24 x 24 marker circle
    // for the position.
    BirdViewPanel* MakePanel(const char* caption = "", int32_t ends = SKIN_IMG_ScrollThumb) {
        Block b(48);
        b.Set<int16_t>(0, kX).Set<int16_t>(2, kY).Set<int16_t>(4, kW).Set<int16_t>(6, kH);
        b.Set<int32_t>(8, SKIN_VL_FixedButtonStyles).Set<int32_t>(12, ends);
        b.Set<int32_t>(16, SKIN_IMG_Marker).Set<int32_t>(20, ends).Set<int32_t>(24, listPanel_);
        b.Set<int32_t>(28, SKIN_AL_Center).Set<uint32_t>(32, 0);
        b.bytes[36] = 255;
        b.Set<uint32_t>(40, 0x00050007u);
        b.bytes[44] = 1;
        b.Text(48, caption);
        UIComponent* c = Make(CONTROL_BIRD_VIEW_PANEL, b);
        BirdViewPanel* p = c ? c->AsBirdViewPanel() : nullptr;
        if (!p) return nullptr;
        const BirdViewPoint route[] = {{440, 350}, {600, 350}, {600, 420}};
        p->SetEntries(3, route);
        p->SetPair(BirdViewPoint{520, 400});
        p->Invalidate(1);
        Flush();
        return p;
    }
    // Shows the form again under a skin whose record 28 holds `offset`.
    void Reload(BirdViewPanel* p, int16_t offset, bool withRecord = true) {
        fm().HideForm(SKIN_FORM_Controls, 0);
        UseSkin(offset, withRecord);
        Show(SKIN_FORM_Controls, 301);
        p->Invalidate(1);
        Flush();
    }
    static bool Route(int x, int y) { return Near(Pixel(x, y), kMagenta); }
    bool AnyRoute() const { return HasColor(kX, kX + kW, kY, kY + kH, kMagenta); }
};

}  // namespace

TEST_F(BirdViewPanelTest, RouteAndMarkersFollowTheRecordOffset) {
    BirdViewPanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), 12u);
    for (int16_t offset : {int16_t(10), int16_t(0), int16_t(-6)}) {
        Reload(p, offset);
        const int o = offset;
        EXPECT_TRUE(Near(Pixel(kX + 4, kY + 4), kPanel1)) << o;
        // The route: 440..600 along y 350 + o, then down x 600.
        EXPECT_TRUE(Route(520, 350 + o)) << o;
        EXPECT_TRUE(Route(480, 350 + o)) << o;
        EXPECT_FALSE(Route(520, 346 + o)) << o;
        EXPECT_FALSE(Route(520, 354 + o)) << o;
        EXPECT_TRUE(Route(600, 400 + o)) << o;
        EXPECT_FALSE(Route(604, 400 + o)) << o;
        // Start and end markers hang from their points, centred on x.
        EXPECT_TRUE(Near(Pixel(440, 385 + o), kAccent1)) << o;
        EXPECT_TRUE(Near(Pixel(433, 370 + o), kAccent1)) << o;
        EXPECT_FALSE(Near(Pixel(449, 370 + o), kAccent1)) << o;
        EXPECT_TRUE(Near(Pixel(600, 455 + o), kAccent1)) << o;
        EXPECT_FALSE(Near(Pixel(600, 462 + o), kAccent1)) << o;
        // The position marker is centred on its point.
        EXPECT_TRUE(Near(Pixel(520, 400 + o), kAccent1)) << o;
        EXPECT_TRUE(Near(Pixel(520, 393 + o), kAccent1)) << o;
        EXPECT_TRUE(Near(Pixel(520, 407 + o), kAccent1)) << o;
        EXPECT_FALSE(Near(Pixel(520, 414 + o), kAccent1)) << o;
    }
}

TEST_F(BirdViewPanelTest, MissingRecord28DrawsTheBackgroundOnly) {
    BirdViewPanel* p = MakePanel("Caption");
    ASSERT_NE(p, nullptr);
    Lines().clear();
    Reload(p, 0, false);
    EXPECT_TRUE(SawLine("BirdViewPanel.cpp line62"));
    EXPECT_TRUE(Near(Pixel(kX + 4, kY + 4), kPanel1));
    EXPECT_FALSE(AnyRoute());
    EXPECT_FALSE(HasColor(kX, kX + kW, kY, kY + kH, kAccent1));
    EXPECT_FALSE(HasColor(kX, kX + kW, kY, kY + kH, kText1));
}

TEST_F(BirdViewPanelTest, WithoutPointsOnlyBackgroundPositionAndCaption) {
    BirdViewPanel* p = MakePanel("Here");
    ASSERT_NE(p, nullptr);
    p->SetEntries(0, nullptr);
    EXPECT_EQ(p->GetEntryCount(), 0);
    EXPECT_EQ(p->GetRedrawMode(), 0u);   // the screen invalidates, not the panel
    p->Invalidate(1);
    Flush();
    EXPECT_FALSE(AnyRoute());
    EXPECT_FALSE(Near(Pixel(440, 395), kAccent1));   // no start marker
    EXPECT_FALSE(Near(Pixel(600, 465), kAccent1));   // no end marker
    EXPECT_TRUE(Near(Pixel(520, 410), kAccent1));    // the position (offset 10)
    EXPECT_TRUE(HasColor(584, 616, 392, 408, kText1));
    // Marker indexes of -1: no markers at all.
    BirdViewPanel* bare = MakePanel("", -1);
    ASSERT_NE(bare, nullptr);
    bare->SetPositionMarker(-1);
    bare->Invalidate(1);
    Flush();
    EXPECT_TRUE(AnyRoute());
    EXPECT_FALSE(HasColor(kX, kX + kW, kY, kY + kH, kAccent1));
}

TEST_F(BirdViewPanelTest, CaptionLinesAreAlignedEachOnItsOwnAndCut) {
    BirdViewPanel* p = MakePanel("AB\nCDEF", -1);
    ASSERT_NE(p, nullptr);
    p->SetEntries(0, nullptr);
    p->SetPositionMarker(-1);
    p->Invalidate(1);
    Flush();
    const int total = 2 * 16 + lineSpacing_;
    const int top = kY + kH / 2 - total / 2, second = top + 16 + lineSpacing_;
    // Line 1 centred: 592..608; line 2: 584..616.
    EXPECT_TRUE(Near(Pixel(595, top + 8), kText1));
    EXPECT_TRUE(Near(Pixel(603, top + 8), kText1));
    EXPECT_TRUE(Near(Pixel(588, top + 8), kPanel1));
    EXPECT_TRUE(Near(Pixel(611, top + 8), kPanel1));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(Pixel(584 + 8 * i + 3, second + 8), kText1)) << i;
    EXPECT_TRUE(Near(Pixel(580, second + 8), kPanel1));

    // 52 characters in 360 pixels: the 43 that fit with ".." are all kept, so
    // the 45 cells fill the panel from 420.
    EXPECT_EQ(p->SetCaption("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", 1), 0);
    EXPECT_EQ(p->GetRedrawMode(), 1u);
    Flush();
    const int y = kY + kH / 2 - 8;
    for (int i = 0; i < 45; ++i) EXPECT_TRUE(Near(Pixel(420 + 8 * i + 3, y + 8), kText1)) << i;
    Flush();
    EXPECT_EQ(p->SetCaption("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", 1), 0);
    EXPECT_EQ(p->GetRedrawMode(), 0u);
}

TEST_F(BirdViewPanelTest, EntriesPairAndPictureAreKept) {
    BirdViewPanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetEntryCount(), 3);
    BirdViewPoint out[3] = {};
    p->GetEntries(out);
    EXPECT_EQ(out[2].x, 600u);
    EXPECT_EQ(out[2].y, 420u);
    BirdViewPoint pair{};
    p->GetPair(&pair);
    EXPECT_EQ(pair.x, 520u);
    EXPECT_EQ(p->GetInset() & 0xFFFF, 7u);
    p->SetEntries(-4, out);   // a bad count: no points
    EXPECT_EQ(p->GetEntryCount(), 0);
    p->SetEntries(3, out);
    // A raw picture over the background, under the route.
    const uint8_t pixel[3] = {40, 200, 40};
    EXPECT_EQ(p->SetImage(1, 1, 24, pixel, 1), 0);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 4, kY + 130), 0x28C828));
    EXPECT_TRUE(Route(520, 360));
    EXPECT_EQ(p->SetImage(1, 1, 24, nullptr, 1), 0);
}

TEST_F(BirdViewPanelTest, AttributesRoundTrip) {
    BirdViewPanel* p = MakePanel("Route");
    ASSERT_NE(p, nullptr);
    const uint32_t size = p->Save(nullptr);
    EXPECT_EQ(size, (5u + 4u) / 4u * 4u + 48u);
    std::vector<uint8_t> out(size);
    ASSERT_EQ(p->Save(out.data()), size);
    EXPECT_EQ(ReadField<uint32_t>(out.data(), 40), 0x00050007u);
    EXPECT_EQ(out[48], 'R');
    EXPECT_EQ(out[53], 0);
    BirdViewPanel copy;
    EXPECT_EQ(copy.Load(out.data(), size), 1);
    std::vector<uint8_t> again(size);
    ASSERT_EQ(copy.Save(again.data()), size);
    EXPECT_EQ(out, again);
    EXPECT_EQ(copy.Load(out.data(), 47), 0);
    EXPECT_EQ(copy.SetImageAlpha(128, 1), 0);
    EXPECT_EQ(copy.SetImageMode(0, 1), 0);
}
