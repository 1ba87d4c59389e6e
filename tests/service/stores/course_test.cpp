/*
 * Follows a course through the database, the travel plan data and the SF_SAVE backup: committed,
 * restored, replaced and deleted. CommitCourse stores the points, makes the course current and
 * backs it up, and the tests compare that with what SF_SAVE_Initialize or SF_SAVE_RestoreCourse
 * brings back. The fixture opens the database before the travel plan data and closes them in
 * reverse, while SF_SAVE_Initialize is left to the tests because it can itself restore a course.
 * One test starts this same executable as a child on the shared folder, so that nothing held in
 * memory can carry the course over.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "Source/Library/SF_Save.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "StoresTestEnv.h"

// Handed to posix_spawn so that the child inherits NAVI_CARD and NAVI_STORES_CHILD.
extern char** environ;

namespace {

// The other coordinates follow from x, 100 giving 101, 102 and 103, so swapped fields show. The
// copy stops one short of the name field, where the memset has left the terminator.
CoursePoint MakePoint(uint32_t kind, int32_t x, const char* name) {
    CoursePoint p;
    std::memset(&p, 0, sizeof(p));
    p.kind = kind;
    p.x = x;
    p.y = x + 1;
    p.roadX = x + 2;
    p.roadY = x + 3;
    p.extraWord = 0xABCD;
    p.conditionFlags = 0x81;
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    return p;
}

// A course with points 0, 1 and 5, committed and backed up.
CourseID CommitCourse() {
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failed step the rest still runs.
    CourseID id = EDBA_INVALID_COURSEID;
    EXPECT_EQ(RCP_CreateCourseID(&id), 0);
    const CoursePoint start = MakePoint(1, 100, "start");
    const CoursePoint via = MakePoint(1, 200, "via");
    const CoursePoint dest = MakePoint(1, 500, "destination");
    EXPECT_EQ(EDBS_PutCoursePoint(id, 0, &start), 0);
    EXPECT_EQ(EDBS_PutCoursePoint(id, 1, &via), 0);
    // Slots 2 to 4 stay empty, so a restore that closed the gap would not find the destination at
    // 5.
    EXPECT_EQ(EDBS_PutCoursePoint(id, 5, &dest), 0);
    TPD_PutCourseID(id);
    EXPECT_EQ(SF_SAVE_SaveCourse(id), 0);
    return id;
}

class CourseTest : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_EQ(TPD_Initialize(), 0);
    }
    void TearDown() override {
        // Runs also after tests that did not call SF_SAVE_Initialize, such as
        // TravelPlanFlagsAndSlots, and comes before the database is closed.
        SF_SAVE_Finalize();
        TPD_Finalize();
        StoresTest::TearDown();
    }
};

}  // namespace

// The first half of the restart test: runs only in the child process.
TEST_F(CourseTest, ChildCommitsAndBacksUp) {
    if (!getenv("NAVI_STORES_CHILD")) GTEST_SKIP() << "runs only as the child of CourseSurvivesAProcessRestart";
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    CommitCourse();
    // A first start stores 1, so 0 lets the parent tell a restored flag from the default.
    SF_SAVE_SetRouteActive(0);
}

TEST_F(CourseTest, CourseSurvivesAProcessRestart) {
    // Stops a child that was started without the filter from spawning children of its own.
    if (getenv("NAVI_STORES_CHILD")) GTEST_SKIP();
    // Must be set before the spawn, so that the child's SetUp adopts the folder in NAVI_CARD and
    // its TearDown does not delete it. The parent drops the variable right after.
    setenv("NAVI_STORES_CHILD", "1", 1);
    char self[4096];
    // readlink does not terminate its result, so one byte is held back for the terminator.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    StopDatabase();   // the child owns the store while it runs
    char filter[] = "--gtest_filter=CourseTest.ChildCommitsAndBacksUp";
    char* argv[] = {self, filter, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, environ), 0);
    unsetenv("NAVI_STORES_CHILD");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal fails here; an exit status other than 0 means that one of its own
    // checks failed.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    StartDatabase();
    // This process has put no course id of its own, so the current course found below can only
    // come from this call.
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    CourseID current = EDBA_INVALID_COURSEID;
    ASSERT_EQ(TPD_GetCourseID(&current), 0);
    ASSERT_NE(current, EDBA_INVALID_COURSEID);
    CoursePointList restored;
    ASSERT_EQ(EDBS_GetCoursePoints(current, &restored), 0);
    // 0 marks an empty slot, for which kind must be 0 as well.
    const int32_t xs[6] = {100, 200, 0, 0, 0, 500};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(restored.points[i].kind, xs[i] ? 1u : 0u);
        EXPECT_EQ(restored.points[i].x, xs[i]);
    }
    EXPECT_STREQ(restored.points[5].name, "destination");
    uint32_t active = 9;
    ASSERT_EQ(SF_SAVE_IsRouteActive(&active), 0);
    EXPECT_EQ(active, 0u);
}

TEST_F(CourseTest, FirstStartStoresTheRouteActiveFlagAndRestoresNothing) {
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    // Starts at 5 to prove that the invalid id is really written.
    CourseID current = 5;
    ASSERT_EQ(TPD_GetCourseID(&current), 0);
    EXPECT_EQ(current, EDBA_INVALID_COURSEID);
    uint32_t flag = 0;
    ASSERT_EQ(EDBS_GetSFBackupInfo(&flag, sizeof(flag)), 0);
    EXPECT_EQ(flag, 1u);
}

TEST_F(CourseTest, SameCourseUnderANewIdIsNotStoredAgainAndNoCourseClearsTheBackup) {
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    CourseID first = CommitCourse();
    CourseID second = EDBA_INVALID_COURSEID;
    ASSERT_EQ(RCP_CreateCourseID(&second), 0);
    CoursePointList list;
    ASSERT_EQ(EDBS_GetCoursePoints(first, &list), 0);
    for (int i = 0; i < 6; ++i) {
        if (list.points[i].kind) {
            ASSERT_EQ(EDBS_PutCoursePoint(second, i, &list.points[i]), 0);
        }
    }
    ASSERT_EQ(SF_SAVE_SaveCourse(second), 0);
    CoursePointList backup;
    ASSERT_EQ(EDBS_GetBackupCourse(&backup), 0);
    // The backup still names the first course: the points decide whether it is stored again, not
    // the id.
    EXPECT_EQ(backup.course, first);

    ASSERT_EQ(SF_SAVE_SaveCourse(EDBA_INVALID_COURSEID), 0);
    ASSERT_EQ(EDBS_GetBackupCourse(&backup), 0);
    EXPECT_EQ(backup.points[0].kind, 0u);
    // After a restart nothing (not even an empty course) is restored.
    SF_SAVE_Finalize();
    // CommitCourse left its id here; once cleared, any id seen after the next start would have
    // been restored.
    TPD_PutCourseID(EDBA_INVALID_COURSEID);
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    CourseID current = 5;
    TPD_GetCourseID(&current);
    EXPECT_EQ(current, EDBA_INVALID_COURSEID);
}

TEST_F(CourseTest, RestoreWithoutABackupChangesNothing) {
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    CourseID id = EDBA_INVALID_COURSEID;
    ASSERT_EQ(RCP_CreateCourseID(&id), 0);
    TPD_PutCourseID(id);
    // A restore must find a backup before it gives up the current course, or a failure would lose
    // both.
    EXPECT_EQ(SF_SAVE_RestoreCourse(), -1);
    CourseID current = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    EXPECT_EQ(current, id);
    CoursePointList list;
    EXPECT_EQ(EDBS_GetCoursePoints(id, &list), 0);   // not deleted
}

TEST_F(CourseTest, RestoreBuildsATwoPointCourseWithTheDestinationReached) {
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    CourseID old = CommitCourse();
    ASSERT_EQ(SF_SAVE_RestoreCourse(), 0);
    CourseID current = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    // The restored course gets a new id and the old one is deleted, so an id kept from before the
    // restore is stale.
    EXPECT_NE(current, old);
    CoursePointList list;
    EXPECT_NE(EDBS_GetCoursePoints(old, &list), 0);   // the old course is gone
    ASSERT_EQ(EDBS_GetCoursePoints(current, &list), 0);
    EXPECT_EQ(list.points[0].x, 100);
    // The via point is dropped; start and destination keep slots 0 and 5.
    EXPECT_EQ(list.points[1].kind, 0u);
    EXPECT_EQ(list.points[5].passed, 1u);
    EXPECT_EQ(list.points[5].sectionWord, 2u);
    CoursePointList backup;
    ASSERT_EQ(SF_SAVE_CopyBackup(&backup), 0);
    // The backup has to follow to the new id, as the one it named is gone.
    EXPECT_EQ(backup.course, current);
}

TEST_F(CourseTest, DeleteClearsTheIdOnlyWhenNothingIsLeftStored) {
    CourseID id = EDBA_INVALID_COURSEID;
    ASSERT_EQ(RCP_CreateCourseID(&id), 0);
    StopDatabase();
    CourseID kept = id;
    // The result alone does not tell what became of the id: -1 leaves it while the database is
    // closed, but clears it when the course is already gone, as shown below.
    EXPECT_EQ(RCP_DeleteCourseID(&kept), -1);
    EXPECT_EQ(kept, id);   // still stored: not lost track of
    StartDatabase();
    EXPECT_EQ(RCP_DeleteCourseID(&kept), 0);
    EXPECT_EQ(kept, EDBA_INVALID_COURSEID);
    CourseID gone = id;
    EXPECT_EQ(RCP_DeleteCourseID(&gone), -1);   // no longer stored
    EXPECT_EQ(gone, EDBA_INVALID_COURSEID);
    EXPECT_EQ(RCP_DeleteCourseID(nullptr), -1);
}

TEST_F(CourseTest, RouteActiveFlagIsStoredOnlyWhenItChanges) {
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    // The first start holds 1, so 0 is a change and gets stored.
    SF_SAVE_SetRouteActive(0);
    uint32_t flag = 9;
    ASSERT_EQ(EDBS_GetSFBackupInfo(&flag, sizeof(flag)), 0);
    EXPECT_EQ(flag, 0u);
    uint32_t other = 7;
    // Puts 7 in the store without SF_SAVE knowing, so a needless second store of 0 would show.
    ASSERT_EQ(EDBS_PutSFBackupInfo(&other, sizeof(other), 1), 0);
    SF_SAVE_SetRouteActive(0);   // already held: nothing stored
    ASSERT_EQ(EDBS_GetSFBackupInfo(&flag, sizeof(flag)), 0);
    EXPECT_EQ(flag, 7u);
}

TEST_F(CourseTest, TravelPlanFlagsAndSlots) {
    uint32_t value = 0;
    TPD_PutRerouteNotice(0, 0);
    ASSERT_EQ(TPD_TakeRerouteSound(&value), 0);
    EXPECT_EQ(value, 0u);
    // Taking the sound uses up the notice: the first take gives 0, the next one 1.
    ASSERT_EQ(TPD_TakeRerouteSound(&value), 0);
    EXPECT_EQ(value, 1u);
    TPD_PutRerouteNotice(1, 1);
    TPD_TakeRerouteSound(&value);
    EXPECT_EQ(value, 0u);
    TPD_GetRerouteCancel(&value);
    EXPECT_EQ(value, 1u);

    const CourseID ids[4] = {11, 12, 13, 14};
    for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(TPD_PutMultiRouteCourseID(&ids[k], k), 0);
    EXPECT_EQ(TPD_PutMultiRouteCourseID(&ids[0], 4), -1);
    CourseID slots[4];
    const CourseID keep = 13;
    TPD_KeepMultiRouteCourseID(&keep);
    TPD_GetMultiRouteCourseIDs(slots);
    EXPECT_EQ(slots[2], 13);
    // Three cleared slots of -1 each add up to -3.
    EXPECT_EQ(slots[0] + slots[1] + slots[3], -3);
    const CourseID none = 99;
    // Keeping an id that is in no slot clears even the one kept before.
    TPD_KeepMultiRouteCourseID(&none);
    TPD_GetMultiRouteCourseIDs(slots);
    EXPECT_EQ(slots[2], EDBA_INVALID_COURSEID);

    TPD_PutTPDValueB(1);
    TPD_PutRerouteParamB(42);
    TPD_IncRerouteCount();
    // Resets the reroute count but spares value B and reroute parameter B, so it is not a full
    // reset.
    tpd_InitializeGValue();
    EXPECT_EQ(TPD_GetTPDValueB(), 1);   // not reset
    TPD_GetRerouteParamB(&value);
    EXPECT_EQ(value, 42u);
    TPD_GetRerouteCount(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(TPD_GetCourseID(nullptr), -1);
}
