/*
 * Keeps one backup of the route's points and a route-active word, each in memory and in the engine
 * database, so that a route can be set up again at the next start or on request.
 * SF_SAVE_Initialize loads both, turns a usable backup into a new course and hands its id to
 * TPData. SF_SAVE_SaveCourse and SF_SAVE_RestoreCourse then replace the backup through one helper
 * that writes only on a difference. A single lock guards all the state; it exists between
 * SF_SAVE_Initialize and SF_SAVE_Finalize, and outside that span the scoped locks guard nothing.
 */
#include "Source/Library/SF_Save.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kSaveErrorCategory = 0x10510200;
const uint32_t kPointFlagKeptStart = 0x08;
const int kDestinationIndex = 5;

VKL_FenrikLock sf_save_hLock = nullptr;
CoursePointList sf_save_stBackup;
// 1 stands until SF_SAVE_Initialize reads a stored value.
uint32_t sf_save_ulRouteActive = 1;
// This id and the next live in memory only and start out invalid after each initialisation.
CourseID sf_save_stSimCourseID = EDBA_INVALID_COURSEID;
CourseID sf_save_stShownCourseID = EDBA_INVALID_COURSEID;

// Touches memory only, never the database, and expects the lock to be held. The zeroed backup has
// no point with a kind, so sf_save_HasBackup is false for it whatever its course word reads as.
void sf_save_ResetMemory() {
    sf_save_stSimCourseID = EDBA_INVALID_COURSEID;
    sf_save_stShownCourseID = EDBA_INVALID_COURSEID;
    sf_save_ulRouteActive = 1;
    std::memset(&sf_save_stBackup, 0, sizeof(sf_save_stBackup));
}

int sf_save_StoreRouteActive() {
    int ret = EDBS_PutSFBackupInfo(&sf_save_ulRouteActive, sizeof(sf_save_ulRouteActive), 1);
    if (ret != EDBS_OK) {
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kSaveErrorCategory, 4, "[SF]-[RCP]: iRet[%d]\n", ret);
        return -1;
    }
    return 0;
}

// The destination of a list: its last point present, or null.
const CoursePoint* sf_save_Destination(const CoursePointList& list) {
    // Stops before slot 0, the start point: kinds set in slots 0, 2 and 5 give slot 5, a start
    // alone gives null.
    for (int i = EDBS_COURSE_POINTS - 1; i > 0; --i)
        if (list.points[i].kind != 0) return &list.points[i];
    return nullptr;
}

// A trip committed again to the backed-up destination and not calculated yet (the restore
// commits it from where the vehicle stands) goes on as the alternative that was guided.
bool sf_save_ContinuesBackup(const CoursePointList& list) {
    const CoursePoint* dest = sf_save_Destination(list);
    const CoursePoint* backed = sf_save_Destination(sf_save_stBackup);
    if (!dest || !backed || dest->x != backed->x || dest->y != backed->y ||
        std::memcmp(dest->name, backed->name, sizeof(dest->name)) != 0)
        return false;
    // One calculated point after the start is enough to let the list keep the alternative it names
    // itself.
    for (int i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (list.points[i].kind != 0 && list.points[i].calcState != 0) return false;
    return true;
}

// Replaces the backup (lock held) when the list's points or the alternative it names differ
// from it.
void sf_save_UpdateBackup(CoursePointList list) {
    // Must come before the comparison. With a backup naming alternative 2, an uncalculated list to
    // the same destination naming 0 takes over 2, so the alternative alone causes no write. The
    // list is passed by value, so the caller's copy keeps its 0.
    if (sf_save_ContinuesBackup(list)) list.routeCondition = sf_save_stBackup.routeCondition;
    // The course id is not compared: a list that differs only there leaves the backup, its old id
    // included, as it is.
    if (sf_save_IsSamePoints(&list, &sf_save_stBackup) && list.routeCondition == sf_save_stBackup.routeCondition)
        return;
    sf_save_stBackup = list;
    if (EDBS_PutBackupCourse(&sf_save_stBackup) != EDBS_OK) SF_ASSERT_FAIL();
}

// A backup worth restoring names a course and holds at least one point.
bool sf_save_HasBackup(const CoursePointList& list) {
    if (list.course == EDBA_INVALID_COURSEID) return false;
    for (const CoursePoint& point : list.points) {
        if (point.kind != 0) return true;
    }
    return false;
}

// The field comes by reference so that it is read under the lock, not while the caller's arguments
// are evaluated.
int sf_save_GetCourse(const CourseID& field, CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *id = EDBA_INVALID_COURSEID;
    SF_ScopedLock lock(sf_save_hLock);
    *id = field;
    return 0;
}

int sf_save_PutCourse(CourseID& field, CourseID id) {
    SF_ScopedLock lock(sf_save_hLock);
    field = id;
    return 0;
}

}  // namespace

// Takes no lock, so a caller passing the backup must hold it. calcState and sectionWord are left
// out, so progress in a calculation alone does not make two lists differ. Names are compared over
// the whole buffer, bytes after the terminator included. A null list equals nothing.
int sf_save_IsSamePoints(const CoursePointList* a, const CoursePointList* b) {
    if (!a || !b) return 0;
    for (int i = 0; i < EDBS_COURSE_POINTS; ++i) {
        const CoursePoint& p = a->points[i];
        const CoursePoint& q = b->points[i];
        if (p.passed != q.passed || p.flags != q.flags || p.extraWord != q.extraWord || p.x != q.x ||
            p.y != q.y || p.roadX != q.roadX || p.roadY != q.roadY || p.conditionFlags != q.conditionFlags ||
            std::memcmp(p.name, q.name, sizeof(p.name)) != 0)
            return 0;
    }
    return 1;
}

int SF_SAVE_Initialize(void) {
    // A repeated call keeps the existing lock and only reloads the state.
    if (!sf_save_hLock && VKL_Fenrik_Lock_Create(&sf_save_hLock, "C_SF_SAVE") != 0) {
        SF_ASSERT_FAIL();
        sf_save_hLock = nullptr;
        return -1;
    }
    // Held by hand from here on, so each return below has to release it.
    VKL_Fenrik_Lock_Acquire(sf_save_hLock);
    sf_save_ResetMemory();
    // What earlier runs left (stopped on a calculation, while guiding, killed) is referred
    // to by nothing now (nothing is guided yet); the last route comes back from the backup
    // below, not from them.
    RCP_DeleteUnusedCourses(EDBA_INVALID_COURSEID);

    // Read into a local so that a failed read leaves the default of 1, which is then written as
    // the first stored value.
    uint32_t stored = 0;
    if (EDBS_GetSFBackupInfo(&stored, sizeof(stored)) == EDBS_OK) {
        sf_save_ulRouteActive = stored;
    } else if (EDBS_PutSFBackupInfo(&sf_save_ulRouteActive, sizeof(sf_save_ulRouteActive), 1) != EDBS_OK) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kSaveErrorCategory, 4,
                                       "[SF]-[RCP]:SF_SAVE_Initialize PutSFBackupInfo failure !! \n");
    }

    CoursePointList backup;
    std::memset(&backup, 0, sizeof(backup));
    // A failed read restores nothing and keeps the stored backup for the next start.
    if (EDBS_GetBackupCourse(&backup) != EDBS_OK) backup.course = EDBA_INVALID_COURSEID;
    sf_save_stBackup = backup;
    if (!sf_save_HasBackup(sf_save_stBackup)) {
        VKL_Fenrik_Lock_Release(sf_save_hLock);
        return 0;
    }

    // The stored id dates from an earlier run, so the points go under a new one. Only the copy in
    // memory receives it here; SF_SAVE_RestoreCourse later compares it with the current course.
    if (RCP_CreateCourseID(&sf_save_stBackup.course) != 0) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_Lock_Release(sf_save_hLock);
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kSaveErrorCategory, 4,
                                       "[SF]-[RCP]:SF_SAVE_Initialize create couresid failure !! \n");
        return -1;
    }
    for (int i = 0; i < EDBS_COURSE_POINTS; ++i) {
        if (sf_save_stBackup.points[i].kind == 0) continue;
        int ret = EDBS_PutCoursePoint(sf_save_stBackup.course, i, &sf_save_stBackup.points[i]);
        if (ret != EDBS_OK) {
            SF_ASSERT_FAIL();
            VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kSaveErrorCategory, 4, "[SF]-[RCP]:iRet[%d]!! \n", ret);
            VKL_Fenrik_Lock_Release(sf_save_hLock);
            return -1;
        }
    }
    // Published last, so TPData never receives a course whose points failed to store.
    TPD_PutCourseID(sf_save_stBackup.course);
    VKL_Fenrik_Lock_Release(sf_save_hLock);
    return 0;
}

int SF_SAVE_Finalize(void) {
    if (!sf_save_hLock) return 0;
    VKL_Fenrik_Lock_Acquire(sf_save_hLock);
    // The stored backup and route-active word stay in the database for the next
    // SF_SAVE_Initialize.
    sf_save_ResetMemory();
    VKL_Fenrik_Lock_Release(sf_save_hLock);
    VKL_Fenrik_Lock_Destroy(sf_save_hLock);
    sf_save_hLock = nullptr;
    return 0;
}

int SF_SAVE_PutCourseID(CourseID id) { return sf_save_PutCourse(sf_save_stSimCourseID, id); }
int SF_SAVE_GetCourseID(CourseID* id) { return sf_save_GetCourse(sf_save_stSimCourseID, id); }
int SF_SAVE_PutShownCourseID(CourseID id) { return sf_save_PutCourse(sf_save_stShownCourseID, id); }
int SF_SAVE_GetShownCourseID(CourseID* id) { return sf_save_GetCourse(sf_save_stShownCourseID, id); }

int SF_SAVE_IsRouteActive(uint32_t* active) {
    if (!active) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SF_ScopedLock lock(sf_save_hLock);
    *active = sf_save_ulRouteActive;
    return 0;
}

int SF_SAVE_SetRouteActive(uint32_t active) {
    SF_ScopedLock lock(sf_save_hLock);
    // An unchanged value costs no database write. If the write fails, the new value still holds in
    // memory and the caller gets 0.
    if (active != sf_save_ulRouteActive) {
        sf_save_ulRouteActive = active;
        sf_save_StoreRouteActive();
    }
    return 0;
}

int SF_SAVE_CopyBackup(CoursePointList* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SF_ScopedLock lock(sf_save_hLock);
    *out = sf_save_stBackup;
    return 0;
}

int SF_SAVE_SaveCourse(CourseID id) {
    CoursePointList list;
    std::memset(&list, 0, sizeof(list));
    // No course clears the backup; it names no course, so no empty course is
    // restored at the next start.
    list.course = EDBA_INVALID_COURSEID;
    // Read before the lock is taken; a failure leaves the backup untouched.
    if (id != EDBA_INVALID_COURSEID && EDBS_GetCoursePoints(id, &list) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SF_ScopedLock lock(sf_save_hLock);
    sf_save_UpdateBackup(list);
    return 0;
}

int SF_SAVE_RestoreCourse(void) {
    SF_ScopedLock lock(sf_save_hLock);
    CoursePointList local = sf_save_stBackup;
    CourseID current = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    // Without a backup the rebuild would replace the driver's route by an empty one.
    if (!sf_save_HasBackup(local)) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // A mismatch is only reported; the course deleted below is TPData's current one, not the one
    // the backup names.
    if (current != local.course) SF_ASSERT_FAIL();

    CourseID newCourse = EDBA_INVALID_COURSEID;
    // Created before the old course is deleted, so a failure here leaves the driver's route in
    // place.
    if (RCP_CreateCourseID(&newCourse) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    RCP_DeleteCourseID(&current);
    // No course is current while the new one is being filled.
    TPD_PutCourseID(EDBA_INVALID_COURSEID);
    local.course = newCourse;

    const CoursePoint& destination = local.points[kDestinationIndex];
    CoursePoint start;
    // With flags 0x09 the start is built from the destination's position and name, its other
    // fields zero; with 0x01 the backed-up start is used.
    if (destination.flags & kPointFlagKeptStart) {
        std::memset(&start, 0, sizeof(start));
        start.kind = 1;
        start.x = destination.x;
        start.y = destination.y;
        start.roadX = destination.roadX;
        start.roadY = destination.roadY;
        std::memcpy(start.name, destination.name, sizeof(start.name));
    } else {
        start = local.points[0];
    }
    if (EDBS_PutCoursePoint(newCourse, 0, &start) != EDBS_OK) SF_ASSERT_FAIL();

    CoursePoint reached = destination;
    // 0x09 becomes 0x01. The result is read back into the backup, so a bit left set would make the
    // next restore take its start from the destination again.
    reached.flags &= ~kPointFlagKeptStart;
    reached.sectionWord = 2;
    reached.passed = 1;
    if (EDBS_PutCoursePoint(newCourse, kDestinationIndex, &reached) != EDBS_OK) SF_ASSERT_FAIL();

    TPD_PutCourseID(newCourse);
    CoursePointList readBack;
    // The new course is already current, so a failed read still returns 0 and merely leaves the
    // previous backup standing.
    if (EDBS_GetCoursePoints(newCourse, &readBack) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return 0;
    }
    sf_save_UpdateBackup(readBack);
    return 0;
}
