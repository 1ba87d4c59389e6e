/*
 * Gives lists of whole routes their page reads, adding, updating and single reads. Page reads copy
 * records out of the page buffer that the user-data list base is given; the other calls go
 * straight to the service functions in the route table and turn a nonzero result into a trace and
 * -1.
 */
#include "Lib/UILib_RouteList.h"

#include <cstring>

#include "platform/vkl/VKL.h"

namespace {

// A route point's 8-byte value at point byte 24.
const uint8_t* PointValue(const HistoryEntry& p) { return p.opaque22 + 2; }
uint8_t* PointValue(HistoryEntry& p) { return p.opaque22 + 2; }

}  // namespace

UILib_RouteList::UILib_RouteList(const UserListOps& ops, const RouteListOps& routeOps)
    : UILib_UserDataList(ops, page_, DELETE_GETCURRENT_GO_ON), routeOps_(routeOps) {}

void UILib_RouteList::CopyRoute(const void* record, RouteHistEntry* out) {
    const RouteHistEntry& r = *static_cast<const RouteHistEntry*>(record);
    // The record is cleared first because the copy skips parts of each point's opaque bytes, which
    // then read as zero.
    memset(out, 0, sizeof *out);
    out->value0 = r.value0;
    out->value2 = r.value2;
    memcpy(out->opaque4, r.opaque4, sizeof out->opaque4);
    memcpy(out->name, r.name, sizeof out->name);
    for (size_t k = 0; k < sizeof r.points / sizeof r.points[0]; ++k) {
        const HistoryEntry& p = r.points[k];
        HistoryEntry& q = out->points[k];
        q.kind = p.kind;
        memcpy(q.values, p.values, sizeof q.values);
        memcpy(PointValue(q), PointValue(p), 8);
        VKL_Fenrik_StrCopy(q.name, p.name, sizeof q.name);
        VKL_Fenrik_StrCopy(q.text2, p.text2, sizeof q.text2);
    }
}

void UILib_RouteList::GetPageItems(RouteHistEntry* out, int32_t n, int32_t* count) {
    CopyPage(out, n, count, CopyRoute);
}

void UILib_RouteList::GetPageItem(RouteHistEntry* out, int32_t position) {
    if (out && position >= 0 && position < PAGE_ROWS) CopyRoute(PageRecord(position), out);
}

int UILib_RouteList::Add(const RouteHistEntry* record) {
    if (routeOps_.add(record) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_RouteList::Update(int32_t index, const RouteHistEntry* record) {
    // A negative index is refused before the cast, which would turn -1 into 4294967295.
    if (index < 0 || routeOps_.update(static_cast<uint32_t>(index), record) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}

int UILib_RouteList::Get(int32_t index, RouteHistEntry* record) {
    // The table's read may be null, as in the route history, and that counts as a failure.
    if (index < 0 || !routeOps_.get || routeOps_.get(static_cast<uint32_t>(index), record) != 0) {
        CheckFailed(__LINE__);
        return -1;
    }
    return 0;
}
