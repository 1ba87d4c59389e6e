/*
 * Starts, stops and replaces route calculations, commits destination edits, and answers queries
 * about routes and travel settings. A calculation never works on the current course itself:
 * proxy_TP_StartCalculate copies it to a new course, registers that copy as the temporary one and
 * calculates there. A destination edit instead builds a new current course and parks its histories
 * in g_pendingHistories; the next calculation of that course stamps them with its serial, and
 * proxy_TP_CalcAnswered writes or drops them. The remaining PIF_ entries mostly open a trace and
 * forward to the RCP_, CEP_ or TRS_ layer.
 */
#include "Source/Proxy/TravelPlan.h"

#include <cstring>

#include "Source/ISProxy/UserDataProxy.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_HandlerTable.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan_Pending.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/TPProxy/TravelSetting.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {
// TP_Proxy_Start registers this table and TP_Proxy_Stop unregisters the same one, so the two stay
// matched when an entry is added.
const SF_HandlerEntry kHandlers[] = {
    {1, proxy_TP_CalcResultUpdate},    {6, proxy_TP_RestoreCalculate_Inner}, {9, proxy_TP_AutoReroute_Inner},
    {13, proxy_TP_AutoCircuity_Inner}, {14, proxy_TP_AutoRotary_Inner},      {19, proxy_TP_ITSCircuity_Inner},
};

const uint32_t kReportCategory = 0x10510200;
const int32_t kReportLevel = 4;
// The one status value that leads to a stop call; StopIfRunning lets a course with another status
// pass as success.
const int32_t kCalcRunning = 1;
// Matched against calcType in a stored point list, whereas PIF_CALC_TYPE_MULTI_ROUTE is matched
// against the type a caller passes in.
const uint32_t kEngineMultiRoute = 2;
// Each PIF_ entry passes this base and a number of its own to SF_PifTrace. The numbers do not
// follow file order: 99 to 102 sit among lower ones, so look through the whole file before giving
// one to a new entry.
const uint32_t kTraceBase = 0x10700;

// "出发地" and "历史路线" in GBK.
const char kStartPointName[] = "\xb3\xf6\xb7\xa2\xb5\xd8";
const char kRouteHistoryName[] = "\xc0\xfa\xca\xb7\xc2\xb7\xcf\xdf";

// Lets a broken precondition trip the assertion and return -1 in one statement. Ordinary runtime
// failures mostly return -1 without it.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

CourseID ActiveCourse() {
    // The lookup's return code is ignored, so this preset is what makes "no active course" the
    // answer when the call stores nothing.
    CourseID course = EDBA_INVALID_COURSEID;
    RCP_GetActiveCourseID(&course);
    return course;
}

// Stops a course's calculation when it is pending or running; -1 when its state
// cannot be read or the stop fails.
int StopIfRunning(CourseID course) {
    int32_t status = 0;
    if (RCP_GetCalcStatus(course, &status) != 0) return -1;
    if (status == kCalcRunning && RCP_StopCalculate(course) != 0) return -1;
    return 0;
}

template <class Body>
int RunLocked(const char* name, Body body) {
    // __LINE__ expands here, so the same position is passed for every caller and only the name
    // tells them apart.
    return SF_PIF_RunLocked(__FILE__, __LINE__, name, body);
}

// Shared body of the five calculate entries, which differ only in name and type. The lambda holds
// its own copy of the type.
int RunCalculation(const char* name, uint32_t type) {
    if (type == PIF_CALC_TYPE_MULTI_ROUTE)
        VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_MultiRouteCalculate() \n");
    else
        VKL_Fenrik_DebugPrintf("[UG]-[SF]: %s() : Start\n", name);
    return RunLocked(name, [type] { return proxy_TP_StartCalculate(type); });
}

// Clears the whole entry before looking at the slot, so an empty slot yields an all-zero entry.
// AddHistories relies on this for the unused points of a route.
void HistoryFromSlot(const RoutePoint& slot, uint32_t kind, HistoryEntry* entry) {
    std::memset(entry, 0, sizeof(*entry));
    if (!slot.kind) return;
    entry->kind = kind;
    entry->values[0] = slot.x;
    entry->values[1] = slot.y;
    entry->values[2] = slot.roadX;
    entry->values[3] = slot.roadY;
    entry->value20 = slot.historyValue;
    SF_LIB_CopyText(entry->name, slot.name, sizeof entry->name);
    SF_LIB_CopyText(entry->text2, slot.text2, sizeof entry->text2);
}

// Slot 0 is the start, the later slots are destinations. With slots 0, 1 and 3 filled and both
// flags set, this adds one start, two destination entries and one route entry.
void AddHistories(const RoutePoint slots[CEP_SLOT_COUNT], uint32_t startHistory, uint32_t destHistory) {
    HistoryEntry entry;
    if (startHistory && slots[0].kind) {
        HistoryFromSlot(slots[0], 1, &entry);
        UDP_AddStartHistory(&entry);
    }
    // The route entry depends on the destination flag as well: with destHistory 0, at most the
    // start is written.
    if (!destHistory) return;
    for (int i = 1; i < CEP_SLOT_COUNT; ++i) {
        if (!slots[i].kind) continue;
        HistoryFromSlot(slots[i], 0, &entry);
        UDP_AddDestHistory(&entry);
    }
    RouteHistEntry route;
    std::memset(&route, 0, sizeof route);
    SF_LIB_CopyText(route.name, kRouteHistoryName, sizeof route.name);
    // The time it was driven: the history list labels each route with it.
    VKL_Fenrik_Time now;
    static_assert(sizeof now == sizeof route.opaque4, "the route's 8-byte local time");
    // If the clock cannot be read, the field keeps the zeros of the memset and the route is still
    // added.
    if (VKL_Fenrik_GetLocalTime(&now) == 0) std::memcpy(route.opaque4, &now, sizeof route.opaque4);
    // Slot i goes to point i, so gaps stay where they are: with slots 0, 1 and 3 filled, point 2
    // is all zero.
    for (int i = 0; i < CEP_SLOT_COUNT; ++i) HistoryFromSlot(slots[i], 0, &route.points[i]);
    UDP_AddCourseHistory(&route);
}

// The commit's writes of the driver's data (histories, destination information, the
// course backup) wait for the card once, when the commit is done, not each on its own.
class WriteGroup {
public:
    WriteGroup() { EDBS_BeginWriteGroup(); }
    // Closing the group in the destructor covers the early returns of PIF_DE_DecideEdit too.
    ~WriteGroup() { EDBS_EndWriteGroup(); }
    // A copy would end the same group a second time, so copying is ruled out.
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;
};

// The histories of the course an edit made wait for its route: a destination whose route
// cannot be calculated is no place driven to. The calculation started on that course takes
// them (by its serial: a multi-route calculation goes on in courses of its own), and they
// are written when its result is a success (under the common lock).
struct PendingHistories {
    // The course the edit created; EDBA_INVALID_COURSEID means that no histories wait for a
    // calculation.
    CourseID course = EDBA_INVALID_COURSEID;
    // Stays 0 until a calculation takes the histories; proxy_TP_CalcAnswered ignores 0, so it can
    // never match an answer.
    uint32_t serial = 0;
    RoutePoint slots[CEP_SLOT_COUNT];
    // The caller's two history flags, kept as given and handed to AddHistories later.
    uint32_t start = 0, dest = 0;
};
// Holds one edit at most: a further KeepHistories replaces whatever still waits.
PendingHistories g_pendingHistories;

// Clearing the course afterwards keeps the next calculation from taking the same histories again.
void WriteHistories() {
    WriteGroup group;
    AddHistories(g_pendingHistories.slots, g_pendingHistories.start, g_pendingHistories.dest);
    g_pendingHistories.course = EDBA_INVALID_COURSEID;
}

// With both flags 0 the course is stored as invalid. proxy_TP_StartCalculate compares it with a
// valid current course, so such an edit never gets a serial and nothing is written.
void KeepHistories(const RoutePoint slots[CEP_SLOT_COUNT], uint32_t start, uint32_t dest, CourseID course) {
    g_pendingHistories.course = start || dest ? course : EDBA_INVALID_COURSEID;
    // Drops the serial of an earlier edit, so that a late answer to its calculation cannot write
    // the new edit's points.
    g_pendingHistories.serial = 0;
    // The size comes from the member because the parameter is only a pointer, and sizeof on it
    // would give the pointer's size.
    std::memcpy(g_pendingHistories.slots, slots, sizeof g_pendingHistories.slots);
    g_pendingHistories.start = start;
    g_pendingHistories.dest = dest;
}

// Adds one section's summary to a running sum (bytes modulo 256).
void AddSummary(const RouteSummary& part, RouteSummary* sum) {
    sum->distance += part.distance;
    sum->time += part.time;
    sum->toll += part.toll;
    sum->count += part.count;
    // The addition is done in int and cut back to a byte: 200 + 100 = 300 is stored as 44.
    sum->byte16 = static_cast<uint8_t>(sum->byte16 + part.byte16);
    sum->byte17 = static_cast<uint8_t>(sum->byte17 + part.byte17);
}

// 0 with the summary, 1 when the section is missing or empty, -1 when its
// summary cannot be converted.
int SectionSummary(int32_t section, RouteSummary* summary) {
    EDBS_ResultPair pair = {0, 0};
    // This pair only tests whether the section is there; a failed call and two zeros count the
    // same. The figures come from the second call.
    if (RCP_GetCourseSummary(section, &pair) != 0 || (pair.a == 0 && pair.b == 0)) return 1;
    return RCP_GetSectionSummary(SF_PIF_CurrentCourse(), section, summary) == 0 ? 0 : -1;
}

}  // namespace

// ---- Module lifecycle and proxy-thread handlers ----------------------------------------------

int TP_Proxy_Initialize(void) { return 0; }
int TP_Proxy_Finalize(void) { return 0; }

int TP_Proxy_Start(void) {
    SF_RegisterHandlerTable(kHandlers);
    return 0;
}

int TP_Proxy_Stop(void) {
    SF_UnregisterHandlerTable(kHandlers);
    // Histories that waited for a route never calculated are not written by a later run.
    g_pendingHistories = PendingHistories();
    return 0;
}


// ---- Building blocks -----------------------------------------------------------------------------

int proxy_TP_StartCalculate(uint32_t type) {
    // Clears away the old temporary course, quiets the current one, then copies it and calculates
    // the copy. The first step that fails ends the call with -1, and earlier steps are not undone:
    // guidance already stopped stays stopped, for instance.
    CourseID temporary = SF_PIF_TemporaryCourse();
    if (temporary != EDBA_INVALID_COURSEID) {
        // A running calculation has to be stopped before its course is deleted below.
        if (StopIfRunning(temporary) != 0) return -1;
        RCP_DeleteCourseID(&temporary);
        // Without this the registered temporary ID would go on naming a deleted course, and the
        // next start or stop would work on it.
        RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    }
    const CourseID current = SF_PIF_CurrentCourse();
    // There is nothing to copy without a current course. The old temporary one is already gone by
    // now.
    if (current == EDBA_INVALID_COURSEID) return -1;
    if (StopIfRunning(current) != 0) return -1;
    if (UGD_GetGuideStatus() != 0) {
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:ProxyTP开始计算：GCP_StopGuide[%d]\n", current);
        if (GCP_StopGuide(current) != 0) return -1;
    }
    CourseID course = EDBA_INVALID_COURSEID;
    if (RCP_CreateCourseID(&course) != 0) return -1;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:ProxyTP，开始计算创建新的CourseID：[%d]\n", course);
    uint32_t destinations = 0;
    // The checks run in this order because destinations can only be counted once the copy exists.
    // A copy without destinations counts as a failure. The new course is not registered yet, so
    // deleting it is the whole cleanup.
    if (RCP_CopyCourse(current, course, type) != 0 || RCP_GetDestCount(course, &destinations) != 0 ||
        destinations == 0) {
        RCP_DeleteCourseID(&course);
        return -1;
    }
    if (type == PIF_CALC_TYPE_RESTORE) {
        // The route guided before is calculated again as the alternative it was.
        CoursePointList backup;
        // The backup's condition is used only if it could be read and is a valid alternative
        // number, below TPD_MULTI_ROUTE_COUNT. Otherwise the course keeps what RCP_CopyCourse gave
        // it.
        if (SF_SAVE_CopyBackup(&backup) == 0 && backup.routeCondition < TPD_MULTI_ROUTE_COUNT)
            RCP_SetCourseCondition(course, backup.routeCondition);
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:RCP_PutCourseIDTemp存放新的CourseID：[%d]\n", course);
    // Registered before the calculation starts, so that PIF_StopCalculate and
    // proxy_TP_RecoverFromFailure can find the course once it runs.
    RCP_PutCourseIDTemp(course);
    // The calculations whose result the interface is told of (258) carry a serial.
    if (type != PIF_CALC_TYPE_RESTORE && !SF_PIF_IsAutomaticCalcType(type)) proxy_TP_NoteCalcStarted(course);
    // Histories belong to the course their edit created, so a calculation of another course leaves
    // them waiting. An automatic calculation of the right course passes both branches below and
    // leaves them waiting too.
    if (g_pendingHistories.course == current) {
        if (type == PIF_CALC_TYPE_RESTORE) {
            // A restore calculates a route driven before: what the edit asked for is written.
            WriteHistories();
        } else if (!SF_PIF_IsAutomaticCalcType(type)) {
            // Has to come after proxy_TP_NoteCalcStarted, so that the serial read is the one of
            // this calculation. Both run under the same condition on the type.
            PIF_GetCalcSerials(&g_pendingHistories.serial, nullptr);
        }
    }
    // If this fails, the new course stays registered as temporary; the next start deletes it in
    // its first step.
    if (RCP_StartCalculate(current, course, type) != 0) return -1;
    // A restore neither marks the route active nor raises the pending flag; every other type,
    // automatic ones included, does both.
    if (type != PIF_CALC_TYPE_RESTORE) {
        SF_SAVE_SetRouteActive(1);
        TPD_SetUserCalcPending(1);
    }
    return 0;
}

// Settles the waiting histories when a calculation has ended. If the start stamped them with 7, an
// answer for 6 returns at once, a success for 7 writes them and a failure for 7 drops them. After
// a failure, a new calculation of the same course finds nothing to take.
void proxy_TP_CalcAnswered(uint32_t serial, bool succeeded) {
    if (serial == 0 || g_pendingHistories.serial != serial) return;
    if (succeeded) WriteHistories();
    // WriteHistories has already done this on success; the line is needed for the failed case.
    g_pendingHistories.course = EDBA_INVALID_COURSEID;
    g_pendingHistories.serial = 0;
}

// Brings the proxy back to a state with no temporary course and a current course that is neither
// calculating nor guided. It is lenient with the temporary course and strict with the current one,
// where the first failure is reported and ends the call.
int proxy_TP_RecoverFromFailure(void) {
    CourseID temporary = SF_PIF_TemporaryCourse();
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, kReportLevel,
                                   "[UG]-[SF]: stCourseIDTemp[%d]\n", temporary);
    if (temporary != EDBA_INVALID_COURSEID) {
        // The result is ignored on purpose of cleanup: the course is deleted and unregistered even
        // if the stop fails.
        StopIfRunning(temporary);
        RCP_DeleteCourseID(&temporary);
        RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    }
    const CourseID current = SF_PIF_CurrentCourse();
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, kReportLevel,
                                   "[UG]-[SF]: stCourseIDTemp[%d]\n", current);
    if (current == EDBA_INVALID_COURSEID) return Refuse();
    int32_t status = 0;
    if (RCP_GetCalcStatus(current, &status) != 0) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, kReportLevel,
                                       "[UG]-[SF]: enCalcStatus[%d]\n", status);
        return -1;
    }
    int ret = 0;
    // The assignment inside the condition keeps the return code for the report. When the status is
    // not running, the stop call is skipped and ret stays 0.
    if (status == kCalcRunning && (ret = RCP_StopCalculate(current)) != 0) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, kReportLevel, "[UG]-[SF]: lRet[%d]\n",
                                       ret);
        return -1;
    }
    if (UGD_GetGuideStatus() != 0 && (ret = GCP_StopGuide(current)) != 0) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, kReportLevel, "[UG]-[SF]: lRet[%d]\n",
                                       ret);
        return -1;
    }
    // Reached only after the calculation and the guidance have both ended.
    GCP_SetRerouteFlag(current, 0);
    return 0;
}

// Fills a start record from the current position. Only the fields assigned here change; the others
// keep what the caller's record held, so pass in an initialised one. On failure the record is
// untouched.
int proxy_TP_MakeStartPoint(RoutePoint* record) {
    if (!record) return Refuse();
    int32_t x = 0, y = 0;
    // Without a matched position there is no start point to make.
    if (MM_GetCurrentPosition(&x, &y) != 0) return -1;
    record->kind = 1;
    record->slotIndex = 0;
    record->valid = 1;
    record->passed = 0;
    record->conditionFlags = 0;
    // One position serves as both the point and its place on the road, so the two pairs are equal.
    record->x = record->roadX = x;
    record->y = record->roadY = y;
    char name[SF_TEXT_SIZE] = {0};
    char texts[3][SF_TEXT_SIZE];
    std::memset(texts, 0, sizeof texts);
    // The name is chosen in three steps: the road name at the point, else the address texts joined
    // together, else the fixed start name. A successful lookup with an empty road name falls
    // through to the address.
    if (ISP_VIEW_GetRoadNameAtPoint(x, y, name, sizeof name) == 0 && name[0] != '\0') {
        name[sizeof name - 1] = '\0';
    } else if (RGP_GetAddressTexts(texts) == 0) {
        // The road lookup may have left something in the buffer, and strncat appends to what is
        // there.
        name[0] = '\0';
        for (auto& text : texts) {
            // strncat reads up to a terminator, so each text gets one in its last byte first.
            text[SF_TEXT_SIZE - 1] = '\0';
            // The limit is the room left without the terminator, which strncat adds itself. In a
            // 64-byte buffer already holding 20 characters, 64 - 1 - 20 = 43 more would fit;
            // longer text is cut.
            std::strncat(name, text, sizeof name - 1 - std::strlen(name));
        }
    } else {
        SF_LIB_CopyText(name, kStartPointName, sizeof name);
    }
    std::memcpy(record->name, name, sizeof record->name);
    return 0;
}

// Gives one half of the section's first link record in a and one half of its last in b. Both
// buffers must hold PIF_LINK_HALF_SIZE bytes. Error codes of the RCP calls are passed on
// unchanged.
int proxy_TP_GetSectionEndLinks(int32_t section, void* a, void* b) {
    if (!a || !b) return Refuse();
    uint32_t count = 0;
    int ret = RCP_GetSectionLinkCount(section, &count);
    if (ret != 0) return ret;
    std::memset(a, 0, PIF_LINK_HALF_SIZE);
    std::memset(b, 0, PIF_LINK_HALF_SIZE);
    RouteLinkRecord record;
    if ((ret = RCP_GetRouteLinkRecord(section, 0, &record)) != 0) return ret;
    // Offsets 4 here and 148 below are byte positions inside RouteLinkRecord, so a change to that
    // layout has to be followed in both places.
    std::memcpy(a, reinterpret_cast<const uint8_t*>(&record) + 4, PIF_LINK_HALF_SIZE);
    // Links are numbered from 0. In a section with a single link this reads link 0 again, and both
    // halves come from the same record.
    if ((ret = RCP_GetRouteLinkRecord(section, count - 1, &record)) != 0) {
        // The first half was already copied; clearing it keeps a failed call from leaving half a
        // result.
        std::memset(a, 0, PIF_LINK_HALF_SIZE);
        return ret;
    }
    std::memcpy(b, reinterpret_cast<const uint8_t*>(&record) + 148, PIF_LINK_HALF_SIZE);
    return 0;
}

// ---- Calculation and course operations ----------------------------------------------------------

int PIF_RegularCalculate(void) {
    SF_PifTrace trace(kTraceBase, 1);
    return RunCalculation("PIF_RegularCalculate", PIF_CALC_TYPE_REGULAR);
}

int PIF_Recalculate(void) {
    SF_PifTrace trace(kTraceBase, 2);
    return RunCalculation("PIF_Recalculate", PIF_CALC_TYPE_RECALC);
}

int PIF_CircuityCalculate(void) {
    SF_PifTrace trace(kTraceBase, 3);
    return RunCalculation("PIF_CircuityCalculate", PIF_CALC_TYPE_CIRCUITY);
}

int PIF_NoOrderCalculate(void) {
    SF_PifTrace trace(kTraceBase, 4);
    return RunCalculation("PIF_NoOrderCalculate", PIF_CALC_TYPE_NO_ORDER);
}

int PIF_MultiRouteCalculate(void) {
    SF_PifTrace trace(kTraceBase, 5);
    return RunCalculation("PIF_MultiRouteCalculate", PIF_CALC_TYPE_MULTI_ROUTE);
}

// In spite of its suffix this is the outer call: it runs PIF_StopCalculate through RunLocked.
int PIF_StopCalculate_Inner(void) {
    SF_PifTrace trace(kTraceBase, 6);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_StopCalculate_Inner() : Start\n");
    return RunLocked("PIF_StopCalculate_Inner", [] { return PIF_StopCalculate(); });
}

int PIF_StopCalculate(void) {
    SF_PifTrace trace(kTraceBase, 7);
    // The result update of the proxy thread works on the same courses.
    SF_CommonScope lock;
    CourseID temporary = SF_PIF_TemporaryCourse();
    // A started calculation runs on the temporary course, so that one comes first; the current
    // course is the fallback.
    const CourseID course = temporary != EDBA_INVALID_COURSEID ? temporary : SF_PIF_CurrentCourse();
    int32_t status = 0;
    if (RCP_GetCalcStatus(course, &status) != 0) return -1;
    if (status == kCalcRunning) {
        if (RCP_StopCalculate(course) != 0) return -1;
        // Lowers the flag that proxy_TP_StartCalculate raised, but only if a calculation was
        // really running.
        TPD_SetUserCalcPending(0);
    }
    // This also happens when the calculation had already ended, so a finished temporary course is
    // discarded as well.
    if (temporary != EDBA_INVALID_COURSEID) {
        RCP_DeleteCourseID(&temporary);
        RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:PIF_StopCalculate(): CourseID[%d]\n", course);
    return 0;
}

int PIF_RestoreBackupCourse(void) {
    SF_PifTrace trace(kTraceBase, 8);
    SF_CommonScope lock;
    // No outcome of the restore is passed on; the caller gets 0 in every case.
    SF_SAVE_RestoreCourse();
    return 0;
}

// Moves the active course to a fresh ID: copy it, take it over, make the copy current, then delete
// the original.
int PIF_ReplaceCourse(void) {
    SF_PifTrace trace(kTraceBase, 9);
    const CourseID active = ActiveCourse();
    if (active == EDBA_INVALID_COURSEID) return -1;
    RCP_PrepareCourse(active);
    CourseID course = EDBA_INVALID_COURSEID;
    if (RCP_CreateCourseID(&course) != 0) return -1;
    uint32_t type = 0;
    // If one of these steps fails, only the new course is deleted; the active one stays
    // registered.
    if (RCP_GetCalcType(active, &type) != 0 || RCP_CopyCourse(active, course, type) != 0 ||
        RCP_TakeOverCourse(active, course) != 0) {
        RCP_DeleteCourseID(&course);
        return -1;
    }
    // The new ID becomes current before the old course is deleted, so the current course is not
    // left naming a deleted one.
    RCP_PutCourseID(course);
    SF_PIF_ShowCourse(course);
    // The delete call takes a pointer to a modifiable ID, and active is const.
    CourseID old = active;
    // The active course may have been the temporary one. Its registration must go with it, or the
    // next start would try to stop and delete it again.
    if (old == SF_PIF_TemporaryCourse()) RCP_PutCourseIDTemp(EDBA_INVALID_COURSEID);
    RCP_DeleteCourseID(&old);
    return 0;
}

int PIF_GetCalcType(uint32_t* type) {
    SF_PifTrace trace(kTraceBase, 10);
    if (!type) return -1;
    return RCP_GetCalcType(ActiveCourse(), type);
}

int PIF_GetCalcProgress(uint8_t* percent) {
    SF_PifTrace trace(kTraceBase, 11);
    RCP_GetCalcProgress(percent);
    return 0;
}

int PIF_GetDestCalcStatus(int32_t* status) {
    SF_PifTrace trace(kTraceBase, 12);
    return RCP_GetCalcStatus(ActiveCourse(), status);
}

// Runs PIF_DE_DecideEdit through RunLocked; both open a trace of their own.
int PIF_DE_DecideEdit_Locked(uint32_t startHistory, uint32_t destHistory) {
    SF_PifTrace trace(kTraceBase, 13);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_DE_DecideEdit_Locked() : Start\n");
    return RunLocked("PIF_DE_DecideEdit_Locked",
                     [=] { return PIF_DE_DecideEdit(startHistory, destHistory); });
}

// Turns the edited points into a new current course. The old course's calculation and guidance are
// stopped first, and that is not undone if a later step fails. The old course itself is deleted
// only after CEP_DecideEdit has filled the new one, so until then a failure leaves it registered.
int PIF_DE_DecideEdit(uint32_t startHistory, uint32_t destHistory) {
    SF_PifTrace trace(kTraceBase, 14);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]: PIF_DE_DecideEdit() \n");
    WriteGroup group;
    const CourseID old = SF_PIF_CurrentCourse();
    if (old != EDBA_INVALID_COURSEID) {
        if (StopIfRunning(old) != 0) return -1;
        if (UGD_GetGuideStatus() != 0) {
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:确认编辑：GCP_StopGuide[%d]\n", old);
            if (GCP_StopGuide(old) != 0) return -1;
        }
    }
    RoutePoint slots[CEP_SLOT_COUNT];
    if (CEP_GetAllPoints(slots) != 0) return -1;
    // A start is made up only when slot 0 is empty while slot 5 holds a point not yet passed. If
    // no position is available then, the edit fails. In other cases an empty start goes on as it
    // is.
    if (!slots[0].kind && slots[5].kind && !slots[5].passed && proxy_TP_MakeStartPoint(&slots[0]) != 0) return -1;
    // CEP_DecideEdit is given only the course ID, so the start has to be put back into the edit
    // first.
    if (CEP_SetStartPoint(&slots[0]) != 0) return -1;

    CourseID course = EDBA_INVALID_COURSEID;
    if (RCP_CreateCourseID(&course) != 0) return -1;
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:确认编辑，目的地个数大于0，创建CourseID：[%d]\n", course);
    if (CEP_DecideEdit(course) != 0) {
        RCP_DeleteCourseID(&course);
        return -1;
    }
    // Only a route that was really set, and then calculated, goes into the histories.
    KeepHistories(slots, startHistory, destHistory, course);
    SF_PIF_ShowCourse(course);
    SF_SAVE_SaveCourse(course);
    if (old != EDBA_INVALID_COURSEID) {
        CoursePointList list;
        // Also covers a failed read below: calcType is then 0 unless the call stored something,
        // which differs from kEngineMultiRoute, and the old course is deleted.
        std::memset(&list, 0, sizeof list);
        if (EDBS_GetCoursePoints(old, &list) != EDBS_OK)
            VKL_Fenrik_DebugPrintf("[UG]-[SF]:确认编辑，读取旧的CourseID失败：[%d]\n", old);
        // An alternative of a multi-route calculation stays with its siblings.
        if (list.calcType != kEngineMultiRoute) {
            // Deleting through a copy keeps old intact for the log line that follows.
            CourseID gone = old;
            RCP_DeleteCourseID(&gone);
        }
        VKL_Fenrik_DebugPrintf("[UG]-[SF]:确认编辑，删除旧的CourseID：[%d]\n", old);
    }
    RCP_PutCourseID(course);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:确认编辑，向RCP 存放新的CourseID：[%d]\n", course);
    // The edit replaces the route: courses of the last one nothing refers to go with it.
    CourseID guided = EDBA_INVALID_COURSEID;
    UGD_GetCourseID(&guided);
    RCP_DeleteUnusedCourses(guided);
    return 0;
}

// ---- Destination edit ---------------------------------------------------------------------------

int PIF_DE_StartEdit(void) {
    SF_PifTrace trace(kTraceBase, 20);
    SF_CommonScope lock;
    return CEP_StartEdit();
}

int PIF_DE_AddDestPoint(const RoutePoint* record) {
    SF_PifTrace trace(kTraceBase, 21);
    return CEP_PutPoint(record);
}

int PIF_DE_GetDestPoint(int32_t slot, RoutePoint* record) {
    SF_PifTrace trace(kTraceBase, 22);
    return CEP_GetPoint(slot, record);
}

int PIF_DE_KeepStartPoint(void) {
    SF_PifTrace trace(kTraceBase, 23);
    return CEP_ClearDestPoints();
}

int PIF_DE_ClearAllPoints(void) {
    SF_PifTrace trace(kTraceBase, 24);
    return CEP_ClearAllPoints();
}

int PIF_DE_CancelEdit(void) {
    SF_PifTrace trace(kTraceBase, 25);
    return CEP_CancelEdit();
}

// Copies the first count slots to the same positions rather than packing them. With count 3 and
// slots 0 and 2 filled, records[1] is all zero and copied is 2, so a caller has to test kind and
// not stop at copied.
int PIF_DE_GetUsedPoints(RoutePoint* records, uint32_t count, uint32_t* copied) {
    SF_PifTrace trace(kTraceBase, 26);
    // The largest count, 5, covers slots 0 to 4.
    if (!records || !copied || count < 1 || count > 5) return Refuse();
    RoutePoint slots[CEP_SLOT_COUNT];
    if (CEP_GetAllPoints(slots) != 0) return -1;
    std::memset(records, 0, sizeof(RoutePoint) * count);
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!slots[i].kind) continue;
        records[i] = slots[i];
        ++n;
    }
    *copied = n;
    // Returns 1 when none of the slots looked at is filled, which is distinct from the -1 of a
    // failed read.
    return n > 0 ? 0 : 1;
}

int PIF_DE_DeletePoint(int32_t slot) {
    SF_PifTrace trace(kTraceBase, 27);
    return CEP_DeletePoint(slot);
}

int PIF_DE_SwapPoints(int32_t a, int32_t b) {
    SF_PifTrace trace(kTraceBase, 28);
    return CEP_SwapPoints(a, b);
}

int PIF_DE_SetPointExtra(int32_t slot, uint32_t word, uint16_t value) {
    SF_PifTrace trace(kTraceBase, 29);
    return CEP_SetPointExtra(slot, word, value);
}

int PIF_DE_IsEditIndexValid(int32_t slot) {
    SF_PifTrace trace(kTraceBase, 30);
    return CEP_IsEditIndexValid(slot);
}

int PIF_DE_IsPointPassed(int32_t slot) {
    SF_PifTrace trace(kTraceBase, 31);
    return CEP_IsPointPassed(slot);
}

int PIF_DE_IsPointUsed(int32_t slot) {
    SF_PifTrace trace(kTraceBase, 32);
    return CEP_IsPointUsed(slot);
}

int PIF_DE_GetNextDestIndex(int32_t* slot) {
    SF_PifTrace trace(kTraceBase, 33);
    // Each nonzero result is narrowed to -1, unlike the neighbouring calls, which pass their codes
    // through.
    return CEP_GetNextDestIndex(slot) == 0 ? 0 : -1;
}

int PIF_DE_NoOpA(uint32_t value) {
    SF_PifTrace trace(kTraceBase, 34);
    return CEP_NoOpA(value);
}

int PIF_DE_NoOpB(uint32_t value) {
    SF_PifTrace trace(kTraceBase, 35);
    return CEP_NoOpB(value);
}

int PIF_DE_NoOpC(uint32_t value) {
    SF_PifTrace trace(kTraceBase, 36);
    return CEP_NoOpC(value);
}

int PIF_DE_NoOpD(uint32_t value) {
    SF_PifTrace trace(kTraceBase, 37);
    return CEP_NoOpD(value);
}

int PIF_DE_GetDestInfoCount(uint32_t* count) {
    SF_PifTrace trace(kTraceBase, 38);
    return CEP_GetDestInfoCount(count);
}

int PIF_DE_GetDestInfoIDs(uint32_t max, uint32_t* count, DestInfoID* pairs) {
    SF_PifTrace trace(kTraceBase, 39);
    return CEP_GetDestInfoIDs(max, count, pairs);
}

int PIF_DE_GetDestInfoList(uint32_t max, uint32_t* count, DestInfoEntry* entries) {
    SF_PifTrace trace(kTraceBase, 40);
    return CEP_GetDestInfoList(max, count, entries);
}

// The direction is seen from the caller: saving fills the caller's table, and
// PIF_DE_LoadDestInfoTable puts such a table back.
int PIF_DE_SaveDestInfoTable(DestInfoEntry table[CEP_DEST_INFO_COUNT]) {
    SF_PifTrace trace(kTraceBase, 41);
    return CEP_GetDestInfoTable(table);
}

int PIF_DE_LoadDestInfoTable(const DestInfoEntry table[CEP_DEST_INFO_COUNT]) {
    SF_PifTrace trace(kTraceBase, 42);
    return CEP_PutDestInfoTable(table);
}

int PIF_DE_GetDestInfoById(uint32_t ignored, uint32_t id, DestInfoEntry* entry) {
    SF_PifTrace trace(kTraceBase, 43);
    return CEP_GetDestInfoById(ignored, id, entry);
}

int PIF_DE_PutDestInfo(uint32_t ignored, uint32_t index, const DestInfoEntry* entry) {
    SF_PifTrace trace(kTraceBase, 44);
    return CEP_PutDestInfo(ignored, index, entry);
}

int PIF_DE_AddDestInfo(const DestInfoEntry* entry, DestInfoID* pair) {
    SF_PifTrace trace(kTraceBase, 45);
    return CEP_AddDestInfo(entry, pair);
}

int PIF_DE_ClearDestInfo(void) {
    SF_PifTrace trace(kTraceBase, 46);
    return CEP_ClearDestInfos();
}

int PIF_DE_TakeDestInfoById(uint32_t ignored, uint32_t id, DestInfoEntry* entry) {
    SF_PifTrace trace(kTraceBase, 47);
    return CEP_TakeDestInfoById(ignored, id, entry);
}

// ---- Route queries ------------------------------------------------------------------------------

int PIF_GetPointCalcStatus(int32_t point, uint32_t* status) {
    // The active course is looked up anew for each query, so two queries in a row may concern
    // different courses if it changes in between.
    SF_PifTrace trace(kTraceBase, 60);
    return RCP_GetPointCalcStatus(ActiveCourse(), point, status);
}

int PIF_GetPointCalcResult(int32_t point, uint32_t* result) {
    SF_PifTrace trace(kTraceBase, 61);
    return RCP_GetPointCalcResult(ActiveCourse(), point, result);
}

int PIF_GetPointCalcDetail(int32_t point, uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 62);
    return RCP_GetPointCalcDetail(ActiveCourse(), point, value);
}

int PIF_GetLastDestCalcResult(uint32_t* result) {
    SF_PifTrace trace(kTraceBase, 63);
    return RCP_GetLastDestCalcStatus(ActiveCourse(), result);
}

int PIF_GetStartPointValue(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 64);
    return RCP_GetStartPointValue(ActiveCourse(), value);
}

int PIF_IsRoutePointPending(int32_t point) {
    SF_PifTrace trace(kTraceBase, 65);
    return RCP_IsRoutePointPending(point);
}

int PIF_GetCourseValueA(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 66);
    return RCP_GetCourseValueA(value);
}

int PIF_GetCourseValueB(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 67);
    return RCP_GetCourseValueB(value);
}

int PIF_GetCourseValueC(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 68);
    if (!value) return Refuse();
    const CourseID course = ActiveCourse();
    // Having no active course is a normal answer here: value 0 and success.
    if (course == EDBA_INVALID_COURSEID) {
        *value = 0;
        return 0;
    }
    return RCP_GetCourseValueC(course, value);
}

int PIF_GetCourseValueD(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 69);
    return RCP_GetCourseValueD(value);
}

int PIF_GetCourseCount(uint32_t* count) {
    SF_PifTrace trace(kTraceBase, 70);
    return RCP_GetCourseCount(count);
}

int PIF_GetCourseIDPair(CourseID pair[2]) {
    SF_PifTrace trace(kTraceBase, 99);
    if (!pair) return Refuse();
    pair[0] = SF_PIF_CurrentCourse();
    pair[1] = SF_PIF_TemporaryCourse();
    return 0;
}

// Answers 1 when exactly one destination is still ahead, else 0. A missing course or unreadable
// points also give 0 with success, so only a null pointer is reported as an error.
int PIF_GetCourseData91(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 102);
    if (!value) return Refuse();
    *value = 0;
    CoursePointList points;
    std::memset(&points, 0, sizeof points);
    const CourseID course = SF_PIF_CurrentCourse();
    if (course == EDBA_INVALID_COURSEID || EDBS_GetCoursePoints(course, &points) != EDBS_OK) return 0;
    int32_t destinations = 0;
    // Point 0 is the start and is left out. Three destinations with two passed leave one, so the
    // value is 1; with only one passed two are left, and the value is 0.
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (points.points[i].kind && !points.points[i].passed) ++destinations;
    *value = destinations == 1 ? 1 : 0;
    return 0;
}

int PIF_GetCourseData92(uint32_t* count) {
    SF_PifTrace trace(kTraceBase, 100);
    if (!count) return Refuse();
    *count = 0;
    // Sections are numbered after the slot they end at: the last point's section closes the
    // course, and the count makes count - 1 its index.
    CoursePointList points;
    std::memset(&points, 0, sizeof points);
    const CourseID course = SF_PIF_CurrentCourse();
    if (course == EDBA_INVALID_COURSEID || EDBS_GetCoursePoints(course, &points) != EDBS_OK) return 0;
    // This is the index of the last filled point, not a number of points: with only points 1 and 3
    // filled it is 3, section 2 is asked for and the count becomes 3.
    int32_t last = 0;
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (points.points[i].kind) last = i;
    uint32_t links = 0;
    // If the closing section cannot be read or has no links, the count stays 0 and the call still
    // succeeds.
    if (last > 0 && RCP_GetSectionLinkCount(last - 1, &links) == 0 && links > 0) *count = static_cast<uint32_t>(last);
    return 0;
}

int PIF_GetSectionLinkCount(int32_t section, uint32_t* count) {
    SF_PifTrace trace(kTraceBase, 71);
    return RCP_GetSectionLinkCount(section, count) == 0 ? 0 : -1;
}

int PIF_GetRoutePointDetail(int32_t* section, int32_t* value) {
    SF_PifTrace trace(kTraceBase, 72);
    if (!section || !value) return Refuse();
    *section = 0;
    *value = 0;
    return RCP_GetRoutePointDetail(section, value);
}

int PIF_GetRouteLinkRecord(int32_t section, uint32_t link, RouteLinkRecord* record) {
    SF_PifTrace trace(kTraceBase, 73);
    return RCP_GetRouteLinkRecord(section, link, record);
}

int PIF_GetSectionLinkValue(int32_t section, uint32_t link, int32_t* value) {
    SF_PifTrace trace(kTraceBase, 74);
    return RCP_GetSectionLinkValue(section, link, value);
}

// Clears both halves, then writes the coordinates of the link's start into a and of its end into
// b. If the link cannot be read, both stay zero.
int PIF_GetRouteLinkPair(int32_t section, uint32_t link, void* a, void* b) {
    SF_PifTrace trace(kTraceBase, 75);
    if (!a || !b) return Refuse();
    std::memset(a, 0, PIF_LINK_HALF_SIZE);
    std::memset(b, 0, PIF_LINK_HALF_SIZE);
    RouteLinkEnd start, end;
    const int ret = RCP_GetRouteLinksA(section, link, &start, &end);
    if (ret != 0) return ret;
    // The two words fill bytes 8 to 15 of each half, the rest stays zero. memcpy is used because
    // the caller's buffers need not be aligned for int32_t.
    const int32_t startWords[2] = {start.x, start.y};
    const int32_t endWords[2] = {end.x, end.y};
    std::memcpy(static_cast<uint8_t*>(a) + 8, startWords, sizeof startWords);
    std::memcpy(static_cast<uint8_t*>(b) + 8, endWords, sizeof endWords);
    return 0;
}

int PIF_GetSectionEndLinksA(int32_t section, void* buffer) {
    SF_PifTrace trace(kTraceBase, 76);
    if (!buffer) return Refuse();
    // The two halves lie next to each other, so the buffer must hold twice PIF_LINK_HALF_SIZE.
    return proxy_TP_GetSectionEndLinks(section, buffer, static_cast<uint8_t*>(buffer) + PIF_LINK_HALF_SIZE);
}

int PIF_GetSectionEndLinksB(int32_t section, void* a, void* b) {
    SF_PifTrace trace(kTraceBase, 77);
    return proxy_TP_GetSectionEndLinks(section, a, b);
}

// The route points are read under "C_SF_COMMON": a result update or a course selection of
// another thread sets the current course to none for a moment before it makes the new one
// current, and a read in that moment found no points (an empty destination on the screen).
int PIF_GetRoutePointRecord(int32_t point, RoutePoint* record) {
    SF_PifTrace trace(kTraceBase, 78);
    SF_CommonScope lock;
    return RCP_GetRoutePointRecord(point, record);
}

int PIF_GetRoutePointName(int32_t point, char name[SF_TEXT_SIZE]) {
    SF_PifTrace trace(kTraceBase, 79);
    if (!name) return Refuse();
    RoutePoint record;
    SF_CommonScope lock;
    const int ret = RCP_GetRoutePointRecord(point, &record);
    if (ret != 0) return ret;
    // Copied only after a successful read, so the caller's name is unchanged on failure.
    std::memcpy(name, record.name, SF_TEXT_SIZE);
    return 0;
}

int PIF_GetAllRoutePoints(RoutePoint records[6]) {
    SF_PifTrace trace(kTraceBase, 80);
    SF_CommonScope lock;
    return RCP_GetAllRoutePoints(records);
}

// Three modes: index 0 gives section 0 alone, oneOnly gives the named section alone, and otherwise
// sections 0 to index are added up. An index above 4 is refused even when oneOnly makes its exact
// value irrelevant.
int PIF_GetRouteSummary(uint32_t index, uint32_t oneOnly, int32_t section, RouteSummary* summary) {
    SF_PifTrace trace(kTraceBase, 81);
    if (!summary || index > 4) return -1;
    std::memset(summary, 0, sizeof(*summary));
    RouteSummary part;
    // Here a missing section is an error, while the two modes below take it as an empty result.
    // oneOnly and section are not looked at.
    if (index == 0) return SectionSummary(0, summary) == 0 ? 0 : -1;
    if (oneOnly) {
        const int ret = SectionSummary(section, &part);
        if (ret == -1) return -1;
        if (ret == 0) *summary = part;
        return 0;
    }
    for (uint32_t s = 0; s <= index; ++s) {
        const int ret = SectionSummary(static_cast<int32_t>(s), &part);
        // The summary then holds the sections added so far, so it must not be used after -1.
        if (ret == -1) return -1;
        // The first missing section ends the sum with success. With index 3 and section 2 missing,
        // the result is sections 0 and 1, and section 3 is never asked for.
        if (ret == 1) break;
        AddSummary(part, summary);
    }
    return 0;
}

int PIF_GetRouteDetailAll(EDBS_Rect* rect) {
    SF_PifTrace trace(kTraceBase, 82);
    return RCP_GetRouteDetail(rect);
}

int PIF_GetCourseArea(int32_t value, const int32_t keys[2], int32_t out[9]) {
    SF_PifTrace trace(kTraceBase, 83);
    if (!keys || !out) return Refuse();
    return RCP_GetCourseArea(value, keys[0], keys[1], out);
}

int PIF_GetCourseRoadData(int32_t a, const int32_t keys[2]) {
    SF_PifTrace trace(kTraceBase, 84);
    if (!keys) return Refuse();
    return RCP_GetCourseRoadData(a, keys[0], keys[1]);
}

int PIF_SetEngineFlagValue(int32_t value) {
    SF_PifTrace trace(kTraceBase, 85);
    // EDBS calls have their own success code, so it is translated to the 0 and -1 used here.
    return EDBS_SetEngineFlag(value) == EDBS_OK ? 0 : -1;
}

int PIF_GetEngineFlagValue(int32_t* value) {
    SF_PifTrace trace(kTraceBase, 86);
    if (!value) return Refuse();
    return EDBS_GetEngineFlag(value) == EDBS_OK ? 0 : -1;
}

// ---- Travel settings ------------------------------------------------------------------------------

int PIF_SetRouteCondition(uint32_t flags) {
    SF_PifTrace trace(kTraceBase, 90);
    return TRS_SetRouteCondition(flags);
}

int PIF_GetRouteCondition(uint32_t* flags) {
    SF_PifTrace trace(kTraceBase, 91);
    return TRS_GetRouteCondition(flags);
}

int PIF_SetTravelSettingA(int32_t value) {
    SF_PifTrace trace(kTraceBase, 92);
    return TRS_SetTravelSettingA(value);
}

int PIF_GetTravelSettingA(int32_t* value) {
    SF_PifTrace trace(kTraceBase, 93);
    return TRS_GetTravelSettingA(value);
}

int PIF_SetTravelSettingB(int32_t value) {
    SF_PifTrace trace(kTraceBase, 94);
    return TRS_SetTravelSettingB(value);
}

int PIF_GetTravelSettingB(int32_t* value) {
    SF_PifTrace trace(kTraceBase, 95);
    if (!value) return -1;
    return TRS_GetTravelSettingB(value);
}

int PIF_SetTravelSettingC(int32_t value) {
    SF_PifTrace trace(kTraceBase, 96);
    return TRS_SetTravelSettingC(value);
}

int PIF_GetTravelSettingC(int32_t* a, int32_t* b) {
    SF_PifTrace trace(kTraceBase, 97);
    return TRS_GetTravelSettingC(a, b);
}

int PIF_SetTravelSetting45(int32_t value) {
    SF_PifTrace trace(kTraceBase, 101);
    // A refused value trips the assertion here, while the other setters of this group just return
    // the TRS_ code.
    if (TRS_SetTravelSetting45(value) != 0) return Refuse();
    return 0;
}

int PIF_SetTravelSettingE(int32_t value) {
    SF_PifTrace trace(kTraceBase, 98);
    return TRS_SetTravelSettingE(value);
}
