// Route requests as the interface makes them, on small maps drawn here.
#include <set>
#include <thread>

#include "RouteTestEnv.h"

namespace {

const std::vector<std::string> kGrid = {"A-------B+++++++C",
                                        "|       |       /",
                                        "D=======E=======F",
                                        "|       |       |",
                                        "G+++++++H-------I"};

TEST_F(RouteTest, MultiRouteGivesFourAlternativeCourses) {
    StartMap(kGrid);
    Plan("AI");
    const CourseID planned = Current();
    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    // The id is taken before the wait because the finished request puts four new courses in place
    // of this one, whose points can no longer be read afterwards.
    const CourseID notified = Temporary();
    EXPECT_NE(notified, -1);
    ASSERT_TRUE(WaitRequests(1));

    CourseID ids[4];
    ASSERT_EQ(RCP_GetMultiRouteCourseIDs(ids), 0);
    std::set<std::string> paths;
    std::set<CourseID> distinct;
    for (uint32_t k = 0; k < 4; ++k) {
        ASSERT_NE(ids[k], -1) << k;
        distinct.insert(ids[k]);
        const CoursePointList list = Points(ids[k]);
        // The courses come back in the order of their route conditions, 0 to 3. Slot 5 is the
        // destination, and section 4 is the one that leads to it.
        EXPECT_EQ(list.routeCondition, k);
        EXPECT_EQ(list.points[5].calcState, 2u);
        EXPECT_EQ(list.points[5].calcResult, 1u);
        const std::string path = Path(ids[k], 4);
        ASSERT_GE(path.size(), 2u) << k;
        EXPECT_EQ(path.front(), 'A');
        EXPECT_EQ(path.back(), 'I');
        paths.insert(path);
        RouteSummary summary;
        ASSERT_EQ(RCP_GetSectionSummary(ids[k], 4, &summary), 0);
        // 16 columns and 4 rows of the grid: about 670 m across, 390 m down.
        EXPECT_GT(summary.distance, 700u) << path;
        EXPECT_LT(summary.distance, 3000u) << path;
        EXPECT_GT(summary.time, 0u);
    }
    EXPECT_EQ(distinct.size(), 4u);
    // A set drops repeats, so four entries mean that no two alternatives run the same way.
    EXPECT_EQ(paths.size(), 4u);
    EXPECT_EQ(Temporary(), ids[3]);
    CoursePointList gone;
    EXPECT_NE(EDBS_GetCoursePoints(notified, &gone), 0);
    EXPECT_EQ(Current(), planned);
    int32_t status = 0;
    EXPECT_EQ(PIF_GetDestCalcStatus(&status), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(RequestCount(), 1);
}

// C is a waypoint here, and the course that was started stays the temporary one to the end, where
// a request with a single destination finishes under a new id.
TEST_F(RouteTest, MultiRouteWithTwoDestinationsIsNotSplit) {
    StartMap(kGrid);
    Plan("ACI");
    ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
    const CourseID course = Temporary();
    ASSERT_TRUE(WaitFinished(course));
    int32_t status = 0;
    ASSERT_EQ(RCP_GetCalcStatus(course, &status), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Temporary(), course);
    EXPECT_EQ(Path(course, 0).back(), 'C');
    EXPECT_EQ(Path(course, 4).back(), 'I');
}

TEST_F(RouteTest, RegularCalculationPassesWaypointsInOrder) {
    StartMap(kGrid);
    Plan("AGCI");   // waypoints G (slot 1) and C (slot 2)
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    const CourseID course = Temporary();
    ASSERT_TRUE(WaitFinished(course));
    const CoursePointList list = Points(course);
    // Slots 3 and 4 are empty with two waypoints; the destination sits in slot 5 however many
    // waypoints there are.
    for (int i : {1, 2, 5}) EXPECT_EQ(list.points[i].calcResult, 1u) << i;
    const std::string first = Path(course, 0), second = Path(course, 1), last = Path(course, 4);
    // front() and back() are undefined on an empty string, so the test stops here if a section has
    // no path.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(first.front(), 'A');
    EXPECT_EQ(first.back(), 'G');
    EXPECT_EQ(second.front(), 'G');
    EXPECT_EQ(second.back(), 'C');
    EXPECT_EQ(last.front(), 'C');
    EXPECT_EQ(last.back(), 'I');
    // The calculation has ended but still counts as pending for the user; the test of stopping
    // sees this flag drop to 0.
    EXPECT_EQ(TPD_IsUserCalcPending(), 1);
}

TEST_F(RouteTest, WaypointsInAnyOrderAreAllVisited) {
    StartMap(kGrid);
    Plan("AIBGC");   // waypoints I, B, G in a poor order; destination C
    ASSERT_EQ(PIF_NoOrderCalculate(), 0);
    const CourseID course = Temporary();
    ASSERT_TRUE(WaitFinished(course));
    const CoursePointList list = Points(course);
    std::string all;
    for (int s = 0; s < 5; ++s) all += Path(course, s);
    for (int i : {1, 2, 3, 5}) EXPECT_EQ(list.points[i].calcResult, 1u) << i;
    // The nodes are looked up anywhere in the joined path, because this kind of request leaves the
    // order of the visits open.
    for (char node : std::string("IBGC")) EXPECT_NE(all.find(node), std::string::npos) << node << " " << all;
}

TEST_F(RouteTest, UnreachableDestinationIsReportedAndNothingRuns) {
    StartMap({"A---B   C---D"});
    Plan("AD");
    // No link crosses the gap between B and C. The request is still accepted with 0; the failure
    // shows later as calculation result 2, where a reached point has 1, while the status ends at 2
    // as it does for a successful calculation.
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    const CourseID course = Temporary();
    ASSERT_TRUE(WaitRequests(1));
    uint32_t result = 0;
    ASSERT_EQ(RCP_GetCalcResult(course, &result, nullptr), 0);
    EXPECT_EQ(result, 2u);
    int32_t status = 0;
    ASSERT_EQ(RCP_GetCalcStatus(course, &status), 0);
    EXPECT_EQ(status, 2);
    // The engine winds the job up right after its notice.
    uint8_t progress = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop ends on a failed read, at 100 or after five seconds. Progress starts at 0, so a
    // read that never succeeds fails the check below instead of hanging the test.
    while (PIF_GetCalcProgress(&progress) == 0 && progress != 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(RequestCount(), 1);
}

TEST_F(RouteTest, StoppingARunningCalculationStopsIt) {
    StartMap(kGrid);
    Plan("AI");
    // The hold keeps the calculation unfinished, so status 1 and the stop itself are seen while it
    // runs and do not depend on timing.
    RC_Test_HoldCalculations(1);
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    const CourseID running = Temporary();
    int32_t status = 0;
    ASSERT_EQ(RCP_GetCalcStatus(running, &status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(PIF_StopCalculate_Inner(), 0);
    EXPECT_EQ(Temporary(), -1);
    EXPECT_EQ(TPD_IsUserCalcPending(), 0);
    CoursePointList gone;
    EXPECT_NE(EDBS_GetCoursePoints(running, &gone), 0);
    // The course is gone, yet its progress reads 100, so a caller that polls until 100 comes to an
    // end.
    EXPECT_EQ(RC_GetCalcProgress(running), 100);
    RC_Test_HoldCalculations(0);
    // The current course and a later request are untouched by the stop.
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    ASSERT_TRUE(WaitRequests(1));
    // Two calculations were requested but one is counted: the stopped one must not report itself
    // after the hold is lifted.
    EXPECT_EQ(RequestCount(), 1);
}

TEST_F(RouteTest, SecondRequestReplacesTheRunningOne) {
    StartMap(kGrid);
    Plan("AI");
    RC_Test_HoldCalculations(1);
    ASSERT_EQ(PIF_RegularCalculate(), 0);
    const CourseID first = Temporary();
    // The second request comes while the first is held, and the first course must be gone before
    // the hold is lifted, not when its calculation would have ended.
    ASSERT_EQ(PIF_Recalculate(), 0);
    const CourseID second = Temporary();
    EXPECT_NE(second, first);
    CoursePointList gone;
    EXPECT_NE(EDBS_GetCoursePoints(first, &gone), 0);
    RC_Test_HoldCalculations(0);
    ASSERT_TRUE(WaitRequests(1));
    int32_t status = 0;
    ASSERT_EQ(RCP_GetCalcStatus(second, &status), 0);
    EXPECT_EQ(status, 2);
}

TEST_F(RouteTest, RefusedRequestCleansUpAndReports) {
    // No route engine running: the engine refuses the calculation.
    map_.nodes['A'] = {1051000000, 207800000};
    map_.nodes['B'] = {1051040000, 207800000};
    Plan("AB");
    const CourseID planned = Current();
    EXPECT_EQ(PIF_RegularCalculate(), -1);
    EXPECT_EQ(Temporary(), -1);
    EDBS_CourseList list;
    ASSERT_EQ(EDBS_GetCourseList(&list), 0);
    // Just the planned course is left, so a refused request leaves no course of its own behind.
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.ids[0], planned);
    EXPECT_NE(ErrorReport().find("PIF_RegularCalculate() : function failure"), std::string::npos);
}

TEST_F(RouteTest, RequestWithoutDestinationFails) {
    map_.nodes['A'] = {1051000000, 207800000};
    ASSERT_EQ(PIF_DE_StartEdit(), 0);
    ASSERT_EQ(PIF_DE_ClearAllPoints(), 0);
    // Slot 0, the start, is the one point set before the edit is decided, so slot 5 holds no
    // destination.
    RoutePoint start = Point(0, map_.nodes.at('A'), "A");
    ASSERT_EQ(PIF_DE_AddDestPoint(&start), 0);
    ASSERT_EQ(PIF_DE_DecideEdit_Locked(0, 0), 0);
    EXPECT_EQ(PIF_RegularCalculate(), -1);
    EXPECT_EQ(Temporary(), -1);
}

// A result update or a course selection makes the current course none for a moment, under the
// common lock, before it makes the next one current: a route point read then waits for the
// change to end instead of finding no points.
TEST_F(RouteTest, ARoutePointReadDuringACourseChangeGetsTheCourseAfterIt) {
    StartMap(kGrid);
    Plan("AI");
    const CourseID planned = Current();
    ASSERT_NE(planned, -1);
    std::mutex m;
    std::condition_variable cv;
    bool cleared = false, read = false;
    std::thread change([&] {
        // The common lock is held across both PutCourseID calls, so a reader that takes it can't
        // see the -1 between them. The mutex m guards just the two flags and plays no part in
        // that.
        SF_Common_Lock();
        TPD_PutCourseID(-1);
        {
            std::unique_lock<std::mutex> lock(m);
            cleared = true;
            cv.notify_all();
            // Long enough for the read to be under way; it ends the wait early if it is not
            // held back.
            cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return read; });
        }
        TPD_PutCourseID(planned);
        SF_Common_Unlock();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // Waiting for the flag makes the read start inside the change; without it the read could
        // be over before the course was ever -1, and the test would prove nothing.
        cv.wait(lock, [&] { return cleared; });
    }
    RoutePoint destination;
    std::memset(&destination, 0, sizeof destination);
    const int ret = PIF_GetRoutePointRecord(5, &destination);
    {
        std::lock_guard<std::mutex> lock(m);
        read = true;
        cv.notify_all();
    }
    // The thread is joined before the results are checked. A std::thread that is destroyed while
    // still joinable terminates the program.
    change.join();
    EXPECT_EQ(ret, 0);
    EXPECT_STREQ(destination.name, "I");
    char name[SF_TEXT_SIZE] = {};
    EXPECT_EQ(PIF_GetRoutePointName(5, name), 0);
    EXPECT_STREQ(name, "I");
}

TEST_F(RouteTest, StopWithoutCoursesChangesNothing) {
    EXPECT_EQ(PIF_StopCalculate(), 0);
    EXPECT_EQ(Temporary(), -1);
    EXPECT_EQ(Current(), -1);
}

}  // namespace
