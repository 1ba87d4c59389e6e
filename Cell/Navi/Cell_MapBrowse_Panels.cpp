// The panels of map browsing beyond the function and action bars: the
// information panel that steps through the list the point came from, the
// blocked-area panel that places and sizes an area to avoid, the select and
// direction forms of the picking modes, and their part of the screen's life.
#include <cstring>

#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_MapBrowse";
const char kNoDetail[] = "\xCE\xDE\xCF\xEA\xCF\xB8\xD0\xC5\xCF\xA2";   // "无详细信息"
const char kBlockedName[] = "\xBB\xD8\xB1\xDC\xC7\xF8\xD3\xF2";       // "回避区域"

constexpr uint32_t kClick = 0x4a801, kVolumeTimerEvent = 0x1000F;
constexpr int32_t kAddressBookLibrary = 4, kBlockedLibrary = 14, kBlockedForm = 2, kDirectionForm = 99;
constexpr uint32_t kInfoText = 0x61000001, kPrev = 0x61000004, kNext = 0x61000005, kInfoNearby = 0x61000006,
                   kInfoSearch = 0x61000007;
constexpr uint32_t kBlockedText = 0x2000001, kHalfSide = 0x2000002, kBlockedCancel = 0x2000003,
                   kReduce = 0x2000004, kEnlarge = 0x2000005, kBlockedSave = 0x2000006;
constexpr uint32_t kMarker = 0xF000002, kClock = 0xF00000C, kVolumeButton = 0xF000004, kAddCamera = 0xF000001;
// A click on any of these controls makes OnPanelEvent hide the volume panel.
constexpr uint32_t kVolumeClose[] = {0x2F000000, 0x2F00000F, 0x30000005};
// Each constant is the first of three consecutive control ids, and OnPanelEvent subtracts it to
// get a level from 0 to 2. For example 0x2F00000D - 0x2F00000B gives level 2.
constexpr uint32_t kLevelsWithSlider = 0x2F00000B, kLevelsOnly = 0x30000001;
constexpr uint32_t kSlider = 0x2F000003, kVolumeDown = 0x2F000006, kVolumeUp = 0x2F000008, kMute = 0x2F000007;
constexpr uint32_t kPanelMs = 15000;
// The limits act through the buttons: RefreshBlockedPanel switches reduce off at a half side of 25
// or less and enlarge off at 600 or more.
constexpr int32_t kSmallStep = 25, kLargeStep = 100, kSmallestHalf = 26, kLargestHalf = 600;

UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
UILib_SearchMgr& Libraries() { return UILib_SearchMgr::Instance(); }

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------

int Cell_MapBrowse::CreatePanels() {
    UILib_Status& status = Status();
    Volume = status.GetVolume();
    Muted = status.GetSystemSetting32() ? 1 : 0;
    VolumeControlFeature = VKL_Config_Get_Int("COMMON", "FUNC_VOLUME_CTRL", 1) == 1 ? 1 : 0;
    MarkerItem = View().GetBrowseItem();
    // The volume slider: its left edge, its length and the thumb's width.
    if (const RssParam* slider = ResourceManager::GetInstance().ParamRecordAt(13)) {
        // The values sit at byte offsets 2, 4 and 6 of the record and are copied out rather than
        // read through a cast pointer, which avoids alignment trouble. Without the record the
        // three fields keep their earlier values.
        std::memcpy(&SliderLeft, slider->data + 2, sizeof SliderLeft);
        std::memcpy(&SliderWidth, slider->data + 4, sizeof SliderWidth);
        std::memcpy(&KnobWidth, slider->data + 6, sizeof KnobWidth);
    }
    // The address book is required: without it creation fails with -1. OnAddToAddressBook and
    // OnSelectPoint later use this pointer instead of looking the library up again.
    AddressBook = Libraries().GetLibrary(kAddressBookLibrary);
    if (!AddressBook) {
        UICheckFailed(kSource, 180);
        return -1;
    }
    return 0;
}

void Cell_MapBrowse::PreparePanels() {
    if (MarkerOn) ShowMarker();
    MapDirection = static_cast<uint16_t>(View().GetDirection());
    // OnNearby stored this pair before it opened the search screens. Clearing the flag makes the
    // restore happen once, so a later show does not overwrite a newer search mode or library.
    if (SearchSaved) {
        Status().SearchMode = SavedSearchMode;
        Libraries().SetCurrentLibraryId(SavedLibraryId);
        SearchSaved = 0;
    }
    RefreshVolumeButton();
}

// Sets up the forms and buttons that belong to Mode and loads what the stepping needs: the list,
// the row index and the counts. It returns -1 only when modes 1 and 7 find no current library.
int Cell_MapBrowse::ShowModePanels() {
    UILib_Common& common = UILib_Common::Instance();
    if (Mode == 11) {
        UILib_AddrBook* book = dynamic_cast<UILib_AddrBook*>(Libraries().GetLibrary(kAddressBookLibrary));
        UIListItem scratch;
        // Slot 0 is the home, slot 1 quick point 0, and slots 2 to 4 are quick points 1 to 3,
        // hence the i + 1 below. StepQuickPoint relies on the same layout. Without an address book
        // all five slots count as absent.
        QuickPointPresent[0] = book && book->HasHome() ? 1 : 0;
        QuickPointPresent[1] = book && book->HasQuickPoint0() ? 1 : 0;
        for (int32_t i = 1; i <= 3; ++i) QuickPointPresent[i + 1] = book && book->GetQuickPoint(i, &scratch) == 0;
        QuickPointItem = View().GetBrowseItem();
    }
    // The list viewers: the point's text, stepping and the actions on it.
    auto listViewer = [&](bool sideButtons, bool actions, int32_t effect = 0) {
        CameraAllowed = 1;
        HidePointButton();
        SetVisibleOn(MB_FORM, kClock, true);
        if (sideButtons) {
            ShowSideButtons();
        } else {
            HideSideButtons();
        }
        ShowInfoPanel(effect);
        if (actions) ShowActionBar();
    };
    auto picker = [&]() {
        HideSideButtons();
        SetVisibleOn(MB_FORM, kClock, true);
        ShowPointButton();
        SetVisibleOn(MB_FORM, MB_PANEL_BUTTON, false);
    };
    switch (Mode) {
    case 1: case 7:
        ListLibrary = Libraries().GetLibrary(Libraries().GetCurrentLibraryId());
        if (!ListLibrary) {
            UICheckFailed(kSource, 420);
            return -1;
        }
        // A negative index is raised to 0 before the cast to 16 bits; a plain cast would turn -1
        // into 65535.
        CurrentIndex = static_cast<uint16_t>(ListLibrary->GetCurrentIndex() < 0 ? 0 : ListLibrary->GetCurrentIndex());
        listViewer(true, true);
        break;
    case 3: case 8:
        picker();
        ShowFormOnce(MB_SELECT_FORM, 303, &SelectFormShown);
        break;
    case 4:
        HideSideButtons();
        HidePointButton();
        SetVisibleOn(MB_FORM, kClock, false);
        // The argument 1 keeps the panel in mode 4. OnSelectPoint passes 0 for an area that is
        // still being placed, which gives mode 3.
        ShowBlockedPanel(1);
        break;
    case 11:
        QuickPointIndex = common.BrowseValue;
        listViewer(true, true);
        break;
    case 6:
        listViewer(true, true);
        break;
    case 9:
        picker();
        SetVisibleOn(MB_FORM, kMarker, false);
        ShowFormOnce(MB_SELECT_FORM, 303, &SelectFormShown);
        break;
    case 10:
        picker();
        View().SetLayerSwitch(0);
        // The marker starts from the stored heading, so finishing without a touch on the map hands
        // the same heading back in OnDirectionDone.
        MarkerDirection = common.PickHeading;
        SetVisibleOn(MB_FORM, kMarker, true);
        ShowFormOnce(kDirectionForm, 303, &DirectionFormShown);
        break;
    case 12: {
        RoadListRow row;
        uint32_t count = 0, total = 0;
        std::memset(&row, 0, sizeof row);
        // One row is requested just to learn the total, which bounds the next button. A failed
        // read counts as 0 roads, which leaves that button off.
        RoadCount = UILib_Route::Instance().GetRoadListPage(0, 1, 1, &count, &total, &row) == 0
                        ? static_cast<int32_t>(total)
                        : 0;
        common.GetRoutePointBlock(RoutePointBlock);
        // The first bytes of the block carry the row index. HidePanels writes the index back to
        // the same place, so both sides must keep this layout.
        std::memcpy(&CurrentIndex, RoutePointBlock, sizeof CurrentIndex);
        listViewer(false, true);
        break;
    }
    case 13: {
        common.GetRoutePointBlock(RoutePointBlock);
        std::memcpy(&CurrentIndex, RoutePointBlock, sizeof CurrentIndex);
        UILib_Route& route = UILib_Route::Instance();
        route.LoadRoutePoints(1, nullptr);
        uint32_t read = 0;
        std::memset(DestEntries, 0, sizeof DestEntries);
        // At most six entries are copied between loading the route points and cancelling the edit.
        // From then on StepItem works on this copy and does not read the route again.
        route.GetDestInfoList(&read, DestEntries, 6);
        DestCount = static_cast<int32_t>(route.GetDestInfoCount());
        route.CancelEdit();
        // The index comes from the shared block and can be as large as 16 bits allow, so it is
        // checked against the six entries before it is used on the array.
        if (CurrentIndex < 6) ShowResultIcon(DestEntries[CurrentIndex]);
        listViewer(false, false, 1);   // the route points' panel comes in with a transition
        break;
    }
    default:
        break;   // modes 2 and 5 are never asked for
    }
    return 0;
}

void Cell_MapBrowse::HidePanels() {
    if (Mode == 12 || Mode == 13) {
        // The road list or the route-point list opens again at this row.
        std::memcpy(RoutePointBlock, &CurrentIndex, sizeof CurrentIndex);
        UILib_Common::Instance().SetRoutePointBlock(RoutePointBlock);
    }
    HideVolumePanel();
    SetVisibleOn(MB_FORM, kMarker, false);
    HideFormOnce(kDirectionForm, &DirectionFormShown);
    HideBlockedPanel();
}

void Cell_MapBrowse::DestroyPanels() {
    // OnPanelSearch sets KeyboardReturn after choosing its own search mode and library. Restoring
    // the saved pair in that case would undo the choice just before the keyboard needs it.
    if (SearchSaved && !Status().KeyboardReturn) {
        Status().SearchMode = SavedSearchMode;
        Libraries().SetCurrentLibraryId(SavedLibraryId);
    }
    SearchSaved = 0;
    Form* f = GetForm(MB_FUNC_FORM);
    if (UIComponent* c = f ? f->FindChild(0x7000004) : nullptr) c->SetState(2);
}

// Walks a table of form, control and text number. A form or control that does not exist is skipped
// by SetTextOn, so the table may name forms that are not created.
void Cell_MapBrowse::SetPanelTexts() {
    struct Entry {
        int32_t form;
        uint32_t control;
        int32_t text;
    };
    static const Entry kEntries[] = {
        {kBlockedForm, kBlockedSave, 530}, {kBlockedForm, kBlockedCancel, 531}, {kBlockedForm, kReduce, 532},
        {kBlockedForm, kEnlarge, 533},     {kDirectionForm, 0x63000000, 523},   {kDirectionForm, 0x63000001, 524},
        {47, 0x2F000002, 72},              {47, kMute, 73},                     {47, 0x2F000009, 74},
        {47, kLevelsWithSlider, 75},       {47, kLevelsWithSlider + 1, 76},     {47, kLevelsWithSlider + 2, 77},
        {48, 0x30000000, 74},              {48, kLevelsOnly, 75},               {48, kLevelsOnly + 1, 76},
        {48, kLevelsOnly + 2, 77},
    };
    UIString t;
    for (const Entry& e : kEntries) SetTextOn(e.form, e.control, UIText::GetText(t, e.text));
}

void Cell_MapBrowse::SetPressableOn(int32_t form, uint32_t id, bool on) {
    Form* f = GetForm(form);
    if (UIComponent* c = f ? f->FindChild(id) : nullptr) c->SetPressable(on ? 1 : 0, 1);
}

// Only buttons and labels take a text; a missing form, a missing control or another kind of
// component is passed over silently.
void Cell_MapBrowse::SetTextOn(int32_t form, uint32_t id, const UIString& text) {
    Form* f = GetForm(form);
    UIComponent* c = f ? f->FindChild(id) : nullptr;
    if (!c) return;
    if (Button* b = c->AsButton()) {
        b->SetText(text, 1);
    } else if (Label* l = c->AsLabel()) {
        l->SetText(text, 1);
    }
}

// Draws from MarkerItem, so that item must be set first, as CreatePanels and StepItem do.
void Cell_MapBrowse::ShowMarker() {
    const int32_t at[2] = {MarkerItem.x, MarkerItem.y};
    View().SetViewValueAt(at, 1, MarkerItem.kindCode);
}

void Cell_MapBrowse::ShowResultIcon(const DEDestInfoRec& entry) {
    std::memset(ResultIcon, 0, sizeof ResultIcon);
    // valueB and valueC are the entry's x and y, the same use StepItem makes of them. The slots
    // not filled here stay 0 from the memset.
    ResultIcon[1] = static_cast<int32_t>(entry.valueB);
    ResultIcon[2] = static_cast<int32_t>(entry.valueC);
    ResultIcon[4] = entry.value16;
    View().SetResultIcon(ResultIcon);
}

// ---- Information panel ------------------------------------------------------------------------

void Cell_MapBrowse::RefreshInfoPanel() {
    SetTextOn(MB_INFO_FORM, kInfoText, PointText);
    bool prev = false, next = false;
    switch (Mode) {
    case 1: case 7: {
        uint32_t total = 0;
        if (ListLibrary) ListLibrary->GetTotalCount(&total);
        prev = CurrentIndex != 0;
        // Adding 1 to the index, instead of taking 1 from the unsigned total, keeps an empty list
        // right: 0 + 1 < 0 is false, while 0 - 1 would wrap to a huge number. With 5 rows the
        // button goes off at index 4.
        next = CurrentIndex + 1u < total;
        break;
    }
    case 12:
        prev = CurrentIndex != 0;
        next = CurrentIndex + 1 < RoadCount;
        break;
    case 13:
        prev = CurrentIndex != 0;
        next = CurrentIndex + 1 < DestCount;
        break;
    case 11:
        for (int32_t i = 0; i < 5; ++i) {
            // Absent slots do not count, so a button is on when some present slot lies on its
            // side. With slots 0 and 3 present and slot 3 shown, previous is on and next is off.
            if (!QuickPointPresent[i]) continue;
            if (i < QuickPointIndex) prev = true;
            if (i > QuickPointIndex) next = true;
        }
        break;
    default:
        break;
    }
    SetPressableOn(MB_INFO_FORM, kPrev, prev);
    SetPressableOn(MB_INFO_FORM, kNext, next);
    SetPressableOn(MB_INFO_FORM, kInfoNearby, !Status().NearbySearch && Mode != 1 && Mode != 12 && Mode != 13);
    SetPressableOn(MB_INFO_FORM, kInfoSearch, !UILib_Route::Instance().IsSimulatorLoop());
}

// Moves to the nearest present slot in the direction of delta and fills item from the address
// book. It returns false, with the shown slot unchanged, when there is none or the read fails.
// delta must not be 0, since the skipping loop advances by it.
bool Cell_MapBrowse::StepQuickPoint(int32_t delta, UIListItem* item) {
    UILib_Common& common = UILib_Common::Instance();
    int32_t i = QuickPointIndex + delta;
    common.BrowseValue = i;
    while (i >= 0 && i <= 4 && !QuickPointPresent[i]) i += delta;
    UILib_AddrBook* book = dynamic_cast<UILib_AddrBook*>(Libraries().GetLibrary(kAddressBookLibrary));
    int read = -1;
    if (book && i >= 0 && i <= 4) read = i == 0 ? book->GetHome(item) : i == 1 ? book->GetQuickPoint0(item)
                                                                                : book->GetQuickPoint(i - 1, item);
    if (read != 0) {
        common.BrowseValue = QuickPointIndex;   // nothing there: stay on the shown entry
        return false;
    }
    QuickPointIndex = i;
    common.BrowseValue = i;
    QuickPointItem = *item;
    return true;
}

// Steps the shown point by delta: the mode's case fetches the new item, then the common tail moves
// the marker, the centre, the distance and the texts to it. A case that cannot deliver an item
// returns early, so the panel keeps the old point.
int Cell_MapBrowse::StepItem(int32_t delta) {
    // The panel's 15 seconds start over on every press, even when there is nothing to step to.
    KillTimerOf(&PanelTimer);
    PanelTimer = SetTimer(MB_PANEL_TIMER, kPanelMs, 1, 2);
    // The 16-bit index never goes below 0 through the panel.
    if (delta < 0 && CurrentIndex == 0 && Mode != 11) return 0;
    const uint16_t index = static_cast<uint16_t>(CurrentIndex + delta);
    UIListItem item;
    switch (Mode) {
    case 11:
        if (!StepQuickPoint(delta, &item)) return 0;
        break;
    case 12: {
        RoadListRow row;
        uint32_t count = 0, total = 0;
        std::memset(&row, 0, sizeof row);
        // A failed or empty page leaves before CurrentIndex changes, so the index still matches
        // the road on display.
        if (UILib_Route::Instance().GetRoadListPage(index, 1, 1, &count, &total, &row) != 0 || count == 0) return 0;
        CurrentIndex = index;
        item.name = row.name;
        // The road's own position: the row's pairs are the engine's link ids.
        item.x = item.x2 = row.x;
        item.y = item.y2 = row.y;
        break;
    }
    case 13: {
        // Guards the six-entry array; the real number of entries, DestCount, is enforced by
        // switching off the next button in RefreshInfoPanel.
        if (index >= 6) return 0;
        CurrentIndex = index;
        const DEDestInfoRec& entry = DestEntries[index];
        item.name = entry.name;
        item.x = item.x2 = static_cast<int32_t>(entry.valueB);
        item.y = item.y2 = static_cast<int32_t>(entry.valueC);
        ShowResultIcon(entry);
        break;
    }
    case 1: case 7:
        if (!ListLibrary) return 0;
        Status().ShowOnMap = 1;
        CurrentIndex = index;
        // The library's own current index follows the panel, since ShowModePanels takes its
        // starting row from there on the next show.
        if (ListLibrary->GetCurrentIndex() != index) ListLibrary->SetCurrentIndex(index);
        ListLibrary->GetItem(index, &item);
        break;
    default:
        return 0;
    }
    // The browse point is set before PointFromBrowsePoint, and PointA is used as the new centre
    // only after that call.
    View().SetBrowsePoint(item);
    MarkerItem = item;
    if (MarkerOn) ShowMarker();
    PointFromBrowsePoint();
    // The item is the centre from now on: the map only starts moving there below.
    MapCentre = PointA;
    UpdateDistance();
    OnRoadNameUpdated();
    View().SetCenter(&PointA);
    // PointText must be renewed before the refresh, because RefreshInfoPanel writes it to the form
    // as it stands.
    PointText = GetPointLabel(kNoDetail, true);
    RefreshInfoPanel();
    return 0;
}

// ---- Blocked-area panel -----------------------------------------------------------------------

void Cell_MapBrowse::ShowBlockedPanel(int32_t existing) {
    if (BlockedPanelShown) return;
    BlockedLibrary = dynamic_cast<UILib_BlockedArea*>(Libraries().GetLibrary(kBlockedLibrary));
    if (!BlockedLibrary) {
        UICheckFailed(kSource, 7310);
        return;
    }
    // Only a new area with positive coordinates is started at the point. When EditMode is set, the
    // area already held by the library must stay, or the edit would be lost.
    if (EditMode == 0 && PointA.longitude > 0 && PointA.latitude > 0)
        BlockedLibrary->SetNewArea(GetPointLabel(kBlockedName, true), PointA.longitude, PointA.latitude,
                                   BLOCKED_HALF_SIDE);
    Mode = existing ? 4 : 3;
    View().SetBrowseMode(Mode);
    RefreshBlockedPanel();
    ShowForm(kBlockedForm, 303, 0);
    BlockedPanelShown = 1;
}

void Cell_MapBrowse::HideBlockedPanel() {
    if (!BlockedPanelShown) return;
    HideForm(kBlockedForm, 0);
    BlockedPanelShown = 0;
    // Closing the panel also takes the area off display; with the panel already closed the
    // function returns before this.
    if (BlockedLibrary) BlockedLibrary->HideArea();
}

void Cell_MapBrowse::RefreshBlockedPanel() {
    if (!BlockedLibrary) return;
    const int32_t half = BlockedLibrary->GetHalfSide();
    UIString size;
    SetTextOn(kBlockedForm, kHalfSide, UILib_Common::FormatDistance(size, 1, static_cast<uint32_t>(half)));
    SetPressableOn(kBlockedForm, kReduce, half >= kSmallestHalf);
    SetPressableOn(kBlockedForm, kEnlarge, half < kLargestHalf);
    SetTextOn(kBlockedForm, kBlockedText, PointText);
}

void Cell_MapBrowse::OnBlockedReduce() {
    if (!BlockedLibrary) return;
    // Exactly at BLOCKED_HALF_SIDE reducing uses 25 while enlarging uses 100. The two comparisons
    // differ on purpose of symmetry: a step away from that size and the step back have the same
    // length.
    BlockedLibrary->Shrink(BlockedLibrary->GetHalfSide() <= BLOCKED_HALF_SIDE ? kSmallStep : kLargeStep);
    RefreshBlockedPanel();
}

void Cell_MapBrowse::OnBlockedEnlarge() {
    if (!BlockedLibrary) return;
    BlockedLibrary->Grow(BlockedLibrary->GetHalfSide() < BLOCKED_HALF_SIDE ? kSmallStep : kLargeStep);
    RefreshBlockedPanel();
}

// Drops the changes. An edited area leads back to the calling screen, while a new one returns to
// the select form in mode 3, so the point can be chosen again.
void Cell_MapBrowse::OnBlockedCancel() {
    if (!BlockedLibrary) return;
    BlockedLibrary->RestoreEdit();
    BlockedLibrary->HideArea();
    View().SetBrowseMode(0);
    if (EditMode != 0) {
        BackCell();
        return;
    }
    // A new area: the driver picks another centre.
    Mode = 3;
    View().SetBrowseMode(3);
    HideBlockedPanel();
    ShowPointButton();
    SetVisibleOn(MB_FORM, kClock, true);
    ShowFormOnce(MB_SELECT_FORM, 303, &SelectFormShown);
}

void Cell_MapBrowse::OnBlockedSave() {
    if (!BlockedLibrary) return;
    UILib_BlockedArea* library = BlockedLibrary;
    HideBlockedPanel();
    View().SetBrowseMode(0);
    // An edit is written over its area and returns to the caller. A new area is added instead and
    // the screen jumps on, to 48 or 45 depending on MapBrowseReturn.
    if (EditMode != 0) {
        library->SaveEdit();
        BackCell();
        return;
    }
    library->AddArea();
    JumpCell(Status().MapBrowseReturn ? 48 : 45, -1);
}

void Cell_MapBrowse::RenameBlockedArea() {
    // Only a new area in mode 3 follows the point; an edited or existing one keeps its name and
    // centre.
    if (EditMode != 0 || Mode != 3) return;
    UILib_BlockedArea* library = dynamic_cast<UILib_BlockedArea*>(Libraries().GetLibrary(kBlockedLibrary));
    if (library) library->SetNameAndCentre(GetPointLabel(kBlockedName, true), PointA.longitude, PointA.latitude);
}

// ---- Events -----------------------------------------------------------------------------------

int Cell_MapBrowse::OnPanelEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kVolumeTimerEvent) {
        // The timer has fired, so its handle is cleared before the panel is hidden.
        VolumeTimer = 0;
        HideVolumePanel();
        return 0;
    }
    if (id != kClick) return 1;
    for (uint32_t close : kVolumeClose)
        if (p1 == close) return HideVolumePanel(), 0;
    if (p1 >= kLevelsWithSlider && p1 < kLevelsWithSlider + 3) return OnPromptLevel(p1 - kLevelsWithSlider), 0;
    if (p1 >= kLevelsOnly && p1 < kLevelsOnly + 3) return OnPromptLevel(p1 - kLevelsOnly), 0;
    switch (p1) {
    case 0x7000007: case kInfoNearby: return OnNearby(), 0;
    case 0x7000008: return OnSearch(), 0;
    case kInfoSearch: return OnPanelSearch(), 0;
    case 0x7000004: case kInfoText: case kBlockedText: case MB_POINT_BUTTON: return OnPointDetail(), 0;
    case MB_ADDR_BOOK: return OnAddToAddressBook(), 0;
    case kPrev: return OnPrevItem();
    case kNext: return OnNextItem();
    case 0x62000000: return OnSelectPoint(), 0;
    case 0x63000001: return OnDirectionDone(), 0;
    case kBlockedCancel: return OnBlockedCancel(), 0;
    case kReduce: return OnBlockedReduce(), 0;
    case kEnlarge: return OnBlockedEnlarge(), 0;
    case kBlockedSave: return OnBlockedSave(), 0;
    case kVolumeButton:
        // The other panels are folded away first, so that collapsing cannot act on the volume
        // panel just opened.
        CollapsePanels();
        ShowVolumePanel();
        return 0;
    case kSlider: return OnVolumeSlider(p2), 0;
    case kVolumeDown: return OnVolumeDown(), 0;
    case kVolumeUp: return OnVolumeUp(), 0;
    case kMute: return OnMuteToggle(), 0;
    case kAddCamera: return OnAddCamera(), 0;
    default: return 1;
    }
}
