/*
 * Binds the keyword search of the base class to the road operations and hands the conversion of
 * results to the shared road functions.
 */
#include "Lib/UILib_SearchRoad.h"

#include <cstring>

#include "Lib/UILib_RoadRows.h"
#include "Source/Proxy/Search.h"

namespace {

const UILib_KeywordSearch::Ops kOps = {
    UILib_KeywordSearch::LAYOUT_AREA_KW, true, UILib_KeywordSearch::CACHE_NONE,
    PIF_SRH_RoadSearchCandidates, PIF_SRH_RoadGetCandidateCount, PIF_SRH_RoadGetCandidates, nullptr,
    PIF_SRH_RoadSearch, PIF_SRH_RoadGetCount, PIF_SRH_RoadGetList};

}  // namespace

UILib_SearchRoad::UILib_SearchRoad(int32_t id) : UILib_KeywordSearch(kOps, -1) { SetLibraryId(id); }

int UILib_SearchRoad::GetDetail(int32_t index, void* out) { return RoadDetail(User(), index, out); }

int UILib_SearchRoad::RememberThis() {
    uint32_t area;
    // The area code is the first four bytes of the condition; copying it avoids reading a word
    // through a byte buffer.
    memcpy(&area, condition_, 4);
    return RememberSearch(&area, nullptr, nullptr, SearchKeyword(), UIString(), UIString());
}

int UILib_SearchRoad::ToRow(const IS_SearchDataRecord& record, bool, UIListItem* item) {
    RoadRow(record, true, item);
    return 0;
}

// RoadRow and RoadPlace work on the same record, one for the list and one for the place.
void UILib_SearchRoad::ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) { RoadPlace(record, out); }
