/*
 * Keeps search results per user in a shared pool of slots and pages through lists too long to hold
 * whole. A user's record pairs list numbers with slots, and a data list takes its total from its
 * index list. A list with a total of up to 120 is held complete, a longer one as a window that
 * moves by pieces: CM_CheckWindow judges a page, CM_PlaceWindow picks the piece, SP_FetchListRange
 * requests it, and SP_MergeIntoWindow joins it on and wakes waiting readers. The CM_ functions
 * take no lock themselves; the reading calls SP_GetListCount, SP_GetDetailList, SP_GetListData and
 * SP_GetPagedList hold the search lock around them.
 */
#include "Source/ISProxy/SearchProxy/CacheManager.h"

#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "Source/Library/SF_Assert.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// A page read that waits for a piece on its way is woken as soon as a piece lands in a
// window, instead of sleeping out its step.
std::mutex g_pieceMutex;
std::condition_variable g_pieceLanded;
// Counts merged pieces of all users and lists, guarded by g_pieceMutex. A reader remembers the
// value and sleeps until it differs, so a piece that lands before the sleep begins still counts.
uint64_t g_piecesLanded = 0;

uint64_t PiecesLanded() {
    std::lock_guard<std::mutex> lock(g_pieceMutex);
    return g_piecesLanded;
}

// Pairs of data list and index list. CM_IndexListOf takes the first match, so the order matters:
// 13 gives 1.
const int32_t kDataToIndex[][2] = {{13, 1}, {17, 4}, {18, 5}, {19, 6}, {20, 7}, {21, 8}, {13, 9},
                                   {22, 10}, {41, 41}, {33, 32}, {31, 30}, {39, 39}, {13, 13}, {10, 10}};

// Null when the user is not valid or does not hold the list. The pointer goes into the shared
// pool, so look it up again after anything that frees or stores lists.
SearchCacheSlot* SlotOf(int32_t id, int32_t list) {
    int32_t s = CM_FindSlot(id, list);
    return s < 0 ? nullptr : SP_SlotAt(s);
}

void ClearSlot(SearchCacheSlot* slot) {
    if (slot->data) SP_Free(slot->data);
    std::memset(slot, 0, sizeof *slot);
    slot->reqMode = CM_MODE_REPLACE;
    slot->state = CM_SLOT_FREE;
}

// x in the ring [a, b] of a list of t records.
bool InRing(uint32_t x, uint32_t a, uint32_t b, uint32_t t) {
    if (a < b) return a <= x && x <= b;
    // The ring runs over the end of the list: with t = 200, a = 170 and b = 30, both 180 and 10
    // are inside and 100 is not. t itself counts as inside because callers also pass the end of a
    // page, which may equal the total.
    if (a > b) return (a <= x && x <= t) || x <= b;
    SF_ASSERT_FAIL();
    return x == a;
}

// Copies count records from start of n held records, wrapping to record 0.
void CopyWrapped(const uint8_t* data, uint32_t n, uint32_t size, uint32_t start, uint32_t count, uint8_t* out) {
    if (start + count <= n) {
        std::memcpy(out, data + static_cast<size_t>(start) * size, static_cast<size_t>(count) * size);
        return;
    }
    // With n = 100, start = 95 and count = 10, five records come from the end and five from record
    // 0. Callers keep start below n and count at most n, so one wrap is enough.
    uint32_t head = n - start;
    std::memcpy(out, data + static_cast<size_t>(start) * size, static_cast<size_t>(head) * size);
    std::memcpy(out + static_cast<size_t>(head) * size, data, static_cast<size_t>(count - head) * size);
}

}  // namespace

uint32_t CM_RecordSize(int32_t list) {
    switch (list) {
    case 0: return 4;
    case 11: case 12: case 34: case 35: return 12;
    case 13: case 17: case 18: case 19: case 20: case 21: case 22: case 31: case 33: case 39: case 41: return 788;
    case 27: case 28: case 29: return 104;
    case 37: return 804;
    case 23: case 38: return 0;
    default: return list >= 0 && list <= SP_LIST_KIND_MAX ? 56 : 0;
    }
}

int32_t CM_IndexListOf(int32_t dataList) {
    for (const auto& p : kDataToIndex)
        if (p[0] == dataList) return p[1];
    return -1;
}

int CM_Init(void) { return 0; }

int32_t CM_FindSlot(int32_t id, int32_t list) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return -1;
    // An unused pair holds -1 twice. The test on the slot number keeps a search for list -1, which
    // CM_GetTotal makes when a data list has no index list, from matching such a pair.
    for (const auto& pair : u->lists)
        if (pair[0] == list && pair[1] >= 0) return pair[1];
    return -1;
}

// Copies the image with its data pointer, so on success the slot owns the buffer; on failure it
// stays with the caller. An existing entry for the same list is not replaced, and CM_FindSlot
// would go on finding whichever pair comes first, so callers run CM_FreeList beforehand.
int CM_StoreSlot(int32_t id, int32_t list, const SearchCacheSlot* image) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u || !image) return -1;
    int32_t pair = -1, slot = -1;
    for (int32_t k = 0; k < SP_LIST_PAIRS && pair < 0; ++k)
        if (u->lists[k][0] == -1) pair = k;
    for (int32_t k = 0; k < SP_CACHE_SLOTS && slot < 0; ++k)
        if (SP_SlotAt(k)->state == CM_SLOT_FREE) slot = k;
    // Both a free pair in the user's record and a free slot in the pool are needed; nothing is
    // written until both are found.
    if (pair < 0 || slot < 0) return -1;
    *SP_SlotAt(slot) = *image;
    u->lists[pair][0] = list;
    u->lists[pair][1] = slot;
    return 0;
}

void CM_FreeList(int32_t id, int32_t list) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return;
    for (auto& pair : u->lists)
        if (pair[0] == list && pair[1] >= 0) {
            ClearSlot(SP_SlotAt(pair[1]));
            pair[0] = pair[1] = -1;
        }
}

// Gives back the buffers only. Slot states and the users' pairs stay, so a list is still found
// afterwards but has no records. The old capacity also stays, and is meaningful only while data is
// not null.
void CM_FreeAll(void) {
    for (int32_t k = 0; k < SP_CACHE_SLOTS; ++k) {
        SearchCacheSlot* s = SP_SlotAt(k);
        if (s->data) SP_Free(s->data);
        s->data = nullptr;
        s->byteSize = s->windowStart = s->count = 0;
    }
}

// Joins new records to the held ones and keeps at most 120. An existing buffer must already have
// room for 120 records: SP_StoreList allows for that with list 13, and SP_StoreDataList grows the
// other windowed lists. The window's start number is not touched here, so the caller has to bring
// it into line with CM_SetWindowStart.
int CM_MergeWindow(int32_t id, int32_t list, const SearchCacheSlot* image, uint32_t mode) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (!image || !image->data) return -1;
    if (image->count == 0) return 0;
    // The record size comes from the incoming piece, and must match the size of the records
    // already held, since it also serves as their stride below.
    uint32_t r = image->byteSize / image->count;
    uint32_t n = image->count;
    if (!s->data) {   // an empty list gets its 120-record buffer now
        s->data = SP_Alloc(static_cast<size_t>(r) * SP_WINDOW_RECORDS);
        if (!s->data) {
            SF_ASSERT_FAIL();
            return -1;
        }
        s->capacity = r * SP_WINDOW_RECORDS;
        s->count = s->byteSize = 0;
    }
    // With n at most 120, the append branch never drops more than is held and the subtraction in
    // the prepend branch cannot wrap below zero.
    n = std::min<uint32_t>(n, SP_WINDOW_RECORDS);
    uint8_t* d = static_cast<uint8_t*>(s->data);
    const uint8_t* src = static_cast<const uint8_t*>(image->data);
    if (mode == CM_MODE_REPLACE) {
        // Zeroed so that the addition shared by the three branches ends at n.
        s->count = 0;
        std::memcpy(d, src, static_cast<size_t>(n) * r);
    } else if (mode == CM_MODE_APPEND) {
        if (s->count + n > SP_WINDOW_RECORDS) {
            // Records fall off the front. With 100 held and 40 new, 20 are dropped, 80 move down
            // and the total is 120 again. The ranges overlap, hence memmove.
            uint32_t drop = s->count + n - SP_WINDOW_RECORDS;
            std::memmove(d, d + static_cast<size_t>(drop) * r, static_cast<size_t>(s->count - drop) * r);
            s->count -= drop;
        }
        std::memcpy(d + static_cast<size_t>(s->count) * r, src, static_cast<size_t>(n) * r);
    } else {
        // Here the tail gives way: with 100 held and 40 new, the first 80 move up behind the new
        // ones and the last 20 are lost. The move has to come before the copy, which overwrites
        // the front.
        uint32_t keep = std::min<uint32_t>(s->count, SP_WINDOW_RECORDS - n);
        std::memmove(d + static_cast<size_t>(n) * r, d, static_cast<size_t>(keep) * r);
        std::memcpy(d, src, static_cast<size_t>(n) * r);
        s->count = keep;
    }
    s->count += n;
    s->byteSize = s->count * r;
    return 0;
}

// Merges lists 2 and 3 into a new list 1 in ascending groupKey order, which requires both to be in
// that order already. The sources are freed only after the merged copy is complete, so a failed
// allocation leaves the three lists as they were.
int CM_MergePartialLists(int32_t id, uint32_t* count) {
    SearchCacheSlot* s2 = SlotOf(id, 2);
    SearchCacheSlot* s3 = SlotOf(id, 3);
    if (!s2 || !s3 || !count) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint32_t n2 = s2->count, n3 = s3->count;
    *count = n2 + n3;
    SearchCacheSlot image{};
    image.reqMode = CM_MODE_REPLACE;
    // Two empty lists still give a stored, empty list 1, so that a later lookup finds a list with
    // count 0 instead of none.
    if (*count == 0) {
        CM_FreeList(id, 3);
        CM_FreeList(id, 2);
        CM_FreeList(id, 1);
        return CM_StoreSlot(id, 1, &image);
    }
    uint8_t* out = static_cast<uint8_t*>(SP_Alloc(static_cast<size_t>(*count) * SP_INDEX_RECORD_SIZE));
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    const SearchResultRecord* a = static_cast<const SearchResultRecord*>(s2->data);
    const SearchResultRecord* b = static_cast<const SearchResultRecord*>(s3->data);
    SearchResultRecord* o = reinterpret_cast<SearchResultRecord*>(out);
    // On equal keys list 2 goes first: keys 1, 3 in list 2 and 1, 2 in list 3 come out as 1 (list
    // 2), 1 (list 3), 2, 3.
    uint32_t i = 0, j = 0, placed = 0;
    while (i < n2 && j < n3) o[placed++] = b[j].groupKey >= a[i].groupKey ? a[i++] : b[j++];
    while (i < n2) o[placed++] = a[i++];
    while (j < n3) o[placed++] = b[j++];
    if (placed != *count) SF_ASSERT_FAIL();
    CM_FreeList(id, 3);
    CM_FreeList(id, 2);
    CM_FreeList(id, 1);
    image.data = out;
    image.capacity = *count * SP_INDEX_RECORD_SIZE;
    image.byteSize = *count * SP_INDEX_RECORD_SIZE;
    image.count = *count;
    image.state = CM_SLOT_COMPLETE;
    image.sortKind = 1;
    // Until the store succeeds the merged buffer belongs to this function, so a failure has to
    // free it.
    if (CM_StoreSlot(id, 1, &image) != 0) {
        SP_Free(out);
        return -1;
    }
    return 0;
}

// Cuts at maxBytes without regard to record borders; the caller sees from copied how much arrived.
int CM_CopyBytes(int32_t id, int32_t list, uint32_t maxBytes, uint32_t* copied, void* buffer) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!buffer || !copied || !s || !s->data) return -1;
    *copied = std::min(maxBytes, s->byteSize);
    std::memcpy(buffer, s->data, *copied);
    return 0;
}

int CM_ReadIndexRecords(int32_t id, int32_t list, uint32_t start, uint32_t count, CM_IndexOut* out) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s || !out || !out->data) return -1;
    uint32_t n = s->count;
    // A request for more than is held becomes the whole list from record 0. The caller has to go
    // by out->count, as the result is still 0.
    if (count > n) {
        VKL_Fenrik_DebugPrintf("############ [SP] Error: Get index more than cache\n");
        count = n;
        start = 0;
    }
    if (start >= n) {
        VKL_Fenrik_DebugPrintf("############ [SP] Error: Start index more than data count\n");
        start = 0;
    }
    if (count > 0) CopyWrapped(static_cast<const uint8_t*>(s->data), n, SP_INDEX_RECORD_SIZE, start, count,
                               static_cast<uint8_t*>(out->data));
    out->byteSize = count * SP_INDEX_RECORD_SIZE;
    out->count = count;
    out->value1 = s->value1;
    out->value2 = s->value2;
    return 0;
}

// recordSize is the stride through the stored bytes, so it must be the size the list was stored
// with. A start past the end falls back to record 0, and a page that runs over the end wraps.
int CM_ReadRecords(int32_t id, int32_t list, uint32_t recordSize, uint32_t start, uint32_t count, void* buffer) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s || !buffer || recordSize == 0) return -1;
    uint32_t n = s->count;
    if (count > n) {
        SF_ASSERT_FAIL();
        VKL_Fenrik_DebugPrintf("############ [SP] Error: Get data more than data count\n");
        count = n;
        start = 0;
    }
    if (start >= n) start = 0;
    if (count == 0) return 0;
    if (!s->data) return -1;
    CopyWrapped(static_cast<const uint8_t*>(s->data), n, recordSize, start, count, static_cast<uint8_t*>(buffer));
    return 0;
}

int CM_ReadPage(int32_t id, int32_t list, uint32_t start, uint32_t count, void* buffer) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s || !buffer) return -1;
    uint32_t total = CM_GetTotal(id, list), n = s->count, w = s->windowStart;
    const uint32_t r = SP_DATA_RECORD_SIZE;
    if (count > n) {
        VKL_Fenrik_DebugPrintf("############ [SP] Error: Get list count more than cache count\n");
        count = n;
        if (n && s->data) std::memcpy(buffer, s->data, static_cast<size_t>(n) * r);
        return 0;
    }
    if (start >= total) {
        VKL_Fenrik_DebugPrintf("############ [SP] Error: Start index more than list count\n");
        start = w;
    }
    if (count == 0) return 0;
    if (!s->data) return -1;
    // A complete list is addressed by record number directly. n is at least count here, and count
    // is not 0, so the remainder is defined.
    if (s->state == CM_SLOT_COMPLETE) {
        CopyWrapped(static_cast<const uint8_t*>(s->data), n, r, start % n, count, static_cast<uint8_t*>(buffer));
    } else if (s->state == CM_SLOT_WINDOWED || s->state == CM_SLOT_STORED) {
        // Distance of the page from the window start, counted round the list: with a total of 300
        // and a window from 250, record 260 is at position 10 and record 5 at position 55.
        uint32_t pos = total ? (total - w + start) % total : 0;
        if (pos + count > n) return -1;   // not inside the window: nothing read
        std::memcpy(buffer, static_cast<const uint8_t*>(s->data) + static_cast<size_t>(pos) * r,
                    static_cast<size_t>(count) * r);
    } else {
        SF_ASSERT_FAIL();
    }
    return 0;
}

// Judges whether a page can be read from the cache. 0 means read it, 1 read it and fetch more in
// the background, 2 fetch before reading, -1 no such list. Only list 13 is fetched ahead; for
// other lists the cases near an edge give 0.
int CM_CheckWindow(int32_t id, int32_t list, uint32_t start, uint32_t count, uint32_t* windowStart,
                   uint32_t* windowCount) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s) return -1;
    if (count > SP_FIRST_PIECE) SF_ASSERT_FAIL();
    uint32_t t = CM_GetTotal(id, list), w = s->windowStart, n = s->count;
    if (windowStart) *windowStart = w;
    if (windowCount) *windowCount = n;
    if (s->state == CM_SLOT_COMPLETE) return 0;
    if (s->state != CM_SLOT_WINDOWED || t == 0) {
        SF_ASSERT_FAIL();
        return 2;
    }
    int ahead = list == 13 ? 1 : 0;
    if (n < SP_WINDOW_RECORDS) {
        if (start < w || start + count > (w + n) % t) return 2;
        return ahead;
    }
    // Marks 30 records in from either edge of a full window. With t = 300 and w = 60 they are a =
    // 90, b = 150, c = 60, d = 180: a page at 100 to 110 gives 0, one starting at 70 or ending at
    // 175 is near an edge, and one at 200 gives 2.
    uint32_t a = (w + 30) % t, b = (w + 90) % t, c = w % t, d = (w + 120) % t;
    if (InRing(start, a, b, t) && InRing(start + count, a, b, t)) return 0;
    // A window that starts at record 0 has nothing before it to fetch, just as one that ends at
    // the total has nothing after it.
    if (InRing(start, c, a, t)) return w == 0 ? 0 : ahead;
    if (InRing(start + count, b, d, t)) return w + n == t ? 0 : ahead;
    return 2;
}

// Chooses the records to fetch so that the window lies around the page; f and n are the first
// record and count now held. The new start is 60 records before the page, held back so that 120
// still fit: with a total of 300, a page at 200 gives 140, and one at 290 gives 180 instead of
// 230.
CM_WindowPiece CM_PlaceWindow(uint32_t total, uint32_t f, uint32_t n, uint32_t start, uint32_t count, int background) {
    CM_WindowPiece p{};
    uint32_t w = total ? (start > 60 ? start - 60 : 0) % total : 0;
    if (total >= SP_WINDOW_RECORDS && w > total - SP_WINDOW_RECORDS) w = total - SP_WINDOW_RECORDS;
    p.windowStart = w;
    uint32_t end = start + count;
    // Records missing behind the held ones, up to the new window's end or the list's. Holding 60
    // to 179 of 300 with w = 110 gives min(50, 120) = 50: records 180 to 229 are fetched, the
    // append drops the first 50, and the window does start at 110. The sum is signed because it
    // can fall below zero; zero or less means there is nothing to append.
    int64_t appendCount =
        std::min<int64_t>(static_cast<int64_t>(w) - (f + n) + SP_WINDOW_RECORDS, static_cast<int64_t>(total) - (f + n));
    if (background) {
        if (w < f) {
            p.first = w, p.count = static_cast<int32_t>(f - w), p.mode = CM_MODE_PREPEND;
        } else {
            p.first = f + n, p.count = static_cast<int32_t>(appendCount), p.mode = CM_MODE_APPEND;
        }
    } else if (f <= start && start < f + n) {
        // The page begins in the held range but may run past it, so the window grows at its end.
        p.first = f + n, p.count = static_cast<int32_t>(appendCount), p.mode = CM_MODE_APPEND;
    } else if (end > f + n || end <= f) {
        // The page misses the held range or reaches beyond its end, so no join would leave one
        // unbroken run and the whole window is fetched anew.
        p.first = w, p.count = static_cast<int32_t>(std::min<uint32_t>(total, SP_WINDOW_RECORDS)), p.mode = CM_MODE_REPLACE;
    } else {
        // The page begins before the held records and ends among them. Holding 100 to 219, a page
        // at 95 to 104 gives w = 35, so the 65 records 35 to 99 go in front.
        p.first = w, p.count = static_cast<int32_t>(f - w), p.mode = CM_MODE_PREPEND;
    }
    return p;
}

int CM_GetWindow(int32_t id, int32_t list, uint32_t* windowStart, uint32_t* count) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (windowStart) *windowStart = s->windowStart;
    if (count) *count = s->count;
    return 0;
}

// Changes only the number; the records held must already begin there, because CM_ReadPage computes
// positions from it.
int CM_SetWindowStart(int32_t id, int32_t list, uint32_t windowStart) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s) {
        SF_ASSERT_FAIL();
        return -1;
    }
    s->windowStart = windowStart;
    return 0;
}

int32_t CM_GetSlotState(int32_t id, int32_t list) {
    SearchCacheSlot* s = SlotOf(id, list);
    return s ? static_cast<int32_t>(s->state) : CM_SLOT_FREE;
}

int CM_SetSlotState(int32_t id, int32_t list, uint32_t state) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s) {
        SF_ASSERT_FAIL();
        return -1;
    }
    s->state = state;
    return 0;
}

int CM_HasList(int32_t id, int32_t list) { return CM_FindSlot(id, list) >= 0 ? 1 : 0; }

// The total is the count of the index list, as a windowed data list holds only part of its
// records. Data list 17, for example, asks index list 4. Without an index list the count of list
// 13 stands in.
uint32_t CM_GetTotal(int32_t id, int32_t dataList) {
    SearchCacheSlot* s = SlotOf(id, CM_IndexListOf(dataList));
    if (!s) s = SlotOf(id, 13);
    if (!s) {
        SF_ASSERT_FAIL();
        return 0;
    }
    return s->count;
}

// Notes which piece is being fetched for a list. A count above 0 is what SP_ReadPageWindowed takes
// as a piece on its way, and SP_MergeIntoWindow sets it back to 0.
int SP_SetListReqFrm(int32_t id, int32_t list, uint32_t windowStart, uint32_t first, uint32_t count, uint32_t mode) {
    VKL_Fenrik_DebugPrintf("SP_SetListReqFrm------------->%d, %d, %d, %d\n", windowStart, first, count, mode);
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s) {
        SF_ASSERT_FAIL();
        return -1;
    }
    s->reqWindowStart = windowStart, s->reqFirst = first, s->reqCount = count, s->reqMode = mode;
    return 0;
}

int SP_GetListReqFrm(int32_t id, int32_t list, uint32_t* windowStart, uint32_t* first, uint32_t* count,
                     uint32_t* mode) {
    SearchCacheSlot* s = SlotOf(id, list);
    if (!s || !windowStart || !first || !count || !mode) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *windowStart = s->reqWindowStart, *first = s->reqFirst, *count = s->reqCount, *mode = s->reqMode;
    VKL_Fenrik_DebugPrintf("SP_GetListReqFrm------------->%d, %d, %d, %d\n", *windowStart, *first, *count, *mode);
    return 0;
}

// ---------------------------------------------------------------------------
// Storing
// ---------------------------------------------------------------------------

int SP_StoreList(int32_t id, int32_t list, uint32_t slotState, const IS_SearchResult* descriptor) {
    if (!SP_ValidUser(id) || !descriptor) return -1;
    const bool records = descriptor->count > 0 && descriptor->data && descriptor->byteSize > 0;
    size_t size = 0;
    if (records) {
        size = descriptor->byteSize;
        // List 13 gets room for a full window from the start, so later pieces merge without
        // growing it: 20 records of 788 bytes take 15760 bytes but get 94560.
        if (list == 13) size = static_cast<size_t>(descriptor->byteSize / descriptor->count) * SP_WINDOW_RECORDS;
        size = std::max<size_t>(size, descriptor->byteSize);
    }
    // The buffer of the list this one replaces is used again when it is large enough: a new
    // search stores lists of much the same sizes as the last one.
    void* reuse = nullptr;
    uint32_t reuseCapacity = 0;
    SearchCacheSlot* old = SlotOf(id, list);
    if (records && old && old->data && old->capacity >= size) {
        reuse = old->data;
        reuseCapacity = old->capacity;
        // Taken out of the old slot first, otherwise CM_FreeList below would free the buffer that
        // is about to be filled.
        old->data = nullptr;
    }
    CM_FreeList(id, list);
    // A result without records still stores an empty image, so the list exists with count 0.
    SearchCacheSlot image{};
    if (records) {
        image.data = reuse ? reuse : SP_Alloc(size);
        image.capacity = reuse ? reuseCapacity : static_cast<uint32_t>(size);
        if (!image.data) {
            SF_ASSERT_FAIL();
            return -1;
        }
        std::memcpy(image.data, descriptor->data, descriptor->byteSize);
        image.byteSize = descriptor->byteSize;
        image.count = descriptor->count;
        image.value1 = descriptor->value1;
        image.value2 = descriptor->value2;
        image.state = slotState;
        image.sortKind = descriptor->sortKind;
        image.value3 = descriptor->value3;
    }
    if (CM_StoreSlot(id, list, &image) != 0) {
        SP_Free(image.data);
        return -1;
    }
    return 0;
}

int SP_StoreDataList(int32_t id, int32_t list, const IS_SearchResult* descriptor) {
    // The total is read from the index list, so that list has to be stored before its data list.
    uint32_t state = CM_GetTotal(id, list) <= SP_WINDOW_RECORDS ? CM_SLOT_COMPLETE : CM_SLOT_WINDOWED;
    if (SP_StoreList(id, list, state, descriptor) != 0) return -1;
    // A windowed list other than list 13 still needs room for a whole window.
    SearchCacheSlot* s = SlotOf(id, list);
    if (s && state == CM_SLOT_WINDOWED && list != 13 && s->data && s->count < SP_WINDOW_RECORDS) {
        if (s->capacity < SP_WINDOW_RECORDS * SP_DATA_RECORD_SIZE) {
            void* grown = SP_Realloc(s->data, s->byteSize, SP_WINDOW_RECORDS * SP_DATA_RECORD_SIZE);
            if (!grown) return -1;
            s->data = grown;
            s->capacity = SP_WINDOW_RECORDS * SP_DATA_RECORD_SIZE;
        }
    }
    return 0;
}

int SP_MergeIntoWindow(int32_t id, int32_t list, const IS_SearchResult* descriptor, uint32_t mode) {
    SearchCacheSlot image{};
    image.data = const_cast<void*>(descriptor->data);
    image.byteSize = descriptor->byteSize;
    image.count = descriptor->count;
    if (descriptor->count == 0) return 0;
    if (CM_MergeWindow(id, list, &image, mode) != 0) return -1;
    SearchCacheSlot* s = SlotOf(id, list);
    // No piece is on its way any more. The slot is certain to exist, since CM_MergeWindow has just
    // succeeded on it.
    s->reqWindowStart = s->reqFirst = s->reqCount = 0;
    s->reqMode = CM_MODE_REPLACE;
    {
        // Counted under the mutex, so that a reader between testing the count and falling asleep
        // cannot miss the change.
        std::lock_guard<std::mutex> lock(g_pieceMutex);
        ++g_piecesLanded;
    }
    g_pieceLanded.notify_all();
    return 0;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

int SP_GetListCount(int32_t id, int32_t list, uint32_t* count) {
    if (!count) return -1;
    SP_Lock();
    int rc = -1;
    if (SP_ValidUser(id)) {
        // A list that a valid user does not hold counts as 0 records and is no error; only an
        // invalid user gives -1.
        SearchCacheSlot* s = SlotOf(id, list);
        *count = s ? s->count : 0;
        rc = 0;
    }
    SP_Unlock();
    return rc;
}

int SP_GetDetailList(int32_t id, int32_t list, uint32_t recordSize, uint32_t start, uint32_t count, void* buffer) {
    SP_Lock();
    if (SP_ValidUser(id) && !CM_HasList(id, list)) SF_ASSERT_FAIL();
    int rc = CM_ReadRecords(id, list, recordSize, start, count, buffer);
    SP_Unlock();
    return rc;
}

// Requests the data records for a range of the index list. With async set it returns once the
// request has started; otherwise it runs the request to its end and then expects the list to be in
// the cache.
int SP_FetchListRange(int32_t id, int32_t dataList, uint32_t first, uint32_t count, int async) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return SP_ERR_INVALID_USER;
    if (count == 0) return 0;
    SearchListFrame frame = u->frame;
    frame.listBits = SP_ListToBits(dataList);
    uint32_t zero = 0;
    // The range in the condition starts at 0, not at first, because the index list handed over
    // below contains only the records wanted.
    std::memcpy(frame.condition, &zero, 4);
    std::memcpy(frame.condition + 4, &count, 4);
    int32_t handle = -1;
    if (IS_Search_CreateRequest(&handle) != 0) return -1;
    if (SP_RecordRequest(id, handle) != 0 || IS_Search_SetCondition(handle, &frame) != 0) return -1;
    CM_IndexOut out{};
    out.data = SP_Alloc(static_cast<size_t>(count) * SP_INDEX_RECORD_SIZE);
    if (!out.data) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int rc = CM_ReadIndexRecords(id, CM_IndexListOf(dataList), first, count, &out);
    if (rc == 0) {
        IS_SearchIndexList list{1, out.data, out.byteSize, out.count, out.value1, out.value2, 0};
        rc = IS_Search_SetIndexList(handle, &list);
    }
    SP_Free(out.data);
    if (rc != 0) return -1;
    if (async) return IS_Search_StartRequest(handle) == 0 ? 0 : -1;
    if (IS_Search_RunRequest(handle) != 0) return -1;
    return CM_HasList(id, dataList) ? CM_SetWindowStart(id, dataList, first) : -1;
}

// Reads a page and moves the window when needed. Besides 0 and -1 it returns 1 when the page
// depends on a piece already on its way; nothing has been read then, and the caller has to try
// again.
int SP_ReadPageWindowed(int32_t id, int32_t list, uint32_t start, uint32_t count, void* buffer) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return -1;
    uint32_t f = 0, n = 0;
    int code = CM_CheckWindow(id, list, start, count, &f, &n);
    uint32_t total = CM_GetTotal(id, list);
    if (code == 0) return CM_ReadPage(id, list, start, count, buffer);
    if (code == 1) {
        int rc = CM_ReadPage(id, list, start, count, buffer);
        // State 3 marks a background piece as posted, so that further pages near an edge do not
        // post another.
        if (u->state != 3) {
            CM_WindowPiece p = CM_PlaceWindow(total, f, n, start, count, 1);
            // the window grows behind the page a piece at a time
            if (list == 13) p.count = std::min<int32_t>(p.count, SP_FIRST_PIECE);
            if (p.count > 0) {
                u->state = 3;
                SP_SetListReqFrm(id, list, p.windowStart, p.first, static_cast<uint32_t>(p.count), p.mode);
                SP_PostUpdate(u);
            }
        }
        return rc;
    }
    if (code == 2) {
        uint32_t ws, first, cnt, mode;
        // The window start is compared, not the piece's first record, because the held records may
        // cover the front of the page. Holding 0 to 39 with 40 to 79 on the way, a page at 35 to
        // 44 can wait.
        if (list == 13 && SP_GetListReqFrm(id, list, &ws, &first, &cnt, &mode) == 0 && cnt > 0 &&
            first + cnt >= start + count && ws <= start)
            return 1;   // on its way
        CM_WindowPiece p = CM_PlaceWindow(total, f, n, start, count, 0);
        if (p.count <= 0) return -1;
        SP_SetListReqFrm(id, list, p.windowStart, p.first, static_cast<uint32_t>(p.count), p.mode);
        u->state = 4;
        if (SP_FetchListRange(id, list, p.first, static_cast<uint32_t>(p.count), 0) != 0) return -1;
        // The fetch leaves the window start at the piece's first record, which is wrong for an
        // appended piece, so it is set to the start that CM_PlaceWindow worked out.
        CM_SetWindowStart(id, list, p.windowStart);
        return CM_ReadPage(id, list, start, count, buffer);
    }
    if (code != -1) SF_ASSERT_FAIL();
    return code == -1 ? -1 : 0;
}

// Fetches just the page itself, with no reading ahead. The fetch sets the window start to the
// page's start, so in a windowed list CM_ReadPage finds the page at position 0.
int SP_ReadPageDirect(int32_t id, int32_t list, uint32_t start, uint32_t count, void* buffer) {
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) return -1;
    u->state = 4;
    if (SP_FetchListRange(id, list, start, count, 0) != 0) return -1;
    return CM_ReadPage(id, list, start, count, buffer);
}

int SP_GetListData(int32_t id, int32_t list, int32_t kind, uint32_t start, uint32_t count, void* buffer) {
    if (!buffer) return -1;
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    if (!u) {
        SP_Unlock();
        return -1;
    }
    u->frame.kind = kind;
    u->frame.listBits = SP_ListToBits(list);
    u->frame.option = 0;
    std::memcpy(u->frame.condition, &start, 4);
    std::memcpy(u->frame.condition + 4, &count, 4);
    int rc;
    // Only a user with notify set is read through the moving window; for others each call fetches
    // its page.
    if (u->notify) {
        // A piece on its way is awaited with the lock given up, but not for ever: a piece that
        // never comes (a failed fetch) ends the read with a failure.
        int steps = 0;
        while ((rc = SP_ReadPageWindowed(id, list, start, count, buffer)) == 1) {
            // Each wake counts as a step, including one for another user's piece, so the limit
            // bounds the tries as well as the time.
            if (++steps > SP_PAGE_WAIT_STEPS) {
                rc = -1;
                break;
            }
            // Taken under the search lock: a piece merged after it is not missed.
            const uint64_t seen = PiecesLanded();
            SP_Unlock();
            {
                // The mutex is let go at the end of this block, before the search lock is taken
                // again. Holding both in that order could deadlock with a thread that has the
                // search lock and wants the mutex, as PiecesLanded does above.
                std::unique_lock<std::mutex> lock(g_pieceMutex);
                g_pieceLanded.wait_for(lock, std::chrono::milliseconds(SP_PAGE_WAIT_STEP_MS),
                                       [seen] { return g_piecesLanded != seen; });
            }
            // The user may have gone while the lock was free; the next SP_ReadPageWindowed checks
            // the id again.
            SP_Lock();
        }
    } else {
        rc = SP_ReadPageDirect(id, list, start, count, buffer);
    }
    SP_Unlock();
    return rc;
}

// Makes one attempt and never waits: a result of 1 means the page is still on its way and the
// caller should ask again.
int SP_GetPagedList(int32_t id, int32_t list, int32_t kind, uint32_t start, uint32_t count, void* buffer) {
    if (!buffer) return -1;
    SP_Lock();
    SearchUserRecord* u = SP_ValidUser(id);
    int rc = -1;
    if (u) {
        u->frame.kind = kind;
        u->frame.listBits = SP_ListToBits(list);
        u->frame.option = 0;
        rc = SP_ReadPageWindowed(id, list, start, count, buffer);
    }
    SP_Unlock();
    return rc;
}
