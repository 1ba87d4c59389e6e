// The other actions on the browse point: keep it in the address book or as an
// own safety camera, search near it or by name, open its detail, and hand it
// back to the screen that asked for a point (Select) or a direction (Done).
#include <cstring>

#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_MapBrowse";
const char kUnnamed[] = "\xCE\xB4\xC3\xFC\xC3\xFB";   // "未命名"
constexpr int32_t kPickupLibrary = 11, kNameLibrary = 8, kCameraLibrary = 24;
constexpr int32_t kCameraListFull = 611, kCameraExists = 29, kCameraSaved = 30, kSaveFailed = 31;
constexpr int32_t kChargingStations = 28;
constexpr uint32_t kMarker = 0xF000002, kClock = 0xF00000C;

UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
UILib_SearchMgr& Libraries() { return UILib_SearchMgr::Instance(); }

}  // namespace

int Cell_MapBrowse::OnAddToAddressBook() {
    UIListItem item = PointItem();
    // An empty text is replaced by the fixed name, so the edit screen does not start with a blank
    // one.
    item.name = PointText.empty() ? UIString(kUnnamed) : PointText;
    UILib_Status& status = Status();
    status.EditMode = 1;
    status.DetailEditState = 1;
    status.DetailAction = 1;
    // The item reaches the edit screen through the address book, so it and the status flags must
    // be set before PushCell.
    if (UILib_AddrBook* book = dynamic_cast<UILib_AddrBook*>(AddressBook)) book->SetEditItem(item);
    PushCell(50);
    return 0;
}

// Stores the point as an own camera after three refusals, each with its own message: the list is
// full, the point has no name or address, or a camera is already there. The result is 0 in every
// case.
int Cell_MapBrowse::OnAddCamera() {
    UILib_EEye* cameras = dynamic_cast<UILib_EEye*>(Libraries().GetLibrary(kCameraLibrary));
    if (!cameras) return UICheckFailed(kSource, 1620), 0;
    uint32_t total = 0;
    cameras->GetTotalCount(&total);
    if (total >= OWN_CAMERA_MAX) return ShowMessage(MSG_CHANNEL_NOTICE, kCameraListFull, MSG_NO_TAG), 0;
    // The road name stands for the address here, the place text for the detail.
    const UIString& other = !PointAddress.empty() ? PointAddress : PointPlace;
    if (PointName.empty() && other.empty()) return ShowMessage(MSG_CHANNEL_NOTICE, kSaveFailed, MSG_NO_TAG), 0;
    UIListItem item;
    // The name falls back from PointText to PointName to the address or place. The check above
    // ensures that one of the last two is filled, so the name cannot end up empty.
    item.name = PointText.empty() ? (PointName.empty() ? other : PointName) : PointText;
    item.address = other;
    item.x = PointA.longitude;
    item.y = PointA.latitude;
    item.x2 = PointB.longitude;
    item.y2 = PointB.latitude;
    const uint16_t speed = 32767;
    // The speed fills the first two bytes of the tail, which is why the single bytes after it
    // start at index 2.
    std::memcpy(item.tail, &speed, sizeof speed);
    item.tail[2] = 3;
    item.tail[3] = 40;
    if (IsOwnCameraAt(item)) return ShowMessage(MSG_CHANNEL_NOTICE, kCameraExists, MSG_NO_TAG), 0;
    cameras->AddCamera(item);
    ShowMessage(MSG_CHANNEL_NOTICE, kCameraSaved, MSG_NO_TAG);
    return 0;
}

int Cell_MapBrowse::OnNearby() {
    if (!PointValid()) return UICheckFailed(kSource, 1700), 0;
    // The search screens change the search context; show and destroy put it back.
    SearchSaved = 1;
    SavedSearchMode = Status().SearchMode;
    SavedLibraryId = Libraries().GetCurrentLibraryId();
    UILib_Common::Instance().NearbySource = 0;
    View().SetNearbyCentre(PointA.longitude, PointA.latitude);
    PointToBrowsePoint();
    PushCell(23);
    return 0;
}

// Both search buttons ask this first and do nothing while a pickup or parking search is pending. A
// missing pickup library does not count as busy.
bool Cell_MapBrowse::SearchBusy() {
    UILib_SearchBase* pickup = Libraries().GetLibrary(kPickupLibrary);
    return (pickup && pickup->IsDeferredPending()) || Status().ParkingSearchBusy;
}

int Cell_MapBrowse::OnSearch() {
    if (SearchBusy()) return 0;
    Status().SearchMode = 0;
    Libraries().SetCurrentLibraryId(kNameLibrary);
    PointToBrowsePoint();
    // The keyboard screens are numbered from 12 by input mode, so mode 1 opens cell 13.
    PushCell(12 + UILib_KeyBoard::Instance().GetInputMode());
    return 0;
}

int Cell_MapBrowse::OnPanelSearch() {
    if (SearchBusy()) return 0;
    Status().SearchMode = 0;
    Libraries().SetCurrentLibraryId(kNameLibrary);
    // Makes DestroyPanels leave the search mode and library set above alone.
    Status().KeyboardReturn = 1;
    // The keyboard opens over the main map.
    JumpCell(12 + UILib_KeyBoard::Instance().GetInputMode(), 2);
    return 0;
}

// The order of the checks matters: a data update comes before everything, and charging stations
// open their own screen before the mode and point checks can refuse.
int Cell_MapBrowse::OnPointDetail() {
    UILib_Status& status = Status();
    if (status.DataUpdateState) return JumpCell(75, -1), 0;
    if (status.SearchMode == kChargingStations && status.ShowOnMap) return PushCell(49), 0;
    if (Mode == 3 || Mode == 4 || Mode == 8 || Mode == 9 || Mode == 10) return 0;
    if (PointA.longitude == 0 || PointA.latitude == 0) return 0;
    if (PointName.empty() && PointAddress.empty() && PointPlace.empty()) return 0;
    if (status.MapBrowseReturn) return 0;
    // With ShowOnMap set, the browse point is already the list item, as after StepItem in modes 1
    // and 7, and is not overwritten with the bare point.
    if (!status.ShowOnMap) PointToBrowsePoint();
    PushCell(48);
    return 0;
}

// Hands the point to whichever screen asked for it. The Pick flags are tested in a fixed order and
// the first one set wins; with none set, only QuickPointState changes.
int Cell_MapBrowse::OnSelectPoint() {
    UILib_Status& status = Status();
    status.QuickPointState = 1;
    if (status.PickForBlockedArea) {
        HidePointButton();
        SetVisibleOn(MB_FORM, kClock, false);
        HideFormOnce(MB_SELECT_FORM, &SelectFormShown);
        // A blocked area is sized on this same screen, so the select form gives way to the panel
        // and no jump follows.
        ShowBlockedPanel(0);
        return 0;
    }
    if (status.PickForRoutePlan) {
        const int32_t slot = UILib_Route::Instance().GetTargetSlot();
        // The destination slot is tested before the range 1 to 4 and slot 0; any other slot does
        // nothing.
        if (slot == ROUTE_DEST_SLOT) return OnSetDestination();
        if (slot >= 1 && slot <= 4) return OnSetWaypoint();
        return slot == 0 ? OnSetStart() : 0;
    }
    if (status.PickForQuickPoint || status.PickForCamera) {
        PointToBrowsePoint();
        JumpCell(status.PickForQuickPoint ? 63 : 51, -1);
        return 0;
    }
    if (status.PickForKeyboardA || status.PickForKeyboardB) {
        PointToBrowsePoint();
        // The item is read back from the view after the point was put there, and that copy is what
        // the address book stores: as quick point 0 for A, as home for B.
        MarkerItem = View().GetBrowseItem();
        if (UILib_AddrBook* book = dynamic_cast<UILib_AddrBook*>(AddressBook)) {
            if (status.PickForKeyboardA) {
                book->SetQuickPoint0(MarkerItem);
            } else {
                book->AddHome(MarkerItem);
            }
        }
        // Only the request just served is cleared. If both flags were set, A is served and B stays
        // pending.
        if (status.PickForKeyboardA) {
            status.PickForKeyboardA = 0;
        } else {
            status.PickForKeyboardB = 0;
        }
        JumpCell(2, -1);
    }
    return 0;
}

int Cell_MapBrowse::OnDirectionDone() {
    Status().QuickPointState = 1;
    // ShowModePanels reads this value as the starting direction the next time a direction is
    // picked.
    UILib_Common::Instance().PickHeading = MarkerDirection;
    View().SetBrowseMode(0);
    JumpCell(51, -1);
    return 0;
}

void Cell_MapBrowse::OnMapDirection(uint32_t p2) {
    VKL_MapPos touched = {0, 0}, centre = {0, 0};
    UILib_View& view = View();
    // p2 packs the touch with x in the low and y in the high 16 bits: 0x00F00140 is x 320, y 240.
    // If the conversion or the centre fails, the marker keeps its direction.
    if (view.ScreenToMap(static_cast<int32_t>(p2 & 0xFFFF), static_cast<int32_t>(p2 >> 16), &touched) != 0) return;
    if (view.GetCenter(&centre) != 0) return;
    MarkerDirection = static_cast<uint16_t>(UILib_Common::Instance().GetBearing(
        touched.longitude, touched.latitude, centre.longitude, centre.latitude, 0));
    Form* f = GetForm(MB_FORM);
    if (UIComponent* c = f ? f->FindChild(kMarker) : nullptr) c->SetRedrawMode(1);
}
