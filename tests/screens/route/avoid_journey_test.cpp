// Roads of the course avoided and the avoidance cancelled again, on the real route
// engine: two roads marked on the road list (one, then one of the course around it),
// the recalculated course using neither;
// the avoided-roads list showing both, and cancelling them bringing the first course back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_AvoidedRoads.h"
#include "Cell/Navi/Cell_RouteRoadList.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/UserAsisit.h"
#include "platform/edbs/EDBS.h"
#include "tests/screens/route/RouteScreens.h"

namespace routescreens {
namespace {

struct Range {
    int32_t first, last;   // one up, as the rows give them
    std::string name;
};

// Whether any road of the list is made of a link of the range.
bool Uses(const std::vector<RGP_RoadListRow>& roads, Range range) {
    for (const RGP_RoadListRow& r : roads)
        for (const auto& pair : r.pairs) {
            if (pair[0] == 0) break;
            if (pair[0] <= range.last && range.first <= pair[1]) return true;
        }
    return false;
}

class AvoidedRoads : public RouteScreens {
protected:
    AvoidedRoads() { standIns_ = {2, 3, 53}; }
    Cell_AvoidedRoads& avoided() { return *static_cast<Cell_AvoidedRoads*>(Top()); }
    // The roads the route edit avoids, as a new edit reads them.
    std::vector<DEDestInfoRec> Avoided() {
        DEDestInfoRec entries[5];
        uint32_t n = 0;
        Route().LoadRoutePoints(1, nullptr);
        if (Route().GetDestInfoList(&n, entries, 5) != 0) n = 0;
        Route().CancelEdit();
        return std::vector<DEDestInfoRec>(entries, entries + n);
    }
    // A road between the first and the last marked on the road list and the route
    // calculated around it (and around those avoided before); its link range.
    void AvoidOneRoad(std::vector<Range>* ranges) {
        ASSERT_TRUE(OpenCell(57));
        auto& list = *static_cast<Cell_RouteRoadList*>(Top());
        // Not the road of the start nor the one the destination lies on.
        const int32_t last = static_cast<int32_t>(ServiceRoads().size()) - 1;
        int32_t row = -1;
        for (int32_t i = 1; i < RRL_PAGE_ROWS && i < last && row < 0; ++i)
            if (Visible(RRL_AVOID_0 + i) && Pressable(RRL_AVOID_0 + i)) row = i;
        ASSERT_GE(row, 0) << "the course has no road to avoid";
        ASSERT_TRUE(Tap(RRL_AVOID_0 + row));
        const DEDestInfoRec& r = list.GetAvoidRecord(0);
        ranges->push_back({static_cast<int32_t>(r.start), static_cast<int32_t>(r.end), r.name});
        const size_t from = ModelEventCount();
        ASSERT_TRUE(Tap(RRL_CONFIRM));
        EXPECT_EQ(TopCell(), 53);
        ASSERT_TRUE(GuideResult(from));
    }
    // The first course's middle road avoided, then the middle road of the course around it.
    void AvoidTwoRoads(std::vector<Range>* ranges, std::vector<std::vector<RGP_RoadListRow>>* courses = nullptr) {
        for (int k = 0; k < 2; ++k) {
            if (courses) courses->push_back(ServiceRoads());
            AvoidOneRoad(ranges);
            if (HasFatalFailure()) return;
        }
    }
};

TEST_P(AvoidedRoads, TwoRoadsAvoidedAreLeftOutAndCancellingThemBringsTheFirstCourseBack) {
    ASSERT_TRUE(GuideTrip());
    const std::vector<RGP_RoadListRow> first = ServiceRoads();
    std::vector<Range> ranges;
    std::vector<std::vector<RGP_RoadListRow>> courses;
    AvoidTwoRoads(&ranges, &courses);
    ASSERT_EQ(ranges.size(), 2u);
    // Each road was on the course when it was marked; the last course uses neither.
    EXPECT_TRUE(Uses(courses[0], ranges[0]));
    EXPECT_TRUE(Uses(courses[1], ranges[1]));
    const std::vector<RGP_RoadListRow> around = ServiceRoads();
    ASSERT_FALSE(around.empty());
    for (const Range& r : ranges) EXPECT_FALSE(Uses(around, r)) << r.first << ".." << r.last;
    EXPECT_NE(Names(around), Names(first));

    // The road list counts them as avoided; their list shows both, every one kept.
    ASSERT_TRUE(OpenCell(57));
    EXPECT_EQ(static_cast<Cell_RouteRoadList*>(Top())->GetAvoidedCount(), 2);
    ASSERT_TRUE(OpenCell(58));
    EXPECT_EQ(avoided().GetEntryCount(), 2);
    EXPECT_EQ(avoided().GetRetainedCount(), 2);
    EXPECT_FALSE(Pressable(AR_CONFIRM));
    EXPECT_TRUE(Pressable(AR_CLEAR_ALL));
    for (int32_t i = 0; i < AR_ROWS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Pressable(AR_ROW_0 + i), i < 2);
        EXPECT_EQ(Pressable(AR_TOGGLE_0 + i), i < 2);
        EXPECT_EQ(Icon(AR_TOGGLE_0 + i), 129);
    }
    // The one marked last comes first.
    EXPECT_EQ(Text1(AR_ROW_0), ranges[1].name);
    EXPECT_EQ(Text1(AR_ROW_0 + 1), ranges[0].name);
    EXPECT_EQ(Text(AR_PAGE), "1");
    EXPECT_EQ(Text(AR_PAGES), "1");
    EXPECT_FALSE(Pressable(AR_NEXT_PAGE));

    // One cancelled, then kept again: nothing to confirm.
    ASSERT_TRUE(Tap(AR_TOGGLE_0 + 1));
    EXPECT_EQ(Icon(AR_TOGGLE_0 + 1), 128);
    EXPECT_TRUE(Pressable(AR_CONFIRM));
    ASSERT_TRUE(Tap(AR_TOGGLE_0 + 1));
    EXPECT_FALSE(Pressable(AR_CONFIRM));

    // All cancelled and confirmed: the first course again, and nothing avoided.
    ASSERT_TRUE(Tap(AR_CLEAR_ALL));
    EXPECT_FALSE(Pressable(AR_CLEAR_ALL));
    EXPECT_EQ(Icon(AR_TOGGLE_0), 128);
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(AR_CONFIRM));
    EXPECT_EQ(TopCell(), 53);
    ASSERT_TRUE(GuideResult(from));
    EXPECT_EQ(Names(ServiceRoads()), Names(first));
    EXPECT_EQ(Avoided().size(), 0u);
}

TEST_P(AvoidedRoads, OneCancelledKeepsTheOtherAvoidedAndARoadIsShownOnTheMap) {
    ASSERT_TRUE(GuideTrip());
    std::vector<Range> ranges;
    AvoidTwoRoads(&ranges);
    ASSERT_TRUE(OpenCell(58));
    const std::vector<DEDestInfoRec> entries = Avoided();
    ASSERT_EQ(entries.size(), 2u);
    // The road shown on the map: its name and position, browse mode 13.
    ASSERT_TRUE(Tap(AR_ROW_0 + 1));
    EXPECT_EQ(TopCell(), 3);
    UILib_View& view = UILib_View::Instance();
    EXPECT_EQ(view.GetBrowseMode(), 13);
    EXPECT_EQ(view.GetBrowseItem().x, static_cast<int32_t>(entries[1].valueB));
    EXPECT_STREQ(view.GetBrowseItem().name.c_str(), entries[1].name);

    ASSERT_TRUE(OpenCell(58));
    ASSERT_TRUE(Tap(AR_TOGGLE_0));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(AR_CONFIRM));
    ASSERT_TRUE(GuideResult(from));
    // The first one marked stays avoided.
    const std::vector<DEDestInfoRec> kept = Avoided();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, ranges[0].name);
    EXPECT_FALSE(Uses(ServiceRoads(), ranges[0]));
}

TEST_P(AvoidedRoads, WhileTheSimulatorLoopsNoAvoidanceCanBeCancelled) {
    ASSERT_TRUE(GuideTrip());
    std::vector<Range> ranges;
    AvoidTwoRoads(&ranges);
    ASSERT_TRUE(StartSimulator(1));   // the map reads a running drive as the simulator's loop
    ASSERT_TRUE(OpenCell(58));
    for (int32_t i = 0; i < AR_ROWS; ++i) EXPECT_FALSE(Pressable(AR_TOGGLE_0 + i)) << i;
    EXPECT_TRUE(Pressable(AR_ROW_0));
}

INSTANTIATE_TEST_SUITE_P(BothSkins, AvoidedRoads, ::testing::Values(0, 1), SkinName);

}  // namespace
}  // namespace routescreens
