/*
 * Passes the interface's user-data calls on to the engine database and turns the answers into 0 or
 * -1. Most calls are plain forwards made by one macro; the history adds, the track sampling and
 * the sorted track read have logic of their own. News travels the other way through a callback
 * that UDP_Start registers and UDP_Stop removes, and which fires a model event. The last sampled
 * track position is the one piece of state kept here: UDP_Track_Add resets it, UDP_Track_Sample
 * advances it, and both do so under its mutex.
 */
#include "Source/ISProxy/UserDataProxy.h"

#include <cstring>
#include <mutex>

#include "Source/Library/SF_Assert.h"
#include "platform/vkl/VKL.h"

namespace {

// The model event's third argument, as every service-layer event carries it.
const uint32_t kModelEventValue = 256;
// Sizes both arrays in UDP_Track_GetSorted, the read request and the most records one call can
// copy out.
const uint32_t kSortedTracks = 5;
const uint32_t kTrackSampleMetres = 25;

// Folds every database error into -1, so callers cannot tell one failure from another.
int udp_Result(int edbsResult) { return edbsResult == EDBS_OK ? 0 : -1; }

uint32_t udp_Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Adds a history entry; an equal stored entry is replaced (moved to the front).
// Nothing already stored is lost when the add fails: while the list has room (or
// the equal entry is its oldest, which a full list drops by itself) the new entry
// goes in first and the old one is deleted after; a full list has to lose the old
// entry first, so it is put back when the add then fails.
int udp_AddHistory(int32_t list, const HistoryEntry* entry) {
    if (!entry) return -1;
    uint32_t found = 0, index = 0;
    if (EDBS_UserData_Find(list, entry, &found, &index) != EDBS_OK) return -1;
    if (!found) return udp_Result(EDBS_UserData_Add(list, entry, nullptr));

    HistoryEntry old;
    uint32_t count = 0;
    // A capacity of zero or less ends the replacement here, before the casts below would turn a
    // negative value into a huge unsigned one.
    int capacity = EDBS_UserData_Capacity(list);
    if (capacity <= 0 || EDBS_UserData_Get(list, index, &old) != EDBS_OK ||
        EDBS_UserData_GetCount(list, &count) != EDBS_OK)
        return -1;

    // The last index holds the oldest entry. With 10 of 10 places taken, an equal entry at index 9
    // is pushed out by the add itself; one at index 4 would survive and entry 9 would be lost
    // instead, so that case takes the delete-first path below.
    if (count < static_cast<uint32_t>(capacity) || index + 1 == count) {
        if (EDBS_UserData_Add(list, entry, nullptr) != EDBS_OK) return -1;
        if (count >= static_cast<uint32_t>(capacity)) return 0;   // the full list dropped the old entry
        // Newest first: the add moved the old entry one place back.
        HistoryEntry moved;
        // An entry found at index 2 stands at index 3 after the add. It is deleted only if it
        // still matches the copy taken earlier byte for byte, so a list that changed in between
        // does not lose some other entry.
        if (EDBS_UserData_Get(list, index + 1, &moved) != EDBS_OK || memcmp(&moved, &old, sizeof old) != 0 ||
            EDBS_UserData_Delete(list, index + 1) != EDBS_OK) {
            SF_ASSERT_FAIL();   // both copies stay
            return -1;
        }
        return 0;
    }

    if (EDBS_UserData_Delete(list, index) != EDBS_OK) return -1;
    if (EDBS_UserData_Add(list, entry, nullptr) == EDBS_OK) return 0;
    // The caller gets -1 even when the old entry goes back, because the new one was not stored.
    if (EDBS_UserData_Add(list, &old, nullptr) != EDBS_OK) SF_ASSERT_FAIL();
    return -1;
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------

int UDP_Initialize(void) { return 0; }

int UDP_Start(void) {
    // A failed registration shows up in the assertion alone: the start still answers 0.
    if (EDBS_RegisterChangeCallback(UDP_OnDataChanged, nullptr) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

int UDP_Stop(void) {
    // Keep these two arguments the same as those in UDP_Start.
    if (EDBS_UnregisterChangeCallback(UDP_OnDataChanged, nullptr) != EDBS_OK) SF_ASSERT_FAIL();
    return 0;
}

int UDP_Finalize(void) { return 0; }

int32_t UDP_OnDataChanged(void* /*data*/) {
    UIFW_fireModelEvent(ME_SF_USERDATA_CHANGED, 0, kModelEventValue);
    return 0;
}

// ---- Lists ----------------------------------------------------------------------------

int UDP_List_GetPage(int32_t list, uint32_t first, uint32_t count, uint32_t capacity, uint32_t* filled,
                     void* buffer) {
    // The caller's buffer holds a page: never ask for more.
    uint32_t n = udp_Min(udp_Min(count, capacity), EDBS_PAGE_MAX);
    // The reduced number is passed both as the count and as the buffer's capacity. A request for
    // 50 records with room for 20 asks for 20, or for EDBS_PAGE_MAX if that is smaller.
    return udp_Result(EDBS_UserData_GetPage(list, first, n, n, filled, buffer));
}

int UDP_List_Find(int32_t list, const void* record, uint32_t* found) {
    return udp_Result(EDBS_UserData_Find(list, record, found, nullptr));
}

int UDP_AddStartHistory(const HistoryEntry* entry) { return udp_AddHistory(EDBS_LIST_START_HIST, entry); }
int UDP_AddDestHistory(const HistoryEntry* entry) { return udp_AddHistory(EDBS_LIST_DEST_HIST, entry); }

// ---- One-line adapters ------------------------------------------------------------------

#define UDP_ADAPTER(name, params, call) \
    int name params { return udp_Result(call); }

// The adapters check nothing themselves: pointers, indexes and paths reach the database as the
// caller gave them.
UDP_ADAPTER(UDP_List_GetCount, (int32_t list, uint32_t* count), EDBS_UserData_GetCount(list, count))
UDP_ADAPTER(UDP_List_Get, (int32_t list, uint32_t index, void* record), EDBS_UserData_Get(list, index, record))
UDP_ADAPTER(UDP_List_Update, (int32_t list, uint32_t index, const void* record),
            EDBS_UserData_Update(list, index, record))
UDP_ADAPTER(UDP_List_Delete, (int32_t list, uint32_t index), EDBS_UserData_Delete(list, index))
UDP_ADAPTER(UDP_List_DeleteAll, (int32_t list), EDBS_UserData_DeleteAll(list))
UDP_ADAPTER(UDP_List_Add, (int32_t list, const void* record, EDBS_EntryId* id), EDBS_UserData_Add(list, record, id))
UDP_ADAPTER(UDP_List_Import, (int32_t list, const char* path), EDBS_UserData_Import(list, path))
UDP_ADAPTER(UDP_List_Export, (int32_t list, const char* path), EDBS_UserData_Export(list, path))
UDP_ADAPTER(UDP_List_Restore, (EDBS_RestoreFile* files, uint32_t count), EDBS_UserData_Restore(files, count))
UDP_ADAPTER(UDP_AddCourseHistory, (const RouteHistEntry* entry), EDBS_UserData_Add(EDBS_LIST_ROUTE_HIST, entry, nullptr))

UDP_ADAPTER(UDP_Home_Add, (const AddrBookEntry* entry), EDBS_Home_Add(entry))
UDP_ADAPTER(UDP_Home_Update, (const AddrBookEntry* entry), EDBS_Home_Update(entry))
UDP_ADAPTER(UDP_Home_Delete, (void), EDBS_Home_Delete())
UDP_ADAPTER(UDP_Home_Get, (AddrBookEntry* entry), EDBS_Home_Get(entry))
UDP_ADAPTER(UDP_Home_Has, (uint32_t* flag), EDBS_Home_Has(flag))
UDP_ADAPTER(UDP_QuickPoint_Set, (uint32_t index, const AddrBookEntry* entry), EDBS_QuickPoint_Set(index, entry))
UDP_ADAPTER(UDP_QuickPoint_Update, (uint32_t index, const AddrBookEntry* entry), EDBS_QuickPoint_Update(index, entry))
UDP_ADAPTER(UDP_QuickPoint_Delete, (uint32_t index), EDBS_QuickPoint_Delete(index))
UDP_ADAPTER(UDP_QuickPoint_DeleteAll, (void), EDBS_QuickPoint_DeleteAll())
UDP_ADAPTER(UDP_QuickPoint_Get, (uint32_t index, AddrBookEntry* entry), EDBS_QuickPoint_Get(index, entry))
UDP_ADAPTER(UDP_QuickPoint_GetCount, (uint32_t* count), EDBS_QuickPoint_GetCount(count))
UDP_ADAPTER(UDP_QuickPoint_Import, (const char* path), EDBS_QuickPoint_Import(path))
UDP_ADAPTER(UDP_QuickPoint_Export, (const char* path), EDBS_QuickPoint_Export(path))
UDP_ADAPTER(UDP_SavedPlace_Store, (const AddrBookEntry* entry), EDBS_SavedPlace_Store(entry))
UDP_ADAPTER(UDP_SavedPlace_Update, (uint32_t value), EDBS_SavedPlace_Update(value))
UDP_ADAPTER(UDP_SavedPlace_Clear, (void), EDBS_SavedPlace_Clear())
UDP_ADAPTER(UDP_SavedPlace_Get, (AddrBookEntry* entry), EDBS_SavedPlace_Get(entry))
UDP_ADAPTER(UDP_SavedPlace_Exists, (uint32_t* flag), EDBS_SavedPlace_Exists(flag))

UDP_ADAPTER(UDP_Track_StopRecording, (void), EDBS_Track_StopRecording())
UDP_ADAPTER(UDP_GetUserDataA, (int32_t value, int32_t kind), EDBS_GetUserDataA(value, kind))
UDP_ADAPTER(UDP_GetUserDataB, (int32_t* value, int32_t kind), EDBS_GetUserDataB(value, kind))
UDP_ADAPTER(UDP_LoadUIStatus, (void* block, uint32_t size), EDBS_LoadUIStatus(block, size))
UDP_ADAPTER(UDP_SaveUIStatus, (const void* block, uint32_t size), EDBS_SaveUIStatus(block, size))
UDP_ADAPTER(UDP_LoadSearchState, (void* block, uint32_t size), EDBS_LoadSearchState(block, size))
UDP_ADAPTER(UDP_SaveSearchState, (const void* block, uint32_t size), EDBS_SaveSearchState(block, size))

#undef UDP_ADAPTER

int32_t UDP_Track_IsRecording(void) { return EDBS_Track_IsRecording(); }
int32_t UDP_Track_IsFull(void) { return EDBS_Track_IsFull(); }
int32_t UDP_Track_QueryState(void) { return EDBS_Track_QueryState(); }

// ---- Tracks ------------------------------------------------------------------------------

void UDP_CopyTrackKey(TrackKey* out, const TrackKey* key) {
    // Clearing first gives padding and any bytes outside the three fields a fixed value, whatever
    // the caller's memory held. Since this happens before key is read, out and key must be
    // different objects.
    memset(out, 0, sizeof *out);
    out->value0 = key->value0;
    out->value4 = key->value4;
    memcpy(out->name, key->name, sizeof out->name);
}

namespace {

// The last position taken for the recording track; a new track takes its first at once.
struct TrackSampler {
    std::mutex m;
    // False until the current track has its first sample; last means nothing before that.
    bool have = false;
    VKL_MapPos last = {0, 0};
};

// The object is created on first use and not deleted, so no destructor takes the mutex away from a
// thread that still samples while the process ends.
TrackSampler& Sampler() {
    static TrackSampler* t = new TrackSampler;
    return *t;
}

}  // namespace

int UDP_Track_Add(const TrackKey* key) {
    if (!key) return -1;
    {
        // The inner block releases the mutex before the database call. The reset comes before the
        // add and stays in force if the add fails; the cost is one early sample.
        TrackSampler& t = Sampler();
        std::lock_guard<std::mutex> lock(t.m);
        t.have = false;
    }
    TrackKey copy;
    UDP_CopyTrackKey(&copy, key);
    return udp_Result(EDBS_Track_Add(&copy));
}

int UDP_Track_Append(const TrackKey* key) {
    if (!key) return -1;
    TrackKey copy;
    UDP_CopyTrackKey(&copy, key);
    return udp_Result(EDBS_Track_Append(&copy));
}

void UDP_Track_Sample(int32_t x, int32_t y) {
    TrackSampler& t = Sampler();
    std::lock_guard<std::mutex> lock(t.m);
    const VKL_MapPos now = {x, y};
    uint32_t metres = 0;
    // The distance runs from the last position taken, not from the last call: after a sample at 0
    // m, calls at 10 m and 24 m are dropped and one at 26 m is taken. A failed distance
    // calculation also drops the call and leaves the reference point alone.
    if (t.have && (VKL_Fenrik_Distance(&metres, &t.last, &now) != 0 || metres < kTrackSampleMetres)) return;
    // Without a recording track the next look is 25 m on as well.
    EDBS_Track_AddPoint(x, y);
    // Moves the reference point under the same lock as the add, so two threads cannot both take a
    // point for the same stretch.
    t.last = now;
    t.have = true;
}

int UDP_Track_Update(uint32_t index, const TrackKey* key) {
    if (!key) return -1;
    TrackKey copy;
    UDP_CopyTrackKey(&copy, key);
    return udp_Result(EDBS_Track_Update(index, &copy));
}

void UDP_TrackFromEngine(TrackRecord* out, const TrackRecord* engine, uint32_t position) {
    uint8_t reserved[sizeof out->reserved2];
    // The whole-record copy below would overwrite these bytes, so they are set aside first. That
    // means out must already hold meaningful reserved bytes on entry.
    memcpy(reserved, out->reserved2, sizeof reserved);
    memcpy(out, engine, sizeof *out);
    out->position = static_cast<uint8_t>(position);
    memcpy(out->reserved2, reserved, sizeof reserved);   // bytes 2 and 3 stay the caller's
}

int UDP_Track_Get(uint32_t index, TrackRecord* record) {
    if (!record) return -1;
    TrackRecord engine;
    memset(&engine, 0, sizeof engine);
    // Reads into a local record, so the caller's record stays untouched on failure.
    if (EDBS_UserData_Get(EDBS_LIST_TRACK, index, &engine) != EDBS_OK) return -1;
    UDP_TrackFromEngine(record, &engine, index);
    return 0;
}

namespace {

// b's field minus a's at the first difference, so that later times come first.
int udp_CompareTimes(const EDBS_Time& a, const EDBS_Time& b) {
    // The order of the fields, from year to second, makes the first difference decide. With 2023
    // in a and 2024 in b the result is 1, which sorts b first.
    const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (size_t i = 0; i < sizeof fa / sizeof fa[0]; ++i)
        if (fa[i] != fb[i]) return fb[i] - fa[i];
    return 0;
}

}  // namespace

int UDP_CompareTracks(const void* a, const void* b) {
    const TrackRecord* x = static_cast<const TrackRecord*>(a);
    const TrackRecord* y = static_cast<const TrackRecord*>(b);
    // The end time counts only when the start times are equal. All-zero times compare as the
    // earliest, which puts empty records at the end.
    int d = udp_CompareTimes(x->startTime, y->startTime);
    if (d == 0) d = udp_CompareTimes(x->endTime, y->endTime);
    if (d != 0) return d;
    // Symmetric, as the sort needs: the one being recorded goes first.
    return (y->flag == 1 ? 1 : 0) - (x->flag == 1 ? 1 : 0);
}

int UDP_Track_GetSorted(TrackRecord* records, int32_t n, int32_t value) {
    if (!records || n < 0) return -1;
    TrackRecord engine[kSortedTracks];
    TrackRecord sorted[kSortedTracks];
    // Slots that the read does not fill stay zero and sort behind real tracks. The caller gets no
    // count and has to recognise such records itself.
    memset(engine, 0, sizeof engine);
    memset(sorted, 0, sizeof sorted);
    if (EDBS_Track_ReadLatest(engine, static_cast<int32_t>(kSortedTracks), value) != EDBS_OK) return -1;
    // Positions are set before sorting, so each record keeps its place in the engine's answer
    // rather than its place in the sorted list.
    for (uint32_t i = 0; i < kSortedTracks; ++i) UDP_TrackFromEngine(&sorted[i], &engine[i], i);
    VKL_Fenrik_QSort(sorted, kSortedTracks, sizeof sorted[0], UDP_CompareTracks);
    // The cast holds because a negative n was refused above. With n of 0 the read still runs and
    // can fail, but nothing is copied.
    uint32_t copy = udp_Min(static_cast<uint32_t>(n), kSortedTracks);
    memcpy(records, sorted, sizeof sorted[0] * copy);
    return 0;
}
