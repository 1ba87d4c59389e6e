// The interface's search operations. Most of them are one-line forwarders generated from the
// tables of Search.h: each traces, refuses an id that is not a search user, lays out the
// caller's condition for the search kind and calls its search-proxy operation.
#include "Source/Proxy/Search.h"

#include "Source/ISProxy/SearchProxy/CacheManager.h"
#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/engines/IS_Search.h"

#include <algorithm>
#include <cstring>

namespace {

// The operation part is __COUNTER__, which grows with each SRH_OP expansion, so a row added to a
// table of Search.h shifts the trace number of every operation expanded after it.
const uint32_t kTraceBase = 0x21080;   // trace numbers of this file: base + operation
const uint32_t kConditionSize = 204;
// Ten codes take 20 bytes: from +112 they end right at the range word at +132, and from +4 they
// end at +24, below the range word at +28.
const uint32_t kMaxClassCodes = 10;    // the condition has room for ten 16-bit codes
const uint32_t kClassMenuCode = 182;
const uint32_t kNearbyRangeDefault = 20000;
const uint32_t kDetailRangeDefault = 150;

uint32_t Get32(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
void Put32(uint8_t* p, size_t offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }

bool IsUser(int32_t user) { return SP_ValidUser(user) != nullptr; }

// The caller's condition laid out in the condition area.
void Pack(SRH_Layout layout, uint32_t size, const void* condition, uint8_t out[kConditionSize]) {
    // Only SRH_COPY looks at `size`; the other layouts read fixed offsets, up to caller byte 123
    // for SRH_NAME2 and SRH_POIR2, so the caller's block must really be that long. Clearing the
    // area first makes every byte a layout does not fill 0.
    const uint8_t* c = static_cast<const uint8_t*>(condition);
    std::memset(out, 0, kConditionSize);
    switch (layout) {
    case SRH_COPY: std::memcpy(out, c, std::min(size, kConditionSize)); break;
    case SRH_KEYWORD:
        std::memcpy(out + 100, c, 4);
        std::memcpy(out, c + 4, 100);
        break;
    // The caller's words 0 and 1 are not carried over, and +12 and +13 stay 0 between the word and
    // the text.
    case SRH_REFINE:
        std::memcpy(out + 8, c + 8, 4);
        std::memcpy(out + 14, c + 12, 100);
        break;
    // Caller bytes 112 to 119 (words 28 and 29) are left out, here and in SRH_POIR2.
    case SRH_NAME2:
        std::memcpy(out + 100, c, 4);
        std::memcpy(out + 116, c + 104, 4);
        std::memcpy(out + 120, c + 108, 4);
        std::memcpy(out + 132, c + 120, 4);
        std::memcpy(out, c + 4, 100);
        break;
    // Caller bytes 4 to 111 end up contiguous at +14 to +121, although they are copied in two
    // pieces.
    case SRH_POIR2:
        std::memcpy(out + 8, c, 4);
        std::memcpy(out + 114, c + 104, 8);
        std::memcpy(out + 132, c + 120, 4);
        std::memcpy(out + 14, c + 4, 100);
        break;
    case SRH_TEXT14: std::memcpy(out + 14, c, 100); break;
    }
}

// The largest range of the class records of n codes (the fallback for a failed look-up).
uint32_t LargestRange(const uint8_t* codes, uint32_t n, int (*word)(uint16_t, uint32_t*)) {
    // Codes beyond the tenth are ignored, so a count of 12 reads ten and never runs into the range
    // word behind them. With n = 0 the result is 0.
    uint32_t largest = 0;
    for (uint32_t k = 0; k < std::min(n, kMaxClassCodes); ++k) {
        uint16_t code;
        std::memcpy(&code, codes + 2 * k, 2);
        uint32_t value = 0;
        word(code, &value);   // gives the fallback value when the class is unknown
        largest = std::max(largest, value);
    }
    return largest;
}

// Works on the packed copy, so the caller's own condition keeps its range.
void ApplyRange(SRH_Range range, uint8_t* c) {
    if (range == SRH_RANGE_NEARBY) {
        uint32_t n = Get32(c, 108);
        // The range is only ever raised: with class ranges 3000 and 8000, a caller's 5000 becomes
        // 8000 while 10000 stays. Without codes the caller's value stands.
        if (n > 0) Put32(c, 132, std::max(Get32(c, 132), LargestRange(c + 112, n, SP_GetClassWord8)));
    } else if (range == SRH_RANGE_DETAIL) {
        uint32_t n = Get32(c, 0);
        // Unlike the nearby rule this overwrites whatever the caller put at +28, also when there
        // are no codes.
        Put32(c, 28, n > 0 ? LargestRange(c + 4, n, SP_GetClassWord4) : 0);
    }
}

// Sub-kind 0..3 of a code search -> index list 4..7; -1 for any other.
int32_t SubKindList(uint32_t subKind) { return subKind < 4 ? static_cast<int32_t>(4 + subKind) : -1; }

// Common path of the table searches: pack the condition, adjust its range, settle the result list,
// then hand over to SP_Search. The range step must follow the packing because its offsets are
// those of the condition area.
int Search(int32_t user, uint32_t uiValue, int32_t list, int32_t kind, SRH_Layout layout, uint32_t size,
           SRH_Range range, const void* condition, uint32_t option, int async) {
    if (!condition) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint8_t packed[kConditionSize];
    Pack(layout, size, condition, packed);
    ApplyRange(range, packed);
    // Only the code searches come with list -1. They use SRH_COPY with 8 bytes, so the sub-kind is
    // still at +4: sub-kind 2 selects list 6, and sub-kind 9 falls back to list 1.
    if (list < 0) {
        list = SubKindList(Get32(packed, 4));
        if (list < 0) list = 1;
    }
    return SP_Search(user, uiValue, list, kind, packed, option, async);
}

// Candidates go to list 0 whatever the kind, so the list does not tell which search filled it.
// `record` selects the form that fills out52; otherwise the entries are fetched later from list 0
// by the SRH_CANDIDATE_LIST_TABLE operations. A null condition gives -1 without an assertion.
int Candidates(int32_t user, uint32_t uiValue, int32_t kind, SRH_Layout layout, uint32_t size, const void* condition,
               void* out52, bool record) {
    if (!condition) return -1;
    uint8_t packed[kConditionSize];
    Pack(layout, size, condition, packed);
    if (record) return SP_SearchSync(user, uiValue, 0, kind, packed, 0, 0, out52);
    return SP_SearchCandidates(user, uiValue, 0, kind, packed, 0, 0);
}

}  // namespace

// Every operation: trace in, the body's result (a user id is checked first where there is
// one), trace out.
#define SRH_OP(ret, name, params, body)                    \
    ret name params {                                      \
        const uint32_t traceNo = kTraceBase + __COUNTER__; \
        SF_TraceIn(traceNo);                               \
        ret rc = (body);                                   \
        SF_TraceOut(traceNo);                              \
        return rc;                                         \
    }
// The parameter list must contain a parameter named `user`. `call` sits in a conditional, so it is
// not evaluated for an invalid id, yet the trace is still closed.
#define SRH_USER_OP(name, params, call) SRH_OP(int, name, params, IsUser(user) ? (call) : SRH_ERR_INVALID_USER)

#define SRH_DEF_SEARCH(name, list, kind, layout, size, range, async)                                \
    SRH_USER_OP(name, (int32_t user, uint32_t uiValue, const void* condition, uint32_t option),     \
                Search(user, uiValue, list, kind, layout, size, range, condition, option, async))
// The columns differ in order from SRH_SEARCH_TABLE, with the range last and no layout.
// PIF_SRH_PickupSearch (32, 14, 12, 2, 1) means list 32, kind 14, 12 bytes, option 2, async 1.
#define SRH_DEF_FIXED(name, list, kind, size, option, async, range)                              \
    SRH_USER_OP(name, (int32_t user, uint32_t uiValue, const void* condition),                    \
                Search(user, uiValue, list, kind, SRH_COPY, size, range, condition, option, async))
#define SRH_DEF_CANDIDATES(name, kind, layout, size)                          \
    SRH_USER_OP(name, (int32_t user, uint32_t uiValue, const void* condition), \
                Candidates(user, uiValue, kind, layout, size, condition, nullptr, false))
#define SRH_DEF_RECORD(name, kind, layout, size)                                           \
    SRH_USER_OP(name, (int32_t user, uint32_t uiValue, const void* condition, void* out52), \
                Candidates(user, uiValue, kind, layout, size, condition, out52, true))
#define SRH_DEF_COUNT(name, list) SRH_USER_OP(name, (int32_t user, uint32_t* count), SP_GetListCount(user, list, count))
#define SRH_PAGE_PARAMS (int32_t user, uint32_t start, uint32_t count, void* buffer)
#define SRH_DEF_PAGE(name, list, kind) \
    SRH_USER_OP(name, SRH_PAGE_PARAMS, SP_GetListData(user, list, kind, start, count, buffer))
#define SRH_DEF_DETAIL_PAGE(name, list) \
    SRH_USER_OP(name, SRH_PAGE_PARAMS, SP_GetDetailList(user, list, SP_DATA_RECORD_SIZE, start, count, buffer))
// One list, 22, serves all these operations, so the kind is what sets them apart.
#define SRH_DEF_PAGED(name, kind) \
    SRH_USER_OP(name, SRH_PAGE_PARAMS, SP_GetPagedList(user, 22, kind, start, count, buffer))
// The condition does not go through Pack or ApplyRange: the caller supplies the 204-byte area
// already in its final layout.
#define SRH_DEF_FILTER(name, kind)                                                              \
    SRH_USER_OP(name, (int32_t user, uint32_t uiValue, const void* condition, uint32_t option), \
                SP_Filter(user, uiValue, 10, kind, condition, option, 1))
// The result list comes before the source list. The "Filtered" sorts read list 10 and write list
// 36, so the matching filter has to have filled list 10 first.
#define SRH_DEF_SORT(name, result, source, kind)                                    \
    SRH_USER_OP(name, (int32_t user, uint32_t uiValue, const uint32_t sortWords[3]), \
                SP_Sort(user, uiValue, result, source, kind, sortWords, 1))
#define SRH_DEF_LIST(name, list, size)                                                  \
    SRH_USER_OP(name, (int32_t user, uint32_t maxCount, uint32_t* count, void* buffer), \
                SP_GetListSync(user, list, size, maxCount, count, buffer))
// These operations take the buffer before maxCount, the reverse of SRH_DEF_LIST; the call puts the
// arguments back in the order SP_GetListSync expects.
#define SRH_DEF_CANDIDATE_LIST(name)                                                    \
    SRH_USER_OP(name, (int32_t user, void* buffer, uint32_t maxCount, uint32_t* count), \
                SP_GetListSync(user, 0, 4, maxCount, count, buffer))
#define SRH_DEF_ITEM(name, list) \
    SRH_USER_OP(name, (int32_t user, uint32_t index, void* buffer), SP_GetItemDetail(user, list, index, buffer))
#define SRH_DEF_POINT(name, list) \
    SRH_USER_OP(name, (int32_t user, uint32_t index, void* buffer), SP_GetRecordPointInfo(user, list, index, buffer))
// The list number decides the family: 24 to 26 are class names, 27 to 29 class records. A new
// category list must keep to this split at 27.
#define SRH_CLASS_COUNT(list) ((list) < 27 ? SP_CountClassNames : SP_CountClassRecords)
#define SRH_CLASS_GET(list) ((list) < 27 ? SP_GetClassNames : SP_GetClassRecords)
// Each row makes two operations, a Count and a Get, and so uses two trace numbers.
#define SRH_DEF_CLASS_ALL(name, list, mask)                                                        \
    SRH_USER_OP(name##Count, (int32_t user, uint32_t* count), SRH_CLASS_COUNT(list)(user, list, 0, mask, count)) \
    SRH_USER_OP(name##Get, (int32_t user, uint32_t maxCount, uint32_t* count, void* buffer),       \
                SRH_CLASS_GET(list)(user, list, 0, mask, maxCount, count, buffer))
// `value` must lie within the mask to match anything: with mask 0xF000, value 0x3000 takes code
// 0x3123, while value 0x3100 takes none.
#define SRH_DEF_CLASS(name, list, mask)                                                               \
    SRH_USER_OP(name##Count, (int32_t user, uint32_t value, uint32_t* count),                         \
                SRH_CLASS_COUNT(list)(user, list, value, mask, count))                                 \
    SRH_USER_OP(name##Get, (int32_t user, uint32_t value, uint32_t maxCount, uint32_t* count, void* buffer), \
                SRH_CLASS_GET(list)(user, list, value, mask, maxCount, count, buffer))

SRH_SEARCH_TABLE(SRH_DEF_SEARCH)
SRH_FIXED_SEARCH_TABLE(SRH_DEF_FIXED)
SRH_CANDIDATES_TABLE(SRH_DEF_CANDIDATES)
SRH_CANDIDATE_RECORD_TABLE(SRH_DEF_RECORD)
SRH_COUNT_TABLE(SRH_DEF_COUNT)
SRH_PAGE_TABLE(SRH_DEF_PAGE)
SRH_DETAIL_PAGE_TABLE(SRH_DEF_DETAIL_PAGE)
SRH_PAGED_TABLE(SRH_DEF_PAGED)
SRH_FILTER_TABLE(SRH_DEF_FILTER)
SRH_SORT_TABLE(SRH_DEF_SORT)
SRH_LIST_SYNC_TABLE(SRH_DEF_LIST)
SRH_CANDIDATE_LIST_TABLE(SRH_DEF_CANDIDATE_LIST)
SRH_ITEM_DETAIL_TABLE(SRH_DEF_ITEM)
SRH_POINT_INFO_TABLE(SRH_DEF_POINT)
SRH_CLASS_ALL_TABLE(SRH_DEF_CLASS_ALL)
SRH_CLASS_TABLE(SRH_DEF_CLASS)

// ---- Operations of their own -------------------------------------------------------------
namespace {

// Checks the user itself instead of through SRH_USER_OP, because it also needs the user's record
// and must set the count to 0 for an invalid id.
int ResultCount(int32_t user, uint32_t* count) {
    if (!count) return -1;
    // The look-up and the read of the kind share one lock, so the record cannot change between
    // them. After the unlock `u` is only compared with null, and the copied kind is used.
    SP_Lock();
    const SearchUserRecord* u = SP_ValidUser(user);
    int32_t kind = u ? u->frame.kind : -1;
    SP_Unlock();
    if (!u) {
        SF_ASSERT_FAIL();
        *count = 0;
        return SRH_ERR_INVALID_USER;
    }
    // These are the lists the searches of each kind write to; for kind 6 it is the list of the
    // synchronous form, 13.
    int32_t list = kind == 6 ? 13 : kind == 7 ? 39 : kind == 11 ? 21 : kind == 14 ? 32 : kind == 15 ? 30 : 1;
    return SP_GetListCount(user, list, count);
}

int AreaFromCarPosition(uint32_t* area) {
    uint32_t code = 0;
    if (RGP_GetAreaCode(&code) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The search engine gets the area code with its level in the top byte, hence the spreading
    // first. If the position has no area code, the current area is left as it was.
    return IS_Search_SetCurrentArea(SRH_SpreadAreaCode(code), area);
}

int InitCateMenu() {
    if (SP_PrepareClassMenu(kClassMenuCode) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int DealerMenuLevel(int32_t level, uint16_t* code) {
    // Levels from 2 up are refused before the engine is called, so `code` is not touched; -5 is
    // passed on as -1.
    if (level >= 2) return -1;
    return IS_Search_SetDealerMenuLevel(level < 0 ? -1 : level, code);
}

int SubCount(int32_t user, uint32_t subKind, uint32_t* count) {
    int32_t list = SubKindList(subKind);
    return list < 0 ? -1 : SP_GetListCount(user, list, count);
}

int SubList(int32_t user, uint32_t subKind, uint32_t start, uint32_t count, void* buffer) {
    int32_t list = SubKindList(subKind);
    // The index and data lists run in parallel, 13 apart: sub-kind 2 has its count in list 6 and
    // its records in list 19. The 3 is the kind of the code searches.
    return list < 0 ? -1 : SP_GetListData(user, list + 13, 3, start, count, buffer);   // 4..7 -> 17..20
}

}  // namespace

SRH_OP(int, PIF_SRH_GetResultCount, (int32_t user, uint32_t* count), ResultCount(user, count))
SRH_OP(int, PIF_SRH_GetAreaNames, (uint32_t areaCode, char* names3x80), IS_Search_GetAreaNames(areaCode, names3x80))
SRH_OP(int, PIF_SRH_SetAreaFromCarPosition, (uint32_t* area), AreaFromCarPosition(area))
SRH_OP(int, PIF_SRH_PassThrough, (uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f),
       IS_Search_PassThrough(a, b, c, d, e, f))
SRH_OP(int, PIF_SRH_InitCateMenu, (void), InitCateMenu())
SRH_OP(int, PIF_SRH_SetDealerMenuLevel, (int32_t level, uint16_t* code), DealerMenuLevel(level, code))
SRH_USER_OP(PIF_SRH_CrossGetPointInfo, (int32_t user, const void* point20, void* buffer),
            SP_GetPointInfo(user, point20, buffer))
SRH_USER_OP(PIF_SRH_GetPointInfoByCode, (int32_t user, uint32_t code, void* buffer),
            SP_GetPointInfoByCode(user, code, buffer))
SRH_OP(int, PIF_SRH_GetClassInfo32, (uint32_t code, void* out104), SP_GetClassInfo32(code, out104))
SRH_USER_OP(PIF_SRH_CodeGetSubCount, (int32_t user, uint32_t subKind, uint32_t* count), SubCount(user, subKind, count))
SRH_USER_OP(PIF_SRH_CodeGetSubList, (int32_t user, uint32_t subKind, uint32_t start, uint32_t count, void* buffer),
            SubList(user, subKind, start, count, buffer))

// ---- Area codes -------------------------------------------------------------------------
int SRH_IsFlatProvince(uint32_t code) {
    // Tests the top byte, so an AABBCC code must be spread first; unspread, its top byte is 0 and
    // the answer is 0.
    switch (code >> 24) {
    case 0x11: case 0x12: case 0x31: case 0x50: case 0x72: case 0x73: return 1;
    default: return 0;
    }
}

// 0x320105 becomes 0x32010005. 0x110105 first becomes 0x11010005 and then, as 0x11 is a flat
// province, 0x11000005. A code that already has a top byte is returned as it is, even for a flat
// province.
uint32_t SRH_SpreadAreaCode(uint32_t code) {
    if (code & 0xFF000000u) return code;
    uint32_t spread = ((code & 0x00FFFF00u) << 8) | (code & 0xFFu);   // AABBCC -> AABB00CC
    if (SRH_IsFlatProvince(spread)) spread &= 0xFF0000FFu;            // AA0000CC
    return spread;
}

// The lowest filled part wins, so the order of the tests matters: 0x32010005 gives 2, 0x32010000
// gives 1 and 0x32000000 gives 0. Bits 8 to 15 are not looked at, and an unspread 0x320100 would
// give 1.
int SRH_AreaLevel(uint32_t code) {
    if (code & 0xFFu) return 2;
    if (code & 0x00FF0000u) return 1;
    if (code & 0xFF000000u) return 0;
    return 4;
}

int SRH_HasTopOrLowByte(uint32_t code) { return (code & 0xFF0000FFu) != 0; }

int SRH_LookUpText(const void* text2, const uint32_t* table, uint32_t n, uint32_t out[4]) {
    // A null table is accepted when n is 0 and then yields four zeros. On -1 `out` is not written.
    if (!text2 || !out || (n > 0 && !table)) return -1;
    uint8_t converted[2] = {};
    IS_Search_ConvertKeyword(text2, converted, 2, 0);
    uint32_t entry = 0;
    // The comparison covers the first two bytes as they lie in memory, and the first match wins
    // over later duplicates.
    for (uint32_t k = 0; k < n; ++k)
        if (std::memcmp(&table[k], converted, 2) == 0) {
            entry = table[k];
            break;
        }
    // The shifted values are not masked to a byte: entry 0x12345678 gives 0x12345678, 0x123456,
    // 0x1234 and 0x12. The return value is 0 with or without a match, so a caller has to look at
    // out[0].
    out[0] = entry;
    out[1] = entry >> 8;
    out[2] = entry >> 16;
    out[3] = entry >> 24;
    return 0;
}
