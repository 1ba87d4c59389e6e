// Automatic zoom by road kind while view 0 follows the vehicle along an arterial road that
// meets a side street at G:
//
//                       N
//                       |
//   A+++++++++++++++++++G+++++++++++++++++++B     arterial road, west to east
//                       |
//                       S
//
// A column is about 42 m. The pre-configuration gives the arterial road the on-road level 12
// and the at-crossing level 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "platform/engines/IS_View.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "tests/support/AsciiMap.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

const std::vector<std::string> kDrawing = {
    "                    N                    ",
    "                    |                    ",
    "A+++++++++++++++++++G+++++++++++++++++++B",
    "                    |                    ",
    "                    S                    ",
};

std::vector<uint32_t> g_events;
std::mutex g_eventsLock;

int CatchModel(uint32_t id) {
    std::lock_guard<std::mutex> g(g_eventsLock);
    g_events.push_back(id);
    return 0;
}

class AutoZoom : public ViewTestHome {
protected:
    void SetUp() override {
        ViewTestHome::SetUp();
        setenv("NAVI_HEADLESS", "1", 1);
        std::string error;
        ASSERT_TRUE(map_.Parse(kDrawing, &error)) << error;
        std::filesystem::create_directories(home_ + "/MapData");
        ASSERT_TRUE(map_.Write(home_ + "/MapData/navi_map.db", &error)) << error;
        UseProjectConfig();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, CatchModel);
        ASSERT_EQ(ISP_VIEW_Initialize(1), ISP_VIEW_OK);
        ASSERT_EQ(ISP_VIEW_Start(), ISP_VIEW_OK);
        ASSERT_EQ(MM_Initialize(1), 0);
        ASSERT_EQ(MM_Start(), 0);
        surface_ = GFX_CreateSurface(0, 0, 320, 240, 0);
        ASSERT_EQ(ISP_VIEW_CreateView(0, surface_), 0);
        ASSERT_EQ(ISP_VIEW_ScaleJumpTo(ISP_VIEW_FindRecord(0), 4, 1), 0);
        ScaleEvents();
    }
    void TearDown() override {
        ISP_VIEW_Stop();
        ISP_VIEW_UnInitialize();
        MM_Stop();
        MM_Finalize();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        GFX_DestroySurface(surface_);
        ViewTestHome::TearDown();
    }
    // The vehicle on the arterial road `metres` east of the crossing G (west when negative),
    // driving east, or west with `heading` 270.
    void DriveTo(double metres, uint16_t heading = 90) {
        const MapDataPoint g = map_.nodes.at('G'), b = map_.nodes.at('B');
        const double length = MapData_Distance(g.x, g.y, b.x, b.y);
        const int32_t x = g.x + (int32_t)std::lround((b.x - g.x) * metres / length);
        ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(x, g.y, heading, 50, MM_QUALITY_3D), 5000), 0);
    }
    // Handles the view's notifications as the proxy thread would, until the scale index is
    // `index` with no zoom step left; false after a few seconds.
    bool SettlesAt(int32_t index) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < end) {
            ISP_VIEW_HandleNotify(1);
            if (ISP_VIEW_GetScaleIndex(0) == index && ISP_VIEW_FindRecord(0)->zoomState == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits until view 0, following the vehicle by itself, is at the last fix: the engine has
    // then taken what lies ahead of that position, for the view's notifications to report.
    bool AtVehicle() {
        int32_t x = 0, y = 0;
        if (MM_GetCurrentPosition(&x, &y) != 0) return false;
        const uint32_t ev = ISP_VIEW_FindRecord(0)->engineView;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            IS_ViewPoint centre{};
            if (IS_View_GetCenter(ev, &centre) == 0 && centre.x == x && centre.y == y) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static size_t ScaleEvents() {
        std::lock_guard<std::mutex> g(g_eventsLock);
        const size_t n = (size_t)std::count(g_events.begin(), g_events.end(), 342u);
        g_events.clear();
        return n;
    }
    AsciiMap map_;
    GFX_Surface* surface_ = nullptr;
};

TEST_F(AutoZoom, FollowsTheRoadKindAndTheCrossingsAhead) {
    ViewProp_Record(0)->saved.autoZoom = 1;
    DriveTo(-640);   // far before the crossing
    ASSERT_EQ(ISP_VIEW_ResetToCarPosition(0, 0), 0);
    EXPECT_TRUE(SettlesAt(12)) << ISP_VIEW_GetScaleIndex(0);   // on an arterial road
    EXPECT_GT(ScaleEvents(), 0u);
    DriveTo(-140);   // coming to it
    EXPECT_TRUE(SettlesAt(7)) << ISP_VIEW_GetScaleIndex(0);
    EXPECT_GT(ScaleEvents(), 0u);
    DriveTo(-60);
    DriveTo(30);     // through it, not clear of it yet
    ASSERT_TRUE(AtVehicle());
    EXPECT_TRUE(SettlesAt(7));
    EXPECT_EQ(ScaleEvents(), 0u);
    DriveTo(100);    // clear of it: back on the road
    EXPECT_TRUE(SettlesAt(12)) << ISP_VIEW_GetScaleIndex(0);
}

TEST_F(AutoZoom, TheSwitchOffKeepsTheScale) {
    ViewProp_Record(0)->saved.autoZoom = 0;
    DriveTo(-140);
    ASSERT_EQ(ISP_VIEW_ResetToCarPosition(0, 0), 0);
    ASSERT_TRUE(AtVehicle());
    EXPECT_TRUE(SettlesAt(4));
    EXPECT_EQ(ScaleEvents(), 0u);
}

// What the engine reports by itself, read straight from its status.
TEST_F(AutoZoom, TheEngineReportsRoadKindAndCrossings) {
    ViewProp_Record(0)->saved.autoZoom = 0;   // the proxy leaves the scale alone
    auto bitsAfter = [&](double metres, uint16_t heading) {
        DriveTo(metres, heading);
        uint32_t bits = 0;
        ViewStatus st{};
        for (int i = 0; i < 40 && !(bits & 0x1C2000); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ISP_VIEW_SemaLock();
            if (IS_View_GetStatus(1, &st) == 0) bits |= st.bits;
            ISP_VIEW_SemaUnlock();
        }
        return std::make_pair(bits & 0x1C2000, (uint32_t)st.roadKind);
    };
    DriveTo(-640);
    ASSERT_EQ(ISP_VIEW_ResetToCarPosition(0, 0), 0);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x2000, 2}, {0x40000, 2}, {0x80000, 2}, {0x100000, 2}};
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    seen.push_back(bitsAfter(-640, 90));   // the road the vehicle is on
    seen.push_back(bitsAfter(-140, 90));   // a crossing 140 m ahead
    seen.push_back(bitsAfter(100, 90));    // clear of it again
    seen.push_back(bitsAfter(20, 270));    // turned round, right at it
    EXPECT_EQ(seen, expected);
}

}  // namespace
