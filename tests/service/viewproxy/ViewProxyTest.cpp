// The view proxy over the map-view engine: notifications, zoom steps, day and night,
// following, centring, fitting, scrolling and dragging.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "platform/gfx/GFX.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

std::mutex g_eventsLock;
std::vector<uint32_t> g_events;

int CatchModel(uint32_t id) {
    std::lock_guard<std::mutex> g(g_eventsLock);
    g_events.push_back(id);
    return 0;
}

class ViewProxyTest : public ViewTestHome {
protected:
    void SetUp() override {
        ViewTestHome::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartViewService(CatchModel));
        surface_ = GFX_CreateSurface(0, 0, 320, 240, 0);
        ASSERT_EQ(ISP_VIEW_CreateView(0, surface_), 0);
        Events();
    }
    void TearDown() override {
        StopViewService();
        GFX_DestroySurface(surface_);
        ViewTestHome::TearDown();
    }
    static std::vector<uint32_t> Events() {
        std::lock_guard<std::mutex> g(g_eventsLock);
        std::vector<uint32_t> out;
        out.swap(g_events);
        return out;
    }
    GFX_Surface* surface_ = nullptr;
};

struct NotifyCase {
    uint32_t bits;
    uint16_t kind;
    bool highlight;
    uint8_t lastReason;
    uint32_t engineMoving;
    std::vector<uint32_t> events;
};

TEST_F(ViewProxyTest, NotificationTableGivesModelEventsInOrder) {
    const NotifyCase cases[] = {
        {0x40 | 0x4000, 7, false, 7, 0, {345, 346}},
        {0x100 | 0x1000 | 0x10000, 7, false, 7, 0, {338, 339, 350}},
        {0x200, 7, false, 7, 0, {341}},
        {0x20000, 7, false, 7, 0, {335}},
        {0x800 | 0x20000, 7, false, 7, 0, {}},             // zoom state 0: no 342 and no 335
        {0x20, 3, false, 3, 0, {334}},                     // moving started
        {0x0, 4, true, 4, 1, {334, 336}},                  // stopped with a highlight
        {0x0, 13, true, 13, 1, {336}},                     // right after a route-scroll stop
        {0x400 | 0x20, 12, true, 12, 1, {334, 336}},       // highlight and a route point
        {0x40 | 0x100 | 0x200 | 0x1000 | 0x4000 | 0x10000, 7, false, 7, 0, {345, 338, 339, 341, 350, 346}},
    };
    for (const NotifyCase& c : cases) {
        ViewRecord* r = ISP_VIEW_FindRecord(0);
        r->lastReason = c.lastReason;
        r->engineMoving = c.engineMoving;
        r->state = c.highlight ? (r->state | VIEW_ST_HIGHLIGHT) : (r->state & ~VIEW_ST_HIGHLIGHT);
        ASSERT_EQ(IS_View_Test_InjectStatus(1, c.bits, c.kind, 1234, 9, 0, 0), 0);
        ISP_VIEW_HandleNotify(1);
        EXPECT_EQ(Events(), c.events) << std::hex << c.bits;
    }
    EXPECT_EQ(ISP_VIEW_FindRecord(0)->highlightId, 9);
    ISP_VIEW_HandleNotify(2);   // view 1 not created: dropped
    EXPECT_TRUE(Events().empty());
}

TEST_F(ViewProxyTest, FreeZoomStepsEndAtTheTarget) {
    ViewRecord* r = ISP_VIEW_FindRecord(0);
    ASSERT_EQ(ISP_VIEW_ScaleJumpTo(r, 4, 1), 0);
    ASSERT_EQ(IS_View_Test_WaitDrawn(1, 5000), 0);
    // Each step's frame is counted from before the call that asks for it: on a busy machine
    // the view can draw it before this thread looks again.
    uint32_t frames = IS_View_Test_GetFrames(1);
    ASSERT_EQ(ISP_VIEW_ScaleStepTo(r, 9), 0);
    EXPECT_EQ(r->zoomState, 1);
    size_t steps = 1;
    for (int guard = 0; guard < 50 && r->zoomState != 0; ++guard) {
        ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
        frames = IS_View_Test_GetFrames(1);
        ISP_VIEW_SemaLock();
        ISP_VIEW_HandleNotify(1);   // the 0x800 the frame at the new scale reported
        ISP_VIEW_SemaUnlock();
        ++steps;
    }
    EXPECT_EQ(r->zoomState, 0);
    EXPECT_EQ(ISP_VIEW_GetScaleIndex(0), 9);
    std::vector<uint32_t> ev = Events();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), 342u), 5);   // 5, 6, 7, 8, 9
    // Toward the current index: nothing; during an interface zoom: refused.
    EXPECT_EQ(ISP_VIEW_ScaleStepTo(r, 9), 0);
    ISP_VIEW_ZoomAnimStart(0, 1);
    EXPECT_EQ(ISP_VIEW_ScaleStepTo(r, 4), -1);
    ISP_VIEW_ZoomAnimStop(0);
    (void)steps;
}

TEST_F(ViewProxyTest, DayNightDecisionTable) {
    struct Case {
        uint8_t day, night, hour, minute, code;
    } cases[] = {{6, 18, 5, 59, 3}, {6, 18, 6, 0, 1}, {6, 18, 17, 59, 1}, {6, 18, 18, 0, 3},
                 {18, 6, 12, 0, 3}, {18, 6, 20, 0, 3}, {18, 6, 3, 0, 3}};
    for (const Case& c : cases) {
        const uint8_t day[3] = {c.day, 0, 0}, night[3] = {c.night, 0, 0};
        ASSERT_EQ(ISP_VIEW_SetAutoDayNight(0, 1), 0);
        ASSERT_EQ(ISP_VIEW_SetDayNightTimes(0, day, night), 0);
        VKL_Fenrik_Time t{2026, 5, 1, 5, c.hour, c.minute, 30};
        VKL_Test_SetLocalTime(&t);
        uint8_t scheme = 0, code = 0;
        int32_t changed = 0;
        ASSERT_EQ(ISP_VIEW_DecideDayNight(0, &scheme, &code, &changed), 0);
        EXPECT_EQ(code, c.code) << int(c.day) << "-" << int(c.night) << " " << int(c.hour) << ":" << int(c.minute);
        // The automatic check puts the decided code into the palette.
        ISP_VIEW_CheckAutoDayNight();
        uint32_t mode = 9;
        ISP_VIEW_SetAutoDayNight(0, 0);
        ISP_VIEW_GetDayNightMode(0, &mode);
        EXPECT_EQ(mode, c.code == 1 ? 1u : 2u);
    }
    VKL_Test_SetLocalTime(nullptr);
}

TEST_F(ViewProxyTest, FollowCentreFitScrollAndDragSetTheStateBits) {
    ViewRecord* r = ISP_VIEW_FindRecord(0);
    ASSERT_EQ(ISP_VIEW_FollowVehicle(0, 0), 0);
    EXPECT_EQ(r->state & (VIEW_ST_FOLLOWING | VIEW_ST_POINT), VIEW_ST_FOLLOWING);
    EXPECT_EQ(r->lastReason, 1);
    // Centring needs map data at the point: none in this test home, nothing changes.
    const IS_ViewPoint p{116 * 9216000, 40 * 9216000};
    EXPECT_EQ(ISP_VIEW_SetCenterPoint(0, &p), 0);
    EXPECT_EQ(r->state & VIEW_ST_FOLLOWING, VIEW_ST_FOLLOWING);
    const IS_ViewPoint zero{0, 5};
    EXPECT_EQ(ISP_VIEW_SetCenterPoint(0, &zero), -1);
    // Fit: point mode, a course scale between the limits, reason 23 with the midpoint.
    const IS_ViewPoint a{p.x, p.y}, b{p.x + 92160, p.y + 46080};
    const uint16_t rect[4] = {0, 0, 320, 240};
    ASSERT_EQ(ISP_VIEW_FitRect(0, &a, &b, rect, 2, 30), 0);
    EXPECT_EQ(r->state & (VIEW_ST_FOLLOWING | VIEW_ST_POINT), VIEW_ST_POINT);
    EXPECT_EQ(r->lastReason, 23);
    const int32_t fitted = ISP_VIEW_GetScaleIndex(0);
    EXPECT_GE(fitted, 2);
    EXPECT_LE(fitted, 30);
    IS_ViewPoint centre{};
    ASSERT_EQ(ISP_VIEW_GetCenter(0, &centre), 0);
    EXPECT_EQ(centre.x, p.x + 46080);
    EXPECT_EQ(centre.y, p.y + 23040);
    ASSERT_EQ(ISP_VIEW_FitRect(0, &zero, &b, rect, 2, 30), -1);
    // Scroll: moving, reason 3 (10 in 3D); stop: reason 4, no longer moving.
    const IS_ViewPoint offset{30, -40};
    ASSERT_EQ(ISP_VIEW_ScrollStart(0, &offset, 2, 0), 0);
    EXPECT_TRUE(r->state & VIEW_ST_MOVING);
    EXPECT_EQ(r->lastReason, 3);
    EXPECT_EQ(r->scroll.directionOrKind, VKL_Fenrik_VectorDirection(30, -40));
    ASSERT_EQ(ISP_VIEW_ScrollStop(0), 0);
    EXPECT_FALSE(r->state & VIEW_ST_MOVING);
    EXPECT_EQ(r->lastReason, 4);
    r->lastReason = 0;
    ASSERT_EQ(ISP_VIEW_ScrollStop(0), 0);   // not moving: no request
    EXPECT_EQ(r->lastReason, 0);
    // Drag: the map point under the finger follows it.
    IS_ViewPoint before{};
    ISP_VIEW_GetCenter(0, &before);
    ASSERT_EQ(ISP_VIEW_DragStart(0, 160, 120), 0);
    EXPECT_TRUE(r->state & VIEW_ST_MOVING);
    ASSERT_EQ(ISP_VIEW_DragMove(0, 200, 120), 0);
    ASSERT_EQ(ISP_VIEW_DragEnd(0), 0);
    IS_ViewPoint after{};
    ISP_VIEW_GetCenter(0, &after);
    EXPECT_LT(after.x, before.x);   // dragged east: the centre moved west
    ASSERT_EQ(ISP_VIEW_FollowVehicle(0, 0), 0);
    EXPECT_FALSE(r->state & VIEW_ST_MOVING);
}

TEST_F(ViewProxyTest, CreateAndDeleteRefusals) {
    EXPECT_EQ(ISP_VIEW_CreateView(1, surface_), -1);   // the surface is view 0's
    EXPECT_EQ(ISP_VIEW_CreateView(0, surface_), -1);   // twice
    EXPECT_EQ(ISP_VIEW_CreateView(5, surface_), -1);
    EXPECT_EQ(ISP_VIEW_DeleteView(1), -1);             // never created
    EXPECT_EQ(ISP_VIEW_FindRecord(1)->surface, nullptr);
    EXPECT_EQ(ISP_VIEW_SetScaleIndex(0, 99, 0), -1);
    int32_t mx, my;
    EXPECT_EQ(ISP_VIEW_ScreenToMap(2, 1, 1, &mx, &my), -1);
    EXPECT_EQ(ISP_VIEW_DeleteView(0), 0);
    EXPECT_EQ(ISP_VIEW_CreateView(0, surface_), 0);
}

}  // namespace
