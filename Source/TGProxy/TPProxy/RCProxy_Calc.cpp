// Route-calculation proxy: engine lifecycle, calculation control, the engines'
// notices and the route notification prompt.
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "platform/engines/RC.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/TPProxy/TravelSetting.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/SoundManager.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"

namespace {

const uint32_t kRcpErrorCategory = 0x10510200;
const uint32_t kModelEventValue = 256;
const uint32_t kEngineMultiRoute = 2;
const uint32_t kEngineRegular = 1;
const uint32_t kAvoidHighways = 0x80;
const uint32_t kQuickReroute = 5;
const uint32_t kQuickRerouteLimit = 3;
const uint32_t kRecalcFreeMemory = 0x500000;
const uint32_t kRequestCalcResult = 1;
const size_t kPromptSize = 512;

int32_t rcp_IgnoreNotice(CourseID, uint32_t) { return 0; }

// A guidance notice concerns the course guided now; anything else is stale.
bool IsCurrentCourse(CourseID course) {
    CourseID current = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    if (current == course) return true;
    VKL_Fenrik_DebugPrintf(
        "[UG]-[SF]:从TPD取得的当前的CourseID与UG使用的CourseID不同，直接返回成功，不处理他的通知\n");
    return false;
}

bool NoticeWanted(CourseID course) { return IsCurrentCourse(course) && !DSP_IsRunning(); }

void DeleteCourses(CourseID* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (ids[i] != EDBA_INVALID_COURSEID) RCP_DeleteCourseID(&ids[i]);
}

// The first section of a course with one destination: the one that ends at it
// (the database numbers a section by the point it ends at).
int32_t FirstSection(uint32_t destination) { return destination > 0 ? static_cast<int32_t>(destination) - 1 : 0; }

// Splits a multi-route result into one course per alternative (route conditions
// 0..3). The engine keeps the alternatives' results in the result slots 0..3 of
// the notified course. On failure the courses made are removed again: the
// notified course keeps alternative 0 and is filed as the only alternative.
int SplitMultiRoute(CourseID notified, const CoursePointList& list, int32_t section, const CoursePoint& info,
                    CourseID* kept) {
    *kept = notified;
    uint32_t type = 0;
    SF_LIB_CalcTypeFromEngine(list.calcType, &type);
    uint32_t state = info.calcState, result = info.calcResult;
    if (result == 2) state = result = 0;
    TPD_ClearMultiRouteCourseIDs();
    CourseID made[TPD_MULTI_ROUTE_COUNT] = {EDBA_INVALID_COURSEID, EDBA_INVALID_COURSEID, EDBA_INVALID_COURSEID,
                                            EDBA_INVALID_COURSEID};
    for (uint32_t k = 0; k < TPD_MULTI_ROUTE_COUNT; ++k) {
        bool ok = RCP_CreateCourseID(&made[k]) == 0;
        if (ok && RCP_CopyCourse(notified, made[k], type) != 0) {
            RCP_DeleteCourseID(&made[k]);
            ok = false;
        }
        ok = ok && EDBS_PutSectionCalcInfo(made[k], section, state, result, info.calcDetail, list.sections[k].a,
                                           list.sections[k].b) == EDBS_OK;
        ok = ok && EDBS_SetCourseCondition(made[k], k) == EDBS_OK;
        ok = ok && TPD_PutMultiRouteCourseID(&made[k], k) == 0;
        ok = ok && EDBS_PutSectionCalcInfo(notified, static_cast<int32_t>(k) + 1, 0, 0, 0, 0, 0) == EDBS_OK;
        if (!ok) {
            SF_ASSERT_FAIL();
            DeleteCourses(made, TPD_MULTI_ROUTE_COUNT);
            TPD_ClearMultiRouteCourseIDs();
            TPD_PutMultiRouteCourseID(&notified, list.routeCondition);
            return -1;
        }
    }
    CourseID old = notified;
    RCP_DeleteCourseID(&old);
    TPD_PutCourseIDTemp(made[TPD_MULTI_ROUTE_COUNT - 1]);
    *kept = made[TPD_MULTI_ROUTE_COUNT - 1];
    return 0;
}

// The notified course is the calculation held now (the temporary or the current course).
bool IsHeldCourse(CourseID course) {
    CourseID current = EDBA_INVALID_COURSEID, temporary = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    TPD_GetCourseIDTemp(&temporary);
    if (course == temporary || course == current) return true;
    VKL_Fenrik_DebugPrintf(
        "[UG]-[SF]:RC通知的路线计算结果与当前RCP的TempCourse不一致:stTPDCourseID[%d],stCourseIDTemp[%d],"
        "stCourseID[%d]\n",
        current, temporary, course);
    return false;
}

// Request 1 for the result of `notified`, which now lies in `kept` (the same course, or the
// last alternative of a split).
void PostResult(CourseID notified, CourseID kept) {
    proxy_TP_NoteCalcResultPosted(notified, kept);
    SF_PT_PostRequest(kRequestCalcResult);
}

}  // namespace

// ---- Lifecycle ---------------------------------------------------------------------

int RCP_Initialize(int32_t mode) {
    if (RC_Initialize(mode) != 0) SF_ASSERT_FAIL();
    EDBS_RegisterSectionQuery(rcp_SectionQueryCallback);
    RC_RegisterCalcFinished(rcp_NotifyCalcFinished);
    RC_RegisterNoticeA(rcp_IgnoreNotice);
    RC_RegisterNoticeB(rcp_IgnoreNotice);
    RC_RegisterNoticeC(rcp_NotifyRCNoticeC);
    RC_RegisterNoticeD(rcp_NotifyRCNoticeD);
    return 0;
}

int RCP_Start(void) {
    if (RC_Start() != 0) SF_ASSERT_FAIL();
    return 0;
}

int RCP_Stop(void) {
    if (RC_Stop() != 0) SF_ASSERT_FAIL();
    return 0;
}

int RCP_Finalize(void) {
    EDBS_UnregisterSectionQuery();
    RC_UnregisterCalcFinished();
    RC_UnregisterNoticeA();
    RC_UnregisterNoticeB();
    RC_UnregisterNoticeC();
    if (RC_Finalize() != 0) SF_ASSERT_FAIL();
    CourseID current = EDBA_INVALID_COURSEID, temporary = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    TPD_GetCourseIDTemp(&temporary);
    if (current != EDBA_INVALID_COURSEID) EDBS_DeleteCourse(current);
    if (temporary != EDBA_INVALID_COURSEID) EDBS_DeleteCourse(temporary);
    return 0;
}

int SF_RCProxy_Initialize(void) { return RCP_Initialize(1); }
int SF_RCProxy_Start(void) { return RCP_Start(); }
int SF_RCProxy_Stop(void) { return RCP_Stop(); }
int SF_RCProxy_Finalize(void) { return RCP_Finalize(); }

// ---- Calculation control -------------------------------------------------------------

int RCP_StartCalculate(CourseID current, CourseID temporary, uint32_t type) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: RCP_StartCalculate(), stCourseID[%d], stCourseIDTemp[%d]\n", current,
                           temporary);
    CoursePointList list;
    if (EDBS_GetCoursePoints(temporary, &list) != EDBS_OK) {
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kRcpErrorCategory, 4, "[UG]-[SF]: , stCourseID[%d] \n",
                                       current);
        return -1;
    }
    uint32_t engineType = 12;
    SF_LIB_CalcTypeToEngineStore(type, &engineType);
    RCP_SetCalcType(temporary, type);

    const uint8_t paramA = TPD_GetRerouteParamA();
    if (paramA != 0) {
        RC_SetRerouteParamA(paramA);
        TPD_PutRerouteParamA(0);
    }
    uint32_t paramB = 0;
    TPD_GetRerouteParamB(&paramB);
    RC_SetRerouteParamB(paramB);

    uint32_t destinations = 0;
    RCP_GetCourseValueC(temporary, &destinations);
    uint32_t condition = 0;
    if (TRS_GetRouteCondition(&condition) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (engineType == kEngineMultiRoute) {
        // Alternatives exist only for one destination without avoided highways.
        if (destinations > 1 || (destinations == 1 && (condition & kAvoidHighways)))
            engineType = kEngineRegular;
        else if (destinations == 1)
            TPD_ClearMultiRouteCourseIDs();
    }
    if (RC_StartCalculate(current, temporary, engineType) != 0) {
        SF_ASSERT_FAIL();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kRcpErrorCategory, 4,
                                       "[UG]-[SF]: , stCourseID[%d] enRCCalcType[%d]\n", current, engineType);
        return -1;
    }
    if (type == kQuickReroute)
        TPD_IncRerouteCount();
    else
        TPD_ResetRerouteCount();
    return 0;
}

int RCP_StopCalculate(CourseID course) {
    if (course == EDBA_INVALID_COURSEID) return 0;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: RCP_StopCalculate()->RC_StopCalculate, stCourseID[%d]\n", course);
    if (RC_StopCalculate(course) != 0) SF_ASSERT_FAIL();
    return 0;
}

int RCP_IsRerouteRecalc(void) {
    bool recalc = false;
    if (TPD_GetRecalcRequest()) {
        recalc = true;
    } else if (TPD_GetTPDValueB() && !TPD_GetRecalcLatch()) {
        TPD_PutRecalcLatch(1);
        recalc = true;
    } else {
        uint32_t count = 0;
        TPD_GetRerouteCount(&count);
        if (count < kQuickRerouteLimit) return 0;
        MEMORYSTATUS memory;
        std::memset(&memory, 0, sizeof memory);
        GlobalMemoryStatus(&memory);
        recalc = memory.dwAvailPhys > kRecalcFreeMemory;
    }
    if (recalc) VKL_Fenrik_DebugPrintf("[UG]-[SF]:发生RerouteRecalc.\n");
    return recalc ? 1 : 0;
}

int RCP_GetCalcProgress(uint8_t* percent) {
    if (!percent) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CourseID temporary = EDBA_INVALID_COURSEID;
    TPD_GetCourseIDTemp(&temporary);
    *percent = temporary == EDBA_INVALID_COURSEID ? 100 : RC_GetCalcProgress(temporary);
    return 0;
}

int RCP_TakeOverCourse(CourseID oldCourse, CourseID newCourse) {
    if (RC_TakeOverCourse(oldCourse, newCourse) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

// ---- Route engine notices ------------------------------------------------------------

int32_t rcp_NotifyCalcFinished(CourseID course, uint32_t pointIndex) {
    if (course == EDBA_INVALID_COURSEID || pointIndex >= EDBS_COURSE_POINTS) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The interface changes the current and the temporary course under "C_SF_COMMON", and some
    // changes hold the course calculated in neither for a moment (showing a result clears both
    // before it makes the chosen course current): the notice is checked and handled under the
    // same lock, so it sees the courses before or after such a change, never amid it, and a stop
    // or the start of the next calculation cannot come between the check and the multi-route
    // split. The engine calls this without a lock of its own, and a stop does not wait for it.
    SF_CommonScope common;
    if (!IsHeldCourse(course)) return 0;
    CoursePointList list;
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    const CoursePoint& point = list.points[pointIndex];
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:RC通知路线计算完成，CourseID[%d],ulPointNo[%d],enCalcResult:[%d]\n", course,
                           pointIndex, point.calcResult);
    if (point.calcState != 2) return 0;
    if (list.calcType != kEngineMultiRoute || point.calcResult == 2) {
        PostResult(course, course);
        return 0;
    }
    uint32_t destinations = 0;
    int32_t section = 0;
    CoursePoint info;
    std::memset(&info, 0, sizeof info);
    if (EDBS_GetDestCount(course, &destinations) != EDBS_OK ||
        EDBS_GetSectionCalcInfo(course, FirstSection(pointIndex), &section, &info) != EDBS_OK) {
        SF_ASSERT_FAIL();
        // The route-calculation screen waits for the result all the same.
        PostResult(course, course);
        return -1;
    }
    if (destinations > 1 || (point.conditionFlags & kAvoidHighways)) {
        TPD_PutMultiRouteCourseID(&course, list.routeCondition);
        PostResult(course, course);
        return 0;
    }
    CourseID kept = course;
    const int ret = SplitMultiRoute(course, list, section, info, &kept);
    PostResult(course, kept);
    return ret;
}

int32_t rcp_SectionQueryCallback(int32_t a, int32_t b, uint32_t* skipped) {
    if (!skipped) {
        SF_ASSERT_FAIL();
        return -1;
    }
    CourseID current = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&current);
    CoursePointList list;
    if (EDBS_GetCoursePoints(current, &list) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *skipped = 0;
    for (int32_t i = 0; i < EDBS_COURSE_SECTIONS; ++i) {
        if (list.sections[i].a == a && list.sections[i].b == b) {
            *skipped = list.points[i + 1].skipped;
            break;
        }
    }
    return 0;
}

int32_t rcp_NotifyRCNoticeC(CourseID, uint32_t) {
    UIFW_fireModelEvent(259, 0, kModelEventValue);
    return 0;
}

int32_t rcp_NotifyRCNoticeD(CourseID, uint32_t) {
    UIFW_fireModelEvent(331, 0, kModelEventValue);
    return 0;
}

// ---- Guidance engine notices -----------------------------------------------------------

int32_t rcp_NotifyAutoReroute(CourseID course, uint32_t paramB, uint32_t cancelled, uint32_t announce,
                              uint32_t fullRequest, uint32_t paramA) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG通知AutoReroute的CourseID[%d], bIsRerouteCancle[%d]\n", course, cancelled);
    if (!NoticeWanted(course)) return 0;
    if (announce) rcp_PlayGuideNotifySound();
    TPD_PutRerouteNotice(cancelled, announce);
    TPD_PutRecalcRequest(fullRequest ? 1 : 0);
    TPD_PutRerouteParamA(static_cast<uint8_t>(paramA));
    TPD_PutRerouteParamB(paramB);
    UIFW_fireModelEvent(302, 0, kModelEventValue);
    SF_PT_PostRequest(9);
    return 0;
}

int32_t rcp_NotifyITSCircuity(CourseID course, uint32_t cancelled, uint32_t announce, uint32_t fullRequest,
                              uint32_t paramA) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG通知AutoReroute的CourseID[%d], bIsRerouteCancle[%d]\n", course, cancelled);
    if (!NoticeWanted(course)) return 0;
    if (announce) rcp_PlayGuideNotifySound();
    TPD_PutRerouteNotice(cancelled, announce);
    TPD_PutRecalcRequest(fullRequest ? 1 : 0);
    TPD_PutRerouteParamA(static_cast<uint8_t>(paramA));
    SF_PT_PostRequest(19);
    return 0;
}

int32_t rcp_NotifyAutoRotary(CourseID course) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG通知AutoRotary的CourseID[%d]\n", course);
    if (!NoticeWanted(course)) return 0;
    rcp_PlayGuideNotifySound();
    SF_PT_PostRequest(14);
    return 0;
}

int32_t rcp_NotifyAutoCircuity(CourseID course, uint32_t notice) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG通知AutoCircuity的CourseID[%d]\n", course);
    if (!NoticeWanted(course)) return 0;
    TPD_PutAvoidNotice(static_cast<uint8_t>(notice));
    SF_PT_PostRequest(13);
    return 0;
}

// ---- Voice -------------------------------------------------------------------------------

namespace {
int32_t PlayPrompt(const char* text, int32_t languageFlag, int32_t kind, int32_t third, int32_t fourth) {
    SoundManager_TextRequest request = {languageFlag, 0, static_cast<uint32_t>(std::strlen(text) + 1), text};
    SoundManager_PromptKind promptKind = {kind, 2, 0};
    const int32_t handle = SoundManager_CreatePrompt(&request, &promptKind, third, fourth);
    SoundManager_PlayPrompt(handle);
    return handle;
}
}  // namespace

int rcp_PlayGuideNotifySound(void) {
    int32_t language = 0;
    if (EDBS_GetVoiceLanguage(&language) != EDBS_OK) language = 0;
    if (language < 0 || language > 2) SF_ASSERT_FAIL();
    const int32_t languageFlag = language == 2 ? 1 : 0;
    char text[kPromptSize] = {0};
    SoundManager_AppendText(text, sizeof text, 12, nullptr, SOUNDMANAGER_APPEND_PROMPT);
    SoundManager_AppendText(text, sizeof text, 0, ",", SOUNDMANAGER_APPEND_LITERAL);
    SoundManager_Control(2, 0, 2, 6, 0);
    PlayPrompt(text, languageFlag, 6, 0, 1);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:rcp_PlayGuideNotifySound.\n");
    return 0;
}

int RCP_PlayGuideNotifySound(void) { return rcp_PlayGuideNotifySound(); }

int RCP_PlayVoiceText(const char* text, int32_t language, int32_t kind, int32_t leadIn) {
    if (!text) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (language != 0 && language != 1) {
        SF_ASSERT_FAIL();
        language = 0;
    }
    char composed[kPromptSize] = {0};
    if (leadIn == 1) SoundManager_AppendText(composed, sizeof composed, 13, nullptr, SOUNDMANAGER_APPEND_PROMPT);
    if (SoundManager_AppendText(composed, sizeof composed, 0, text, SOUNDMANAGER_APPEND_LITERAL) != 0) {
        SF_ASSERT_FAIL();
        return 0;
    }
    if (composed[0] == '\0') return 0;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: RCP : [%s]\n", composed);
    const int32_t handle = PlayPrompt(composed, language, kind, kind == 6 ? 1 : 0, 0);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: RCP : [%d] - [%s]\n", handle, composed);
    return 0;
}
