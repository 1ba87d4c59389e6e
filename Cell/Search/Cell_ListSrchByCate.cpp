/*
 * Searches library 6 for one category in one area and shows the places five to a page. OnShow
 * compares the shared area and category with ConditionArea and ConditionCategory, the pair last
 * searched for, and calls Reload when a new search is due. Reload starts the request, and FillPage
 * paints the library's current page row by row. Clicks lead from OnEvent to the map, to a route,
 * to another page, or to the screens where the area or category is changed.
 */
#include "Cell/Search/Cell_ListSrchByCate.h"

#include <cstring>

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/Search/CateControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchByCate.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_ListSrchByCate";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kLibrary = 6, kIndexImage = 388, kTextSearching = 17, kTextGuide = 280;
constexpr int32_t kCategoryChoice = 9;

MultiTextButton* Row(Cell* screen, int32_t i) {
    UIComponent* c = cate::Control(screen, Cell_ListSrchByCate::FORM, Cell_ListSrchByCate::ROW_0 + static_cast<uint32_t>(i));
    return c ? c->AsMultiTextButton() : nullptr;
}

}  // namespace

int Cell_ListSrchByCate::OnCreate(int32_t) {
    // The cast is not checked at run time, so library 6 has to remain a UILib_SearchByCate.
    CategoryLib = static_cast<UILib_SearchByCate*>(UILib_SearchMgr::Instance().GetLibrary(kLibrary));
    if (CategoryLib) {
        CategoryLib->SetPageSize(ROWS);
        CategoryLib->SetPager(0);
    }
    // Both pointers name the same object: CategoryLib gives access to the category condition,
    // while Library serves the paging here and in the list base.
    Library = CategoryLib;
    LibraryId = kLibrary;
    AttachForm(FORM);
    return 0;
}

int Cell_ListSrchByCate::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Common& common = UILib_Common::Instance();
    const int32_t area = common.GetCurrentAreaCode();
    const uint32_t category = common.SearchCategory;
    ShowAreaButtons();
    cate::SetText(this, FORM, CATEGORY, common.GetNearbyCategoryName());
    SetTexts();
    // A changed area or category counts only when ReloadFlag is set, but another library being
    // current forces a search by itself. Coming back with library 6 still current and the same
    // pair keeps the page as it was.
    const bool due = (ReloadFlag && (category != ConditionCategory || area != ConditionArea)) ||
                     UILib_SearchMgr::Instance().GetCurrentLibraryId() != kLibrary;
    // The old rows are cleared before the form appears, and the search, which puts up a message,
    // starts only after ShowForm.
    if (due) ShowEmpty();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    if (due) {
        // Both must be stored before Reload, which builds its condition from them; they are also
        // what the next OnShow compares with.
        ConditionArea = area;
        ConditionCategory = category;
        Reload();
    }
    return 0;
}

int Cell_ListSrchByCate::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    HidePopup(0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchByCate::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_ListSrchByCate::SetTexts() {
    cate::SetTextId(this, FORM, HEADING, 257);
    cate::SetTextId(this, FORM, GO_TO_MAP, 48);
    cate::SetTextId(this, FORM, RETURN, 47);
    for (uint32_t i = 0; i < ROWS; ++i) cate::SetTextId(this, FORM, GUIDE_0 + i, kTextGuide);
}

void Cell_ListSrchByCate::ShowAreaButtons() {
    UIString name;
    UILib_Common& common = UILib_Common::Instance();
    common.GetAreaName(name, static_cast<uint32_t>(common.GetCurrentAreaCode()));
    cate::SetText(this, FORM, AREA, name);
    // The recent areas button is usable only when at least one state code is stored.
    cate::SetEnabled(this, FORM, RECENT_AREAS, UILib_SearchBase::GetStateCodeCount() > 0);
}

// Takes over the new area and repaints its button but starts no search. Since ConditionArea now
// matches, the area alone will not make the next OnShow search.
void Cell_ListSrchByCate::OnAreaSelected() {
    ConditionArea = UILib_Common::Instance().GetCurrentAreaCode();
    ShowAreaButtons();
}

void Cell_ListSrchByCate::Reload() {
    UILib_Status::Instance().SearchMode = 7;
    // Set before the search is tried, because OnShow uses the current library id to tell whether
    // the results are still this screen's.
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kLibrary);
    if (!CategoryLib) return UICheckFailed(kSource, 160);
    CategoryLib->SetCondition(ConditionCategory, static_cast<uint32_t>(ConditionArea), 0);
    // The searching message goes up only when the request was accepted with 0.
    if (CategoryLib->ResetAndFill() != 0) return UICheckFailed(kSource, 163);
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

// Writes one row and its Guide button; a record with an empty name clears the row and hides the
// button.
void Cell_ListSrchByCate::FillRow(int32_t i, const PlaceRecord& record) {
    MultiTextButton* row = Row(this, i);
    const uint32_t guide = GUIDE_0 + static_cast<uint32_t>(i);
    if (!row) return UICheckFailed(kSource, 180);
    char name[130] = {};
    // The limit of 129 keeps the copy off the last byte of the zeroed buffer, which therefore
    // still ends the string. The address and telephone copies below work the same way.
    UILib_Common::StrCopy(name, record.name, sizeof name - 1);
    if (!name[0]) {
        ClearRow(row);
        cate::SetShown(this, FORM, guide, false);
        return;
    }
    row->SetText1(UIString(name), 1);
    row->SetPressable(1, 1);
    // Texts 5 and 4 are not used in this list and are blanked, so nothing older stays in the row.
    row->SetText5(UIString());
    UIString second;
    UILib_Common::Instance().GetAreaName(second, record.areaCode);
    char address[130] = {};
    UILib_Common::StrCopy(address, record.address, sizeof address - 1);
    second.append(address);
    row->SetText2(second, 1);
    char telephone[102] = {};
    UILib_Common::StrCopy(telephone, record.telephone, sizeof telephone - 1);
    UIString phone;
    row->SetText3(FirstPhone(phone, telephone), 1);
    row->SetText4(UIString(), 1);
    if (row->GetPicture() != kIndexImage + i) {
        row->SetPicture(kIndexImage + i);
        row->Invalidate(1);
    }
    cate::SetShown(this, FORM, guide, true);
    // The button stays visible but cannot be pressed while a point is being picked.
    cate::SetEnabled(this, FORM, guide, !UIStatus_IsPointPickMode(UILib_Status::Instance()));
}

void Cell_ListSrchByCate::FillPage() {
    PlaceRecord records[ROWS];
    std::memset(records, 0, sizeof records);
    int32_t count = 0;
    // Without a library the zeroed records clear all rows, and the page numbers below become 0.
    if (Library) Library->GetPageItems(records, ROWS, &count);
    for (int32_t i = 0; i < static_cast<int32_t>(ROWS); ++i) FillRow(i, records[i]);
    cate::SetEnabled(this, FORM, PAGE_UP, Library && Library->CanPageBack());
    cate::SetEnabled(this, FORM, PAGE_DOWN, Library && Library->CanPageForward());
    cate::SetText(this, FORM, PAGE, cate::Number(Library ? Library->GetPage() : 0));
    cate::SetText(this, FORM, PAGES, cate::Number(Library ? Library->GetPageCount() : 0));
}

void Cell_ListSrchByCate::ShowEmpty() {
    for (int32_t i = 0; i < static_cast<int32_t>(ROWS); ++i) {
        ClearRow(Row(this, i));
        cate::SetShown(this, FORM, GUIDE_0 + static_cast<uint32_t>(i), false);
    }
    cate::SetEnabled(this, FORM, PAGE_UP, false);
    cate::SetEnabled(this, FORM, PAGE_DOWN, false);
    cate::SetText(this, FORM, PAGE, UIString("0"));
    cate::SetText(this, FORM, PAGES, UIString("0"));
}

// Reads the current page again, as FillPage keeps no records. The row must be 0 to 4, which the
// range test in OnEvent ensures.
void Cell_ListSrchByCate::RouteToPlace(int32_t row) {
    PlaceRecord records[ROWS];
    std::memset(records, 0, sizeof records);
    int32_t count = 0;
    if (Library) Library->GetPageItems(records, ROWS, &count);
    const PlaceRecord& r = records[row];
    // On a page of three places row 3 is refused, and so is a place whose x or y is below 1.
    if (row >= count || r.x < 1 || r.y < 1) return UICheckFailed(kSource, 240);
    RouteCalc_RouteToPlace(this, r.name, r.address, r.kindCode, r.x, r.y, r.x, r.y, 2);
}

int Cell_ListSrchByCate::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id != kClick) return Cell_List::OnEvent(id, p1, p2);
    if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) return ShowItemOnMap(static_cast<int32_t>(p1 - ROW_0));
    switch (p1) {
    case PAGE_UP: return OnPageUpKey();
    case PAGE_DOWN: return OnPageDownKey();
    case AREA: return OpenSelectArea();
    case RECENT_AREAS: return ShowAreaPopup();
    case CATEGORY:
        // Set before the category screen opens, so that OnShow notices a changed category on the
        // way back.
        ReloadFlag = 1;
        return PushCell(kCategoryChoice), 0;
    case RETURN: return OnBack(id, p1, p2) == 0 ? 0 : 1;
    case GO_TO_MAP: return ReturnToMap();
    default: break;
    }
    if (p1 >= GUIDE_0 && p1 < GUIDE_0 + ROWS) return RouteToPlace(static_cast<int32_t>(p1 - GUIDE_0)), 0;
    return Cell_List::OnEvent(id, p1, p2);
}
