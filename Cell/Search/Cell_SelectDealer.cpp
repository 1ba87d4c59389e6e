/*
 * Lists brands from a library, eight or however many ROWS allows to a page, and stores the chosen
 * one in UILib_Common. MenuLevel, read from the library in OnCreate, decides the heading, which
 * list is read and where the choice is stored: 0 stands for dealer brands and 2 for hotel brands.
 * Paging moves the library's page and FillRows redraws from it. OnCreate must succeed first,
 * because the other methods use Library directly.
 */
#include "Cell/Search/Cell_SelectDealer.h"

#include "Cell/Navi/RouteRoads.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_DealerMenu.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_SelectDealer";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kTextBrands = 192, kTextHotels = 193, kTextGoToMap = 48, kTextReturn = 47;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

// The result is null when the form or the control is missing, so callers test it before use.
UIComponent* Cell_SelectDealer::Control(uint32_t id) {
    Form* f = GetForm(FORM);
    return f ? f->FindChild(id) : nullptr;
}

int Cell_SelectDealer::OnCreate(int32_t) {
    Library = static_cast<UILib_DealerMenu*>(UILib_SearchMgr::Instance().GetLibrary(16));
    if (!Library) {
        UICheckFailed(kSource, 47);
        return -1;
    }
    // The level is read once and kept for the life of the screen, so heading, rows and stored
    // choice agree.
    Library->GetLevel(&MenuLevel);
    Library->SetPager(0);
    // The page size has to be set before ResetAndFill, which fills the first page.
    Library->SetPageSize(ROWS);
    Library->ResetAndFill();
    AttachForm(FORM);
    return 0;
}

int Cell_SelectDealer::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    SetTexts();
    RefreshClock();
    // The rows are filled before ShowForm, so the form comes up with the current page.
    FillRows();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SelectDealer::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_SelectDealer::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_SelectDealer::SetTexts() {
    Form* f = GetForm(FORM);
    // Level 2 gets the hotel heading, and each other level gets the one for brands.
    RouteRoads_SetText(f, HEADING, TextOf(MenuLevel == 2 ? kTextHotels : kTextBrands));
    RouteRoads_SetText(f, GO_TO_MAP, TextOf(kTextGoToMap));
    RouteRoads_SetText(f, RETURN, TextOf(kTextReturn));
}

// If the page starts at or past the total, or the level is neither 0 nor 2, count stays 0 and the
// rows come out blank. An empty table, with total 0 and first index 0, takes this path.
void Cell_SelectDealer::FillRows() {
    DealerMenuEntry items[ROWS] = {};
    int32_t count = 0;
    // Only the brands of the page are read: the total bounds what the table holds.
    if (Library->GetTotal() > Library->GetFirstIndex()) {
        if (MenuLevel == 0) Library->GetPageItems(items, ROWS, &count);
        if (MenuLevel == 2) Library->GetSubPageItems(items, ROWS, &count);
    }
    for (int32_t k = 0; k < ROWS; ++k) {
        UIComponent* c = Control(ROW_0 + static_cast<uint32_t>(k));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!row) continue;
        // Rows from count on get an empty name, which clears the text of the page before and makes
        // the row unpressable. With count 3, rows 0 to 2 show names and row 3 onwards are blank.
        const char* name = k < count ? items[k].name : "";
        row->SetText1(UIString(name), 1);
        row->SetPressable(name[0] ? 1 : 0, 1);
    }
    if (UIComponent* c = Control(PAGE_BACK)) c->SetPressable(Library->CanPageBack() ? 1 : 0, 1);
    if (UIComponent* c = Control(PAGE_FORWARD)) c->SetPressable(Library->CanPageForward() ? 1 : 0, 1);
    UIString t;
    Form* f = GetForm(FORM);
    RouteRoads_SetText(f, PAGE, UILib_Common::FormatInt(t, Library->GetPage()));
    RouteRoads_SetText(f, PAGES, UILib_Common::FormatInt(t, Library->GetPageCount()));
}

// The row counts from the top of the page, as in FillRows. Each level writes its own pair of code
// and name, so choosing a hotel brand leaves the dealer choice alone. At other levels nothing is
// stored, but the screen still closes.
int Cell_SelectDealer::OnRow(int32_t row) {
    UILib_Common& common = UILib_Common::Instance();
    DealerMenuEntry entry = {};
    if (MenuLevel == 0) {
        Library->GetItem(&entry, row);
        common.SetDealerCode(entry.code);
        common.SetDealerName(UIString(entry.name));
    } else if (MenuLevel == 2) {
        Library->GetSubItem(&entry, row);
        common.SetHotelBrandCode(entry.code);
        common.SetHotelBrandName(UIString(entry.name));
    }
    BackCell();
    return 0;
}

int Cell_SelectDealer::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) return OnRow(static_cast<int32_t>(p1 - ROW_0));
        switch (p1) {
        case PAGE_BACK:
            // The library must move first, because FillRows takes the rows, the page number and
            // the state of both page buttons from it.
            Library->PrevPage();
            FillRows();
            return 0;
        case PAGE_FORWARD:
            Library->NextPage();
            FillRows();
            return 0;
        case RETURN: return OnBack(id, p1, p2);
        case GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    // Clicks not handled above and other events go to the base class, whose result is reduced to 0
    // or 1.
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
