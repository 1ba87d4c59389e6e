/*
 * Holds two result lists: the crossings of one road, from library 13, and the quick crossroads,
 * where one class serves two cells and picks its library and keyword by cell id. In both, OnCreate
 * takes the library and sets its page size, showing the screen leads to Reload, which starts the
 * request, and FillPage paints the current page. Library, the list base's pointer, is set only
 * when a search is about to start, so FillPage and the paging rest on that step. The free
 * functions at the top do the work common to both screens.
 */
#include "Cell/Search/Cell_ListSrchCross.h"

#include <cstring>

#include "Cell/Search/ListControls.h"
#include "Cell/UICheck.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchIntersection.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_SearchQuickCross.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kLayer = 301, kFirstRowImage = 388;
constexpr uint32_t kTextSearching = 17, kTextReturn = 47, kTextGoToMap = 48, kTextSelectRecord = 257,
                   kTextSelectCrossing = 258, kTextGuide = 280;
constexpr int32_t kCrossLibrary = 13, kKeywordBytes = 100, kKeywordOffset = 36;
constexpr const char* kCrossSource = "..\\Cell\\Cell_ListSrchCross";
constexpr const char* kQuickSource = "..\\Cell\\Cell_ListSrchQuickCross";

// Both screens use this page size, and it has to match the number of records each FillPage asks
// for. A null library is passed over here and reported later by Reload.
void Prepare(UILib_SearchBase* library) {
    if (!library) return;
    library->SetPageSize(Cell_ListSrchCross::ROWS);
    library->SetPager(0);
}

void PageLabels(Cell* s, UILib_SearchBase* library, uint32_t page, uint32_t pages, uint32_t up, uint32_t down) {
    // With no library both paging buttons are disabled and both numbers read 0.
    ListControls::Enable(s, up, library && library->CanPageBack() != 0);
    ListControls::Enable(s, down, library && library->CanPageForward() != 0);
    // One buffer serves both numbers, which works because each label is set before the next
    // FormatInt overwrites it.
    UIString n;
    ListControls::LabelText(s, page, library ? UILib_Common::FormatInt(n, library->GetPage()) : UIString("0"));
    ListControls::LabelText(s, pages, library ? UILib_Common::FormatInt(n, library->GetPageCount()) : UIString("0"));
}

void EmptyPage(Cell* s, uint32_t page, uint32_t pages, uint32_t up, uint32_t down) {
    ListControls::Enable(s, up, false);
    ListControls::Enable(s, down, false);
    ListControls::LabelText(s, page, UIString("0"));
    ListControls::LabelText(s, pages, UIString("0"));
}

void FrameTexts(Cell* s, uint32_t heading, uint32_t headingText, uint32_t goToMap, uint32_t back) {
    UIString text;
    ListControls::LabelText(s, heading, UIText::GetText(text, headingText));
    ListControls::ButtonText(s, goToMap, kTextGoToMap);
    ListControls::ButtonText(s, back, kTextReturn);
}

}  // namespace

// ---- The crossings of a road ------------------------------------------------------------

int Cell_ListSrchCross::OnCreate(int32_t) {
    Crossings = UILib_SearchMgr::Instance().GetLibrary(kCrossLibrary);
    Prepare(Crossings);
    // The cast gives null for a missing library or one of another type; the road name and area
    // code then keep the values they had.
    if (UILib_SearchIntersection* road = dynamic_cast<UILib_SearchIntersection*>(Crossings)) {
        UILib_SearchIntersection::Road chosen;
        road->GetRoad(&chosen);
        RoadName = chosen.name;
        // The road's third field serves as the area code, which FillPage turns into the area name
        // above the list.
        AreaCode = chosen.third;
    }
    AttachForm(FORM);
    return 0;
}

int Cell_ListSrchCross::OnShow(int32_t) {
    // Each successful show searches afresh; there is no test for a changed condition as in the
    // quick list.
    if (ShowListForm(FORM)) {
        UILib_Status::Instance().SearchMode = 4;
        UILib_SearchMgr::Instance().SetCurrentLibraryId(kCrossLibrary);
        // Must come before Reload, which refuses to run without Library.
        Library = Crossings;
        LibraryId = kCrossLibrary;
        Reload();
    }
    return 0;
}

int Cell_ListSrchCross::OnHide(int32_t) {
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchCross::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_ListSrchCross::SetTexts() { FrameTexts(this, HEADING, kTextSelectCrossing, GOTOMAP, RETURN); }

// Sets no condition of its own, because the road is already held by the library, where OnCreate
// read it.
void Cell_ListSrchCross::Reload() {
    if (!Library) {
        UICheckFailed(kCrossSource, 140);
        return;
    }
    if (Library->ResetAndFill() == 0) ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

void Cell_ListSrchCross::FillPage() {
    if (!Library) return;
    UILib_Common& common = UILib_Common::Instance();
    UIString text;
    // The same string is used again for the area of each row, so this label has to be written
    // before the loop.
    ListControls::LabelText(this, AREA, common.GetAreaName(text, AreaCode));
    ListControls::LabelText(this, ROAD, RoadName);
    PlaceRecord records[ROWS];
    memset(records, 0, sizeof records);
    // No count is asked for: the zeroed array makes an empty name the sign of an unused row.
    Library->GetPageItems(records, ROWS, nullptr);
    for (uint32_t i = 0; i < ROWS; ++i) {
        MultiTextButton* row = ListControls::RowOf(this, ROW + i);
        if (!row) continue;
        if (records[i].name[0] == '\0') {
            ClearRow(row);
            continue;
        }
        row->SetText1(UIString(records[i].name), 1);
        row->SetPressable(1, 1);
        row->SetText2(common.GetAreaName(text, records[i].areaCode), 1);
        ListControls::RowPicture(row, kFirstRowImage + static_cast<int32_t>(i));
    }
    PageLabels(this, Library, PAGE, PAGES, PAGE_UP, PAGE_DOWN);
    SetTexts();
}

// Blanks the area and road labels too; FillPage writes them again.
void Cell_ListSrchCross::ShowEmpty() {
    ListControls::LabelText(this, AREA, UIString());
    ListControls::LabelText(this, ROAD, UIString());
    for (uint32_t i = 0; i < ROWS; ++i) ClearRow(ListControls::RowOf(this, ROW + i));
    EmptyPage(this, PAGE, PAGES, PAGE_UP, PAGE_DOWN);
}

int Cell_ListSrchCross::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        const uint32_t c = param1;
        if (c >= ROW && c < ROW + ROWS) return ShowItemOnMap(static_cast<int32_t>(c - ROW));
        if (c == PAGE_UP) return OnPageUpKey();
        if (c == PAGE_DOWN) return OnPageDownKey();
        if (c == RETURN) return OnBack(id, param1, param2);
        if (c == GOTOMAP) return ReturnToMap();
    }
    // Clicks that match no control here also reach the base, whose result is reduced to 0 or 1.
    return Cell_List::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

// ---- The quick crossroads ---------------------------------------------------------------

int Cell_ListSrchQuickCross::OnCreate(int32_t) {
    // Cell 87 searches library 27 with the initials typed; any other id of this class uses library
    // 26 and the typed name.
    const bool second = GetID() == 87;
    QuickLibrary = UILib_SearchMgr::Instance().GetLibrary(second ? 27 : 26);
    Prepare(QuickLibrary);
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    // The keyword is taken once, at creation, and Reload uses it again when the area has changed.
    Keyword = second ? keyboard.InitialsText : keyboard.NameText;
    AttachForm(FORM);
    return 0;
}

int Cell_ListSrchQuickCross::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    RefreshClock();
    const int32_t area = UILib_Common::Instance().GetCurrentAreaCode();
    const int32_t current = UILib_SearchMgr::Instance().GetCurrentLibraryId();
    // A new area counts only with ReloadFlag set: going from area 5 to area 8 searches again with
    // the flag and keeps the old page without it. Library 20 or 21 being current forces a search
    // in either case.
    const bool due = (ReloadFlag && area != AreaCode) || current == 20 || current == 21;
    if (due) {
        ShowEmpty();
        SetTexts();
    } else {
        // When the results are kept, only the area name and the recent areas button are brought up
        // to date.
        ShowArea();
    }
    ShowForm(FORM, kLayer, 1);
    if (due) {
        // Kept for the comparison in the next OnShow; Reload itself reads the area from
        // UILib_Common.
        AreaCode = area;
        Reload();
    }
    return 0;
}

int Cell_ListSrchQuickCross::OnHide(int32_t) {
    HidePopup(0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchQuickCross::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_ListSrchQuickCross::SetTexts() {
    FrameTexts(this, HEADING, kTextSelectRecord, GOTOMAP, RETURN);
    for (uint32_t i = 0; i < ROWS; ++i) ListControls::ButtonText(this, GUIDE + i, kTextGuide);
}

void Cell_ListSrchQuickCross::Reload() {
    const bool second = GetID() == 87;
    // The search mode is one less than the library id in both cases, 26 with library 27 and 25
    // with library 26, so the two numbers must not be mixed up.
    UILib_Status::Instance().SearchMode = second ? 26 : 25;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(second ? 27 : 26);
    // Set only now, just before the search, together with the matching LibraryId.
    Library = QuickLibrary;
    LibraryId = second ? 27 : 26;
    if (!Library) {
        UICheckFailed(kQuickSource, 160);
        return;
    }
    const int32_t area = UILib_Common::Instance().GetCurrentAreaCode();
    char keyword[kKeywordBytes];
    UILib_Common::StrCopy(keyword, Keyword.c_str(), sizeof keyword);
    // The initials library takes area and text through its own call, while the name library takes
    // a raw block of 136 bytes.
    if (second) {
        if (UILib_SearchQuickCross* quick = dynamic_cast<UILib_SearchQuickCross*>(Library))
            quick->SetSecondCondition(static_cast<uint32_t>(area), UIString(keyword));
    } else {
        uint8_t condition[136];
        // The block is read first so that the bytes between the area and the keyword, 4 to 35, go
        // back unchanged.
        Library->GetCondition(condition);
        memcpy(condition, &area, sizeof area);
        // The keyword field runs from byte 36 to 135, exactly the end of the block. It is cleared
        // first because the copy below brings no closing zero, and a short keyword would otherwise
        // keep the tail of a longer one before it.
        memset(condition + kKeywordOffset, 0, kKeywordBytes);
        memcpy(condition + kKeywordOffset, keyword, strlen(keyword));
        Library->SetCondition(condition);
    }
    // Only a request accepted with 0 puts up the searching message.
    if (Library->ResetAndFill() == 0) ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

// Writes the current area's name on its button and enables the recent areas button if any state
// code is stored.
void Cell_ListSrchQuickCross::ShowArea() {
    UILib_Common& common = UILib_Common::Instance();
    UIString name;
    common.GetAreaNameOf(name, static_cast<uint32_t>(common.GetCurrentAreaCode()));
    if (Button* b = ListControls::ButtonOf(this, AREA)) b->SetText(name, 1);
    ListControls::Enable(this, RECENT_AREAS, UILib_SearchBase::GetStateCodeCount() > 0);
}

void Cell_ListSrchQuickCross::FillPage() {
    if (!Library) return;
    UILib_Common& common = UILib_Common::Instance();
    PlaceRecord records[ROWS];
    memset(records, 0, sizeof records);
    Library->GetPageItems(records, ROWS, nullptr);
    const bool picking = UIStatus_IsPointPickMode(UILib_Status::Instance()) != 0;
    UIString key;
    // Only cell 86 fills key, the keyword passed through SplitChars, which goes into text 5 of
    // each named row; for cell 87 it stays empty.
    if (GetID() == 86) UILib_Common::SplitChars(Keyword.c_str(), key);
    for (uint32_t i = 0; i < ROWS; ++i) {
        MultiTextButton* row = ListControls::RowOf(this, ROW + i);
        if (!row) continue;
        // Unlike the crossings list, an unused row is not cleared by ClearRow but written with
        // blank texts, made unpressable and given picture -1.
        const bool named = records[i].name[0] != '\0';
        UIString text;
        row->SetText1(UIString(records[i].name), 1);
        row->SetPressable(named ? 1 : 0, 1);
        row->SetText5(named ? key : UIString());
        row->SetText2(named ? common.GetAreaName(text, records[i].areaCode) : UIString(), 1);
        ListControls::RowPicture(row, named ? kFirstRowImage + static_cast<int32_t>(i) : -1);
        // The Guide button needs a named row and is hidden altogether while a point is being
        // picked.
        ListControls::Show(this, GUIDE + i, named && !picking);
    }
    PageLabels(this, Library, PAGE, PAGES, PAGE_UP, PAGE_DOWN);
    ShowArea();
}

void Cell_ListSrchQuickCross::ShowEmpty() {
    for (uint32_t i = 0; i < ROWS; ++i) {
        ClearRow(ListControls::RowOf(this, ROW + i));
        ListControls::Show(this, GUIDE + i, false);
    }
    EmptyPage(this, PAGE, PAGES, PAGE_UP, PAGE_DOWN);
    // The area stays on show even with no results, so that it can still be changed.
    ShowArea();
}

// Reads the page again, since FillPage keeps no records; the row must lie within the page, which
// OnEvent ensures. A row the library does not fill is passed on as an all-zero record.
int Cell_ListSrchQuickCross::GuideRow(int32_t row) {
    if (!Library) return 0;
    PlaceRecord records[ROWS];
    memset(records, 0, sizeof records);
    Library->GetPageItems(records, ROWS, nullptr);
    return GuideToRecord(records[row], kQuickSource, 420);
}

int Cell_ListSrchQuickCross::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        const uint32_t c = param1;
        if (c >= ROW && c < ROW + ROWS) return ShowItemOnMap(static_cast<int32_t>(c - ROW));
        // The offset from the first Guide button is the row number, the same numbering as the rows
        // themselves.
        if (c >= GUIDE && c < GUIDE + ROWS) return GuideRow(static_cast<int32_t>(c - GUIDE));
        // The list base's keys: no paging while a request is out.
        if (c == PAGE_UP) return OnPageUpKey();
        if (c == PAGE_DOWN) return OnPageDownKey();
        if (c == AREA) return OpenSelectArea();
        if (c == RECENT_AREAS) return ShowAreaPopup();
        if (c == RETURN) return OnBack(id, param1, param2);
        if (c == GOTOMAP) return ReturnToMap();
    }
    return Cell_List::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
