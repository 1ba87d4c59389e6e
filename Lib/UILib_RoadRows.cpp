/*
 * Turns road records into list rows and place records and reads the detail of one result. Both
 * conversions treat the record's name as a fixed field that may lack a terminator, so they add
 * their own.
 */
#include "Lib/UILib_RoadRows.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/Search.h"

void RoadRow(const IS_SearchDataRecord& r, bool withCategory, UIListItem* item) {
    char name[sizeof r.name + 1];
    memcpy(name, r.name, sizeof r.name);
    name[sizeof r.name] = '\0';
    UIString area;
    item->name = name;
    item->address = UILib_Common::Instance().GetAreaFullName(area, r.areaCode, "") + name;
    item->kindCode = withCategory ? r.category : 0;
    item->extraWord = r.areaCode;
    item->x = item->x2 = r.x;
    item->y = item->y2 = r.y;
    item->itemKind = UIListItem::KIND_SEARCH;
}

void RoadPlace(const IS_SearchDataRecord& r, PlaceRecord* out) {
    memcpy(out->name, r.name, sizeof r.name);
    out->name[sizeof r.name] = '\0';
    out->x = r.x;
    out->y = r.y;
    out->word380 = r.objectId;
    out->word384 = r.distance;
    out->word392 = r.searchKind;
    out->areaCode = r.areaCode;
    out->word388 = r.detail[2];
}

int RoadDetail(int32_t user, int32_t index, void* out) {
    if (!out) return 0;
    // The sign is tested before the cast, or -1 would go to the service as index 4294967295.
    if (index < 0 || PIF_SRH_GetItemDetail(user, static_cast<uint32_t>(index), out) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}
