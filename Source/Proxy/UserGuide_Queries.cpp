// The guidance interface's questions to the guidance engine: each one a traced call of the
// guidance information's query, the pointers it needs checked first.
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/UserGuide.h"

namespace {

// Passes the interface's questions on to the guidance engine and keeps no state between calls. The
// trace object opened at the top of each function lives until the function returns, so it spans
// the argument check as well as the engine call. Pointers that a function insists on are tested
// before the engine is reached; the engine's answer then goes back to the caller, in a few places
// reduced to 0 or -1. Trace numbers 1 to 20 are each used once and do not follow the order of the
// functions, so a new function needs a number of its own.
const uint32_t kTraceBase = 0x11100 + 0x40;   // after the guidance interface's own numbers
const uint32_t kGuideListKinds = 3;

// Reports a failed check and yields -1, so that a refusal is a single return statement in the
// callers.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

}  // namespace

int PIF_GetAddressTexts(char texts[3][SF_TEXT_SIZE]) {
    SF_PifTrace trace(kTraceBase, 1);
    if (!texts) return Refuse();
    return RGP_GetAddressTexts(texts);
}

int PIF_GetPointAddressTexts(int32_t x, int32_t y, char texts[3][SF_TEXT_SIZE]) {
    SF_PifTrace trace(kTraceBase, 2);
    // Null texts go through to the engine here, unlike in PIF_GetAddressTexts, and any nonzero
    // engine result becomes -1.
    return RGP_GetPointAddressTexts(x, y, texts) == 0 ? 0 : -1;
}

int PIF_GetRoadNumbers(RGP_RoadNumberRecord* record) {
    SF_PifTrace trace(kTraceBase, 3);
    if (!record) return Refuse();
    return RGP_GetRoadNumbers(record) == 0 ? 0 : -1;
}

int PIF_GetGuidanceRecord17(GuidanceRecord17* record) {
    SF_PifTrace trace(kTraceBase, 20);
    if (!record) return Refuse();
    // Cleared first, so the name reads as an empty string and not as old caller data if the engine
    // writes nothing.
    std::memset(record, 0, sizeof *record);
    // A failed lookup raises a failed check here, whereas PIF_GetRoadNumbers returns its -1
    // without one.
    if (RGP_GetPlaceName(record->name) != 0) return Refuse();
    return 0;
}

int PIF_CheckGuideItem(uint32_t kind, uint32_t item) {
    SF_PifTrace trace(kTraceBase, 4);
    // The result is a yes or no, so a bad kind must give 0: the usual -1 is nonzero and would read
    // as yes. Kind 2 passes, kind 3 does not.
    if (kind >= kGuideListKinds) {
        SF_ASSERT_FAIL();
        return 0;
    }
    return RGP_CheckGuideItem(kind, item);
}

int PIF_GetGuideItemCount(uint32_t kind, uint32_t* count) {
    SF_PifTrace trace(kTraceBase, 5);
    if (!count) return Refuse();
    return RGP_GetGuideItemCount(kind, count);
}

int PIF_GetGuideItemList(uint32_t kind, uint32_t n, uint32_t* count, GuideListEntry* records) {
    SF_PifTrace trace(kTraceBase, 6);
    // A capacity of 0 is refused like a null pointer, before the engine is asked.
    if (n == 0 || !count || !records) return Refuse();
    return RGP_GetGuideItemList(kind, n, count, records);
}

int PIF_GetGuideItems(uint32_t kind, uint32_t key, int32_t mode, uint32_t* next) {
    SF_PifTrace trace(kTraceBase, 7);
    if (!next) return Refuse();
    return RGP_GetGuideItems(kind, key, mode, next);
}

int PIF_GetGuideItemInfo(uint32_t kind, uint32_t start, int32_t mode, uint32_t n, uint32_t* count,
                         GuideItemInfo* out) {
    SF_PifTrace trace(kTraceBase, 8);
    if (n == 0 || !count || !out) return Refuse();
    return RGP_GetGuideItemInfo(kind, start, mode, n, count, out);
}

int PIF_GetGuidanceEntries(uint32_t first, uint32_t* count, UG_GuidanceEntry* entries) {
    SF_PifTrace trace(kTraceBase, 9);
    if (!count || !entries) return Refuse();
    return RGP_GetGuidanceEntries(first, count, entries, 0);
}

int PIF_GetRoadListPage(uint32_t first, uint32_t mode, uint32_t n, uint32_t* count, uint32_t option,
                        RGP_RoadListRow* rows) {
    SF_PifTrace trace(kTraceBase, 10);
    if (n == 0 || !count || !rows) return Refuse();
    return RGP_GetRoadListPage(first, mode, n, count, option, rows);
}

int PIF_GetGuidanceData234(uint32_t* number) {
    SF_PifTrace trace(kTraceBase, 19);
    if (!number) return Refuse();
    return RGP_GetCurrentRoad(number);
}

int PIF_GetGuidanceValueA(uint32_t* value, uint32_t key) {
    SF_PifTrace trace(kTraceBase, 11);
    if (!value) return Refuse();
    return RGP_GetGuidanceValueA(value, key);
}

int PIF_GetGuidancePairs(int32_t n, uint32_t (*pairs)[2]) {
    SF_PifTrace trace(kTraceBase, 12);
    // A null array is refused only when pairs are wanted: n = 1 with null ends here, n = 0 with
    // null goes on to the engine.
    if (n > 0 && !pairs) return Refuse();
    return RGP_GetGuidancePairs(n, pairs);
}

int PIF_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* out) {
    SF_PifTrace trace(kTraceBase, 13);
    if (!out) return Refuse();
    return RGP_GetGuidanceValueB(a, b, out, 0);
}

int PIF_GuidanceCommandC(uint32_t command) {
    SF_PifTrace trace(kTraceBase, 14);
    return RGP_GuidanceCommandC(command);
}

int PIF_GuidanceQueryD(uint32_t* a, uint32_t b, uint32_t c, uint32_t d) {
    SF_PifTrace trace(kTraceBase, 15);
    if (!a) return Refuse();
    return RGP_GuidanceQueryD(a, b, c, d);
}

int PIF_GetCourseGuidance(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                          uint32_t h) {
    SF_PifTrace trace(kTraceBase, 16);
    return RGP_GetCourseGuidance(a, b, c, d, e, f, g, h);
}

int PIF_GetGuidanceParam(uint32_t* value) {
    SF_PifTrace trace(kTraceBase, 17);
    if (!value) return Refuse();
    return RGP_GetParam(value, 0, 0);
}

int PIF_SetGuidanceParam(uint32_t value) {
    SF_PifTrace trace(kTraceBase, 18);
    // The engine takes the value by address. It is this function's own parameter, so the pointer
    // is good only until the call returns.
    return RGP_SetParam(&value, 0, 0, 0);
}
