#include "Cell/Search/Cell_ListSrchHist.h"

#include <cstring>

#include "Cell/Search/ListControls.h"
#include "Cell/UICheck.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_UserDataList.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kFirstRowImage = 388;
constexpr uint32_t kTextSearching = 17, kTextReturn = 47, kTextGoToMap = 48, kTextAddressBook = 259,
                   kTextHistory = 260, kTextDestTab = 271, kTextStartTab = 272, kTextCourseTab = 273,
                   kTextGuide = 280;
constexpr int32_t kDestHistory = 2, kStartHistory = 3, kAddressBook = 4;

const Cell_PickList::Ids kHistoryIds = {
    Cell_ListSrchHist::FORM, Cell_ListSrchHist::ROWS, Cell_ListSrchHist::ROW, Cell_ListSrchHist::GUIDE,
    Cell_ListSrchHist::PAGE_UP, Cell_ListSrchHist::PAGE_DOWN, Cell_ListSrchHist::PAGE, Cell_ListSrchHist::PAGES,
    Cell_ListSrchHist::HEADING, Cell_ListSrchHist::GOTOMAP, Cell_ListSrchHist::RETURN, kTextHistory,
    "..\\Cell\\Cell_ListSrchHist"};
const Cell_PickList::Ids kAddressBookIds = {
    Cell_ListSrchAddrBook::FORM, Cell_ListSrchAddrBook::ROWS, Cell_ListSrchAddrBook::ROW,
    Cell_ListSrchAddrBook::GUIDE, Cell_ListSrchAddrBook::PAGE_UP, Cell_ListSrchAddrBook::PAGE_DOWN,
    Cell_ListSrchAddrBook::PAGE, Cell_ListSrchAddrBook::PAGES, Cell_ListSrchAddrBook::HEADING,
    Cell_ListSrchAddrBook::GOTOMAP, Cell_ListSrchAddrBook::RETURN, kTextAddressBook,
    "..\\Cell\\Cell_ListSrchAddrBook"};

void Prepare(UILib_SearchBase* library, int32_t rows) {
    if (!library) return;
    library->SetPageSize(rows);
    library->SetPager(0);
}

}  // namespace

// ---- What both lists do ---------------------------------------------------------------

int Cell_PickList::OnHide(int32_t) {
    HideForm(ids_.form, 0);
    return 0;
}

int Cell_PickList::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_PickList::SetTexts() {
    UIString text;
    ListControls::LabelText(this, ids_.heading, UIText::GetText(text, ids_.headingText));
    ListControls::ButtonText(this, ids_.goToMap, kTextGoToMap);
    ListControls::ButtonText(this, ids_.back, kTextReturn);
    for (int32_t i = 0; i < ids_.rows; ++i) ListControls::ButtonText(this, ids_.guide + static_cast<uint32_t>(i), kTextGuide);
}

void Cell_PickList::Load(int32_t libraryId, int32_t searchMode, int32_t listKind) {
    UILib_SearchBase* library = UILib_SearchMgr::Instance().GetLibrary(libraryId);
    UILib_Status::Instance().SearchMode = searchMode;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(libraryId);
    Library = library;
    LibraryId = listKind;
    if (UILib_UserDataList* list = dynamic_cast<UILib_UserDataList*>(library)) list->SetCondition(3, 0, 0);
    Reload();
}

void Cell_PickList::Reload() {
    if (!Library) {
        UICheckFailed(ids_.source, 150);
        return;
    }
    if (Library->ResetAndFill() != 0) return;
    // The stored lists answer at once: the notice only covers the load.
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
    CloseMessage(MSG_CHANNEL_LASTING, kTextSearching);
    uint32_t total = 0;
    if (Library->GetTotalCount(&total) != 0) UICheckFailed(ids_.source, 170);
    if (total == 0) {
        ShowEmpty();
        return;
    }
    if (Library->RecalcPages() != 0) {
        UICheckFailed(ids_.source, 180);
        return;
    }
    FillPage();
}

void Cell_PickList::FillPage() {
    if (!Library) return;
    PlaceRecord records[MAX_ROWS];
    memset(records, 0, sizeof records);
    Library->GetPageItems(records, ids_.rows, nullptr);
    const bool picking = UIStatus_IsPointPickMode(UILib_Status::Instance()) != 0;
    for (int32_t i = 0; i < ids_.rows; ++i) {
        const uint32_t k = static_cast<uint32_t>(i);
        MultiTextButton* row = ListControls::RowOf(this, ids_.row + k);
        if (!row) {
            UICheckFailed(ids_.source, 200);
            continue;
        }
        const bool filled = records[i].name[0] != '\0';
        if (filled) {
            row->SetText1(UIString(records[i].name), 1);
            row->SetPressable(1, 1);
        } else {
            ClearRow(row);
        }
        RowExtras(i, filled);
        ListControls::Show(this, ids_.guide + k, filled && !picking);
    }
    ListControls::Enable(this, ids_.pageUp, Library->CanPageBack() != 0);
    ListControls::Enable(this, ids_.pageDown, Library->CanPageForward() != 0);
    TabsSelected();
    UIString n;
    ListControls::LabelText(this, ids_.page, UILib_Common::FormatInt(n, Library->GetPage()));
    ListControls::LabelText(this, ids_.pages, UILib_Common::FormatInt(n, Library->GetPageCount()));
    SetTexts();
}

void Cell_PickList::ShowEmpty() {
    for (int32_t i = 0; i < ids_.rows; ++i) {
        const uint32_t k = static_cast<uint32_t>(i);
        ClearRow(ListControls::RowOf(this, ids_.row + k));
        ListControls::Show(this, ids_.guide + k, false);
    }
    ListControls::Enable(this, ids_.pageUp, false);
    ListControls::Enable(this, ids_.pageDown, false);
    TabsSelected();
    ListControls::LabelText(this, ids_.page, UIString("0"));
    ListControls::LabelText(this, ids_.pages, UIString("0"));
}

int Cell_PickList::GuideRow(int32_t row) {
    if (!Library) return 0;
    PlaceRecord records[MAX_ROWS];
    memset(records, 0, sizeof records);
    Library->GetPageItems(records, ids_.rows, nullptr);
    return GuideToRecord(records[row], ids_.source, 300);
}

int Cell_PickList::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        const uint32_t c = param1, rows = static_cast<uint32_t>(ids_.rows);
        if (c >= ids_.row && c < ids_.row + rows) return ShowItemOnMap(static_cast<int32_t>(c - ids_.row));
        if (c >= ids_.guide && c < ids_.guide + rows) return GuideRow(static_cast<int32_t>(c - ids_.guide));
        if (c == ids_.pageUp) return OnPageUpKey();
        if (c == ids_.pageDown) return OnPageDownKey();
        if (c == ids_.back) return OnBack(id, param1, param2);
        if (c == ids_.goToMap) return ReturnToMap();
        if (OnOwnClick(c) == 0) return 0;
    }
    return Cell_List::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

// ---- The histories ----------------------------------------------------------------------

Cell_ListSrchHist::Cell_ListSrchHist() : Cell_PickList(kHistoryIds) { LibraryId = KIND_DEST; }

int Cell_ListSrchHist::OnCreate(int32_t) {
    SavedSearchMode = UILib_Status::Instance().SearchMode;
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    Prepare(libraries.GetLibrary(kDestHistory), ROWS);
    Prepare(libraries.GetLibrary(kStartHistory), ROWS);
    AttachForm(FORM);
    return 0;
}

int Cell_ListSrchHist::OnShow(int32_t) {
    if (ShowListForm(FORM)) LoadKind();
    return 0;
}

int Cell_ListSrchHist::OnHide(int32_t mode) {
    if (IsVisible()) UILib_Status::Instance().SearchMode = SavedSearchMode;
    return Cell_PickList::OnHide(mode);
}

void Cell_ListSrchHist::SetTexts() {
    Cell_PickList::SetTexts();
    ListControls::ButtonText(this, DEST_TAB, kTextDestTab);
    ListControls::ButtonText(this, START_TAB, kTextStartTab);
    ListControls::ButtonText(this, COURSE_TAB, kTextCourseTab);
}

void Cell_ListSrchHist::LoadKind() {
    if (LibraryId == KIND_START) {
        Load(kStartHistory, KIND_START, KIND_START);
    } else {
        Load(kDestHistory, KIND_DEST, KIND_DEST);
    }
}

void Cell_ListSrchHist::TabsSelected() {
    ListControls::Select(this, DEST_TAB, LibraryId == KIND_DEST);
    ListControls::Select(this, START_TAB, LibraryId == KIND_START);
    ListControls::Select(this, COURSE_TAB, LibraryId == KIND_COURSE);
}

int Cell_ListSrchHist::OnOwnClick(uint32_t c) {
    if (c == COURSE_TAB) return 0;
    if (c != DEST_TAB && c != START_TAB) return 1;
    const int32_t kind = c == DEST_TAB ? KIND_DEST : KIND_START;
    if (kind == LibraryId) return 0;
    LibraryId = kind;
    ShowEmpty();
    LoadKind();
    return 0;
}

// ---- The address book ------------------------------------------------------------------

Cell_ListSrchAddrBook::Cell_ListSrchAddrBook() : Cell_PickList(kAddressBookIds) {}

int Cell_ListSrchAddrBook::OnCreate(int32_t) {
    Prepare(UILib_SearchMgr::Instance().GetLibrary(kAddressBook), ROWS);
    AttachForm(FORM);
    return 0;
}

int Cell_ListSrchAddrBook::OnShow(int32_t) {
    if (ShowListForm(FORM)) Load(kAddressBook, 9, kAddressBook);
    return 0;
}

void Cell_ListSrchAddrBook::RowExtras(int32_t row, bool filled) {
    MultiTextButton* r = ListControls::RowOf(this, ROW + static_cast<uint32_t>(row));
    if (r && filled) ListControls::RowPicture(r, kFirstRowImage + row);
}
