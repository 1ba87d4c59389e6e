// Search service: its records, its module state, buffer growth, and the delivery of engine
// answers (result callback, derived lists, search states, completion events).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engines/IS_Search.h"
#include "platform/vkl/VKL.h"

enum {
    SP_USER_COUNT = 4,
    SP_REQUEST_SLOTS = 8,
    SP_LIST_PAIRS = 40,
    SP_CACHE_SLOTS = 40,
    SP_LIST_KIND_MAX = 41,
    SP_WINDOW_RECORDS = 120,
    SP_FIRST_PIECE = 30,
    SP_INDEX_RECORD_SIZE = 56,
    SP_DATA_RECORD_SIZE = 788,
    SP_ERR_INVALID_USER = -2,
};

// Model events of the search service.
enum {
    ME_SF_SEARCH_DONE = 365,
    ME_SF_SORT_DONE = 366,
    ME_SF_FILTER_DONE = 367,
    ME_SF_PICKUP_SEARCH_DONE = 368,
};

// Slot states.
enum { CM_SLOT_EMPTY_RESULT = 0, CM_SLOT_WINDOWED = 1, CM_SLOT_COMPLETE = 2, CM_SLOT_STORED = 3, CM_SLOT_FREE = 4 };
// Window merge modes.
enum { CM_MODE_PREPEND = 0, CM_MODE_APPEND = 1, CM_MODE_REPLACE = 2 };

// The frame handed to the engine with every request.
struct SearchListFrame {
    int32_t kind;
    uint32_t uiValue;
    uint32_t listBits;
    uint32_t option;
    uint32_t zero16;
    uint8_t zero20[8];
    uint8_t condition[204];
};
static_assert(sizeof(SearchListFrame) == 232, "232-byte list frame");
static_assert(offsetof(SearchListFrame, condition) == 28, "condition at +28");

// Index record as the service sees it: only the grouping and class fields are its own.
struct SearchResultRecord {
    uint8_t engine0[21];
    int8_t groupKey;
    uint16_t classCode16;
    uint32_t classCode32;
    uint8_t engine28[28];
};
static_assert(sizeof(SearchResultRecord) == 56, "56-byte index record");
static_assert(offsetof(SearchResultRecord, classCode16) == 22 && offsetof(SearchResultRecord, classCode32) == 24,
              "index record fields");

// A cache slot. The data field is pointer-wide here (the rest keeps the 32-bit fields).
struct SearchCacheSlot {
    void* data;
    uint32_t byteSize;
    uint32_t reqWindowStart, reqFirst, reqCount, reqMode;   // pending window request
    uint32_t windowStart;
    uint32_t count;
    uint32_t value1, value2;
    uint32_t state;
    uint32_t sortKind;
    uint32_t value3;
    uint32_t capacity;   // bytes allocated at data (0: not known), for reuse by the next store
};

struct SearchUserRecord {
    int32_t id;
    int32_t requests[SP_REQUEST_SLOTS];
    VKL_FenrikEvent event;
    uint32_t userBit;
    uint32_t loggedOut;
    uint32_t notify;
    uint32_t state;
    uint32_t searching;
    SearchListFrame frame;
    int32_t lists[SP_LIST_PAIRS][2];   // {list kind, slot index}
    uint32_t updatePending;            // request 10 was posted for this user's state
    // Every asynchronous search, sort and filter gets a serial, so that the one who asked can
    // tell its own done event from that of a request made before or by someone else.
    uint32_t serial;     // the latest request (0: none yet)
    uint32_t answered;   // the request whose done event was fired last; 0 once a newer started
};

// Module state: set up and torn down with the module.
int SP_InitModuleState(void);      // lock, event group, users and slots
void SP_FreeModuleState(void);     // frees all cached data, destroys lock and event group
void SP_Lock(void);
void SP_Unlock(void);
SearchUserRecord* SP_UserAt(int32_t index);       // the record 0..3, allocated or not; null outside
SearchUserRecord* SP_ValidUser(int32_t id);       // null unless 0..3 and allocated
SearchCacheSlot* SP_SlotAt(int32_t index);        // 0..39
VKL_Allocator SP_GetAllocator(void);
void SP_SetAllocator(VKL_Allocator allocator);
void* SP_Alloc(size_t size);
void SP_Free(void* block);
void SP_FireModelEvent(uint32_t id);
void SP_PostUpdate(SearchUserRecord* user);   // marks the user and posts request 10

void* SP_Realloc(void* buffer, uint32_t oldSize, uint32_t newSize);

// Result delivery and search states.
int SP_PutResult(int32_t request, int32_t listKind, const IS_SearchResult* descriptor);
int SP_ResultUpdate(void);
int SP_FetchFirstPage(int32_t id, int32_t dataList);
int SP_PutGroupList(int32_t id, int fromFilter, const IS_SearchResult* descriptor);
int SP_PutClassCodeLists(int32_t id, const IS_SearchResult* descriptor);
int SP_PutClassLists(int32_t id, const IS_SearchResult* descriptor);
int SP_PutClsList(int32_t id, const uint16_t* codes, uint32_t n, uint16_t mask, uint16_t level);
int SP_CountClassNames(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t* count);
int SP_GetClassNames(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t maxCount, uint32_t* count,
                     void* buffer);
int SP_CountClassRecords(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t* count);
int SP_GetClassRecords(int32_t id, int32_t list, uint32_t value, uint32_t mask, uint32_t maxCount, uint32_t* count,
                       void* buffer);
