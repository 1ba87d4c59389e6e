/*
 * Serves three place-by-name libraries with one class. The library id picks a table of service
 * functions and a condition layout, and the keyword-search base works through that table. Library
 * 18 alone rewrites the condition before it is sent; the others pass it to the base unchanged.
 */
#include "Lib/UILib_SearchByName.h"

#include <cstring>

#include "Source/Proxy/Search.h"
#include "platform/vkl/VKL.h"

namespace {

const UILib_KeywordSearch::Ops kOps8 = {
    UILib_KeywordSearch::LAYOUT_NAME, true, UILib_KeywordSearch::CACHE_BY_CHARACTERS,
    PIF_SRH_NameSearchCandidates, PIF_SRH_NameGetCandidateCount, PIF_SRH_NameGetCandidates, nullptr,
    PIF_SRH_NameSearch, PIF_SRH_NameGetCount, PIF_SRH_NameGetList};
const UILib_KeywordSearch::Ops kOps18 = {
    UILib_KeywordSearch::LAYOUT_AREA_KW, true, UILib_KeywordSearch::CACHE_BY_CHARACTERS,
    PIF_SRH_Name2SearchCandidates, PIF_SRH_Name2GetCandidateCount, PIF_SRH_Name2GetCandidates, nullptr,
    PIF_SRH_Name2Search, PIF_SRH_Name2GetCount, PIF_SRH_Name2GetList};
const UILib_KeywordSearch::Ops kOps20 = {
    UILib_KeywordSearch::LAYOUT_KW, true, UILib_KeywordSearch::CACHE_BY_CHARACTERS,
    PIF_SRH_Name3SearchCandidates, PIF_SRH_Name3GetCandidateCount, PIF_SRH_Name3GetCandidates, nullptr,
    PIF_SRH_Name3Search, PIF_SRH_Name3GetCount, PIF_SRH_Name3GetList};

// An id other than 18 or 20 falls back to the table of library 8.
const UILib_KeywordSearch::Ops& OpsOf(int32_t id) { return id == 18 ? kOps18 : id == 20 ? kOps20 : kOps8; }

}  // namespace

UILib_SearchByName::UILib_SearchByName(int32_t id) : UILib_KeywordSearch(OpsOf(id), -1) { SetLibraryId(id); }

int UILib_SearchByName::SendSearch(const uint8_t* condition) {
    if (GetLibraryId() != 18) return UILib_KeywordSearch::SendSearch(condition);
    // The viewpoint search sends its keyword only where the configuration asks for it.
    uint8_t c[CONDITION_SIZE];
    // The changes below go into a copy, so the caller's condition keeps its keyword.
    memcpy(c, condition, sizeof c);
    if (VKL_Config_Get_Int("COMMON", "FUNC_SRCH_VIEWPOINT_BY_KEY", 0) != 1) memset(c + 4, 0, KEYWORD_SIZE);
    // The grade codes go out as many as their count (byte 12) says: a count of 0 asks for
    // every grade, whatever codes an earlier choice left behind.
    const int at[3] = {104, 108, 120};
    uint16_t count;
    // Count and codes are read from the member condition_ (count at byte 12, codes at 6, 8 and
    // 10), not from the argument.
    memcpy(&count, condition_ + 12, 2);
    for (int k = 0; k < 3; ++k) {
        uint16_t v;
        memcpy(&v, condition_ + 6 + 2 * k, 2);
        // With a count of 2 and codes 5, 7, 9, the words sent are 5, 7, 0, each code widened to 32
        // bits.
        uint32_t w = k < count ? v : 0;
        memcpy(c + at[k], &w, 4);
    }
    return ops_->search(User(), 4, c, static_cast<uint32_t>(extra_));
}

int UILib_SearchByName::RememberThis() {
    uint32_t area;
    memcpy(&area, condition_, 4);
    return RememberSearch(&area, nullptr, nullptr, SearchKeyword(), UIString(), UIString());
}

int UILib_SearchByName::ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) {
    // The id matters only for a single record, where library 20 differs from 8 and 18.
    PlaceRow(record, !single ? AREA_AND_ADDRESS : GetLibraryId() == 20 ? ADDRESS_OR_AREA : ADDRESS, item);
    return 0;
}
