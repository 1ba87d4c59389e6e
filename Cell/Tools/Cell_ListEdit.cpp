/*
 * Runs the common cycle of a paged list whose rows can be opened, edited and deleted. OnShow
 * empties the form, shows it and then calls Reload, which counts the records, has the pages worked
 * out and passes on to FillPage or ShowEmpty. Derived classes hook into this through virtual
 * methods and name their controls in the table behind ids_. The rows on screen are mirrored in
 * page_, which the default Guide action reads, so the names shown and page_ have to be filled
 * together.
 */
#include "Cell/Tools/Cell_ListEdit.h"

#include <cstring>

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/Navi/RouteRoads.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_UserDataList.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListEdit.cpp";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kTextReturn = 47, kTextGoToMap = 48, kTextGuide = 280, kTextEdit = 278, kTextClearAll = 277;
constexpr int32_t kLayer = 301;

// A first id of 0 means that the member lacks this kind of button, so nothing matches. With a
// first id of 100, ids 100 to 105 match and the row is id minus 100.
bool InRow(uint32_t id, uint32_t first) { return first != 0 && id >= first && id < first + Cell_ListEdit::ROWS; }

}  // namespace

// The table is kept by reference and not copied, so it has to outlive the screen; a temporary
// would leave ids_ dangling.
Cell_ListEdit::Cell_ListEdit(const ListEditControls& controls, int32_t libraryId, int32_t searchMode,
                             bool withCondition)
    : ids_(controls), searchMode_(searchMode), withCondition_(withCondition) {
    LibraryId = libraryId;
    std::memset(page_, 0, sizeof page_);
}

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_ListEdit::OnCreate(int32_t) {
    // The cast isn't checked at run time, so LibraryId must name a user-data list. If there is no
    // library, own_ stays null and Reload later returns at once.
    own_ = static_cast<UILib_UserDataList*>(UILib_SearchMgr::Instance().GetLibrary(LibraryId));
    if (own_) {
        own_->SetPageSize(ROWS);
        own_->SetPager(0);
    }
    AttachForm(ids_.form);
    return 0;
}

int Cell_ListEdit::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    BeforeShow();
    // Asked once, after BeforeShow, and kept: both halves of the method must act on the same
    // answer even if the hooks between change the flag.
    const bool due = LoadDue();
    if (due) {
        // Loading comes after the form is shown, so the rows of the last visit are cleared first
        // and don't flash up.
        ShowEmpty();
        SetTexts();
    }
    BeforeForm();
    if (RefreshesClock()) RefreshClock();
    ShowForm(ids_.form, kLayer, showEffect_);
    // A derived class can set another effect for one showing; the next one is back to 1.
    showEffect_ = 1;
    if (due) {
        UILib_Status::Instance().SearchMode = searchMode_;
        UILib_SearchMgr::Instance().SetCurrentLibraryId(LibraryId);
        // Reload and FillPage work on Library, so it has to point to this screen's own list, with
        // its condition set, before the load starts.
        Library = own_;
        if (own_ && withCondition_) own_->SetCondition(3, 0, 0);
        Reload();
        AfterLoad();
    }
    return 0;
}

int Cell_ListEdit::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(ids_.form, 0);
    return 0;
}

int Cell_ListEdit::OnDestroy(int32_t) {
    UILib_Status::Instance().EditMode = 0;
    DetachForm(ids_.form);
    return 0;
}

// ---- Events ---------------------------------------------------------------------------------

int Cell_ListEdit::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (InRow(p1, ids_.row)) return OnRow(static_cast<int32_t>(p1 - ids_.row)), 0;
        if (InRow(p1, ids_.remove)) return AskDeleteItem(static_cast<int32_t>(p1 - ids_.remove)), 0;
        if (InRow(p1, ids_.edit)) return OnEdit(static_cast<int32_t>(p1 - ids_.edit)), 0;
        if (InRow(p1, ids_.guide)) return OnGuide(static_cast<int32_t>(p1 - ids_.guide)), 0;
        if (p1 == ids_.pageUp) return OnPageUpKey(), 0;
        if (p1 == ids_.pageDown) return OnPageDownKey(), 0;
        if (p1 == ids_.clearAll) return AskDeleteAll(), 0;
        if (p1 == ids_.goToMap) return ReturnToMap(), 0;
        if (p1 == ids_.back) return OnBack(id, p1, p2), 0;
        // Reached only when no common control matched, so a member's id that falls into a common
        // range would never get here.
        if (OnOwnControl(p1)) return 0;
    }
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

int Cell_ListEdit::OnGuide(int32_t row) { return RouteToPlace(this, page_[row], kSource, 188); }

int Cell_ListEdit::RouteToPlace(Cell_List* screen, const PlaceRecord& place, const char* source, int line) {
    // A row without a record was zeroed in page_, so its position 0, 0 is refused here too.
    if (place.x < 1 || place.y < 1) {
        UICheckFailed(source, line);
        return 0;
    }
    RouteCalc_RouteToPlace(screen, place.name, place.address, place.kindCode, place.x, place.y, place.x, place.y, 2);
    return 0;
}

// ---- Loading and filling --------------------------------------------------------------------

void Cell_ListEdit::Reload() {
    if (!Library) return;
    Library->ResetAndFill();
    uint32_t total = 0;
    if (Library->GetTotalCount(&total) != 0) {
        UICheckFailed(kSource, 226);
        return;
    }
    if (total == 0) {
        ShowEmpty();
        return;
    }
    if (Library->RecalcPages() != 0) {
        UICheckFailed(kSource, 233);
        return;
    }
    FillPage();
}

void Cell_ListEdit::ReadNames(UIString names[ROWS]) { ReadPlaceNames(names, ROWS); }

void Cell_ListEdit::ReadPlaceNames(UIString* names, int32_t rows) {
    // Zeroing first makes the rows past the end of the list come out with empty names, so `count`
    // needn't be looked at. `rows` must not exceed ROWS, the size of page_.
    std::memset(page_, 0, sizeof page_);
    int32_t count = 0;
    if (Library) Library->GetPageItems(page_, rows, &count);
    for (int32_t i = 0; i < rows; ++i) {
        // A name that fills its whole field may lack a terminator, so the last byte is forced to
        // zero before it is copied.
        page_[i].name[sizeof page_[i].name - 1] = '\0';
        names[i] = page_[i].name;
    }
}

void Cell_ListEdit::FillPage() {
    if (!Library) return;
    UIString names[ROWS];
    // An override that doesn't go through ReadPlaceNames leaves page_ unfilled, and the default
    // OnGuide would then find no matching place.
    ReadNames(names);
    for (int32_t i = 0; i < ROWS; ++i) {
        // The name alone decides whether a row is in use: with four records on the page, rows 4
        // and 5 are cleared and their buttons disabled.
        const bool named = !names[i].empty();
        UIComponent* c = Control(ids_.row + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (named && row) {
            row->SetText1(names[i], 1);
            row->SetPressable(1, 1);
        } else {
            ClearRow(row);
        }
        SetEnabled(ids_.remove + static_cast<uint32_t>(i), named);
        SetEnabled(ids_.edit + static_cast<uint32_t>(i), named);
        if (ids_.guide) SetEnabled(ids_.guide + static_cast<uint32_t>(i), named);
        FillOwn(i, named);
    }
    SetEnabled(ids_.pageUp, Library->CanPageBack() != 0);
    SetEnabled(ids_.pageDown, Library->CanPageForward() != 0);
    SetPageLabels(Library->GetPage(), Library->GetPageCount());
    uint32_t total = 0;
    // If the count can't be had it is taken as 0, which disables Clear All.
    if (Library->GetTotalCount(&total) != 0) total = 0;
    SetEnabled(ids_.clearAll, total > 0);
    FillOwnPage(total);
    SetTexts();
}

void Cell_ListEdit::ShowEmpty() {
    // The records go as well as the texts, so no old place can be routed to from an empty page.
    // Library isn't used here, so this works without one.
    std::memset(page_, 0, sizeof page_);
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = Control(ids_.row + static_cast<uint32_t>(i));
        ClearRow(c ? c->AsMultiTextButton() : nullptr);
        SetEnabled(ids_.remove + static_cast<uint32_t>(i), false);
        SetEnabled(ids_.edit + static_cast<uint32_t>(i), false);
        if (ids_.guide) SetEnabled(ids_.guide + static_cast<uint32_t>(i), false);
    }
    SetEnabled(ids_.pageUp, false);
    SetEnabled(ids_.pageDown, false);
    SetPageLabels(0, 0);
    SetEnabled(ids_.clearAll, false);
    EmptyOwn();
}

void Cell_ListEdit::SetPageLabels(int32_t page, int32_t pages) {
    UIString t;
    // The string is shared by both calls; the first label is set before the second number
    // overwrites it.
    SetText(ids_.page, UILib_Common::FormatInt(t, page));
    SetText(ids_.pages, UILib_Common::FormatInt(t, pages));
}

void Cell_ListEdit::SetTexts() {
    SetTextId(ids_.heading, ids_.headingText);
    SetTextId(ids_.goToMap, kTextGoToMap);
    SetTextId(ids_.back, kTextReturn);
    SetTextId(ids_.clearAll, kTextClearAll);
    for (uint32_t i = 0; i < ROWS; ++i) {
        SetTextId(ids_.edit + i, kTextEdit);
        // A guide id of 0 means no such button, and adding the row to it would address controls 0
        // to 5.
        if (ids_.guide) SetTextId(ids_.guide + i, kTextGuide);
    }
    // Comes last, so a member can replace a common text with its own.
    OwnTexts();
}

// ---- Controls -------------------------------------------------------------------------------

UIComponent* Cell_ListEdit::Control(uint32_t id) {
    Form* f = GetForm(ids_.form);
    return f ? f->FindChild(id) : nullptr;
}

Button* Cell_ListEdit::ButtonOf(uint32_t id) {
    UIComponent* c = Control(id);
    return c ? c->AsButton() : nullptr;
}

void Cell_ListEdit::SetText(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(ids_.form), id, text); }

void Cell_ListEdit::SetTextId(uint32_t id, int32_t textId) {
    UIString t;
    SetText(id, UIText::GetText(t, textId));
}

void Cell_ListEdit::SetEnabled(uint32_t id, bool on) {
    // A control that the form lacks is passed over, so callers needn't check for it.
    if (UIComponent* c = Control(id)) c->SetPressable(on ? 1 : 0, 1);
}
