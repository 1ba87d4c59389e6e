/*
 * Lists the crossings of one road. SetRoad must come before Prepare, which sends the road code,
 * and the road must stay the same while rows are read, because ToRow builds texts from its name
 * and looks up each position with its id.
 */
#include "Lib/UILib_SearchIntersection.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UIText.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/Search.h"

UILib_SearchIntersection::UILib_SearchIntersection()
    : UILib_ResultSearch(PIF_SRH_CrossGetCount, PIF_SRH_CrossGetDetailList),
      roadCode_(0xFFFFFFFFu),
      conditionWord_(0),
      third_(0),
      roadId_(0) {}

void UILib_SearchIntersection::SetRoad(const Road& road) {
    roadId_ = road.id;
    roadName_ = road.name;
    roadCode_ = road.roadCode;
    third_ = road.third;
}

void UILib_SearchIntersection::GetRoad(Road* road) const {
    if (!road) return UI_CHECK_FAILED();
    road->id = roadId_;
    road->name = roadName_;
    road->roadCode = roadCode_;
    road->third = third_;
}

int UILib_SearchIntersection::GetDetail(int32_t index, void* out) {
    if (!out) return 0;
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (index < 0 || PIF_SRH_CrossGetDetail(User(), static_cast<uint32_t>(index), out) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_SearchIntersection::Prepare() {
    CancelUnfinished();
    uint32_t c[2] = {conditionWord_, roadCode_};
    if (PIF_SRH_CrossSearch(User(), 4, c, 0) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_SearchIntersection::ToRow(const IS_SearchDataRecord& r, bool, UIListItem* item) {
    // The extra byte ends the text even when the name fills its whole field.
    char name[sizeof r.name + 1];
    memcpy(name, r.name, sizeof r.name);
    name[sizeof r.name] = '\0';
    UIString with, meet, area;
    UIText::GetText(with, 450);
    UIText::GetText(meet, 451);
    item->name = UIString(name) + with + roadName_ + meet;
    item->address = UILib_Common::Instance().GetAreaName(area, r.areaCode) + roadName_;
    item->kindCode = 0;
    item->extraWord = r.areaCode;
    // The crossing's position comes from its point information.
    uint32_t point[5] = {r.detail[0], r.detail[1], r.areaCode, roadId_, r.objectId};
    IS_SearchPointInfo info;
    // If this lookup fails, name, address and codes are already written to the item, but its
    // position and kind are not.
    if (PIF_SRH_CrossGetPointInfo(User(), point, &info) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    item->x = item->x2 = info.x;
    item->y = item->y2 = info.y;
    item->itemKind = UIListItem::KIND_SEARCH;
    return 0;
}

void UILib_SearchIntersection::ToPlace(const IS_SearchDataRecord& r, PlaceRecord* out) {
    char name[sizeof out->name];
    // The name already in out is saved before CopyPlace and put back when the record has none, so
    // out->name must hold valid data on entry.
    memcpy(name, out->name, sizeof name);
    CopyPlace(r, out);
    if (r.name[0] == '\0') memcpy(out->name, name, sizeof name);
}
