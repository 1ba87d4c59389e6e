/*
 * Offers top-level categories and a keyword search around a centre that the user can change in a
 * popup menu. The centre is kept in the common library as NearbySource; OnShow copies it into
 * Centre, and OnCentreChosen updates both. Picking a category leaves its code and name in the
 * common library and then pushes the result list, which gets no arguments. A search along the
 * route excludes the keyword search, so that key is updated whenever the centre changes.
 */
#include "Cell/Search/Cell_SrchNearby.h"

#include <cstring>

#include "Cell/Search/CateControls.h"
#include "Cell/UICheck.h"
#include "Lib/UILib_CateMenu.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
// The names of the four centres are consecutive texts from kTextCentre: centre 2 gives 240. Text
// 242 already belongs to the keyword key, so a fifth centre would not fit.
constexpr int32_t kTextCentre = 238, kTextHeading = 236, kTextMore = 237, kTextKeyword = 242;
constexpr uint32_t kAlongRoute = 3, kKeywordFromMenu = 0, kKeywordNone = 2;
constexpr int32_t kNearbyList = 29, kNearbyChoice = 80, kDestinationSlot = 5;

}  // namespace

int Cell_SrchNearby::OnCreate(int32_t) {
    Library = static_cast<UILib_CateMenu*>(UILib_SearchMgr::Instance().GetLibrary(5));
    // Fails before the form is attached. The other methods still test Library or do without it.
    if (!Library) {
        UICheckFailed("..\\Cell\\Cell_SrchNearby", 50);
        return -1;
    }
    Library->SetPager(0);
    Library->SetPageSize(CATEGORIES);
    AttachForm(FORM);
    return 0;
}

int Cell_SrchNearby::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Common& common = UILib_Common::Instance();
    common.NearbyMode = kKeywordNone;
    // Must come before SetTexts and the keyword key below, which both depend on Centre.
    Centre = static_cast<uint32_t>(common.NearbySource);
    if (Library) {
        Library->SetPageSize(CATEGORIES);
        Library->SetCodeCondition(0, 0, 1u << 16);
        Library->ResetAndFill();
        CateMenuEntry entries[CATEGORIES];
        std::memset(entries, 0, sizeof entries);
        int32_t n = 0;
        Library->GetPageItems(entries, CATEGORIES, &n);
        // Runs over all 11 buttons: with n = 8, the last three get an empty text and are disabled.
        for (int32_t i = 0; i < static_cast<int32_t>(CATEGORIES); ++i) {
            entries[i].name[sizeof entries[i].name - 1] = 0;
            const UIString name = i < n ? UIString(entries[i].name) : UIString();
            cate::SetText(this, FORM, CATEGORY_0 + static_cast<uint32_t>(i), name);
            cate::SetEnabled(this, FORM, CATEGORY_0 + static_cast<uint32_t>(i), !name.empty());
        }
    }
    cate::SetEnabled(this, FORM, KEYWORD, Centre != kAlongRoute);
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SrchNearby::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    if (CentreMenuShown) HideForm(CENTRE_FORM, 0);
    CentreMenuShown = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_SrchNearby::OnDestroy(int32_t) {
    DetachForm(FORM);
    UILib_Status::Instance().EditMode = 0;
    return 0;
}

void Cell_SrchNearby::SetTexts() {
    cate::SetTextId(this, FORM, KEYWORD, kTextKeyword);
    cate::SetTextId(this, FORM, GO_TO_MAP, 48);
    cate::SetTextId(this, FORM, RETURN, 47);
    cate::SetTextId(this, FORM, HEADING, kTextHeading);
    cate::SetTextId(this, FORM, MORE, kTextMore);
    cate::SetTextId(this, FORM, CENTRE, kTextCentre + static_cast<int32_t>(Centre));
}

void Cell_SrchNearby::FillCentreMenu() {
    UILib_Route& route = UILib_Route::Instance();
    // Centre numbers are button offsets: m is added to CENTRE_0 here, and OnEvent subtracts
    // CENTRE_0 to get the number back.
    for (uint32_t m = 0; m < 4; ++m) {
        cate::SetTextId(this, CENTRE_FORM, CENTRE_0 + m, kTextCentre + static_cast<int32_t>(m));
        cate::SetSelected(this, CENTRE_FORM, CENTRE_0 + m, m == Centre);
    }
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0, true);
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0 + 1, true);
    // The destination can be a centre only while its route point is set.
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0 + 2, route.IsRoutePointSet(kDestinationSlot));
    // Along the route needs running guidance and course data as well; either one alone leaves the
    // entry disabled.
    cate::SetEnabled(this, CENTRE_FORM, CENTRE_0 + 3, route.IsGuiding() && route.GetCourseData92() != 0);
    cate::SetEnabled(this, FORM, KEYWORD, UILib_Common::Instance().NearbySource != static_cast<int32_t>(kAlongRoute));
}

void Cell_SrchNearby::OpenCentreMenu() {
    FillCentreMenu();
    if (!CentreMenuShown) ShowForm(CENTRE_FORM, 303, 1);
    CentreMenuShown = 1;
}

// Both copies of the centre change together, and the centre key and keyword key are updated in
// place because the form stays shown. The categories are not read again, as their query does not
// use the centre.
void Cell_SrchNearby::OnCentreChosen(uint32_t centre) {
    if (CentreMenuShown) HideForm(CENTRE_FORM, 1);
    CentreMenuShown = 0;
    Centre = centre;
    UILib_Common::Instance().NearbySource = static_cast<int32_t>(centre);
    cate::SetTextId(this, FORM, CENTRE, kTextCentre + static_cast<int32_t>(centre));
    cate::SetEnabled(this, FORM, KEYWORD, centre != kAlongRoute);
}

void Cell_SrchNearby::OnCategory(int32_t index) {
    CateMenuEntry entries[CATEGORIES];
    std::memset(entries, 0, sizeof entries);
    int32_t n = 0;
    // The page is fetched again, since OnShow keeps no copy of the entries. Without a library n
    // stays 0, so the test below turns every index away.
    if (Library) Library->GetPageItems(entries, CATEGORIES, &n);
    if (index >= n) return;
    entries[index].name[sizeof entries[index].name - 1] = 0;
    UILib_Common& common = UILib_Common::Instance();
    // Code and name have to be stored before the push, so that the list finds them when it starts.
    common.SearchCategory = entries[index].code;
    common.SetNearbyCategoryName(UIString(entries[index].name));
    PushCell(kNearbyList);
}

void Cell_SrchNearby::OnKeywordSearch() {
    UILib_Common& common = UILib_Common::Instance();
    // Tests the shared value again, so the rule holds even if the call does not come from the
    // enabled key.
    if (common.NearbySource == static_cast<int32_t>(kAlongRoute)) return;
    cate::AskNearbyKeyword(this, kKeywordFromMenu);
}

int Cell_SrchNearby::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // The category ids end at 0x5002000A; the next one, 0x5002000B, is MORE and is handled in
        // the switch.
        if (p1 >= CATEGORY_0 && p1 < CATEGORY_0 + CATEGORIES) return OnCategory(static_cast<int32_t>(p1 - CATEGORY_0)), 0;
        if (p1 >= CENTRE_0 && p1 < CENTRE_0 + 4) return OnCentreChosen(p1 - CENTRE_0), 0;
        switch (p1) {
        case MORE:
            // Names the result list as the cell to return to, and is set before the category
            // choice is pushed.
            UILib_Common::Instance().KeyboardReturn = kNearbyList;
            return PushCell(kNearbyChoice), 0;
        case CENTRE: return OpenCentreMenu(), 0;
        case CENTRE_CLOSE:
            if (CentreMenuShown) HideForm(CENTRE_FORM, 1);
            CentreMenuShown = 0;
            return 0;
        case KEYWORD: return OnKeywordSearch(), 0;
        case RETURN: return OnBack(id, p1, p2) == 0 ? 0 : 1;
        case GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
