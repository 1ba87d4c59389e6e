#include "Lib/UILib_SearchLocationCode.h"

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"

int UILib_SearchLocationCode::GetTotalCount(uint32_t* count) {
    if (!count) {
        UI_CHECK_FAILED();
        return -1;
    }
    *count = 1;
    return 0;
}

int UILib_SearchLocationCode::GetItem(int32_t, UIListItem* item) {
    if (!item) {
        UI_CHECK_FAILED();
        return -1;
    }
    VKL_MapPos point = {0, 0};
    if (UILib_Common::Instance().DecodeLocationCode(code_.c_str(), &point) != 0) return -1;
    item->x = item->x2 = point.longitude;
    item->y = item->y2 = point.latitude;
    // The map view must know the place; its record holds texts only, no value for the
    // extra word, which stays as it was.
    GuidanceText16 texts;
    if (UILib_View::Instance().GetGuidanceText16(&point, &texts) != 0) return -1;
    UILib_View::Instance().GetRoadNameAtPoint(0, &point, item->name, nullptr);
    // Only a code that led to a place joins the recent codes: a refused one offered again
    // would only be refused again.
    RememberSearch(nullptr, nullptr, nullptr, UIString(), UIString(), code_);
    return 0;
}
