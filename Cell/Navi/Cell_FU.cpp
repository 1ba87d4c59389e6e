/*
 * Runs the main map screen: it keeps the map's buttons and panels consistent, starts searches and
 * routes, and follows guidance. OnEvent offers each event to the guidance, simulator and roadside
 * handlers first, then sorts it into touches, clicks, timers and service events. What must outlast
 * this object, such as the first-show flag and the view settings, lives in UILib_Status. Panels
 * share one idle timer, and questions are told apart by a tag that the confirm and cancel handlers
 * read.
 */
#include "Cell/Navi/Cell_FU.h"

#include <cstring>

#include "Cell/Base/NaviWatch.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kTouch = 0x42801, kClick = 0x4a801;
constexpr uint32_t kPanelTimer = 0x10012, kSpeedTimer = 0x10018, kRestoreTimer = 0x1001B, kNoticeTimer = 0x1001F,
                   kUpdateTimer = 0x10024;
constexpr int32_t kAddrBookLibrary = 4, kPickupLibrary = 11, kKeywordLibrary = 8;
constexpr int32_t kNoFix = 49;
const char kSource[] = "..\\Cell\\Cell_FU.cpp";
const char kGpsReady[] = "GPS\xD0\xC5\xBA\xC5\xD5\xFD\xB3\xA3";   // "GPS信号正常"

// Side buttons: minimize, volume, frame, GPS, layout.
constexpr uint32_t kMinimize = 0x6000020, kVolume = 0x600001B, kFrame = 0x600001C, kLayout = 0x600001E;
constexpr uint32_t kStopButton = 0x6000018, kOwnCamera = 0x6000019, kBirdMap = 0x600000D;

// Start menu buttons and their texts (78 to 84).
struct MenuText {
    uint32_t control;
    int32_t text;
};
constexpr MenuText kStartMenuTexts[] = {{0x5E000006, 78}, {0x5E000007, 79}, {0x5E000008, 80}, {0x5E000002, 81},
                                        {0x5E000003, 82}, {0x5E000004, 83}, {0x5E000005, 84}};

UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
UILib_Route& Route() { return UILib_Route::Instance(); }

// The cast gives null both for a missing library and for one of another type, so callers have to
// test the result.
UILib_AddrBook* AddressBook() {
    return dynamic_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(kAddrBookLibrary));
}

UIComponent* ControlOn(Cell* cell, int32_t form, uint32_t id) {
    Form* f = cell->GetForm(form);
    return f ? f->FindChild(id) : nullptr;
}

bool SecondSkin() { return Status().Block.Skin == 1; }

}  // namespace

Cell_FU::Cell_FU() {
    PowerDataFlag = UILib_Common::Instance().CheckPowerDataPresent();
    ReadParamRecords();
}

// Showing a map button goes through the panel check, while hiding always takes effect. After a
// button is shown, the open panels are put back above it. Code that calls SetVisible directly
// bypasses this order.
void Cell_FU::SetVisibleOn(int32_t form, uint32_t id, bool on) {
    UIComponent* c = ControlOn(this, form, id);
    if (!c) return;
    // A button under an open panel stays there until the panel gives it back.
    if (form == FU_FORM && on && IsCovered(id)) return;
    c->SetVisible(on ? 1 : 0, 1);
    if (on && form == FU_FORM) KeepUnderOpenPanels();
}

bool Cell_FU::Guiding() { return Route().IsGuiding(); }

// ---- Life cycle -----------------------------------------------------------------------

int Cell_FU::OnCreate(int32_t) {
    AttachForm(FU_FORM);
    SetVisibleOn(FU_FORM, kMinimize, UILib_Common::Instance().Minimize != 0);
    SetVisibleOn(FU_FORM, 0x6000000, PowerDataFlag != 0);
    // The second style lays its map out with the bird-map button: the layout button is not in
    // its side column, so it is not offered once and then lost with the first hide.
    if (SecondSkin()) SetVisibleOn(FU_FORM, kLayout, false);
    // The feature is on when the entry is missing; any configured value other than 1 turns it off.
    VolumeControlFeature = VKL_Config_Get_Int("COMMON", "FUNC_VOLUME_CTRL", 1) == 1 ? 1 : 0;
    PlaceStyleButtons();
    SetTexts();
    uint32_t count = 0;
    UG_GuidanceEntry stations[3] = {};
    // Only the count matters here; the entries themselves are not used.
    Route().GetGuidanceData239(3, &count, stations);
    StationsAvailable = count != 0 ? 1 : 0;
    UILib_Status& status = Status();
    if (status.WarningShown) {
        // Cleared at once, so creating the screen again does not repeat the announcement.
        status.WarningShown = 0;
        const int32_t gps = UILib_Common::Instance().GetGpsState();
        // The fix that came while the warning was up is announced now.
        if (gps == 50 || gps == 51) {
            if (VKL_Config_Get_Int("COMMON", "SET_GPS_SIGNAL_CLEW_VOICE_PLAY", 1) == 1) {
                UILib_Common::Instance().SpeakText(kGpsReady, 0);
            } else {
                char dir[261] = {};
                if (VKL_Fenrik_Get_Program_Dir(dir, sizeof dir) != 0) dir[0] = 0;
                // Unlike the boot screen's path, this one has no trailing slash, so the file name
                // brings its own.
                const UIString wave = UIString(dir) + "/GPSCome.wav";
                if (wave.length() <= 255) UILib_Common::Instance().PlayWave(wave.c_str(), 1);
            }
        }
    }
    // The mode is taken over from the shared status, so a newly created map screen continues in
    // the guide view. The button's text follows it: 90 inside that view, 91 outside.
    GuideViewMode = status.FuFlag;
    if (GuideViewMode || View().IsGuideViewReady() == 0) {
        SetVisibleOn(FU_FORM, 0x600001A, true);
        UIString text;
        if (Button* b = ButtonAt(FU_FORM, 0x600001A)) b->SetText(UIText::GetText(text, GuideViewMode ? 90 : 91), 0);
    }
    OnHighway = status.FuPanelFlag;
    NaviPrompt_Load(this);
    UILib_Common::Instance().ComputeSunTimes();
    return 0;
}

int Cell_FU::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_Status& status = Status();
    ScrollStopped = 0;
    LayoutMode = status.MapLayoutMode;
    Simulating = Route().IsSimulatorLoop() ? 1 : 0;
    Volume = status.GetVolume();
    Muted = status.GetSystemSetting32() ? 1 : 0;
    UpdateVolumeButton();
    UpdateSpeed();
    FuButtonsShown = 0;
    // The flag comes from the 3D demonstration. DemoStartHandled limits this to one show, so a
    // view the driver changes later is not reset. Mode and scale are replaced, while each view
    // keeps its own third parameter.
    if (status.FuStartFlag && !DemoStartHandled) {
        DemoStartHandled = 1;
        LayoutMode = 0;
        for (int32_t entry : {0, 1, 5, 6}) View().SetViewStateOf(entry, 3, 8, View().GetViewParamOf(entry));
    }
    // Takes the lowest slot that is set: with 3 and 5 filled the target is 3. A value of -1 means
    // no destination.
    TargetPoint = -1;
    for (int32_t slot = 1; slot <= 5 && TargetPoint < 0; ++slot)
        if (Route().IsRoutePointSet(slot)) TargetPoint = slot;
    if (!Guiding()) {
        // The route progress strip too: the skin draws it shown, beside the zoom buttons.
        for (uint32_t id : {0x6000016u, 0x6000017u, 0x6000015u, 0x6000023u, 0x6000025u, 0x6000026u})
            SetVisibleOn(FU_FORM, id, false);
        if (status.AirBubbleFeature) SetVisibleOn(FU_FORM, 0x600000B, status.Block.AirBubbleDisplay != 0);
    } else {
        SetVisibleOn(FU_FORM, 0x600000B, false);
    }
    // Skipped on the very first show, when FuShowFlag is still 0. View 6 is the guide view;
    // otherwise layout mode 1 picks view 1 and the rest view 0.
    if (status.FuShowFlag) View().ReapplyViewStateOf(GuideViewMode ? 6 : LayoutMode == 1 ? 1 : 0);
    SetVisibleOn(FU_FORM, 0x6000022, status.Block.ShowCompass != 0);
    SetVisibleOn(FU_FORM, kBirdMap, false);
    // A drive that began over another screen locked the touch there: the sign says so here.
    SetVisibleOn(FU_FORM, 0x6000010, status.Block.DrivingLock && NaviWatch::Shared().Moving());
    OnViewCommand();
    View().SetCurrentView(GuideViewMode ? 6 : LayoutMode == 1 ? 1 : 0);
    // Used up on the first show after guidance starts. A scale above 8 is brought down to 8 and a
    // lower one is kept. Simulated drives start no trip statistics here.
    if (status.GuideJustStarted) {
        status.GuideJustStarted = 0;
        if (View().GetScaleLevel() > 8) View().SetScaleLevelAndMode(8);
        AutoRerouted = 0;
        if (TripStatsAllowed() && !Simulating) StartTripStats();
    }
    View().ApplyAutoDayNight();
    RefreshClock();
    // A repeated show would otherwise leave the earlier timer running beside the new one.
    if (SpeedTimer) KillTimer(SpeedTimer);
    SpeedTimer = SetTimer(kSpeedTimer, 1000, -1, 2);
    const bool first = !status.FuShowFlag;
    if (first) {
        status.IncHelpPromptCount();
        FormManager::GetInstance().SetEffectFlagA(0);
        View().SetDisplayFlag(0x20, 0);
        // The start menu is left out when the driver has switched it off or the second skin is
        // active; the question about the last route takes its place.
        if (status.Block.SettingByte34 || SecondSkin()) {
            ShowForm(FU_FORM, 301, 0);
            if (Route().RestoreCalculate(11) && UILib_Common::Instance().BootFlag) {
                HideSideButtons();
                ShowMessage(MSG_CHANNEL_QUESTION, 14, FU_TAG_RESTORE);
                // If nobody answers within six seconds, OnTimer confirms the question itself, so
                // the last route is continued by default.
                RestoreTimer = SetTimer(kRestoreTimer, 6000, 1, 2);
            } else {
                GoNormalMap();
            }
        } else {
            HideSideButtons();
            ShowForm(FU_FORM, 301, 0);
            FillStartMenu();
            ShowForm(FU_START_MENU_FORM, 305, 0);
        }
    } else {
        ShowForm(FU_FORM, 301, 0);
    }
    UpdateLayout();
    ShowGuidancePanel();
    if (first) {
        status.FuShowFlag = 1;
        // No touch reaches the map before its first picture is on the screen.
        UIFW_SetTouchLock(1);
        // Polls every 100 milliseconds until the first picture is done; OnTimer then releases the
        // touch lock and ends the polling. Without this timer the screen would stay locked.
        UpdateTimer = SetTimer(kUpdateTimer, 100, -1, 2);
    } else {
        GoNormalMap();
    }
    PresentScreen();
    return 0;
}

int Cell_FU::OnHide(int32_t) {
    if (!Visible) return 0;
    // The next screen finds none of the map's forms over it; the start menu is offered at
    // the first show alone, so it goes for good.
    CloseSimPanel();
    CloseVolumePanel();
    CloseLayoutPanel();
    // This call switches between shown and hidden, so it may run just while the strip is open.
    if (FuButtonsShown) ToggleBubbleStrip();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseFuncPanel();
    CloseRoadsidePanels();
    HideFormIfShown(9);
    HideFormIfShown(8);
    CloseTripStats();
    HideFormIfShown(FU_START_MENU_FORM);
    if (SpeedTimer) KillTimer(SpeedTimer);
    SpeedTimer = 0;
    PromptTimer(0);
    HideProgressStrip();
    HideForm(FU_FORM, 0);
    return 0;
}

int Cell_FU::OnDestroy(int32_t) {
    NaviPrompt_Unload();
    DetachForm(FU_FORM);
    return 0;
}

// The main map has no screen to go back to, so the request is taken and dropped.
int Cell_FU::OnBack(uint32_t, uint32_t, uint32_t) { return 0; }

int Cell_FU::OnStopHook() {
    Route().StopDrivingSimulator();
    return 0;
}

// A simulated drive ends when the car really starts to move, provided the driving lock setting is
// on.
void Cell_FU::OnDrivingStart() {
    if (Simulating && Status().Block.DrivingLock) Route().StopDrivingSimulator();
}

void Cell_FU::SetDrivingLock(uint8_t on) {
    SetVisibleOn(FU_FORM, 0x6000010, Status().Block.DrivingLock && on);
    CellNavi::SetDrivingLock(on);
}

// Stops the idle countdown while a zoom button is held, so the panel does not close under the
// driver's finger. OnZoomDone starts a full 15 seconds again if a panel is still open.
void Cell_FU::OnZoomPressed(uint32_t, uint32_t) {
    if (PanelTimer) KillTimer(PanelTimer);
    PanelTimer = 0;
}

void Cell_FU::OnZoomDone() {
    if (FuncPanelOpen || SimPanelOpen) PanelTimer = SetTimer(kPanelTimer, 15000, 1, 2);
    OnViewCommand();
}

void Cell_FU::OnPanelClosed() { UpdateLayout(); }

void Cell_FU::OnPanelOpening(int32_t) {
    SetVisibleOn(FU_FORM, 0x6000022, false);
    SetVisibleOn(FU_FORM, 0x6000021, false);
    // The bird map is the second style's: the first has no text for it (an empty square).
    SetVisibleOn(FU_FORM, kBirdMap, SecondSkin());
    CloseCameraPanel();
}

// ---- Layout and panels ----------------------------------------------------------------

void Cell_FU::ShowSideButtons() {
    SetVisibleOn(FU_FORM, kMinimize, UILib_Common::Instance().Minimize != 0);
    for (uint32_t id : {kVolume, kFrame, static_cast<uint32_t>(FU_GPS_BUTTON)}) SetVisibleOn(FU_FORM, id, true);
    if (!SecondSkin()) SetVisibleOn(FU_FORM, kLayout, true);
    SideButtonsShown = 1;
    UpdateSecondTurn();
}

void Cell_FU::HideSideButtons() {
    for (uint32_t id : {kMinimize, kVolume, kFrame, static_cast<uint32_t>(FU_GPS_BUTTON), kLayout})
        SetVisibleOn(FU_FORM, id, false);
    SideButtonsShown = 0;
    UpdateSecondTurn();
}

// Sets the buttons that depend on guidance first, then shows the panel and covers the map buttons
// beneath it. A call while the panel is open just refreshes the road names and does not restart
// the idle timer.
void Cell_FU::OpenFuncPanel() {
    if (!FuncPanelOpen) {
        const bool guiding = Guiding();
        // The stop button and the own-camera button exclude each other: the first needs guidance,
        // the second needs its absence.
        SetVisibleOn(FU_FORM, kStopButton, guiding);
        SetVisibleOn(FU_FORM, kOwnCamera, !guiding && Status().Block.SettingByte38);
        SetVisibleOn(FU_FORM, kBirdMap, SecondSkin() && guiding && Status().Block.SettingByte45);
        SetVisibleOn(FU_FUNC_FORM, 0x7000002, Status().RouteReady && !Simulating);
        CloseLayoutPanel();   // the layout panel shares the function panel's layer
        ShowForm(FU_FUNC_FORM, 303, 1);
        CoverMapButtons(FU_FUNC_FORM);
        FuncPanelOpen = 1;
        UpdateParkingButton();   // both give way to the panel
        UpdatePetrolButton();
        if (PanelTimer) KillTimer(PanelTimer);
        PanelTimer = SetTimer(kPanelTimer, 15000, 1, 2);
        // Without the timer the panel would not close by itself, so a failure is reported.
        if (!PanelTimer) UICheckFailed(kSource, 2087);
        RequestPrompt(UIString(guiding ? "ID_Form_FuFuncCtrl_Btn_Nearby" : "ID_Form_FuFuncCtrl_Btn_Search"));
    }
    UpdateRoadNames();   // the panel's own road field beside the pin
}

void Cell_FU::CloseFuncPanel() {
    // The timer goes even when the function panel is not open. It is shared with the simulator
    // panel, so that panel loses its countdown here too.
    if (PanelTimer) KillTimer(PanelTimer);
    PanelTimer = 0;
    if (!FuncPanelOpen) return;
    FuncPanelOpen = 0;   // what comes back below is no longer put under it
    SetVisibleOn(FU_FORM, kStopButton, false);
    SetVisibleOn(FU_FORM, kOwnCamera, Status().Block.SettingByte38 != 0);
    UncoverMapButtons(FU_FUNC_FORM);
    if (SecondSkin()) ShowRoadBlock();
    HideForm(FU_FUNC_FORM, 1);
    UpdateParkingButton();
    UpdateRoadNames();
    UpdatePetrolButton();
    RequestPrompt(UIString("ID_Form_FU_Btn_Show"));
}

// Brings the map back to its plain state. Both the idle timer and the panel's own close button end
// up here, and each close call may find its panel already closed.
void Cell_FU::RestoreNormalButtons() {
    HideSideButtons();
    SetVisibleOn(FU_FORM, kBirdMap, false);
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseFuncPanel();
    ShowRoadBlock();
    CloseSimPanel();
    ShowLanes();
    UpdateCameraAndSign();
}

// ---- Start menu -----------------------------------------------------------------------

void Cell_FU::FillStartMenu() {
    // The texts are set before the address book is needed, so the menu is readable even if that
    // library is missing; only the three buttons below then keep their state.
    UIString text;
    for (const MenuText& m : kStartMenuTexts)
        if (UIComponent* c = ControlOn(this, FU_START_MENU_FORM, m.control))
            if (Button* b = c->AsButton()) b->SetText(UIText::GetText(text, m.text), 1);
    UILib_AddrBook* book = AddressBook();
    if (!book) {
        UICheckFailed(kSource, 2240);
        return;
    }
    auto pressable = [&](uint32_t id, bool on) {
        if (UIComponent* c = ControlOn(this, FU_START_MENU_FORM, id))
            if (Button* b = c->AsButton()) b->SetPressable(on ? 1 : 0, 1);
    };
    // The same condition decides in OnShow whether the restore question is asked.
    pressable(0x5E000003, Route().RestoreCalculate(11) && UILib_Common::Instance().BootFlag);
    pressable(0x5E000004, book->HasHome() != 0);
    pressable(0x5E000005, book->HasQuickPoint0() != 0);
}

// Returns 0 for a handled button and 1 otherwise, so that OnEvent can pass the click on to the map
// controls. Entries that open another screen or start a route hide the menu first.
int Cell_FU::StartMenuClick(uint32_t control) {
    // The last route is the course kept from the last run: cleared first, nothing would be
    // left to restore.
    if (control != 0x5E000003) Route().ClearCourse();
    switch (control) {
    case 0x5E000006:
        HideForm(FU_START_MENU_FORM, 0);
        StartKeyboardSearch();
        return 0;
    case 0x5E000007:
        Status().SearchMode = 10;
        HideForm(FU_START_MENU_FORM, 0);
        return PushCell(32), 0;
    case 0x5E000008:
        HideForm(FU_START_MENU_FORM, 0);
        StartNearbySearch();
        return 0;
    case 0x5E000002:
        Status().SetSettingByte34(1);   // never again; then as a close
        [[fallthrough]];
    case 0x5E000001:
    case 0x5E00000A:
        HideForm(FU_START_MENU_FORM, 1);
        UpdateLayout();
        // With no position fix, nothing else would bring the map to its normal state, so it is
        // done here.
        if (UILib_Common::Instance().GetGpsState() == kNoFix) GoNormalMap();
        return 0;
    case 0x5E000003:
        HideForm(FU_START_MENU_FORM, 0);
        ContinueLastRoute();
        return 0;
    case 0x5E000004:
    case 0x5E000005:
        RouteToAddressBookPoint(control == 0x5E000004, true);
        return 0;
    default:
        return 1;
    }
}

void Cell_FU::StartKeyboardSearch() {
    UILib_SearchBase* pickup = UILib_SearchMgr::Instance().GetLibrary(kPickupLibrary);
    // The click is ignored while a deferred pickup or a parking search is still running.
    if ((pickup && pickup->IsDeferredPending()) || Status().ParkingSearchBusy) return;
    Status().SearchMode = 0;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kKeywordLibrary);
    // The keyboard screens are numbered from 12 by input mode, so mode 2 opens screen 14.
    PushCell(12 + UILib_KeyBoard::Instance().GetInputMode());
}

// The nearby lists search around the vehicle (source 1); the map's browse point is not theirs.
void Cell_FU::StartNearbySearch() {
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    View().SetNearbyCentre(road.x, road.y);
    UILib_Common::Instance().NearbySource = 1;
    PushCell(23);
}

// The charging stations around the vehicle: the browse point and the nearby point both at it.
void Cell_FU::VehicleAsBrowsePoint() {
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    UIListItem item;
    item.x = item.x2 = road.x;
    item.y = item.y2 = road.y;
    View().SetBrowsePoint(item);
    View().SetNearbyCentre(road.x, road.y);
}

// Routes to the stored home, or to the quick point when home is false. If that point is not
// stored, a question is shown instead, and confirming it leads to a search for the place. The
// start menu is hidden before either, so it does not remain over what follows.
void Cell_FU::RouteToAddressBookPoint(bool home, bool fromStartMenu) {
    UILib_AddrBook* book = AddressBook();
    if (!book) {
        UICheckFailed(kSource, 2301);
        return;
    }
    if (!(home ? book->HasHome() : book->HasQuickPoint0())) {
        if (fromStartMenu) HideForm(FU_START_MENU_FORM, 0);
        ShowMessage(MSG_CHANNEL_QUESTION, home ? 40 : 41, home ? FU_TAG_NO_HOME : FU_TAG_NO_COMPANY);
        return;
    }
    UIListItem item;
    if (home) {
        book->GetHome(&item);
    } else {
        book->GetQuickPoint0(&item);
    }
    UIPointRec point;
    // Clears the fields that are not filled below.
    std::memset(&point, 0, sizeof point);
    UILib_Common::StrCopy(point.name, item.name.c_str(), 128);
    UILib_Common::StrCopy(point.name2, item.address.c_str(), 128);
    point.x = item.x;
    point.y = item.y;
    // Each road coordinate falls back to the point's own when it is stored as 0: x 5000 with x2 0
    // gives roadX 5000.
    point.roadX = item.x2 ? item.x2 : item.x;
    point.roadY = item.y2 ? item.y2 : item.y;
    point.flags = ROUTE_ROLE_DEST | static_cast<int32_t>(UILib_Route::PlaceKindFlag(item.kindCode));
    if (fromStartMenu) HideForm(FU_START_MENU_FORM, 0);
    // From where the car is; a Cancel gives back the route guided until now.
    RouteCalc_RouteTo(this, point, ROUTE_START_VEHICLE);
}

// The map's one-line notice for the too-close course, as for its other notices.
void Cell_FU::SayCourseRefused(uint32_t textId) {
    if (textId == 28) return ShowNotice(28);
    CellNavi::SayCourseRefused(textId);
}

void Cell_FU::ContinueLastRoute() {
    // Checked before the restore, because a car already near the destination needs no route; the
    // kept course is then dropped.
    if (Route().IsNearDestination()) {
        Route().ClearCourse();
        ShowNotice(28);
        return;
    }
    // A route that cannot be calculated again is said at once, not waited for.
    if (!Route().RestoreCalculate(11) || Route().RestoreLastRoute() != 0) {
        ShowMessage(MSG_CHANNEL_NOTICE, FU_TEXT_RESTORE_FAILED, MSG_NO_TAG);
        return;
    }
    // This message stays up while the calculation runs, unlike the notices above.
    ShowMessage(MSG_CHANNEL_LASTING, 16, MSG_NO_TAG);
    if (TripStatsAllowed()) StartTripStats();
}

// Shows form 18 for one second. A second notice within that time replaces the text and starts the
// second anew, since the old timer is stopped first.
void Cell_FU::ShowNotice(int32_t textId) {
    UIString text;
    if (UIComponent* c = ControlOn(this, 18, 0x12660000))
        if (Label* l = c->AsLabel()) l->SetText(UIText::GetText(text, textId), 1);
    ShowForm(18, 309, 1);
    if (NoticeTimer) KillTimer(NoticeTimer);
    NoticeTimer = SetTimer(kNoticeTimer, 1000, 1, 2);
}

// ---- Answers on channel 2 -------------------------------------------------------------

int Cell_FU::OnMessageConfirm(uint32_t id, uint32_t p1, uint32_t p2) {
    switch (GetMessageTag(MSG_CHANNEL_QUESTION)) {
    case FU_TAG_RESTORE:
        // The driver may answer before the six seconds are up; the timer must not confirm a second
        // time.
        if (RestoreTimer) KillTimer(RestoreTimer);
        RestoreTimer = 0;
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        ContinueLastRoute();
        return 0;
    case FU_TAG_STOP_GUIDE:
        StopGuidance();
        break;
    case FU_TAG_NO_COMPANY:
    case FU_TAG_NO_HOME: {
        UILib_Status& status = Status();
        status.EditMode = 0;
        // The flag tells the coming search what the picked place is for: B for the home address, A
        // for the company.
        if (GetMessageTag(MSG_CHANNEL_QUESTION) == FU_TAG_NO_HOME) {
            status.PickForKeyboardB = 1;
        } else {
            status.PickForKeyboardA = 1;
        }
        status.SearchMode = 0;
        UILib_SearchMgr::Instance().SetCurrentLibraryId(kKeywordLibrary);
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        return PushCell(12 + UILib_KeyBoard::Instance().GetInputMode()), 0;
    }
    default:
        return CellNavi::OnMessageConfirm(id, p1, p2);
    }
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    return 0;
}

int Cell_FU::OnMessageCancel(uint32_t id, uint32_t p1, uint32_t p2) {
    switch (GetMessageTag(MSG_CHANNEL_QUESTION)) {
    case FU_TAG_RESTORE:
        // Declining gives up the kept course for good. The timer is stopped as well, or it would
        // later confirm what the driver has just refused.
        Route().ClearCourse();
        if (RestoreTimer) KillTimer(RestoreTimer);
        RestoreTimer = 0;
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        if (UILib_Common::Instance().GetGpsState() == kNoFix) GoNormalMap();
        return 0;
    case FU_TAG_STOP_GUIDE:
        CloseMessage(MSG_CHANNEL_QUESTION, 0);
        return 0;
    default:
        return CellNavi::OnMessageCancel(id, p1, p2);
    }
}

// Takes down guidance completely: the guide view and strip first, then calculation, guidance and
// course, and last the buttons and panels. The highway state is cleared both here and in the
// shared status, since OnCreate reads it back from there.
void Cell_FU::StopGuidance() {
    LeaveGuideView();
    HideProgressStrip();
    Route().StopCalculate();
    Route().StopGuide();
    Route().ClearCourse();
    // Undoes a start point chosen for one route, such as the demonstration's.
    RouteCalc_StartFrom(ROUTE_START_KEPT);
    OnHighway = 0;
    Status().FuPanelFlag = 0;
    HideSideButtons();
    for (uint32_t id : {0x6000016u, 0x6000017u, 0x6000015u, 0x6000023u}) SetVisibleOn(FU_FORM, id, false);
    CloseFuncPanel();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    ShowRoadBlock();   // the panels had it; their timer went with the function panel
    UpdateLayout();
    OnGuidanceStopped();
}

// ---- Events ---------------------------------------------------------------------------

int Cell_FU::OnTimer(uint32_t id) {
    switch (id) {
    case kPanelTimer:
        // The handle is cleared first, so later code does not try to stop a timer that has already
        // fired.
        PanelTimer = 0;
        // A paused drive keeps its panel: it is the only way on or out, and it says
        // that the drive stands.
        if (SimPanelOpen && SimPaused) return 0;
        RestoreNormalButtons();
        return 0;
    case kSpeedTimer:
        UpdateSpeed();
        return 0;
    case kRestoreTimer:
        // Stands in for a click on the confirm button, so the timer and the driver take the same
        // path.
        return OnMessageConfirm(kClick, 0x13000001, 0);
    case kNoticeTimer:
        if (NoticeTimer) KillTimer(NoticeTimer);
        NoticeTimer = 0;
        HideForm(18, 1);
        if (UILib_Common::Instance().GetGpsState() == kNoFix) GoNormalMap();
        return 0;
    case kUpdateTimer:
        // Checked again on every tick; until the picture is done, the tick is used up without
        // effect.
        if (GFX_IsUpdateDone() == 1) {
            KillTimer(UpdateTimer);
            UpdateTimer = 0;
            UIFW_SetTouchLock(0);
            VKL_Fenrik_DebugPrintf("[UIFW] main map first frame\n");
        }
        return 0;
    case VIEWBASE_LONG_PRESS_TIMER:
        return OnLongPress();
    case VIEWBASE_SCROLL_TIMER:
        return OnScrollTimer();
    default:
        return OnMapControlTimer(id);
    }
}

int Cell_FU::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // A handler that returns 0 has used the event up, and those after it are not asked. Their
    // order therefore decides who gets an event that several could take.
    if (OnGuidanceEvent(id, p1, p2) == 0 || OnSimEvent(id, p1) == 0 || OnRoadsideEvent(id, p1, p2) == 0) return 0;
    if (id == kTouch) {
        PromptTimer(0);
        if (p1 == FU_MAP_AREA) return OnMapTouch(p2);
    } else if (id == kClick) {
        switch (p1) {
        case 0x7000001: return PushCell(88), 0;
        case 0x7000002: return PushCell(52), 0;
        case 0x7000005: return PushCell(5), 0;
        case 0x7000006: {
            CurrentRoadInfo road = {};
            Route().GetCurrentRoadInfo(&road);
            UIListItem item;
            // The current road name goes along with the vehicle's position, so the next screen can
            // name the browse point.
            item.name = CurrentRoadName;
            item.x = item.x2 = road.x;
            item.y = item.y2 = road.y;
            View().SetBrowsePoint(item);
            return PushCell(6), 0;
        }
        case 0x7000007: return StartNearbySearch(), 0;
        case 0x6000000:   // the charging stations around the vehicle
            VehicleAsBrowsePoint();
            return PushCell(42), 0;
        case 0x7000008: return StartKeyboardSearch(), 0;
        case 0x7000003: return RestoreNormalButtons(), 0;
        case FU_NORMAL_MAP_BUTTON: return GoNormalMap(), 0;
        case 0x6000004: return RouteToAddressBookPoint(true, false), 0;
        case 0x6000005: return RouteToAddressBookPoint(false, false), 0;
        case 0x6000006:
            Status().SearchMode = 10;
            return PushCell(44), 0;
        case FU_GPS_BUTTON: return Visible ? (PushCell(60), 0) : 0;
        case FU_CLOCK_BUTTON: return ToggleClockFormat(), 0;
        case kStopButton:
        case 0x5000001:
            // A simulated drive stops at once; real guidance is ended only after the question is
            // confirmed.
            if (Simulating) {
                if (!StatsRunning) StartTripStats();
                return Route().StopDrivingSimulator(), 0;
            }
            return ShowMessage(MSG_CHANNEL_QUESTION, 39, FU_TAG_STOP_GUIDE), 0;
        case FU_MINIMIZE_BUTTON: return SwitchAway();
        case kFrame:
            // The side column's frame: the display-mode button only in the second skin.
            if (!SecondSkin()) return 0;
            break;
        default:
            // The range takes in the whole start menu. A control in it that the menu does not
            // handle still goes on to the map controls.
            if (p1 >= 0x5E000001 && p1 <= 0x5E00000A && StartMenuClick(p1) == 0) return 0;
            if (OnMapControlClick(p1, p2) == 0) return 0;
            break;
        }
    } else if ((id & 0xFFFF0000u) == 0x10000u) {
        if (OnTimer(id) == 0) return 0;
    } else {
        switch (id) {
        case 0x3012E:
            AutoRerouted = 1;
            return 0;
        case 0x38007:
            UpdateLayout();
            return 0;
        case 0x30146:
        case 0x30147:
            // The two events share one handler: 0x30146 passes true and 0x30147 false.
            OnExpressway(id == 0x30146);
            return 0;
        case 0x3015B:
            // The guide view is entered just while the map is on screen; its end, below, is
            // handled even when the map is hidden.
            if (!Visible) return 0;
            EnterGuideView();
            if (Button* b = ButtonAt(FU_FORM, 0x600001A)) {
                UIString text;
                b->SetVisible(1, 1);
                b->SetText(UIText::GetText(text, 90), 1);
            }
            return 0;
        case 0x3015C:
            LeaveGuideView();
            SetVisibleOn(FU_FORM, 0x600001A, false);
            return 0;
        default:
            break;
        }
    }
    // Reached by whatever was not used up above, including the second skin's frame button.
    return Cell_ViewBase::OnEvent(id, p1, p2);
}
