// What the map view puts on screen: labels made once give the pixels of the text calls, and
// every road on the screen is drawn where the projection puts it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <set>
#include <vector>

#include "platform/engines/IS_View.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "tests/platform/isview/ViewEngineOnMap.h"

namespace {

uint16_t Rgb(unsigned r, unsigned g, unsigned b) {
    uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return v ? v : 1;
}

// Channel differences of two RGB565 pixels, the largest of the three.
int Difference(uint16_t a, uint16_t b) {
    const int dr = std::abs((a >> 11) - (b >> 11)), dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
              db = std::abs((a & 31) - (b & 31));
    return std::max(dr, std::max(dg, db));
}

TEST(MapViewLabels, PreparedTextGivesThePixelsOfDrawText) {
    setenv("NAVI_HEADLESS", "1", 1);
    constexpr int kW = 160, kH = 40;
    GFX_Surface* s = GFX_CreateSurface(0, 0, kW, kH, 0);
    ASSERT_NE(s, nullptr);
    // A background of many colours, the same in the surface and in the image.
    std::vector<uint16_t> image((size_t)kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) image[(size_t)y * kW + x] = Rgb(x * 3 % 256, (x + y) * 5 % 256, y * 6 % 256);
    GFX_FontDescriptor font{GFX_FACE_DEFAULT, 14, {0, 0, 0}};
    GFX_TextAttributes a{};
    ASSERT_EQ(GFX_GetFontAttributes(&font, &a), 0);
    a.flags = GFX_TEXT_FLAGS_DRAW;
    a.color = 0x8000 | (5 << 10) | (5 << 5) | 5;
    a.effects = GFX_TEXT_EFFECT_OUTLINE;
    a.effectColor = 0xFFFFFFFF;
    const char text[] = "\xB5\xBC\xBA\xBD Navi Rd";   // GBK
    const int len = (int)sizeof text - 1;
    GFX_PreparedText* t = GFX_PrepareText(&a, text, len);
    ASSERT_NE(t, nullptr);
    GFX_TextExtent e{}, m{};
    ASSERT_EQ(GFX_GetPreparedTextExtent(t, &e), 0);
    ASSERT_EQ(GFX_MeasureText(&a, text, len, 0, &m), 0);
    EXPECT_EQ(e.width, m.width);
    EXPECT_EQ(e.height, m.height);
    for (int x0 : {7, -9}) {   // inside, and cut by the left edge
        ASSERT_EQ(GFX_Blit565(GFX_GetContext(s), image.data(), 0, 0, kW, kH), 0);
        ASSERT_EQ(GFX_DrawText(GFX_GetContext(s), &a, text, len, x0, 5, 0), 0);
        std::vector<uint16_t> mine(image);
        ASSERT_EQ(GFX_DrawPreparedText(t, mine.data(), kW, kH, x0, 5), 0);
        int changed = 0, exact = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint16_t v = 0;
                ASSERT_EQ(GFX_ReadPixel(s, x, y, &v), 0);
                const uint16_t p = mine[(size_t)y * kW + x];
                EXPECT_LE(Difference(v, p), 1) << x << "," << y;
                changed += v != image[(size_t)y * kW + x];
                exact += v == p;
            }
        EXPECT_GT(changed, 100);
        EXPECT_GE(exact, kW * kH - changed / 3) << x0;   // rounding differs only where writes pile up
    }
    GFX_ReleasePreparedText(t);
    GFX_DestroySurface(s);
}

TEST(MapViewLabels, Blit565CopiesAndClips) {
    GFX_Surface* s = GFX_CreateSurface(0, 0, 8, 4, 0);
    ASSERT_NE(s, nullptr);
    std::vector<uint16_t> px(4 * 2);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (uint16_t)(0x1000 + i);
    px[0] = 0;   // no key: copied as it is
    ASSERT_EQ(GFX_Blit565(GFX_GetContext(s), px.data(), 6, 3, 4, 2), 0);
    uint16_t v = 0xDEAD;
    ASSERT_EQ(GFX_ReadPixel(s, 6, 3, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(GFX_ReadPixel(s, 7, 3, &v), 0);
    EXPECT_EQ(v, 0x1001);
    EXPECT_EQ(GFX_Blit565(GFX_GetContext(s), nullptr, 0, 0, 4, 2), -1);
    GFX_DestroySurface(s);
}

class MapViewDrawing : public ViewEngineOnMap {
protected:
    static constexpr int kW = 400, kH = 240;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine(1, kW, kH));
    }
    void TearDown() override {
        StopEngine();
    }
};

TEST_F(MapViewDrawing, EveryRoadOnScreenIsDrawnWhereItLies) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_NE(g, nullptr);
    MapDataPoint centre = g->nodes[g->links[0].fromNode];
    // Land and district tints: what is there without a road.
    std::set<uint16_t> ground = {Rgb(238, 234, 222), Rgb(226, 232, 214), Rgb(232, 224, 226), Rgb(222, 228, 236),
                                 Rgb(236, 232, 210), Rgb(190, 180, 200)};
    for (uint32_t scale : {10000u, 20000u, 150000u}) {
        ViewStateBlock st{};
        st.viewMode = 1, st.scaleValue = scale, st.tilt = 13835;
        ASSERT_EQ(IS_View_SetViewState(1, &st), 0);
        // The zoom runs over a few frames (the wait for frames waits until it is over), then one
        // more at the scale itself.
        for (int round = 0; round < 2; ++round) {
            const uint32_t frames = IS_View_Test_GetFrames(1);
            ASSERT_EQ(IS_View_Redraw(1, 2, &centre, 1), 0);
            ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
        }
        int checked = 0;
        for (uint32_t id = 0; id < g->linkCount; ++id) {
            const MapDataLink& l = g->links[id];
            if (l.roadClass > 4) continue;
            for (uint16_t k = 0; k + 1 < l.shapeCount; ++k) {
                const MapDataPoint& a = g->shapePoints[l.shapeFirst + k];
                const MapDataPoint& b = g->shapePoints[l.shapeFirst + k + 1];
                IS_ViewPoint mid{(int32_t)(((int64_t)a.x + b.x) / 2), (int32_t)(((int64_t)a.y + b.y) / 2)}, s{};
                if (IS_View_MapToScreen(1, &mid, &s) != 0) continue;   // off the screen
                if (s.x < 2 || s.y < 2 || s.x >= kW - 2 || s.y >= kH - 2) continue;
                bool road = false;
                for (int dy = -1; dy <= 1 && !road; ++dy)
                    for (int dx = -1; dx <= 1 && !road; ++dx) {
                        uint16_t v = 0;
                        ASSERT_EQ(GFX_ReadPixel(surface_, s.x + dx, s.y + dy, &v), 0);
                        road = ground.count(v) == 0;
                    }
                EXPECT_TRUE(road) << "link " << id << " segment " << k << " at " << s.x << "," << s.y << " scale "
                                  << scale;
                ++checked;
            }
        }
        EXPECT_GT(checked, 4) << scale;
    }
}

// A frame drawn in bands of rows side by side is the frame drawn whole, pixel for pixel.
TEST_F(MapViewDrawing, BandsMakeUpTheWholeFrame) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_NE(g, nullptr);
    MapDataPoint centre = g->nodes[g->links[0].fromNode];
    auto capture = [&](int bands, std::vector<uint16_t>* px) {
        IS_View_Test_SetFrameBands(bands);
        for (int round = 0; round < 2; ++round) {   // the zoom's frames first, waited for until over
            const uint32_t frames = IS_View_Test_GetFrames(1);
            ASSERT_EQ(IS_View_Redraw(1, 2, &centre, 1), 0);
            ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
        }
        px->assign((size_t)kW * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) GFX_ReadPixel(surface_, x, y, &(*px)[(size_t)y * kW + x]);
    };
    const struct {
        uint8_t mode;
        uint16_t rotation;
        uint32_t scale;
    } cases[] = {{1, 0, 10000}, {1, 0, 150000}, {1, 0, 600000}, {2, 7000, 20000}, {3, 0, 20000}};
    for (const auto& c : cases) {
        ViewStateBlock st{};
        st.viewMode = c.mode, st.scaleValue = c.scale, st.tilt = 13835, st.rotation = c.rotation;
        ASSERT_EQ(IS_View_SetViewState(1, &st), 0);
        std::vector<uint16_t> whole, banded;
        capture(1, &whole);
        capture(4, &banded);
        // Where a band starts moves no pixel: not a road's edge, a joint or a label.
        size_t first = 0;
        while (first < whole.size() && whole[first] == banded[first]) ++first;
        EXPECT_EQ(first, whole.size()) << "pixel " << first % kW << "," << first / kW << " mode " << (int)c.mode
                                       << " scale " << c.scale;
    }
    IS_View_Test_SetFrameBands(4);
}

// A frame of the camera of the frame before it takes that frame's roads and labels as they
// were found: what changed beneath the camera shows all the same, as in a frame drawn afresh.
TEST_F(MapViewDrawing, WhatChangesUnderAStillCameraShowsAsInAFreshFrame) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_NE(g, nullptr);
    MapDataPoint centre = g->nodes[g->links[0].fromNode], away{centre.x + 400000, centre.y - 300000};
    ViewStateBlock st{};
    st.viewMode = 1, st.scaleValue = 20000, st.tilt = 13835;
    ASSERT_EQ(IS_View_SetViewState(1, &st), 0);
    auto draw = [&](const MapDataPoint& at, std::vector<uint16_t>* px) {
        for (int round = 0; round < 2; ++round) {   // the zoom runs over a few frames first
            const uint32_t frames = IS_View_Test_GetFrames(1);
            ASSERT_EQ(IS_View_Redraw(1, 2, &at, 1), 0);
            ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
        }
        px->assign((size_t)kW * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) GFX_ReadPixel(surface_, x, y, &(*px)[(size_t)y * kW + x]);
    };
    auto set = [](uint32_t kind, uint32_t value) {
        uint8_t block[4];
        std::memcpy(block, &value, 4);
        ASSERT_EQ(IS_View_SetDisplayProperty(1, kind, block), 0);
    };
    const uint8_t day[3] = {0, 1, 1}, night[3] = {0, 3, 1};
    const struct {
        const char* what;
        uint32_t roadBits, hide;
        const uint8_t* palette;
    } steps[] = {{"every road", 0x1F, 0, day},   {"minor roads off", 0x07, 0, day},
                 {"road names off", 0x07, 0x2, day}, {"night", 0x07, 0x2, night},
                 {"names back", 0x07, 0, night},    {"every road back", 0x1F, 0, day}};
    std::vector<uint16_t> before, still, fresh;
    draw(centre, &before);
    for (const auto& step : steps) {
        set(128, step.roadBits);
        set(1, step.hide);
        ASSERT_EQ(IS_View_SetPalette(1, step.palette), 0);
        draw(centre, &still);
        draw(away, &fresh);
        draw(centre, &fresh);
        EXPECT_EQ(still, fresh) << step.what;
        if (&step != &steps[0]) {
            EXPECT_NE(still, before) << step.what << ": the change shows";
        }
        before = still;
    }
}

TEST_F(MapViewDrawing, TheSameSceneGivesTheSamePixels) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_NE(g, nullptr);
    MapDataPoint centre = g->nodes[g->links[0].fromNode];
    ViewStateBlock st{};
    st.viewMode = 1, st.scaleValue = 10000, st.tilt = 13835;
    ASSERT_EQ(IS_View_SetViewState(1, &st), 0);
    std::vector<uint16_t> first, px((size_t)kW * kH);
    for (int round = 0; round < 2; ++round) {
        const uint32_t frames = IS_View_Test_GetFrames(1);
        ASSERT_EQ(IS_View_Redraw(1, 2, &centre, 1), 0);
        ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) GFX_ReadPixel(surface_, x, y, &px[(size_t)y * kW + x]);
        if (round == 0) first = px;
    }
    EXPECT_EQ(px, first);
}

// The parking list's car parks: each mark carries its number, and the chosen one (its
// picture 16 above the number) stands out, larger and in another colour, from the others.
TEST_F(MapViewDrawing, NumberedMarksShowTheirNumberAndTheChosenOneStandsOut) {
    const MapDataGraph* g = MapData_GetGraph();
    ASSERT_NE(g, nullptr);
    MapDataPoint centre = g->nodes[g->links[0].fromNode];
    ViewStateBlock st{};
    st.viewMode = 1, st.scaleValue = 10000, st.tilt = 13835;
    ASSERT_EQ(IS_View_SetViewState(1, &st), 0);
    auto draw = [&] {
        for (int round = 0; round < 2; ++round) {
            const uint32_t frames = IS_View_Test_GetFrames(1);
            ASSERT_EQ(IS_View_Redraw(1, 2, &centre, 1), 0);
            ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
        }
    };
    draw();
    const struct {
        int x, y;
        uint32_t picture;
    } kMarks[] = {{100, 120, 1}, {300, 120, 18}};   // number 1, and number 2 chosen
    MapMarkItem items[2];
    std::memset(items, 0, sizeof items);
    for (int k = 0; k < 2; ++k) {
        IS_ViewPoint at{};
        ASSERT_EQ(IS_View_ScreenToMap(1, kMarks[k].x, kMarks[k].y, &at), 0);
        items[k].kind = 8192;
        items[k].symbol = 0x2200000 | kMarks[k].picture;
        items[k].x = at.x, items[k].y = at.y;
    }
    ASSERT_EQ(IS_View_SetMarks(1, items, 2), 0);
    draw();
    const uint16_t mark = Rgb(200, 0, 160), chosen = Rgb(255, 0, 0), white = Rgb(255, 255, 255);
    // Pixels of a colour from `from` to r pixels off a mark's centre.
    auto count = [&](int k, uint16_t colour, int r, int from = 0) {
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (dx * dx + dy * dy > r * r || dx * dx + dy * dy < from * from) continue;
                uint16_t v = 0;
                GFX_ReadPixel(surface_, kMarks[k].x + dx, kMarks[k].y + dy, &v);
                n += v == colour;
            }
        return n;
    };
    EXPECT_GT(count(0, mark, 11), 100);
    EXPECT_EQ(count(0, chosen, 11), 0);
    EXPECT_GT(count(1, chosen, 15), 300) << "the chosen one in its own colour";
    EXPECT_EQ(count(1, mark, 15), 0);
    // Larger: a ring of 12 to 14 pixels round the centre is the chosen one's own colour.
    EXPECT_GT(count(1, chosen, 14, 12), 100) << "the chosen one larger";
    EXPECT_EQ(count(0, mark, 14, 12), 0);
    EXPECT_GE(count(0, white, 5), 10) << "a number on the mark";
    EXPECT_GE(count(1, white, 7), 20) << "a number on the chosen mark";
    // Without them the spots show no mark colour.
    ASSERT_EQ(IS_View_SetMarks(1, nullptr, 0), 0);
    draw();
    EXPECT_EQ(count(0, mark, 11), 0);
    EXPECT_EQ(count(1, chosen, 15), 0);
}

}  // namespace
