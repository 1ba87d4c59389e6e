/*
 * Takes results from the search engine, caches them, and steps each user's search through numbered
 * states until a done event is fired. SP_PutResult finds the owner of a request, stores the list
 * and, for a notifying user, sets the next state and posts an update. SP_ResultUpdate later reads
 * that state and either requests the next list or fires the event. Index lists also produce group
 * and class lists, which are cached before the update is posted. Both paths work on the same user
 * records and cache slots, so both hold the lock throughout.
 */
#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"

#include "Source/ISProxy/SearchProxy/CacheManager.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_ProxyThread.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

VKL_FenrikLock g_lock = nullptr;
VKL_FenrikEvent g_event = nullptr;
VKL_Allocator g_allocator = nullptr;
SearchUserRecord g_users[SP_USER_COUNT];
SearchCacheSlot g_slots[SP_CACHE_SLOTS];

// Results for these lists take the PutDataList path; PutNotified handles the rest itself, mainly
// index lists.
bool IsDataList(int32_t list) {
    return list == 13 || (list >= 17 && list <= 22) || list == 31 || list == 33 || list == 39 || list == 41;
}

// Distinct nonzero codes of the index records, sorted (work buffer grown by 10).
template <typename T>
T* CollectCodes(const IS_SearchResult* d, size_t offset, uint32_t* n, int (*compare)(const void*, const void*)) {
    // The caller owns the returned block and releases it with SP_Free. Null means an allocation
    // failed, while records without a nonzero code still give a block, with *n at 0.
    uint32_t room = 30;
    *n = 0;
    T* codes = static_cast<T*>(SP_Alloc(room * sizeof(T)));
    if (!codes) return nullptr;
    const uint8_t* recs = static_cast<const uint8_t*>(d->data);
    for (uint32_t k = 0; k < d->count; ++k) {
        T code;
        // Copied bytewise because the field at this offset need not be aligned for T.
        std::memcpy(&code, recs + static_cast<size_t>(k) * SP_INDEX_RECORD_SIZE + offset, sizeof code);
        // neighbouring records mostly share their code: the last one found is checked first
        if (code == 0 || (*n && codes[*n - 1] == code) || std::find(codes, codes + *n, code) != codes + *n) continue;
        if (*n == room) {
            T* grown = static_cast<T*>(SP_Realloc(codes, room * sizeof(T), (room + 10) * sizeof(T)));
            // SP_Realloc leaves the old block alone when it fails, so it has to be released here.
            if (!grown) {
                SP_Free(codes);
                return nullptr;
            }
            codes = grown;
            room += 10;
        }
        codes[(*n)++] = code;
    }
    // The class list builders compare a masked code only with the one before it, so they need this
    // order to drop duplicates.
    if (*n > 1) VKL_Fenrik_QSort(codes, *n, sizeof(T), compare);
    return codes;
}

// Wraps an array built here in a result descriptor: 30 entries of 12 bytes give a byte size of
// 360. A count of 0 with null data is a legal call and records an empty list.
int StoreRecords(int32_t id, int32_t list, void* data, uint32_t count, uint32_t size) {
    IS_SearchResult r{data, count * size, count, 0, 0, 0, 0};
    return SP_StoreList(id, list, CM_SLOT_COMPLETE, &r);
}

// Data-list step of a notifying user.
int PutDataList(int32_t id, SearchUserRecord* u, int32_t list, const IS_SearchResult* d) {
    switch (u->state) {
    case 1: case 11:
        if (SP_StoreDataList(id, list, d) != 0) return -1;
        u->state = 2;
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of index list\n");
        break;
    case 5: case 10:
        if (SP_StoreDataList(id, list, d) != 0) return -1;
        u->state = 6;
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of sort list kind %d cnt %d\n", d->sortKind, d->count);
        break;
    case 7:
        if (SP_StoreDataList(id, list, d) != 0) return -1;
        u->state = 8;
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of filter list\n");
        break;
    case 15:
        if (SP_StoreDataList(id, list, d) != 0) return -1;
        u->state = 16;
        break;
    // Here a window already exists and the result is one piece of it. The frame saved with the
    // request says where the window starts and how the piece is joined.
    case 3: case 4: {
        uint32_t ws, first, count, mode;
        if (SP_GetListReqFrm(id, list, &ws, &first, &count, &mode) != 0) return -1;
        if (SP_MergeIntoWindow(id, list, d, mode) != 0) return -1;
        CM_SetWindowStart(id, list, ws);
        u->state = 4;
        if (list != 13) return 0;
        uint32_t w = 0, n = 0, total = CM_GetTotal(id, list);
        CM_GetWindow(id, list, &w, &n);
        // Asks for another piece while both the window and the list have records left. A window
        // starting at 40 with 60 of 300 records continues at 100, and the piece is the smallest of
        // the window's free room, the 200 remaining records and SP_FIRST_PIECE.
        if (n < SP_WINDOW_RECORDS && n < total && w + n < total) {
            uint32_t more = std::min<uint32_t>({SP_WINDOW_RECORDS - n, total - (w + n), SP_FIRST_PIECE});
            // State 3 makes the next UpdateUser read the frame saved below and fetch that range.
            u->state = 3;
            SP_SetListReqFrm(id, list, ws, w + n, more, CM_MODE_APPEND);
            break;
        }
        return 0;   // the window is full: nothing more to do
    }
    case 0:
        if (list != 41 && list != 21 && list != 39) SF_ASSERT_FAIL();
        // From state 0 the list goes straight to 2, so the next update fires the search done event
        // without fetching a page.
        if (SP_StoreList(id, list, CM_SLOT_COMPLETE, d) != 0) return -1;
        u->state = 2;
        break;
    default:
        SF_ASSERT_FAIL();
        return -1;
    }
    SP_PostUpdate(u);
    return 0;
}

// An index list leaves the state that tells UpdateUser which data list to fetch. An empty index
// has no page to fetch and goes directly to the done state: list 1 leaves state 1 with records,
// but 2 without.
int PutNotified(int32_t id, SearchUserRecord* u, int32_t list, const IS_SearchResult* d) {
    if (IsDataList(list)) return PutDataList(id, u, list, d);
    switch (list) {
    case 1:
        if (SP_StoreList(id, 1, CM_SLOT_COMPLETE, d) != 0) return -1;
        if (d->count > 0) {
            u->state = 1;
            // The derived lists are built before the update is posted; if one fails, the return
            // skips the post and the search does not advance.
            if (SP_PutGroupList(id, 0, d) != 0 || SP_PutClassCodeLists(id, d) != 0 || SP_PutClassLists(id, d) != 0)
                return -1;
        } else {
            u->state = 2;
        }
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of index\n");
        break;
    case 4: case 5: case 6: case 7:
        if (SP_StoreList(id, list, CM_SLOT_COMPLETE, d) != 0) return -1;
        if (d->count > 0) {
            if (SP_PutGroupList(id, 0, d) != 0) return -1;
            u->state = 11;
        } else {
            u->state = 2;
        }
        break;
    case 9: case 36: {
        // A sorted index is stored under the number of the list it reorders, 9 as 1 and 36 as 10,
        // so later reads of those lists see the new order.
        int32_t target = list == 9 ? 1 : 10;
        if (d->count == 0) SF_ASSERT_FAIL();
        if (SP_StoreList(id, target, CM_SLOT_COMPLETE, d) != 0) return -1;
        u->state = list == 9 ? 5 : 10;
        if (SP_PutGroupList(id, list == 36, d) != 0) return -1;
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of sort index\n");
        break;
    }
    case 10:
        if (SP_StoreList(id, 10, CM_SLOT_COMPLETE, d) != 0) return -1;
        if (d->count > 0) {
            u->state = 7;
            if (SP_PutGroupList(id, 1, d) != 0) return -1;
        } else {
            u->state = 8;
        }
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of filter index\n");
        break;
    case 32:
        if (SP_StoreList(id, 32, CM_SLOT_COMPLETE, d) != 0) return -1;
        u->state = d->count > 0 ? 15 : 16;
        break;
    case 30:
        if (SP_StoreList(id, 30, CM_SLOT_COMPLETE, d) != 0) return -1;
        u->state = d->count > 0 ? 12 : 2;
        VKL_Fenrik_DebugPrintf("########[Search] Send Event of arnd index\n");
        break;
    case 2: case 3: {
        if (SP_StoreList(id, list, CM_SLOT_COMPLETE, d) != 0) return -1;
        // Lists 2 and 3 are two halves of one index and may arrive in either order. The first is
        // only stored and parks the user in state 19; the second finds 19 and starts the merge.
        if (u->state == 0) {
            u->state = 19;
            return 0;
        }
        if (u->state != 19) return 0;
        uint32_t count = 0;
        if (CM_MergePartialLists(id, &count) != 0) return -1;
        if (count > 0) {
            const SearchCacheSlot* s = SP_SlotAt(CM_FindSlot(id, 1));
            // The descriptor borrows the slot's data instead of owning it, so list 1 must stay in
            // place until the derived lists are built.
            IS_SearchResult merged{s->data, s->byteSize, s->count, s->value1, s->value2, 1, s->value3};
            if (SP_PutGroupList(id, 0, &merged) != 0 || SP_PutClassCodeLists(id, &merged) != 0 ||
                SP_PutClassLists(id, &merged) != 0)
                return -1;
            u->state = 1;
        } else {
            u->state = 2;
        }
        break;
    }
    case 23: case 37: case 38:
        // These lists are stored on the side: the state stays as it was and no update is posted.
        return SP_StoreList(id, list, CM_SLOT_COMPLETE, d);
    default:
        SF_ASSERT_FAIL();
        return -1;
    }
    SP_PostUpdate(u);
    return 0;
}

// One user's step of the proxy thread's result update.
int UpdateUser(int32_t id) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u || !u->updatePending) return 0;   // nothing was posted for this user
    // Cleared before the step so that one post gives one step. Done states are not left after
    // their event, and without this the event would fire again on the next update.
    u->updatePending = 0;
    if (u->loggedOut) {
        VKL_Fenrik_DebugPrintf("[Search] SP_ResultUpdate: The user has logged out.\n");
        return 0;
    }
    switch (u->state) {
    case 1: case 5: return SP_FetchFirstPage(id, 13);
    // The search is marked finished and its serial answered before the event goes out, so a
    // handler that looks at the record finds it complete.
    case 2: case 6: case 8: case 16: {
        static const struct { uint32_t state, event; const char* text; } kDone[] = {
            {2, ME_SF_SEARCH_DONE, "########[Search] ME_SF_SEARCH_DONE\n\n"},
            {6, ME_SF_SORT_DONE, "########[Search] ME_SF_SORT_DONE\n\n"},
            {8, ME_SF_FILTER_DONE, "########[Search] ME_SF_FILTER_DONE\n\n"},
            {16, ME_SF_PICKUP_SEARCH_DONE, "########[Search] ME_SF_PICKUP_SEARCH_DONE\n\n"},
        };
        for (const auto& d : kDone)
            if (d.state == u->state) {
                VKL_Fenrik_DebugPrintf("%s", d.text);
                u->searching = 0;
                u->answered = u->serial;
                SP_FireModelEvent(d.event);
            }
        return 0;
    }
    // Continues a window that PutDataList found only partly filled, using the range it saved.
    case 3: {
        uint32_t ws, first, count, mode;
        if (SP_GetListReqFrm(id, 13, &ws, &first, &count, &mode) != 0) return -1;
        return SP_FetchListRange(id, 13, first, count, 1);
    }
    case 7: case 10: return SP_FetchFirstPage(id, 22);
    case 11: {
        // Index lists 4 to 7 have their data in lists 17 to 20, so index 5 fetches list 18.
        int32_t index = SP_BitsToList(u->frame.listBits);
        if (index >= 4 && index <= 7) SP_FetchFirstPage(id, 13 + index);
        return 0;
    }
    case 12:
        // Set before the fetch because PutDataList has no case for 12; as state 1, the arriving
        // list 31 moves on to 2.
        u->state = 1;
        return SP_FetchFirstPage(id, 31);
    case 15: return SP_FetchFirstPage(id, 33);
    case 0: SF_ASSERT_FAIL(); return 0;
    default: return 0;
    }
}

}  // namespace

// An existing lock and event are kept on a repeated call, but users and slots are reset each time.
// The lock must be created first, since SP_Lock does nothing without one. All user records share
// the single event.
int SP_InitModuleState(void) {
    if (!g_lock && VKL_Fenrik_Lock_Create(&g_lock, "SP_USRMNG_SEM") != 0) return -1;
    if (!g_event && VKL_Fenrik_Event_Create(&g_event, "SP_USR_EVNT") != 0) return -1;
    SP_Lock();
    SP_InitUsers();
    for (SearchUserRecord& u : g_users) u.event = g_event;
    for (SearchCacheSlot& s : g_slots) {
        std::memset(&s, 0, sizeof s);
        s.reqMode = CM_MODE_REPLACE;
        s.state = CM_SLOT_FREE;
    }
    SP_Unlock();
    SP_Lock();
    int rc = CM_Init();
    SP_Unlock();
    return rc;
}

// The cache is emptied while the allocator still exists, because SP_Free does nothing once it is
// null. Clearing the handles lets SP_InitModuleState create them again.
void SP_FreeModuleState(void) {
    SP_Lock();
    CM_FreeAll();
    SP_Unlock();
    if (g_lock) VKL_Fenrik_Lock_Destroy(g_lock);
    if (g_event) VKL_Fenrik_Event_Destroy(g_event);
    g_lock = nullptr;
    g_event = nullptr;
    if (g_allocator) VKL_Delete_Trans_Allocator(g_allocator);
    g_allocator = nullptr;
}

void SP_Lock(void) {
    if (g_lock) VKL_Fenrik_Lock_Acquire(g_lock);
}

void SP_Unlock(void) {
    if (g_lock) VKL_Fenrik_Lock_Release(g_lock);
}

SearchUserRecord* SP_UserAt(int32_t index) {
    return index >= 0 && index < SP_USER_COUNT ? &g_users[index] : nullptr;
}

// A record counts as valid only while its stored id equals its own index; an index out of range
// also gives null.
SearchUserRecord* SP_ValidUser(int32_t id) {
    SearchUserRecord* u = SP_UserAt(id);
    return u && u->id == id ? u : nullptr;
}

SearchCacheSlot* SP_SlotAt(int32_t index) { return index >= 0 && index < SP_CACHE_SLOTS ? &g_slots[index] : nullptr; }

VKL_Allocator SP_GetAllocator(void) { return g_allocator; }
void SP_SetAllocator(VKL_Allocator allocator) { g_allocator = allocator; }

// Null covers both a missing allocator and a failed allocation, so callers need just one check.
void* SP_Alloc(size_t size) { return g_allocator ? VKL_Trans_Malloc(g_allocator, size) : nullptr; }

void SP_Free(void* block) {
    if (block && g_allocator) VKL_Trans_Free(g_allocator, block);
}

void SP_FireModelEvent(uint32_t id) { UIFW_fireModelEvent(id, 0, 0); }

// UpdateUser ignores users without the flag, so it is set before the proxy thread is asked to run.
// Several posts before the next update merge into one step.
void SP_PostUpdate(SearchUserRecord* user) {
    user->updatePending = 1;
    SF_PT_PostRequest(10);
}

// On success the old block is gone and only the returned pointer may be used; on failure the
// caller still owns the old one. Only oldSize bytes are carried over, and shrinking is refused.
void* SP_Realloc(void* buffer, uint32_t oldSize, uint32_t newSize) {
    if (!buffer || oldSize > newSize) {
        SF_ASSERT_FAIL();
        return nullptr;
    }
    void* grown = SP_Alloc(newSize);
    if (!grown) {
        SF_ASSERT_FAIL();
        return nullptr;
    }
    std::memcpy(grown, buffer, oldSize);
    SP_Free(buffer);
    return grown;
}

// The engine calls this through the callback registered in SP_Start. A request without an owner,
// an invalid record or a logged-out user returns -1 and stores nothing.
int SP_PutResult(int32_t request, int32_t listKind, const IS_SearchResult* d) {
    if (!d) return -1;
    VKL_Fenrik_DebugPrintf("\n#########[Search] Start Put Result: rsltKind %d Cnt %d, sortkind %d\n", listKind, d->count,
                           d->sortKind);
    SP_Lock();
    int rc = -1;
    int32_t id = SP_FindRequestOwner(request);
    SearchUserRecord* u = SP_ValidUser(id);
    if (id < 0) {
        VKL_Fenrik_DebugPrintf("\n############[Search] SP_PutResult: don't get a valid user ID. \n");
        if (SP_UserAt(0)->loggedOut)
            VKL_Fenrik_DebugPrintf("############[Search] SP_PutResult: The user has logged out. \n\n");
    } else if (!u) {
    } else if (u->loggedOut) {
        VKL_Fenrik_DebugPrintf("[Search] SP_PutResult: The user has logged out.\n");
    } else {
        // A user without notification has no state to advance, so results are only cached. A
        // further piece of list 13 is merged by its saved request frame, while a first one is
        // stored as a new list.
        if (!u->notify) {
            if (listKind == 13 && CM_HasList(id, 13)) {
                uint32_t ws, first, count, mode;
                rc = SP_GetListReqFrm(id, 13, &ws, &first, &count, &mode);
                if (rc == 0) rc = SP_MergeIntoWindow(id, 13, d, mode);
            } else {
                rc = SP_StoreList(id, listKind, CM_SLOT_STORED, d);
            }
        } else {
            rc = PutNotified(id, u, listKind, d);
        }
        // The request stays tied to the user when storing failed.
        if (rc == 0) SP_ForgetRequest(id, request);
    }
    SP_Unlock();
    VKL_Fenrik_DebugPrintf("#########[Search] End Put Result\n\n");
    return rc;
}

int SP_ResultUpdate(void) {
    // Every logged-in user's searches advance here, not only the first user's.
    SP_Lock();
    int rc = 0;
    for (int32_t id = 0; id < SP_USER_COUNT; ++id) {
        int r = UpdateUser(id);
        // One user's failure does not stop the others; the last nonzero code is returned, so 0,
        // -1, 0 gives -1.
        if (r != 0) rc = r;
    }
    SP_Unlock();
    return rc;
}

// A list that fits the window is fetched whole. A longer list 13 starts with a smaller piece,
// which the append steps of states 3 and 4 can extend, and other lists ask for a full window at
// once.
int SP_FetchFirstPage(int32_t id, int32_t dataList) {
    uint32_t total = CM_GetTotal(id, dataList);
    uint32_t count = total;
    if (total > SP_WINDOW_RECORDS) count = dataList == 13 ? SP_FIRST_PIECE : SP_WINDOW_RECORDS;
    return SP_FetchListRange(id, dataList, 0, count, 1);
}

// Turns the index into runs of equal keys, each stored as key, first record and record count. Keys
// 7, 7, 9 give (7, 0, 2) and (9, 2, 1). Only neighbours are joined, so the index has to be ordered
// by that key for one entry per key. Other sort kinds and empty results succeed without storing a
// list.
int SP_PutGroupList(int32_t id, int fromFilter, const IS_SearchResult* d) {
    if (!d || (d->sortKind != 1 && d->sortKind != 4) || d->count == 0 || !d->data) return 0;
    bool byByte = d->sortKind == 1;
    const SearchResultRecord* recs = static_cast<const SearchResultRecord*>(d->data);
    // Sort kind 1 groups by the low byte of groupKey, kind 4 by the 16-bit class code.
    auto keyOf = [&](uint32_t k) -> uint32_t {
        return byByte ? static_cast<uint8_t>(recs[k].groupKey) : recs[k].classCode16;
    };
    uint32_t room = 30, n = 1;
    uint32_t* entries = static_cast<uint32_t*>(SP_Alloc(room * 12));
    if (!entries) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The first record seeds the first run, so the loop can compare with the last entry without
    // testing for an empty list; the count check above makes this legal.
    entries[0] = keyOf(0), entries[1] = 0, entries[2] = 1;
    for (uint32_t k = 1; k < d->count; ++k) {
        if (keyOf(k) == entries[(n - 1) * 3]) {
            ++entries[(n - 1) * 3 + 2];
            continue;
        }
        if (n == room) {
            uint32_t* grown = static_cast<uint32_t*>(SP_Realloc(entries, room * 12, (room + 10) * 12));
            if (!grown) {
                SP_Free(entries);
                return -1;
            }
            entries = grown;
            room += 10;
        }
        entries[n * 3] = keyOf(k), entries[n * 3 + 1] = k, entries[n * 3 + 2] = 1;
        ++n;
    }
    int32_t list = byByte ? (fromFilter ? 34 : 11) : (fromFilter ? 35 : 12);
    int rc = StoreRecords(id, list, entries, n, 12);
    SP_Free(entries);
    return rc;
}

// Splits the 32-bit codes into three levels, stored as lists 27, 28 and 29. Code 0x01020003 adds
// 0x01000000 to the first, 0x01020000 to the second and itself to the third.
int SP_PutClassCodeLists(int32_t id, const IS_SearchResult* d) {
    if (!d || !d->data) return 0;
    uint32_t n = 0;
    uint32_t* codes = CollectCodes<uint32_t>(d, 24, &n, IS_Search_CompareCode32);
    if (!codes) return -1;
    if (n == 0) {
        SP_Free(codes);
        return 0;
    }
    std::vector<uint32_t> lists[3];
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t c = codes[k];
        uint32_t top = c & 0xFF000000u;
        // The codes are sorted, so equal prefixes are adjacent and checking the last entry is
        // enough.
        if (lists[0].empty() || lists[0].back() != top) lists[0].push_back(top);
        if (c & 0x00FF0000u) {
            uint32_t high = c & 0xFFFF0000u;
            if (lists[1].empty() || lists[1].back() != high) lists[1].push_back(high);
        } else if (c & 0xFFFF) {
            // With a zero second byte there is no middle prefix, so the code itself stands in the
            // second level: 0x01000005 appears in both the second and third. The codes are
            // distinct, so no duplicate check is needed.
            lists[1].push_back(c);
        }
        if (c & 0xFFFF) lists[2].push_back(c);
    }
    SP_Free(codes);
    int rc = 0;
    for (int level = 0; level < 3 && rc == 0; ++level) {
        uint32_t count = static_cast<uint32_t>(lists[level].size());
        uint8_t* recs = count ? static_cast<uint8_t*>(SP_Alloc(count * 104)) : nullptr;
        if (count && !recs) {
            SF_ASSERT_FAIL();
            return -1;
        }
        uint32_t placed = 0;
        for (uint32_t c : lists[level]) {
            if (IS_Search_GetClassInfo32(c, recs + placed * 104) != 0) {
                // A code the engine has no details for keeps its place as a zeroed record that
                // starts with the code, so ReadClass can still match it.
                std::memset(recs + placed * 104, 0, 104);
                std::memcpy(recs + placed * 104, &c, 4);
            }
            ++placed;
        }
        rc = StoreRecords(id, 27 + level, recs, placed, 104);
        SP_Free(recs);
    }
    return rc;
}

// The mask cuts a code to its prefix and picks the list, while level decides which codes take
// part. With mask 0xFFE0 and level 0x0FE0, 0x1234 gives 0x1220, but 0x1014 is skipped because it
// has none of the level's bits. The codes must be sorted.
int SP_PutClsList(int32_t id, const uint16_t* codes, uint32_t n, uint16_t mask, uint16_t level) {
    int32_t list = mask == 0xF000 ? 24 : mask == 0xFFE0 ? 25 : mask == 0xFFFF ? 26 : -1;
    if (list < 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t count = 0;
    // Held in 32 bits so that -1 can never equal a masked 16-bit code.
    int32_t last = -1;
    // This pass uses the same test as the filling pass, so the block has room for every record
    // written there.
    for (uint32_t k = 0; k < n; ++k)
        if ((codes[k] & level) && static_cast<int32_t>(codes[k] & mask) != last) ++count, last = codes[k] & mask;
    uint8_t* recs = count ? static_cast<uint8_t*>(SP_Alloc(count * 56)) : nullptr;
    if (count && !recs) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t found = 0;
    last = -1;
    for (uint32_t k = 0; k < n; ++k) {
        if (!(codes[k] & level) || static_cast<int32_t>(codes[k] & mask) == last) continue;
        uint16_t masked = static_cast<uint16_t>(codes[k] & mask);
        last = masked;
        // The position advances only on success, so the next code overwrites a failed record and
        // the stored list may be shorter than the count.
        if (IS_Search_GetClassName16(masked, recs + found * 56, codes[k], level) == 0)
            ++found;
        else
            VKL_Fenrik_DebugPrintf("[Search] SP_PutClsList get class code Name error, 0x%x\n", masked);
    }
    int rc = StoreRecords(id, list, recs, found, 56);
    SP_Free(recs);
    return rc;
}

int SP_PutClassLists(int32_t id, const IS_SearchResult* d) {
    if (!d || !d->data) return 0;
    uint32_t n = 0;
    // The 16-bit code sits at byte 22 of an index record, ahead of the 32-bit code at byte 24.
    uint16_t* codes = CollectCodes<uint16_t>(d, 22, &n, IS_Search_CompareCode16);
    if (!codes) return -1;
    // The three passes go from coarse to fine: the top four bits for list 24, the top eleven for
    // 25 and the whole code for 26.
    SP_PutClsList(id, codes, n, 0xF000, 0xF000);
    SP_PutClsList(id, codes, n, 0xFFE0, 0x0FE0);
    int rc = SP_PutClsList(id, codes, n, 0xFFFF, 0x001F);
    SP_Free(codes);
    return rc;
}

namespace {

// Shared by the count and get calls: a null buffer only counts matches, otherwise the buffer must
// hold maxCount records of the given size. An uncached list is not an error and gives a count of
// 0.
int ReadClass(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t maxCount, uint32_t* count,
              void* buffer, uint32_t size) {
    if (!count) return -1;
    SP_Lock();
    *count = 0;
    int32_t slot = CM_FindSlot(id, list);
    if (slot >= 0) {
        const SearchCacheSlot* s = SP_SlotAt(slot);
        const uint8_t* recs = static_cast<const uint8_t*>(s->data);
        for (uint32_t k = 0; recs && k < s->count && *count < maxCount; ++k) {
            uint32_t code = 0;
            // Records of 56 bytes start with a 16-bit code and those of 104 with a 32-bit one;
            // code is zeroed first so the short copy leaves no stray bits.
            std::memcpy(&code, recs + k * size, size == 56 ? 2 : 4);
            // Value 0 accepts every record. Otherwise value 0x1000 with mask 0xF000 keeps 0x1220
            // and drops 0x2220, and a value with bits outside the mask matches nothing.
            if (value != 0 && (code & mask) != value) continue;
            if (buffer) std::memcpy(static_cast<uint8_t*>(buffer) + *count * size, recs + k * size, size);
            ++*count;
        }
    }
    SP_Unlock();
    return 0;
}

}  // namespace

int SP_CountClassNames(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t* count) {
    // The largest limit removes the cap, so every match is counted.
    return ReadClass(id, list, value, mask, UINT32_MAX, count, nullptr, 56);
}
int SP_GetClassNames(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t maxCount, uint32_t* count,
                     void* buffer) {
    // A null buffer is refused here because ReadClass would take it as a request to count.
    return buffer ? ReadClass(id, list, value, mask, maxCount, count, buffer, 56) : -1;
}
int SP_CountClassRecords(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t* count) {
    return ReadClass(id, list, value, mask, UINT32_MAX, count, nullptr, 104);
}
int SP_GetClassRecords(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t maxCount, uint32_t* count,
                       void* buffer) {
    return buffer ? ReadClass(id, list, value, mask, maxCount, count, buffer, 104) : -1;
}
