#include "Source/Proxy/TravelPlan_Result.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Pending.h"
#include "Source/Proxy/UserGuide_Pending.h"
#include "Source/SysProxy/SysSetting.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/TPProxy/TravelSetting.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kTraceBase = 0x11340;
const uint32_t kRequestRestore = 6;
const uint32_t kResultSuccess = 1;
const uint32_t kResultFailure = 2;
const uint32_t kCourseTypeNew = 2;
const uint32_t kNoCondition = 20;
const uint32_t kAvoidHighways = 0x80;
const uint32_t kRemainingThreshold = 2000;

int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

bool RouteActive() {
    uint32_t active = 0;
    SF_SAVE_IsRouteActive(&active);
    return active != 0;
}

void RecordOffRoad() { DSP_SetVehicleOffRoad(RMP_IsVehicleOnRoad() == 0 ? 1 : 0); }

void ReportFailure(const char* name) { SF_PIF_ReportFailure(__FILE__, __LINE__, name); }

// The route-plan operations of this file also trace their start.
template <typename Body>
int RunLocked(const char* name, Body body) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: %s() : Start\n", name);
    return SF_PIF_RunLocked(__FILE__, __LINE__, name, body);
}

int ReadRecord(CourseID course, CoursePointList* list) {
    std::memset(list, 0, sizeof *list);
    return EDBS_GetCoursePoints(course, list) == EDBS_OK ? 0 : Refuse();
}

// The multi-route display rule: alternatives are drawn for one destination unless
// highways are avoided.
bool ShowsAlternatives(uint32_t destinations, uint32_t flags) {
    return destinations < 2 && !(destinations == 1 && (flags & kAvoidHighways));
}

// Guidance after a selection: an automatic course is guided again at once; a user
// calculation's course is started by the interface itself.
int GuideAfterSelection() {
    if (!RouteActive()) return 0;
    const CourseID current = SF_PIF_CurrentCourse();
    uint32_t type = 0;
    if (RCP_GetCourseCalcType(current, &type) != 0) return -1;
    if (SF_PIF_IsAutomaticCalcType(type) && GCP_StartGuide(current, 0) != 0) return -1;
    RecordOffRoad();
    if (GCP_SetRerouteFlag(current, 1) != 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]:GCP_SetRerouteFlag failure\n");
    return 0;
}

int StopGuideForSelection() {
    if (GCP_GetGuideStatus() == 0) return 0;
    const CourseID current = SF_PIF_CurrentCourse();
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:ProxyTP开始计算：GCP_StopGuide[%d]\n", current);
    return GCP_StopGuide(current);
}

// Speaks a calculation result; false when nothing was spoken.
bool SpeakResult(bool success) {
    int32_t language = 0;
    SYS_GetVoiceLanguage(&language);
    const char* text = nullptr;
    if (language == 0)
        text = success ? "1110*" : "1111*";
    else if (language == 1)
        text = success ? "Route calculating success." : "Route calculating failure.";
    if (!text) {
        SF_ASSERT_FAIL();
        return false;
    }
    RCP_PlayVoiceText(text, language, 8, 1);
    return true;
}

}  // namespace

// ---- Calculation serials ----------------------------------------------------------------------

namespace {

// The serials of the interface's calculations and the course of the result posted last,
// written by the interface and the route engine's notice on their threads.
std::mutex g_serialMutex;
uint32_t g_calcSerial = 0;
std::atomic<uint32_t> g_calcAnswered{0};
CourseID g_calcCourse = EDBA_INVALID_COURSEID;
// The latest calculation's serial once the route engine has reported a result of it: a result
// update requested by an earlier calculation may be handled after a new one has started.
uint32_t g_resultPosted = 0;
// The course the result reported last lies in, until the update takes it.
CourseID g_resultCourse = EDBA_INVALID_COURSEID;
// Taken by the result update for its work (proxy thread, under the common lock).
uint32_t g_updateAnswers = 0;
CourseID g_updateCourse = EDBA_INVALID_COURSEID;

void FireCalcResult() {
    g_calcAnswered = g_updateAnswers;
    SF_PIF_FireModelEvent(ME_SF_CALC_RESULT);
}

}  // namespace

void proxy_TP_NoteCalcResultPosted(CourseID notified, CourseID kept) {
    std::lock_guard<std::mutex> lock(g_serialMutex);
    if (notified == g_calcCourse) g_resultPosted = g_calcSerial;
    g_resultCourse = kept;
}

void proxy_TP_NoteCalcStarted(CourseID course) {
    std::lock_guard<std::mutex> lock(g_serialMutex);
    g_calcAnswered = 0;
    g_resultPosted = 0;
    g_calcCourse = course;
    g_calcSerial = g_calcSerial + 1 ? g_calcSerial + 1 : 1;
}

int PIF_GetCalcSerials(uint32_t* latest, uint32_t* answered) {
    std::lock_guard<std::mutex> lock(g_serialMutex);
    if (latest) *latest = g_calcSerial;
    if (answered) *answered = g_calcAnswered.load();
    return 0;
}

// ---- Result updates --------------------------------------------------------------------------

int proxy_TP_CalcResultUpdate(void) {
    SF_PifTrace trace(kTraceBase, 1);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: proxy_TP_CalcResultUpdate() : Start\n");
    SF_CommonScope lock;
    {
        std::lock_guard<std::mutex> serials(g_serialMutex);
        g_updateAnswers = g_resultPosted;
        g_updateCourse = g_resultCourse;
        g_resultCourse = EDBA_INVALID_COURSEID;
    }
    // A request whose result the update before it has taken already (that request waited for
    // the lock while the engine reported the next result): the two collapse into one update,
    // as two requests still queued do.
    if (g_updateCourse == EDBA_INVALID_COURSEID) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:路线计算结果已更新，无新的结果\n");
        return 0;
    }
    if (proxy_TP_CalcResultUpdateByType() != 0) {
        ReportFailure("proxy_TP_CalcResultUpdate");
        proxy_TP_RecoverFromFailure();
        FireCalcResult();
    }
    g_updateCourse = EDBA_INVALID_COURSEID;
    return 0;
}

int proxy_TP_CalcResultUpdateByType(void) {
    const CourseID current = SF_PIF_CurrentCourse();
    const CourseID temporary = SF_PIF_TemporaryCourse();
    VKL_Fenrik_DebugPrintf(
        "[UG]-[SF]:路线计算结果更新取得两个CourseID：RCP_GetCourseID[%d] RCP_GetCourseIDTemp[%d]\n", current,
        temporary);
    // The result of a calculation stopped or replaced since: its course is neither the temporary
    // course nor, without one, the current course. Nothing is updated and nothing is fired: the
    // interface reads the answered serial when it handles the event, by when the next
    // calculation may have answered, and would take this event for a second answer.
    const CourseID own = temporary != EDBA_INVALID_COURSEID ? temporary : current;
    if (g_updateCourse != EDBA_INVALID_COURSEID && g_updateCourse != own) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:计算结果属于CourseID[%d]，该计算已停止，不更新\n", g_updateCourse);
        return 0;
    }
    uint32_t type = 0;
    if (temporary != EDBA_INVALID_COURSEID) {
        if (RCP_GetCourseCalcType(temporary, &type) != 0) return -1;
    } else {
        if (RCP_GetCourseCalcType(current, &type) != 0) return -1;
        // A calculation on the current course itself (restart of an abandoned
        // reroute) is reported like a user calculation.
        if (SF_PIF_IsAutomaticCalcType(type)) type = 1;
    }
    switch (type) {
    case 0: case 1: case 2: case 3: case 6: case 10:
        if (proxy_TP_UserCalcUpdate(current, temporary, type) != 0) return -1;
        FireCalcResult();
        return 0;
    case 4: case 5: case 7: case 8: case 12:
        return proxy_TP_AutoCalcUpdate(current, temporary, type) != 0 ? -1 : 0;
    case 11:
        proxy_TP_RestoreCalcUpdate(current, temporary);
        SF_PIF_FireModelEvent(ME_SF_RESTORE_DONE);
        return 0;
    default:
        return Refuse();
    }
}

int proxy_TP_UserCalcUpdate(CourseID current, CourseID temporary, uint32_t type) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:proxy_TP_UserCalcUpdate  CourseID[%d], stCourseIDTemp[%d]\n", current,
                           temporary);
    if (temporary != EDBA_INVALID_COURSEID) {
        uint32_t result = 0;
        if (RCP_GetCalcResult(temporary, &result, nullptr) != 0) return -1;
        if (result == kResultSuccess) {
            proxy_TP_CalcAnswered(g_updateAnswers, true);
            if (RCP_IsUserCalcPending()) {
                RCP_SetUserCalcPending(0);
                SF_PIF_FireModelEvent(ME_SF_USER_CALC_OK);
                return 0;
            }
            if (type == PIF_CALC_TYPE_MULTI_ROUTE && RCP_SetCourseCondition(current, 0) != 0) return -1;
        } else if (result == kResultFailure) {
            proxy_TP_CalcAnswered(g_updateAnswers, false);
            if (RCP_IsUserCalcPending()) {
                RCP_SetUserCalcPending(0);
                SF_PIF_FireModelEvent(ME_SF_USER_CALC_FAILED);
                return 0;
            }
        } else {
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:正常情况，处理异步问题,Assert用于判断是否Case是否存在\n");
            SF_ASSERT_FAIL();
            return 0;
        }
    }
    if (!RouteActive()) return 0;
    SF_PIF_ShowCourse(current);
    if (GCP_GetGuideStatus() == 1) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:引导状态，更新Course[%d]\n", current);
        if (temporary != EDBA_INVALID_COURSEID) SF_ASSERT_FAIL();
        if (GCP_UpdateCourse(&current) != 0) return -1;
    }
    return 0;
}

int proxy_TP_RestoreCalcUpdate(CourseID current, CourseID temporary) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:proxy_TP_RestoreCalcUpdate  CourseID[%d], stCourseIDTemp[%d]\n", current,
                           temporary);
    CourseID course = current;
    bool show = true;
    if (temporary != EDBA_INVALID_COURSEID) {
        uint32_t result = 0;
        if (RCP_GetCalcResult(temporary, &result, nullptr) != 0) {
            show = false;
        } else {
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:路线恢复计算完成后，删除旧的CourseID：[%d]\n", current);
            CourseID old = current;
            RCP_DeleteCourseID(&old);
            RCP_PutCourseID(temporary);
            RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
            course = temporary;
            if (result == kResultSuccess) RecordOffRoad();
        }
    }
    if (show) {
        SF_PIF_ShowCourse(course);
        RecordOffRoad();
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:Notify UI Restore Finished. stCourseID[%d] [%d]\n", course, temporary);
    return 0;
}

// ---- Restore of the backed-up route ---------------------------------------------------------------

int proxy_TP_RestoreCalculate(void) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: proxy_TP_RestoreCalculate() \n");
    CoursePointList backup;
    std::memset(&backup, 0, sizeof backup);
    if (SF_SAVE_CopyBackup(&backup) != 0 || backup.points[0].kind == 0) return 0;
    for (int i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (backup.points[i].kind != 0 && backup.points[i].passed == 0) return 1;
    return 0;
}

int proxy_TP_IsRemainingAtLeast2000(void) {
    uint32_t a = 0, b = 0;
    RGP_GetSectionEndGuidance(&a, &b);
    return b >= kRemainingThreshold ? 1 : 0;
}

int PIF_RestoreCalculate(uint32_t kind) {
    SF_PifTrace trace(kTraceBase, 2);
    if (kind == PIF_CALC_TYPE_RESTORE) return proxy_TP_RestoreCalculate();
    if (kind == PIF_CALC_TYPE_CIRCUITY) return proxy_TP_IsRemainingAtLeast2000();
    SF_ASSERT_FAIL();
    return 1;
}

int PIF_PostRestoreCalculate(void) {
    SF_PifTrace trace(kTraceBase, 3);
    if (proxy_TP_RestoreCalculate() != 1) return -1;
    SF_PT_PostRequest(kRequestRestore);
    return 0;
}

int proxy_TP_StartRestoreCalculate(void) {
    if (proxy_TP_RestoreCalculate() != 1) return 0;
    if (proxy_TP_StartCalculate(PIF_CALC_TYPE_RESTORE) != 0) return Refuse();
    return 0;
}

int proxy_TP_RestoreCalculate_Inner(void) {
    SF_PifTrace trace(kTraceBase, 4);
    return RunLocked("proxy_TP_RestoreCalculate_Inner", proxy_TP_StartRestoreCalculate);
}

// ---- Course selection ---------------------------------------------------------------------------------

int proxy_TP_AdoptCourse(CourseID dropped, CourseID kept) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:路线计算完成后，删除的CourseID：[%d]\n", dropped);
    RCP_DeleteCourseID(&dropped);
    RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    RCP_PutCourseID(kept);
    RecordOffRoad();
    if (RouteActive())
        SF_PIF_ShowCourse(kept);
    else
        SF_ASSERT_FAIL();
    return 0;
}

int proxy_TP_SelectCourse(uint32_t courseType) {
    const CourseID temporary = SF_PIF_TemporaryCourse();
    if (temporary == EDBA_INVALID_COURSEID) return 0;
    const CourseID current = SF_PIF_CurrentCourse();
    if (current == EDBA_INVALID_COURSEID) return Refuse();
    if (StopGuideForSelection() != 0) return -1;
    if (courseType == kCourseTypeNew)
        proxy_TP_AdoptCourse(current, temporary);
    else
        proxy_TP_AdoptCourse(temporary, current);
    return GuideAfterSelection();
}

int PIF_SelectCourse_Inner(uint32_t courseType) {
    SF_PifTrace trace(kTraceBase, 5);
    return RunLocked("PIF_SelectCourse_Inner", [courseType] { return proxy_TP_SelectCourse(courseType); });
}

// Only the alternatives of the last multi-route calculation are candidates: other
// stored courses (a course set aside by the simulator, a stale copy) may carry the
// same route condition.
int proxy_TP_FindCourseOfCondition(uint32_t condition, CourseID* course) {
    if (!course) return Refuse();
    CourseID slots[TPD_MULTI_ROUTE_COUNT];
    RCP_GetMultiRouteCourseIDs(slots);
    for (CourseID id : slots) {
        if (id == EDBA_INVALID_COURSEID) continue;
        CoursePointList list;
        if (ReadRecord(id, &list) != 0) return -1;
        if (list.routeCondition == condition) *course = id;
    }
    return *course == EDBA_INVALID_COURSEID ? -1 : 0;
}

int PIF_GetCourseIDOfCalcType_Inner(uint32_t courseType, CourseID* course) {
    SF_PifTrace trace(kTraceBase, 6);
    uint32_t condition = kNoCondition;
    SF_LIB_CourseTypeToEngine(courseType, &condition);
    return RunLocked("PIF_GetCourseIDOfCalcType_Inner",
                     [condition, course] { return proxy_TP_FindCourseOfCondition(condition, course); });
}

// Keeps the alternative of one route condition and deletes the other alternatives.
// Courses that are not alternatives of the multi-route calculation are not touched.
int proxy_TP_KeepCourseOfCondition(uint32_t condition, uint32_t setRegular) {
    CourseID slots[TPD_MULTI_ROUTE_COUNT];
    RCP_GetMultiRouteCourseIDs(slots);
    for (CourseID id : slots) {
        if (id == EDBA_INVALID_COURSEID) continue;
        CoursePointList list;
        if (ReadRecord(id, &list) != 0) return -1;
        if (list.routeCondition == condition) {
            RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
            RCP_PutCourseID(id);
            if (setRegular && RCP_SetCalcType(id, PIF_CALC_TYPE_REGULAR) != 0) return Refuse();
            SF_PIF_ShowCourse(id);
            // The backup names the alternative kept for guidance, so that a restart restores it.
            if (setRegular) SF_SAVE_SaveCourse(id);
            continue;
        }
        RCP_KeepMultiRouteCourseID(&id);
        const uint32_t slot = list.routeCondition;
        CourseID doomed = id;
        RCP_DeleteCourseID(&doomed);
        if (setRegular && slot < TPD_MULTI_ROUTE_COUNT) {
            const CourseID none = EDBA_INVALID_COURSEID;
            RCP_PutMultiRouteCourseID(&none, slot);
        }
    }
    return 0;
}

int proxy_TP_SelectCourseID(uint32_t courseType, uint32_t setRegular) {
    if (StopGuideForSelection() != 0) return -1;
    proxy_TP_KeepCourseOfCondition(courseType, setRegular);
    return GuideAfterSelection();
}

int PIF_SelectCourseID_Inner(uint32_t courseType, uint32_t setRegular) {
    SF_PifTrace trace(kTraceBase, 7);
    return RunLocked("PIF_SelectCourseID_Inner",
                     [courseType, setRegular] { return proxy_TP_SelectCourseID(courseType, setRegular); });
}

// Runs under "C_SF_COMMON" as a whole: it deletes and replaces courses, which a
// result update on the proxy thread must not see half done.
int PIF_SelectMultiRoute(uint32_t courseType) {
    SF_PifTrace trace(kTraceBase, 8);
    SF_CommonScope lock;
    CourseID course = SF_PIF_CurrentCourse();
    const CourseID temporary = SF_PIF_TemporaryCourse();
    RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    if (temporary != EDBA_INVALID_COURSEID) RCP_DeleteCourseID(&course);
    RCP_PutCourseID(EDBA_INVALID_COURSEID);
    PIF_GetCourseIDOfCalcType_Inner(courseType, &course);
    RCP_PutCourseID(course);
    if (RCP_SetCourseCondition(course, courseType) != 0) return Refuse();
    RecordOffRoad();

    CourseID ids[TPD_MULTI_ROUTE_COUNT];
    RCP_GetMultiRouteCourseIDs(ids);
    uint32_t destinations = 0, flags = 0;
    if (RCP_GetDestCount(course, &destinations) != 0) return Refuse();
    if (TRS_GetRouteCondition(&flags) != 0) return Refuse();
    // The chosen course goes last, so it is drawn on top of the others.
    CourseID shown[TPD_MULTI_ROUTE_COUNT];
    uint32_t count = 0;
    if (ShowsAlternatives(destinations, flags)) {
        for (uint32_t i = 0; i < TPD_MULTI_ROUTE_COUNT; ++i) shown[i] = ids[i];
        for (uint32_t i = 0; i + 1 < TPD_MULTI_ROUTE_COUNT; ++i) {
            if (shown[i] != course) continue;
            shown[i] = shown[TPD_MULTI_ROUTE_COUNT - 1];
            shown[TPD_MULTI_ROUTE_COUNT - 1] = course;
            break;
        }
        count = TPD_MULTI_ROUTE_COUNT;
    } else {
        for (CourseID id : ids)
            if (id != EDBA_INVALID_COURSEID && id != course) shown[count++] = id;
        shown[count++] = course;
    }
    ISP_VIEW_SetCourse(count, shown);
    SF_SAVE_PutShownCourseID(course);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:复数路线——用户选择的计算条件：[%d]\n", courseType);
    return 0;
}

int PIF_GetMultiRouteCondition(RouteConditionRecord* entries) {
    SF_PifTrace trace(kTraceBase, 9);
    if (!entries) return -1;
    CourseID active = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&active);
    CourseID ids[TPD_MULTI_ROUTE_COUNT];
    uint32_t destinations = 0, flags = 0;
    if (RCP_GetMultiRouteCourseIDs(ids) != 0 || RCP_GetDestCount(active, &destinations) != 0 ||
        TRS_GetRouteCondition(&flags) != 0)
        return -1;
    if (ShowsAlternatives(destinations, flags)) {
        for (uint32_t i = 0; i < TPD_MULTI_ROUTE_COUNT; ++i) {
            if (ids[i] == EDBA_INVALID_COURSEID) continue;
            RouteConditionRecord record;
            if (RCP_GetMultiRouteConditionRC(ids[i], &record) != 0) return -1;
            entries->entries[i] = record.entries[i];
        }
        return 0;
    }
    CoursePointList list;
    std::memset(&list, 0, sizeof list);
    if (EDBS_GetCoursePoints(active, &list) != EDBS_OK) return -1;
    RouteConditionRecord record;
    if (RCP_GetMultiRouteConditionDB(active, &record) != 0) return -1;
    if (list.routeCondition < TPD_MULTI_ROUTE_COUNT) {
        entries->entries[list.routeCondition].words[0] = record.entries[list.routeCondition].words[0];
        entries->entries[list.routeCondition].words[1] = record.entries[list.routeCondition].words[1];
    }
    return 0;
}

// ---- Without callers ------------------------------------------------------------------------------------

int proxy_TP_MultiRouteCalcUpdate(CourseID current, CourseID temporary) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_CALC_TYPE_MULTI_ROUTE计算完成后，删除的CourseID：[%d]\n", current);
    RCP_DeleteCourseID(&current);
    RCP_PutCourseID(temporary);
    RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    if (RCP_SetCourseCondition(temporary, 0) != 0) return Refuse();
    uint32_t result = 0;
    if (RCP_GetCalcResult(temporary, &result, nullptr) != 0) return Refuse();
    if (!SpeakResult(result == kResultSuccess)) return -1;
    SF_PIF_ShowCourse(temporary);
    RecordOffRoad();
    return 0;
}

int proxy_TP_UserCalcVoice(CourseID current, CourseID temporary) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:proxy_TP_UserCalcUpdate  CourseID[%d], stCourseIDTemp[%d]\n", current,
                           temporary);
    if (temporary == EDBA_INVALID_COURSEID) return 0;
    uint32_t result = 0;
    if (RCP_GetCalcResult(temporary, &result, nullptr) != 0) return Refuse();
    if (result != kResultSuccess && result != kResultFailure) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:正常情况，处理异步问题,Assert用于判断是否Case是否存在\n");
        return 0;
    }
    SpeakResult(result == kResultSuccess);
    return 0;
}
