/*
 * Searches roads through the keyword-search base with one fixed table, and leaves rows, places and
 * details to the shared road helpers.
 */
#include "Lib/UILib_SearchByRoadR.h"

#include "Lib/UILib_RoadRows.h"
#include "Source/Proxy/Search.h"

namespace {

const UILib_KeywordSearch::Ops kOps = {
    UILib_KeywordSearch::LAYOUT_REFINE, false, UILib_KeywordSearch::CACHE_NONE,
    nullptr, nullptr, nullptr, PIF_SRH_RoadRSearchCandidates, PIF_SRH_RoadRSearch, PIF_SRH_RoadRGetCount,
    PIF_SRH_RoadRGetList};

}  // namespace

UILib_SearchByRoadR::UILib_SearchByRoadR(int32_t id) : UILib_KeywordSearch(kOps, -1) { SetLibraryId(id); }

int UILib_SearchByRoadR::GetDetail(int32_t index, void* out) { return RoadDetail(User(), index, out); }

int UILib_SearchByRoadR::ToRow(const IS_SearchDataRecord& record, bool, UIListItem* item) {
    // The single flag is ignored: RoadRow gets false for list rows and single records alike.
    RoadRow(record, false, item);
    return 0;
}

void UILib_SearchByRoadR::ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) { RoadPlace(record, out); }
