#include "Source/Proxy/UserAsisit.h"

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_HandlerTable.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/UserGuide_Pending.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/MMProxy/MMSetting.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/engines/MM.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"


namespace {

const uint32_t kTraceBase = 0x11130;   // trace numbers of this file: base + operation
const uint32_t kRequestStopDS = 12;
const uint32_t kGuiding = 1;
const int32_t kCalcFinished = 2;
const uint32_t kPointOn = 1, kPointOff = 3;

const SF_HandlerEntry kHandlers[] = {
    {3, proxy_UA_MatchNotice},
    {5, proxy_UA_DSPointNotice},
    {12, proxy_UA_StopDS},
    {15, proxy_UA_ArrivalCourseEnd_Inner},
};

int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// A fresh copy of a course with its calculated sections: the course a drive runs on.
int CopyCourseForDrive(CourseID source, CourseID* copy) {
    *copy = EDBA_INVALID_COURSEID;
    if (RCP_CreateCourseID(copy) != 0) return Refuse();
    uint32_t type = 0;
    if (RCP_GetCalcType(source, &type) != 0 || RCP_CopyCourse(source, *copy, type) != 0 ||
        RCP_TakeOverCourse(source, *copy) != 0) {
        RCP_DeleteCourseID(copy);
        return Refuse();
    }
    return 0;
}

// Stops guiding a course, holding the guidance notices back meanwhile.
void StopGuiding(CourseID course) {
    UG_BeginStop();
    if (GCP_StopGuide(course) != 0) SF_ASSERT_FAIL();
    GCP_ClearGuideData();
    UG_EndStop();
}

// Undoes a start that failed after the copy was made: the guided course is the current and
// guided course again, the copy is gone and no drive is marked running.
int AbandonStart(CourseID guided, CourseID copy, bool guidingCopy) {
    SF_ASSERT_FAIL();
    if (guidingCopy) {
        StopGuiding(copy);
        RCP_PutCourseID(guided);
        if (GCP_StartGuide(guided, 0) != 0) SF_ASSERT_FAIL();
    }
    if (copy != EDBA_INVALID_COURSEID) RCP_DeleteCourseID(&copy);
    DSP_SetRunning(0);
    DSP_SetState(DSP_STATE_STOPPED);
    return -1;
}

// Repeat: the finished drive's course is replaced by a fresh copy of the saved course and
// driven again. The copy is made first, so a failure changes nothing; -1 then.
int RepeatDrive(CourseID simulated, CourseID* fresh) {
    CourseID saved = EDBA_INVALID_COURSEID;
    if (SF_SAVE_GetCourseID(&saved) != 0 || saved == EDBA_INVALID_COURSEID) return Refuse();
    if (CopyCourseForDrive(saved, fresh) != 0) return -1;
    if (DSP_StopDrivingSimulator(simulated) != 0) SF_ASSERT_FAIL();
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:DS到达最后一个目的地：GCP_StopGuide[%d]\n", simulated);
    StopGuiding(simulated);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:循环DS，最后一个目的地到达，且为循环DS情况，停止DS\n");
    RCP_DeleteCourseID(&simulated);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]proxy_UG_DSEnding->RCP_PutCourseID[%d]\n", *fresh);
    RCP_PutCourseID(*fresh);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]proxy_UG_DSEnding->GCP_StartGuide[%d]\n", *fresh);
    if (GCP_StartGuide(*fresh, 1) != 0 || DSP_StartDrivingSimulator(*fresh) != 0) {
        // The drive cannot go on: it is stopped, which guides the saved course again.
        SF_ASSERT_FAIL();
        DSP_SetState(DSP_STATE_STOPPED);
        SF_PT_PostRequest(kRequestStopDS);
    }
    return 0;
}

}  // namespace

int SF_UA_RegisterHandlers(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int SF_UA_UnregisterHandlers(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return 0;
}

// ---- Interface operations -------------------------------------------------------------------

int PIF_StartDrivingSimulator(void) {
    SF_PifTrace trace(kTraceBase, 1);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_StartDrivingSimulator() Start\n");
    // The current course and guidance change here: the proxy handlers must not run meanwhile.
    SF_CommonScope common;
    // Nothing is set before the checks: a refused start leaves the simulator as it was.
    if (DSP_IsRunning()) return Refuse();   // the running drive's saved course must stay
    if (GCP_GetGuideStatus() != kGuiding) return Refuse();
    CourseID guided = EDBA_INVALID_COURSEID;
    if (GCP_GetCourseID(&guided) != 0 || guided == EDBA_INVALID_COURSEID) return Refuse();

    DSP_SetRunning(1);
    DSP_SetState(DSP_STATE_RUNNING);
    CourseID copy = EDBA_INVALID_COURSEID;
    if (CopyCourseForDrive(guided, &copy) != 0) return AbandonStart(guided, copy, false);
    SF_SAVE_PutCourseID(guided);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]PIF_StartDrivingSimulator->RCP_PutCourseID[%d]\n", copy);
    RCP_PutCourseID(copy);
    GCP_StopGuide(guided);
    if (GCP_StartGuide(copy, 0) != 0) {
        RCP_PutCourseID(guided);
        if (GCP_StartGuide(guided, 0) != 0) SF_ASSERT_FAIL();
        return AbandonStart(guided, copy, false);
    }
    const bool simModeSwitched = !DSP_IsSimMode();
    if (simModeSwitched && DSP_SimModeOn() != 0) return AbandonStart(guided, copy, true);
    if (DSP_StartDrivingSimulator(copy) != 0) {
        DSP_StopDrivingSimulator(copy);
        if (simModeSwitched) DSP_SimModeOff();
        return AbandonStart(guided, copy, true);
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_StartDrivingSimulator() End \n");
    return 0;
}

int PIF_StopDrivingSimulator(void) {
    SF_PifTrace trace(kTraceBase, 2);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_StopDrivingSimulator()\n");
    DSP_SetState(DSP_STATE_STOPPED);
    SF_PT_PostRequest(kRequestStopDS);
    return 0;
}

// The engine is asked first: a refused pause or continue leaves the state as it was.
int PIF_PauseDrivingSimulator(void) {
    SF_PifTrace trace(kTraceBase, 3);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_PauseDrivingSimulator()\n");
    SF_CommonScope common;
    if (DSP_PauseDrivingSimulator() != 0) return Refuse();
    DSP_SetState(DSP_STATE_PAUSED);
    return 0;
}

int PIF_ContinueDrivingSimulator(void) {
    SF_PifTrace trace(kTraceBase, 4);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_ContinueDrivingSimulator()\n");
    SF_CommonScope common;
    if (DSP_ContinueDrivingSimulator() != 0) return Refuse();
    DSP_SetState(DSP_STATE_RUNNING);
    return 0;
}

int PIF_SetDSSpeed(uint32_t level) {
    SF_PifTrace trace(kTraceBase, 5);
    return DSP_SetSpeed(level);
}

int PIF_GetDSSpeed(uint32_t* level) {
    SF_PifTrace trace(kTraceBase, 6);
    return DSP_GetSpeed(level);
}

int PIF_GetDSState(uint32_t* state) {
    SF_PifTrace trace(kTraceBase, 7);
    if (state) *state = DSP_GetState();
    return 0;
}

int PIF_SetDSLoop(uint32_t flag) {
    SF_PifTrace trace(kTraceBase, 8);
    MMS_SetDSLoop(flag);
    return 0;
}

int PIF_GetDSLoop(uint32_t* flag) {
    SF_PifTrace trace(kTraceBase, 9);
    if (!flag) return Refuse();
    return MMS_GetDSLoop(flag);
}

int PIF_SetDSFlag(uint32_t flag) {
    SF_PifTrace trace(kTraceBase, 40);
    MMS_SetDSFlag(flag);
    return 0;
}

int PIF_GetDSLoopMode(uint32_t* mode) {
    SF_PifTrace trace(kTraceBase, 41);
    if (!mode) return Refuse();
    // The drive itself, not a flag a screen set when it began: once the drive is stopped or
    // has ended, the screens take the map back from the simulator.
    const uint32_t state = DSP_GetState();
    *mode = DSP_IsRunning() && (state == DSP_STATE_RUNNING || state == DSP_STATE_PAUSED) ? 1 : 0;
    return 0;
}

int PIF_GetDSRunning(uint32_t* flag) {
    SF_PifTrace trace(kTraceBase, 10);
    if (!flag) return Refuse();
    *flag = static_cast<uint32_t>(DSP_GetRunning());
    return 0;
}

int PIF_GetDSCourseState(void) {
    SF_PifTrace trace(kTraceBase, 11);
    const CourseID course = SF_PIF_CurrentCourse();
    int32_t status = 0;
    if (course == EDBA_INVALID_COURSEID || RCP_GetCalcStatus(course, &status) != 0) return 0;
    return status == kCalcFinished && DSP_GetCourseState() == 1 ? 1 : 0;
}

int PIF_GetDSInfo(DSInfoRecord* record) {
    SF_PifTrace trace(kTraceBase, 12);
    if (!record) return -1;
    DSInfoRecord info;
    if (DSP_GetSimInfo(&info) != 0) return -1;
    record->byte0 = info.byte0;
    record->state = info.state;
    return 0;
}

int PIF_SimModeOn(void) {
    SF_PifTrace trace(kTraceBase, 13);
    if (DSP_SimModeOn() != 0) return -1;
    DSP_SetSimMode(1);
    return 0;
}

int PIF_SimModeOff(void) {
    SF_PifTrace trace(kTraceBase, 14);
    if (!DSP_IsSimMode()) return 0;
    DSP_SetSimMode(0);
    return DSP_SimModeOff();
}

int PIF_IsSimModeOn(void) {
    SF_PifTrace trace(kTraceBase, 15);
    return DSP_IsSimMode();
}

int PIF_SetDSChannel3Speed(int16_t value) {
    SF_PifTrace trace(kTraceBase, 16);
    return MM_DS_SetSpeed(3, value) == 0 ? 0 : -1;
}

int PIF_GetMatchData(int32_t out[4]) {
    SF_PifTrace trace(kTraceBase, 17);
    return RMP_GetMatchValue(out, 0, 0, 0);
}

int PIF_GetMatchFlag(void) {
    SF_PifTrace trace(kTraceBase, 18);
    return RMP_GetMatchFlag();
}

int PIF_MatchDatabaseCall(void) {
    SF_PifTrace trace(kTraceBase, 19);
    return RMP_DatabaseCall();
}

int PIF_SetMatchOption(int32_t value) {
    SF_PifTrace trace(kTraceBase, 20);
    return MM_Operation2024(value) == 0 ? 0 : Refuse();
}

// ---- Proxy-thread handlers --------------------------------------------------------------------

int proxy_UA_MatchNotice(void) { return 0; }

int proxy_UA_DSPointNotice(void) {
    GuideNoticeRecord record{};
    if (UGD_GetAuxRecord(&record) != 0) return Refuse();
    if (record.state == kPointOn) {
        if (ISP_VIEW_SetMarkItem64(static_cast<int32_t>(record.value12), static_cast<int32_t>(record.value16)) != 0 ||
            DSP_PointOn() != 0)
            return Refuse();
    } else if (record.state == kPointOff) {
        if (ISP_VIEW_ClearMarkItem64() != 0 || DSP_PointOff() != 0) return Refuse();
    }
    SF_PIF_FireModelEvent(ME_SF_DS_POINT);
    return 0;
}

int proxy_UA_StopDS(void) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: proxy_UA_StopDS() : Start\n");
    SF_CommonScope common;
    return proxy_UA_StopDS_Inner();
}

// Every step is taken even when one before it failed: the saved course must come back as
// the current, guided course, or the route would be lost with the simulated copy.
int proxy_UA_StopDS_Inner(void) {
    if (!DSP_IsRunning()) return 0;
    CourseID simulated = EDBA_INVALID_COURSEID;
    if (GCP_GetCourseID(&simulated) != 0 || simulated == EDBA_INVALID_COURSEID) {
        SF_ASSERT_FAIL();
        simulated = SF_PIF_CurrentCourse();
    }
    RoadDataService_Reset(0);

    VKL_Fenrik_DebugPrintf("[UG]-[SF]PIF_StopDrivingSimulator->DSP_StopDrivingSimulator[%d]\n", simulated);
    const int stopped = DSP_StopDrivingSimulator(simulated);
    if (!DSP_IsSimMode()) {
        if (DSP_SimModeOff() != 0) SF_ASSERT_FAIL();
    } else if (stopped != 0) {
        SF_ASSERT_FAIL();
    }

    VKL_Fenrik_DebugPrintf("[UG]-[SF]PIF_StopDrivingSimulator->GCP_StopGuide[%d]\n", simulated);
    StopGuiding(simulated);

    CourseID saved = EDBA_INVALID_COURSEID;
    CourseID current = SF_PIF_CurrentCourse();
    if (SF_SAVE_GetCourseID(&saved) == 0 && saved != EDBA_INVALID_COURSEID) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]PIF_StopDrivingSimulator->RCP_DeleteCourseID[%d]\n", current);
        if (current != saved && current != EDBA_INVALID_COURSEID) RCP_DeleteCourseID(&current);
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_StopDrivingSimulator->SF_SAVE_GetCourseID[%d]\n", saved);
        VKL_Fenrik_DebugPrintf("[UG]-[SF]PIF_StopDrivingSimulator->RCP_PutCourseID[%d]\n", saved);
        RCP_PutCourseID(saved);
    } else {
        // Nothing saved to go back to: the simulated copy stays the route.
        SF_ASSERT_FAIL();
        saved = current;
    }
    if (MMS_SetDSSpeed(MMS_DS_SPEED_MIN) != 0) SF_ASSERT_FAIL();

    VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_StopDrivingSimulator->GCP_StartGuide[%d]\n", saved);
    DSP_SetRunning(0);
    DSP_SetState(DSP_STATE_STOPPED);
    if (saved != EDBA_INVALID_COURSEID && GCP_StartGuide(saved, 0) != 0) SF_ASSERT_FAIL();
    SF_PIF_ShowCourse(saved);
    SF_PIF_FireModelEvent(ME_SF_DS_STOPPED);
    return 0;
}

int proxy_UA_ArrivalCourseEnd_Inner(void) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: proxy_UA_ArrivalCourseEnd_Inner() : Start\n");
    SF_CommonScope common;
    return proxy_UG_DSEnding();
}

int proxy_UG_DSEnding(void) {
    if (!DSP_IsRunning() || DSP_GetState() == DSP_STATE_PAUSED) return 0;
    CourseID simulated = EDBA_INVALID_COURSEID;
    if (GCP_GetCourseID(&simulated) != 0) return Refuse();
    int32_t reached = 0;
    if (GCP_IsLastDestReached(simulated, &reached) != 0) return Refuse();
    // A destination marked reached whose arrival request is still on its way counts as not
    // reached yet: ending the drive now would stop it before the arrival is handled.
    if (!reached || UGD_IsArrivalPending()) {
        // The arrival notification posts request 15 again.
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:DS先接收到到达路线终端通知,然后才接收到到达通知CourseID[%d]\n", simulated);
        return 0;
    }
    uint32_t loop = 0;
    MMS_GetDSLoop(&loop);
    CourseID fresh = EDBA_INVALID_COURSEID;
    if (loop != 0 && RepeatDrive(simulated, &fresh) == 0) {
        SF_PIF_ShowCourse(fresh);
        return 0;
    }
    // No repeat (or no fresh copy to repeat on): the drive ends; request 12 stops it.
    DSP_SetState(DSP_STATE_STOPPED);
    SF_PT_PostRequest(kRequestStopDS);
    SF_PIF_FireModelEvent(ME_SF_DS_ENDED);
    SF_PIF_ShowCourse(simulated);
    return 0;
}
