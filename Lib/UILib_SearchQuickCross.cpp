/*
 * Serves both roads of a crossroads search with one class, the library id choosing the operations
 * table. Id 26 follows the keyword search of the base class, while id 27 builds and sends a
 * condition from its own area and keyword.
 */
#include "Lib/UILib_SearchQuickCross.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Source/Proxy/Search.h"

namespace {

const UILib_KeywordSearch::Ops kOps26 = {
    UILib_KeywordSearch::LAYOUT_AREA_KW, true, UILib_KeywordSearch::CACHE_NONE,
    PIF_SRH_QuickCrossSearchCandidates, PIF_SRH_QuickCrossGetCandidateCount, PIF_SRH_QuickCrossGetCandidates,
    nullptr, PIF_SRH_QuickCrossSearch, PIF_SRH_QuickCrossGetCount, PIF_SRH_QuickCrossGetList};
// The three candidate operations that the first road has are null here; the slot after them is
// filled instead.
const UILib_KeywordSearch::Ops kOps27 = {
    UILib_KeywordSearch::LAYOUT_REFINE, false, UILib_KeywordSearch::CACHE_NONE,
    nullptr, nullptr, nullptr, PIF_SRH_QuickCross2SearchCandidates, PIF_SRH_QuickCross2Search,
    PIF_SRH_QuickCross2GetCount, PIF_SRH_QuickCross2GetList};

}  // namespace

UILib_SearchQuickCross::UILib_SearchQuickCross(int32_t id)
    : UILib_KeywordSearch(id == 27 ? kOps27 : kOps26, -1), secondArea_(0) {
    // Prepare and RememberThis branch on this id, so it must agree with the table chosen above.
    SetLibraryId(id);
}

void UILib_SearchQuickCross::SetSecondCondition(uint32_t area, const UIString& keyword) {
    secondArea_ = area;
    secondKeyword_ = keyword;
}

int UILib_SearchQuickCross::Prepare() {
    CancelUnfinished();
    if (GetLibraryId() != 27) return UILib_KeywordSearch::Prepare();
    uint8_t condition[CONDITION_SIZE];
    UIString keyword = secondKeyword_;
    // With no second keyword set, the base class's keyword is sent in its place.
    if (keyword.empty()) GetKeyword(keyword);
    BuildCondition(secondArea_, keyword, condition);
    if (SendSearch(condition) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    RememberThis();
    return 0;
}

int UILib_SearchQuickCross::RememberThis() {
    // The second road's keyword goes into the fifth argument, the first road's into the fourth.
    if (GetLibraryId() == 27) return RememberSearch(&secondArea_, nullptr, nullptr, UIString(), secondKeyword_, UIString());
    uint32_t area;
    memcpy(&area, condition_, 4);
    return RememberSearch(&area, nullptr, nullptr, SearchKeyword(), UIString(), UIString());
}

int UILib_SearchQuickCross::ToRow(const IS_SearchDataRecord& r, bool, UIListItem* item) {
    // One byte longer than the field, since a name that fills it has no terminator.
    char name[sizeof r.name + 1];
    memcpy(name, r.name, sizeof r.name);
    name[sizeof r.name] = '\0';
    item->name = name;
    UILib_Common::Instance().GetAreaName(item->address, r.areaCode);
    item->kindCode = 0;
    item->extraWord = r.areaCode;
    item->x = item->x2 = r.x;
    item->y = item->y2 = r.y;
    return 0;
}
