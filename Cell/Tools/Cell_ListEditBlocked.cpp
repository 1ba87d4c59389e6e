/*
 * Lets the driver show, edit and add blocked areas from the shared edit list. The flag
 * PickForBlockedArea in the shared status tells the screens opened from here that they work on an
 * area: it is set before each of them is opened and cleared whenever the list is shown again or
 * destroyed.
 */
#include "Cell/Tools/Cell_ListEditBlocked.h"

#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

constexpr ListEditControls kControls = {
    56, 0x38000015, 0x38000003, 0x38000009, 0, 0x3800001B, 261,
    0x3800001C, 0x3800001D, 0x38020000, 0x38020001, 0x3800001E, 0x38000001, 0x38000002,
};
constexpr uint32_t kAdd = 0x3800001F;
constexpr int32_t kTextAdd = 283;
constexpr int32_t kNameSearchLibrary = 8, kFirstKeyboard = 12;

UILib_Status& Status() { return UILib_Status::Instance(); }

}  // namespace

Cell_ListEditBlocked::Cell_ListEditBlocked() : Cell_ListEdit(kControls, 14, 12, true) {}

int Cell_ListEditBlocked::OnDestroy(int32_t mode) {
    Status().PickForBlockedArea = 0;
    return Cell_ListEdit::OnDestroy(mode);
}

void Cell_ListEditBlocked::BeforeShow() {
    Status().PickForBlockedArea = 0;
    Status().EditMode = 0;
}

int Cell_ListEditBlocked::OnRow(int32_t row) {
    // Must be set before the map opens, because BeforeShow has cleared it.
    Status().PickForBlockedArea = 1;
    ShowItemOnMap(row);
    UILib_View::Instance().SetBrowseMode(1);
    return 0;
}

int Cell_ListEditBlocked::OnEdit(int32_t row) {
    Status().PickForBlockedArea = 1;
    return OpenEditItem(row);
}

bool Cell_ListEditBlocked::OnOwnControl(uint32_t id) {
    if (id != kAdd) return false;
    AddArea();
    return true;
}

// The driver finds the new area's place by name; the map-browse screen reached from the
// results places it while the pick mode is set.
int Cell_ListEditBlocked::AddArea() {
    Status().PickForBlockedArea = 1;
    Status().SearchMode = 0;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kNameSearchLibrary);
    ReloadFlag = 1;
    // The keyboards are consecutive cells from 12 on, so input mode 1 opens cell 13.
    PushCell(kFirstKeyboard + UILib_KeyBoard::Instance().GetInputMode());
    return 0;
}

// With 9 areas ADD is still enabled; the tenth disables it.
void Cell_ListEditBlocked::FillOwnPage(uint32_t total) { SetEnabled(kAdd, total < MAX_AREAS); }
void Cell_ListEditBlocked::EmptyOwn() { SetEnabled(kAdd, true); }
void Cell_ListEditBlocked::OwnTexts() { SetTextId(kAdd, kTextAdd); }
