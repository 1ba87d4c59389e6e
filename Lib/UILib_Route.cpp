/*
 * Puts one facade over the route service: calculation, guidance, simulator, route points, saved
 * routes, tracks and the road list. Many methods make one service call and turn its result into 0
 * or -1. A course is edited in a local cache of point slots, which is loaded under an edit
 * session, changed, packed and then committed or cancelled. Slot 0 is the start, ROUTE_DEST_SLOT
 * the destination, and the slots between hold waypoints. The cache, the destination records and
 * the note of a moved start live in the singleton and last from one call to the next.
 */
#include "Lib/UILib_Route.h"

#include <cstdio>
#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SavedRoute.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/UserAsisit.h"
#include "platform/vkl/VKL.h"

namespace {

const int32_t kSavedRouteLibrary = 23;
const uint32_t kGuideRecordSize = 160;

// A service result turned into the facade's: 0, or -1 after the trace.
#define ROUTE_CALL(call)          \
    do {                          \
        if ((call) != 0) {        \
            UI_CHECK_FAILED();    \
            return -1;            \
        }                         \
        return 0;                 \
    } while (0)

// A point with passed set no longer counts, although its slot still holds data; counts and
// searches of used points rest on this test.
bool PointCounts(const DEPointRec& p) { return p.kind != 0 && p.valid != 0 && p.passed == 0; }

// The role of a slot: 0 start, 5 destination, the others waypoints.
uint32_t RoleOfSlot(int32_t slot) { return slot == 0 ? 0 : slot == ROUTE_DEST_SLOT ? ROUTE_ROLE_DEST : 1; }

void CopyName(char* dst, const char* src) { SF_LIB_CopyText(dst, src, SF_TEXT_SIZE); }

}  // namespace

UILib_Route& UILib_Route::Instance() { return UILib_Singleton<UILib_Route>::Get(); }

// Matches four exact codes and no range: 0x3380 gives the flag, 0x3381 gives 0. BuildSavedRoute
// writes ROUTE_PLACE_KIND for the flag, so which of the four codes it came from is lost on saving.
uint32_t UILib_Route::PlaceKindFlag(uint16_t kind) {
    const bool place = kind == 0x3080 || kind == 0x3380 || kind == 0x3400 || kind == 0x3580;
    return place ? uint32_t(ROUTE_FLAG_PLACE_KIND) : 0;
}

UILib_Route::UILib_Route() {
    std::memset(Points, 0, sizeof Points);
    std::memset(DestInfo, 0, sizeof DestInfo);
    // The registry builds library 23 as a saved-route library.
    SavedRouteLib = static_cast<UILib_SavedRoute*>(UILib_SearchMgr::Instance().GetLibrary(kSavedRouteLibrary));
}

// ---- Calculation and course selection ------------------------------------------------

int UILib_Route::RegularCalculate() {
    if (PIF_RegularCalculate() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // The serial is read only once the service has accepted the request; IsOwnCalcResult later
    // compares the answered serial with it.
    NoteCalcStarted();
    UILib_Status::Instance().SetUserCalcFlag(1);
    return 0;
}

int UILib_Route::MultiRouteCalculate() {
    if (PIF_MultiRouteCalculate() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    NoteCalcStarted();
    UILib_Status::Instance().SetUserCalcFlag(1);
    return 0;
}

int UILib_Route::Recalculate() {
    if (PIF_Recalculate() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    NoteCalcStarted();
    UILib_Status::Instance().SetUserCalcFlag(0);
    return 0;
}

int UILib_Route::CircuityCalculate() {
    if (PIF_CircuityCalculate() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    NoteCalcStarted();
    return 0;
}

void UILib_Route::NoteCalcStarted() { PIF_GetCalcSerials(&CalcSerial, nullptr); }

// Serial 0 means that no calculation was noted. Without that test it would match a service that
// has answered nothing and leaves answered at 0.
bool UILib_Route::AnswersCalc(uint32_t serial) {
    uint32_t answered = 0;
    PIF_GetCalcSerials(nullptr, &answered);
    return serial != 0 && answered == serial;
}

// True while the serial is the newest and still unanswered. With latest 7 and answered 6, serial 7
// is pending; once latest is 8 it no longer is, answered or not, because a newer calculation has
// replaced it.
bool UILib_Route::IsCalcPending(uint32_t serial) {
    uint32_t latest = 0, answered = 0;
    PIF_GetCalcSerials(&latest, &answered);
    return serial != 0 && latest == serial && answered != serial;
}

bool UILib_Route::IsOwnCalcResult() { return AnswersCalc(CalcSerial); }
int UILib_Route::StopCalculate() { ROUTE_CALL(PIF_StopCalculate_Inner()); }
int UILib_Route::SelectCourse(uint32_t type) { ROUTE_CALL(PIF_SelectCourse_Inner(type)); }
int UILib_Route::SelectCourseID(uint32_t type, uint32_t id) { ROUTE_CALL(PIF_SelectCourseID_Inner(type, id)); }
int UILib_Route::GetMultiRouteConditions(RouteConditionRecord* buffer) { ROUTE_CALL(PIF_GetMultiRouteCondition(buffer)); }

int UILib_Route::SelectMultiRoute(int32_t condition) {
    ROUTE_CALL(PIF_SelectMultiRoute(static_cast<uint32_t>(UILib_Common::MapCalcCondition(condition))));
}

bool UILib_Route::RestoreCalculate(uint32_t kind) { return PIF_RestoreCalculate(kind) == 1; }

// ---- Guidance and simulator ----------------------------------------------------------------

bool UILib_Route::IsGuiding() { return PIF_GetGuideStatus() == 1; }

int UILib_Route::StartGuide(int32_t arg) {
    // Any status but 0 ends the call with 0 as well, so the result does not tell whether guidance
    // was started here.
    if (PIF_GetGuideStatus() != 0) return 0;
    UILib_Status::Instance().GuideStarted = 1;
    ROUTE_CALL(PIF_StartGuide_Locked(arg));
}

int UILib_Route::StopGuide() {
    if (IsGuiding() && PIF_StopGuide_Locked() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // Cleared even when nothing was being guided; only a refused stop leaves it alone, as the
    // route may then still be guided.
    UILib_Status::Instance().RouteReady = 0;
    return 0;
}

int UILib_Route::StopGuidance(int32_t keep) {
    if (!IsGuiding()) return 0;
    ROUTE_CALL(PIF_StopGuidance(keep != 0));
}

int UILib_Route::TouchSound() { ROUTE_CALL(PIF_TouchSound()); }

uint32_t UILib_Route::GetGuideState1() {
    uint32_t flag = 0;
    // A failed read counts as 1, while GetSimulatorState and the course getters below fall back to
    // 0.
    return PIF_GetGuideState1(&flag) == 0 ? flag : 1;
}

int UILib_Route::StartDrivingSimulator() { ROUTE_CALL(PIF_StartDrivingSimulator()); }
int UILib_Route::StopDrivingSimulator() { ROUTE_CALL(PIF_StopDrivingSimulator()); }
int UILib_Route::PauseDrivingSimulator() { ROUTE_CALL(PIF_PauseDrivingSimulator()); }
int UILib_Route::ContinueDrivingSimulator() { ROUTE_CALL(PIF_ContinueDrivingSimulator()); }
int UILib_Route::SetSimulatorSpeed(uint32_t level) { ROUTE_CALL(PIF_SetDSSpeed(level)); }
int UILib_Route::SetSimulatorFlag(uint32_t value) { ROUTE_CALL(PIF_SetDSFlag(value)); }

uint32_t UILib_Route::GetSimulatorState() {
    uint32_t state = 0;
    return PIF_GetDSState(&state) == 0 ? state : 0;
}

bool UILib_Route::IsSimulatorLoop() {
    uint32_t mode = 0;
    return PIF_GetDSLoopMode(&mode) == 0 && mode == 1;
}

void UILib_Route::SetCarPosition(const VKL_MapPos* position, int16_t direction) {
    if (!position || PIF_SetCarPosition(position->longitude, position->latitude, static_cast<uint16_t>(direction)) != 0) {
        UI_CHECK_FAILED();
        return;
    }
    MatchedPositionValid = 1;
    // The start in the service's course is now out of date. The next load of that course takes the
    // vehicle's place instead, and the mark falls only after a successful commit with such a
    // start, so a cancelled edit leaves it standing.
    StartMoved = true;
}

// ---- Route and guidance information ----------------------------------------------------

int UILib_Route::SetTravelSetting45(int32_t value) { return PIF_SetTravelSetting45(value); }

int32_t UILib_Route::GetCourseData92() {
    uint32_t count = 0;
    return PIF_GetCourseData92(&count) == 0 ? static_cast<int32_t>(count) : 0;
}

int32_t UILib_Route::GetCourseData91() {
    uint32_t value = 0;
    return PIF_GetCourseData91(&value) == 0 ? static_cast<int32_t>(value) : 0;
}

// Every test must pass. Both settings are read with 0 as the default, so an absent one refuses;
// free memory of exactly 8388608 refuses too, and so does bit 0x80 in the route condition.
bool UILib_Route::IsMultiRouteAllowed() {
    if (VKL_Config_Get_Int("COMMON", "FUNC_MULTI_ROUTE_CALC", 0) != 1 || GetCourseData91() != 1) return false;
    if (VKL_Get_Free_Memory() <= 8388608) return false;
    if (VKL_Config_Get_Int("RPG", "RC_MEM_SIZE", 0) < 7) return false;
    return (UILib_Status::Instance().GetRouteCondition() & 0x80) == 0;
}

int32_t UILib_Route::GetGuidanceData234() {
    uint32_t number = 0;
    return PIF_GetGuidanceData234(&number) == 0 ? static_cast<int32_t>(number) : 0;
}

uint32_t UILib_Route::GetCalcType() {
    uint32_t type = 0;
    return PIF_GetCalcType(&type) == 0 ? type : 0;
}

int32_t UILib_Route::GetDestCalcStatus() {
    int32_t status = 0;
    return PIF_GetDestCalcStatus(&status) == 0 ? status : 0;
}

uint32_t UILib_Route::GetCalcState(int32_t kind) {
    uint32_t value = 0;
    return PIF_GetPointCalcResult(kind, &value) == 0 ? value : 0;
}

uint32_t UILib_Route::GetCalcState118A(int32_t kind) {
    uint32_t value = 0;
    return PIF_GetPointCalcStatus(kind, &value) == 0 ? value : 0;
}

int UILib_Route::GetCourseIDPair(CourseID* current, CourseID* temporary) {
    CourseID pair[2] = {EDBA_INVALID_COURSEID, EDBA_INVALID_COURSEID};
    if (!current || !temporary || PIF_GetCourseIDPair(pair) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    *current = pair[0];
    *temporary = pair[1];
    return 0;
}

int UILib_Route::GetRoutePoint(int32_t i, DEPointRec* record) { ROUTE_CALL(PIF_GetRoutePointRecord(i, record)); }

// Asks the service's course, whereas IsCachedPointUsed puts the same test to the cache; during an
// edit the two can differ until the commit.
bool UILib_Route::IsRoutePointSet(int32_t i) {
    DEPointRec point;
    std::memset(&point, 0, sizeof point);
    return PIF_GetRoutePointRecord(i, &point) == 0 && PointCounts(point);
}

int32_t UILib_Route::CountRoutePoints() {
    int32_t n = 0;
    // The start is left out: start, one waypoint and destination give 2.
    for (int32_t i = 1; i < ROUTE_SLOT_COUNT; ++i) n += IsRoutePointSet(i) ? 1 : 0;
    return n;
}

int UILib_Route::GetRoutePointDetail(int32_t* count, int32_t* detail) { ROUTE_CALL(PIF_GetRoutePointDetail(count, detail)); }

// The guidance values at the last link of the course's current section.
int UILib_Route::GetLastPointGuidance(uint32_t* out1, uint32_t* out2) {
    int32_t section = 0, value = 0;
    uint32_t links = 0;
    // Each call feeds the next, and links == 0 must be tested before the last one: links - 1 is
    // unsigned and would ask for link 4294967295.
    if (PIF_GetRoutePointDetail(&section, &value) != 0 || PIF_GetSectionLinkCount(section, &links) != 0 ||
        links == 0 || PIF_GetPointGuidanceValues(section, links - 1, out1, out2) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Route::GetRoutePointGuidance(int32_t i, uint32_t* out1, uint32_t* out2) {
    PIF_GetRoutePointGuidance(i, out1, out2);
    return 0;
}

int UILib_Route::GetCurrentRoadInfo(CurrentRoadInfo* record) { ROUTE_CALL(PIF_GetCurrentRoadInfo(record)); }

int UILib_Route::GetMatchedPosition(void* record, uint32_t size) {
    if (PIF_GetMatchedPosition(record, size) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    MatchedPositionValid = 1;
    return 0;
}

int UILib_Route::GetGuideItemList(uint32_t first, GuideListEntry* buffer, uint32_t* count) {
    if (!buffer || !count) {
        UI_CHECK_FAILED();
        return -1;
    }
    return PIF_GetGuideItemList(1, first, count, buffer);
}

int UILib_Route::GetGuideItemList0(uint32_t first, GuideListEntry* buffer, uint32_t* count) {
    if (!buffer || !count) {
        UI_CHECK_FAILED();
        return -1;
    }
    return PIF_GetGuideItemList(0, first, count, buffer);
}

int UILib_Route::GetGuidanceData231(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                    uint32_t g, uint32_t h) {
    ROUTE_CALL(PIF_GetCourseGuidance(a, b, c, d, e, f, g, h));
}

int UILib_Route::GetGuidanceData239(uint32_t first, uint32_t* count, UG_GuidanceEntry* entries) {
    ROUTE_CALL(PIF_GetGuidanceEntries(first, count, entries));
}

int UILib_Route::GetGuideRecord(void* record) { ROUTE_CALL(PIF_GetGuideRecord(record)); }
int UILib_Route::GetGuideRecordA(LaneRecord* record) { ROUTE_CALL(PIF_GetLaneRecord(record)); }
int UILib_Route::GetGuideRecordB(UGD_SignRecord* record) { ROUTE_CALL(PIF_GetSignRecord(record)); }
int UILib_Route::GetGuideRecordC(UGD_ZoneRecord* record) { ROUTE_CALL(PIF_GetZoneRecord(record)); }

uint32_t UILib_Route::GetGuideRecordWord1() {
    // The call takes no size, so the buffer must hold the whole record, 160 / 4 = 40 words, though
    // only the second is wanted.
    uint32_t words[kGuideRecordSize / 4] = {};
    return PIF_GetGuideRecord(words) == 0 ? words[1] : 0;
}

bool UILib_Route::IsCourseState126() { return PIF_IsLastDestReached() == 1; }
int UILib_Route::GetRoutePointsA(int32_t kind, void* buffer) { ROUTE_CALL(PIF_GetSectionEndLinksA(kind, buffer)); }
int UILib_Route::GetRouteDetailAll(EDBS_Rect* buffer) { ROUTE_CALL(PIF_GetRouteDetailAll(buffer)); }

int UILib_Route::GetRouteSummary(uint32_t a, uint32_t b, int32_t c, RouteSummary* out) {
    ROUTE_CALL(PIF_GetRouteSummary(a, b, c, out));
}

// Empty where no place is near the vehicle: callers then name the position by its road.
UIString UILib_Route::GetGuidanceName17() {
    GuidanceRecord17 record{};
    if (PIF_GetGuidanceRecord17(&record) != 0) {
        UI_CHECK_FAILED();
        return UIString("");
    }
    // A name filling the whole field may lack its terminator; giving up the last byte keeps the
    // string from reading past the record.
    record.name[sizeof record.name - 1] = '\0';
    return UIString(record.name);
}

// ---- Route-point cache and editing ------------------------------------------------------

void UILib_Route::LoadRoutePoints(int32_t open, const DEPointRec* copy) {
    if (PIF_DE_StartEdit() != 0) {
        UI_CHECK_FAILED();
        return;
    }
    // Belongs to this session alone: it turns true when the vehicle's place becomes the start, and
    // the commit then knows that StartMoved is settled.
    EditStartFromVehicle = false;
    if (!open) return;
    for (int32_t i = 0; i < ROUTE_SLOT_COUNT; ++i) {
        if (copy) {
            Points[i] = copy[i];
        } else if (PIF_DE_GetDestPoint(i, &Points[i]) != 0) {
            std::memset(&Points[i], 0, sizeof Points[i]);
        }
    }
    // Points handed in stand as they are (a kept course put back); the service's course gets
    // the vehicle's new place as its start.
    if (Points[0].kind == 0) FillStartFromPosition();
    else if (!copy) TakeMovedStart();
}

void UILib_Route::TakeMovedStart() {
    if (StartMoved) FillStartFromPosition();
}

// Rewrites slot 0 and hands it to the service at once, so it belongs inside an edit session. Flags
// and condition fields of the slot are not touched.
void UILib_Route::FillStartFromPosition() {
    DEPointRec& start = Points[0];
    start.kind = 1;
    start.slotIndex = 0;
    start.valid = 1;
    start.passed = 0;
    CurrentRoadInfo road{};
    if (PIF_GetCurrentRoadInfo(&road) == 0) {
        start.x = start.roadX = road.x;
        start.y = start.roadY = road.y;
    } else {
        UI_CHECK_FAILED();
    }
    const UIString name = PlaceName();
    CopyName(start.name, name.c_str());
    CopyName(start.text2, name.c_str());
    if (PIF_DE_AddDestPoint(&start) != 0) UI_CHECK_FAILED();
    EditStartFromVehicle = true;
}

UIString UILib_Route::PlaceName() {
    UIString name = GetGuidanceName17();
    if (name.empty()) name = UILib_View::Instance().GetCurrentRoadName();
    return name;
}

void UILib_Route::FillRoutePoint(int32_t i, const UIPointRec* point, int32_t forced) {
    if (i < 0 || i >= ROUTE_SLOT_COUNT || !point) return;
    DEPointRec& p = Points[i];
    p.slotIndex = static_cast<uint32_t>(i);
    p.kind = 1;
    p.valid = 1;
    p.passed = 0;
    p.opaque16 = 0;
    // Taken as given, role bits included: RoleOfSlot is not applied here, so the caller's flags
    // must already suit the slot.
    p.flags = static_cast<uint32_t>(point->flags);
    p.x = point->x;
    p.y = point->y;
    p.roadX = point->roadX;
    p.roadY = point->roadY;
    UILib_Status& status = UILib_Status::Instance();
    p.conditionFlags = static_cast<uint16_t>(status.GetRouteCondition());
    p.extraWord = forced ? 1 : static_cast<uint32_t>(UILib_Common::MapCalcCondition(status.GetCalcCondition()));
    CopyName(p.name, point->name);
    CopyName(p.text2, point->name2);
    p.historyValue = point->kind;
}

void UILib_Route::SetCachedPoint(int32_t i, const DEPointRec* record) {
    if (i >= 0 && i < ROUTE_SLOT_COUNT && record) Points[i] = *record;
}

void UILib_Route::GetCachedPoint(int32_t i, DEPointRec* record) const {
    if (i >= 0 && i < ROUTE_SLOT_COUNT && record) *record = Points[i];
}

void UILib_Route::ClearRoutePoint(int32_t i) {
    if (i >= 0 && i < ROUTE_SLOT_COUNT) std::memset(&Points[i], 0, sizeof Points[i]);
}

bool UILib_Route::IsCachedPointUsed(int32_t i) const {
    return i >= 0 && i < ROUTE_SLOT_COUNT && PointCounts(Points[i]);
}

// Closes gaps among the waypoints, then fills the first free slot. With points in slots 1 and 3,
// the one in 3 moves to 2 and the new one goes into 3. Passed points may be overwritten, and in
// the second loop a slot with valid 0 is free as well. The destination slot is not touched, and
// when every waypoint slot is taken nothing changes.
void UILib_Route::PlaceWaypoint(const UIPointRec* point, int32_t forced) {
    int32_t to = 1;
    for (int32_t i = 1; i < ROUTE_DEST_SLOT; ++i) {
        if (Points[i].kind == 0 || Points[i].passed != 0) continue;
        if (i != to) {
            Points[to] = Points[i];
            Points[to].slotIndex = static_cast<uint32_t>(to);
            std::memset(&Points[i], 0, sizeof Points[i]);
        }
        ++to;
    }
    for (int32_t i = 1; i < ROUTE_DEST_SLOT; ++i) {
        if (Points[i].kind == 0 || Points[i].valid == 0 || Points[i].passed != 0) {
            FillRoutePoint(i, point, forced);
            return;
        }
    }
}

void UILib_Route::SwapRoutePoints(int32_t i, int32_t j) {
    if (i < 0 || j < 0 || i >= ROUTE_SLOT_COUNT || j >= ROUTE_SLOT_COUNT) return;
    DEPointRec keep = Points[i];
    Points[i] = Points[j];
    Points[j] = keep;
    // Slot number and role belong to the place, not the point, so they are written again after the
    // swap while the other flag bits travel along. A waypoint moved to ROUTE_DEST_SLOT thus takes
    // the destination role.
    for (int32_t k : {i, j}) {
        Points[k].slotIndex = static_cast<uint32_t>(k);
        Points[k].flags = (Points[k].flags & ~uint32_t(ROUTE_ROLE_MASK)) | RoleOfSlot(k);
    }
}

void UILib_Route::SetPointConditions(int32_t condition, const uint16_t* routeCondition) {
    for (int32_t i = 1; i < ROUTE_SLOT_COUNT; ++i) {
        Points[i].extraWord = static_cast<uint32_t>(UILib_Common::MapCalcCondition(condition));
        if (routeCondition) Points[i].conditionFlags = *routeCondition;
    }
}

int32_t UILib_Route::FirstUsedPoint(int32_t fromStart) const {
    for (int32_t i = fromStart ? 0 : 1; i < ROUTE_SLOT_COUNT; ++i)
        if (IsCachedPointUsed(i)) return i;
    return -1;
}

int32_t UILib_Route::NextUsedPoint(int32_t i) const {
    for (int32_t k = i + 1; k < ROUTE_SLOT_COUNT; ++k)
        if (IsCachedPointUsed(k)) return k;
    return -1;
}

// Slot n itself is not looked at, so ROUTE_SLOT_COUNT searches the whole cache from the back. Slot
// 0 can be the answer only with fromStart set, and -1 means none is used.
int32_t UILib_Route::LastUsedPointBefore(int32_t n, int32_t fromStart) const {
    if (n > ROUTE_SLOT_COUNT) n = ROUTE_SLOT_COUNT;
    for (int32_t k = n - 1; k >= (fromStart ? 0 : 1); --k)
        if (IsCachedPointUsed(k)) return k;
    return -1;
}

// Packs the points not yet passed into slots from 1 on, in order, then lifts the last into the
// destination slot. With slots 1, 3 and ROUTE_DEST_SLOT in use, n is 3: the points land in 1, 2
// and 3, and the third moves back to the destination slot. A course without a destination thereby
// ends at its last waypoint. Running it again changes nothing further, which matters because
// CommitUnlessTooShort packs before CommitRoutePoints does.
void UILib_Route::CompactRoutePoints() {
    DEPointRec kept[ROUTE_SLOT_COUNT - 1];
    int32_t n = 0;
    for (int32_t i = 1; i < ROUTE_SLOT_COUNT; ++i)
        if (Points[i].kind != 0 && Points[i].passed == 0) kept[n++] = Points[i];
    std::memset(&Points[1], 0, sizeof(DEPointRec) * (ROUTE_SLOT_COUNT - 1));
    for (int32_t k = 0; k < n; ++k) {
        Points[k + 1] = kept[k];
        Points[k + 1].slotIndex = static_cast<uint32_t>(k + 1);
    }
    if (n >= 1 && n <= 4) {
        Points[ROUTE_DEST_SLOT] = Points[n];
        Points[ROUTE_DEST_SLOT].slotIndex = ROUTE_DEST_SLOT;
        Points[ROUTE_DEST_SLOT].flags |= ROUTE_ROLE_DEST;
        std::memset(&Points[n], 0, sizeof Points[n]);
    }
}

// Needs the session opened by LoadRoutePoints or PIF_DE_StartEdit. It rebuilds the service's
// course from the cache, brings the destination records into line and then decides the edit; the
// return value speaks for the decision alone.
int UILib_Route::CommitRoutePoints(uint32_t a, uint32_t b, int32_t keepDestInfo) {
    // The service's old points go first, or those dropped from the cache would remain beside the
    // new ones.
    if (PIF_DE_ClearAllPoints() != 0) UI_CHECK_FAILED();
    CompactRoutePoints();
    for (int32_t i = 0; i < ROUTE_SLOT_COUNT; ++i)
        if (Points[i].kind == 1 && PIF_DE_AddDestPoint(&Points[i]) != 0) UI_CHECK_FAILED();
    // This comes after the loop because it adds slot 0 itself: the vehicle's place must be the
    // last start the service receives.
    if (UILib_Status::Instance().CommitMode == 2) FillStartFromPosition();
    if (keepDestInfo) {
        SyncDestInfo();
        if (IsGuiding()) FillStartFromPosition();
    } else {
        ClearDestInfo();
        if (PIF_DE_ClearDestInfo() != 0) UI_CHECK_FAILED();
    }
    if (PIF_DE_DecideEdit_Locked(a, b) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    if (EditStartFromVehicle) StartMoved = false;
    return 0;
}

int UILib_Route::CancelEdit() { ROUTE_CALL(PIF_DE_CancelEdit()); }

void UILib_Route::ClearCourse() {
    if (PIF_DE_StartEdit() == 0) {
        PIF_DE_ClearAllPoints();
        if (PIF_DE_DecideEdit_Locked(0, 0) != 0) UI_CHECK_FAILED();
    }
    // Emptied whatever the service answered, so that an edit begun without loading does not bring
    // old points back.
    std::memset(Points, 0, sizeof Points);
}

void UILib_Route::SetStartPoint(const UIPointRec* point) {
    LoadRoutePoints(1, nullptr);
    std::memset(Points, 0, sizeof Points);
    FillRoutePoint(0, point, 0);
    CommitRoutePoints(0, 0, 0);
}

// The distance is measured on the points as the commit hands them on, before anything is
// committed: a refused course becomes neither the service's course nor a history entry, and
// a course guided until now goes on being guided.
int UILib_Route::CommitUnlessTooShort(uint32_t startHistory, uint32_t destHistory) {
    // Returns 1 for a committed course, 0 for one refused as too short and -1 when the commit
    // fails.
    CompactRoutePoints();
    if (UILib_Status::Instance().CommitMode == 2) FillStartFromPosition();
    if (IsCourseTooShort()) {
        // A mode of 2 left behind would replace the start of the next commit by the vehicle's
        // place.
        UILib_Status::Instance().CommitMode = 1;
        CancelEdit();
        return 0;
    }
    return CommitRoutePoints(startHistory, destHistory, 0) == 0 ? 1 : -1;
}

int UILib_Route::SetDestination(const UIPointRec* point, int32_t fillStart) {
    LoadRoutePoints(1, nullptr);
    if (fillStart) FillStartFromPosition();
    std::memset(&Points[1], 0, sizeof(DEPointRec) * (ROUTE_SLOT_COUNT - 1));
    FillRoutePoint(ROUTE_DEST_SLOT, point, 0);
    return CommitUnlessTooShort(1, 1);
}

int UILib_Route::SetDestinationKeepStart(const UIPointRec* point, int32_t forced) {
    if (PIF_DE_StartEdit() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // The cache may still hold the waypoints of an earlier edit: only the start stays.
    EditStartFromVehicle = false;
    if (PIF_DE_GetDestPoint(0, &Points[0]) != 0) std::memset(&Points[0], 0, sizeof Points[0]);
    std::memset(&Points[1], 0, sizeof(DEPointRec) * (ROUTE_SLOT_COUNT - 1));
    if (Points[0].kind == 0) FillStartFromPosition();
    else TakeMovedStart();
    // Slot 1 is enough: the packing finds this single point and lifts it into the destination
    // slot.
    FillRoutePoint(1, point, forced);
    return CommitUnlessTooShort(1, 1);
}

int UILib_Route::InsertWaypoint(const UIPointRec* point, int32_t forced) {
    LoadRoutePoints(1, nullptr);
    PlaceWaypoint(point, forced);
    return CommitUnlessTooShort(1, 1);
}

void UILib_Route::ClearStartPoint() {
    LoadRoutePoints(1, nullptr);
    std::memset(&Points[0], 0, sizeof Points[0]);
    CommitRoutePoints(0, 0, 0);
}

// Measured to the destination: a waypoint close to the start does not make a long
// course too short.
bool UILib_Route::IsCourseTooShort() const {
    const int32_t dest = LastUsedPointBefore(ROUTE_SLOT_COUNT, 0);
    // No used point after the start, or a distance that cannot be worked out, does not make the
    // course too short. A distance of exactly ROUTE_SHORT_METRES does.
    if (dest < 0) return false;
    const VKL_MapPos a = {Points[0].x, Points[0].y};
    const VKL_MapPos b = {Points[dest].x, Points[dest].y};
    uint32_t metres = 0;
    return VKL_Fenrik_Distance(&metres, &a, &b) == 0 && metres <= ROUTE_SHORT_METRES;
}

int UILib_Route::CheckCourseTooShort() {
    if (!IsCourseTooShort()) return 0;
    UILib_Status& status = UILib_Status::Instance();
    status.RouteReady = 0;
    status.CommitMode = 1;
    return 1;
}

int UILib_Route::ReadDestination(DEPointRec* dest) {
    if (PIF_DE_StartEdit() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // The session is opened just for this read and is cancelled before the result is tested, so
    // neither path leaves it open. The cancel names no session, so this must not be called in the
    // middle of another edit.
    const int read = PIF_DE_GetDestPoint(ROUTE_DEST_SLOT, dest);
    PIF_DE_CancelEdit();
    if (read != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Route::IsNearDestination() {
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    CurrentRoadInfo road{};
    // Unlike in IsCourseTooShort, a position, destination or distance that cannot be had counts as
    // near and gives 1.
    if (PIF_GetCurrentRoadInfo(&road) != 0 || ReadDestination(&dest) != 0) return 1;
    const VKL_MapPos a = {road.x, road.y};
    const VKL_MapPos b = {dest.x, dest.y};
    uint32_t metres = 0;
    if (VKL_Fenrik_Distance(&metres, &a, &b) != 0) return 1;
    return metres <= ROUTE_SHORT_METRES ? 1 : 0;
}

int UILib_Route::RestoreLastRoute() {
    // Any answer but 1 means that nothing was restored, yet it returns 0 like success; only the
    // last service call can give -1.
    if (PIF_RestoreCalculate(11) != 1) return 0;
    LoadRoutePoints(1, nullptr);
    FillStartFromPosition();
    CommitRoutePoints(1, 0, 0);
    if (PIF_PostRestoreCalculate() != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    UILib_Status::Instance().SetUserCalcFlag(1);
    return 0;
}

// ---- Destination information ----------------------------------------------------------------

int UILib_Route::PushDestInfo(const DEDestInfoRec* record) {
    if (!record || DestInfoCount < 0 || DestInfoCount > ROUTE_DEST_INFO_COUNT) {
        UI_CHECK_FAILED();
        return -1;
    }
    // A full list drops its oldest record at index 0, moves the rest down one place and puts the
    // new one last, so the count stays at its limit. The ranges overlap, hence memmove.
    if (DestInfoCount == ROUTE_DEST_INFO_COUNT) {
        std::memmove(&DestInfo[0], &DestInfo[1], sizeof(DEDestInfoRec) * (ROUTE_DEST_INFO_COUNT - 1));
        DestInfo[ROUTE_DEST_INFO_COUNT - 1] = *record;
    } else {
        DestInfo[DestInfoCount++] = *record;
    }
    return 0;
}

void UILib_Route::ClearDestInfo() {
    std::memset(DestInfo, 0, sizeof DestInfo);
    DestInfoCount = 0;
}

uint32_t UILib_Route::GetDestInfoCount() {
    uint32_t count = 0;
    return PIF_DE_GetDestInfoCount(&count) == 0 ? count : 0;
}

int UILib_Route::GetDestInfoList(uint32_t* count, DEDestInfoRec* buffer, uint32_t max) {
    ROUTE_CALL(PIF_DE_GetDestInfoList(max, count, buffer));
}

int UILib_Route::SyncDestInfo() {
    for (uint32_t i = 0; i < ROUTE_DEST_INFO_COUNT; ++i) {
        // The index is written again because a full list moves its records in PushDestInfo. Every
        // slot is sent: kind 0 goes to the take call with its id and no output, others are put.
        // The first failure ends the loop, so later slots are not sent.
        DEDestInfoRec& entry = DestInfo[i];
        entry.index = i;
        const int result = entry.kind != 0 ? PIF_DE_PutDestInfo(entry.id, i, &entry)
                                           : PIF_DE_TakeDestInfoById(entry.id, i, nullptr);
        if (result != 0) {
            UI_CHECK_FAILED();
            return -1;
        }
    }
    return 0;
}

// ---- Saved routes -----------------------------------------------------------------------------

int UILib_Route::LoadSavedRoute(int32_t i) {
    RouteHistEntry route;
    std::memset(&route, 0, sizeof route);
    if (!SavedRouteLib || SavedRouteLib->Get(i, &route) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // Fills the cache only; the service learns of the points when an edit commits them.
    for (int32_t k = 0; k < ROUTE_SLOT_COUNT; ++k) {
        const HistoryEntry& from = route.points[k];
        DEPointRec& p = Points[k];
        std::memset(&p, 0, sizeof p);
        // The name decides, not the saved kind, which BuildSavedRoute sets to 1 for the start
        // alone.
        const uint32_t used = from.name[0] != 0 ? 1 : 0;
        p.slotIndex = static_cast<uint32_t>(k);
        p.kind = p.valid = used;
        p.flags = RoleOfSlot(k) | PlaceKindFlag(from.value20);
        p.x = from.values[0];
        p.y = from.values[1];
        p.roadX = from.values[2];
        p.roadY = from.values[3];
        p.extraWord = route.value0;
        p.conditionFlags = route.value2;
        CopyName(p.name, from.name);
        CopyName(p.text2, from.text2);
    }
    // Set only after a successful read, as UpdateSavedRoute later writes over this entry.
    SavedRouteIndex = i;
    return 0;
}

void UILib_Route::BuildSavedRoute(RouteHistEntry* route, const UIString& name) const {
    std::memset(route, 0, sizeof *route);
    // A saved route holds one pair of condition values, taken here from the destination, and
    // loading gives that pair to every slot. Waypoint conditions that differ are not kept.
    route->value0 = static_cast<uint16_t>(Points[ROUTE_DEST_SLOT].extraWord);
    route->value2 = Points[ROUTE_DEST_SLOT].conditionFlags;
    CopyName(route->name, name.c_str());
    for (int32_t k = 0; k < ROUTE_SLOT_COUNT; ++k) {
        const DEPointRec& p = Points[k];
        HistoryEntry& to = route->points[k];
        to.kind = k == 0 ? 1 : 0;
        to.values[0] = p.x;
        to.values[1] = p.y;
        to.values[2] = p.roadX;
        to.values[3] = p.roadY;
        to.value20 = (p.flags & ROUTE_FLAG_PLACE_KIND) ? ROUTE_PLACE_KIND : 0;
        // Empty slots stay nameless: a name is what marks a saved point as used.
        if (p.kind == 0) continue;
        CopyName(to.name, p.name);
        CopyName(to.text2, p.text2);
    }
}

int UILib_Route::SaveAsSavedRoute(UIString& name) {
    RouteHistEntry route;
    BuildSavedRoute(&route, name);
    // Emptied after the route has taken its copy, and on failure as well: the caller cannot use
    // the string again.
    name = "";
    if (!SavedRouteLib || SavedRouteLib->Add(&route) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Route::UpdateSavedRoute(UIString& name) {
    RouteHistEntry route;
    BuildSavedRoute(&route, name);
    name = "";
    if (!SavedRouteLib || SavedRouteLib->Update(SavedRouteIndex, &route) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

// ---- The user's places and the track list ------------------------------------------------------

int UILib_Route::SaveCurrentPlace() {
    AddrBookEntry place;
    std::memset(&place, 0, sizeof place);
    CurrentRoadInfo road{};
    if (PIF_GetCurrentRoadInfo(&road) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    place.x = place.x2 = road.x;
    place.y = place.y2 = road.y;
    const UIString name = PlaceName();
    CopyName(place.name, name.c_str());
    CopyName(place.text2, name.c_str());
    ROUTE_CALL(PIF_SavedPlace_Store(&place));
}

int UILib_Route::ReadUserData448Point(UIPointRec* point) {
    AddrBookEntry place;
    std::memset(&place, 0, sizeof place);
    if (!point || PIF_SavedPlace_Get(&place) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    CopyName(point->name, place.name);
    CopyName(point->name2, place.text2);
    point->x = place.x;
    point->y = place.y;
    point->roadX = place.x2;
    point->roadY = place.y2;
    // Keeps only the place-kind bit the caller set, so flags must hold a value before the call;
    // the role bits are cleared.
    point->flags &= ROUTE_FLAG_PLACE_KIND;
    return 1;
}

int UILib_Route::UserData447() { ROUTE_CALL(PIF_SavedPlace_Clear()); }

bool UILib_Route::UserData449() {
    uint32_t flag = 0;
    return PIF_SavedPlace_Exists(&flag) == 0 && flag != 0;
}

int UILib_Route::UserDataOp413(int32_t value, int32_t kind) { ROUTE_CALL(PIF_GetUserDataA(value, kind)); }

// For kind 2 the number of stored tracks; 0 when it cannot be read.
int32_t UILib_Route::UserDataOp414(int32_t kind) {
    int32_t count = 0;
    if (PIF_GetUserDataB(&count, kind) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    return count;
}

int UILib_Route::AddTrack() {
    TrackKey key;
    std::memset(&key, 0, sizeof key);
    key.value0 = 1;
    key.value4 = 0xFF0030BD;
    UILib_Common& common = UILib_Common::Instance();
    VKL_Fenrik_Time t{};
    if (common.GetGpsState() == 49) {
        common.GetLocalTime(&t);
    } else {
        common.GetGpsTime(&t);
    }
    // Fixed widths with leading zeros give 12 digits for a four-digit year, month 3 becoming 03,
    // so names in text order are also in time order.
    std::snprintf(key.name, sizeof key.name, "%04d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
    ROUTE_CALL(PIF_Track_Add(&key));
}

int UILib_Route::GetTrack(uint32_t i, TrackRecord* record) { ROUTE_CALL(PIF_Track_Get(i, record)); }
int UILib_Route::UpdateTrack(uint32_t i, const TrackKey* record) { ROUTE_CALL(PIF_Track_Update(i, record)); }
int UILib_Route::DeleteTrack(uint32_t i) { ROUTE_CALL(PIF_Track_Delete(i)); }
int UILib_Route::DeleteAllTracks() { ROUTE_CALL(PIF_Track_DeleteAll()); }
int UILib_Route::StopTrackRecord() { ROUTE_CALL(PIF_Track_StopRecording()); }

int UILib_Route::GetSortedTracks(TrackRecord* buffer, int32_t size, int32_t n) {
    if (!buffer || size == 0) return -1;
    ROUTE_CALL(PIF_Track_GetSorted(buffer, size, n));
}

int UILib_Route::ImportTracks(const char* path) { ROUTE_CALL(PIF_Track_Import(path)); }
int UILib_Route::ExportTracks(const char* path) { ROUTE_CALL(PIF_Track_Export(path)); }
bool UILib_Route::TrackQuery304() { return PIF_Track_IsFull() != 0; }
bool UILib_Route::TrackQuery311() { return PIF_Track_IsRecording() != 0; }

// ---- Road list --------------------------------------------------------------------------------

int UILib_Route::GetRoadListPage(uint32_t first, uint32_t arg, uint32_t pageSize, uint32_t* countOut,
                                 uint32_t* totalOut, RoadListRow* rows) {
    if (!countOut || !totalOut || !rows || pageSize == 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    uint32_t count = 0;
    int read = PIF_GetRoadListPage(first, arg, pageSize, &count, 0, rows);
    // The service gives no total: count the roads, one page at a time.
    uint32_t total = 0;
    // An empty page is handled as a failed read, so ComposeRoadListPage can tell an empty list
    // from a request just past the last road.
    if (read == 0 && count == 0) read = -1;
    if (read == 0) {
        RoadListRow scratch[16];
        uint32_t got = 0;
        // The running total is also the start of the next page. With 35 roads the pages give 16,
        // 16 and 3, and the short one ends the loop; with 32 a third read that gets 0 ends it.
        while (PIF_GetRoadListPage(total, arg, 16, &got, 0, scratch) == 0 && got > 0) {
            total += got;
            if (got < 16) break;
        }
    }
    return ComposeRoadListPage(read, first, pageSize, count, total, rows, countOut, totalOut);
}

// Adds the destination as a row of its own after the last road, hence a total of one more than the
// roads. With 20 roads and pages of 10, first 0 and 10 give full pages; first 20 reads nothing,
// but it equals the RoadListTotal kept from the earlier page, so that page holds the destination
// alone. With 25 roads the third page has 5 roads and the destination as its sixth row.
int UILib_Route::ComposeRoadListPage(int read, uint32_t first, uint32_t pageSize, uint32_t count, uint32_t total,
                                     RoadListRow* rows, uint32_t* countOut, uint32_t* totalOut) {
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    auto destinationRow = [&](RoadListRow& row) {
        std::memset(&row, 0, sizeof row);
        row.kind = ROAD_ROW_LAST;
        row.value4 = 0xFFFF;
        row.value6 = 0xFFFF;
        row.x = dest.x;
        row.y = dest.y;
        row.pairs[0][0] = row.pairs[1][0] = dest.x;
        row.pairs[0][1] = row.pairs[1][1] = dest.y;
        SF_LIB_CopyText(row.name, dest.name, sizeof row.name);
    };
    if (read == 0) {
        *countOut = count;
        *totalOut = total + 1;
        RoadListTotal = static_cast<int32_t>(total);
        if (count >= pageSize) {
            // The destination follows on the next page, so the last road here must not keep the
            // mark of the final row.
            if (rows[count - 1].kind == ROAD_ROW_LAST) rows[count - 1].kind = 0;
            return 0;
        }
        if (ReadDestination(&dest) != 0) return 0;
        if (count > 0) rows[count - 1].kind = total == 1 ? ROAD_ROW_ONLY : 0;
        // Here count is below pageSize, so rows[count] still lies within the caller's page.
        destinationRow(rows[count]);
        *countOut = count + 1;
        return 0;
    }
    if (first == 0) {
        *countOut = *totalOut = 0;
        std::memset(&rows[0], 0, sizeof rows[0]);
        RoadListTotal = 0;
        return 0;
    }
    if (static_cast<int32_t>(first) == RoadListTotal && ReadDestination(&dest) == 0) {
        destinationRow(rows[0]);
        *countOut = 1;
        *totalOut = static_cast<uint32_t>(RoadListTotal) + 1;
        return 0;
    }
    UI_CHECK_FAILED();
    return -1;
}
