// Search interface: the proxy-thread handlers of the search service and the PIF_SRH_
// operations through which the interface's search and menu libraries use it.
//
// The operations run on the UI thread and take no lock of their own (the search proxy takes
// "SP_USRMNG_SEM"). Each returns what its search-proxy operation returns: 0 success, -1
// failure; an id that is not an allocated search user gives SRH_ERR_INVALID_USER (-2) before
// anything else is done. `uiValue` is the number the libraries pass with every search (4);
// `option` lands in the list frame's word at +12.
#pragma once

#include <cstdint>

int proxy_SRH_Register(void);     // requests 10 and 11
int proxy_SRH_Unregister(void);

int proxy_SRH_ResultUpdate(void);   // request 10
int proxy_SRH_GetLinkID(void);      // request 11

enum { SRH_ERR_INVALID_USER = -2 };

// How an operation lays the caller's condition into the 204-byte condition area of a search
// (offsets in the condition area; word n is the caller's 32-bit word n).
enum SRH_Layout {
    SRH_COPY,      // the caller's first `size` bytes, unchanged
    SRH_KEYWORD,   // +100 = word 0, +0..+99 = bytes 4..103 (road, quick crossroad first road)
    SRH_REFINE,    // +8 = word 2, +14..+113 = bytes 12..111 (result refinements)
    SRH_NAME2,     // +100 = word 0, +116 = word 26, +120 = word 27, +132 = word 30, +0..+99 = bytes 4..103
    SRH_POIR2,     // +8 = word 0, +114..+121 = bytes 104..111, +132 = word 30, +14..+113 = bytes 4..103
    SRH_TEXT14,    // +14..+113 = the caller's 100 bytes
};

// The range of the category searches, computed from the class records of their codes.
enum SRH_Range {
    SRH_RANGE_CALLER,   // the caller's range is used unchanged
    SRH_RANGE_NEARBY,   // count at +108, codes at +112: +132 raised to the largest nearby range
    SRH_RANGE_DETAIL,   // count at +0, codes at +4: +28 = the largest detail range (0 for no codes)
};

// ---- Operation tables ------------------------------------------------------------------
// Searches (user, uiValue, condition, option): name, result list (-1: the index list of the
// sub-kind in word 1, else 1), search kind, layout, caller's bytes, range, async.
#define SRH_SEARCH_TABLE(X)                                                          \
    X(PIF_SRH_CateSearch, 1, 2, SRH_COPY, 28, SRH_RANGE_CALLER, 1)                   \
    X(PIF_SRH_NearbySearch, 30, 15, SRH_COPY, 136, SRH_RANGE_CALLER, 1)              \
    X(PIF_SRH_NearbySearch6, 41, 6, SRH_COPY, 40, SRH_RANGE_DETAIL, 1)               \
    X(PIF_SRH_RoadSearch, 1, 10, SRH_KEYWORD, 104, SRH_RANGE_CALLER, 1)              \
    X(PIF_SRH_RoadRSearch, 1, 13, SRH_REFINE, 112, SRH_RANGE_CALLER, 1)              \
    X(PIF_SRH_PoiRSearch, 1, 12, SRH_REFINE, 112, SRH_RANGE_CALLER, 1)               \
    X(PIF_SRH_PoiR2Search, 1, 20, SRH_POIR2, 124, SRH_RANGE_CALLER, 1)               \
    X(PIF_SRH_PoiR3Search, 1, 23, SRH_TEXT14, 100, SRH_RANGE_CALLER, 1)              \
    X(PIF_SRH_NameSearch, 1, 17, SRH_COPY, 104, SRH_RANGE_CALLER, 1)                 \
    X(PIF_SRH_Name2Search, 1, 19, SRH_NAME2, 124, SRH_RANGE_CALLER, 1)               \
    X(PIF_SRH_Name3Search, 1, 22, SRH_COPY, 100, SRH_RANGE_CALLER, 1)                \
    X(PIF_SRH_DealerSearch, 1, 18, SRH_COPY, 12, SRH_RANGE_CALLER, 1)                \
    X(PIF_SRH_QuickCrossSearch, 1, 24, SRH_KEYWORD, 104, SRH_RANGE_CALLER, 1)        \
    X(PIF_SRH_QuickCross2Search, 1, 25, SRH_REFINE, 112, SRH_RANGE_CALLER, 1)        \
    X(PIF_SRH_PowerSearch, 1, 29, SRH_COPY, 128, SRH_RANGE_CALLER, 1)                \
    X(PIF_SRH_CrossSearch, 21, 11, SRH_COPY, 8, SRH_RANGE_CALLER, 1)                 \
    X(PIF_SRH_CodeSearch, -1, 3, SRH_COPY, 8, SRH_RANGE_CALLER, 1)                   \
    X(PIF_SRH_Kind4Search, 1, 4, SRH_COPY, 108, SRH_RANGE_CALLER, 1)                 \
    X(PIF_SRH_Kind7Search, 39, 7, SRH_COPY, 44, SRH_RANGE_CALLER, 1)                 \
    X(PIF_SRH_CateSearchSync, 1, 2, SRH_COPY, 28, SRH_RANGE_CALLER, 0)               \
    X(PIF_SRH_CodeSearchSync, -1, 3, SRH_COPY, 8, SRH_RANGE_CALLER, 0)               \
    X(PIF_SRH_Kind4SearchSync, 1, 4, SRH_COPY, 108, SRH_RANGE_CALLER, 0)             \
    X(PIF_SRH_Kind5SearchSync, 1, 5, SRH_COPY, 136, SRH_RANGE_NEARBY, 0)             \
    X(PIF_SRH_NearbySearch6Sync, 13, 6, SRH_COPY, 40, SRH_RANGE_DETAIL, 0)           \
    X(PIF_SRH_Kind7SearchSync, 39, 7, SRH_COPY, 44, SRH_RANGE_CALLER, 0)             \
    X(PIF_SRH_DealerSearchSync, 1, 18, SRH_COPY, 12, SRH_RANGE_CALLER, 0)

// Searches with a fixed option (user, uiValue, condition): name, list, kind, caller's bytes,
// option, async, range. The menus run synchronously and are then read from list 23.
#define SRH_FIXED_SEARCH_TABLE(X)                                 \
    X(PIF_SRH_CateMenuSearch, 23, 0, 12, 0, 0, SRH_RANGE_CALLER)  \
    X(PIF_SRH_AddrMenuSearch, 23, 1, 12, 0, 0, SRH_RANGE_CALLER)  \
    X(PIF_SRH_DealerMenuSearch, 23, 21, 4, 0, 0, SRH_RANGE_CALLER) \
    X(PIF_SRH_DealerMenuSearch2, 23, 26, 4, 0, 0, SRH_RANGE_CALLER) \
    X(PIF_SRH_PickupSearch, 32, 14, 12, 2, 1, SRH_RANGE_CALLER)   \
    X(PIF_SRH_NearbySearchRange, 30, 15, 136, 0, 1, SRH_RANGE_NEARBY)

// Keyword candidates, run synchronously into list 0: (user, uiValue, condition) read as a
// table of 4-byte entries, or (user, uiValue, condition, out52) giving the first 52 bytes.
#define SRH_CANDIDATES_TABLE(X)                                   \
    X(PIF_SRH_RoadSearchCandidates, 10, SRH_KEYWORD, 104)         \
    X(PIF_SRH_NameSearchCandidates, 17, SRH_COPY, 104)            \
    X(PIF_SRH_Name2SearchCandidates, 19, SRH_NAME2, 124)          \
    X(PIF_SRH_Name3SearchCandidates, 22, SRH_COPY, 100)           \
    X(PIF_SRH_QuickCrossSearchCandidates, 24, SRH_KEYWORD, 104)
#define SRH_CANDIDATE_RECORD_TABLE(X)                             \
    X(PIF_SRH_RoadRSearchCandidates, 13, SRH_REFINE, 112)         \
    X(PIF_SRH_PoiRSearchCandidates, 12, SRH_REFINE, 112)          \
    X(PIF_SRH_PoiR2SearchCandidates, 20, SRH_POIR2, 124)          \
    X(PIF_SRH_PoiR3SearchCandidates, 23, SRH_TEXT14, 100)         \
    X(PIF_SRH_QuickCross2SearchCandidates, 25, SRH_REFINE, 112)

// Record counts (user, &count): name, list.
#define SRH_COUNT_TABLE(X)                                                                    \
    X(PIF_SRH_GetMenuCount, 23) X(PIF_SRH_GetClassListCount, 10) X(PIF_SRH_CateGetCount, 1) \
    X(PIF_SRH_NearbyGetCount, 30) X(PIF_SRH_NearbyGetCount41, 41) X(PIF_SRH_RoadGetCount, 1) \
    X(PIF_SRH_RoadRGetCount, 1) X(PIF_SRH_CrossGetCount, 21) X(PIF_SRH_PoiRGetCount, 1)     \
    X(PIF_SRH_PoiR2GetCount, 1) X(PIF_SRH_PoiR3GetCount, 1) X(PIF_SRH_PickupGetCount, 32)   \
    X(PIF_SRH_NameGetCount, 1) X(PIF_SRH_Name2GetCount, 1) X(PIF_SRH_Name3GetCount, 1)      \
    X(PIF_SRH_DealerGetCount, 1) X(PIF_SRH_QuickCrossGetCount, 1)                           \
    X(PIF_SRH_QuickCross2GetCount, 1) X(PIF_SRH_PowerGetCount, 1)                           \
    X(PIF_SRH_RoadGetCandidateCount, 0) X(PIF_SRH_NameGetCandidateCount, 0)                 \
    X(PIF_SRH_Name2GetCandidateCount, 0) X(PIF_SRH_Name3GetCandidateCount, 0)               \
    X(PIF_SRH_QuickCrossGetCandidateCount, 0) X(PIF_SRH_CodeGetCount, 1)                    \
    X(PIF_SRH_Kind4GetCount, 1) X(PIF_SRH_Kind7GetCount, 39)                                \
    X(PIF_SRH_GetGroupCount11, 11) X(PIF_SRH_GetGroupCount12, 12)                           \
    X(PIF_SRH_GetGroupCount34, 34) X(PIF_SRH_GetGroupCount35, 35)

// Pages of 788-byte records through the page window (user, start, count, buffer): name,
// data list, search kind.
#define SRH_PAGE_TABLE(X)                                                                      \
    X(PIF_SRH_CateGetList, 13, 2) X(PIF_SRH_NearbyGetList, 31, 15) X(PIF_SRH_RoadGetList, 13, 10) \
    X(PIF_SRH_RoadRGetList, 13, 13) X(PIF_SRH_PoiRGetList, 13, 12) X(PIF_SRH_PoiR2GetList, 13, 20)  \
    X(PIF_SRH_PoiR3GetList, 13, 23) X(PIF_SRH_PickupGetList, 33, 14) X(PIF_SRH_NameGetList, 13, 17) \
    X(PIF_SRH_Name2GetList, 13, 19) X(PIF_SRH_Name3GetList, 13, 22) X(PIF_SRH_DealerGetList, 13, 18) \
    X(PIF_SRH_QuickCrossGetList, 13, 24) X(PIF_SRH_QuickCross2GetList, 13, 25)                      \
    X(PIF_SRH_PowerGetList, 13, 29) X(PIF_SRH_CodeGetList, 13, 3) X(PIF_SRH_Kind4GetList, 13, 4)

// Lists kept whole, read by position (user, start, count, buffer): name, list.
#define SRH_DETAIL_PAGE_TABLE(X) X(PIF_SRH_NearbyGetDetailList, 41) X(PIF_SRH_CrossGetDetailList, 21)

// Pages of the filtered data list 22 (user, start, count, buffer): name, search kind.
#define SRH_PAGED_TABLE(X)                                                                     \
    X(PIF_SRH_NearbyGetPagedList, 5) X(PIF_SRH_PowerGetPagedList, 29) X(PIF_SRH_CateGetPagedList, 2) \
    X(PIF_SRH_RoadGetPagedList, 10) X(PIF_SRH_PoiRGetPagedList, 12) X(PIF_SRH_RoadRGetPagedList, 13) \
    X(PIF_SRH_NameGetPagedList, 17) X(PIF_SRH_QuickCrossGetPagedList, 24)

// Class filters into list 10 (user, uiValue, 204-byte condition, option): name, kind.
#define SRH_FILTER_TABLE(X)                                                                  \
    X(PIF_SRH_NearbyFilter, 5) X(PIF_SRH_PowerFilter, 29) X(PIF_SRH_CateFilter, 2)           \
    X(PIF_SRH_RoadFilter, 10) X(PIF_SRH_PoiRFilter, 12) X(PIF_SRH_RoadRFilter, 13)           \
    X(PIF_SRH_NameFilter, 17) X(PIF_SRH_QuickCrossFilter, 24)

// Sorts (user, uiValue, three sort words): name, result list, source list, kind.
#define SRH_SORT_TABLE(X)                                                                      \
    X(PIF_SRH_CateSort, 9, 1, 2) X(PIF_SRH_Kind5Sort, 9, 1, 5) X(PIF_SRH_PoiRSort, 9, 1, 12)   \
    X(PIF_SRH_NameSort, 9, 1, 17) X(PIF_SRH_Name2Sort, 9, 1, 19) X(PIF_SRH_PoiR2Sort, 9, 1, 20) \
    X(PIF_SRH_CateSortFiltered, 36, 10, 2) X(PIF_SRH_PoiRSortFiltered, 36, 10, 12)               \
    X(PIF_SRH_NameSortFiltered, 36, 10, 17)

// Lists read whole by the synchronous list request (user, maxCount, &count, buffer): name,
// list, record size.
#define SRH_LIST_SYNC_TABLE(X)                                                                 \
    X(PIF_SRH_CateMenuGetList, 23, 168) X(PIF_SRH_AddrMenuGetList, 23, 420)                    \
    X(PIF_SRH_DealerMenuGetList, 23, 132) X(PIF_SRH_DealerMenuGetList2, 23, 132)               \
    X(PIF_SRH_Kind7GetDetailList, 39, 788) X(PIF_SRH_NearbyGetList41, 41, 788)                 \
    X(PIF_SRH_CrossGetList21, 21, 788) X(PIF_SRH_GetGroupList11, 11, 12)                       \
    X(PIF_SRH_GetGroupList12, 12, 12) X(PIF_SRH_GetGroupList34, 34, 12)                        \
    X(PIF_SRH_GetGroupList35, 35, 12)

// Keyword candidates (user, buffer, maxCount, &count): 4-byte entries of list 0.
#define SRH_CANDIDATE_LIST_TABLE(X)                                                            \
    X(PIF_SRH_RoadGetCandidates) X(PIF_SRH_NameGetCandidates) X(PIF_SRH_Name2GetCandidates)   \
    X(PIF_SRH_Name3GetCandidates) X(PIF_SRH_QuickCrossGetCandidates)

// One record's detail (804 bytes) or point information (384 bytes) (user, index, buffer):
// name, list.
#define SRH_ITEM_DETAIL_TABLE(X) \
    X(PIF_SRH_GetItemDetail, 13) X(PIF_SRH_CrossGetDetail, 21) X(PIF_SRH_GetPagedItemDetail, 22)
#define SRH_POINT_INFO_TABLE(X)                                                                  \
    X(PIF_SRH_GetRecordPointInfo, 13) X(PIF_SRH_GetPagedPointInfo, 22) X(PIF_SRH_NearbyGetPointInfo, 31) \
    X(PIF_SRH_PickupGetPointInfo, 33) X(PIF_SRH_Kind7GetPointInfo, 39) X(PIF_SRH_NearbyGetPointInfo41, 41)

// Category lists built from the last index list: name, list, mask. The "All" forms read every
// record (value 0); the others the records whose code and-ed with the mask equals `value`.
#define SRH_CLASS_ALL_TABLE(X) X(PIF_SRH_ClassNamesAll, 24, 0xF000u) X(PIF_SRH_ClassRecordsAll, 27, 0xFF000000u)
#define SRH_CLASS_TABLE(X)                                                                      \
    X(PIF_SRH_ClassNamesL2, 25, 0xF000u) X(PIF_SRH_ClassNamesL3, 26, 0xFFE0u)                 \
    X(PIF_SRH_ClassRecordsL2, 28, 0xFF000000u) X(PIF_SRH_ClassRecordsL3, 29, 0xFFFF0000u)

// ---- Declarations generated from the tables ----------------------------------------------
#define SRH_DECL_SEARCH(name, ...) int name(int32_t user, uint32_t uiValue, const void* condition, uint32_t option);
#define SRH_DECL_FIXED(name, ...) int name(int32_t user, uint32_t uiValue, const void* condition);
#define SRH_DECL_RECORD(name, ...) int name(int32_t user, uint32_t uiValue, const void* condition, void* out52);
#define SRH_DECL_COUNT(name, ...) int name(int32_t user, uint32_t* count);
#define SRH_DECL_PAGE(name, ...) int name(int32_t user, uint32_t start, uint32_t count, void* buffer);
#define SRH_DECL_SORT(name, ...) int name(int32_t user, uint32_t uiValue, const uint32_t sortWords[3]);
#define SRH_DECL_LIST(name, ...) int name(int32_t user, uint32_t maxCount, uint32_t* count, void* buffer);
#define SRH_DECL_CANDIDATES(name) int name(int32_t user, void* buffer, uint32_t maxCount, uint32_t* count);
#define SRH_DECL_ITEM(name, ...) int name(int32_t user, uint32_t index, void* buffer);
#define SRH_DECL_CLASS_ALL(name, ...)                                                          \
    int name##Count(int32_t user, uint32_t* count);                                            \
    int name##Get(int32_t user, uint32_t maxCount, uint32_t* count, void* buffer);
#define SRH_DECL_CLASS(name, ...)                                                              \
    int name##Count(int32_t user, uint32_t value, uint32_t* count);                            \
    int name##Get(int32_t user, uint32_t value, uint32_t maxCount, uint32_t* count, void* buffer);

SRH_SEARCH_TABLE(SRH_DECL_SEARCH)
SRH_FILTER_TABLE(SRH_DECL_SEARCH)
SRH_FIXED_SEARCH_TABLE(SRH_DECL_FIXED)
SRH_CANDIDATES_TABLE(SRH_DECL_FIXED)
SRH_CANDIDATE_RECORD_TABLE(SRH_DECL_RECORD)
SRH_COUNT_TABLE(SRH_DECL_COUNT)
SRH_PAGE_TABLE(SRH_DECL_PAGE)
SRH_DETAIL_PAGE_TABLE(SRH_DECL_PAGE)
SRH_PAGED_TABLE(SRH_DECL_PAGE)
SRH_SORT_TABLE(SRH_DECL_SORT)
SRH_LIST_SYNC_TABLE(SRH_DECL_LIST)
SRH_CANDIDATE_LIST_TABLE(SRH_DECL_CANDIDATES)
SRH_ITEM_DETAIL_TABLE(SRH_DECL_ITEM)
SRH_POINT_INFO_TABLE(SRH_DECL_ITEM)
SRH_CLASS_ALL_TABLE(SRH_DECL_CLASS_ALL)
SRH_CLASS_TABLE(SRH_DECL_CLASS)

// ---- Operations of their own -------------------------------------------------------------
// Record count of the result list of the user's last search kind (6 -> 13, 7 -> 39, 11 -> 21,
// 14 -> 32, 15 -> 30, else 1); count 0 and -2 for an invalid user.
int PIF_SRH_GetResultCount(int32_t user, uint32_t* count);
int PIF_SRH_GetAreaNames(uint32_t areaCode, char* names3x80);
// The area of the vehicle position becomes the search's current area (written to *area).
int PIF_SRH_SetAreaFromCarPosition(uint32_t* area);
int PIF_SRH_PassThrough(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f);
int PIF_SRH_InitCateMenu(void);
// Level 0 or 1 (a negative level is passed as -1); 2 or more is refused with -1.
int PIF_SRH_SetDealerMenuLevel(int32_t level, uint16_t* code);
// Information about a crossing point (20-byte point condition; 820-byte record).
int PIF_SRH_CrossGetPointInfo(int32_t user, const void* point20, void* buffer);
int PIF_SRH_GetPointInfoByCode(int32_t user, uint32_t code, void* buffer);
int PIF_SRH_GetClassInfo32(uint32_t code, void* out104);
// Index list 4..7 (count) and data list 17..20 (page) of a code search's sub-kind 0..3.
int PIF_SRH_CodeGetSubCount(int32_t user, uint32_t subKind, uint32_t* count);
int PIF_SRH_CodeGetSubList(int32_t user, uint32_t subKind, uint32_t start, uint32_t count, void* buffer);

// Area-code helpers: AABBCC codes of three bytes, or codes with a level in the top byte.
uint32_t SRH_SpreadAreaCode(uint32_t code);       // the rule of PIF_SRH_SetAreaFromCarPosition
int SRH_AreaLevel(uint32_t code);                 // 2, 1, 0, or 4 for no level
int SRH_IsFlatProvince(uint32_t code);            // top byte 0x11, 0x12, 0x31, 0x50, 0x72 or 0x73
int SRH_HasTopOrLowByte(uint32_t code);
// First of `n` 4-byte entries whose first two bytes equal the engine form of `text2`; the
// entry and its value shifted right by 8, 16 and 24 bits go to out[0..3] (0s when none).
int SRH_LookUpText(const void* text2, const uint32_t* table, uint32_t n, uint32_t out[4]);
