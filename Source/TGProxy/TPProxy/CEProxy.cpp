/*
 * Keeps a working copy of a route's points and its destination entries while they are edited, in
 * static tables shared by the functions below. CEP_StartEdit opens the edit and, when there is a
 * current course, fills both tables from the database. The point functions then change slots in
 * memory only. CEP_DecideEdit writes the used, unpassed slots and the destination entries to the
 * database, while CEP_CancelEdit drops the slots. Slot access through SlotOk needs an open edit;
 * the destination-entry functions run without one and merely raise a failed check.
 */
#include "Source/TGProxy/TPProxy/CEProxy.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/TPProxy/TravelSetting.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {

RoutePoint cep_stSlots[CEP_SLOT_COUNT];
uint32_t cep_ulEditOpen = 0;
DestInfoEntry cep_stDestInfos[CEP_DEST_INFO_COUNT];
int32_t cep_lEditToken = -1;

void ZeroSlots() { std::memset(cep_stSlots, 0, sizeof cep_stSlots); }
void ZeroEntries() { std::memset(cep_stDestInfos, 0, sizeof cep_stDestInfos); }

bool Fail() {
    SF_ASSERT_FAIL();
    return false;
}

// Counterpart of Fail for functions with an int result: false would convert to 0, which callers
// read as success, so the refusal has to be -1.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// Slot operations act only on an open edit and a slot in range.
bool SlotOk(int32_t slot, int32_t first) {
    // Callers pass first as 0 when the start point may be touched and as 1 when it may not. With
    // first 1, slots 1 to 5 pass and 0 and 6 are refused.
    if (!cep_ulEditOpen || slot < first || slot >= CEP_SLOT_COUNT) return Fail();
    return true;
}

// Destination-info operations act in both states; a closed edit is only traced.
void NoteClosedEdit() {
    if (!cep_ulEditOpen) SF_ASSERT_FAIL();
}

// Slot 5 holding the kept start point gives it back to slot 0.
void RestoreKeptStart() {
    const RoutePoint& kept = cep_stSlots[5];
    // Without the flag, slot 0 stays as it is. With it, only the fields assigned below change, so
    // extraWord and conditionFlags of slot 0 survive the restore.
    if (!(kept.flags & CEP_FLAG_KEPT_START)) return;
    RoutePoint& start = cep_stSlots[0];
    start.kind = 1;
    start.slotIndex = 0;
    start.passed = 0;
    start.opaque16 = 0;
    start.flags = 0;
    start.x = kept.x;
    start.y = kept.y;
    start.roadX = kept.roadX;
    start.roadY = kept.roadY;
    std::memcpy(start.name, kept.name, sizeof start.name);
}

void LoadDestInfos() {
    EDBS_DestInfo records[CEP_DEST_INFO_COUNT];
    // Zeroed beforehand so that a record the read does not fill has kind 0 and ends up as an
    // unused entry.
    std::memset(records, 0, sizeof records);
    uint32_t stored = 0;
    if (EDBS_GetDestInfos(0, CEP_DEST_INFO_COUNT, records, &stored) != EDBS_OK) SF_ASSERT_FAIL();
    ZeroEntries();
    for (uint32_t i = 0; i < CEP_DEST_INFO_COUNT; ++i) {
        const EDBS_DestInfo& r = records[i];
        DestInfoEntry& e = cep_stDestInfos[i];
        e.kind = r.kind;
        e.valueA = r.valueA;
        e.byteValue = r.byteValue;
        e.value16 = r.value16;
        e.valueB = r.valueB;
        e.valueC = r.valueC;
        e.start = r.start;
        // The database keeps start and length, the entry keeps start and end: start 100 with
        // length 40 becomes end 140, and StoreDestInfos turns it back into 40.
        e.end = r.start + r.length;
        VKL_Fenrik_StrCopy(e.name, r.name, sizeof e.name);
        e.name[sizeof e.name - 1] = '\0';
        // FindEntry searches by this field, so it has to equal the array position.
        e.index = i;
        e.id = 0;
    }
}

void StoreDestInfos() {
    // Unused entries are skipped in the loop, so without this clearing the stored record of an
    // entry removed during the edit would remain.
    if (EDBS_ClearDestInfos() != EDBS_OK) SF_ASSERT_FAIL();
    for (uint32_t i = 0; i < CEP_DEST_INFO_COUNT; ++i) {
        const DestInfoEntry& e = cep_stDestInfos[i];
        if (!e.kind) continue;
        EDBS_DestInfo r;
        std::memset(&r, 0, sizeof r);
        r.byteValue = e.byteValue;
        r.value16 = e.value16;
        // An end before the start has no length to store; the record is still written, with the
        // length 0 left by the memset.
        if (e.start > e.end) {
            SF_ASSERT_FAIL();
        } else {
            r.length = static_cast<uint16_t>(e.end - e.start);
        }
        r.start = e.start;
        r.valueB = e.valueB;
        r.valueC = e.valueC;
        SF_LIB_CopyText(r.name, e.name, sizeof r.name);
        r.valueA = e.valueA;
        r.kind = e.kind;
        if (EDBS_PutDestInfo(i, &r) != EDBS_OK) SF_ASSERT_FAIL();
    }
}

// Compares id with the entry's index field, not with its id field, and passes over unused entries,
// whose zeroed index would otherwise match 0.
DestInfoEntry* FindEntry(uint32_t id) {
    for (DestInfoEntry& e : cep_stDestInfos)
        if (e.index == id && e.kind) return &e;
    return nullptr;
}

void Reset() {
    ZeroSlots();
    ZeroEntries();
    cep_ulEditOpen = 0;
    cep_lEditToken = -1;
}

}  // namespace

int SF_CEProxy_Initialize(void) {
    Reset();
    return 0;
}
int SF_CEProxy_Start(void) { return 0; }
int SF_CEProxy_Stop(void) { return 0; }
int SF_CEProxy_Finalize(void) {
    Reset();
    return 0;
}

int CEP_StartEdit(void) {
    // A second start is refused before anything is read, so the changes of the running edit are
    // kept.
    if (cep_ulEditOpen) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Preset so that a read that leaves the variable alone counts as having no course; the edit
    // then opens without loading anything.
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    if (course == EDBA_INVALID_COURSEID) {
        cep_ulEditOpen = 1;
        return 0;
    }
    CoursePointList list;
    if (EDBS_GetCoursePoints(course, &list) != EDBS_OK) {
        // No edit is opened on an unreadable course: committing empty slots would
        // replace the driver's route with an empty one.
        SF_ASSERT_FAIL();
        ZeroSlots();
        return -1;
    }
    cep_ulEditOpen = 1;
    // Slots without a stored point are not written by the loop, so they must be emptied first.
    ZeroSlots();
    for (uint32_t i = 0; i < CEP_SLOT_COUNT; ++i)
        if (list.points[i].kind) SF_LIB_CoursePointToRoutePoint(&list.points[i], &cep_stSlots[i], i);
    LoadDestInfos();
    return 0;
}

int CEP_SetStartPoint(const RoutePoint* point) {
    if (!point) return Refuse();
    if (!SlotOk(0, 0)) return -1;
    cep_stSlots[0] = *point;
    return 0;
}

int CEP_PutPoint(const RoutePoint* point) {
    if (!point) return Refuse();
    // The caller picks the target through slotIndex. Values beyond the int32_t range turn negative
    // in the cast below and are refused by SlotOk.
    const uint32_t slot = point->slotIndex;
    if (!SlotOk(static_cast<int32_t>(slot), 0)) return -1;
    cep_stSlots[slot] = *point;
    // Forced to used, whatever kind the caller passed; CEP_SetStartPoint, in contrast, stores the
    // caller's kind unchanged.
    cep_stSlots[slot].kind = 1;
    return 0;
}

int CEP_GetPoint(int32_t slot, RoutePoint* point) {
    if (!point) return Refuse();
    if (!SlotOk(slot, 0)) return -1;
    *point = cep_stSlots[slot];
    return 0;
}

int CEP_GetAllPoints(RoutePoint points[CEP_SLOT_COUNT]) {
    if (!points) return Refuse();
    if (!cep_ulEditOpen) return Refuse();
    // Unused slots are returned as all zero, even where CEP_SwapPoints has left a slotIndex in an
    // empty record.
    std::memset(points, 0, sizeof(RoutePoint) * CEP_SLOT_COUNT);
    for (int i = 0; i < CEP_SLOT_COUNT; ++i)
        if (cep_stSlots[i].kind) points[i] = cep_stSlots[i];
    return 0;
}

int CEP_DeletePoint(int32_t slot) {
    if (!SlotOk(slot, 1)) return -1;
    // Has to run before the memset, which erases the start point kept in slot 5.
    if (slot == 5) RestoreKeptStart();
    std::memset(&cep_stSlots[slot], 0, sizeof(RoutePoint));
    return 0;
}

int CEP_ClearDestPoints(void) {
    if (!cep_ulEditOpen) return Refuse();
    // Same order as in CEP_DeletePoint: slot 5 is read before it is wiped together with slots 1 to
    // 4.
    RestoreKeptStart();
    std::memset(&cep_stSlots[1], 0, sizeof(RoutePoint) * (CEP_SLOT_COUNT - 1));
    return 0;
}

int CEP_ClearAllPoints(void) {
    if (!cep_ulEditOpen) return Refuse();
    ZeroSlots();
    return 0;
}

int CEP_SwapPoints(int32_t a, int32_t b) {
    if (!SlotOk(a, 1) || !SlotOk(b, 1)) return -1;
    // Both records are copied first because the first assignment below overwrites slot a, which
    // the second still needs. Swapping used slots 1 and 3 puts the old record 3 into slot 1 with
    // slotIndex 1, the old flags of slot 1 and passed 0.
    const RoutePoint oldA = cep_stSlots[a], oldB = cep_stSlots[b];
    auto place = [](RoutePoint moved, const RoutePoint& replaced, int32_t slot) {
        moved.slotIndex = static_cast<uint32_t>(slot);
        // A record that moves onto a used slot takes over that slot's flags; an
        // empty record stays empty.
        if (replaced.kind && moved.kind) {
            moved.flags = replaced.flags;
            moved.passed = 0;
        }
        return moved;
    };
    cep_stSlots[a] = place(oldB, oldA, a);
    cep_stSlots[b] = place(oldA, oldB, b);
    return 0;
}

int CEP_SetPointExtra(int32_t slot, uint32_t extraWord, uint16_t conditionFlags) {
    if (!SlotOk(slot, 1)) return -1;
    RoutePoint& p = cep_stSlots[slot];
    // An unused slot is left alone and the call still returns 0.
    if (p.kind) {
        p.extraWord = extraWord;
        p.conditionFlags = conditionFlags;
    }
    return 0;
}

int CEP_IsEditIndexValid(int32_t slot) { return cep_ulEditOpen && slot >= 1 && slot < CEP_SLOT_COUNT ? 1 : 0; }

int CEP_IsPointUsed(int32_t slot) {
    if (!SlotOk(slot, 1)) return 0;
    return cep_stSlots[slot].kind ? 1 : 0;
}

int CEP_IsPointPassed(int32_t slot) {
    if (!SlotOk(slot, 1)) return 0;
    return cep_stSlots[slot].kind && cep_stSlots[slot].passed ? 1 : 0;
}

// Finds the lowest used slot not yet passed. With slots 0 and 1 passed and slot 2 not, the result
// is 2.
int CEP_GetNextDestIndex(int32_t* slot) {
    if (!slot) return Refuse();
    if (!cep_ulEditOpen) return Refuse();
    for (int32_t i = 0; i < CEP_SLOT_COUNT; ++i) {
        if (!cep_stSlots[i].kind || cep_stSlots[i].passed) continue;
        // A start point not yet passed means no destination is next, so this ends in the same
        // result 1 as finding no slot at all; *slot is then not written.
        if (i == 0) break;
        *slot = i;
        return 0;
    }
    SF_ASSERT_FAIL();
    return 1;
}

int CEP_DecideEdit(CourseID course) {
    if (!cep_ulEditOpen) {
        SF_ASSERT_FAIL();
        return 0;
    }
    // Closed before anything is written, so the edit is over whichever return is taken below.
    cep_ulEditOpen = 0;
    if (course == EDBA_INVALID_COURSEID) return 0;
    for (int32_t i = 0; i < CEP_SLOT_COUNT; ++i) {
        const RoutePoint& slot = cep_stSlots[i];
        // Points already passed are not written; the others keep their slot number as course
        // index, so gaps between them remain.
        if (!slot.kind || slot.passed) continue;
        CoursePoint point;
        SF_LIB_RoutePointToCoursePoint(&slot, &point);
        if (EDBS_PutCoursePoint(course, i, &point) != EDBS_OK) {
            SF_ASSERT_FAIL();
            return -1;
        }
    }
    ZeroSlots();
    StoreDestInfos();
    ZeroEntries();
    return 0;
}

int CEP_CancelEdit(void) {
    cep_ulEditOpen = 0;
    ZeroSlots();
    return 0;
}

int CEP_GetCourseID(CourseID* course) { return TPD_GetCourseID(course); }

// Reads the name stored in the current course, not the one in the edit slots, and therefore works
// without an open edit.
int CEP_GetPointName(int32_t point, char name[SF_TEXT_SIZE]) {
    if (!name || point < 1 || point >= CEP_SLOT_COUNT) return Refuse();
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    CoursePoint stored;
    if (EDBS_GetCoursePointInfo(course, point, &stored) != EDBS_OK) return Refuse();
    SF_LIB_CopyText(name, stored.name, SF_TEXT_SIZE);
    return 0;
}

int CEP_SetNextDestSetting(const RoutePoint slots[CEP_SLOT_COUNT], int32_t slot) {
    if (!slots || slot < 1 || slot >= CEP_SLOT_COUNT) return Refuse();
    // Slot 5 is the last one, so no later destination can take the setting.
    if (slot == 5) return 0;
    for (int32_t i = slot + 1; i < CEP_SLOT_COUNT; ++i) {
        // The search runs over the caller's array, but the setting goes into the edit slot of the
        // same number. For slot 2, with 3 unused and 4 used and unpassed, slot 4 gets it and the
        // loop stops.
        if (!slots[i].kind || slots[i].passed) continue;
        int32_t setting = 0;
        if (TRS_GetTravelSettingA(&setting) != 0) {
            SF_ASSERT_FAIL();
            setting = 0;
        }
        cep_stSlots[i].extraWord = static_cast<uint32_t>(setting);
        break;
    }
    return 0;
}

int CEP_ClearEditToken(int32_t value) {
    // The token is -1 after a reset, so -1 is the first value accepted; from then on it is 0 and
    // only 0 matches.
    if (value != cep_lEditToken) return Refuse();
    cep_lEditToken = 0;
    return 0;
}

int CEP_NoOpA(uint32_t) { return 0; }
int CEP_NoOpB(uint32_t) { return 0; }
int CEP_NoOpC(uint32_t) { return 0; }
int CEP_NoOpD(uint32_t) { return 0; }

// ---- Destination information ------------------------------------------------------

int CEP_GetDestInfoCount(uint32_t* count) {
    if (!count) return Refuse();
    NoteClosedEdit();
    uint32_t n = 0;
    for (const DestInfoEntry& e : cep_stDestInfos) n += e.kind ? 1 : 0;
    *count = n;
    return 0;
}

int CEP_GetDestInfoIDs(uint32_t max, uint32_t* count, DestInfoID* pairs) {
    if (!count || !pairs) return Refuse();
    NoteClosedEdit();
    // Counts the entries written, not those in use: with four used and max 2, the caller gets 2.
    // CEP_GetDestInfoCount gives the full number.
    uint32_t n = 0;
    for (const DestInfoEntry& e : cep_stDestInfos)
        if (e.kind && n < max) pairs[n++] = {e.id, e.index};
    *count = n;
    return 0;
}

int CEP_GetDestInfoList(uint32_t max, uint32_t* count, DestInfoEntry* entries) {
    if (!count || !entries) return Refuse();
    NoteClosedEdit();
    uint32_t n = 0;
    for (const DestInfoEntry& e : cep_stDestInfos)
        if (e.kind && n < max) entries[n++] = e;
    *count = n;
    return 0;
}

int CEP_GetDestInfoById(uint32_t, uint32_t id, DestInfoEntry* entry) {
    if (!entry) return Refuse();
    NoteClosedEdit();
    const DestInfoEntry* found = FindEntry(id);
    // An unknown id raises a failed check but still returns 0, with *entry untouched.
    if (found)
        *entry = *found;
    else
        SF_ASSERT_FAIL();
    return 0;
}

int CEP_PutDestInfo(uint32_t, uint32_t index, const DestInfoEntry* entry) {
    if (!entry || index >= CEP_DEST_INFO_COUNT) return Refuse();
    NoteClosedEdit();
    // The entry's own index field is stored as given, and FindEntry relies on it, so the caller
    // must set it to the same index.
    cep_stDestInfos[index] = *entry;
    return 0;
}

int CEP_AddDestInfo(const DestInfoEntry* entry, DestInfoID* pair) {
    if (!entry || !pair) return Refuse();
    NoteClosedEdit();
    for (uint32_t i = 0; i < CEP_DEST_INFO_COUNT; ++i) {
        if (cep_stDestInfos[i].kind) continue;
        cep_stDestInfos[i] = *entry;
        // Overwrites the caller's index with the free place found, so that a later lookup by the
        // returned index reaches this entry.
        cep_stDestInfos[i].index = i;
        *pair = {entry->id, i};
        return 0;
    }
    SF_ASSERT_FAIL();
    return -1;
}

int CEP_TakeDestInfoById(uint32_t, uint32_t id, DestInfoEntry* entry) {
    NoteClosedEdit();
    DestInfoEntry* found = FindEntry(id);
    if (!found) return 0;
    // A null entry is allowed and just removes the record. The copy has to precede the memset,
    // since found points into the table.
    if (entry) *entry = *found;
    std::memset(found, 0, sizeof(*found));
    return 0;
}

int CEP_ClearDestInfos(void) {
    NoteClosedEdit();
    ZeroEntries();
    return 0;
}

int CEP_GetDestInfoTable(DestInfoEntry table[CEP_DEST_INFO_COUNT]) {
    if (!table) return Refuse();
    NoteClosedEdit();
    std::memcpy(table, cep_stDestInfos, sizeof cep_stDestInfos);
    return 0;
}

int CEP_PutDestInfoTable(const DestInfoEntry table[CEP_DEST_INFO_COUNT]) {
    if (!table) return Refuse();
    NoteClosedEdit();
    // Replaces all five entries, unused ones included, and takes their index fields as they come.
    std::memcpy(cep_stDestInfos, table, sizeof cep_stDestInfos);
    return 0;
}
