// Weeks of use on one storage card: many sessions, each setting a destination and ending
// on the calculation's alternatives, while guided, or killed. Routing must still work at
// the end and the engine database's course table must stay bounded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "platform/edbs/EDBS.h"
#include "tests/support/DriverStoryEnv.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

enum Ending { kOnAlternatives, kWhileGuided, kKilled };

class ManySessions : public DriverStory {
protected:
    static int32_t StoredCourses() {
        EDBS_Start();
        EDBS_CourseList list;
        const int rc = EDBS_GetCourseList(&list);
        // Closed again, so that no connection is shared with a child session.
        EDBS_Stop();
        return rc == EDBS_OK ? list.count : -1;
    }

    // The alternatives of a route request, left on the calculation screen.
    bool AskForRoutes() {
        PlanTrip(kHome, kOffice);
        const size_t from = EventCount();
        if (PIF_MultiRouteCalculate() != 0) return false;
        return WaitEvent(ME_SF_CALC_RESULT, from) >= 0;
    }

    // A session in a child process that is killed while guided: nothing of the stop runs.
    void KilledSession() {
        EDBS_Stop();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Boot();
            const bool guided = PlanAndGuide(0) != EDBA_INVALID_COURSEID;
            if (!guided) _exit(3);
            raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        pid_t done = 0;
        while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the killed session did not reach guidance in time";
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    }
};

TEST_F(ManySessions, TheHundredAndFirstSessionStillRoutesAndTheCourseTableStaysBounded) {
    constexpr int kSessions = 100;
    int32_t most = 0;
    for (int session = 0; session < kSessions; ++session) {
        SCOPED_TRACE(session);
        // A kill now and then, as a flat battery does; the other stops in turn.
        const Ending ending = session % 10 == 9 ? kKilled : session % 2 == 0 ? kOnAlternatives : kWhileGuided;
        if (ending == kKilled) {
            KilledSession();
            if (HasFatalFailure()) return;
            // The last route is still offered after the kill.
            Boot();
            ASSERT_NE(Current(), EDBA_INVALID_COURSEID) << "no route after the kill";
            const CoursePointList restored = Points(Current());
            EXPECT_EQ(restored.points[5].x, kOffice.x);
            EXPECT_EQ(restored.points[5].y, kOffice.y);
            Exit();
        } else {
            Boot();
            if (ending == kOnAlternatives) {
                ASSERT_TRUE(AskForRoutes()) << "no route in session " << session;
            } else {
                ASSERT_NE(PlanAndGuide(0), EDBA_INVALID_COURSEID) << "no guidance in session " << session;
            }
            Exit();
        }
        const int32_t stored = StoredCourses();
        most = std::max(most, stored);
        ASSERT_LE(stored, 8) << "courses pile up on the card";
    }
    Boot();
    ASSERT_TRUE(AskForRoutes()) << "the last session routes no more";
    CourseID alternatives[4] = {-1, -1, -1, -1};
    ASSERT_EQ(RCP_GetMultiRouteCourseIDs(alternatives), 0);
    for (CourseID id : alternatives) EXPECT_NE(id, EDBA_INVALID_COURSEID);
    EXPECT_EQ(ErrorReport().find("couresid"), std::string::npos) << ErrorReport();
    Exit();
    RecordProperty("most_courses_stored", most);
}

// A course that cannot be made (the table full of what killed runs left) fails the edit
// and writes no destination into the history; the next start frees the table again.
TEST_F(ManySessions, ACourseThatCannotBeMadeFailsTheEditAndIsNoHistory) {
    Boot();
    CourseID left = EDBA_INVALID_COURSEID;
    while (EDBS_CreateCourse(&left) == EDBS_OK) {
    }
    uint32_t before = 0, after = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_DEST_HIST, &before), 0);
    EXPECT_NE(CommitTrip(kHome, kOffice, 1, 1), 0) << "no course, yet the edit succeeded";
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_DEST_HIST, &after), 0);
    EXPECT_EQ(after, before) << "a destination no route was set to went into the history";
    Exit();

    Boot();
    Exit();
    EXPECT_LE(StoredCourses(), 8);
    Boot();
    ASSERT_TRUE(AskForRoutes()) << "the start did not free the course table";
    Exit();
}

}  // namespace
}  // namespace e2e
