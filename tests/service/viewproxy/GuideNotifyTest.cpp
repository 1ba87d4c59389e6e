// The notification handler's guide steps on the real map-view engine: the sub-view's bit
// 0x8000 brings a prepared junction picture into the overlays, and the sub-view's drawn
// counter passing the one the overlays noted completes its redraw.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "platform/gfx/GFX.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

std::mutex g_lock;
std::vector<uint32_t> g_events;

int CatchGuideEvents(uint32_t id) {
    std::lock_guard<std::mutex> g(g_lock);
    if (id == 347 || id == 348) g_events.push_back(id);
    return 0;
}

class GuideNotifyTest : public ViewTestHome {
protected:
    void SetUp() override {
        ViewTestHome::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartViewService(CatchGuideEvents));
        main_ = GFX_CreateSurface(0, 0, 320, 240, 0);
        sub_ = GFX_CreateSurface(0, 0, 160, 120, 0);
        ASSERT_EQ(ISP_VIEW_CreateView(0, main_), 0);
        ASSERT_EQ(ISP_VIEW_CreateView(2, sub_), 0);
        GVP_Test_Reset();
        std::lock_guard<std::mutex> g(g_lock);
        g_events.clear();
    }
    void TearDown() override {
        GVP_Test_Reset();
        StopViewService();
        GFX_DestroySurface(main_);
        GFX_DestroySurface(sub_);
        ViewTestHome::TearDown();
    }
    static GVP_PointView Point0() {
        GVP_PointView v;
        std::memset(&v, 0, sizeof v);
        EXPECT_EQ(GVP_GetPoint(0, &v), 0);
        return v;
    }
    static void At(int32_t position) {
        const uint32_t a[2] = {1, 2}, b[2] = {3, 4};
        GVP_OnProgressNotice(7, position, a, b, 0);
    }
    static std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> g(g_lock);
        std::vector<uint32_t> out;
        out.swap(g_events);
        return out;
    }
    GFX_Surface* main_ = nullptr;
    GFX_Surface* sub_ = nullptr;
};

TEST_F(GuideNotifyTest, GuideDataBitAndDrawnCounterCarryThePictureToItsAnnouncement) {
    const uint32_t subEngineView = ISP_VIEW_FindRecord(ISP_VIEW_GetGuideSubView())->engineView;
    ViewRecord* sub = ISP_VIEW_FindRecordByEngineView(subEngineView);
    ASSERT_NE(sub, nullptr);
    // An expressway point 3000 m along the route: prepare range 2000 m, display range 1000 m.
    UG_MVGuideInfo n;
    std::memset(&n, 0, sizeof n);
    n.kind = 1, n.pointId = 7, n.sequenceA = 1, n.flags28 = 0x1, n.routePosition = 3000, n.displayLimit = 2000;
    ASSERT_EQ(UG_NotifyMVGuideInfo(&n), 0);
    for (int32_t at = 1100; at < 1110 && !Point0().dataRequested; ++at) At(at);
    ASSERT_EQ(Point0().dataRequested, 1);
    ASSERT_EQ(Point0().shown, 0);

    // Bit 0x8000 on the sub-view: the ready picture is shown there, its redraw awaited.
    const uint32_t frames = IS_View_Test_GetFrames(subEngineView);
    ISP_VIEW_HandleNotify(subEngineView);
    EXPECT_EQ(Point0().dataReady, 1);
    EXPECT_EQ(Point0().shown, 1);
    EXPECT_EQ(sub->guideRedrawPending, 1);
    ASSERT_EQ(IS_View_Test_WaitFrames(subEngineView, frames, 5000), 0);

    // Frames drawn, but not past the counter the overlays noted: not complete yet.
    const uint32_t noted = sub->guideRedrawCounter;
    sub->guideRedrawCounter = IS_View_Test_GetFrames(subEngineView);
    ISP_VIEW_HandleNotify(subEngineView);
    EXPECT_EQ(Point0().drawn, 0);
    EXPECT_EQ(sub->guideRedrawPending, 1);
    sub->guideRedrawCounter = noted;
    ISP_VIEW_HandleNotify(subEngineView);
    EXPECT_EQ(Point0().drawn, 1);
    EXPECT_EQ(sub->guideRedrawPending, 0);
    EXPECT_EQ(GVP_IsGuidePictureShown(), 1);

    EXPECT_TRUE(Events().empty());
    At(2100);   // 900 m: within the display range
    EXPECT_EQ(Events(), (std::vector<uint32_t>{347}));
}

}  // namespace
