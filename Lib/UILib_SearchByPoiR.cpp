/*
 * Provides the place search with refinement for three library ids, each with its own table of
 * service functions that the keyword-search base calls. The tables leave the first three function
 * slots null and fill the fourth, the reverse of the by-name tables, so candidates come through
 * one call.
 */
#include "Lib/UILib_SearchByPoiR.h"

#include "Source/Proxy/Search.h"

namespace {

const UILib_KeywordSearch::Ops kOps9 = {
    UILib_KeywordSearch::LAYOUT_REFINE, false, UILib_KeywordSearch::CACHE_BY_BYTES,
    nullptr, nullptr, nullptr, PIF_SRH_PoiRSearchCandidates, PIF_SRH_PoiRSearch, PIF_SRH_PoiRGetCount,
    PIF_SRH_PoiRGetList};
const UILib_KeywordSearch::Ops kOps19 = {
    UILib_KeywordSearch::LAYOUT_AREA_KW, false, UILib_KeywordSearch::CACHE_BY_BYTES,
    nullptr, nullptr, nullptr, PIF_SRH_PoiR2SearchCandidates, PIF_SRH_PoiR2Search, PIF_SRH_PoiR2GetCount,
    PIF_SRH_PoiR2GetList};
const UILib_KeywordSearch::Ops kOps21 = {
    UILib_KeywordSearch::LAYOUT_KW, false, UILib_KeywordSearch::CACHE_BY_BYTES,
    nullptr, nullptr, nullptr, PIF_SRH_PoiR3SearchCandidates, PIF_SRH_PoiR3Search, PIF_SRH_PoiR3GetCount,
    PIF_SRH_PoiR3GetList};

// Ids other than 19 and 21 get the table of library 9.
const UILib_KeywordSearch::Ops& OpsOf(int32_t id) { return id == 19 ? kOps19 : id == 21 ? kOps21 : kOps9; }

}  // namespace

UILib_SearchByPoiR::UILib_SearchByPoiR(int32_t id) : UILib_KeywordSearch(OpsOf(id), -1) { SetLibraryId(id); }

int UILib_SearchByPoiR::ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) {
    // Library 21 differs from 9 and 19 only for a single record.
    PlaceRow(record, !single ? AREA_AND_ADDRESS : GetLibraryId() == 21 ? ADDRESS_OR_AREA : ADDRESS, item);
    return 0;
}
