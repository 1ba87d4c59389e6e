/*
 * Starts and stops route guidance for the interface, answers its guidance queries, and handles the
 * arrival at a destination on the proxy thread. An arrival is checked against the guided course;
 * guidance then moves to the next point or, at the last one without the simulator, the course is
 * replaced by an unguided copy, and events, display and saving follow. The functions ending in
 * _Locked take the common lock and call the plain function of the same name, which takes none
 * itself. The course ids and guidance state are kept by the proxies and the saved data, so the
 * order of calls to them matters.
 */
#include "Source/Proxy/UserGuide.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_HandlerTable.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/TravelPlan_Pending.h"
#include "Source/Proxy/UserGuide_Pending.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/GuideSetting.h"
#include "platform/vkl/VKL.h"

namespace {

// The table names the locked form, since the plain handler takes no lock. Registering and
// unregistering must pass this same table.
const SF_HandlerEntry kHandlers[] = {
    {0, proxy_UG_ArrivalDest_Locked},
};

// The operations below count from 1 to 34 by hand against this base. A new one takes a free
// number, so the existing trace numbers stay as they are.
const uint32_t kTraceBase = 0x11100;
// Must stay equal to the number under which proxy_UA_ArrivalCourseEnd_Inner is registered, or the
// end of a simulated drive goes to another handler or none.
const uint32_t kRequestCourseEnd = 15;
const uint32_t kCalcRunning = 1;
const uint32_t kDispFlag16384 = 0x4000;
const int32_t kSpokenText = 10;

int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// Storing the invalid id matters for the next start: PIF_StartGuide compares the shown course with
// the current one, finds them different and draws the course again.
void ShowNoCourse(CourseID course) {
    ISP_VIEW_SetCourse(0, &course);
    SF_SAVE_PutShownCourseID(EDBA_INVALID_COURSEID);
}

// Final arrival without the simulator: the route survives as a fresh, unguided
// copy of the arrived course. 0 with the new course, -1 when the handler ends.
int ReplaceArrivedCourse(CourseID* course) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:到达最后一个目的地，并且不是DS情况：GCP_StopGuide[%d]\n", *course);
    // Guidance ends before the copy is made, so the copy is not taken from a course still being
    // guided.
    if (GCP_StopGuide(*course) != 0) return Refuse();
    CourseID fresh = EDBA_INVALID_COURSEID;
    if (RCP_CreateCourseID(&fresh) != 0) return Refuse();
    if (RCP_CopyCourseKeepResults(*course, fresh, 1) != 0) {
        // The new id belongs to this function until it is made current; without this delete a
        // failed copy would leave it allocated.
        RCP_DeleteCourseID(&fresh);
        return Refuse();
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:最后一个目的地到达，删除CourseID：[%d]\n", *course);
    // The delete works on a local copy, so the caller's variable keeps a usable id until it is set
    // to the new one. If course 3 arrives and 4 is created, the caller goes on to show and save 4.
    CourseID arrived = *course;
    RCP_DeleteCourseID(&arrived);
    RCP_PutCourseID(fresh);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: 目的地到更新保存的目的地信息 [%d]\n", fresh);
    *course = fresh;
    return 0;
}

}  // namespace

int SF_UG_RegisterHandlers(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int SF_UG_UnregisterHandlers(void) {
    SF_UnregisterHandlerTable(kHandlers);
    return 0;
}

// ---- Destination arrival (proxy thread) -----------------------------------------------------

int proxy_UG_ArrivalDest_Locked(void) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: proxy_UG_ArrivalDest() : Start\n");
    SF_CommonScope lock;
    return proxy_UG_ArrivalDest();
}

// Returns 0 both for a handled arrival and for one that no longer applies, and -1 after a failed
// check. The caller must hold the common lock.
int proxy_UG_ArrivalDest(void) {
    SF_PifTrace trace(kTraceBase, 1);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:proxy_UG_ArrivalDest()\n");
    CourseID guided = EDBA_INVALID_COURSEID;
    UGD_ArrivalRecord record;
    std::memset(&record, 0, sizeof record);
    // Cleared before the record is read: an arrival signalled while this one is handled can set it
    // again, whereas clearing at the end would wipe that out. The early returns below also leave
    // it cleared.
    UGD_SetArrivalPending(0);
    if (GCP_GetCourseID(&guided) != 0 || GCP_GetArrivalRecord(&record) != 0) return Refuse();
    // An arrival of a course that is no longer guided.
    if (record.course != guided) return 0;
    CourseID course = record.course;
    // Index 0 means that no destination was reached. It occurs when a simulated drive is stopped
    // by hand while the arrival notice is still waiting for this thread.
    if (record.pointIndex == 0) {
        VKL_Fenrik_DebugPrintf(
            "[UG]-[SF]:接受到目的地到达通知,但是没有目的地到达,处理线程异步:手动停止DS过程中发生到达的情况：[%d]\n",
            course);
        return 0;
    }
    const int32_t point = static_cast<int32_t>(record.pointIndex);
    uint32_t status = 0, type = 0;
    if (RCP_GetPointCalcStatus(course, point, &status) != 0 || RCP_GetCourseCalcType(course, &type) != 0)
        return Refuse();
    // Only an automatic calculation may be running at this point; any other type is refused. It is
    // stopped before guidance moves on, since the course may be deleted below.
    if (status == kCalcRunning) {
        if (!SF_PIF_IsAutomaticCalcType(type)) return Refuse();
        if (RCP_StopCalculate(course) != 0) return Refuse();
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:到达判定时，停止路线计算的CourseID：[%d]\n", course);
    }
    int32_t last = 0;
    if (GCP_IsLastDestReached(course, &last) != 0) return Refuse();
    // Read once so that the three decisions below agree, even if the simulated drive stops in the
    // meantime.
    const bool simulated = DSP_GetRunning() != 0;

    if (!last) {
        int32_t next = 0;
        if (GCP_GetNextPoint(course, &next) == 0) {
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:目的地到达后，下一个等待引导的目的地为:[%d]\n", next);
            // A failure here is reported but does not end the handler: the arrival has happened,
            // so the events and the display update must still follow.
            if (GCP_SetPointStatus(0, next, 1) != 0) SF_ASSERT_FAIL();
        }
    } else if (!simulated) {
        // The failure has already been reported inside. Returning here also skips the events, so
        // no arrival is announced for a half-replaced course.
        if (ReplaceArrivedCourse(&course) != 0) return -1;
    }

    // Fired after the replacement, so a listener that asks for the current course gets the copy
    // and not the deleted id.
    SF_PIF_FireModelEvent(ME_SF_DEST_ARRIVED);
    SF_PIF_FireModelEvent(ME_SF_GUIDE_UPDATE);

    // The end of the course is posted as a request of its own instead of being handled inside this
    // arrival. A last destination reached before the simulator reports its course end posts
    // nothing.
    if (simulated && last && DSP_IsCourseEndReached()) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]: DS处理到达过程中,UFO到达路线终端 [%d]\n", course);
        SF_PT_PostRequest(kRequestCourseEnd);
    }
    SF_PIF_ShowCourse(course);
    if (!simulated) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]: 目的地到更新保存的目的地信息 [%d]\n", course);
        // Skipped during a simulated drive: stopping the simulator returns to the saved course,
        // which must not be overwritten with progress that was only simulated.
        SF_SAVE_SaveCourse(course);
        if (last) ISP_VIEW_ResetGuideInfo();
    }
    return 0;
}

// ---- Guidance control -------------------------------------------------------------------------

int PIF_StartGuide(int32_t mode) {
    SF_PifTrace trace(kTraceBase, 2);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_StartGuide() : Start\n");
    // Already guiding counts as success, so a repeated start changes nothing.
    if (GCP_GetGuideStatus() != 0) return 0;
    SF_SAVE_SetRouteActive(1);
    CourseID current = SF_PIF_CurrentCourse();
    CourseID temporary = EDBA_INVALID_COURSEID;
    RCP_GetCourseIDTemp(&temporary);
    if (temporary != EDBA_INVALID_COURSEID) {
        // A calculation still running on the dropped course is stopped first, or the
        // engine would go on working on a deleted course.
        int32_t calc = 0;
        if (RCP_GetCalcStatus(temporary, &calc) == 0 && calc == static_cast<int32_t>(kCalcRunning))
            RCP_StopCalculate(temporary);
        RCP_DeleteCourseID(&temporary);
        // The stored temporary id is reset too, or later readers would get the id of a deleted
        // course.
        RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    }
    if (current == EDBA_INVALID_COURSEID) return 0;
    if (GCP_StartGuide(current, mode) != 0) return Refuse();
    CourseID shown = EDBA_INVALID_COURSEID;
    SF_SAVE_GetShownCourseID(&shown);
    // Redrawn only when the view shows something else, for example after a stop has stored the
    // invalid id.
    if (shown != current) SF_PIF_ShowCourse(current);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_StartGuide() End:  CourseID[%d]\n", current);
    return 0;
}

int PIF_StartGuide_Locked(int32_t mode) {
    SF_PifTrace trace(kTraceBase, 3);
    SF_CommonScope lock;
    return PIF_StartGuide(mode);
}

int PIF_StopGuide(void) {
    SF_PifTrace trace(kTraceBase, 4);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_StopGuide() : Start\n");
    if (GCP_GetGuideStatus() == 0) return 0;
    SF_SAVE_SetRouteActive(0);
    const CourseID course = SF_PIF_CurrentCourse();
    if (course == EDBA_INVALID_COURSEID) return 0;
    int32_t status = 0;
    if (RCP_GetCalcStatus(course, &status) != 0) return Refuse();
    // The calculation is stopped before guidance, and the view is cleared last. If either stop
    // fails, the function returns with the course still shown.
    if (status == static_cast<int32_t>(kCalcRunning)) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:UI触发的停止引导，停止路线计算的CourseID为：[%d]\n", course);
        if (RCP_StopCalculate(course) != 0) return Refuse();
    }
    if (GCP_StopGuide(course) != 0) return Refuse();
    ShowNoCourse(course);
    ISP_VIEW_ResetGuideInfo();
    return 0;
}

int PIF_StopGuide_Locked(void) {
    SF_PifTrace trace(kTraceBase, 5);
    SF_CommonScope lock;
    return PIF_StopGuide();
}

// Unlike PIF_StopGuide, this takes the lock itself, does not look at the guidance status or a
// running calculation, and returns the result of GCP_StopGuide unchanged. The display is cleared
// even when that result is a failure, unless keepDisplay is nonzero.
int PIF_StopGuidance(int32_t keepDisplay) {
    SF_PifTrace trace(kTraceBase, 6);
    // The course is read under the lock: read before it, a result update on the
    // proxy thread could replace it in between.
    SF_CommonScope lock;
    const CourseID course = SF_PIF_CurrentCourse();
    const int ret = GCP_StopGuide(course);
    if (keepDisplay == 0) ShowNoCourse(course);
    return ret;
}

int PIF_TouchSound(void) {
    SF_PifTrace trace(kTraceBase, 7);
    if (GCP_GetGuideStatus() == 0) {
        VKL_Fenrik_DebugPrintf("PIF_TouchSound,Not Guide Status, Return! \n");
        return 0;
    }
    VKL_Fenrik_DebugPrintf("PIF_TouchSound()\n");
    return RGP_TouchSound() == 0 ? 0 : Refuse();
}

int PIF_SpeakText(const char* text, int32_t language, int32_t leadIn) {
    SF_PifTrace trace(kTraceBase, 8);
    if (!text) return Refuse();
    return RCP_PlayVoiceText(text, language, kSpokenText, leadIn);
}

int PIF_EnableSoundOutput(void) {
    SF_PifTrace trace(kTraceBase, 9);
    GDS_EnableSoundOutput(1);
    return 0;
}

int PIF_SetUserCalcFlag(uint32_t flag) {
    SF_PifTrace trace(kTraceBase, 10);
    RGP_SetUserCalcFlag(flag);
    return 0;
}

// ---- Guidance status and records ----------------------------------------------------------------

uint32_t PIF_GetGuideStatus(void) {
    SF_PifTrace trace(kTraceBase, 11);
    return GCP_GetGuideStatus();
}

// The flag is the inverse of the state: a state of 0 gives 1, and a state of 3 gives 0.
// PIF_GetGuideState1Raw returns the state itself.
int PIF_GetGuideState1(uint32_t* flag) {
    SF_PifTrace trace(kTraceBase, 12);
    if (!flag) return Refuse();
    *flag = UGD_GetGuideState1(nullptr) == 0 ? 1 : 0;
    return 0;
}

uint32_t PIF_GetGuideState1Raw(void) {
    SF_PifTrace trace(kTraceBase, 13);
    return UGD_GetGuideState1(nullptr);
}

uint32_t PIF_GetGuideState2(void) {
    SF_PifTrace trace(kTraceBase, 14);
    return UGD_GetGuideState2(nullptr);
}

// The result has no room for an error, so a failed query is reported and then reads as not
// reached.
int PIF_IsLastDestReached(void) {
    SF_PifTrace trace(kTraceBase, 15);
    int32_t reached = 0;
    if (GCP_IsLastDestReached(SF_PIF_CurrentCourse(), &reached) != 0) {
        SF_ASSERT_FAIL();
        return 0;
    }
    return reached ? 1 : 0;
}

int PIF_GetGuideRecord(void* record) {
    SF_PifTrace trace(kTraceBase, 16);
    if (!record) return Refuse();
    UGD_ArrivalRecord arrival;
    GCP_GetArrivalRecord(&arrival);
    // The first four bytes of the record are left out, so the caller's buffer must hold
    // sizeof(UGD_ArrivalRecord) - 4 bytes. The untyped pointer gives the compiler no way to check
    // this.
    std::memcpy(record, reinterpret_cast<const uint8_t*>(&arrival) + 4, sizeof arrival - 4);
    return 0;
}

int PIF_GetArrivalPointIndex(uint32_t* index) {
    SF_PifTrace trace(kTraceBase, 17);
    if (!index) return Refuse();
    UGD_ArrivalRecord arrival;
    GCP_GetArrivalRecord(&arrival);
    *index = arrival.pointIndex;
    return 0;
}

int PIF_GetGuidePoint(UGD_GuidePointRecord* record) {
    SF_PifTrace trace(kTraceBase, 18);
    if (!record) return Refuse();
    std::memset(record, 0, sizeof *record);
    UGD_GetGuidePoint(1, record);
    return 0;
}

int PIF_GetGuidePoints(uint32_t count, uint32_t* filled, UGD_GuidePointRecord* records) {
    SF_PifTrace trace(kTraceBase, 19);
    // A null array is accepted when count is 0, since nothing is cleared then; filled is always
    // required.
    if (!filled || (count > 0 && !records)) return Refuse();
    if (count > 0) std::memset(records, 0, count * sizeof *records);
    *filled = static_cast<uint32_t>(UGD_GetGuidePoint(count, records));
    return 0;
}

int PIF_GetGuidePointShort(UGD_GuidePointShort* record) {
    SF_PifTrace trace(kTraceBase, 20);
    if (!record) return Refuse();
    // Cleared first, so that fields the getter does not write read as 0 instead of the caller's
    // old contents.
    std::memset(record, 0, sizeof *record);
    return UGD_GetGuidePointShort(record);
}

int PIF_GetGuideValues(uint32_t values[4]) {
    SF_PifTrace trace(kTraceBase, 21);
    return UGD_GetGuideValues(values);
}

int PIF_GetPassInfo(uint32_t* a, uint32_t* b) {
    SF_PifTrace trace(kTraceBase, 22);
    return UGD_GetPassInfo(a, b);
}

int PIF_GetValuePair(uint32_t* a, uint32_t* b) {
    SF_PifTrace trace(kTraceBase, 23);
    return UGD_GetValuePair(a, b);
}

int PIF_GetLaneRecord(LaneRecord* record) {
    SF_PifTrace trace(kTraceBase, 24);
    return UGD_GetLaneRecord(record);
}

int PIF_GetSignRecord(UGD_SignRecord* record) {
    SF_PifTrace trace(kTraceBase, 25);
    if (!record) return Refuse();
    std::memset(record, 0, sizeof *record);
    return UGD_GetSignRecord(record);
}

int PIF_GetZoneRecord(UGD_ZoneRecord* record) {
    SF_PifTrace trace(kTraceBase, 26);
    if (!record) return Refuse();
    std::memset(record, 0, sizeof *record);
    return UGD_GetZoneRecord(record);
}

int PIF_GetListProgress(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 27);
    if (UGD_GetListProgress(value) != 0) return -1;
    return 0;
}

// ---- Guidance-engine queries ---------------------------------------------------------------------

int PIF_GetPointGuidanceValues(int32_t section, uint32_t link, uint32_t* a, uint32_t* b) {
    SF_PifTrace trace(kTraceBase, 28);
    SF_CommonScope lock;
    // Valid sections run from 0 to EDBS_COURSE_POINTS - 1. The link is not tested here; an engine
    // failure is only traced and the function still returns 0, with both outputs set to 0
    // beforehand.
    if (!a || !b || section < 0 || section >= EDBS_COURSE_POINTS) return Refuse();
    *a = 0;
    *b = 0;
    CourseID active = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&active);
    if (RGP_GetLinkGuidance(active, section, link, a, b) != 0)
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_GetPointGuidanceValues failure [%d][%u]\n", section, link);
    return 0;
}

int PIF_GetRoutePointGuidance(int32_t point, uint32_t* a, uint32_t* b) {
    SF_PifTrace trace(kTraceBase, 29);
    SF_CommonScope lock;
    if (!a || !b) return Refuse();
    *a = 0;
    *b = 0;
    uint32_t links = 0;
    const int ret = RCP_GetSectionLinkCount(point, &links);
    if (ret != 0) return ret;
    // An empty section has no last link. Without this return, links - 1 would wrap from 0 to
    // 4294967295 in the query below.
    if (links == 0) return 0;
    CourseID active = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&active);
    if (active == EDBA_INVALID_COURSEID) return Refuse();
    // Links count from 0, so a section of 12 links is asked about its last one, link 11.
    if (RGP_GetLinkGuidance(active, point, links - 1, a, b) != 0)
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_GetRoutePointGuidance failure [%d]\n", point);
    return 0;
}

// ---- View display flag ---------------------------------------------------------------------------

int PIF_SetDispFlag16384(int32_t view, int32_t on) {
    SF_PifTrace trace(kTraceBase, 30);
    return ISP_VIEW_SetDispFlags(view, kDispFlag16384, on);
}

int PIF_CheckDispFlag16384(int32_t view, int32_t* flag) {
    SF_PifTrace trace(kTraceBase, 31);
    if (!flag) return Refuse();
    // Asks about the same single flag that PIF_SetDispFlag16384 sets, so the two must keep using
    // the same constant.
    return ISP_VIEW_CheckDispFlags(view, kDispFlag16384, flag);
}

int PIF_GuideNoop(void) {
    SF_PifTrace trace(kTraceBase, 32);
    return 0;
}

int PIF_GuideNoop2(void) {
    SF_PifTrace trace(kTraceBase, 33);
    return 0;
}

void PIF_GuideEmpty(void) {
    SF_PifTrace trace(kTraceBase, 34);
}
