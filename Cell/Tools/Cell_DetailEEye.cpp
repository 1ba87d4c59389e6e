/*
 * Edits one camera in a working copy, Item, which reaches the library only through Store. Position
 * and direction are set on the map-browse screen: MoveCamera or PickDirection raises a flag in
 * UILib_Status and pushes that screen, and OnShow finds the flag on return, clears it and merges
 * the result. Type, speed and direction are held both in Item's tail bytes and in members, because
 * a move replaces Item as a whole and the members then restore them. The setters and the popup
 * choice end in ShowValues, which repaints the page from this state.
 */
#include "Cell/Tools/Cell_DetailEEye.h"

#include <cstring>

#include "Cell/Tools/ToolControls.h"
#include "Cell/UICheck.h"
#include "Form/Components/UIComponent.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_DetailEEye";
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kGoToMap = 0x4A000000, kReturn = 0x4A000001, kAdjust = 0x4A000002, kDirection = 0x4A000003;
constexpr uint32_t kFirstType = 0x4A000004, kSlower = 0x4A000009, kFaster = 0x4A00000A, kSpeed = 0x4A00000B;
constexpr uint32_t kOk = 0x4A00000C, kName = 0x4A00000D, kAddress = 0x4A00000E, kMapCode = 0x4A00000F;
constexpr uint32_t kAllChoice = 0x4D000000, kOneChoice = 0x4D000001, kPopupClose = 0x4D000005;
// The type behind each of the five radio buttons, in button order. The fifth button stands for 10,
// not 5; ShowValues shows type 5 on the fourth.
constexpr uint8_t kTypes[5] = {1, 2, 3, 4, 10};
constexpr uint8_t kSpeedCamera = 2;
constexpr int32_t kCameraLibrary = 24, kMapBrowseCell = 3, kMoveBrowseMode = 9, kDirectionBrowseMode = 10;
// Marks that no heading was picked. DirectionToHeading cannot produce it from whole degrees: 179
// as the inner angle gives 32585 and 180 gives 32768, with 32767 between them.
constexpr uint16_t kNoHeading = 0x7FFF;

}  // namespace

uint16_t Cell_DetailEEye::DirectionToHeading(int32_t degrees) {
    // Compass degrees run clockwise from north, headings counter-clockwise from east, hence 90
    // minus the angle, with 360 added. North, 0, gives 90 and so 16384; east, 90, gives 0. The
    // second modulo keeps the angle in 0 to 359 for inputs above 450 too.
    const int32_t angle = ((450 - degrees) % 360 + 360) % 360;
    return static_cast<uint16_t>(angle * 65536 / 360);
}

int32_t Cell_DetailEEye::HeadingToDirection(uint16_t heading) {
    // The inverse: 16384 gives 90 and so 0, north; 49152 gives 270 and so 180, south. The angle is
    // at most 359, so 450 - angle stays positive and the result lies in 0 to 359.
    const int32_t angle = (static_cast<int32_t>(heading) * 360 / 65536 + 360) % 360;
    return (450 - angle) % 360;
}

int16_t Cell_DetailEEye::ItemDirection() const {
    int16_t d = 0;
    // The direction takes the first two tail bytes, followed by the type in tail[2] and the speed
    // in tail[3]. Copying bytes avoids relying on the alignment of tail.
    memcpy(&d, Item.tail, sizeof d);
    return d;
}

void Cell_DetailEEye::SetItemDirection(int16_t direction) { memcpy(Item.tail, &direction, sizeof direction); }

int Cell_DetailEEye::OnCreate(int32_t) {
    Library = UILib_SearchMgr::Instance().GetLibrary(kCameraLibrary);
    if (!Library) {
        UICheckFailed(kSource, __LINE__);
        return -1;
    }
    UILib_Status::Instance().DetailMode = 8;
    AttachForm(FORM);
    AttachForm(POPUP_FORM);
    return 0;
}

int Cell_DetailEEye::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Status& status = UILib_Status::Instance();
    // There are three ways to get here: back from a move, back from a direction pick, or with
    // neither pending. AllDirections and DirectionPicked are left alone after a move, so a choice
    // made in the popup before it survives.
    if (status.PickForCamera) {
        // Back from moving it: the new position, with what was chosen before the move.
        status.PickForCamera = 0;
        Item = UILib_View::Instance().GetBrowseItem();
        SetItemDirection(Direction);
        Item.tail[2] = Type;
        Item.tail[3] = Speed;
    } else if (status.CameraEditState) {
        status.CameraEditState = 0;
        const uint16_t heading = UILib_Common::Instance().PickHeading;
        // Item is kept on this path and only its direction may change. Without a picked heading
        // the old direction stands, and AllDirections is worked out from it again, since
        // PickDirection had cleared it.
        if (heading != kNoHeading) {
            SetItemDirection(static_cast<int16_t>(HeadingToDirection(heading)));
            DirectionPicked = 1;
        }
        Direction = ItemDirection();
        AllDirections = Direction == ALL_DIRECTIONS ? 1 : 0;
    } else {
        // With no pick pending the stored camera is read again, replacing whatever the page held.
        Library->GetItem(Library->GetCurrentIndex(), &Item);
        Type = Item.tail[2];
        // Raises low values to the minimum: 0 or 30 becomes 40, while 41 and above stay as stored.
        Speed = Item.tail[3] < MIN_SPEED + 1 ? static_cast<uint8_t>(MIN_SPEED) : Item.tail[3];
        Direction = ItemDirection();
        AllDirections = Direction == ALL_DIRECTIONS ? 1 : 0;
        DirectionPicked = 0;
    }
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_DetailEEye::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    HidePopup(0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_DetailEEye::OnDestroy(int32_t) {
    UILib_Status& status = UILib_Status::Instance();
    // A flag left set would make the next camera page start as if it were returning from the map,
    // without loading its camera from the library.
    status.CameraEditState = 0;
    status.PickForCamera = 0;
    DetachForm(POPUP_FORM);
    DetachForm(FORM);
    return 0;
}

void Cell_DetailEEye::SetTexts() {
    ToolControls::SetTextId(this, 0x4A000014, 608);
    ToolControls::SetTextId(this, 0x4A000010, 434);
    ToolControls::SetTextId(this, 0x4A000011, 436);
    ToolControls::SetTextId(this, 0x4A000012, 609);
    ToolControls::SetTextId(this, 0x4A000013, 610);
    for (uint32_t i = 0; i < 5; ++i) ToolControls::SetTextId(this, kFirstType + i, 599 + static_cast<int32_t>(i));
    ToolControls::SetTextId(this, kAdjust, 607);
    ToolControls::SetTextId(this, kOk, 229);
    ToolControls::SetTextId(this, kReturn, 47);
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetTextId(this, kAllChoice, 612);
    ToolControls::SetTextId(this, kOneChoice, 613);
    ShowValues();
}

void Cell_DetailEEye::ShowValues() {
    ToolControls::SetText(this, kName, Item.name);
    ToolControls::SetText(this, kAddress, Item.address);
    UIString code;
    const VKL_MapPos position = {Item.x, Item.y};
    UILib_Common::Instance().EncodeLocationCode(code, &position);
    ToolControls::SetText(this, kMapCode, code);
    const bool speedCamera = Type == kSpeedCamera;
    // Speed can be changed for type 2 only, and each button goes dead at its own end of the range:
    // at 40 only faster works, at 120 only slower.
    ToolControls::SetPressable(this, kSlower, speedCamera && Speed > MIN_SPEED);
    ToolControls::SetPressable(this, kFaster, speedCamera && Speed < MAX_SPEED);
    char speed[16];
    snprintf(speed, sizeof speed, "%ukm/h", static_cast<unsigned>(Speed));
    ToolControls::SetText(this, kSpeed, speed);
    UIComponent* c = ToolControls::Find(this, kSpeed);
    if (Label* label = c ? c->AsLabel() : nullptr) label->SetTextStyle(speedCamera ? 10 : 12, 1);
    for (uint32_t i = 0; i < 5; ++i) {
        // Type 5 has no button of its own and lights the one for 4. The stored 5 stays unless a
        // type button is pressed.
        const bool on = Type == kTypes[i] || (kTypes[i] == 4 && Type == 5);
        ToolControls::SetRadio(this, kFirstType + i, on);
    }
    // Follows the choice, not Item's direction; the two can differ until Store brings them
    // together.
    ToolControls::SetTextId(this, kDirection, AllDirections ? 612 : 613);
}

void Cell_DetailEEye::SetType(uint8_t type) {
    Type = type;
    Item.tail[2] = type;
    ShowValues();
}

void Cell_DetailEEye::SetSpeed(int32_t speed) {
    // A step that leaves the range is ignored, not cut to the limit: 45 - 10 = 35 leaves 45. The
    // wide parameter lets the check see the real result before it is narrowed to a byte.
    if (speed < MIN_SPEED || speed > MAX_SPEED) return;
    Speed = static_cast<uint8_t>(speed);
    Item.tail[3] = Speed;
    ShowValues();
}

int Cell_DetailEEye::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        // The upper bound is exclusive because kSlower directly follows the fifth type button.
        if (param1 >= kFirstType && param1 < kFirstType + 5) return SetType(kTypes[param1 - kFirstType]), 0;
        switch (param1) {
        case kSlower: return SetSpeed(Speed - 10), 0;
        case kFaster: return SetSpeed(Speed + 10), 0;
        case kDirection: return OpenPopup();
        case kAllChoice:
            // Only the flag changes. Item keeps its direction, so choosing one direction
            // afterwards starts the map arrow from that.
            AllDirections = 1;
            HidePopup(1);
            ShowValues();
            return 0;
        case kOneChoice: return PickDirection();
        case kPopupClose: return HidePopup(1), 0;
        case kAdjust: return MoveCamera();
        case kOk: return Store();
        case kReturn: return OnBack(id, param1, param2), 0;
        case kGoToMap: return ReturnToMap(), 0;
        default: break;
        }
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

int Cell_DetailEEye::OpenPopup() {
    if (PopupShown) return 0;
    ToolControls::SetPressable(this, kAllChoice, true);
    ToolControls::SetPressable(this, kOneChoice, true);
    if (UIComponent* c = ToolControls::Find(this, kAllChoice)) c->SetSelected(AllDirections ? 1 : 0, 1);
    if (UIComponent* c = ToolControls::Find(this, kOneChoice)) c->SetSelected(AllDirections ? 0 : 1, 1);
    PopupShown = 1;
    ShowForm(POPUP_FORM, 305, 1);
    return 0;
}

void Cell_DetailEEye::HidePopup(int32_t refresh) {
    if (!PopupShown) return;
    PopupShown = 0;
    HideForm(POPUP_FORM, refresh);
}

int Cell_DetailEEye::PickDirection() {
    AllDirections = 0;
    HidePopup(1);
    UILib_Status& status = UILib_Status::Instance();
    // Sends the next OnShow into its direction branch. The starting heading must also be written
    // before the map opens: a direction of 180 becomes 49152.
    status.CameraEditState = 1;
    status.ShowOnMap = 1;
    const int16_t d = ItemDirection();
    // A camera for all directions starts the arrow pointing north.
    UILib_Common::Instance().PickHeading = DirectionToHeading(d == ALL_DIRECTIONS ? 0 : d);
    return OpenMap(kDirectionBrowseMode);
}

int Cell_DetailEEye::OpenMap(int32_t browseMode) {
    UILib_View& view = UILib_View::Instance();
    // Passes the working copy, so the map starts from a position already moved but not yet stored.
    view.SetBrowsePoint(Item);
    view.SetBrowseMode(browseMode);
    view.SetAuxViewState(1, 8);
    PushCell(kMapBrowseCell);
    return 0;
}

int Cell_DetailEEye::MoveCamera() {
    UILib_Status& status = UILib_Status::Instance();
    status.PickForCamera = 1;
    status.ShowOnMap = 1;
    return OpenMap(kMoveBrowseMode);
}

int Cell_DetailEEye::Store() {
    if (Item.name.empty()) return ShowMessage(MSG_CHANNEL_NOTICE, 31, MSG_NO_TAG), 0;
    // All directions wins over a direction picked earlier in the visit. Otherwise a picked heading
    // is converted, for example 16384 to 0 for north, and without a pick a direction already in
    // Item is kept.
    if (AllDirections) {
        SetItemDirection(ALL_DIRECTIONS);
    } else if (DirectionPicked) {
        SetItemDirection(static_cast<int16_t>(HeadingToDirection(UILib_Common::Instance().PickHeading)));
    } else if (ItemDirection() == ALL_DIRECTIONS) {
        // One direction chosen but none set on the map: north, rather than a stale heading.
        SetItemDirection(0);
    }
    // Type and Speed are written again because OnShow may have raised the speed in the member
    // alone.
    Item.tail[2] = Type;
    Item.tail[3] = Speed;
    static_cast<UILib_EEye*>(Library)->UpdateCamera(Library->GetCurrentIndex(), Item);
    BackCell();
    return 0;
}
