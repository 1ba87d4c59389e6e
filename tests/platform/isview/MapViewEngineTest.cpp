// The map-view engine on a generated map: drawing, following, conversions, zoom.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/engines/IS_View.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "tests/platform/isview/ViewEngineOnMap.h"

namespace {

constexpr int kW = 400, kH = 240;

class MapViewEngine : public ViewEngineOnMap {
protected:
    // StartEngine reports through ASSERTs, which return only from the function they stand in; the
    // wrapper carries a failure on, so no test body runs on a half-started engine.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine(1, kW, kH));
        const MapDataGraph* g = MapData_GetGraph();
        ASSERT_NE(g, nullptr);
        // A node where roads meet: the centre of the first city's grid.
        node_ = g->nodes[g->links[0].fromNode];
    }
    void TearDown() override {
        StopEngine();
    }
    void SetState(uint8_t mode, uint32_t scale, uint16_t rotation = 0) {
        ViewStateBlock s{};
        s.viewMode = mode, s.scaleValue = scale, s.rotation = rotation, s.tilt = 13835;
        ASSERT_EQ(IS_View_SetViewState(1, &s), 0);
    }
    // Asks for one frame and waits until it is drawn. What data points at depends on reason: a
    // 32-bit word for 1, a map point for 2, nothing for 7.
    void Draw(uint8_t reason, const void* data) {
        // Read before the request: a frame finished between the request and a later reading would
        // already be counted, and the wait would be for one more.
        const uint32_t frames = IS_View_Test_GetFrames(1);
        ASSERT_EQ(IS_View_Redraw(1, reason, data, 1), 0);
        ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
    }
    // The screen row by row as 16-bit colours: pixel (10, 2) is at 2 * 400 + 10 = 810.
    std::vector<uint16_t> Pixels() {
        std::vector<uint16_t> px((size_t)kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) GFX_ReadPixel(surface_, x, y, &px[(size_t)y * kW + x]);
        return px;
    }
    MapDataPoint node_{};
};

TEST_F(MapViewEngine, FollowingTheVehicleDrawsTheMapAroundIt) {
    ASSERT_EQ(MM_Initialize(1), 0);
    ASSERT_EQ(MM_Start(), 0);
    // Without the wait on this fix the frame could be drawn before the position had arrived.
    const uint32_t fix = MM_Test_FeedFix(node_.x, node_.y, 90, 30, 3);
    ASSERT_EQ(MM_Test_WaitFix(fix, 5000), 0);
    SetState(1, 10000);
    const uint32_t word = 0;
    Draw(1, &word);
    IS_ViewPoint centre{};
    ASSERT_EQ(IS_View_GetCenter(1, &centre), 0);
    EXPECT_LT(MapData_Distance(centre.x, centre.y, node_.x, node_.y), 30.0);
    EXPECT_GT(IS_View_Test_LastSegments(1), 4u);
    // Vehicle mark (red) at the centre, roads and names elsewhere: many colours on screen.
    const std::vector<uint16_t> px = Pixels();
    uint16_t atCentre = 0;
    GFX_ReadPixel(surface_, kW / 2, kH / 2 - 4, &atCentre);
    // Red is the top five bits (0 to 31), green the middle six (0 to 63): pure red, 0xF800, gives
    // 31 and 0.
    EXPECT_GT(atCentre >> 11, 20) << std::hex << atCentre;   // mostly red
    EXPECT_LT((atCentre >> 5) & 63, 20);
    std::vector<uint16_t> sorted(px);
    std::sort(sorted.begin(), sorted.end());
    // unique drops only equal neighbours, hence the sort; the difference is the number of
    // different colours.
    EXPECT_GT(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 6);
    MM_Stop();
    MM_Finalize();
}

TEST_F(MapViewEngine, ScreenAndMapRoundTripInEveryMode) {
    for (uint8_t mode : {1, 2, 3}) {
        SetState(mode, 20000, 9000);
        Draw(2, &node_);
        // Seven columns by five rows, 35 points in each mode. Map coordinates are whole numbers,
        // so the way there and back may be off by a pixel through rounding.
        for (int y = 20; y < kH; y += 50)
            for (int x = 10; x < kW; x += 60) {
                IS_ViewPoint m{}, s{};
                ASSERT_EQ(IS_View_ScreenToMap(1, x, y, &m), 0) << int(mode) << " " << x << "," << y;
                ASSERT_EQ(IS_View_MapToScreen(1, &m, &s), 0);
                EXPECT_LE(std::abs(s.x - x), 1) << int(mode);
                EXPECT_LE(std::abs(s.y - y), 1) << int(mode);
            }
    }
}

TEST_F(MapViewEngine, EveryScaleStepChangesTheDrawing) {
    const uint32_t scales[] = {2500, 5000, 10000, 20000, 50000, 100000, 200000, 500000};
    std::vector<uint16_t> last;
    for (uint32_t scale : scales) {
        SetState(1, scale);
        Draw(2, &node_);
        std::vector<uint16_t> px = Pixels();
        // Each picture is compared with that of the step before; the first has none to differ
        // from.
        if (!last.empty()) {
            EXPECT_NE(px, last) << scale;
        }
        last.swap(px);
    }
}

TEST_F(MapViewEngine, StatusBitsCollectUntilRead) {
    ASSERT_EQ(IS_View_Test_InjectStatus(1, 0x40, 7, 0, 0, 0, 0), 0);
    ASSERT_EQ(IS_View_Test_InjectStatus(1, 0x4000, 7, 0, 0, 0, 0), 0);
    ViewStatus st{};
    ASSERT_EQ(IS_View_GetStatus(1, &st), 0);
    // 0x40 | 0x4000. Reading empties the collected bits, so the second read finds zero.
    EXPECT_EQ(st.bits, 0x4040u);
    ASSERT_EQ(IS_View_GetStatus(1, &st), 0);
    EXPECT_EQ(st.bits, 0u);
}

// The status read while the view scrolls (its reader came with the notice of an older
// frame) and the view stopped before any frame told of the motion: the stop is still told,
// or the reader keeps the view moving for good.
TEST_F(MapViewEngine, AStopIsToldAlsoWhenTheMotionWasReadBeforeAFrameToldIt) {
    // The callback captures nothing, so that it can be passed as a plain function; it reaches the
    // counter only because that is static.
    static std::atomic<int> notices{0};
    ASSERT_EQ(IS_View_RegisterNotify(1, 16, [](uint32_t) { ++notices; }), 0);
    SetState(1, 100);
    Draw(7, nullptr);
    // While the view is paused no frame comes between the scroll, the status read that takes the
    // moving bit, and the stop.
    ASSERT_EQ(IS_View_Pause(1), 0);
    const uint32_t scroll[4] = {0, 40, 0x4000, 0};
    ASSERT_EQ(IS_View_Redraw(1, 3, scroll, 1), 0);
    ViewStatus st{};
    ASSERT_EQ(IS_View_GetStatus(1, &st), 0);
    ASSERT_NE(st.bits & IS_VIEW_ST_MOVING, 0u);
    ASSERT_EQ(IS_View_Redraw(1, 4, nullptr, 1), 0);
    // Cleared while still paused, so that only notices from the resumed view count.
    notices = 0;
    const uint32_t frames = IS_View_Test_GetFrames(1);
    ASSERT_EQ(IS_View_Resume(1), 0);
    ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
    // The notice is sent after the frame, without the view's lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (notices.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(notices.load(), 0) << "the stop's frame was not told";
    ASSERT_EQ(IS_View_GetStatus(1, &st), 0);
    EXPECT_EQ(st.bits & IS_VIEW_ST_MOVING, 0u);
}

TEST_F(MapViewEngine, BadInputIsRefused) {
    EXPECT_EQ(IS_View_AttachSurface(4, surface_), -1);
    EXPECT_EQ(IS_View_AttachSurface(1, surface_), -1);   // attached already
    EXPECT_EQ(IS_View_Redraw(2, 7, nullptr, 1), -1);      // nothing attached
    EXPECT_EQ(IS_View_Redraw(1, 2, nullptr, 1), -1);      // centre without a point
    // Whether creation gives null or a surface without pixels, attaching it has to fail; only a
    // real one is destroyed.
    GFX_Surface* empty = GFX_CreateSurface(0, 0, 0, 0, 0);
    EXPECT_EQ(IS_View_AttachSurface(2, empty), -1);
    if (empty) GFX_DestroySurface(empty);
    EXPECT_EQ(IS_View_HasData(node_.x, node_.y, 10000, 10), 1);
    // 184,320,000 units further along x, where the map has no data.
    EXPECT_EQ(IS_View_HasData(node_.x + 9216000 * 20, node_.y, 10000, 10), 0);
    // The spare operations do nothing and refuse.
    EXPECT_EQ(IS_View_AuxA(1, 2, 3, 4), -1);
    EXPECT_EQ(IS_View_AuxB(0, 0, 0, 0), -1);
    EXPECT_EQ(IS_View_AuxC(1, 0, 0, 1), -1);
}

}  // namespace
