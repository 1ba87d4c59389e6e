/*
 * Runs two category selection screens that share one picker and differ in their control ids, in
 * the keyword tab and in where a choice leads. OnEvent sends a click to a row, a tab, the paging
 * or a way out. A row goes to OnCategory, where TakeCategory must accept it before the screen is
 * left. The next cell comes from KeyboardReturn in UILib_Common, where 92 means simply going back.
 */
#include "Cell/Search/Cell_SelectCateByNearby.h"

#include "Cell/Search/CateControls.h"
#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kNoReturn = 92, kNearbyMenu = 23;
constexpr int32_t kAlongRoute = 3, kKeywordFromChoice = 1, kKeywordNone = 2;
constexpr int32_t kTextAll = 243;

// The top byte of the control ids equals the form number, 0x73 for form 115 and 0x20 for form 32.
// The values follow the field order of CatePickerIds, so the two tables must change together with
// it.
const CatePickerIds kNearbyIds = {115, 5, 7, 0x73020008, 0x73020009, 0x7302000E, 0x7302000F, 0x73000006, 0x73000007,
                                  0x73020000, 0x73020010, 0x73020011, 0x73000004, 0x73000005};
const CatePickerIds kListIds = {32, 6, 7, 0x20020007, 0x20020008, 0x2002000E, 0x2002000F, 0x20000006, 0x20000007,
                                0x20020000, 0x20020010, 0x20020011, 0x20000004, 0x20000005};

void SetPickerTexts(Cell* screen, const CatePickerIds& ids, uint32_t heading, uint32_t back, uint32_t toMap) {
    cate::SetTextId(screen, ids.form, heading, 190);
    cate::SetTextId(screen, ids.form, back, 47);
    cate::SetTextId(screen, ids.form, toMap, 48);
    cate::SetTextId(screen, ids.form, ids.oftenTab, 191);
}

// Both selections open on the often-used tab.
int ShowOnOftenTab(CateScreen* screen, int32_t form, uint32_t oftenTab) {
    // A screen that is not visible is left alone. The tab is selected before ShowForm, and as
    // SelectTab is virtual, the nearby screen runs its own version, which passes this tab on to
    // the base class.
    if (!screen->IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    screen->SetTexts();
    screen->RefreshClock();
    screen->SelectTab(oftenTab);
    screen->ShowForm(form, 301, 1);
    return 0;
}

int HideSelection(CateScreen* screen, int32_t form) {
    if (!screen->IsVisible()) return 0;
    screen->HideForm(form, 0);
    return 0;
}

}  // namespace

// ---- Nearby category selection (cell 80) --------------------------------------------------

Cell_SelectCateByNearby::Cell_SelectCateByNearby()
    : CateScreen(kNearbyIds),
      SavedCode(UILib_Common::Instance().SearchCategory),
      SavedName(UILib_Common::Instance().GetNearbyCategoryName()) {}

int Cell_SelectCateByNearby::OnCreate(int32_t) { return Picker.Create(this, "..\\Cell\\Cell_SelectCateByNearby", 54); }

int Cell_SelectCateByNearby::OnShow(int32_t) { return ShowOnOftenTab(this, FORM, OFTEN_TAB); }

int Cell_SelectCateByNearby::OnHide(int32_t) { return HideSelection(this, FORM); }

int Cell_SelectCateByNearby::OnDestroy(int32_t) {
    Picker.ClearTabs();
    DetachForm(FORM);
    // KeyboardReturn is reset only if NearbyCateState is zero and NearbyMode is 2; otherwise it
    // keeps the cell to go to.
    UILib_Common& common = UILib_Common::Instance();
    // A keyword search asked from here is still pending while its keyboard is open.
    if (!UILib_Status::Instance().NearbyCateState && common.NearbyMode == kKeywordNone) common.KeyboardReturn = kNoReturn;
    return 0;
}

void Cell_SelectCateByNearby::SetTexts() {
    SetPickerTexts(this, kNearbyIds, HEADING, RETURN, GO_TO_MAP);
    cate::SetTextId(this, FORM, ALL_KEYWORD, kTextAll);
}

// The keyword entry does not become the selected tab: it starts the keyword question and returns,
// so the tab selected before stays in force. Along the route it does nothing, even if a click
// arrives.
void Cell_SelectCateByNearby::SelectTab(uint32_t control) {
    if (control == ALL_KEYWORD) {
        UILib_Common& common = UILib_Common::Instance();
        if (common.NearbySource == kAlongRoute) return;   // no keyword along the route
        cate::AskNearbyKeyword(this, kKeywordFromChoice);
        return;
    }
    CateScreen::SelectTab(control);
}

// The enabled state is set again after each redraw of the list, so it follows NearbySource.
void Cell_SelectCateByNearby::UpdateList() {
    Picker.UpdateList(this);
    cate::SetEnabled(this, FORM, ALL_KEYWORD, UILib_Common::Instance().NearbySource != kAlongRoute);
}

// If TakeCategory refuses the row, the screen stays as it is. Otherwise there are three ways on:
// back when no return cell is set, a push while NearbyCateState is set, and else a jump that also
// passes cell 23.
void Cell_SelectCateByNearby::OnCategory(int32_t index) {
    if (!TakeCategory(index)) return;
    const int32_t n = UILib_Common::Instance().KeyboardReturn;
    if (n == kNoReturn) {
        BackCell();
    } else if (UILib_Status::Instance().NearbyCateState) {
        PushCell(n);
    } else {
        JumpCell(n, kNearbyMenu);
    }
}

// The constructor kept the code and name that held on entry. They are put back only if the code is
// now 0 and was not 0 before: entered with 5 and now 0 gives 5 again, while a newly chosen 7
// stays. Code and name are restored together so that they keep matching.
int Cell_SelectCateByNearby::OnBack(uint32_t, uint32_t, uint32_t) {
    UILib_Common& common = UILib_Common::Instance();
    // Left after a keyword search was asked for and dropped: the category before it holds again.
    if (common.SearchCategory == 0 && common.SearchCategory != SavedCode) {
        common.SearchCategory = SavedCode;
        common.SetNearbyCategoryName(SavedName);
    }
    return BackCell(), 0;
}

int Cell_SelectCateByNearby::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (Picker.IsRow(p1)) return OnCategory(static_cast<int32_t>(p1 - ROW_0)), 0;
        // The keyword entry is tested by its own id as well, so that it reaches SelectTab whether
        // or not the picker counts it as a tab.
        if (p1 == ALL_KEYWORD || Picker.IsTab(p1)) return SelectTab(p1), 0;
        // After list paging this class's UpdateList must run, because it also sets the keyword
        // entry. Other paging controls are left to the picker below.
        if (p1 == kNearbyIds.listBack || p1 == kNearbyIds.listForward) {
            Picker.OnPaging(this, p1);
            UpdateList();
            return 0;
        }
        if (Picker.OnPaging(this, p1)) return 0;
        if (p1 == RETURN) return OnBack(id, p1, p2);
        if (p1 == GO_TO_MAP) return ReturnToMap();
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

// ---- Category selection (cell 9) ----------------------------------------------------------

Cell_SelectCate::Cell_SelectCate() : CateScreen(kListIds) {}

int Cell_SelectCate::OnCreate(int32_t) { return Picker.Create(this, "..\\Cell\\Cell_SelectCate", 52); }

int Cell_SelectCate::OnShow(int32_t) { return ShowOnOftenTab(this, FORM, OFTEN_TAB); }

int Cell_SelectCate::OnHide(int32_t) { return HideSelection(this, FORM); }

// Unlike the nearby screen, this one resets the return cell each time, as it has no keyword search
// that could still need it.
int Cell_SelectCate::OnDestroy(int32_t) {
    Picker.ClearTabs();
    DetachForm(FORM);
    UILib_Common::Instance().KeyboardReturn = kNoReturn;
    return 0;
}

void Cell_SelectCate::SetTexts() { SetPickerTexts(this, kListIds, HEADING, RETURN, GO_TO_MAP); }

// With a return cell set, the result screen takes this screen's place through ReplaceCell; without
// one, the choice just leads back.
void Cell_SelectCate::OnCategory(int32_t index) {
    if (!TakeCategory(index)) return;
    const int32_t n = UILib_Common::Instance().KeyboardReturn;
    if (n == kNoReturn) {
        BackCell();
    } else {
        ReplaceCell(n);
    }
}

int Cell_SelectCate::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (Picker.IsRow(p1)) return OnCategory(static_cast<int32_t>(p1 - ROW_0)), 0;
        if (Picker.IsTab(p1)) return SelectTab(p1), 0;
        // The picker handles all paging here, since there is no keyword entry to update
        // afterwards.
        if (Picker.OnPaging(this, p1)) return 0;
        if (p1 == RETURN) return OnBack(id, p1, p2) == 0 ? 0 : 1;
        if (p1 == GO_TO_MAP) return ReturnToMap();
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
