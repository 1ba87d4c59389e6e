// Lanes and the sky plot on the composed screen.
#include "RichFixture.h"
#include "Form/Components/Lane.h"
#include "Form/Components/SkyPlot.h"

using namespace formtest;

namespace {

// The 48 x 48 up arrow has its wide head above the middle, the down arrow below.
bool UpArrowAt(int x, int y) {
    uint16_t a = 0, b = 0;
    GFX_ReadScreenPixel(x + 10, y + 21, &a);
    GFX_ReadScreenPixel(x + 10, y + 27, &b);
    return Near(a, kAccent1) && !Near(b, kAccent1);
}
bool DownArrowAt(int x, int y) {
    uint16_t a = 0, b = 0;
    GFX_ReadScreenPixel(x + 10, y + 21, &a);
    GFX_ReadScreenPixel(x + 10, y + 27, &b);
    return !Near(a, kAccent1) && Near(b, kAccent1);
}

class LaneTest : public richtest::RichTest {
protected:
    Lane* lane(uint32_t id) { return Rich<UIComponent>(id)->AsLane(); }
    // Cells are 160 px wide: the middle of cell i.
    bool CellShown(int i, int y) { return Near(Pixel(160 * i + 20, y + 6), kButton1); }
};

}  // namespace

TEST(LaneCodes, CombinationsAreRewrittenWhenAdded) {
    struct Case {
        uint16_t in, stored;
    } cases[] = {{0xA0, 0x1020}, {0xA00, 0x2200}, {0xAA0, 0x1A20}, {0x20, 0x20}, {0x880, 0x880}, {0, 0}};
    for (const Case& c : cases) {
        Lane l;
        l.AddLane(c.in);
        EXPECT_EQ(l.GetLaneCode(0), c.stored) << std::hex << c.in;
    }
    Lane l;
    for (int i = 0; i < 17; ++i) l.AddLane(1);
    EXPECT_EQ(l.GetLaneCount(), 16);
    l.ClearLanes();
    EXPECT_EQ(l.GetLaneCount(), 0);
    EXPECT_EQ(l.GetLaneCode(0), 0);
}

TEST_F(LaneTest, LaneShowsAtMostItsMaximumAndTheRecommendedArrows) {
    Show(SKIN_FORM_Rich, 301);
    Lane* l = lane(SKIN_CTRL_Rich_Lane);
    ASSERT_NE(l, nullptr);
    l->ClearLanes();
    for (int i = 0; i < 5; ++i) l->AddLane(0x1);
    l->SetValue(1u << 14);   // lane 1 is to be taken
    l->Invalidate(1);
    fm().Flush();
    // Room for 5 cells of 160 px, a maximum of 4: four cells.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(CellShown(i, 0)) << i;
    EXPECT_FALSE(CellShown(4, 0));
    // Arrows centred in each cell: x = 56 + 160 i, y = (56 - 48) / 2.
    EXPECT_TRUE(UpArrowAt(56, 4));
    EXPECT_TRUE(DownArrowAt(216, 4));
    EXPECT_TRUE(UpArrowAt(376, 4));
    EXPECT_TRUE(UpArrowAt(536, 4));
}

TEST_F(LaneTest, LaneStripIsLimitedByRoomAndHasTwoCellsForOneLane) {
    Show(SKIN_FORM_Rich, 301);
    Lane* l = lane(SKIN_CTRL_Rich_WideLane);
    ASSERT_NE(l, nullptr);
    l->ClearLanes();
    for (int i = 0; i < 6; ++i) l->AddLane(0x1);
    l->Invalidate(1);
    fm().Flush();
    // 480 px hold three cells; the maximum is 8.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(CellShown(i, 60)) << i;
    EXPECT_FALSE(CellShown(3, 60));
    // One lane: still a left and a right end; the second cell has no arrow.
    l->ClearLanes();
    l->AddLane(0x1);
    l->Invalidate(1);
    fm().Flush();
    EXPECT_TRUE(CellShown(0, 60));
    EXPECT_TRUE(CellShown(1, 60));
    EXPECT_FALSE(CellShown(2, 60));
    EXPECT_TRUE(UpArrowAt(56, 64));
    EXPECT_FALSE(Inked(160 + 40, 160 + 120, 64, 112, Pixel(160 + 20, 66)));
}

TEST_F(LaneTest, LaneDrawsNothingWhenNarrowerThanItsEnds) {
    Show(SKIN_FORM_Rich, 301);
    Lane* l = lane(SKIN_CTRL_Rich_WideLane);
    ASSERT_NE(l, nullptr);
    const uint16_t bare = Pixel(700, 100);
    l->ClearLanes();
    l->AddLane(0x1);
    l->AddLane(0x1);
    ASSERT_EQ(l->Setup(0, 60, 319, 56, 1), 0);
    fm().Flush();
    EXPECT_FALSE(Inked(0, 319, 60, 116, bare));
    l->Setup(0, 60, 320, 56, 1);
    fm().Flush();
    EXPECT_TRUE(CellShown(0, 60));
    EXPECT_TRUE(CellShown(1, 60));
}

TEST_F(LaneTest, LaneRewrittenCodeDrawsItsOwnPicture) {
    Show(SKIN_FORM_Rich, 301);
    Lane* l = lane(SKIN_CTRL_Rich_Lane);
    ASSERT_NE(l, nullptr);
    l->ClearLanes();
    l->AddLane(0x80);   // position 4: the left arrow
    l->AddLane(0xA0);   // 0x20 and 0x1000: up and right arrows, no left arrow
    l->SetValue(0);
    l->Invalidate(1);
    fm().Flush();
    EXPECT_EQ(l->GetLaneCode(1), 0x1020);
    // Columns of the left arrow (x + 4) and of the right arrow (x + 44) at the
    // middle row: a left arrow has its tip at the left, a right arrow at the right.
    const uint16_t cell = Pixel(20, 6);
    auto inkAt = [&](int x, int y) { return Pixel(x, y) != cell; };
    EXPECT_TRUE(inkAt(56 + 3, 4 + 24));
    EXPECT_TRUE(inkAt(216 + 44, 4 + 24));
    EXPECT_TRUE(UpArrowAt(216, 4) || inkAt(216 + 10, 4 + 21));
}

TEST_F(LaneTest, SkyPlotPlacesSatellitesByAzimuthAndElevation) {
    Show(SKIN_FORM_Rich, 301);
    SkyPlot* sky = Control<UIComponent>(SKIN_FORM_Rich, SKIN_CTRL_Rich_Sky)->AsSkyPlot();
    ASSERT_NE(sky, nullptr);
    // Centre of 480..780 x 120..420: (629, 269); radius 100.
    const int cx = 629, cy = 269;
    struct Case {
        uint8_t elevation;
        uint16_t azimuth;
        int dx, dy;
    } cases[] = {
        {90, 0, 0, 0}, {90, 200, 0, 0}, {0, 90, 100, 0}, {0, 0, 0, -100}, {0, 180, 0, 100},
        {0, 270, -100, 0}, {45, 90, 50, 0}, {30, 45, 47, -47},
    };
    for (const Case& c : cases) {
        int32_t dx = 0, dy = 0;
        SkyPlot::PlotOffset(c.elevation, c.azimuth, 100, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << int(c.elevation) << "/" << c.azimuth;
        EXPECT_EQ(dy, c.dy) << int(c.elevation) << "/" << c.azimuth;
    }
    SkySatellites rec = {};
    for (int i = 0; i < 12; ++i) rec.state[i] = 3;   // skipped
    rec.number[0] = 7;
    rec.elevation[0] = 90;
    rec.state[0] = 0;
    rec.number[1] = 12;
    rec.elevation[1] = 0;
    rec.azimuth[1] = 90;
    rec.state[1] = 2;
    rec.elevation[2] = 0;
    rec.azimuth[2] = 270;   // state 3: not drawn
    sky->SetSatellites(rec, 1);
    fm().Flush();
    // Marker 24 x 24 at (p - 11, p - 11): its fill left of the number.
    EXPECT_TRUE(Near(Pixel(cx - 6, cy + 1), kAccent1));
    EXPECT_TRUE(Near(Pixel(cx + 100 - 9, cy + 1), kAccent1));
    EXPECT_TRUE(Near(Pixel(cx - 100 - 6, cy + 1), kPanel1));
    // The numbers, centred on the satellites: "7" is 8 px, "12" 16 px wide.
    EXPECT_TRUE(Inked(cx - 4, cx + 4, cy - 8, cy + 8, Pixel(cx - 6, cy + 1)));
    EXPECT_TRUE(Inked(cx + 100 - 8, cx + 100 + 8, cy - 8, cy + 8, Pixel(cx + 100 - 9, cy + 1)));
    EXPECT_EQ(sky->GetRedrawMode(), 0u);
    sky->SetSatellites(rec, 1);   // unchanged: nothing to redraw
    EXPECT_EQ(sky->GetRedrawMode(), 0u);
    rec.azimuth[1] = 91;
    sky->SetSatellites(rec, 1);
    EXPECT_NE(sky->GetRedrawMode(), 0u);
}
