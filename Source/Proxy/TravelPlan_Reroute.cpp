/*
 * Starts, cancels and finishes automatic route calculations: reroute, ITS detour, detour and
 * roundabout. Each handler runs its body through RunLocked, and the four starting bodies share
 * StartAutomatic, which differs only by an AutoStart table. A start copies the current course to a
 * new one, stores that as the temporary course and calculates it. proxy_TP_AutoCalcUpdate later
 * judges the result: a usable route stays temporary and is noted in s_accepted, a failed one is
 * deleted. A noted route that stays unanswered too long is made current by the next start, so the
 * temporary course must be settled before another is created.
 */
#include "Source/Proxy/TravelPlan_Reroute.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/SysProxy/SysSetting.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/vkl/VKL.h"

namespace {

// Paired with a number of its own, 1 to 5, in each traced function here.
const uint32_t kTraceBase = 0x11350;
const int32_t kCalcRunning = 1;
const int32_t kCalcFinished = 2;
const uint32_t kResultSuccess = 1;
const uint32_t kResultFailure = 2;
const uint32_t kDetailAvoided = 0x1;
const uint32_t kTypeRegular = 1;
// Types 4, 5, 7, 8 and 12 have no entry in the interface's enum in TravelPlan.h; they are started
// only from this file's tables.
const uint32_t kTypeFullReroute = 4;
const uint32_t kTypeQuickReroute = 5;
const uint32_t kTypeAutoDetour = 7;
const uint32_t kTypeRoundabout = 8;
const uint32_t kTypeITSDetour = 12;
const uint32_t kCourseTypeNew = 2;
const uint32_t kVoiceTextSize = 256;

// ", 路线中包含回避路段" in GBK, and its English form.
const char kAvoidedTextChinese[] = "\xc2\xb7\xcf\xdf\xd6\xd0\xb0\xfc\xba\xac\xbb\xd8\xb1\xdc\xc2\xb7\xb6\xce";
const char kAvoidedTextEnglish[] = "obviate fail";

// The automatic route accepted last, until a screen keeps it or the next automatic
// request takes it over. Proxy thread, under "C_SF_COMMON".
struct AcceptedRoute {
    CourseID course;
    uint32_t tick;
};
// An invalid course means no accepted route is waiting; the tick has no meaning then.
AcceptedRoute s_accepted = {EDBA_INVALID_COURSEID, 0};

// The texts and choices of one kind of automatic start.
struct AutoStart {
    // When set, a pending reroute cancel turns the start into a cancellation.
    bool cancelCheck;
    // When set, a start after the last destination was reached also asserts; either way it ends
    // with 0 and no calculation.
    bool assertOnReached;
    const char* busyLine;
    const char* currentLine;
    const char* createdLine;
    const char* storedLine;
    uint32_t (*calcType)(void);   // asked only when a calculation is really started
};

uint32_t RerouteType(void) { return RCP_IsRerouteRecalc() ? kTypeFullReroute : kTypeQuickReroute; }
uint32_t ITSDetourType(void) { return kTypeITSDetour; }
uint32_t DetourType(void) { return kTypeAutoDetour; }
uint32_t RoundaboutType(void) { return kTypeRoundabout; }

const char kRerouteBusy[] = "[UG]-[SF]:当前存在计算中的路线[%d],取消自动AutoRoute\n";
const char kRerouteCurrent[] = "[UG]-[SF]:AutoReroute取得当前使用的CourseID：[%d]\n";
const char kRerouteStored[] = "[UG]-[SF]:AutoReroute创建的新CourseID_RCP_PutCourseIDTemp：[%d]\n";

const AutoStart kReroute = {true, false, kRerouteBusy, kRerouteCurrent,
                            "[UG]-[SF]:AutoReroute创建CourseID[%d], enCalcType[%d]\n", kRerouteStored, RerouteType};
const AutoStart kITSDetour = {true, false, "[UG]-[SF]:当前存在计算中的路线[%d],取消自动ITSCircuity\n",
                              "[UG]-[SF]:ITSCircuity取得当前使用的CourseID：[%d]\n",
                              "[UG]-[SF]:ITSCircuity创建CourseID[%d], enCalcType[%d]\n",
                              "[UG]-[SF]:ITSCircuity创建的新CourseID_RCP_PutCourseIDTemp：[%d]\n", ITSDetourType};
const AutoStart kDetour = {false, true, kRerouteBusy, "[UG]-[SF]:AutoCircuity取得当前使用的CourseID：[%d]\n",
                           "[UG]-[SF]:AutoCircuity创建CourseID：[%d]\n",
                           "[UG]-[SF]:AutoCircuity创建的新CourseID_RCP_PutCourseIDTemp：[%d]\n", DetourType};
const AutoStart kRoundabout = {false, true, kRerouteBusy, kRerouteCurrent, "[UG]-[SF]:AutoReroute创建CourseID：[%d]\n",
                               kRerouteStored, RoundaboutType};

// For queries that are expected to work: the failure is asserted as well as returned. Other
// failures in this file just return -1.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// __FILE__ and __LINE__ are those of this helper for every handler, so only the name tells them
// apart.
int RunLocked(const char* name, int (*body)(void)) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: %s() : Start\n", name);
    return SF_PIF_RunLocked(__FILE__, __LINE__, name, body);
}

// An accepted automatic route still held as the temporary course, finished, and
// left unanswered for longer than the interface ever takes.
bool UnansweredRoute(CourseID temporary) {
    // The invalid id is ruled out first, because s_accepted.course holds the same value when
    // nothing waits and the two would compare equal.
    if (temporary == EDBA_INVALID_COURSEID || temporary != s_accepted.course) return false;
    uint32_t type = 0;
    int32_t status = 0;
    // The id alone is not enough: the course must still carry an automatic type and a finished
    // calculation. A query that fails counts as not unanswered, so the route is left alone.
    if (RCP_GetCourseCalcType(temporary, &type) != 0 || !SF_PIF_IsAutomaticCalcType(type)) return false;
    if (RCP_GetCalcStatus(temporary, &status) != 0 || status != kCalcFinished) return false;
    // Unsigned subtraction keeps the age right when the tick counter wraps: accepted at 0xFFFFFF00
    // and asked at 0x00000100 gives 0x200, or 512 ticks.
    return VKL_Fenrik_GetTickCount() - s_accepted.tick >= static_cast<uint32_t>(TP_AUTO_ROUTE_ADOPT_MS);
}

// Returns 0 both when a calculation was started and when there was nothing to do (cancelled, busy,
// destination reached); -1 means a step failed.
int StartAutomatic(const AutoStart& kind) {
    if (kind.cancelCheck) {
        uint32_t cancelled = 0;
        RCP_GetRerouteCancel(&cancelled);
        if (cancelled) {
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:proxy_TP_CancelAutoReroute 取消AutoRoute\n");
            if (proxy_TP_CancelAutoReroute() != 0) return Refuse();
            return 0;
        }
    }
    const CourseID temporary = SF_PIF_TemporaryCourse();
    if (temporary != EDBA_INVALID_COURSEID) {
        // A temporary course that is still calculating, was made by hand or was accepted only
        // recently blocks the new start.
        if (!UnansweredRoute(temporary)) {
            VKL_Fenrik_DebugPrintf(kind.busyLine, temporary);
            return 0;
        }
        // Nobody kept the route that was announced: keep it here, then go on from it.
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute adopts the unanswered course [%d]\n", temporary);
        s_accepted.course = EDBA_INVALID_COURSEID;
        if (proxy_TP_SelectCourse(kCourseTypeNew) != 0) return -1;
    }
    // Read only after a possible adoption, so that the new calculation starts from the adopted
    // route and not from the one it replaced.
    const CourseID current = SF_PIF_CurrentCourse();
    int32_t reached = 0;
    if (GCP_IsLastDestReached(current, &reached) != 0) return Refuse();
    if (reached) {
        if (kind.assertOnReached) SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:已经到达最后一个目的地，取消路线计算[%d]\n", current);
        return 0;
    }
    VKL_Fenrik_DebugPrintf(kind.currentLine, current);
    int32_t status = 0;
    if (RCP_GetCalcStatus(current, &status) != 0) return -1;
    // A calculation still running on the current course is stopped before the course is copied.
    // proxy_TP_CancelAutoReroute makes up for this by calculating an unfinished current course
    // again.
    if (status == kCalcRunning && RCP_StopCalculate(current) != 0) return -1;
    const uint32_t type = kind.calcType();
    CourseID course = EDBA_INVALID_COURSEID;
    if (RCP_CreateCourseID(&course) != 0) return -1;
    // Two of the tables have a text with a single %d; the surplus type argument is then ignored.
    VKL_Fenrik_DebugPrintf(kind.createdLine, course, type);
    if (RCP_CopyCourse(current, course, type) != 0) {
        // The new id is not yet stored as the temporary course, so deleting it here is all the
        // cleanup needed.
        RCP_DeleteCourseID(&course);
        return -1;
    }
    RCP_PutCourseIDTemp(course);
    VKL_Fenrik_DebugPrintf(kind.storedLine, course);
    return RCP_StartCalculate(current, course, type) == 0 ? 0 : -1;
}

// The engine call gets a copy, so the trace prints the original id whatever the call does to its
// argument. The stored temporary id is reset too, or later starts would find a deleted course and
// report busy.
void DropTemporary(CourseID temporary) {
    CourseID course = temporary;
    RCP_DeleteCourseID(&course);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute计算完成后，删除的CourseID：[%d]\n", temporary);
    RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute计算完成后，存放的CourseIDTemp：EDBA_INVALID_COURSEID\n");
}

// Expects text to be terminated within a buffer of kVoiceTextSize bytes. After "," one byte is
// used and 255 remain for the next addition; with 255 used, nothing is added.
void AppendText(char* text, const char* addition) {
    const size_t used = std::strlen(text);
    if (used + 1 >= kVoiceTextSize) return;
    SF_LIB_CopyText(text + used, addition, static_cast<uint32_t>(kVoiceTextSize - used));
}

}  // namespace

// ---- Handlers ------------------------------------------------------------------------

int proxy_TP_AutoReroute_Inner(void) {
    SF_PifTrace trace(kTraceBase, 1);
    return RunLocked("proxy_TP_AutoReroute_Inner", proxy_TP_AutoReroute);
}

int proxy_TP_ITSCircuity_Inner(void) {
    SF_PifTrace trace(kTraceBase, 2);
    return RunLocked("proxy_TP_ITSCircuity_Inner", proxy_TP_ITSCircuity);
}

int proxy_TP_AutoCircuity_Inner(void) {
    SF_PifTrace trace(kTraceBase, 3);
    return RunLocked("proxy_TP_AutoCircuity_Inner", proxy_TP_AutoCircuity);
}

// The roundabout shares the detour's texts.
int proxy_TP_AutoRotary_Inner(void) {
    SF_PifTrace trace(kTraceBase, 4);
    return RunLocked("proxy_TP_AutoCircuity_Inner", proxy_TP_AutoRotary);
}

// ---- Bodies --------------------------------------------------------------------------

int proxy_TP_AutoReroute(void) { return StartAutomatic(kReroute); }
int proxy_TP_ITSCircuity(void) { return StartAutomatic(kITSDetour); }
int proxy_TP_AutoCircuity(void) { return StartAutomatic(kDetour); }
int proxy_TP_AutoRotary(void) { return StartAutomatic(kRoundabout); }

// Gives up a running or finished reroute and goes back to the current course. Without a temporary
// course there is nothing to cancel and the result is 0.
int proxy_TP_CancelAutoReroute(void) {
    CourseID temporary = SF_PIF_TemporaryCourse();
    const CourseID current = SF_PIF_CurrentCourse();
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute取得CourseID是否存有CourseID：[%d]\n", temporary);
    if (temporary == EDBA_INVALID_COURSEID) return 0;
    uint32_t type = 0;
    if (RCP_GetCourseCalcType(temporary, &type) != 0) return Refuse();
    // Only types 4 and 5 are cancelled here. A temporary course of another type, such as a detour
    // of type 7, stays in place and the call still returns 0.
    if (type != kTypeFullReroute && type != kTypeQuickReroute) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf(
            "[UG]-[SF]:取消autoreroute时,CourseIDTemp,计算类型已经被修改stCourseIDTemp[%d], enCalcType[%d]\n",
            temporary, type);
        return 0;
    }
    int32_t status = 0;
    if (RCP_GetCalcStatus(temporary, &status) != 0) return -1;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:取得ReRoute Course计算状态stCourseIDTemp[%d], enCalcStatus[%d]\n", temporary,
                           status);
    // The calculation has to be stopped before its course is deleted; if stopping fails, the
    // course and the stored id are kept.
    if (status == kCalcRunning && RCP_StopCalculate(temporary) != 0) return -1;
    RCP_DeleteCourseID(&temporary);
    RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    if (RCP_GetCalcStatus(current, &status) != 0) return -1;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:取得ReRoute之前的 Course计算状态CourseID[%d], enCalcStatus[%d]\n", current,
                           status);
    // The start of the reroute may have stopped this course's own calculation. Unless it is
    // finished, it is calculated again as a regular one, with no source course.
    if (status != kCalcFinished && RCP_StartCalculate(EDBA_INVALID_COURSEID, current, kTypeRegular) != 0) {
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, SF_REPORT_CATEGORY, SF_REPORT_LEVEL,
                                       "[UG]-[SF]: proxy_TP_CancelAutoReroute->RCP_StartCalculate, stCourseID[%d] \n",
                                       current);
        return -1;
    }
    return 0;
}

// ---- Result update --------------------------------------------------------------------

int proxy_TP_AutoCalcUpdate(CourseID current, CourseID temporary, uint32_t type) {
    SF_PifTrace trace(kTraceBase, 5);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute计算结果更新\n");
    uint32_t result = 0, detail = 0;
    if (RCP_GetCalcResult(temporary, &result, &detail) != 0) return Refuse();
    if (result == kResultSuccess) {
        int32_t language = 0;
        SYS_GetVoiceLanguage(&language);
        char text[kVoiceTextSize] = {0};
        const bool avoided = (detail & kDetailAvoided) != 0;
        const bool noticed = TPD_GetAvoidNotice() != 0;
        if (avoided && noticed) {
            AppendText(text, ",");
            // Language 1 selects the English text, any other value the Chinese one.
            AppendText(text, language == 1 ? kAvoidedTextEnglish : kAvoidedTextChinese);
        }
        // A detour that still uses an avoided section is dropped although its calculation
        // succeeded, unless the avoid notice is set. Other types are accepted with such a section.
        if (avoided && type == kTypeAutoDetour && !noticed) {
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute计算失败，临时的CourseID为：[%d]\n", temporary);
            GCP_SetRerouteFlag(current, 0);
            DropTemporary(temporary);
            return 0;
        }
        if (type == kTypeAutoDetour) RCP_PlayGuideNotifySound();
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute计算成功：stCourseIDTemp[%d]\n", temporary);
        // Noted before the event is sent, so the waiting time counts from the announcement and the
        // record is already in place when listeners react.
        s_accepted.course = temporary;
        s_accepted.tick = VKL_Fenrik_GetTickCount();
        SF_PIF_FireModelEvent(ME_SF_AUTO_ROUTE_DONE);
        uint32_t announce = 0;
        TPD_TakeRerouteSound(&announce);
        // The voice plays when either the reroute sound or the avoid notice asks for it. The
        // notice is cleared with it, so it serves one announcement; the text was built earlier
        // from the value read before.
        if (announce != 0 || TPD_GetAvoidNotice() != 0) {
            TPD_PutAvoidNotice(0);
            RCP_PlayVoiceText(text, language, 6, 1);
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:路线计算成功,发已重新计算路线引导声.\n");
        }
        return 0;
    }
    // The current course stays in use after a failure; only its reroute flag is cleared and the
    // temporary course removed.
    if (result == kResultFailure) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:AutoReroute计算失败，临时的CourseID为：[%d]\n", temporary);
        if (GCP_SetRerouteFlag(current, 0) != 0) return Refuse();
        DropTemporary(temporary);
        return 0;
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:自动Reroute时,SF的路线计算结果为NONE\n");
    SF_ASSERT_FAIL();
    return 0;
}
