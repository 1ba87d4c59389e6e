/*
 * Connects the route guidance engine with the course database, the guide data held by the UGD
 * functions and the proxy thread. Initialization hands the engine its callbacks, and finalization
 * takes them back before the engine closes. A start records the course in the guide data and
 * database before calling the engine, and is rolled back if the engine refuses; a stop winds the
 * same state down. When the engine reports an arrival, the callback builds a record, stores it and
 * posts a request to the proxy thread.
 */
#include "Source/TGProxy/UGProxy/GCProxy.h"

#include <cstdio>
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/Proxy/UserGuide_Pending.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/RoadDataService.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kRequestArrival = 0;
// These are bits tested against a route point's flags, so one point can carry several; MakeLabel
// decides which one wins.
const uint32_t kKindVia = 0x1;
const uint32_t kKindDestination = 0x2;
const uint32_t kKindParking = 0x4;

// "停车场", "目的地" and "途经地" in GBK.
const char kLabelParking[] = "\xcd\xa3\xb3\xb5\xb3\xa1";
const char kLabelDestination[] = "\xc4\xbf\xb5\xc4\xb5\xd8";
const char kLabelVia[] = "\xcd\xbe\xbe\xad\xb5\xd8";

// Common exit for refused calls: raises the failed check and yields -1, so callers can write it as
// a single return.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// Does nothing but answer 0, so that notice 8 has a registered handler.
int32_t EmptyNotice(CourseID, uint32_t) { return 0; }

// The engine's third start argument: the second guidance word of the last link of
// the section being travelled, 0 when it cannot be read.
uint32_t StartValue() {
    int32_t section = 0, link = 0;
    uint32_t count = 0, a = 0, b = 0;
    // Each read feeds the next: the current section gives the link count, and count - 1 is the
    // last link, so 5 links read index 4. Testing for 0 first keeps count - 1 from wrapping around
    // to a huge unsigned index.
    if (PIF_GetRoutePointDetail(&section, &link) != 0 || PIF_GetSectionLinkCount(section, &count) != 0 ||
        count == 0 || PIF_GetPointGuidanceValues(section, count - 1, &a, &b) != 0)
        return 0;
    return b;
}

// Back to idle after a start that did not reach the engine: otherwise the status
// would read "guiding" and every later start would be taken as already running.
void UndoStart(CourseID course, int32_t next, bool statusWritten) {
    // The status is put back to 0 only if the start had managed to write it; the guide data is
    // cleared in either case.
    if (statusWritten && EDBS_UpdateCourseStatus(course, next, 0) != EDBS_OK) SF_ASSERT_FAIL();
    UGD_ClearGuideData();
}

// The order of the tests is the priority: parking, then destination, then via. Flags 0x6 therefore
// give the parking label. Only a via label carries a number, and that is the point's index on the
// route, not a count of vias. With none of the three bits set the label is left as the caller
// prepared it.
void MakeLabel(uint32_t flags, uint32_t index, char* label) {
    if (flags & kKindParking)
        SF_LIB_CopyText(label, kLabelParking, SF_TEXT_SIZE);
    else if (flags & kKindDestination)
        SF_LIB_CopyText(label, kLabelDestination, SF_TEXT_SIZE);
    else if (flags & kKindVia)
        std::snprintf(label, SF_TEXT_SIZE, "%s%u", kLabelVia, index);
    else
        SF_ASSERT_FAIL();
}

}  // namespace

// ---- Lifecycle ---------------------------------------------------------------------

// The guide-point, lane, sign, mark, state, progress, zone and guide-view handlers of
// the guidance information are registered with the engine by their own module; its
// road-data handler goes to the road data service here.
int GCP_Initialize(int32_t mode) {
    // An engine failure is only logged: registration goes on and the function still returns 0, so
    // callers cannot detect it from the result.
    if (UG_Initialize(mode) != 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG_Initialize failure\n");
    UG_RegisterArrival(GCP_OnArrival);
    UG_RegisterNotice8(EmptyNotice);
    UG_RegisterAutoReroute(rcp_NotifyAutoReroute);
    UG_RegisterITSCircuity(rcp_NotifyITSCircuity);
    UG_RegisterAutoRotary(rcp_NotifyAutoRotary);
    UG_RegisterAutoCircuity(rcp_NotifyAutoCircuity);
    RoadDataService_RegisterRoadData(RGP_OnRoadData);
    return 0;
}

int GCP_Start(void) {
    if (UG_Start() != 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG_Start failure\n");
    return 0;
}

int GCP_Stop(void) {
    if (UG_Stop() != 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG_Stop failure\n");
    return 0;
}

int GCP_Finalize(void) {
    // Callbacks are withdrawn before UG_Finalize, in step with the registrations in
    // GCP_Initialize; a handler added there needs its counterpart here.
    UG_UnregisterArrival();
    UG_UnregisterNotice8();
    UG_UnregisterAutoReroute();
    UG_UnregisterITSCircuity();
    UG_UnregisterAutoRotary();
    UG_UnregisterAutoCircuity();
    RoadDataService_UnregisterRoadData();
    if (UG_Finalize() != 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG_Finalize failure\n");
    return 0;
}

int SF_GCProxy_Initialize(int32_t mode) { return GCP_Initialize(mode); }
int SF_GCProxy_Start(void) { return GCP_Start(); }
int SF_GCProxy_Stop(void) { return GCP_Stop(); }
int SF_GCProxy_Finalize(void) { return GCP_Finalize(); }

// ---- Guidance start and stop --------------------------------------------------------

int GCP_StartGuide(CourseID course, int32_t mode) {
    int32_t next = 0;
    const int ret = EDBS_GetNextCoursePoint(course, &next);
    // A course without a next point leaves nothing to guide to. This counts as success, yet
    // neither the guide data nor the engine has been touched, so 0 does not prove that guidance is
    // running.
    if (ret == EDBS_NOT_STORED) return 0;
    if (ret != EDBS_OK) return Refuse();
    // The guide data is filled before the engine starts because GCP_OnArrival drops notices for a
    // course that UGD_IsGuidedCourse does not recognise.
    UGD_PutGuideStatus(1);
    UGD_PutCourseID(course);
    if (EDBS_UpdateCourseStatus(course, next, 1) != EDBS_OK) {
        // The status write itself failed, so false tells UndoStart to clear the guide data alone.
        UndoStart(course, next, false);
        return Refuse();
    }
    const uint32_t value = StartValue();
    if (UG_StartGuidance(course, mode, value, DSP_IsRunning()) == 0) return 0;
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, SF_REPORT_CATEGORY, SF_REPORT_LEVEL,
                                   "[UG]-[SF]: UG_StartGuidance, stCourseID[%d] \n", course);
    // Here the database already holds status 1 for the next point, so it must be set back to 0 as
    // well.
    UndoStart(course, next, true);
    return Refuse();
}

// Runs to the end whatever fails on the way, so that the guide data is cleared in any case, and
// returns 0.
int GCP_StopGuide(CourseID course) {
    RoadDataService_Reset(0);
    UG_StopGuidance(course);
    int32_t target = 0;
    const int ret = EDBS_GetTargetCoursePoint(course, &target);
    if (ret == EDBS_OK) {
        if (EDBS_UpdateCourseStatus(course, target, 0) != EDBS_OK) SF_ASSERT_FAIL();
    } else if (ret == EDBS_ERR_FAIL) {
        // Only EDBS_ERR_FAIL raises the check; other results, such as no stored target point,
        // simply leave no status to reset.
        SF_ASSERT_FAIL();
    }
    if (SoundManager_Control(2, 0, 0, 2, 0) != 0) SF_ASSERT_FAIL();
    UGD_ClearGuideData();
    return 0;
}

// Also wipes the guidance state in the database, which GCP_StopGuide does not do, but leaves the
// engine itself running.
int GCP_ClearGuideData(void) {
    UGD_ClearGuideData();
    EDBS_ClearGuidanceState();
    return 0;
}

int GCP_UpdateCourse(const CourseID* course) {
    if (!course) return Refuse();
    if (UG_UpdateCourse(course) != 0) VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG_UpdateCourse failure\n");
    return 0;
}

int GCP_GetCourseID(CourseID* course) {
    UGD_GetCourseID(course);
    return 0;
}

uint32_t GCP_GetGuideStatus(void) { return UGD_GetGuideStatus(); }

int GCP_GetArrivalRecord(UGD_ArrivalRecord* record) {
    UGD_GetArrivalRecord(record);
    return 0;
}

int GCP_PutCourseID(CourseID course) { return UGD_PutCourseID(course); }

// ---- Route points of the guided course ------------------------------------------------

int GCP_GetNextPoint(CourseID course, int32_t* index) {
    if (!index) return Refuse();
    const int ret = EDBS_GetNextCoursePoint(course, index);
    if (ret == EDBS_OK) return 0;
    return ret == EDBS_NOT_STORED ? 1 : -1;
}

// Works on the course held in the guide data, not one named by the caller. The status is
// translated to the engine's numbering first, and a failed write is logged while the result stays
// 0.
int GCP_SetPointStatus(uint32_t /*ignored*/, int32_t index, uint32_t status) {
    uint32_t stored = 0;
    SF_LIB_PointStatusToEngine(status, &stored);
    CourseID course = EDBA_INVALID_COURSEID;
    UGD_GetCourseID(&course);
    if (EDBS_UpdateCourseStatus(course, index, static_cast<int32_t>(stored)) != EDBS_OK)
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:GCP_SetPointStatus failure [%d]\n", index);
    return 0;
}

int GCP_IsLastDestReached(CourseID course, int32_t* reached) {
    if (!reached) return -1;
    *reached = 0;
    int32_t index = 0;
    CoursePoint point;
    std::memset(&point, 0, sizeof point);
    const int ret = EDBS_GetCourseInfo(course, &index, &point);
    // A course with no stored information counts as reached, unlike a failed read, which returns
    // -1 and leaves the flag at 0.
    if (ret == EDBS_NOT_STORED) {
        *reached = 1;
        return 0;
    }
    if (ret != EDBS_OK) return -1;
    // Both fields must be 2; either one alone leaves the answer at 0.
    if (point.calcState == 2 && point.calcResult == 2) *reached = 1;
    return 0;
}

int GCP_SetRerouteFlag(CourseID course, uint32_t flag) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG_SetRerouteFlag设置Rreoute判断Flag [%d]\n", flag);
    UG_SetRerouteFlag(course, static_cast<int32_t>(flag));
    return 0;
}

// Reads the last shape record of a section. The output is written only on success, so a caller's
// preset values survive a failure.
int GCP_GetSectionEndPosition(CourseID course, int32_t section, int32_t position[2]) {
    if (!position) return Refuse();
    EDBS_ResultPair pair = {0, 0};
    if (EDBS_GetSectionShape(course, section, &pair) != EDBS_OK) return Refuse();
    EDBS_ResultHeader header = 0;
    if (EDBS_Result_GetHeader(&pair, 0, &header) != EDBS_OK || header == 0) return Refuse();
    // Fewer than two records are refused. This also keeps count - 1 below from wrapping at 0; with
    // exactly 2 records, index 1 is read.
    const uint16_t count = EDBS_Shape_GetCount(header);
    if (count < 2) {
        EDBS_Result_Close(&pair, header);
        return Refuse();
    }
    ShapeRecord last;
    std::memset(&last, 0, sizeof last);
    const int ret = EDBS_Shape_GetRecord(header, count - 1u, &last);
    // Closed before the result is checked, so a failed read releases the shape too. The
    // coordinates are in a local copy by then.
    EDBS_Result_Close(&pair, header);
    if (ret != EDBS_OK) return Refuse();
    position[0] = last.x;
    position[1] = last.y;
    return 0;
}

int GCP_ResetPointStates(CourseID course) {
    CoursePointList list;
    std::memset(&list, 0, sizeof list);
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) return -1;
    // Starts at 1 because point 0 ends no section, and passes over slots whose kind is 0. The
    // three writes are independent: a failure is logged and the remaining points are still reset.
    // Only a failed read of the list returns -1.
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i) {
        if (list.points[i].kind == 0) continue;
        if (EDBS_SetPointPassed(course, i, 0) != EDBS_OK) VKL_Fenrik_DebugPrintf("[UG]-[SF]:passed [%d]\n", i);
        if (EDBS_SetPointArrived(course, i, 0) != EDBS_OK) VKL_Fenrik_DebugPrintf("[UG]-[SF]:arrived [%d]\n", i);
        if (EDBS_UpdateCourseStatus(course, i, 0) != EDBS_OK) VKL_Fenrik_DebugPrintf("[UG]-[SF]:status [%d]\n", i);
    }
    return 0;
}

// ---- Arrival notification -----------------------------------------------------------------

int32_t GCP_OnArrival(CourseID course, uint32_t pointIndex) {
    // Notices for any course other than the guided one are dropped and answered with 0, not
    // treated as an error.
    if (!UGD_IsGuidedCourse(course)) return 0;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UG通知目的地到达的CourseID：[%d]；目的地编号：[%d]\n", course, pointIndex);
    CoursePoint point;
    std::memset(&point, 0, sizeof point);
    // The range is checked while the index is still unsigned, before the cast and before it is
    // used for the database lookup.
    if (pointIndex >= EDBS_COURSE_POINTS) return Refuse();
    const int32_t index = static_cast<int32_t>(pointIndex);
    if (EDBS_GetCoursePointInfo(course, index, &point) != EDBS_OK) return Refuse();

    UGD_ArrivalRecord record;
    // Zeroing also empties the label, which MakeLabel leaves alone when the point has no known
    // kind bit.
    std::memset(&record, 0, sizeof record);
    record.course = course;
    record.arrived = 1;
    record.pointIndex = pointIndex;
    record.kindFlags = point.flags;
    record.x = point.x;
    record.y = point.y;
    MakeLabel(point.flags, pointIndex, record.label);
    // Section s of the database ends at point s + 1.
    int32_t end[2] = {point.x, point.y};
    // Arrival at point 3 looks up the end of section 2. If that shape cannot be read, the point's
    // own position serves as the end, so the record still carries coordinates.
    if (GCP_GetSectionEndPosition(course, index - 1, end) != 0) {
        end[0] = point.x;
        end[1] = point.y;
    }
    record.endX = end[0];
    record.endY = end[1];

    UGD_SetArrivalPending(1);
    // Status 2 follows the 1 written at start. A failed database write raises the check but does
    // not hold back the arrival notice.
    if (EDBS_UpdateCourseStatus(course, index, 2) != EDBS_OK) SF_ASSERT_FAIL();
    if (EDBS_SetPointArrived(course, index, 1) != EDBS_OK) SF_ASSERT_FAIL();
    UGD_PutArrivalRecord(&record);
    // Posted last, so that the record is already in place when the proxy thread handles the
    // request.
    SF_PT_PostRequest(kRequestArrival);
    return 0;
}
