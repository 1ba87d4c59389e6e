// Guidance at the service level: a route calculated, chosen and guided, arrivals
// along it, a failed engine start, and the guided route after a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/edbs/EDBS.h"
#include "tests/support/GuidanceTestEnv.h"

using namespace guidance_test;

namespace {

const std::vector<TestPoint> kOneDestination = {{0, 1000, 1000}, {2, 9000, 9000}};
const std::vector<TestPoint> kViaAndDestination = {{0, 1000, 1000}, {1, 5000, 5000}, {2, 9000, 9000}};

// "途经地1" and "目的地" in GBK.
const char kViaLabel1[] = "\xcd\xbe\xbe\xad\xb5\xd8" "1";
const char kDestinationLabel[] = "\xc4\xbf\xb5\xc4\xb5\xd8";

CourseID BackupCourse() {
    CoursePointList backup;
    std::memset(&backup, 0, sizeof backup);
    EDBS_GetBackupCourse(&backup);
    return backup.course;
}

CourseID ShownCourse() {
    CourseID course = EDBA_INVALID_COURSEID;
    SF_SAVE_GetShownCourseID(&course);
    return course;
}

uint32_t EngineCalcType(CourseID course) {
    uint32_t type = 99;
    EDBS_GetCalcType(course, &type);
    return type;
}

CourseID StoreCourseOfCondition(uint32_t condition) {
    CourseID course = EDBA_INVALID_COURSEID;
    EXPECT_EQ(EDBS_CreateCourse(&course), EDBS_OK);
    CoursePoint point;
    std::memset(&point, 0, sizeof point);
    point.kind = 1;
    EXPECT_EQ(EDBS_PutCoursePoint(course, 0, &point), EDBS_OK);
    EXPECT_EQ(EDBS_PutCoursePoint(course, 1, &point), EDBS_OK);
    EXPECT_EQ(EDBS_SetCourseCondition(course, condition), EDBS_OK);
    return course;
}

}  // namespace

// The road of a route request: multi-route calculation, the result events, one
// alternative shown and kept, guidance on it, arrival at the destination.
TEST_F(GuidanceTest, RouteRequestFromCalculationToArrival) {
    const CourseID before = MakeCurrentCourse(kOneDestination, true);
    // Courses that are no alternatives: one of another condition, one of the same.
    const CourseID unrelated = StoreCourseOfCondition(3);
    const CourseID sameCondition = StoreCourseOfCondition(1);

    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    const CalcStart start = WaitForCalcStart(1);
    ASSERT_EQ(start.engineType, static_cast<uint32_t>(2));
    FinishCalculation(start, 1);
    EXPECT_EQ(WaitForEvents(2), (std::vector<uint32_t>{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT}));

    CourseID alternatives[TPD_MULTI_ROUTE_COUNT];
    ASSERT_EQ(TPD_GetMultiRouteCourseIDs(alternatives), 0);
    for (CourseID id : alternatives) ASSERT_TRUE(CourseStored(id));
    EXPECT_EQ(Temporary(), alternatives[3]);

    ASSERT_EQ(PIF_SelectMultiRoute(1), 0);
    EXPECT_EQ(Current(), alternatives[1]);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_EQ(ShownCourse(), alternatives[1]);
    EXPECT_FALSE(CourseStored(before));
    // Shown again: the course before the calculation is gone already.
    ASSERT_EQ(PIF_SelectMultiRoute(1), 0);
    EXPECT_EQ(Current(), alternatives[1]);

    ASSERT_EQ(PIF_SelectCourseID_Inner(1, 1), 0);
    EXPECT_EQ(Current(), alternatives[1]);
    EXPECT_EQ(EngineCalcType(alternatives[1]), static_cast<uint32_t>(1));
    EXPECT_FALSE(CourseStored(alternatives[0]));
    EXPECT_FALSE(CourseStored(alternatives[2]));
    EXPECT_FALSE(CourseStored(alternatives[3]));
    EXPECT_TRUE(CourseStored(unrelated));
    EXPECT_TRUE(CourseStored(sameCondition));

    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    EXPECT_EQ(PIF_GetGuideStatus(), 1u);
    CourseID guided = EDBA_INVALID_COURSEID;
    GCP_GetCourseID(&guided);
    EXPECT_EQ(guided, alternatives[1]);
    EXPECT_EQ(Log().guideStarts, std::vector<CourseID>{alternatives[1]});
    EXPECT_EQ(PointStatusTarget(guided), 1);

    NotifyArrival(guided, 1);
    EXPECT_EQ(WaitForEvents(4), (std::vector<uint32_t>{ME_SF_USER_CALC_OK, ME_SF_CALC_RESULT, ME_SF_DEST_ARRIVED,
                                                       ME_SF_GUIDE_UPDATE}));
    EXPECT_EQ(PIF_GetGuideStatus(), 0u);
    EXPECT_FALSE(CourseStored(guided));
    const CourseID fresh = Current();
    EXPECT_NE(fresh, guided);
    EXPECT_TRUE(CourseStored(fresh));
    EXPECT_EQ(EngineCalcType(fresh), static_cast<uint32_t>(1));
    EXPECT_EQ(BackupCourse(), fresh);
    EXPECT_EQ(ShownCourse(), fresh);

    uint8_t record[156];
    ASSERT_EQ(PIF_GetGuideRecord(record), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 28), kDestinationLabel);
}

// A via point keeps the course and guides on to the next point; the destination
// then ends guidance on a fresh copy.
TEST_F(GuidanceTest, ViaPointThenDestination) {
    const CourseID course = MakeCurrentCourse(kViaAndDestination, true);
    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    ASSERT_EQ(PointStatusTarget(course), 1);

    NotifyArrival(course, 1);
    EXPECT_EQ(WaitForEvents(2), (std::vector<uint32_t>{ME_SF_DEST_ARRIVED, ME_SF_GUIDE_UPDATE}));
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(PIF_GetGuideStatus(), 1u);
    EXPECT_EQ(PointStatusTarget(course), 2);
    EXPECT_EQ(BackupCourse(), course);
    UGD_ArrivalRecord arrival;
    ASSERT_EQ(GCP_GetArrivalRecord(&arrival), 0);
    EXPECT_EQ(arrival.pointIndex, 1u);
    EXPECT_STREQ(arrival.label, kViaLabel1);
    EXPECT_EQ(arrival.x, 5000);
    EXPECT_EQ(arrival.endX, 5005);   // end of the section's shape

    NotifyArrival(course, 2);
    EXPECT_EQ(WaitForEvents(4).size(), 4u);
    EXPECT_EQ(PIF_GetGuideStatus(), 0u);
    EXPECT_FALSE(CourseStored(course));
    EXPECT_NE(Current(), course);
    EXPECT_TRUE(CourseStored(Current()));
}

// Arrivals that belong to no guided course, or whose record was cleared, change nothing.
TEST_F(GuidanceTest, StaleArrivalsChangeNothing) {
    const CourseID course = MakeCurrentCourse(kViaAndDestination, true);
    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);

    EXPECT_EQ(GCP_OnArrival(course + 100, 1), 0);
    UGD_ArrivalRecord arrival;
    ASSERT_EQ(GCP_GetArrivalRecord(&arrival), 0);
    EXPECT_EQ(arrival.pointIndex, 0u);

    // A record of another course, then one with index 0, taken by the handler.
    std::memset(&arrival, 0, sizeof arrival);
    arrival.course = course + 100;
    arrival.pointIndex = 1;
    UGD_PutArrivalRecord(&arrival);
    EXPECT_EQ(proxy_UG_ArrivalDest_Locked(), 0);
    arrival.course = course;
    arrival.pointIndex = 0;
    UGD_PutArrivalRecord(&arrival);
    EXPECT_EQ(proxy_UG_ArrivalDest_Locked(), 0);

    EXPECT_TRUE(Log().events.empty());
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(PIF_GetGuideStatus(), 1u);
    EXPECT_EQ(PointStatusTarget(course), 1);
    EXPECT_EQ(BackupCourse(), EDBA_INVALID_COURSEID);
}

// A refused engine start leaves guidance idle, so that a later start really starts.
TEST_F(GuidanceTest, GuidanceStartsAfterFailedEngineStart) {
    const CourseID course = MakeCurrentCourse(kViaAndDestination, true);
    Log().refuseGuideStarts = 1;
    EXPECT_EQ(PIF_StartGuide_Locked(0), -1);
    EXPECT_EQ(PIF_GetGuideStatus(), 0u);
    CourseID guided = 0;
    GCP_GetCourseID(&guided);
    EXPECT_EQ(guided, EDBA_INVALID_COURSEID);
    EXPECT_EQ(PointStatusTarget(course), -1);

    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    EXPECT_EQ(PIF_GetGuideStatus(), 1u);
    EXPECT_EQ(Log().guideStarts, std::vector<CourseID>{course});

    ASSERT_EQ(PIF_StopGuide_Locked(), 0);
    EXPECT_EQ(PIF_GetGuideStatus(), 0u);
    EXPECT_EQ(Current(), course);
    EXPECT_EQ(PointStatusTarget(course), -1);
    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    EXPECT_EQ(Log().guideStarts, (std::vector<CourseID>{course, course}));
}

// Nothing is left to guide to: no start, no state.
TEST_F(GuidanceTest, StartWithEveryPointReachedStartsNothing) {
    const CourseID course = MakeCurrentCourse(kOneDestination, true);
    ASSERT_EQ(EDBS_UpdateCourseStatus(course, 1, 2), EDBS_OK);
    EXPECT_EQ(PIF_StartGuide_Locked(0), 0);
    EXPECT_EQ(PIF_GetGuideStatus(), 0u);
    EXPECT_TRUE(Log().guideStarts.empty());
}

// The child half of the restart test: guides the route past its via point and ends.
TEST_F(GuidanceTest, ChildGuidesPastViaPoint) {
    if (!getenv("NAVI_GUIDANCE_CHILD")) GTEST_SKIP() << "run by RestoreAfterRestart";
    const CourseID course = MakeCurrentCourse(kViaAndDestination, true);
    ASSERT_EQ(PIF_StartGuide_Locked(0), 0);
    NotifyArrival(course, 1);
    ASSERT_EQ(WaitForEvents(2).size(), 2u);
    ASSERT_EQ(BackupCourse(), course);
}

// After a restart the guided route is back as the current course and is
// calculated again from the backup.
TEST_F(GuidanceTest, RestoreAfterRestart) {
    StopServices();
    const std::string command = "NAVI_GUIDANCE_CHILD=1 NAVI_CARD='" + Dir() + "' NAVI_HOME='" + Dir() +
                                "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=GuidanceTest.ChildGuidesPastViaPoint > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    StartServices();

    const CourseID restored = Current();
    ASSERT_TRUE(CourseStored(restored));
    CoursePointList list;
    ASSERT_EQ(EDBS_GetCoursePoints(restored, &list), EDBS_OK);
    EXPECT_EQ(list.points[2].x, 9000);

    EXPECT_EQ(PIF_RestoreCalculate(PIF_CALC_TYPE_RESTORE), 1);
    ASSERT_EQ(PIF_PostRestoreCalculate(), 0);
    const CalcStart start = WaitForCalcStart(1);
    ASSERT_NE(start.course, EDBA_INVALID_COURSEID);
    EXPECT_EQ(start.engineType, static_cast<uint32_t>(10));
    FinishCalculation(start, 1);
    EXPECT_EQ(WaitForEvents(1), std::vector<uint32_t>{ME_SF_RESTORE_DONE});
    EXPECT_EQ(Current(), start.course);
    EXPECT_EQ(Temporary(), EDBA_INVALID_COURSEID);
    EXPECT_FALSE(CourseStored(restored));
    EXPECT_EQ(ShownCourse(), start.course);
}
