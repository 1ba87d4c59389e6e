/*
 * Runs the engine requests of up to four search users and keeps their records in step with them. A
 * user is allocated, logs in and only then may search, sort or filter; BeginSearch admits one such
 * request at a time through the searching flag. Each request follows the same path: a frame is
 * filled, a handle is created and recorded with the user, and the engine then runs it at once or
 * starts it in the background. Answers are read back from the cache, and the detail and
 * point-information calls reuse the frame of the user's last request to ask for further lists. The
 * records are shared, so they are changed under the search lock, which has to be re-entrant
 * because SP_Logout calls SP_ResetUser while holding it.
 */
#include "Source/ISProxy/SearchProxy/UserManager.h"

#include "Source/ISProxy/SearchProxy/CacheManager.h"
#include "Source/Library/SF_Assert.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/edbs/EDBS.h"
#include "platform/wince/wince.h"

#include <algorithm>
#include <cstring>

namespace {

// The guided course for the search kinds that carry it (nearby detail 6, charging stations
// 29), "none" for the others. Read before the search lock is taken, so that the guidance
// store's lock is never taken inside it.
CourseID GuidedCourse(int32_t kind) {
    CourseID course = EDBA_INVALID_COURSEID;
    // A failed call may have touched the variable, so the "none" value is put back explicitly.
    if ((kind == 6 || kind == 29) && UGD_GetCourseID(&course) != 0) course = EDBA_INVALID_COURSEID;
    return course;
}

// Declared early because RunSearch needs it; the course comes in as an argument so that the
// conversion can run under the search lock without asking the guidance store.
void ConvertCondition(int32_t kind, const uint8_t* source, uint8_t* destination, CourseID course);

// Copied bytewise because the offsets point into plain byte buffers, which promise no 32-bit
// alignment.
void Put32(uint8_t* p, size_t offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }
uint32_t Get32(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}

// All 100 raw bytes go in first, so whatever the conversion leaves unwritten still holds the
// source text. Both buffers must have 100 bytes.
void CopyKeyword(const uint8_t* source, uint8_t* destination) {
    std::memcpy(destination, source, 100);
    IS_Search_ConvertKeyword(source, destination, 100, 0);
}

// -1 marks an empty request slot; 0 would count as a recorded handle.
void ClearRequests(SearchUserRecord* u) {
    for (int32_t& h : u->requests) h = -1;
}

// Serials are never given twice in a run, whoever logs in or out in between. The lock is held.
uint32_t g_lastSerial = 0;

// The counter is shared by all users and skips 0, which stands for "no request": after 0xFFFFFFFF
// comes 1. Clearing answered keeps the previous done event from being taken for the new request's.
void NewRequestSerial(SearchUserRecord* u) {
    if (++g_lastSerial == 0) g_lastSerial = 1;
    u->serial = g_lastSerial;
    u->answered = 0;
}

// The refusals of every search, sort and filter: logged out, or one already outstanding.
bool MaySearch(const SearchUserRecord* u) {
    if (u->loggedOut) {
        VKL_Fenrik_DebugPrintf("\n[Search]You can't be searching if you are not login\n");
        return false;
    }
    if (u->searching) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf("\n[Search]You can't be searching if you are searching\n");
        return false;
    }
    return true;
}

// Takes the lock and marks the user searching; null, with the lock given back, for an
// unknown user, a missing input or a refused search.
SearchUserRecord* BeginSearch(int32_t id, bool haveInput) {
    // On success the lock stays held, and the caller must release it on each way out. A caller
    // that fails afterwards must also clear searching, or the user is refused from then on.
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u || !haveInput || !MaySearch(u)) {
        SP_Unlock();
        return nullptr;
    }
    u->searching = 1;
    return u;
}

// Steps 2..12 of a search: checks, frame, request, run or start. The lock is held.
enum SearchFlavour { FLAVOUR_SEARCH, FLAVOUR_SYNC, FLAVOUR_CANDIDATES };

// Common path of the three search calls. The flavours differ in three points: only FLAVOUR_SEARCH
// resets the state and the pending update, only FLAVOUR_SYNC copies a 52-byte record out, and a
// plain search of kind 0 or 1 leaves notify as it was.
int RunSearch(SearchFlavour flavour, int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind,
              const void* condition, uint32_t option, int async, void* out52) {
    const CourseID course = GuidedCourse(kind);
    SearchUserRecord* u = BeginSearch(id, condition != nullptr);
    if (!u) return -1;
    // A new search drops the handles of earlier ones, which also frees all eight slots for it and
    // for the list requests that follow.
    ClearRequests(u);
    // Zeroed first, since the conversion writes only the fields its kind uses.
    SearchListFrame frame{};
    frame.kind = kind;
    frame.uiValue = uiValue;
    frame.listBits = SP_ListToBits(listKind);
    frame.option = option;
    ConvertCondition(kind, static_cast<const uint8_t*>(condition), frame.condition, course);
    // Kept with the user because later list, detail and point requests start from this frame.
    u->frame = frame;
    int32_t handle = -1;
    int rc = -1;
    // The handle is recorded before anything runs, so SP_FindRequestOwner can already name the
    // user while the request is being worked on.
    if (IS_Search_CreateRequest(&handle) == 0 && SP_RecordRequest(id, handle) == 0) {
        if (flavour != FLAVOUR_SEARCH || (kind != 0 && kind != 1)) u->notify = async ? 1 : 0;
        if (flavour == FLAVOUR_SEARCH) {
            // an update still posted for the last search (a window piece behind a page read)
            // belongs to a state this one has just replaced
            u->state = 0;
            u->updatePending = 0;
        }
        if (IS_Search_SetCondition(handle, &frame) == 0) {
            if (!async) {
                if (IS_Search_RunRequest(handle) == 0) {
                    rc = 0;
                    if (flavour == FLAVOUR_SYNC && out52) {
                        uint32_t copied = 0;
                        // Cleared beforehand, so a list shorter than 52 bytes leaves zeros behind
                        // its data; a failed copy turns the whole search into a failure.
                        std::memset(out52, 0, 52);
                        if (CM_CopyBytes(id, listKind, 52, &copied, out52) != 0) rc = -1;
                    }
                }
                u->searching = 0;
            } else {
                // The serial is set before the start, so the request has its number from its first
                // moment. Synchronous runs get none. On a successful start searching stays 1 after
                // the return, which blocks further requests until it is cleared.
                NewRequestSerial(u);
                if (IS_Search_StartRequest(handle) == 0) rc = 0;
            }
        }
    }
    if (rc != 0) u->searching = 0;
    SP_Unlock();
    return rc;
}

// One synchronous request with the given frame; the answers are in the cache when it returns.
int RunFrame(int32_t id, const SearchListFrame& frame, bool pointInfo) {
    int32_t handle = -1;
    if (IS_Search_CreateRequest(&handle) != 0) return -1;
    if (SP_RecordRequest(id, handle) != 0 || IS_Search_SetCondition(handle, &frame) != 0) return -1;
    // The begin and end calls enclose just the run, and the end call is made whether the run
    // succeeded or not; the failures above return before the begin.
    if (pointInfo) IS_Search_PointInfoBegin();
    int rc = IS_Search_RunRequest(handle);
    if (pointInfo) IS_Search_PointInfoEnd();
    return rc == 0 ? 0 : -1;
}

// Reads data record `index` (whole-list index) of a cached data list.
bool ReadDataRecord(int32_t id, int32_t listKind, uint32_t index, uint8_t* record) {
    int32_t slot = CM_FindSlot(id, listKind);
    if (slot < 0) return false;
    const SearchCacheSlot* s = SP_SlotAt(slot);
    if (!s->data || s->count == 0) return false;
    uint32_t pos = index;
    if (s->state == CM_SLOT_WINDOWED || s->state == CM_SLOT_STORED) {
        // a windowed list holds its records from the window start on
        uint32_t total = CM_GetTotal(id, listKind);
        // Turns the whole-list index into a position in the window, which may wrap past the end of
        // the list. With total 200 and window start 180, index 185 gives (200 - 180 + 185) % 200 =
        // 5, and index 5 gives 25. With a total of 0 the index is used as it is.
        pos = total ? (total - s->windowStart + index) % total : index;
    }
    // Also catches indexes outside the window: with start 180 and total 200, index 170 maps to
    // 190, beyond a window of 120 records.
    if (pos >= s->count) return false;
    std::memcpy(record, static_cast<const uint8_t*>(s->data) + static_cast<size_t>(pos) * SP_DATA_RECORD_SIZE,
                SP_DATA_RECORD_SIZE);
    return true;
}

// An empty list counts as a failure here, unlike in SP_GetListSync, because the callers expect one
// record.
int CopyList(int32_t id, int32_t list, uint32_t maxBytes, void* buffer) {
    uint32_t copied = 0;
    if (CM_CopyBytes(id, list, maxBytes, &copied, buffer) != 0 || copied == 0) return -1;
    return 0;
}

// One synchronous request for a list of its own (freed first) with the user's frame, then
// up to maxBytes of that list into the buffer.
int ListRequest(int32_t id, SearchListFrame frame, uint32_t listBits, int32_t list, bool pointInfo,
                uint32_t maxBytes, void* buffer) {
    frame.listBits = listBits;
    frame.option = 0;
    // Without this, a request that delivers nothing would let the copy below return the previous
    // answer.
    CM_FreeList(id, list);
    if (RunFrame(id, frame, pointInfo) != 0) return -1;
    return CopyList(id, list, maxBytes, buffer);
}

// Sets the first condition word to 1, so a caller whose condition starts with data of its own must
// use ListRequest directly, as SP_GetPointInfo does.
int PointInfoRequest(int32_t id, SearchListFrame frame, uint32_t maxBytes, void* buffer) {
    Put32(frame.condition, 0, 1);
    return ListRequest(id, frame, IS_SEARCH_BITS_POINTINFO, 38, true, maxBytes, buffer);
}

// A request about data record `index` of a list, the lock held: `body` gets the record and
// the user's frame with the record's kind; -1 without a buffer, the user or the record.
template <class Body>
int OnDataRecord(int32_t id, int32_t listKind, uint32_t index, void* buffer, Body body) {
    if (!buffer) return -1;
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    uint8_t record[SP_DATA_RECORD_SIZE];
    int rc = -1;
    // The record is copied to the stack, so body can still read it after its request has changed
    // the cache.
    if (u && ReadDataRecord(id, listKind, index, record)) {
        SearchListFrame frame = u->frame;
        frame.kind = static_cast<int32_t>(Get32(record, 392));
        rc = body(record, frame);
    }
    SP_Unlock();
    return rc;
}

}  // namespace

void SP_InitUsers(void) {
    // Zeroing alone is not enough: 0 is a valid user id, so the id, request and list fields are
    // set to -1. The user bits become 1, 2, 4 and 8.
    for (int32_t k = 0; k < SP_USER_COUNT; ++k) {
        SearchUserRecord* u = SP_UserAt(k);
        std::memset(u, 0, sizeof *u);
        u->id = -1;
        ClearRequests(u);
        u->userBit = 1u << k;
        u->loggedOut = 1;
        for (auto& pair : u->lists) pair[0] = pair[1] = -1;
    }
}

// Gives out the lowest free record, or -1 in *id when all four are taken. The new user is still
// logged out and needs SP_Login before a search is accepted.
int SP_AllocUser(int32_t* id) {
    if (!id) return -1;
    SP_Lock();
    *id = -1;
    for (int32_t k = 0; k < SP_USER_COUNT && *id < 0; ++k)
        if (SP_UserAt(k)->id == -1) {
            SP_UserAt(k)->id = k;
            *id = k;
        }
    SP_Unlock();
    return *id < 0 ? -1 : 0;
}

int SP_Login(int32_t id) {
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) {
        SP_Unlock();
        return SP_ERR_INVALID_USER;
    }
    u->loggedOut = 0;
    SP_Unlock();
    // One allocator serves all users: the first login creates it and later ones find it in place.
    if (!SP_GetAllocator()) SP_SetAllocator(VKL_New_Trans_Allocator_By_Name("MODULE_ID_SF_SEARCH", 1));
    return 0;
}

// Requests are cancelled before the reset frees the lists. The id stays allocated, so the same
// user can log in again without SP_AllocUser.
int SP_Logout(int32_t id) {
    if (!SP_ValidUser(id)) return SP_ERR_INVALID_USER;
    VKL_Fenrik_DebugPrintf("\n[Search] log out\n");
    SP_CancelAllRequests(id);
    SP_Lock();
    SP_ResetUser(id);
    SP_ValidUser(id)->loggedOut = 1;
    bool anyone = false;
    for (int32_t k = 0; k < SP_USER_COUNT; ++k)
        if (SP_ValidUser(k) && !SP_ValidUser(k)->loggedOut) anyone = true;
    SP_Unlock();
    // With users 0 and 1 logged in, logging out 0 keeps the allocator and logging out 1 deletes
    // it. Clearing the pointer lets the next login create a new one.
    if (!anyone && SP_GetAllocator()) {
        VKL_Delete_Trans_Allocator(SP_GetAllocator());
        SP_SetAllocator(nullptr);
    }
    return 0;
}

// Leaves the id, the login mark, the frame and the serials alone; only the running state, the
// recorded handles and the cached lists go.
int SP_ResetUser(int32_t id) {
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) {
        SP_Unlock();
        return SP_ERR_INVALID_USER;
    }
    u->searching = 0;
    u->state = 20;
    u->notify = 2;
    ClearRequests(u);
    for (auto& pair : u->lists)
        if (pair[0] != -1) CM_FreeList(id, pair[0]);
    SP_Unlock();
    return 0;
}

// Works on a copy of the handles so that the engine is called without the lock, and other threads
// can take it meanwhile. Since the lock is re-entrant, a caller already holding it would defeat
// this. The result is 0 when there was at least one handle and the last cancel did not return -1.
int SP_CancelAllRequests(int32_t id) {
    int32_t handles[SP_REQUEST_SLOTS];
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) {
        SP_Unlock();
        return -1;
    }
    std::memcpy(handles, u->requests, sizeof handles);
    SP_Unlock();
    int cancelled = 0, last = -1;
    for (int32_t h : handles)
        if (h != -1) {
            last = IS_Search_CancelRequest(h);
            ++cancelled;
        }
    SP_Lock();
    u->searching = 0;
    ClearRequests(u);
    SP_Unlock();
    return cancelled > 0 && last != -1 ? 0 : -1;
}

// Both outputs are optional. Equal non-zero values mean that the last done event belongs to the
// latest request; latest 8 with answered 0 means that 8 is still unanswered.
int SP_GetRequestSerials(int32_t id, uint32_t* latest, uint32_t* answered) {
    SP_Lock();
    const SearchUserRecord* u = SP_ValidUser(id);
    if (u) {
        if (latest) *latest = u->serial;
        if (answered) *answered = u->answered;
    }
    SP_Unlock();
    return u ? 0 : -1;
}

int SP_CancelRequest(int32_t id, uint32_t serial) {
    SP_Lock();
    const SearchUserRecord* u = SP_ValidUser(id);
    const bool valid = u != nullptr;
    const bool outstanding = valid && serial != 0 && u->searching && u->serial == serial;
    SP_Unlock();
    if (!valid) return -1;
    // Someone else's request, or an own one already answered: nothing to cancel.
    if (!outstanding) return 0;
    SP_CancelAllRequests(id);   // -1 only when the engine had nothing left to cancel
    SP_Lock();
    if (SearchUserRecord* user = SP_ValidUser(id)) {
        // The lock was free during the cancel, so a newer request may have begun; if the serial
        // has moved from 7 to 8, the pending update is left to request 8.
        if (user->serial == serial) user->updatePending = 0;   // no done event for it now
    }
    SP_Unlock();
    return 0;
}

// Takes no lock itself; callers hold it from here through the start of the request.
int SP_RecordRequest(int32_t id, int32_t handle) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return -1;
    for (int32_t& h : u->requests)
        if (h == -1) {
            h = handle;
            return 0;
        }
    return -1;
}

int32_t SP_FindRequestOwner(int32_t handle) {
    for (int32_t k = 0; k < SP_USER_COUNT; ++k) {
        SearchUserRecord* u = SP_UserAt(k);
        // Empty slots hold -1, so without the second test a search for -1 would name the first
        // user with a free slot.
        for (int32_t h : u->requests)
            if (h == handle && handle != -1) return k;
    }
    return -1;
}

void SP_ForgetRequest(int32_t id, int32_t handle) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return;
    for (int32_t& h : u->requests)
        if (h == handle) h = -1;
}

// A kind outside 0..41 gives no bits at all after the assert, so the frame then asks for no list.
uint32_t SP_ListToBits(int32_t listKind) {
    if (listKind < 0 || listKind > SP_LIST_KIND_MAX) {
        SF_ASSERT_FAIL();
        return 0;
    }
    return IS_Search_ListToBits(listKind);
}

// The assert only reports; the engine's number is returned even when it lies outside 1..41, so
// callers must be ready for it.
int32_t SP_BitsToList(uint32_t bits) {
    int32_t list = IS_Search_BitsToList(bits);
    if (list < 1 || list > SP_LIST_KIND_MAX) SF_ASSERT_FAIL();
    return list;
}

// Writes only the fields of the given kind. The destination should be cleared beforehand, as
// RunSearch does, if the rest has to be zero.
void SP_ConvertCondition(int32_t kind, const uint8_t* source, uint8_t* destination) {
    ConvertCondition(kind, source, destination, GuidedCourse(kind));
}

namespace {

void ConvertCondition(int32_t kind, const uint8_t* s, uint8_t* d, CourseID course) {
    if (!s || !d) {
        SF_ASSERT_FAIL();
        return;
    }
    // Most kinds keep each field at the same offset in source and destination, so one offset
    // serves both sides.
    auto copy = [&](size_t offset, size_t size) { std::memcpy(d + offset, s + offset, size); };
    switch (kind) {
    case 0: case 1: case 18: copy(0, 12); break;
    case 2: copy(0, 28); break;
    case 3: copy(0, 8); break;
    case 4: copy(0, 108); break;
    case 5: copy(0, 136); break;
    case 6: {
        // At most ten 16-bit entries fit between offsets 4 and 24. A count of 14 is cut to 10,
        // which copies 20 bytes and ends just before the field at 24. With a count of 0 the 16
        // bytes from 24 on are not copied either.
        uint32_t n = std::min<uint32_t>(Get32(s, 0), 10);
        Put32(d, 0, n);
        std::memcpy(d + 4, s + 4, n * 2);
        if (n > 0) copy(24, 16);
        Put32(d, 40, static_cast<uint32_t>(course));
        break;
    }
    case 7: copy(0, 44); break;
    case 10: case 17: case 24: copy(100, 4); CopyKeyword(s, d); break;
    case 11: copy(0, 8); break;
    case 12: case 13: case 25: copy(8, 4); copy(14, 100); break;
    case 14:
        // The source of this kind is just three words, at 0, 4 and 8, which move to 100, 104 and
        // 132; the 100 keyword bytes have no source and are cleared.
        std::memset(d, 0, 100);
        Put32(d, 100, Get32(s, 0));
        Put32(d, 104, Get32(s, 4));
        Put32(d, 132, Get32(s, 8));
        Put32(d, 108, 0);
        d[112] = d[113] = 0xFF;
        break;
    case 15:
        copy(100, 12);
        copy(132, 4);
        copy(112, 20);
        CopyKeyword(s, d);
        break;
    case 19: copy(100, 4); copy(132, 4); copy(116, 4); copy(120, 4); CopyKeyword(s, d); break;
    case 20: copy(8, 4); copy(132, 4); copy(114, 8); copy(14, 100); break;
    case 21: copy(0, 4); break;
    case 22: CopyKeyword(s, d); break;
    case 23: copy(14, 100); break;
    case 29:
        // The course is not taken from the caller's condition but put in at 128, directly behind
        // the last copied field, 124 to 127.
        Put32(d, 128, static_cast<uint32_t>(course));
        copy(124, 4); copy(100, 4); copy(104, 4); copy(108, 4); copy(112, 2); copy(116, 4); copy(120, 4);
        break;
    default: break;   // 8, 9, 16, 26, 27, 28 and anything above 29: nothing
    }
}

}  // namespace

int SP_Search(int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind, const void* condition, uint32_t option,
              int async) {
    // Waits before the lock is taken, so other users are not held up. The check is on the time
    // already waited: sleeps happen at 0, 20 and so on up to 2000, which makes 101 sleeps, about
    // 2020 ms, before giving up.
    for (uint32_t waited = 0; IS_Search_HasFreeTasks(2) != 1; waited += SP_READY_STEP_MS) {
        if (waited > SP_READY_WAIT_MS) return -1;
        Sleep(SP_READY_STEP_MS);
    }
    return RunSearch(FLAVOUR_SEARCH, id, uiValue, listKind, kind, condition, option, async, nullptr);
}

int SP_SearchSync(int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind, const void* condition, uint32_t option,
                  int async, void* out52) {
    return RunSearch(FLAVOUR_SYNC, id, uiValue, listKind, kind, condition, option, async, out52);
}

int SP_SearchCandidates(int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind, const void* condition,
                        uint32_t option, int async) {
    return RunSearch(FLAVOUR_CANDIDATES, id, uiValue, listKind, kind, condition, option, async, nullptr);
}

namespace {

// Sort and filter: a fresh frame, state, and the records of the source list handed over.
int RunOnList(int32_t id, const SearchListFrame& frame, uint32_t state, int32_t sourceList, int async) {
    SearchUserRecord* u = BeginSearch(id, true);
    if (!u) return -1;
    u->frame = frame;
    int rc = -1;
    int32_t handle = -1;
    int32_t slot = CM_FindSlot(id, sourceList);
    if (slot >= 0 && IS_Search_CreateRequest(&handle) == 0 && SP_RecordRequest(id, handle) == 0) {
        u->notify = async ? 1 : 0;
        u->state = state;
        u->updatePending = 0;   // as for a search: the state it was posted for is gone
        const SearchCacheSlot* s = SP_SlotAt(slot);
        // The engine gets the slot's own data pointer, not a copy made here; the lock held around
        // it keeps the slot unchanged while the list is handed over.
        IS_SearchIndexList list{static_cast<uint32_t>(sourceList), s->data, s->byteSize, s->count, s->value1, s->value2, 0};
        if (IS_Search_SetCondition(handle, &frame) == 0 && IS_Search_SetIndexList(handle, &list) == 0) {
            if (!async) {
                rc = IS_Search_RunRequest(handle) == 0 ? 0 : -1;
                u->searching = 0;
            } else {
                NewRequestSerial(u);
                rc = IS_Search_StartRequest(handle) == 0 ? 0 : -1;
            }
        }
    }
    if (rc != 0) u->searching = 0;
    SP_Unlock();
    return rc;
}

}  // namespace

int SP_Sort(int32_t id, uint32_t uiValue, int32_t resultList, int32_t sourceList, int32_t kind,
            const uint32_t sortCondition[3], int async) {
    // Tries just once and fails immediately when tasks are short, where SP_Search and SP_Filter
    // wait.
    if (IS_Search_HasFreeTasks(2) != 1) {
        VKL_Fenrik_DebugPrintf("[Search] SP_Sort, there are not enough work tasks.\n");
        return -1;
    }
    if (!sortCondition) return -1;
    SearchListFrame frame{};
    frame.kind = kind;
    frame.uiValue = uiValue;
    frame.listBits = SP_ListToBits(resultList);
    std::memcpy(frame.condition, sortCondition, 12);
    return RunOnList(id, frame, 5, sourceList, async);
}

int SP_Filter(int32_t id, uint32_t uiValue, int32_t resultList, int32_t kind, const void* filterCondition,
              uint32_t option, int async) {
    // The 101st unsuccessful attempt gives up, after about the same two seconds as SP_Search.
    for (int attempts = 0; IS_Search_HasFreeTasks(2) != 1;) {
        Sleep(SP_READY_STEP_MS);
        VKL_Fenrik_DebugPrintf("[Search] SP_Filter, there are not enough work tasks.\n");
        if (++attempts > 100) return -1;
    }
    if (!filterCondition) return -1;
    SearchListFrame frame{};
    frame.kind = kind;
    frame.uiValue = uiValue;
    frame.listBits = SP_ListToBits(resultList);
    frame.option = option;
    // The caller must supply a full 204 bytes. The first 100 are then written again by the keyword
    // conversion, which reads from the caller's buffer.
    std::memcpy(frame.condition, filterCondition, 204);
    IS_Search_ConvertKeyword(filterCondition, frame.condition, 100, 0);
    // The interface filters nearby results (kind 5) and charging stations (29); other kinds
    // filter the main index list.
    return RunOnList(id, frame, 7, kind == 5 ? 30 : 1, async);
}

int SP_GetListSync(int32_t id, int32_t listKind, uint32_t recordSize, uint32_t maxCount, uint32_t* count,
                   void* buffer) {
    if (!buffer || !count || recordSize == 0) return -1;
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    int rc = -1;
    if (u) {
        rc = 0;
        if (!CM_HasList(id, listKind)) {
            SearchListFrame frame = u->frame;
            // Adds the missing list to those of the last request instead of replacing them. The
            // change is made on a copy, so the user's own frame stays as it was.
            frame.listBits |= SP_ListToBits(listKind);
            rc = RunFrame(id, frame, false);
        }
        uint32_t copied = 0;
        *count = 0;
        // Only whole records are counted: 120 copied bytes at a record size of 56 give 2. The byte
        // limit is a 32-bit product, so recordSize times maxCount has to fit into 32 bits.
        if (rc == 0 && CM_CopyBytes(id, listKind, recordSize * maxCount, &copied, buffer) == 0)
            *count = copied / recordSize;
        else if (rc == 0 && CM_FindSlot(id, listKind) >= 0)
            rc = 0;   // an empty list: nothing to copy
        else
            rc = -1;
    }
    SP_Unlock();
    return rc;
}

// The word at 380 of the data record becomes the first condition word of the detail request, and
// list 37 receives the answer.
int SP_GetItemDetail(int32_t id, int32_t listKind, uint32_t index, void* buffer) {
    return OnDataRecord(id, listKind, index, buffer, [&](const uint8_t* record, SearchListFrame& frame) {
        Put32(frame.condition, 0, Get32(record, 380));
        return ListRequest(id, frame, IS_SEARCH_BITS_DETAIL, 37, false, IS_SEARCH_DETAIL_SIZE, buffer);
    });
}

// Uses two words of the record, 376 and 380, where SP_GetPointInfoByCode has only the code for
// condition offset 44. The buffer must hold 384 bytes.
int SP_GetRecordPointInfo(int32_t id, int32_t listKind, uint32_t index, void* buffer) {
    return OnDataRecord(id, listKind, index, buffer, [&](const uint8_t* record, SearchListFrame& frame) {
        Put32(frame.condition, 4, Get32(record, 376));
        Put32(frame.condition, 44, Get32(record, 380));
        return PointInfoRequest(id, frame, 384, buffer);
    });
}

int SP_GetPointInfoByCode(int32_t id, uint32_t code, void* buffer) {
    if (!buffer) return -1;
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    int rc = -1;
    if (u) {
        // Starts from the user's last frame, so its kind and the remaining condition bytes still
        // take part in this request.
        SearchListFrame frame = u->frame;
        Put32(frame.condition, 44, code);
        rc = PointInfoRequest(id, frame, 384, buffer);
    }
    SP_Unlock();
    return rc;
}

int SP_GetPointInfo(int32_t id, const void* point20, void* buffer) {
    if (!buffer || !point20) return -1;
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    int rc = -1;
    if (u) {
        SearchListFrame frame = u->frame;
        // The 20 bytes from the caller replace the start of the condition, so the kind is set to
        // match instead of being taken from the last search.
        frame.kind = 11;
        std::memcpy(frame.condition, point20, 20);
        rc = ListRequest(id, frame, IS_SEARCH_BITS_POINTINFO, 38, true, IS_SEARCH_POINTINFO_SIZE, buffer);
    }
    SP_Unlock();
    return rc;
}

int SP_GetClassInfo32(uint32_t code, void* out104) {
    if (!out104) return -1;
    // Read into a local record first, so the caller's buffer is untouched on failure. The engine's
    // result code is passed on as it is.
    uint8_t record[104];
    int rc = IS_Search_GetClassInfo32(code, record);
    if (rc == 0) std::memcpy(out104, record, sizeof record);
    return rc;
}

namespace {
// Picks one 32-bit word out of the 168-byte class record. With a non-null pointer the value is set
// in either case: an unknown code gives the fallback, 20000 for offset 8 and 150 for offset 4.
int ClassWord(uint16_t code16, uint32_t* value, size_t offset, uint32_t fallback) {
    uint8_t record[168];
    if (!value) return -1;
    if (IS_Search_GetClassInfo16(code16, record) == 0) {
        *value = Get32(record, offset);
    } else {
        *value = fallback;
        VKL_Fenrik_DebugPrintf("[Search] Get class info by code error\n");
        SF_ASSERT_FAIL();
    }
    return -1;   // callers use only the value
}
}  // namespace

int SP_GetClassWord8(uint16_t code16, uint32_t* value) { return ClassWord(code16, value, 8, 20000); }
int SP_GetClassWord4(uint16_t code16, uint32_t* value) { return ClassWord(code16, value, 4, 150); }

// Any non-zero result of the data preparation is reported as -1, after an assert.
int SP_PrepareClassMenu(uint32_t code) {
    if (EDBS_PrepareClassData(static_cast<int32_t>(code)) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}
