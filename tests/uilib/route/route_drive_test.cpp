// The main road through the facade on the real service layer and engines: a destination
// across town, the alternatives, the second one guided and driven by the simulator to the
// arrival; and a route saved through the facade that a restart gives back.
#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <algorithm>
#include <cstdlib>

#include "Lib/UILib_SavedRoute.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserData.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/engines/MM.h"
#include "platform/engines/UG.h"
#include "tests/uilib/route/RouteFacadeEnv.h"

namespace routefacade {
namespace {

using e2e::kHome;
using e2e::kOffice;

const uint32_t kArrived = 260;

// What the facade reads agrees with what the engines keep.
// `calculated` is the guided alternative's entry of the calculation (metres, seconds, type, toll).
void ExpectReadsAgree(UILib_Route& route, CourseID guided, const EDBS_ConditionEntry& calculated, bool atStart) {
    RoutePoint dest;
    ASSERT_EQ(route.GetRoutePoint(5, &dest), 0);
    EXPECT_STREQ(dest.name, "Office");
    EXPECT_EQ(dest.x, kOffice.x);
    EXPECT_EQ(dest.y, kOffice.y);
    // The destination counts until the drive's copy of the course marks it passed.
    EXPECT_EQ(route.CountRoutePoints(), dest.passed ? 0 : 1);

    // The whole road list, page by page, ends in the destination row after every road.
    uint32_t total = 0, got = 0;
    RGP_RoadListRow scratch[64];
    ASSERT_EQ(PIF_GetRoadListPage(0, 0, 64, &got, 0, scratch), 0);
    total = got;
    ASSERT_GT(total, 0u);
    uint32_t first = 0, seen = 0, countOut = 0, totalOut = 0;
    RoadListRow rows[7];
    for (;;) {
        ASSERT_EQ(route.GetRoadListPage(first, 0, 7, &countOut, &totalOut, rows), 0);
        EXPECT_EQ(totalOut, total + 1);
        seen += countOut;
        first += countOut;
        if (countOut < 7 || first > total) break;
    }
    EXPECT_EQ(seen, total + 1);
    EXPECT_EQ(rows[(countOut ? countOut : 1) - 1].kind, uint32_t(ROAD_ROW_LAST));
    EXPECT_STREQ(rows[(countOut ? countOut : 1) - 1].name, "Office");

    // Position and length.
    CurrentRoadInfo road{};
    ASSERT_EQ(route.GetCurrentRoadInfo(&road), 0);
    int32_t x = 0, y = 0;
    ASSERT_EQ(MM_GetCurrentPosition(&x, &y), 0);
    EXPECT_EQ(road.x, x);
    EXPECT_EQ(road.y, y);
    uint32_t length = 0, remaining = 0, points = 0;

    // The remaining way to the destination, in metres and seconds: a section is numbered after
    // the slot it ends at, so the destination's is 4 and the course counts five. The section
    // being travelled gives the same through its last link.
    const int32_t sections = route.GetCourseData92();
    ASSERT_EQ(sections, 5);
    uint32_t seconds = 0, metres = 0, lastSeconds = 0, lastMetres = 0;
    // All read one state of the guidance engine, which may still take a late fix of the drive:
    // they are read again while the course's remaining way changes between them.
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t after = 0;
        ASSERT_EQ(UG_GetCourseData(guided, &length, &remaining, &points), 0);
        ASSERT_EQ(route.GetRoutePointGuidance(sections - 1, &seconds, &metres), 0);
        ASSERT_EQ(route.GetLastPointGuidance(&lastSeconds, &lastMetres), 0);
        ASSERT_EQ(UG_GetCourseData(guided, &length, &after, &points), 0);
        if (after == remaining) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(remaining, length);
    EXPECT_NEAR(metres, remaining, 2);
    EXPECT_EQ(lastSeconds, seconds);
    EXPECT_EQ(lastMetres, metres);
    // At the start the whole course as calculated is ahead; later only a part of its time.
    if (atStart) {
        EXPECT_NEAR(metres, calculated.words[0], 30);
        EXPECT_NEAR(seconds, calculated.words[1], 3);
    } else {
        EXPECT_LT(metres, calculated.words[0]);
        EXPECT_LT(seconds, calculated.words[1]);
    }
    EXPECT_GT(seconds, 0u);
}

TEST_F(RouteFacade, ADestinationAcrossTownIsCalculatedGuidedAndDrivenToTheArrival) {
    EXPECT_EQ(Route().GetCourseData92(), 0) << "no course yet";
    const UIPointRec home = Point(kHome, "Home");
    Route().SetStartPoint(&home);
    const UIPointRec office = Point(kOffice, "Office");
    ASSERT_EQ(Route().SetDestination(&office, 0), 1);

    const size_t from = EventCount();
    ASSERT_EQ(Route().MultiRouteCalculate(), 0);
    EXPECT_EQ(Status().UserCalcFlag, 1);
    ASSERT_GE(WaitEvent(ME_SF_CALC_RESULT, from), 0) << "no calculation result";
    CourseID alternatives[4] = {-1, -1, -1, -1};
    ASSERT_EQ(RCP_GetMultiRouteCourseIDs(alternatives), 0);
    for (CourseID c : alternatives) EXPECT_NE(c, EDBA_INVALID_COURSEID);
    RouteConditionRecord conditions{};
    EXPECT_EQ(Route().GetMultiRouteConditions(&conditions), 0);

    // The second alternative, kept and guided.
    ASSERT_EQ(Route().SelectMultiRoute(1), 0);
    ASSERT_EQ(Route().SelectCourseID(1, 1), 0);
    CourseID current = -1, temporary = -1;
    ASSERT_EQ(Route().GetCourseIDPair(&current, &temporary), 0);
    EXPECT_EQ(current, alternatives[1]);
    Status().GuideStarted = 0;
    ASSERT_EQ(Route().StartGuide(0), 0);
    EXPECT_EQ(Status().GuideStarted, 1);
    ASSERT_TRUE(Route().IsGuiding());
    EXPECT_EQ(Guided(), alternatives[1]);
    // Asked again while guiding: nothing happens.
    Status().GuideStarted = 0;
    EXPECT_EQ(Route().StartGuide(0), 0);
    EXPECT_EQ(Status().GuideStarted, 0);
    EXPECT_EQ(Guided(), alternatives[1]);
    ExpectReadsAgree(Route(), Guided(), conditions.entries[1], true);

    // Halfway through a simulated drive.
    MM_Test_SetClockScale(0);
    ASSERT_EQ(Route().StartDrivingSimulator(), 0);
    ASSERT_EQ(Route().SetSimulatorSpeed(6), 0);
    ASSERT_TRUE(WaitUntil([] { return Remaining() > 0; }));
    const int64_t full = Remaining();
    // Small steps, counted by what the simulator drove (the guidance engine follows each fix a
    // little later, and the simulator may take a few ticks to set off): the check must not land
    // after the arrival.
    for (int k = 0; k < 20000 && MM_Test_GetDriven() < full / 2; ++k) ASSERT_EQ(MM_Test_Step(1, 5000), 0);
    // The guidance engine follows the simulator's position a little later: the reads wait until
    // it has caught up with where the (now stopped) simulator is.
    ASSERT_TRUE(WaitUntil([&] {
        const int64_t left = Remaining();
        return left > 0 && std::llabs(full - left - static_cast<int64_t>(MM_Test_GetDriven())) < 50;
    })) << "remaining " << Remaining() << " of " << full << " after " << MM_Test_GetDriven() << " m";
    EXPECT_LE(Remaining(), full / 2 + 200);
    ExpectReadsAgree(Route(), Guided(), conditions.entries[1], false);

    // The rest of the way.
    MM_Test_SetClockScale(50);
    ASSERT_GE(WaitEvent(kArrived, from), 0) << "no arrival";
    EXPECT_TRUE(WaitUntil([] { return UILib_Route::Instance().GetGuideRecordWord1() == 5; }))
        << "the arrival is recorded at the destination";
}

TEST_F(RouteFacade, ASavedRouteIsListedAndLoadsBackIntoTheSameSlotsAfterARestart) {
    const UIPointRec home = Point(kHome, "Home");
    Route().SetStartPoint(&home);
    const UIPointRec office = Point(kOffice, "Office", 0x40, 0x3380);
    ASSERT_EQ(Route().SetDestination(&office, 0), 1);
    const UIPointRec via = Point(East(kHome, 700), "Via", 1);
    ASSERT_EQ(Route().InsertWaypoint(&via, 0), 1);
    Route().LoadRoutePoints(1, nullptr);
    RoutePoint before[6];
    for (int32_t i = 0; i < 6; ++i) Route().GetCachedPoint(i, &before[i]);
    Route().CancelEdit();

    UIString name("Commute");
    ASSERT_EQ(Route().SaveAsSavedRoute(name), 0);
    EXPECT_TRUE(name.empty()) << "the name is given up";

    PowerCycle();

    uint32_t count = 0;
    ASSERT_EQ(PIF_SavedRoute_GetCount(&count), 0);
    ASSERT_EQ(count, 1u);
    auto* saved = static_cast<UILib_SavedRoute*>(UILib_SearchMgr::Instance().GetLibrary(23));
    ASSERT_NE(saved, nullptr);
    RouteHistEntry entry{};
    ASSERT_EQ(saved->Get(0, &entry), 0);
    EXPECT_STREQ(entry.name, "Commute");
    EXPECT_EQ(entry.points[5].value20, uint32_t(ROUTE_PLACE_KIND));

    for (int32_t i = 0; i < 6; ++i) Route().ClearRoutePoint(i);
    ASSERT_EQ(Route().LoadSavedRoute(0), 0);
    EXPECT_EQ(Route().GetSavedRouteIndex(), 0);
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        RoutePoint p;
        Route().GetCachedPoint(i, &p);
        EXPECT_EQ(p.kind, before[i].kind);
        EXPECT_EQ(p.slotIndex, uint32_t(i));
        if (!before[i].kind) continue;
        EXPECT_STREQ(p.name, before[i].name);
        EXPECT_EQ(p.x, before[i].x);
        EXPECT_EQ(p.y, before[i].y);
        EXPECT_EQ(p.flags & 0x40, before[i].flags & 0x40);
        EXPECT_EQ(p.flags & 3u, i == 0 ? 0u : i == 5 ? 2u : 1u);
    }
    EXPECT_EQ(Route().LoadSavedRoute(7), -1) << "no such route";
}

}  // namespace
}  // namespace routefacade
