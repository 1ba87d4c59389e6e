/*
 * Runs the category search menu on top of CateScreen, whose Picker deals with tabs, rows and
 * paging, and adds the searched area and a popup of recent areas. A click is offered to the picker
 * first, then to the popup buttons, then to the single keys. Taking a category or asking for more
 * areas pushes another cell, while a recent area is set in the common library at once and the area
 * text is drawn again. ListPopupShown keeps the popup's ShowForm and HideForm calls paired.
 */
#include "Cell/Search/Cell_SrchByCate.h"

#include <algorithm>

#include "Cell/Search/CateControls.h"
#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_View.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kRecentShown = 4, kCategoryList = 28, kAreaSelection = 8;

// Filled by position, so the order must follow the fields of CatePickerIds. Several values repeat
// the header's enum (81 is FORM, 0x51020005 OFTEN_TAB, 0x51020006 TAB_0, 0x51020000 ROW_0): change
// both together, as OnEvent subtracts ROW_0 from a click that the picker has accepted as a row.
const CatePickerIds kIds = {81, 4, 5, 0x51020005, 0x51020006, 0x5102000A, 0x5102000B, 0x51000008, 0x51000009,
                            0x51020000, 0x5102000C, 0x5102000D, 0x51000006, 0x51000007};

}  // namespace

Cell_SrchByCate::Cell_SrchByCate() : CateScreen(kIds) {}

int Cell_SrchByCate::OnCreate(int32_t) { return Picker.Create(this, "..\\Cell\\Cell_SrchByCate", 56); }

int Cell_SrchByCate::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    if (Picker.Library()) Picker.Library()->SetPageSize(kIds.rows);
    SetTexts();
    RefreshClock();
    SelectTab(Picker.SelectedTab());
    // Reads the area code afresh on every show, so an area changed while another cell was on top
    // appears here on return.
    ShowArea();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SrchByCate::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    Picker.SetTabPage(Picker.SelectionPage());
    if (ListPopupShown) HideForm(POPUP_FORM, 0);
    ListPopupShown = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_SrchByCate::OnDestroy(int32_t) {
    Picker.ClearTabs();
    DetachForm(FORM);
    return 0;
}

void Cell_SrchByCate::SetTexts() {
    cate::SetTextId(this, FORM, HEADING, 234);
    cate::SetTextId(this, FORM, GO_TO_MAP, 48);
    cate::SetTextId(this, FORM, RETURN, 47);
    cate::SetTextId(this, FORM, OFTEN_TAB, 235);
}

void Cell_SrchByCate::ShowArea() {
    UILib_Common& common = UILib_Common::Instance();
    UIString name;
    common.GetAreaNameOf(name, static_cast<uint32_t>(common.GetCurrentAreaCode()));
    cate::SetText(this, FORM, AREA, name);
    cate::SetEnabled(this, FORM, RECENT_AREAS, UILib_SearchBase::GetStateCodeCount() > 0);
}

void Cell_SrchByCate::OnCategory(int32_t index) {
    if (TakeCategory(index)) PushCell(kCategoryList);
}

void Cell_SrchByCate::OpenAreaPopup() {
    AreaPopupOpen = 1;
    // Clamped to 0..4: seven stored areas give 4, two give 2. The loop still visits all four
    // buttons, so those past n are blanked and disabled and keep no text from an earlier opening.
    const int32_t n = std::max(0, std::min(UILib_SearchBase::GetStateCodeCount(), kRecentShown));
    UILib_Common& common = UILib_Common::Instance();
    for (int32_t i = 0; i < kRecentShown; ++i) {
        UIString name;
        if (i < n) common.GetAreaNameOf(name, static_cast<uint32_t>(UILib_SearchBase::GetStateCode(i)));
        cate::SetText(this, POPUP_FORM, POPUP_0 + static_cast<uint32_t>(i), name);
        cate::SetEnabled(this, POPUP_FORM, POPUP_0 + static_cast<uint32_t>(i), !name.empty());
        cate::SetSelected(this, POPUP_FORM, POPUP_0 + static_cast<uint32_t>(i), false);
    }
    cate::SetTextId(this, POPUP_FORM, POPUP_MORE, 232);
    cate::SetEnabled(this, POPUP_FORM, POPUP_MORE, true);
    cate::SetSelected(this, POPUP_FORM, POPUP_MORE, false);
    if (!ListPopupShown) ShowForm(POPUP_FORM, 304, 1);
    ListPopupShown = 1;
}

void Cell_SrchByCate::OnAreaPopupItem(int32_t item) {
    if (AreaPopupOpen && item == 4) {
        AreaPopupOpen = 0;
        // The area selection comes over this screen: the popup must not stay above it.
        if (ListPopupShown) HideForm(POPUP_FORM, 1);
        ListPopupShown = 0;
        UILib_Common::Instance().SearchWayValue = GetID();
        PushCell(kAreaSelection);
        return;
    }
    if (ListPopupShown) HideForm(POPUP_FORM, 1);
    ListPopupShown = 0;
    // The count is read again here because the row may have no area behind it; the popup is closed
    // by then in either case.
    if (item >= UILib_SearchBase::GetStateCodeCount()) return;
    UILib_Common::Instance().SetCurrentAreaCode(UILib_SearchBase::GetStateCode(item));
    ShowArea();
}

int Cell_SrchByCate::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // The handlers called with a trailing ", 0" return void; the comma operator runs them and
        // then reports the event as handled.
        if (Picker.IsRow(p1)) return OnCategory(static_cast<int32_t>(p1 - ROW_0)), 0;
        if (Picker.IsTab(p1)) return SelectTab(p1), 0;
        if (Picker.OnPaging(this, p1)) return 0;
        if (p1 >= POPUP_0 && p1 <= POPUP_MORE) return OnAreaPopupItem(static_cast<int32_t>(p1 - POPUP_0)), 0;
        switch (p1) {
        case POPUP_CLOSE:
            AreaPopupOpen = 0;
            if (ListPopupShown) HideForm(POPUP_FORM, 1);
            ListPopupShown = 0;
            return 0;
        case AREA:
            UILib_Common::Instance().SearchWayValue = GetID();
            return PushCell(kAreaSelection), 0;
        case RECENT_AREAS: return OpenAreaPopup(), 0;
        case RETURN: return OnBack(id, p1, p2) == 0 ? 0 : 1;
        case GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
