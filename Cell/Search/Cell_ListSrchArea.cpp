/*
 * Lists the areas that match a typed keyword, seven to a page, and either shows one on the map or
 * makes it the current area. The keyword list it derives from supplies the keyword and the start
 * of the search condition; Reload completes that condition and searches, and FillPage or ShowEmpty
 * paints the outcome. Picking decides both how the rows look and what a click on one does.
 * ChooseArea ends the visit by jumping to the return cell kept in UILib_Common.
 */
#include "Cell/Search/Cell_ListSrchArea.h"

#include <cstring>

#include "Cell/Search/SearchListText.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeywordSearch.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr int32_t kRowPicture = 388;
// The rows' base pictures: one look while a row shows its area on the map, another while it
// chooses the area. The second is not list 8, which holds the volume button's icons.
constexpr int32_t kRowBase = 7, kRowBasePicking = 9;

}  // namespace

int Cell_ListSrchArea::OnCreate(int32_t mode) {
    Cell_ListSrchKeyword::OnCreate(mode);
    // Read once here, so the rows keep their meaning for the life of the screen even after
    // ChooseArea clears the shared mode.
    Picking = UILib_Status::Instance().AreaPickMode;
    AttachForm(LSA_FORM);
    return 0;
}

void Cell_ListSrchArea::SetTexts() {
    Form* form = GetForm(LSA_FORM);
    SearchList_SetText(form, LSA_HEADING, 257);
    SearchList_SetText(form, LSA_GO_TO_MAP, 48);
    SearchList_SetText(form, LSA_RETURN, 47);
    for (uint32_t i = 0; i < LSA_ROWS; ++i) SearchList_SetText(form, LSA_SIDE_0 + i, 294);
}

void Cell_ListSrchArea::Reload() {
    uint8_t condition[UILib_KeywordSearch::CONDITION_SIZE];
    // StartCondition fills the buffer, so it must succeed before the keyword is written into it;
    // when it fails, no search starts.
    if (!StartCondition(condition)) return;
    SearchList_PutKeyword(condition, Keyword);
    Search(condition);
}

void Cell_ListSrchArea::FillPage() {
    Form* form = GetForm(LSA_FORM);
    if (!form || !Library) return;
    PlaceRecord records[LSA_ROWS];
    std::memset(records, 0, sizeof records);
    int32_t count = 0;
    Library->GetPageItems(records, LSA_ROWS, &count);
    UILib_Common& common = UILib_Common::Instance();
    for (uint32_t i = 0; i < LSA_ROWS; ++i) {
        UIComponent* rowControl = form->FindChild(LSA_ROW_0 + i);
        MultiTextButton* row = rowControl ? rowControl->AsMultiTextButton() : nullptr;
        UIComponent* side = form->FindChild(LSA_SIDE_0 + i);
        if (!row) {
            UI_CHECK_FAILED();
            continue;
        }
        PlaceRecord& r = records[i];
        // The last byte is forced to zero so that the name is a closed string. It only tells
        // whether the row is filled; the text shown is built from the area code.
        r.name[sizeof r.name - 1] = 0;
        if (r.name[0] == 0) {
            ClearRow(row);
            if (side) side->SetVisible(0, 1);
            continue;
        }
        // The side button is hidden while picking, since the row itself then chooses the area.
        if (side) side->SetVisible(Picking ? 0 : 1, 1);
        UIString full;
        common.GetAreaFullName(full, r.areaCode, "->");
        row->SetText1(full, 1);
        row->SetPressable(1, 1);
        row->SetBackgrounds(Picking ? kRowBasePicking : kRowBase, 1);
        row->SetPicture(kRowPicture + static_cast<int32_t>(i));
        row->SetVisible(1, 1);
    }
    SearchList_Pager(form, Library, LSA_PAGE_UP, LSA_PAGE_DOWN, LSA_PAGE, LSA_PAGES);
    SetTexts();
}

// Clears what FillPage would have written; a missing control is passed over here without a report.
void Cell_ListSrchArea::ShowEmpty() {
    Form* form = GetForm(LSA_FORM);
    if (!form) return;
    for (uint32_t i = 0; i < LSA_ROWS; ++i) {
        if (UIComponent* c = form->FindChild(LSA_ROW_0 + i))
            if (MultiTextButton* row = c->AsMultiTextButton()) ClearRow(row);
        if (UIComponent* side = form->FindChild(LSA_SIDE_0 + i)) side->SetVisible(0, 1);
    }
    SearchList_EmptyPager(form, LSA_PAGE_UP, LSA_PAGE_DOWN, LSA_PAGE, LSA_PAGES);
}

int Cell_ListSrchArea::ChooseArea(int32_t row, bool fromSideButton) {
    if (!Library) return 0;
    UIListItem item;
    // The row counts within the page and the library wants an index in the whole result: with a
    // first index of 14, row 3 asks for item 17. If the item cannot be read, no shared state has
    // been touched yet.
    if (Library->GetItem(Library->GetFirstIndex() + row, &item) != 0) return 0;
    UILib_Status& status = UILib_Status::Instance();
    // Each way of choosing resets its own mode and leaves the other as it is.
    if (fromSideButton)
        status.SearchMode = 0;
    else
        status.AreaPickMode = 0;
    UILib_Common& common = UILib_Common::Instance();
    // Read before it is cleared, or the jump below would always go to cell 2. A return cell of 0
    // or more is used as it stands; a negative one means none was set.
    const int32_t back = common.GetReturnCell();
    common.SetReturnCell(-1);
    common.SetCurrentAreaCode(static_cast<int32_t>(item.extraWord));
    JumpCell(back >= 0 ? back : 2, -1);
    return 0;
}

int Cell_ListSrchArea::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 >= LSA_ROW_0 && p1 < LSA_ROW_0 + LSA_ROWS) {
            const int32_t row = static_cast<int32_t>(p1 - LSA_ROW_0);
            // Picking turns the same click from showing the area on the map into choosing it.
            return Picking ? ChooseArea(row, false) : ShowItemOnMap(row);
        }
        // Subtracting the first id gives the row: 0x46000003 is side button 2.
        if (p1 >= LSA_SIDE_0 && p1 < LSA_SIDE_0 + LSA_ROWS) return ChooseArea(static_cast<int32_t>(p1 - LSA_SIDE_0), true);
        switch (p1) {
        case LSA_PAGE_UP: return OnPageUpKey();
        case LSA_PAGE_DOWN: return OnPageDownKey();
        case LSA_RETURN: return OnBack(id, p1, p2);
        case LSA_GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
