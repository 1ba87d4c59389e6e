/*
 * Stands in for guidance control, the route-calculation proxy, the map view and the guidance
 * engine while the simulator is tested. Guidance calls change or report one shared state object
 * and leave a text line in its log, which tests compare in order. Course operations are not faked
 * all the way: they go through to the course database and the current-course store, so copies and
 * deletions really happen there. The state is reached from the test and the proxy thread, so the
 * functions here take its mutex around each access.
 */
#include "tests/service/simulator/SimulatorFakes.h"

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/Library/SF_Records.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/MapDataAccess.h"
#include "platform/engines/UG.h"

// Built on first use and kept for the whole process, so what one test sets stays until Reset.
SimulatorFakes& Fakes() {
    static SimulatorFakes f;
    return f;
}

// Restores the same values as the initialisers in the header; a new field has to be added in both
// places. Courses in the database are not touched.
void SimulatorFakes::Reset() {
    std::lock_guard<std::mutex> lock(m);
    guideStatus = 0;
    guided = EDBA_INVALID_COURSEID;
    lastDestReached = 0;
    failCopy = false;
    dataMode = 1;
    simulationMode = 0;
    matchValues = 0;
    calls.clear();
}

// Takes the mutex itself. It is not recursive, so a caller must not hold it yet; the guidance
// fakes therefore record first and lock afterwards.
void SimulatorFakes::Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(m);
    calls.push_back(call);
}

// Hands out a copy made under the lock, so the caller can compare it while other threads go on
// recording.
std::vector<std::string> SimulatorFakes::Calls() {
    std::lock_guard<std::mutex> lock(m);
    return calls;
}

// ---- Guidance control ----------------------------------------------------------------------
uint32_t GCP_GetGuideStatus(void) {
    std::lock_guard<std::mutex> lock(Fakes().m);
    return Fakes().guideStatus;
}
int GCP_GetCourseID(CourseID* course) {
    std::lock_guard<std::mutex> lock(Fakes().m);
    *course = Fakes().guided;
    return 0;
}
int GCP_StartGuide(CourseID course, int32_t mode) {
    Fakes().Record("start " + std::to_string(course) + " " + std::to_string(mode));
    std::lock_guard<std::mutex> lock(Fakes().m);
    Fakes().guideStatus = 1;
    Fakes().guided = course;
    return 0;
}
// Only the status drops to 0. The guided course stays set until GCP_ClearGuideData or the next
// start.
int GCP_StopGuide(CourseID course) {
    Fakes().Record("stop " + std::to_string(course));
    std::lock_guard<std::mutex> lock(Fakes().m);
    Fakes().guideStatus = 0;
    return 0;
}
int GCP_ClearGuideData(void) {
    std::lock_guard<std::mutex> lock(Fakes().m);
    Fakes().guided = EDBA_INVALID_COURSEID;
    return 0;
}
int GCP_IsLastDestReached(CourseID, int32_t* reached) {
    std::lock_guard<std::mutex> lock(Fakes().m);
    *reached = Fakes().lastDestReached;
    return 0;
}
int GCP_SetRerouteFlag(CourseID course, uint32_t flag) {
    Fakes().Record("reroute " + std::to_string(course) + " " + std::to_string(flag));
    return 0;
}
int UGD_IsArrivalPending(void) { return 0; }
int UGD_GetAuxRecord(GuideNoticeRecord* record) {
    *record = GuideNoticeRecord{};
    return 0;
}

// ---- Route-calculation proxy -------------------------------------------------------------------
int RCP_GetCourseID(CourseID* id) { return TPD_GetCourseID(id); }
int RCP_PutCourseID(CourseID id) { return TPD_PutCourseID(id); }
int RCP_CreateCourseID(CourseID* id) { return EDBS_CreateCourse(id) == EDBS_OK ? 0 : -1; }
int RCP_DeleteUnusedCourses(CourseID) { return 0; }
// The caller's id is invalidated even when the deletion fails, so the result is the only sign of a
// failure.
int RCP_DeleteCourseID(CourseID* id) {
    const int ret = EDBS_DeleteCourse(*id) == EDBS_OK ? 0 : -1;
    *id = EDBA_INVALID_COURSEID;
    return ret;
}
int RCP_GetCalcType(CourseID course, uint32_t* type) { return EDBS_GetCalcType(course, type) == EDBS_OK ? 0 : -1; }
int RCP_CopyCourse(CourseID source, CourseID target, uint32_t type) {
    {
        // The lock ends with this block and is not held during the database calls below.
        std::lock_guard<std::mutex> lock(Fakes().m);
        if (Fakes().failCopy) return -1;
    }
    CoursePointList list;
    if (EDBS_GetCoursePoints(source, &list) != EDBS_OK) return -1;
    // Slots of kind 0 are empty and skipped; the others keep their index in the target. A failure
    // part way returns -1 and leaves the points already written. Calculated results are not copied
    // here but by RCP_TakeOverCourse.
    for (int32_t i = 0; i < EDBS_COURSE_POINTS; ++i)
        if (list.points[i].kind != 0 && EDBS_PutCoursePoint(target, i, &list.points[i]) != EDBS_OK) return -1;
    return EDBS_SetCalcType(target, type) == EDBS_OK ? 0 : -1;
}
int RCP_TakeOverCourse(CourseID from, CourseID to) { return EDBS_Engine_CopyResults(from, to) == EDBS_OK ? 0 : -1; }
int RCP_GetCalcStatus(CourseID, int32_t* status) {
    *status = 2;
    return 0;
}

// ---- Map view: the simulator only marks the simulated position and shows the course ---------
int ISP_VIEW_SetMarkItem64(int32_t, int32_t) { return 0; }
int ISP_VIEW_ClearMarkItem64(void) { return 0; }
int ISP_VIEW_SetCourse(uint32_t, const int32_t*) { return 0; }

// ---- Guidance engine and map data --------------------------------------------------------------
int32_t UG_SetSimulationMode(int32_t on) {
    std::lock_guard<std::mutex> lock(Fakes().m);
    Fakes().simulationMode = on;
    return 0;
}
int32_t UG_BeginStop() { return 0; }
int32_t UG_EndStop() { return 0; }
// Counts the calls only; the value handed over is not looked at.
int32_t UG_PassMatchValue(const uint32_t*) {
    std::lock_guard<std::mutex> lock(Fakes().m);
    ++Fakes().matchValues;
    return 0;
}
int32_t MapDataAccess_GetDataMode() {
    std::lock_guard<std::mutex> lock(Fakes().m);
    return Fakes().dataMode;
}
