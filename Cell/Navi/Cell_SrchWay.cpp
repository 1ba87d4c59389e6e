/*
 * Runs a menu whose entries each pair an action with a label method. A click goes from OnEvent to
 * Menu, which runs the chosen action; that action writes its number to the shared SearchMode and
 * pushes the next cell. The mode found at creation is put back at destruction, so the changes last
 * only while this cell exists.
 */
#include "Cell/Navi/Cell_SrchWay.h"

#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"

namespace {
constexpr uint32_t kClick = 0x4a801;

// The vehicle's position; zero when map matching has none.
void CurrentPosition(int32_t* x, int32_t* y) {
    // Starts at zero because the call's outcome is not checked: if it fills nothing, the caller
    // gets 0, 0.
    CurrentRoadInfo info = {};
    UILib_Route::Instance().GetCurrentRoadInfo(&info);
    *x = info.x;
    *y = info.y;
}
}  // namespace

int Cell_SrchWay::OnCreate(int32_t) {
    // Has to be read before an entry runs, since every action overwrites SearchMode.
    SavedSearchMode = UILib_Status::Instance().SearchMode;
    CommonWord = UILib_Common::Instance().KeyboardReturn;
    AttachForm(FORM);
    // Emptied first, so creating the same object again does not append the entries twice.
    Menu.Clear();
    Menu.Add(&Cell_SrchWay::SearchAddressBook, &Cell_SrchWay::LabelAddressBook);
    Menu.Add(&Cell_SrchWay::SearchHistory, &Cell_SrchWay::LabelHistory);
    Menu.Add(&Cell_SrchWay::SearchByCategory, &Cell_SrchWay::LabelByCategory);
    Menu.Add(&Cell_SrchWay::SearchNearby, &Cell_SrchWay::LabelNearby);
    Menu.Add(&Cell_SrchWay::SearchMapCode, &Cell_SrchWay::LabelMapCode);
    Menu.Add(&Cell_SrchWay::PickOnMap, &Cell_SrchWay::LabelOnMap);
    Menu.Add(&Cell_SrchWay::SearchArea, &Cell_SrchWay::LabelArea);
    Menu.Add(&Cell_SrchWay::SearchCrossing, &Cell_SrchWay::LabelCrossing);
    return 0;
}

int Cell_SrchWay::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    // Replaces whatever was left there while another cell was on top with the value seen at
    // creation.
    UILib_Common::Instance().KeyboardReturn = CommonWord;
    MenuForm::Show(this, FORM, true);
    return 0;
}

int Cell_SrchWay::OnHide(int32_t) {
    HideForm(FORM, 0);
    return 0;
}

int Cell_SrchWay::OnDestroy(int32_t) {
    UILib_Status::Instance().SearchMode = SavedSearchMode;
    DetachForm();
    return 0;
}

void Cell_SrchWay::SetTexts() {
    MenuForm::SetFrameTexts(this, FORM, 180);
    Menu.LayOut(this, FORM);
}

int Cell_SrchWay::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    int result = 0;
    // The result counts only when Menu reports the click as handled; everything else goes on to
    // the base class.
    if (id == kClick && Menu.OnClick(this, FORM, id, param1, param2, &result)) return result;
    return CellNavi::OnEvent(id, param1, param2);
}

int Cell_SrchWay::SearchAddressBook() {
    UILib_Status::Instance().SearchMode = 9;
    return PushCell(31), 0;
}

int Cell_SrchWay::SearchHistory() {
    UILib_Status::Instance().SearchMode = 10;
    return PushCell(32), 0;
}

int Cell_SrchWay::SearchByCategory() {
    UILib_Status::Instance().SearchMode = 7;
    return PushCell(22), 0;
}

int Cell_SrchWay::SearchNearby() {
    UILib_Status::Instance().SearchMode = 5;
    UILib_Common::Instance().NearbySource = 0;
    UILib_View& view = UILib_View::Instance();
    int32_t x = view.GetBrowsePoint()[0], y = view.GetBrowsePoint()[1];
    // One zero coordinate is enough to drop the browse point, and both values are then replaced,
    // so the centre never mixes two positions.
    if (x == 0 || y == 0) CurrentPosition(&x, &y);
    view.SetNearbyCentre(x, y);
    return PushCell(23), 0;
}

int Cell_SrchWay::SearchMapCode() {
    UILib_Status::Instance().SearchMode = 17;
    return PushCell(24), 0;
}

int Cell_SrchWay::PickOnMap() {
    UILib_Status& status = UILib_Status::Instance();
    UILib_View& view = UILib_View::Instance();
    status.SearchMode = 8;
    status.ShowOnMap = 0;
    UIListItem item;
    CurrentPosition(&item.x, &item.y);
    item.x2 = item.x;
    item.y2 = item.y;
    VKL_MapPos at = {item.x, item.y};
    item.name = view.DescribePoint(&at, 0, 1);
    view.SetBrowsePoint(item);
    // The test gets the status after SearchMode and ShowOnMap were written above, so moving those
    // writes below it could change the choice between 8 and 6.
    view.SetBrowseMode(UIStatus_IsPointPickMode(status) ? 8 : 6);
    view.SetAuxViewState(1, view.GetScaleLevelOf(0));
    return PushCell(3), 0;
}

int Cell_SrchWay::SearchArea() {
    UILib_Status::Instance().SearchMode = 20;
    // The target cell is 17 plus the input mode: mode 0 opens 17, mode 2 opens 19.
    return PushCell(17 + UILib_KeyBoard::Instance().GetInputMode()), 0;
}

int Cell_SrchWay::SearchCrossing() {
    UILib_Status::Instance().SearchMode = 25;
    // Counts from 12 in the same way, so mode 2 opens 14. A mode of 5 would reach 17, the first
    // cell of SearchArea.
    return PushCell(12 + UILib_KeyBoard::Instance().GetInputMode()), 0;
}

// The order of the entries comes from the Menu.Add calls in OnCreate, not from the order of these
// methods.
int Cell_SrchWay::LabelAddressBook(uint32_t c) { return MenuForm::Label(this, c, 184, 104); }
int Cell_SrchWay::LabelHistory(uint32_t c) { return MenuForm::Label(this, c, 183, 107); }
int Cell_SrchWay::LabelByCategory(uint32_t c) { return MenuForm::Label(this, c, 181, 106); }
int Cell_SrchWay::LabelNearby(uint32_t c) { return MenuForm::Label(this, c, 182, 108); }
int Cell_SrchWay::LabelMapCode(uint32_t c) { return MenuForm::Label(this, c, 186, 93); }
int Cell_SrchWay::LabelOnMap(uint32_t c) { return MenuForm::Label(this, c, 187, 110); }
int Cell_SrchWay::LabelArea(uint32_t c) { return MenuForm::Label(this, c, 188, 105); }
int Cell_SrchWay::LabelCrossing(uint32_t c) { return MenuForm::Label(this, c, 189, 214); }
