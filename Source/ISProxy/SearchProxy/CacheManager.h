// Search result cache: 40 slots shared by the search users, windows of data lists, wrapping
// reads, the merge of partial index lists, and the page reads of the interface.
// The CM_ operations expect the caller to hold "SP_USRMNG_SEM"; the SP_ reads take it.
#pragma once

#include <cstdint>

#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"

struct CM_IndexOut {
    void* data;
    uint32_t byteSize;
    uint32_t count;
    uint32_t value1;
    uint32_t value2;
};

uint32_t CM_RecordSize(int32_t list);          // 0 for a list of variable records
int32_t CM_IndexListOf(int32_t dataList);      // -1 when not a data list
int CM_Init(void);
int32_t CM_FindSlot(int32_t id, int32_t list);
int CM_StoreSlot(int32_t id, int32_t list, const SearchCacheSlot* image);
void CM_FreeList(int32_t id, int32_t list);
void CM_FreeAll(void);
int CM_MergeWindow(int32_t id, int32_t list, const SearchCacheSlot* image, uint32_t mode);
int CM_MergePartialLists(int32_t id, uint32_t* count);
int CM_CopyBytes(int32_t id, int32_t list, uint32_t maxBytes, uint32_t* copied, void* buffer);
int CM_ReadIndexRecords(int32_t id, int32_t list, uint32_t start, uint32_t count, CM_IndexOut* out);
int CM_ReadRecords(int32_t id, int32_t list, uint32_t recordSize, uint32_t start, uint32_t count, void* buffer);
int CM_ReadPage(int32_t id, int32_t list, uint32_t start, uint32_t count, void* buffer);
int CM_CheckWindow(int32_t id, int32_t list, uint32_t start, uint32_t count, uint32_t* windowStart,
                   uint32_t* windowCount);
int CM_GetWindow(int32_t id, int32_t list, uint32_t* windowStart, uint32_t* count);
int CM_SetWindowStart(int32_t id, int32_t list, uint32_t windowStart);
int32_t CM_GetSlotState(int32_t id, int32_t list);
int CM_SetSlotState(int32_t id, int32_t list, uint32_t state);
int CM_HasList(int32_t id, int32_t list);
uint32_t CM_GetTotal(int32_t id, int32_t dataList);
int SP_SetListReqFrm(int32_t id, int32_t list, uint32_t windowStart, uint32_t first, uint32_t count, uint32_t mode);
int SP_GetListReqFrm(int32_t id, int32_t list, uint32_t* windowStart, uint32_t* first, uint32_t* count,
                     uint32_t* mode);

// Where the window goes for a page at start (count records) of a list of total records.
struct CM_WindowPiece {
    uint32_t windowStart;
    uint32_t first;
    int32_t count;   // <= 0: nothing to fetch
    uint32_t mode;
};
CM_WindowPiece CM_PlaceWindow(uint32_t total, uint32_t windowFirst, uint32_t windowCount, uint32_t start,
                              uint32_t count, int background);

int SP_StoreList(int32_t id, int32_t list, uint32_t slotState, const IS_SearchResult* descriptor);
int SP_StoreDataList(int32_t id, int32_t list, const IS_SearchResult* descriptor);
int SP_MergeIntoWindow(int32_t id, int32_t list, const IS_SearchResult* descriptor, uint32_t mode);

int SP_GetListCount(int32_t id, int32_t list, uint32_t* count);
int SP_GetDetailList(int32_t id, int32_t list, uint32_t recordSize, uint32_t start, uint32_t count, void* buffer);
int SP_GetListData(int32_t id, int32_t list, int32_t kind, uint32_t start, uint32_t count, void* buffer);
int SP_GetPagedList(int32_t id, int32_t list, int32_t kind, uint32_t start, uint32_t count, void* buffer);
int SP_ReadPageWindowed(int32_t id, int32_t list, uint32_t start, uint32_t count, void* buffer);
int SP_ReadPageDirect(int32_t id, int32_t list, uint32_t start, uint32_t count, void* buffer);
int SP_FetchListRange(int32_t id, int32_t dataList, uint32_t first, uint32_t count, int async);

// How long a page read waits for a piece on its way (in 100 ms steps) before it gives up.
enum { SP_PAGE_WAIT_STEPS = 30, SP_PAGE_WAIT_STEP_MS = 100 };
