/*
 * Holds the latest guidance state in one static block and hands out copies of it under a single
 * lock. Put functions overwrite the stored record and Get functions copy it out, so callers keep
 * no pointers into the block. Distances to guide points are worked out on reading, from the stored
 * route position and the latest route progress, so a progress update alone moves them.
 * UGD_Initialize has to run first because it creates the lock and sets the starting values.
 * UGD_Reset and UGD_ClearGuideData both wipe the block, but not the same fields.
 */
#include "Source/TGProxy/UGProxy/UGData.h"

#include <atomic>
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/UserGuide_Pending.h"
#include "platform/vkl/VKL.h"

namespace {

// Same bit as RGP_MARK_GUIDE_POINT in RGProxy.h; the two must stay equal for UGD_ClearGuideData to
// remove the right mark.
const uint32_t kMarkGuidePoint = 0x400;
const uint32_t kLaneStateHide = 3;

// The lock guards all the other fields. The arrival flag further down is kept outside the block
// and does not use it.
struct GuideBlock {
    VKL_FenrikLock lock;   // "C_SF_UGD"
    uint32_t guideStatus;
    uint32_t guideState1;
    uint32_t guideState2;
    uint32_t routeProgress;
    uint32_t listProgress;
    uint32_t guideValues[4];
    UGD_GuidePointRecord guidePoint;
    UGD_GuidePointShort guidePointShort;
    GuideNoticeRecord aux;
    LaneRecord lane;
    UGD_SignRecord sign;
    // End position from the last kind 1 zone notice, kept so that a later kind 2 notice can be
    // measured against it.
    uint32_t zoneReference;
    UGD_ArrivalRecord arrival;
    UGD_ZoneRecord zone;
    uint32_t pass[2];
    uint32_t valuePair[2];
    CourseID course;
};

GuideBlock s_ugd = {};

class UgdLock : public SF_ScopedLock {
public:
    UgdLock() : SF_ScopedLock(s_ugd.lock) {}
};

// Common exit for bad arguments and a failed lock creation: it raises the assertion and yields -1,
// and the callers return before touching the block.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// The zone record after a reset: kind 0, bytes 12..31 all 0xFF, words 1 and 2 kept.
void ResetZone() {
    s_ugd.zone.kind = 0;
    std::memset(reinterpret_cast<uint8_t*>(&s_ugd.zone) + 12, 0xFF, sizeof(s_ugd.zone) - 12);
}

// Clamped because the operands are unsigned: position 500 with progress 620 gives 0, where a plain
// subtraction would wrap to 4294967176.
uint32_t Remaining(uint32_t routePosition, uint32_t progress) {
    return routePosition > progress ? routePosition - progress : 0;
}

}  // namespace

// A repeated call keeps the existing lock but still resets the data. If the lock cannot be
// created, the handle goes back to null and the result is -1 without a reset.
int UGD_Initialize(void) {
    if (!s_ugd.lock && VKL_Fenrik_Lock_Create(&s_ugd.lock, "C_SF_UGD") != 0) {
        s_ugd.lock = nullptr;
        return Refuse();
    }
    return UGD_Reset();
}

int UGD_Start(void) { return 0; }
int UGD_Stop(void) { return 0; }

// The reset comes first because it takes the lock. Other threads must have finished with the store
// by now; the null handle lets a later UGD_Initialize create a new lock.
int UGD_Finalize(void) {
    UGD_Reset();
    if (s_ugd.lock) VKL_Fenrik_Lock_Destroy(s_ugd.lock);
    s_ugd.lock = nullptr;
    return 0;
}

int SF_UGData_Initialize(void) { return UGD_Initialize(); }
int SF_UGData_Start(void) { return UGD_Start(); }
int SF_UGData_Stop(void) { return UGD_Stop(); }
int SF_UGData_Finalize(void) { return UGD_Finalize(); }

// Gives -1 while no lock exists, that is before UGD_Initialize or after UGD_Finalize.
int UGD_Lock(void) { return s_ugd.lock ? VKL_Fenrik_Lock_Acquire(s_ugd.lock) : -1; }
int UGD_Unlock(void) { return s_ugd.lock ? VKL_Fenrik_Lock_Release(s_ugd.lock) : -1; }

int UGD_PutCourseID(CourseID id) {
    {
        // The inner block releases the lock before the debug print, so the output does not hold up
        // other threads.
        UgdLock lock;
        s_ugd.course = id;
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:TPD 当前的UGD_PutCourseID: ugd_stCourseID[%d] \n", id);
    return 0;
}

int UGD_GetCourseID(CourseID* id) {
    if (!id) return Refuse();
    UgdLock lock;
    *id = s_ugd.course;
    return 0;
}

// A reset or clear stores EDBA_INVALID_COURSEID, so a valid course does not match again until
// UGD_PutCourseID has run.
int UGD_IsGuidedCourse(CourseID id) {
    UgdLock lock;
    return id == s_ugd.course ? 1 : 0;
}

int UGD_PutGuideStatus(uint32_t status) {
    UgdLock lock;
    s_ugd.guideStatus = status;
    return 0;
}

uint32_t UGD_GetGuideStatus(void) {
    UgdLock lock;
    return s_ugd.guideStatus;
}

namespace {
// The callers pass only the field's address; the access itself happens here, under the lock.
int PutWord(uint32_t* field, uint32_t value) {
    UgdLock lock;
    *field = value;
    return 0;
}
int GetWord(const uint32_t* field, uint32_t* value) {
    if (!value) return Refuse();
    UgdLock lock;
    *value = *field;
    return 0;
}
// The out pointer is optional. Both the copy and the return value are read under one lock, so they
// agree.
uint32_t ReadState(const uint32_t* field, uint32_t* value) {
    UgdLock lock;
    if (value) *value = *field;
    return *field;
}
}  // namespace

int UGD_PutGuideState1(uint32_t value) { return PutWord(&s_ugd.guideState1, value); }
uint32_t UGD_GetGuideState1(uint32_t* value) { return ReadState(&s_ugd.guideState1, value); }
int UGD_PutGuideState2(uint32_t value) { return PutWord(&s_ugd.guideState2, value); }
uint32_t UGD_GetGuideState2(uint32_t* value) { return ReadState(&s_ugd.guideState2, value); }
int UGD_PutRouteProgress(uint32_t value) { return PutWord(&s_ugd.routeProgress, value); }
int UGD_GetRouteProgress(uint32_t* value) { return GetWord(&s_ugd.routeProgress, value); }
int UGD_PutListProgress(uint32_t value) { return PutWord(&s_ugd.listProgress, value); }
int UGD_GetListProgress(uint32_t* value) { return GetWord(&s_ugd.listProgress, value); }

// A zero first word is refused and the old values stay, so reading back a zero there means nothing
// has been stored since the last reset or clear.
int UGD_PutGuideValues(const uint32_t values[4]) {
    if (!values || values[0] == 0) return Refuse();
    UgdLock lock;
    std::memcpy(s_ugd.guideValues, values, sizeof s_ugd.guideValues);
    return 0;
}

int UGD_GetGuideValues(uint32_t values[4]) {
    if (!values) return Refuse();
    UgdLock lock;
    std::memcpy(values, s_ugd.guideValues, sizeof s_ugd.guideValues);
    return 0;
}

int UGD_PutGuidePoint(const UGD_GuidePointRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    s_ugd.guidePoint = *record;
    return 0;
}

// Returns 0 with the record untouched when wanted is 0, and 1 once the record is filled, even if
// it holds only the zeros of a reset.
int UGD_GetGuidePoint(uint32_t wanted, UGD_GuidePointRecord* record) {
    if (wanted == 0) return 0;
    if (!record) return Refuse();
    UgdLock lock;
    *record = s_ugd.guidePoint;
    // The smaller of the stored distance and the way still ahead wins. With position 1200 and
    // stored distance 500, progress 600 leaves 600 ahead and keeps 500, while progress 900 gives
    // 300.
    const uint32_t ahead = Remaining(record->routePosition, s_ugd.routeProgress);
    record->distance = ahead < record->distance ? ahead : record->distance;
    return 1;
}

int UGD_PutGuidePointShort(const UGD_GuidePointShort* record) {
    if (!record) return Refuse();
    UgdLock lock;
    s_ugd.guidePointShort = *record;
    return 0;
}

int UGD_GetGuidePointShort(UGD_GuidePointShort* record) {
    if (!record) return Refuse();
    UgdLock lock;
    *record = s_ugd.guidePointShort;
    // Unlike in UGD_GetGuidePoint, the stored distance is always replaced here, not used as an
    // upper limit.
    record->distance = Remaining(record->routePosition, s_ugd.routeProgress);
    return 0;
}

int UGD_PutAuxRecord(const GuideNoticeRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    s_ugd.aux = *record;
    return 0;
}

int UGD_GetAuxRecord(GuideNoticeRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    *record = s_ugd.aux;
    return 0;
}

int UGD_PutLaneRecord(const LaneRecord* record) {
    if (!record) return Refuse();
    uint32_t state = 0;
    // The state is the 32-bit word at byte 4 of the head, copied bytewise so that alignment does
    // not matter. 0 is refused and leaves the old record; 3 is accepted but stored as an all-zero
    // record.
    std::memcpy(&state, record->head + 4, sizeof state);
    if (state == 0) return Refuse();
    UgdLock lock;
    s_ugd.lane = *record;
    // A hidden lane display leaves nothing to show.
    if (state == kLaneStateHide) std::memset(&s_ugd.lane, 0, sizeof s_ugd.lane);
    return 0;
}

int UGD_GetLaneRecord(LaneRecord* record) {
    if (!record) return Refuse();
    std::memset(record, 0, sizeof *record);
    UgdLock lock;
    *record = s_ugd.lane;
    return 0;
}

int UGD_PutSignRecord(const UGD_SignRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    std::memset(&s_ugd.sign, 0, sizeof s_ugd.sign);
    s_ugd.sign = *record;
    return 0;
}

int UGD_GetSignRecord(UGD_SignRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    *record = s_ugd.sign;
    return 0;
}

int UGD_PutZoneRecord(const UG_ZoneNotice* notice) {
    if (!notice) return Refuse();
    UGD_ZoneRecord zone;
    std::memset(&zone, 0, sizeof zone);
    zone.kind = notice->kind;
    // Shifts the notice's values up by one: 0 becomes 1, 1 becomes 2 and anything else 3, so a
    // stored notice never has sub-kind 0.
    zone.subKind = notice->subKind == 0 ? 1 : notice->subKind == 1 ? 2 : 3;
    zone.word12 = static_cast<uint32_t>(notice->x);
    zone.word16 = static_cast<uint32_t>(notice->y);
    zone.value20 = notice->value28;
    zone.byte24 = notice->byte30;
    zone.byte28 = notice->byte31;
    UgdLock lock;
    if (zone.kind == 1) {
        // Subtracted in 64 bits so that a position beyond the end turns negative and is clamped to
        // 0. End 5000 at position 4200 leaves 800.
        const int64_t left = static_cast<int64_t>(notice->end) - notice->position;
        zone.remaining = static_cast<uint16_t>(left > 0 ? left : 0);
        s_ugd.zoneReference = notice->end;
    } else if (zone.kind == 2) {
        // Kind 2 measures against the end remembered from kind 1, not its own: with 5000
        // remembered, position 4700 leaves 300. After a reset the reference is 0, so the result is
        // 0 too. Other kinds keep the 0 from the memset.
        const int64_t left = static_cast<int64_t>(s_ugd.zoneReference) - notice->position;
        zone.remaining = static_cast<uint16_t>(left > 0 ? left : 0);
    }
    s_ugd.zone = zone;
    return 0;
}

int UGD_GetZoneRecord(UGD_ZoneRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    *record = s_ugd.zone;
    return 0;
}

// Storing the record does not raise the pending flag; that takes a separate UGD_SetArrivalPending
// call.
int UGD_PutArrivalRecord(const UGD_ArrivalRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    s_ugd.arrival = *record;
    return 0;
}

namespace {
// Atomic, so it can be polled without the lock. Neither UGD_Reset nor UGD_ClearGuideData changes
// it.
std::atomic<int> s_arrivalPending{0};
}

void UGD_SetArrivalPending(int pending) { s_arrivalPending.store(pending != 0 ? 1 : 0); }

int UGD_IsArrivalPending(void) { return s_arrivalPending.load(); }

int UGD_GetArrivalRecord(UGD_ArrivalRecord* record) {
    if (!record) return Refuse();
    UgdLock lock;
    *record = s_ugd.arrival;
    return 0;
}

namespace {
// Both words change under one lock, so GetPair cannot return one old and one new value.
int PutPair(uint32_t* pair, uint32_t a, uint32_t b) {
    UgdLock lock;
    pair[0] = a;
    pair[1] = b;
    return 0;
}
int GetPair(const uint32_t* pair, uint32_t* a, uint32_t* b) {
    if (!a || !b) return Refuse();
    UgdLock lock;
    *a = pair[0];
    *b = pair[1];
    return 0;
}
}  // namespace

int UGD_PutPassInfo(uint32_t a, uint32_t b) { return PutPair(s_ugd.pass, a, b); }
int UGD_GetPassInfo(uint32_t* a, uint32_t* b) { return GetPair(s_ugd.pass, a, b); }
int UGD_PutValuePair(uint32_t a, uint32_t b) { return PutPair(s_ugd.valuePair, a, b); }
int UGD_GetValuePair(uint32_t* a, uint32_t* b) { return GetPair(s_ugd.valuePair, a, b); }

// Leaves the sign record and the value pair as they are, and does not touch the map mark.
int UGD_Reset(void) {
    UgdLock lock;
    s_ugd.guideStatus = 0;
    s_ugd.guideState1 = 0;
    s_ugd.guideState2 = 0;
    s_ugd.routeProgress = 0;
    s_ugd.listProgress = 0;
    std::memset(s_ugd.guideValues, 0, sizeof s_ugd.guideValues);
    std::memset(&s_ugd.guidePoint, 0, sizeof s_ugd.guidePoint);
    std::memset(&s_ugd.guidePointShort, 0, sizeof s_ugd.guidePointShort);
    std::memset(&s_ugd.aux, 0, sizeof s_ugd.aux);
    std::memset(&s_ugd.lane, 0, sizeof s_ugd.lane);
    s_ugd.zoneReference = 0;
    std::memset(&s_ugd.arrival, 0, sizeof s_ugd.arrival);
    ResetZone();
    std::memset(s_ugd.pass, 0, sizeof s_ugd.pass);
    s_ugd.course = EDBA_INVALID_COURSEID;
    return 0;
}

// Narrower than UGD_Reset: the short guide point, the arrival record, the zone and its reference
// stay, so a kind 2 zone notice can still be measured afterwards. It also removes the guide
// point's map mark if a point is stored.
int UGD_ClearGuideData(void) {
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:UGD_ClearGuideData()\n");
    UgdLock lock;
    std::memset(s_ugd.guideValues, 0, sizeof s_ugd.guideValues);
    std::memset(&s_ugd.aux, 0, sizeof s_ugd.aux);
    // The view lock is taken inside "C_SF_UGD" here and nowhere the other way round.
    if (s_ugd.guidePoint.state != 0) ISP_VIEW_ClearMarkItem(kMarkGuidePoint, 0);
    // Must follow the mark check above, which reads the state wiped here; the other way round the
    // mark would stay on the map.
    std::memset(&s_ugd.guidePoint, 0, sizeof s_ugd.guidePoint);
    std::memset(&s_ugd.lane, 0, sizeof s_ugd.lane);
    s_ugd.course = EDBA_INVALID_COURSEID;
    std::memset(s_ugd.pass, 0, sizeof s_ugd.pass);
    s_ugd.guideStatus = 0;
    s_ugd.guideState1 = 0;
    s_ugd.guideState2 = 0;
    s_ugd.routeProgress = 0;
    s_ugd.listProgress = 0;
    return 0;
}
