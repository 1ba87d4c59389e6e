// The driver's stories on the whole service layer with the real engines: asking for routes
// and being guided, a simulated drive to the destination, leaving the route, switching the
// device off and on again, and what the exit leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Reroute.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/engines/RC.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"
#include "tests/support/DriverStoryEnv.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

enum : uint32_t {
    kDriveEnded = 265,     // the simulated drive reached the end of its course
    kDriveStopped = 266,   // the simulator stopped, the guided course is back
    kGuideUpdate = 277,
};

const char* const kServiceAllocators[] = {"MODULE_ID_SF_SYS", "MODULE_ID_SF_TG", "MODULE_ID_SF_IS_VIEW"};

bool SamePlace(const CoursePoint& p, Spot s) { return p.kind != 0 && p.x == s.x && p.y == s.y; }

// The destination of a course: the last point present.
const CoursePoint* Destination(const CoursePointList& list) {
    for (int k = EDBS_COURSE_POINTS - 1; k > 0; --k)
        if (list.points[k].kind) return &list.points[k];
    return nullptr;
}

using RouteRequest = DriverStory;
using SimulatedDrive = DriverStory;
using OffRoute = DriverStory;
using Restart = DriverStory;
using ProgramExit = DriverStory;

// The driver enters home and office, asks for routes, picks the second of the four
// alternatives and starts guidance on it.
TEST_F(RouteRequest, FourAlternativesArriveAndTheChosenOneIsGuided) {
    Boot();
    PlanTrip(kHome, kOffice);
    const CourseID edited = Current();
    ASSERT_NE(edited, EDBA_INVALID_COURSEID);
    const CoursePointList plan = Points(edited);
    EXPECT_TRUE(SamePlace(plan.points[0], kHome));
    ASSERT_NE(Destination(plan), nullptr);
    EXPECT_TRUE(SamePlace(*Destination(plan), kOffice));

    // The request returns at once, while the engine still works on it.
    RC_Test_HoldCalculations(1);
    const size_t from = EventCount();
    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    const CourseID calculating = Temporary();
    EXPECT_NE(calculating, EDBA_INVALID_COURSEID);
    EXPECT_EQ(CalcStatus(calculating), 1);
    // Only the calculation's own events count: the vehicle's and the view's go on meanwhile.
    const auto calculationEvents = [&] {
        const std::vector<uint32_t> all = Events();
        return std::count_if(all.begin() + from, all.end(), [](uint32_t e) {
            return e == ME_SF_CALC_RESULT || e == ME_SF_USER_CALC_OK || e == ME_SF_USER_CALC_FAILED;
        });
    };
    EXPECT_EQ(calculationEvents(), 0);
    RC_Test_HoldCalculations(0);

    const int ok = WaitEvent(ME_SF_USER_CALC_OK, from);
    const int result = WaitEvent(ME_SF_CALC_RESULT, from);
    ASSERT_GE(ok, 0) << "no success event";
    ASSERT_GE(result, 0) << "no result event";
    EXPECT_LT(ok, result);
    const std::vector<uint32_t> events = Events();
    EXPECT_EQ(std::count(events.begin() + from, events.end(), uint32_t(ME_SF_USER_CALC_FAILED)), 0);

    // Four alternatives, one per course type, each calculated.
    CourseID alternatives[4] = {-1, -1, -1, -1};
    ASSERT_EQ(RCP_GetMultiRouteCourseIDs(alternatives), 0);
    std::set<CourseID> distinct;
    for (uint32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        EXPECT_NE(alternatives[type], EDBA_INVALID_COURSEID);
        EXPECT_TRUE(Stored(alternatives[type]));
        EXPECT_EQ(CalcStatus(alternatives[type]), 2);
        CourseID found = EDBA_INVALID_COURSEID;
        EXPECT_EQ(PIF_GetCourseIDOfCalcType_Inner(type, &found), 0);
        EXPECT_EQ(found, alternatives[type]);
        distinct.insert(alternatives[type]);
    }
    EXPECT_EQ(distinct.size(), 4u);

    // The driver looks at alternative 1, then keeps it.
    ASSERT_EQ(PIF_SelectMultiRoute(1), 0);
    EXPECT_EQ(Current(), alternatives[1]);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(Stored(edited)) << "the route before the calculation stays behind";
    CourseID shown = EDBA_INVALID_COURSEID;
    EXPECT_EQ(SF_SAVE_GetShownCourseID(&shown), 0);
    EXPECT_EQ(shown, alternatives[1]);

    ASSERT_EQ(PIF_SelectCourseID_Inner(1, 1), 0);
    EXPECT_EQ(Current(), alternatives[1]);
    EXPECT_EQ(CalcType(alternatives[1]), uint32_t(PIF_CALC_TYPE_REGULAR));
    for (uint32_t type : {0u, 2u, 3u}) EXPECT_FALSE(Stored(alternatives[type])) << "alternative " << type;

    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    EXPECT_EQ(GuideStatus(), 1u);
    EXPECT_EQ(Guided(), alternatives[1]);
    uint32_t active = 0;
    EXPECT_EQ(SF_SAVE_IsRouteActive(&active), 0);
    EXPECT_EQ(active, 1u);
    // The guidance engine itself follows that course.
    uint32_t total = 0, remaining = 0, points = 0;
    EXPECT_EQ(UG_GetCourseData(alternatives[1], &total, &remaining, &points), 0);
    EXPECT_GT(total, 1000u);
    EXPECT_EQ(points, 1u);
    EXPECT_EQ(UG_Test_IsThreadRunning(), 1);
}

// The driver tries the route in the simulator: the vehicle drives along it, the distance
// left shrinks, the destination is reached, and the real route is guided again.
TEST_F(SimulatedDrive, DrivesAlongTheRouteArrivesAndTheRouteIsGuidedAgain) {
    Boot();
    Spot before{};
    ASSERT_TRUE(Position(&before));
    const CourseID course = PlanAndGuide(0);
    ASSERT_NE(course, EDBA_INVALID_COURSEID);
    ASSERT_EQ(Guided(), course);

    MM_Test_SetClockScale(0);   // the test moves the clock
    const size_t from = EventCount();
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    ASSERT_EQ(PIF_SetDSSpeed(6), 0);
    const CourseID drive = Current();
    EXPECT_NE(drive, course) << "the drive runs on a copy";
    EXPECT_EQ(Guided(), drive);
    CourseID saved = EDBA_INVALID_COURSEID;
    EXPECT_EQ(SF_SAVE_GetCourseID(&saved), 0);
    EXPECT_EQ(saved, course);
    uint32_t running = 0;
    EXPECT_EQ(PIF_GetDSRunning(&running), 0);
    EXPECT_EQ(running, 1u);

    ASSERT_TRUE(WaitUntil([] { return Remaining() > 0; })) << "the guidance engine reports no route";
    int64_t left = Remaining();
    Spot last = kHome;
    for (int leg = 0; leg < 3; ++leg) {
        SCOPED_TRACE(leg);
        ASSERT_EQ(MM_Test_Step(20, 5000), 0);   // two seconds of driving
        Spot now{};
        ASSERT_TRUE(Position(&now));
        EXPECT_GT(Metres(now, last), 20.0) << "the vehicle moved";
        EXPECT_LT(MetresFromRoute(drive, now), 5.0) << "and stays on the route";
        EXPECT_TRUE(WaitUntil([&] { return Remaining() >= 0 && Remaining() < left; }))
            << "remaining " << Remaining() << " was " << left;
        left = Remaining();
        last = now;
    }
    EXPECT_GT(MM_Test_GetDriven(), 100.0);

    // The vehicle's division code goes out two decimal digits to a byte, as the search takes it.
    MapDataArea area{};
    ASSERT_EQ(MapData_GetAreaAt(last.x, last.y, &area), 0);
    uint32_t code = 0;
    ASSERT_EQ(UG_GetAreaCode(&code), 0);
    char decimal[16], packed[16];
    std::snprintf(decimal, sizeof decimal, "%06u", area.code);
    std::snprintf(packed, sizeof packed, "%06x", code);
    EXPECT_STREQ(packed, decimal);

    // The rest of the way at fifty times the real speed.
    MM_Test_SetClockScale(50);
    const int arrived = WaitEvent(ME_SF_DEST_ARRIVED, from);
    const int ended = WaitEvent(kDriveEnded, from);
    const int stopped = WaitEvent(kDriveStopped, from);
    ASSERT_GE(arrived, 0) << "no arrival (the stop request overtook the arrival request?)";
    ASSERT_GE(ended, 0) << "the drive did not end";
    ASSERT_GE(stopped, 0) << "the simulator did not stop";
    EXPECT_LT(arrived, stopped);
    EXPECT_LT(ended, stopped);
    EXPECT_GE(WaitEvent(kGuideUpdate, arrived), 0);
    // The simulated vehicle is gone with the drive; without a GPS fix the vehicle is where it
    // was before it, so the real route is not taken for arrived.
    Spot end{};
    EXPECT_TRUE(Position(&end));
    EXPECT_LT(Metres(end, before), 1.0);

    // Back to the real route.
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(Guided(), course);
    EXPECT_EQ(GuideStatus(), 1u);
    EXPECT_FALSE(Stored(drive)) << "the copy is gone";
    EXPECT_EQ(PIF_GetDSRunning(&running), 0);
    EXPECT_EQ(running, 0u);
    uint32_t state = 0, level = 0;
    EXPECT_EQ(PIF_GetDSState(&state), 0);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(PIF_GetDSSpeed(&level), 0);
    EXPECT_EQ(level, 1u);
    uint32_t total = 0, remaining = 0, points = 0;
    EXPECT_EQ(UG_GetCourseData(course, &total, &remaining, &points), 0);
    EXPECT_EQ(points, 1u) << "the destination is still ahead on the real route";
}

// While guided, the driver takes another road: the route is calculated again from there
// while guidance goes on, and the main map keeps the new route.
TEST_F(OffRoute, LeavingTheRouteReroutesWhileGuidingAndTheNewRouteIsKept) {
    Boot();
    const CourseID course = PlanAndGuide(0);
    ASSERT_NE(course, EDBA_INVALID_COURSEID);

    // At home, on the route.
    ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(kHome.x, kHome.y, 0, 0, MM_QUALITY_3D), 5000), 0);

    Spot elsewhere{};
    ASSERT_TRUE(SpotAwayFromRoute(course, 200.0, &elsewhere));
    const size_t from = EventCount();
    // The GPS goes on reporting the vehicle on that other road.
    const bool noticed = WaitUntil([&] {
        MM_Test_WaitFix(MM_Test_FeedFix(elsewhere.x, elsewhere.y, 0, 0, MM_QUALITY_3D), 2000);
        const std::vector<uint32_t> events = Events();
        return std::find(events.begin() + from, events.end(), uint32_t(ME_SF_AUTO_REROUTE)) != events.end();
    });
    ASSERT_TRUE(noticed) << "no reroute announcement";
    EXPECT_EQ(GuideStatus(), 1u) << "guidance goes on";
    EXPECT_EQ(Guided(), course);

    ASSERT_GE(WaitEvent(ME_SF_AUTO_ROUTE_DONE, from), 0) << "no new route";
    const CourseID rerouted = Temporary();
    ASSERT_NE(rerouted, EDBA_INVALID_COURSEID);
    EXPECT_NE(rerouted, course);
    const uint32_t type = CalcType(rerouted);
    EXPECT_TRUE(type == 4 || type == 5) << type;
    EXPECT_EQ(CalcStatus(rerouted), 2);
    EXPECT_EQ(Current(), course) << "until the map screen keeps it";
    EXPECT_EQ(Guided(), course);
    const std::vector<uint32_t> events = Events();
    EXPECT_EQ(std::count(events.begin() + from, events.end(), uint32_t(ME_SF_CALC_RESULT)), 0);

    // The main map keeps the new route; guidance follows it.
    ASSERT_EQ(PIF_SelectCourse_Inner(2), 0);
    EXPECT_EQ(Current(), rerouted);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(Stored(course));
    EXPECT_EQ(GuideStatus(), 1u);
    EXPECT_EQ(Guided(), rerouted);
    uint32_t total = 0, remaining = 0, points = 0;
    EXPECT_EQ(UG_GetCourseData(rerouted, &total, &remaining, &points), 0);
    const CoursePointList now = Points(rerouted);
    ASSERT_NE(Destination(now), nullptr);
    EXPECT_TRUE(SamePlace(*Destination(now), kOffice));
    EXPECT_LT(MetresFromRoute(rerouted, elsewhere), 60.0) << "the new route starts where the vehicle is";
}

// The driver switches off while guided and on again: the route is there and is calculated
// again, ready to be guided.
TEST_F(Restart, TheGuidedRouteIsRestoredAfterARestart) {
    Boot();
    const CourseID course = PlanAndGuide(0);
    ASSERT_NE(course, EDBA_INVALID_COURSEID);
    Exit();

    Boot();
    const CourseID restored = Current();
    ASSERT_NE(restored, EDBA_INVALID_COURSEID) << "no route after the restart";
    const CoursePointList before = Points(restored);
    EXPECT_TRUE(SamePlace(before.points[0], kHome));
    ASSERT_NE(Destination(before), nullptr);
    EXPECT_TRUE(SamePlace(*Destination(before), kOffice));
    EXPECT_EQ(GuideStatus(), 0u);

    EXPECT_EQ(PIF_RestoreCalculate(PIF_CALC_TYPE_RESTORE), 1) << "worth continuing";
    const size_t from = EventCount();
    ASSERT_EQ(PIF_PostRestoreCalculate(), 0);
    ASSERT_GE(WaitEvent(ME_SF_RESTORE_DONE, from), 0) << "no restore announcement";
    const CourseID now = Current();
    ASSERT_NE(now, EDBA_INVALID_COURSEID);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_EQ(CalcStatus(now), 2);
    const CoursePointList after = Points(now);
    ASSERT_NE(Destination(after), nullptr);
    EXPECT_TRUE(SamePlace(*Destination(after), kOffice));
    if (now != restored) {
        EXPECT_FALSE(Stored(restored));
    }

    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    EXPECT_EQ(Guided(), now);
    uint32_t total = 0, remaining = 0, points = 0;
    EXPECT_EQ(UG_GetCourseData(now, &total, &remaining, &points), 0);
    EXPECT_GT(total, 1000u);
}

// The driver ends the program in the middle of a simulated drive: nothing keeps running
// and nothing stays allocated.
TEST_F(ProgramExit, LeavesNoThreadAndNoAllocatedBytes) {
    const int threads = Threads();
    size_t bytes[3];
    for (int k = 0; k < 3; ++k) bytes[k] = VKL_Allocator_BytesInUse(kServiceAllocators[k]);

    Boot();
    ASSERT_NE(PlanAndGuide(0), EDBA_INVALID_COURSEID);
    MM_Test_SetClockScale(0);
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    ASSERT_EQ(MM_Test_Step(10, 5000), 0);
    EXPECT_GT(Threads(), threads);
    Exit();

    EXPECT_EQ(SF_SysDirector_IsStarted(), 0);
    EXPECT_EQ(VKL_Test_Module_IsRegistered("SF_ProxyThread"), 0);
    EXPECT_EQ(UG_Test_IsThreadRunning(), 0);
    EXPECT_TRUE(WaitUntil([&] { return Threads() == threads; }, 5s))
        << Threads() << " threads, " << threads << " before the boot";
    for (int k = 0; k < 3; ++k) EXPECT_EQ(VKL_Allocator_BytesInUse(kServiceAllocators[k]), bytes[k]) << kServiceAllocators[k];
    EXPECT_EQ(ErrorReport().find("bytes in use"), std::string::npos) << ErrorReport();
    for (int id : {SF_ALLOC_SYS, SF_ALLOC_TG, SF_ALLOC_IS_VIEW}) EXPECT_EQ(SF_Common_GetAllocator(id), nullptr);
}

}  // namespace
}  // namespace e2e
