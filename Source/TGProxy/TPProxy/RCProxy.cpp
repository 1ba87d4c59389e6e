// Route-calculation proxy: courses of the engine database, their calculation state
// and route points. Calculation control and the engine notices are in
// RCProxy_Calc.cpp, the route detail reads in RCProxy_Detail.cpp.
#include "Source/TGProxy/TPProxy/RCProxy.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Library/SF_Save.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/RC.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kRcpErrorCategory = 0x10510200;
const uint32_t kCalcFinished = 2;
const uint32_t kResultFailure = 2;

bool Present(const CoursePoint& point) { return point.kind != 0; }

// Reads a course's point list; a failure is a failed check.
bool ReadPoints(CourseID course, CoursePointList* list) {
    // Leaves the points with kind 0, so Present rejects whatever the read does not fill in.
    std::memset(list, 0, sizeof(*list));
    if (EDBS_GetCoursePoints(course, list) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return false;
    }
    return true;
}

// Sets the calculation type of the target, then copies the used points to the same indexes. Unused
// source points are skipped, so nothing is written to the target at those indexes. A failed write
// ends the copy with -1, while a type that cannot be stored only raises a failed check inside
// RCP_SetCalcType.
int CopyCourse(CourseID source, CourseID target, uint32_t type, bool keepResults) {
    if (source == EDBA_INVALID_COURSEID || target == EDBA_INVALID_COURSEID) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CoursePointList list;
    if (!ReadPoints(source, &list)) return -1;
    RCP_SetCalcType(target, type);
    for (int32_t i = 0; i < EDBS_COURSE_POINTS; ++i) {
        CoursePoint point = list.points[i];
        if (!Present(point)) continue;
        // After an arrival the points already calculated keep nothing of the old
        // result; the others keep theirs.
        if (!keepResults || point.calcResult == 1) {
            point.sectionWord = 0;
            point.calcState = 0;
            point.calcResult = 0;
        }
        if (EDBS_PutCoursePoint(target, i, &point) != EDBS_OK) {
            SF_ASSERT_FAIL();
            return -1;
        }
    }
    return 0;
}

// A calc-state or calc-result value as the interface numbers it.
uint32_t ToInterface(uint32_t value) {
    // Stays 0 if the conversion writes nothing; RCP_GetCalcStatus gives that 0 a meaning of its
    // own.
    uint32_t out = 0;
    SF_LIB_ConvCalcStatus(value, &out);
    return out;
}

}  // namespace

// ---- Travel-plan store -----------------------------------------------------------

int RCP_GetCourseID(CourseID* id) { return TPD_GetCourseID(id); }
int RCP_PutCourseID(CourseID id) { return TPD_PutCourseID(id); }
int RCP_GetCourseIDTemp(CourseID* id) { return TPD_GetCourseIDTemp(id); }
int RCP_PutCourseIDTemp(CourseID id) { return TPD_PutCourseIDTemp(id); }
int RCP_GetMultiRouteCourseIDs(CourseID ids[4]) { return TPD_GetMultiRouteCourseIDs(ids); }
int RCP_PutMultiRouteCourseID(const CourseID* id, uint32_t routeCondition) {
    return TPD_PutMultiRouteCourseID(id, routeCondition);
}
int RCP_ClearMultiRouteCourseIDs(void) { return TPD_ClearMultiRouteCourseIDs(); }
int RCP_KeepMultiRouteCourseID(const CourseID* id) { return TPD_KeepMultiRouteCourseID(id); }
int RCP_GetRerouteCancel(uint32_t* cancelled) { return TPD_GetRerouteCancel(cancelled); }
// Goes through the combined notice setter, so each call also passes 0 as its second value.
int RCP_PutRerouteCancel(uint32_t cancelled) { return TPD_PutRerouteNotice(cancelled, 0); }
int RCP_IncRerouteCount(void) { return TPD_IncRerouteCount(); }
int RCP_ResetRerouteCount(void) { return TPD_ResetRerouteCount(); }
void RCP_SetUserCalcPending(uint8_t pending) { TPD_SetUserCalcPending(pending); }
uint8_t RCP_IsUserCalcPending(void) { return TPD_IsUserCalcPending(); }

// The temporary course takes precedence over the current one whenever it is set. The functions
// that read "the active course" depend on this choice; those that call TPD_GetCourseID directly
// ignore the temporary course.
int RCP_GetActiveCourseID(CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CourseID temporary = EDBA_INVALID_COURSEID;
    TPD_GetCourseIDTemp(&temporary);
    if (temporary != EDBA_INVALID_COURSEID) {
        *id = temporary;
        return 0;
    }
    return TPD_GetCourseID(id);
}

// ---- Courses ---------------------------------------------------------------------

int RCP_CreateCourseID(CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The new ID is held in a local until creation has succeeded, so a failure leaves the caller's
    // *id unchanged.
    CourseID created = EDBA_INVALID_COURSEID;
    if (EDBS_CreateCourse(&created) != EDBS_OK) {
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kRcpErrorCategory, 4,
                                       "[SF]-[RCP]: create couresid failure !! \n");
        return -1;
    }
    *id = created;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]-创建Course[%d]\n", created);
    return 0;
}

int RCP_DeleteCourseID(CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Copied because *id is overwritten further down while the course number is still needed for
    // the traces.
    const CourseID course = *id;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]RCP_DeleteCourseID() CourseID[%d]\n", course);
    int ret = EDBS_DeleteCourse(course);
    if (ret != EDBS_OK) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf("[UG]-[SF]-删除Course[%d]失败iRet[%d]\n", course, ret);
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kRcpErrorCategory, 2,
                                       "[SF]-[RCP]: pstCourseID[%d] iRet[%d] !! \n", course, ret);
        // A refused argument (-1, a course no longer stored) leaves nothing behind;
        // after a storage failure the course may still be stored and stays named,
        // or it would leak in the database.
        if (ret != EDBS_ERR_PARAM) return -1;
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]-删除Course[%d]\n", course);
    *id = EDBA_INVALID_COURSEID;
    // A refused argument also gets here: the caller's ID is already invalidated, yet the result is
    // -1. Callers must therefore not take -1 to mean that *id is still set.
    return ret == EDBS_OK ? 0 : -1;
}

// Deletes each stored course that none of the known holders names and returns how many were
// deleted, or -1 if the list cannot be read. The caller passes the course under guidance because
// it is not looked up here.
int RCP_DeleteUnusedCourses(CourseID guided) {
    // A course left by a stop, a kill or a dropped alternative is referred to by nothing
    // and would hold a row of the bounded course table for ever.
    CourseID used[TPD_MULTI_ROUTE_COUNT + 5];
    // Filled with the invalid ID first, so that a holder without a course adds no random number
    // that might match a stored one.
    for (CourseID& id : used) id = EDBA_INVALID_COURSEID;
    // The multi-route IDs take the front of the array and the five single holders follow in fixed
    // places. A new holder needs a larger array and a line here, or its course would be deleted as
    // unused.
    TPD_GetMultiRouteCourseIDs(used);
    TPD_GetCourseID(&used[TPD_MULTI_ROUTE_COUNT]);
    TPD_GetCourseIDTemp(&used[TPD_MULTI_ROUTE_COUNT + 1]);
    used[TPD_MULTI_ROUTE_COUNT + 2] = guided;
    SF_SAVE_GetCourseID(&used[TPD_MULTI_ROUTE_COUNT + 3]);
    SF_SAVE_GetShownCourseID(&used[TPD_MULTI_ROUTE_COUNT + 4]);
    EDBS_CourseList list;
    if (EDBS_GetCourseList(&list) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int deleted = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        bool referred = false;
        for (CourseID id : used) referred = referred || id == list.ids[i];
        if (referred) continue;
        // A course that cannot be deleted is just not counted, and the loop goes on with the next.
        if (EDBS_DeleteCourse(list.ids[i]) == EDBS_OK) ++deleted;
    }
    if (deleted > 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]-删除无用Course[%d]\n", deleted);
    return deleted;
}

int RCP_CopyCourse(CourseID source, CourseID target, uint32_t type) {
    return CopyCourse(source, target, type, false);
}

int RCP_CopyCourseKeepResults(CourseID source, CourseID target, uint32_t type) {
    return CopyCourse(source, target, type, true);
}

int RCP_PrepareCourse(CourseID course) {
    // Failure shows up only as a failed check; the result is 0 either way.
    if (EDBS_PrepareCourse(course) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

int RCP_SetCalcType(CourseID course, uint32_t type) {
    // The value sent to the engine store if the conversion leaves its output alone.
    // RCP_SetCourseCondition presets its own value in the same way.
    uint32_t engineType = 12;
    SF_LIB_CalcTypeToEngineStore(type, &engineType);
    if (EDBS_SetCalcType(course, engineType) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

namespace {
// Reads the stored type and converts it to interface numbering. On a failed read *type is still
// written, from the fallback, and the result is -1, so a caller that ignores the result gets a
// defined value.
int ReadCalcType(CourseID course, uint32_t* type, uint32_t fallback) {
    if (!type) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t engineType = 0;
    int ret = 0;
    if (EDBS_GetCalcType(course, &engineType) != EDBS_OK) {
        SF_ASSERT_FAIL();
        // The fallback replaces the engine's value before the conversion, so it has to be given in
        // engine numbering.
        engineType = fallback;
        ret = -1;
    }
    SF_LIB_CalcTypeFromEngine(engineType, type);
    return ret;
}
}  // namespace

int RCP_GetCalcType(CourseID course, uint32_t* type) { return ReadCalcType(course, type, 4); }
// Differs from RCP_GetCalcType only in the fallback used after a failed read, 0 instead of 4.
int RCP_GetCourseCalcType(CourseID course, uint32_t* type) { return ReadCalcType(course, type, 0); }

int RCP_SetCourseCondition(CourseID course, uint32_t condition) {
    uint32_t engineCondition = 20;
    SF_LIB_CourseTypeToEngine(condition, &engineCondition);
    if (EDBS_SetCourseCondition(course, engineCondition) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

namespace {
// Shared by the getters that take a course. A value that is not stored quietly counts as 0;
// another error also gives 0 but raises a failed check. The result is -1 only for a null out.
int ReadCount(int (*read)(CourseID, uint32_t*), CourseID course, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t value = 0;
    int ret = read(course, &value);
    if (ret != EDBS_OK && ret != EDBS_NOT_STORED) SF_ASSERT_FAIL();
    *out = ret == EDBS_OK ? value : 0;
    return 0;
}

// A value of the active course; none is 0. -206 is tolerated when allowed.
int ReadActiveValue(int (*read)(CourseID, uint32_t*), uint32_t* out, bool notStoredOk) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *out = 0;
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&course);
    // Having no active course is a normal state: the value is 0 and the call succeeds without
    // asking the database.
    if (course == EDBA_INVALID_COURSEID) return 0;
    uint32_t value = 0;
    int ret = read(course, &value);
    if (ret == EDBS_OK) {
        *out = value;
        return 0;
    }
    // With notStoredOk false, as RCP_GetCourseValueD passes it, a missing value is a failure like
    // any other; *out is 0 in both cases.
    if (ret == EDBS_NOT_STORED && notStoredOk) return 0;
    SF_ASSERT_FAIL();
    return -1;
}

// Fits the four-argument database call to the two-argument form that ReadActiveValue expects,
// asking for no extra buffer.
int ReadValueB(CourseID course, uint32_t* value) { return EDBS_GetCourseValueB(course, value, nullptr, 0); }
}  // namespace

int RCP_GetDestCount(CourseID course, uint32_t* count) { return ReadCount(EDBS_GetDestCount, course, count); }
int RCP_GetCourseValueC(CourseID course, uint32_t* value) { return ReadCount(EDBS_GetCourseValueC, course, value); }
int RCP_GetCourseValueA(uint32_t* value) { return ReadActiveValue(EDBS_GetCourseValueA, value, true); }
int RCP_GetCourseValueB(uint32_t* value) { return ReadActiveValue(ReadValueB, value, true); }
int RCP_GetCourseValueD(uint32_t* value) { return ReadActiveValue(EDBS_GetCourseValueD, value, false); }

int RCP_GetCourseValueBEx(uint32_t* value, void* buffer, uint32_t size) {
    // Uses the current course even while a temporary one is set, unlike RCP_GetCourseValueB, which
    // follows the active course.
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    int ret = EDBS_GetCourseValueB(course, value, buffer, size);
    return ret == EDBS_OK || ret == EDBS_NOT_STORED ? 0 : -1;
}

int RCP_GetCourseCount(uint32_t* count) {
    if (!count) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CourseID current = EDBA_INVALID_COURSEID, temporary = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    TPD_GetCourseIDTemp(&temporary);
    *count = (current != EDBA_INVALID_COURSEID ? 1 : 0) + (temporary != EDBA_INVALID_COURSEID ? 1 : 0);
    return 0;
}

int RCP_UpdateCourseStatus(int32_t index, int32_t status) {
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    if (EDBS_UpdateCourseStatus(course, index, status) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

int RCP_SetPointPassed(int32_t index, int32_t flag) {
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    if (EDBS_SetPointPassed(course, index, flag) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

// ---- Calculation state -------------------------------------------------------------

int RCP_GetCalcStatus(CourseID course, int32_t* status) {
    if (!status) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (course == EDBA_INVALID_COURSEID) {
        *status = 0;
        return 0;
    }
    // An unreadable course is no finished one: a running calculation on it must
    // still be stopped, so the caller hears of the failure.
    CoursePointList list;
    if (!ReadPoints(course, &list)) return -1;
    // Stands when no point contradicts it, so a course with no points left to check counts as
    // finished.
    uint32_t state = kCalcFinished;
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i) {
        const CoursePoint& point = list.points[i];
        if (!Present(point) || point.passed) continue;
        if (point.calcState != kCalcFinished) {
            state = point.calcState;
            break;
        }
        // After a failed section the later points are not looked at: a failure at point 1 with
        // point 2 still at calcState 0 is reported as finished, not as 0.
        if (point.calcResult == kResultFailure) break;
    }
    // Status 0 is kept for "no course", so a converted 0 of an existing course is raised to 1.
    uint32_t out = ToInterface(state);
    *status = out == 0 ? 1 : static_cast<int32_t>(out);
    return 0;
}

int RCP_GetLastDestCalcStatus(CourseID course, uint32_t* result) {
    if (!result) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CoursePointList list;
    if (!ReadPoints(course, &list)) return -1;
    // Walks backwards from point 5 to point 1, so the furthest point with a result wins, passed or
    // not. If none has one, the call returns 0 and *result keeps the caller's value, so callers
    // should preset it.
    for (int32_t i = EDBS_COURSE_POINTS - 1; i >= 1; --i) {
        const CoursePoint& point = list.points[i];
        if (Present(point) && point.calcResult != 0) {
            *result = ToInterface(point.calcResult);
            break;
        }
    }
    return 0;
}

int RCP_GetStartPointValue(CourseID course, uint32_t* value) {
    if (!value) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CoursePointList list;
    if (!ReadPoints(course, &list)) return -1;
    // Takes the first used point, which is index 0 when a start point is stored and a later one
    // otherwise. With no used point *value is not written.
    for (const CoursePoint& point : list.points) {
        if (Present(point)) {
            *value = point.calcDetail;
            break;
        }
    }
    return 0;
}

namespace {
// Common reader behind the three RCP_GetPointCalc functions; which selects the value. State and
// result are converted to interface numbering, while the detail is passed on as stored.
int ReadPointCalcInfo(CourseID course, int32_t point, int32_t which, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t value = 0;
    if (EDBS_GetPointCalcInfo(course, point, which, &value) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *out = which == EDBS_CALCINFO_DETAIL ? value : ToInterface(value);
    return 0;
}

int ReadCourseInfo(CourseID course, CoursePoint* point) {
    // The call needs somewhere to put the index, but the callers use only the point.
    int32_t index = 0;
    std::memset(point, 0, sizeof(*point));
    if (EDBS_GetCourseInfo(course, &index, point) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}
}  // namespace

int RCP_GetPointCalcStatus(CourseID course, int32_t point, uint32_t* status) {
    return ReadPointCalcInfo(course, point, EDBS_CALCINFO_STATE, status);
}
int RCP_GetPointCalcResult(CourseID course, int32_t point, uint32_t* result) {
    return ReadPointCalcInfo(course, point, EDBS_CALCINFO_RESULT, result);
}
int RCP_GetPointCalcDetail(CourseID course, int32_t point, uint32_t* detail) {
    return ReadPointCalcInfo(course, point, EDBS_CALCINFO_DETAIL, detail);
}

int RCP_GetCalcResult(CourseID course, uint32_t* result, uint32_t* detail) {
    if (!result) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // No course gives result 0 and success; *detail is not written on this path.
    if (course == EDBA_INVALID_COURSEID) {
        *result = 0;
        return 0;
    }
    CoursePoint point;
    if (ReadCourseInfo(course, &point) != 0) return -1;
    *result = ToInterface(point.calcResult);
    // The detail is optional, so a null pointer is accepted here, unlike for result.
    if (detail) *detail = point.calcDetail;
    return 0;
}

int RCP_GetTargetCalcState(CourseID course, uint32_t* state) {
    if (!state) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CoursePoint point;
    if (ReadCourseInfo(course, &point) != 0) return -1;
    *state = ToInterface(point.calcState);
    return 0;
}

int RCP_GetTargetRoutePoint(CourseID course, RoutePoint* record) {
    if (!record) {
        SF_ASSERT_FAIL();
        return -1;
    }
    std::memset(record, 0, sizeof(*record));
    CoursePoint point;
    std::memset(&point, 0, sizeof point);
    int32_t index = 0;
    int ret = EDBS_GetTargetRoutePoint(course, &point, &index);
    // A course without a target is no error: the caller gets success and a zeroed record,
    // recognisable by kind 0.
    if (ret == EDBS_NOT_STORED) return 0;
    if (ret != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SF_LIB_CoursePointToRoutePoint(&point, record, static_cast<uint32_t>(index));
    return 0;
}

int RCP_GetAllRoutePoints(RoutePoint records[6]) {
    if (!records) {
        SF_ASSERT_FAIL();
        return -1;
    }
    std::memset(records, 0, sizeof(RoutePoint) * EDBS_COURSE_POINTS);
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&course);
    // With no active course the call succeeds and all six records are zero, so callers have to
    // look at kind and not just at the result.
    if (course == EDBA_INVALID_COURSEID) return 0;
    CoursePointList list;
    if (!ReadPoints(course, &list)) return -1;
    // Records keep the index of their course point; unused points stay as zeroed gaps and are not
    // closed up.
    for (int32_t i = 0; i < EDBS_COURSE_POINTS; ++i)
        if (Present(list.points[i])) SF_LIB_CoursePointToRoutePoint(&list.points[i], &records[i], i);
    return 0;
}

int RCP_GetRoutePointRecord(int32_t point, RoutePoint* record) {
    if (!record || point < 0 || point >= EDBS_COURSE_POINTS) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Reads the whole list and picks one record, so an unused point comes back zeroed with result
    // 0. Only a failed read gives a zeroed record with -1; a bad argument leaves the record
    // untouched.
    RoutePoint all[EDBS_COURSE_POINTS];
    if (RCP_GetAllRoutePoints(all) != 0) {
        std::memset(record, 0, sizeof(*record));
        return -1;
    }
    *record = all[point];
    return 0;
}

int RCP_IsRoutePointPending(int32_t point) {
    // Answers a yes/no question, so a bad index, a missing course and an unreadable list all count
    // as "not pending" and never as -1.
    if (point < 0 || point >= EDBS_COURSE_POINTS) return 0;
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&course);
    if (course == EDBA_INVALID_COURSEID) return 0;
    CoursePointList list;
    if (!ReadPoints(course, &list)) return 0;
    const CoursePoint& p = list.points[point];
    return Present(p) && !p.passed && !p.skipped ? 1 : 0;
}

namespace {
// The condition record of a course: zeroed, then the 320-byte block as `read` gives it
// (the database or the route engine, both 0 on success), converted.
template <class Read>
int ReadConditionRecord(Read read, CourseID course, RouteConditionRecord* record) {
    if (!record) {
        SF_ASSERT_FAIL();
        return -1;
    }
    std::memset(record, 0, sizeof(*record));
    EDBS_MultiRouteCondition block;
    std::memset(&block, 0, sizeof block);
    if (read(course, &block) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    SF_LIB_ConvConditionRecord(&block, record);
    return 0;
}
}  // namespace

// Takes the conditions as stored in the database; RCP_GetMultiRouteConditionRC asks the route
// engine for the same block and shares the conversion.
int RCP_GetMultiRouteConditionDB(CourseID course, RouteConditionRecord* record) {
    return ReadConditionRecord(EDBS_GetMultiRouteCondition, course, record);
}

int RCP_GetMultiRouteConditionRC(CourseID course, RouteConditionRecord* record) {
    return ReadConditionRecord(RC_GetMultiRouteCondition, course, record);
}

int RCP_GetSectionSummary(CourseID course, int32_t section, RouteSummary* summary) {
    if (!summary) {
        SF_ASSERT_FAIL();
        return -1;
    }
    std::memset(summary, 0, sizeof(*summary));
    EDBS_SectionSummary stored;
    // Returns -1 without a failed check, so callers may probe for sections that might have no
    // summary; the output is already zeroed by then.
    if (EDBS_GetSectionSummary(course, section, &stored) != EDBS_OK) return -1;
    SF_LIB_CopyRouteSummary(&stored, summary);
    return 0;
}
