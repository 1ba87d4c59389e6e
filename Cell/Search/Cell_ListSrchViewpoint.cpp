/*
 * Shows one page of places at a time and narrows the search by category codes that the tabs write
 * into the search condition. A tab press goes through SelectGrade, which stores the changed
 * condition in Library and calls Reload to search again. FillPage draws the records of a page,
 * ShowEmpty draws a page without any, and both work on the form attached in OnCreate. Clicks are
 * sorted by control id, and what is not handled here goes to the base list.
 */
#include "Cell/Search/Cell_ListSrchViewpoint.h"

#include <cstring>

#include "Cell/Search/SearchListText.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeywordSearch.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
// Row i takes picture 388 + i, so the four rows use 388 to 391.
constexpr int32_t kRowPicture = 388;
// Where the three category codes and their count sit in the name search's condition.
constexpr size_t kCodesAt = 6, kCountAt = 12;

// The three codes take six bytes, 6 to 11 of the condition, so the count at 12 follows directly.
// Codes past the count stay 0.
struct Grade {
    uint16_t codes[3];
    uint16_t count;
};
// All (codes kept), 5A, 4A, 3A, other.
const Grade kGrades[LSV_TABS] = {
    {{0, 0, 0}, 0}, {{0x7301, 0x7302, 0}, 2}, {{0x7303, 0, 0}, 1}, {{0x7304, 0, 0}, 1}, {{0x7306, 0x7305, 0x730f}, 3}};

// The setting is read again on each call and counts as off when it is absent; a value other than 1
// is off too.
bool ByKeyword() { return VKL_Config_Get_Int("COMMON", "FUNC_SRCH_VIEWPOINT_BY_KEY", 0) == 1; }

}  // namespace

int Cell_ListSrchViewpoint::OnCreate(int32_t mode) {
    Cell_ListSrchKeyword::OnCreate(mode);
    AttachForm(LSV_FORM);
    return 0;
}

// With no current area (-1) the name stays empty and is still written, which wipes the name shown
// before. The button for recent areas can be pressed only when at least one is stored.
void Cell_ListSrchViewpoint::ShowArea() {
    Form* form = GetForm(LSV_FORM);
    UIString name;
    UILib_Common& common = UILib_Common::Instance();
    const int32_t area = common.GetCurrentAreaCode();
    if (area != -1) common.GetAreaNameOf(name, static_cast<uint32_t>(area));
    SearchList_SetText(form, LSV_AREA, name);
    if (UIComponent* c = form ? form->FindChild(LSV_RECENT_AREAS) : nullptr)
        c->SetPressable(UILib_SearchBase::GetStateCodeCount() > 0 ? 1 : 0, 1);
}

void Cell_ListSrchViewpoint::SetTexts() {
    Form* form = GetForm(LSV_FORM);
    SearchList_SetText(form, LSV_HEADING, 257);
    SearchList_SetText(form, LSV_HEADING2, 205);
    SearchList_SetText(form, LSV_GO_TO_MAP, 48);
    SearchList_SetText(form, LSV_RETURN, 47);
    // The tab labels have consecutive text ids, 247 to 251, in the order of kGrades.
    for (uint32_t k = 0; k < LSV_TABS; ++k) SearchList_SetText(form, LSV_TAB_0 + k, 247 + static_cast<int32_t>(k));
}

// Nothing is searched when StartCondition gives no condition. The keyword goes in after
// StartCondition and before the search, and only in keyword mode.
void Cell_ListSrchViewpoint::Reload() {
    uint8_t condition[UILib_KeywordSearch::CONDITION_SIZE];
    if (!StartCondition(condition)) return;
    if (ByKeyword()) SearchList_PutKeyword(condition, Keyword);
    Search(condition);
}

// A tab outside 0 to 4, or a missing library, changes nothing.
int Cell_ListSrchViewpoint::SelectGrade(int32_t tab) {
    if (tab < 0 || tab >= LSV_TABS || !Library) return 0;
    Form* form = GetForm(LSV_FORM);
    for (int32_t k = 0; k < LSV_TABS; ++k)
        if (UIComponent* c = form ? form->FindChild(LSV_TAB_0 + static_cast<uint32_t>(k)) : nullptr)
            c->SetSelected(k == tab ? 1 : 0, 1);
    uint8_t condition[UILib_KeywordSearch::CONDITION_SIZE] = {};
    // The stored condition is read first so that the bytes not overwritten below keep their
    // values. Tab 4, for example, replaces bytes 6 to 11 with its three codes and sets the count
    // to 3.
    Library->GetCondition(condition);
    // "All" keeps the codes of the tab before and only sets their count to 0.
    if (tab != 0) std::memcpy(condition + kCodesAt, kGrades[tab].codes, sizeof kGrades[tab].codes);
    std::memcpy(condition + kCountAt, &kGrades[tab].count, sizeof kGrades[tab].count);
    // This has to come before Reload, which does not get the local buffer and builds its own
    // condition.
    Library->SetCondition(condition);
    Reload();
    return 0;
}

void Cell_ListSrchViewpoint::OnAreaSelected() { ShowArea(); }

void Cell_ListSrchViewpoint::FillPage() {
    Form* form = GetForm(LSV_FORM);
    if (!form || !Library) return;
    PlaceRecord records[LSV_ROWS];
    // Records the library does not fill keep an empty name, and the loop tells unused rows by
    // that, not by the count.
    std::memset(records, 0, sizeof records);
    int32_t count = 0;
    Library->GetPageItems(records, LSV_ROWS, &count);
    UILib_Common& common = UILib_Common::Instance();
    const bool byKeyword = ByKeyword();
    for (uint32_t i = 0; i < LSV_ROWS; ++i) {
        UIComponent* c = form->FindChild(LSV_ROW_0 + i);
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!row) {
            UI_CHECK_FAILED();
            continue;
        }
        PlaceRecord& r = records[i];
        // The texts are fixed arrays read as C strings below, so each gets a terminator in its
        // last byte.
        r.name[sizeof r.name - 1] = 0;
        r.address[sizeof r.address - 1] = 0;
        r.telephone[sizeof r.telephone - 1] = 0;
        if (r.name[0] == 0) {
            ClearRow(row);
            continue;
        }
        row->SetText1(UIString(r.name), 1);
        row->SetPressable(1, 1);
        // Outside keyword mode this stays empty, and setting it anyway removes a marking left in a
        // reused row.
        UIString marked;
        if (byKeyword) UILib_Common::SplitChars(Keyword.c_str(), marked);
        row->SetText5(marked);
        // The second text is the area's name followed directly by the address.
        UIString where;
        common.GetAreaName(where, r.areaCode);
        where.append(r.address);
        row->SetText2(where, 1);
        UIString phone;
        row->SetText3(FirstPhone(phone, r.telephone), 1);
        row->SetPicture(kRowPicture + static_cast<int32_t>(i));
        row->SetVisible(1, 1);
    }
    SearchList_Pager(form, Library, LSV_PAGE_UP, LSV_PAGE_DOWN, LSV_PAGE, LSV_PAGES);
    SetTexts();
}

void Cell_ListSrchViewpoint::ShowEmpty() {
    Form* form = GetForm(LSV_FORM);
    if (!form) return;
    for (uint32_t i = 0; i < LSV_ROWS; ++i)
        if (UIComponent* c = form->FindChild(LSV_ROW_0 + i))
            if (MultiTextButton* row = c->AsMultiTextButton()) ClearRow(row);
    SearchList_EmptyPager(form, LSV_PAGE_UP, LSV_PAGE_DOWN, LSV_PAGE, LSV_PAGES);
    ShowArea();
}

int Cell_ListSrchViewpoint::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // Tabs and rows lie next to each other: tabs end at 0x45000009, rows run from 0x4500000A
        // to 0x4500000D, and 0x4500000E is the heading. The upper bounds must therefore stay
        // exclusive.
        if (p1 >= LSV_ROW_0 && p1 < LSV_ROW_0 + LSV_ROWS) return ShowItemOnMap(static_cast<int32_t>(p1 - LSV_ROW_0));
        if (p1 >= LSV_TAB_0 && p1 < LSV_TAB_0 + LSV_TABS) return SelectGrade(static_cast<int32_t>(p1 - LSV_TAB_0));
        switch (p1) {
        case LSV_PAGE_UP: return OnPageUpKey();
        case LSV_PAGE_DOWN: return OnPageDownKey();
        case LSV_AREA: return OpenSelectArea();
        case LSV_RECENT_AREAS: return ShowAreaPopup();
        case LSV_RETURN: return OnBack(id, p1, p2);
        case LSV_GO_TO_MAP: return ReturnToMap();
        default: break;
        }
    }
    return Cell_List::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
