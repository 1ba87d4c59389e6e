/*
 * Searches the charging stations of one whole area and shows them page by page. OnCreate has to
 * find the library first, since Reload and FillPage use PowerLibrary without a check. The area
 * code in Condition_ ties the rest together: OnShow compares it with the current area to decide
 * whether a search is due, Reload hands it to the library, and FillPage reads the rows back from
 * there.
 */
#include "Cell/Search/Cell_ListSrchPower.h"

#include <cstring>

#include "Cell/Navi/RouteRoads.h"
#include "Cell/Search/ListPages.h"
#include "Cell/Search/PowerRows.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_SearchPower.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListSrchPower";
constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kPowerLibrary = 28, kSearchModePower = 28, kWholeArea = 2;
constexpr uint32_t kTextSearching = 17;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

// Zeroing leaves areaCode at 0, so the first OnShow finds a difference and searches whenever the
// current area code is not 0.
Cell_ListSrchPower::Cell_ListSrchPower() {
    TellsNoResult = true;
    std::memset(&Condition_, 0, sizeof Condition_);
}

UIComponent* Cell_ListSrchPower::Control(uint32_t id) {
    Form* f = GetForm(FORM);
    return f ? f->FindChild(id) : nullptr;
}

void Cell_ListSrchPower::SetText(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(FORM), id, text); }

int Cell_ListSrchPower::OnCreate(int32_t) {
    PowerLibrary = static_cast<UILib_SearchPower*>(UILib_SearchMgr::Instance().GetLibrary(kPowerLibrary));
    if (!PowerLibrary) {
        UICheckFailed(kSource, 50);
        return -1;
    }
    // The nearby station list takes the same library with four rows a page, so the size is set at
    // each creation and has to equal the ROWS that FillPage asks for.
    PowerLibrary->SetPageSize(ROWS);
    PowerLibrary->SetPager(0);
    Library = PowerLibrary;
    LibraryId = kPowerLibrary;
    AttachForm(FORM);
    return 0;
}

void Cell_ListSrchPower::ShowAreaButtons() {
    UILib_Common& common = UILib_Common::Instance();
    UIString name;
    common.GetAreaNameOf(name, static_cast<uint32_t>(common.GetCurrentAreaCode()));
    SetText(AREA, name);
    if (UIComponent* c = Control(RECENT_AREAS)) c->SetPressable(UILib_SearchBase::GetStateCodeCount() > 0 ? 1 : 0, 1);
}

int Cell_ListSrchPower::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    const int32_t area = UILib_Common::Instance().GetCurrentAreaCode();
    ShowAreaButtons();
    SetTexts();
    const bool due = ReloadFlag || area != Condition_.areaCode;
    // The rows are emptied before the form appears, so that stations of the former area do not
    // show while the new search runs.
    if (due) ShowEmpty();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    if (due) {
        Condition_.areaCode = area;
        Reload();
    }
    return 0;
}

int Cell_ListSrchPower::OnHide(int32_t) {
    if (!Visible) return 0;
    HidePopup(0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_ListSrchPower::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

void Cell_ListSrchPower::SetTexts() {
    SetText(GO_TO_MAP, TextOf(48));
    SetText(RETURN, TextOf(47));
}

// Does not look up the current area itself: the code has to be in Condition_ beforehand, as OnShow
// and OnAreaSelected see to.
void Cell_ListSrchPower::Reload() {
    UILib_Status::Instance().SearchMode = kSearchModePower;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kPowerLibrary);
    Condition_.searchKind = kWholeArea;
    PowerLibrary->SetCondition(Condition_, Extra);
    if (PowerLibrary->ResetAndFill() != 0) {
        UICheckFailed(kSource, 131);
        return;
    }
    ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}

// Starts no search; it stores the new code for the next Reload and renews the area buttons.
void Cell_ListSrchPower::OnAreaSelected() {
    Condition_.areaCode = UILib_Common::Instance().GetCurrentAreaCode();
    ShowAreaButtons();
}

void Cell_ListSrchPower::FillPage() {
    // Zeroed records mark the unused rows: with three stations on the page, records 3 and 4 keep
    // an empty name and their rows are cleared.
    PlaceRecord records[ROWS] = {};
    int32_t count = 0;
    PowerLibrary->GetPageItems(records, ROWS, &count);
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = Control(ROW_0 + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!row) {
            UICheckFailed(kSource, 154);
            continue;
        }
        if (!records[i].name[0]) {
            ClearRow(row);
            continue;
        }
        PowerRows_Fill(row, i, records[i], false, UIString(), nullptr);
    }
    ListPages_Show(GetForm(FORM), PowerLibrary, {PAGE_UP, PAGE_DOWN, PAGE, PAGES});
}

void Cell_ListSrchPower::ShowEmpty() { ListPages_Empty(this, GetForm(FORM), ROW_0, ROWS, {PAGE_UP, PAGE_DOWN, PAGE, PAGES}); }

int Cell_ListSrchPower::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // The offset from ROW_0 is the row's place on the page: 0x44000007 gives 2, the third row.
        if (p1 >= ROW_0 && p1 < ROW_0 + ROWS) return ShowItemOnMap(static_cast<int32_t>(p1 - ROW_0));
        switch (p1) {
        case PAGE_UP: return OnPageUpKey();
        case PAGE_DOWN: return OnPageDownKey();
        case AREA: return OpenSelectArea();
        case RECENT_AREAS: return ShowAreaPopup();
        case RETURN: return OnBack(id, p1, p2);
        case GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
