// A unit without any GPS fix still knows where the vehicle is: where it stood when it was
// switched off. A destination set then routes from there, and the main map has a position
// to open on.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/MM.h"
#include "tests/support/DriverStoryEnv.h"

namespace e2e {
namespace {

using NoFix = DriverStory;

const uint32_t kDriveStopped = 266;   // the simulator stopped, the guided course is back

// The driver enters only a destination; the start is left to the unit.
void SetDestination(Spot to) {
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    ASSERT_EQ(PIF_DE_ClearAllPoints(), 0);
    RoutePoint dest;
    std::memset(&dest, 0, sizeof dest);
    dest.kind = 1;
    dest.slotIndex = 5;
    dest.x = dest.roadX = to.x;
    dest.y = dest.roadY = to.y;
    std::strncpy(dest.name, "Office", sizeof dest.name - 1);
    ASSERT_EQ(PIF_DE_AddDestPoint(&dest), 0);
    ASSERT_EQ(PIF_DE_DecideEdit_Locked(0, 0), 0);
}

void ExpectStandingWithoutFix(Spot at) {
    CurrentRoadInfo road{};
    ASSERT_EQ(PIF_GetCurrentRoadInfo(&road), 0);
    EXPECT_EQ(road.x, at.x);
    EXPECT_EQ(road.y, at.y);
    EXPECT_EQ(road.quality, 0u) << "no fix";
    EXPECT_NE(road.roadKind, uint32_t(RMP_ROAD_KIND_NONE)) << "on a road";
    uint32_t state = 9;
    EXPECT_EQ(PIF_GetVehicleState(&state), 0);
    EXPECT_EQ(state, 2u) << "standing on the road";
    int32_t matched[3] = {};
    EXPECT_EQ(PIF_GetMatchedPosition(matched, sizeof matched), 0);
    EXPECT_EQ(matched[0], at.x);
    EXPECT_EQ(matched[2], 0);
}

}  // namespace

TEST_F(NoFix, ADestinationRoutesFromTheLastPositionWhichARestartKeeps) {
    // The first power-up: never driven, yet standing on a road of the map.
    Boot();
    Spot first{};
    ASSERT_TRUE(Position(&first));
    ExpectStandingWithoutFix(first);

    // A drive with the GPS that ends at home; then the unit is switched off.
    uint32_t fix = 0;
    for (int k = 0; k < 3; ++k) fix = MM_Test_FeedFix(kHome.x, kHome.y + 20 * (k - 2), 0, 30, MM_QUALITY_3D);
    ASSERT_EQ(MM_Test_WaitFix(fix, 5000), 0);
    Spot parked{};
    ASSERT_TRUE(Position(&parked));
    EXPECT_LT(Metres(parked, kHome), 5.0);
    Exit();

    // On again, and no fix at all from now on: the vehicle is where it was parked.
    Boot();
    Spot at{};
    ASSERT_TRUE(Position(&at));
    EXPECT_LT(Metres(at, parked), 1.0);
    ExpectStandingWithoutFix(at);

    SetDestination(kOffice);
    const CourseID course = Current();
    ASSERT_NE(course, EDBA_INVALID_COURSEID);
    const CoursePointList points = Points(course);
    EXPECT_EQ(points.points[0].x, at.x) << "the start is the vehicle";
    EXPECT_EQ(points.points[0].y, at.y);
    size_t from = EventCount();
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    ASSERT_GE(WaitEvent(ME_SF_CALC_RESULT, from), 0) << "no route";
    ASSERT_EQ(PIF_SelectCourse_Inner(2), 0);
    const CourseID route = Current();
    EXPECT_EQ(CalcStatus(route), 2);
    EXPECT_LT(MetresFromRoute(route, at), 30.0) << "the route leaves from the vehicle";
    EXPECT_LT(MetresFromRoute(route, kOffice), 30.0);

    // A simulated drive along it and guidance stopped: the vehicle is back where it really
    // is, and a new destination again starts there.
    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    MM_Test_SetClockScale(0);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    ASSERT_EQ(MM_Test_Step(50, 5000), 0);
    Spot driving{};
    ASSERT_TRUE(Position(&driving));
    EXPECT_GT(Metres(driving, at), 20.0);
    from = EventCount();
    ASSERT_EQ(PIF_StopDrivingSimulator(), 0);
    ASSERT_GE(WaitEvent(kDriveStopped, from), 0) << "the simulator did not stop";
    ASSERT_EQ(PIF_StopGuide_Locked(), 0);
    Spot back{};
    ASSERT_TRUE(Position(&back));
    EXPECT_LT(Metres(back, at), 1.0);
    SetDestination(kOffice);
    EXPECT_EQ(Points(Current()).points[0].x, at.x);

    // Switched off after the simulated drive: the real position is what comes back.
    Exit();
    Boot();
    ASSERT_TRUE(Position(&back));
    EXPECT_LT(Metres(back, at), 1.0);
}

}  // namespace e2e
