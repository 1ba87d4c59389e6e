// The route browse on the guided course: the whole course, segment by segment, and
// the scroll along it with its stops (the window inactive, the vehicle driving, an
// arrival).
#include <gtest/gtest.h>

#include <cstring>

#include "Cell/Navi/Cell_RouteBrowse.h"
#include "Lib/UILib_Common.h"
#include "tests/screens/route/RouteScreens.h"

namespace routescreens {
namespace {

constexpr e2e::Spot kVia = {1072470336, 367784410};

class RouteBrowse : public RouteScreens {
protected:
    // The trip to the office by way of the crossing where its first road ends.
    void Open() {
        ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
        UIPointRec via;
        std::memset(&via, 0, sizeof via);
        std::strcpy(via.name, "Crossing");
        via.x = via.roadX = kVia.x;
        via.y = via.roadY = kVia.y;
        Route().InsertWaypoint(&via, 0);
        const size_t from = ModelEventCount();
        ASSERT_EQ(Route().MultiRouteCalculate(), 0);
        ASSERT_TRUE(GuideResult(from));
        ASSERT_TRUE(OpenCell(56));
        ASSERT_TRUE(FormShown(RB_FORM));
    }
    Cell_RouteBrowse& browse() { return *static_cast<Cell_RouteBrowse*>(Top()); }
    std::string SegmentText(int32_t point, int32_t before) {
        uint32_t t = 0, d = 0, t0 = 0, d0 = 0;
        Route().GetRoutePointGuidance(point, &t, &d);
        if (before >= 0) Route().GetRoutePointGuidance(before, &t0, &d0);
        UIString a, b;
        return std::string(UILib_Common::FormatDistance(a, 0, d - d0).c_str()) + " | " +
               UILib_Common::FormatDuration(b, t - t0).c_str();
    }
};

TEST_P(RouteBrowse, TheWholeCourseFirstThenItsSegments) {
    Open();
    const uint32_t count = browse().GetPointCount();
    ASSERT_EQ(count, static_cast<uint32_t>(Route().GetCourseData92()));
    EXPECT_EQ(browse().GetMode(), RB_MODE_WHOLE);
    EXPECT_EQ(Multi(RB_SEGMENT)->GetPicture(), 510);
    EXPECT_EQ(Text1(RB_SEGMENT), SegmentText(static_cast<int32_t>(count) - 1, -1));
    EXPECT_FALSE(Pressable(RB_PREV));
    EXPECT_FALSE(Pressable(RB_NEXT));
    EXPECT_EQ(Pressable(RB_MODE), count > 1);
    EXPECT_EQ(Text(RB_DESTINATION), TextOf(96) + "Office");
    EXPECT_EQ(Text(RB_MODE), TextOf(378));
    EXPECT_EQ(Text(RB_SCROLL), TextOf(380));
    ASSERT_GT(count, 1u);

    // Segment by segment: the first one's values are the point's own.
    ASSERT_TRUE(Tap(RB_MODE));
    EXPECT_EQ(browse().GetMode(), RB_MODE_SEGMENT);
    EXPECT_EQ(Text(RB_MODE), TextOf(379));
    const uint32_t first = browse().GetFirstPoint();
    EXPECT_EQ(browse().GetCurrentPoint(), first);
    ASSERT_LT(first + 1, count) << "a course of one segment";
    EXPECT_EQ(Text1(RB_SEGMENT), SegmentText(static_cast<int32_t>(first), -1));
    EXPECT_NE(Multi(RB_SEGMENT)->GetPicture(), -1);
    EXPECT_FALSE(Pressable(RB_PREV));
    EXPECT_EQ(Pressable(RB_NEXT), first != count - 1);
    for (uint32_t p = first + 1; p < count; ++p) {
        ASSERT_TRUE(Tap(RB_NEXT));
        EXPECT_EQ(browse().GetCurrentPoint(), p);
        EXPECT_EQ(Text1(RB_SEGMENT), SegmentText(static_cast<int32_t>(p), static_cast<int32_t>(p) - 1));
        EXPECT_TRUE(Pressable(RB_PREV));
    }
    EXPECT_FALSE(Pressable(RB_NEXT));
    // The segment shown and the scroll started keep the point stepped to (whether it is
    // the first point is what they are told, nothing is assigned).
    EXPECT_EQ(browse().GetCurrentPoint(), count - 1);
    ASSERT_TRUE(Tap(RB_SCROLL));
    EXPECT_EQ(browse().GetMode(), RB_MODE_SCROLL);
    EXPECT_EQ(browse().GetCurrentPoint(), count - 1);
    // The mode toggle stops the scroll and shows the segment again.
    ASSERT_TRUE(Tap(RB_MODE));
    EXPECT_EQ(browse().GetMode(), RB_MODE_SEGMENT);
    EXPECT_FALSE(browse().ScrollRunning());
    EXPECT_EQ(browse().HighlightHidden(), 1);
    // Back to the whole course.
    ASSERT_TRUE(Tap(RB_MODE));
    EXPECT_EQ(browse().GetMode(), RB_MODE_WHOLE);
    EXPECT_EQ(Multi(RB_SEGMENT)->GetPicture(), 510);
}

TEST_P(RouteBrowse, TheScrollPausesWhileTheWindowIsInactive) {
    Open();
    ASSERT_TRUE(Tap(RB_SCROLL));
    EXPECT_EQ(browse().GetMode(), RB_MODE_SCROLL);
    EXPECT_TRUE(browse().ScrollRunning());
    EXPECT_EQ(Text(RB_SCROLL), TextOf(381));
    EXPECT_FALSE(Pressable(RB_PREV));
    EXPECT_FALSE(Pressable(RB_NEXT));
    // The window inactive: paused; active again: on after 500 ms.
    PostUI(0x38006, 0);
    Pump();
    EXPECT_FALSE(browse().ScrollRunning());
    PostUI(0x38006, 1);
    Pump();
    EXPECT_FALSE(browse().ScrollRunning());
    Tick(500);
    EXPECT_TRUE(browse().ScrollRunning());
    // Active again without a paused scroll starts nothing.
    ASSERT_TRUE(Tap(RB_SCROLL));
    EXPECT_FALSE(browse().ScrollRunning());
    EXPECT_EQ(browse().GetMode(), RB_MODE_WHOLE);
    EXPECT_EQ(browse().HighlightHidden(), 1);
    PostUI(0x38006, 1);
    Pump();
    Tick(600);
    EXPECT_FALSE(browse().ScrollRunning());
    // A view-moving notice changes nothing here.
    PostModel(334);
    Pump();
    EXPECT_EQ(TopCell(), 56);
}

TEST_P(RouteBrowse, DrivingWhileTheScrollRunsOrAnArrivalEndsIt) {
    Open();
    // At rest, and moving with the scroll stopped, the browse stays.
    Tick(2000);
    EXPECT_EQ(TopCell(), 56);
    ASSERT_TRUE(Tap(RB_SCROLL));
    Tick(2000);
    EXPECT_EQ(TopCell(), 56);
    ASSERT_TRUE(Tap(RB_SCROLL));
    ASSERT_TRUE(FeedGps(e2e::kHome, 0, 30));
    Tick(2000);
    EXPECT_EQ(TopCell(), 56);
    // Moving with the scroll running: the main map within a second.
    ASSERT_TRUE(Tap(RB_SCROLL));
    Tick(1000);
    EXPECT_EQ(TopCell(), 2);

    ASSERT_TRUE(FeedGps(e2e::kHome));
    ASSERT_TRUE(OpenCell(56));
    PostModel(260);
    Pump();
    EXPECT_EQ(TopCell(), 2);
}

TEST_P(RouteBrowse, TheSpeedCheckRunsAgainWhenTheScreenIsShownAgain) {
    Open();
    EXPECT_NE(browse().SpeedTimerHandle(), 0u);
    // Hidden under another screen and shown again, as the stack does it.
    browse().Hide(0);
    EXPECT_EQ(browse().SpeedTimerHandle(), 0u);
    browse().Show(0);
    ASSERT_NE(browse().SpeedTimerHandle(), 0u);
    ASSERT_TRUE(Tap(RB_SCROLL));
    ASSERT_TRUE(FeedGps(e2e::kHome, 0, 30));
    Tick(1000);
    EXPECT_EQ(TopCell(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, RouteBrowse, ::testing::Values(0, 1), SkinName);

}  // namespace
}  // namespace routescreens
