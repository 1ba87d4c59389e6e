/*
 * Drives a map screen for looking at a chosen point instead of the vehicle's position. Mode, taken
 * from the view facade at create, decides what OnShow puts up: mode 0 gets the function bar, the
 * action bar and two timers that lead back to the map, while the other modes get their panels from
 * ShowModePanels. OnEvent then sorts pen, click, timer and state events, with OnPanelEvent asked
 * after the clicks handled here. Timers are tracked by handles and forms by shown bytes, zero
 * meaning none, and OnHide relies on both to take everything down again.
 */
#include "Cell/Navi/Cell_MapBrowse.h"

#include "Cell/Navi/MapBrowse_Snap.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kTouch = 0x42801, kClick = 0x4a801, kPenMove = 0x42c01;
constexpr uint32_t kDrivingState = 0x30120, kGpsState = 0x3011B, kArrivalNotice = 0x20001, kOpenRouteCalc = 0x20005;
constexpr int32_t kNoFix = 49;
constexpr uint32_t kIdleMs = 10000, kAutoReturnMs = 60000;
const char kSource[] = "..\\Cell\\Cell_MapBrowse";
const char kNoDetail[] = "\xCE\xDE\xCF\xEA\xCF\xB8\xD0\xC5\xCF\xA2";   // "无详细信息"

// Side buttons: volume, display mode, GPS, layers, switch away.
constexpr uint32_t kVolume = 0xF000004, kDisplayMode = 0xF000005, kGps = 0xF000006, kLayers = 0xF000007,
                   kSwitchAway = 0xF000008, kClock = 0xF00000C, kPointBack = 0xF000000, kDistance = 0xF000003,
                   kAddCamera = 0xF000001;

UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
bool SecondSkin() { return Status().Block.Skin == 1; }
bool HasFix() { return UILib_Common::Instance().GetGpsState() != kNoFix; }

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

// ---- Life cycle -----------------------------------------------------------------------

int Cell_MapBrowse::OnCreate(int32_t) {
    UILib_Status& status = Status();
    Mode = View().GetBrowseMode();
    EditMode = status.EditMode;
    // Remembers whether the list flag was set at create, so that OnHide clears it in the status
    // just for a screen that was opened with it.
    MarkerOn = status.BrowseFromList;
    AttachForm(MB_FORM);
    SetVisibleOn(MB_FORM, kSwitchAway, UILib_Common::Instance().Minimize != 0);
    SetVisibleOn(MB_FORM, kLayers, !SecondSkin());
    PointFromBrowsePoint();
    return CreatePanels();
}

int Cell_MapBrowse::OnShow(int32_t) {
    if (!Visible) return 0;
    UILib_View& view = View();
    PointToBrowsePoint();
    view.SetLayerSwitch(1);
    view.ChangeViewMode(6);
    view.SetCurrentView(8);
    // View 8 takes over the parameters of view 0 first and has its state reapplied afterwards; the
    // reapply has to see the copied values.
    view.SetViewParamOf(8, view.GetViewParamOf(0));
    view.ReapplyViewStateOf(8);
    PreparePanels();
    // A coordinate below 1 counts as no point, and then the view keeps its centre.
    if (PointValid()) view.SetCenter(&PointA);
    MapCentre = PointA;
    UpdateCentre();
    OnRoadNameUpdated();
    RefreshClock();
    SetVisibleOn(MB_FORM, MB_RETURN, Mode != 0);
    // Mode 10 goes without the distance label and with the view switch off.
    SetVisibleOn(MB_FORM, kDistance, Mode != 10);
    view.SetViewSwitch(Mode == 10 ? 0 : 1);
    ShowForm(MB_FORM, 301, 0);
    ShowZoomPanel(0);
    SetTexts();
    VehicleState = Status().GetVehicleState();
    switch (Mode) {
    case 0:
        Status().ShowOnMap = 0;
        CameraAllowed = 1;
        HidePointButton();
        SetVisibleOn(MB_FORM, kClock, true);
        ShowSideButtons();
        ShowFunctionBar();
        ShowActionBar();
        // Same threshold as the kDrivingState case, where states of 4 and above run the idle
        // timer. State 3 leaves it off, state 4 starts ten seconds.
        if (VehicleState > 3) {
            KillTimerOf(&IdleTimer);
            IdleTimer = SetTimer(MB_IDLE_TIMER, kIdleMs, 1, 2);
        }
        if (HasFix()) {
            StartAutoReturn();
        } else {
            KillTimerOf(&AutoReturnTimer);
        }
        break;
    default:
        // A failure ends the show with the base form already up, but without the camera button and
        // the diagnostics below.
        if (ShowModePanels() != 0) return -1;
        break;
    }
    // Has to follow the switch, because that is where mode 0 sets CameraAllowed.
    SetVisibleOn(MB_FORM, kAddCamera, CameraAllowed && Status().Block.SettingByte38);
    // The diagnostics batches run from here once the screen stands.
    if (GpsLog::Instance().ExportMode) MapBrowse_ExportSnapFiles(*this);
    if (Status().RouteCalcFlag) RunRouteSnapLine();
    return 0;
}

int Cell_MapBrowse::OnHide(int32_t) {
    if (!Visible) return 0;
    PromptTimer(0);   // its help bubble, shown or still to come, goes with it
    HidePanels();
    // A timer left running could still deliver its event and move the user to the map after this
    // screen has gone.
    KillTimerOf(&IdleTimer);
    KillTimerOf(&AutoReturnTimer);
    KillTimerOf(&PanelTimer);
    HideSideButtons();
    HideFormOnce(MB_FUNC_FORM, &FuncBarShown);
    HideFormOnce(MB_ACTION_FORM, &ActionBarShown);
    HideFormOnce(MB_SELECT_FORM, &SelectFormShown);
    HideFormOnce(MB_INFO_FORM, &InfoPanelShown);
    CloseZoomPanel();
    View().SetViewSwitch(0);
    if (MarkerOn) Status().BrowseFromList = 0;
    View().FlushRedraw();
    HideForm(MB_FORM, 0);
    return 0;
}

int Cell_MapBrowse::OnDestroy(int32_t) {
    DestroyPanels();
    UILib_Status& status = Status();
    // The two flags are dropped together: PickForBlockedArea survives the destroy when
    // MapBrowseReturn isn't set.
    if (status.MapBrowseReturn) {
        status.MapBrowseReturn = 0;
        status.PickForBlockedArea = 0;
    }
    DetachForm(MB_FORM);
    // Undoes the SetLayerSwitch(1) of OnShow here and not in OnHide, so the switch stays on while
    // the screen is merely hidden.
    View().SetLayerSwitch(0);
    return 0;
}

// Mode 4 gives up its pending blocked area before leaving. Mode 10 puts the facade's browse mode
// back to 0, so the next create doesn't start in mode 10 by leftover.
int Cell_MapBrowse::OnBack(uint32_t, uint32_t, uint32_t) {
    if (Mode == 4) OnBlockedCancel();
    if (Mode == 10) View().SetBrowseMode(0);
    return BackCell();
}

// ---- Texts and panels -----------------------------------------------------------------

void Cell_MapBrowse::SetTexts() {
    struct Entry {
        int32_t form;
        uint32_t control;
        int32_t text;
    };
    const bool second = SecondSkin();
    // The skin picks the text ids of the three point actions, such as 519 instead of 513 for the
    // destination, and the pick for a blocked area changes the caption of the select form.
    const Entry entries[] = {
        {MB_FUNC_FORM, 0x7000005, 58}, {MB_FUNC_FORM, 0x7000006, 59}, {MB_FUNC_FORM, 0x7000007, 60},
        {MB_FUNC_FORM, 0x7000008, 61}, {MB_FUNC_FORM, 0x7000002, 63}, {MB_FUNC_FORM, 0x7000001, 62},
        {MB_ACTION_FORM, MB_DEST, second ? 519 : 513}, {MB_ACTION_FORM, MB_WAYPOINT, second ? 520 : 514},
        {MB_ACTION_FORM, MB_START, second ? 521 : 515}, {MB_ACTION_FORM, MB_ADDR_BOOK, 516},
        {MB_ACTION_FORM, MB_VEHICLE, 518}, {MB_INFO_FORM, 0x61000004, 525}, {MB_INFO_FORM, 0x61000005, 526},
        {MB_INFO_FORM, 0x61000007, 527}, {MB_INFO_FORM, 0x61000006, 528},
        {MB_SELECT_FORM, 0x62000000, Status().PickForBlockedArea ? 529 : 522}, {MB_FORM, MB_RETURN, 47},
    };
    for (const Entry& e : entries) {
        Form* form = GetForm(e.form);
        UIComponent* c = form ? form->FindChild(e.control) : nullptr;
        // A form or control that can't be found is passed over, so the table may list controls
        // that the current skin or mode doesn't have.
        if (!c) continue;
        // The first cast that answers decides which setter is used; a component of another kind
        // gets no text.
        if (MultiTextButton* m = c->AsMultiTextButton()) {
            m->SetText1(TextOf(e.text), 1);
        } else if (Button* b = c->AsButton()) {
            b->SetText(TextOf(e.text), 1);
        } else if (Label* l = c->AsLabel()) {
            l->SetText(TextOf(e.text), 1);
        }
    }
    SetPanelTexts();
}

void Cell_MapBrowse::SetVisibleOn(int32_t form, uint32_t id, bool on) {
    Form* f = GetForm(form);
    if (UIComponent* c = f ? f->FindChild(id) : nullptr) c->SetVisible(on ? 1 : 0, 1);
}

void Cell_MapBrowse::ShowSideButtons() {
    for (uint32_t id : {kVolume, kDisplayMode, kGps}) SetVisibleOn(MB_FORM, id, true);
    // These two repeat the conditions of OnCreate. Showing them unconditionally would bring back
    // the layer button in the second skin and the switch-away button where Minimize is 0.
    SetVisibleOn(MB_FORM, kLayers, !SecondSkin());
    SetVisibleOn(MB_FORM, kSwitchAway, UILib_Common::Instance().Minimize != 0);
}

void Cell_MapBrowse::HideSideButtons() {
    for (uint32_t id : {kVolume, kDisplayMode, kGps, kLayers, kSwitchAway}) SetVisibleOn(MB_FORM, id, false);
}

void Cell_MapBrowse::ShowPointButton() {
    Form* f = GetForm(MB_FORM);
    if (UIComponent* c = f ? f->FindChild(MB_POINT_BUTTON) : nullptr)
        if (Button* b = c->AsButton()) b->SetText(PointText, 1);
    SetVisibleOn(MB_FORM, MB_POINT_BUTTON, true);
    SetVisibleOn(MB_FORM, kPointBack, true);
}

void Cell_MapBrowse::HidePointButton() {
    SetVisibleOn(MB_FORM, MB_POINT_BUTTON, false);
    SetVisibleOn(MB_FORM, kPointBack, false);
}

// The byte behind shown is the record of whether the form is up, so a second call neither shows it
// again nor replays the effect. Use it with HideFormOnce for the same form, or the two fall out of
// step.
void Cell_MapBrowse::ShowFormOnce(int32_t form, int32_t layer, uint8_t* shown, int32_t effect) {
    if (*shown) return;
    ShowForm(form, layer, effect);
    *shown = 1;
}

void Cell_MapBrowse::HideFormOnce(int32_t form, uint8_t* shown) {
    if (!*shown) return;
    HideForm(form, 0);
    *shown = 0;
    // The panel timer ends with the form it would collapse; the select form has no part in that
    // timeout. A form that wasn't shown returns above and leaves the timer alone.
    if (form != MB_SELECT_FORM) KillTimerOf(&PanelTimer);
}

void Cell_MapBrowse::ShowFunctionBar() {
    SetVisibleOn(MB_FUNC_FORM, 0x7000004, true);
    RefreshFunctionBar();
    ShowFormOnce(MB_FUNC_FORM, 302, &FuncBarShown);
}

// Brings the bar in line with the status and can run while it is already up, as it does after an
// arrival notice or a new start point. One button can't be pressed during a nearby search, and
// 0x7000002 is visible just while a route is ready.
void Cell_MapBrowse::RefreshFunctionBar() {
    Form* f = GetForm(MB_FUNC_FORM);
    if (!f) return;
    if (UIComponent* c = f->FindChild(0x7000007)) c->SetPressable(Status().NearbySearch ? 0 : 1, 1);
    if (UIComponent* c = f->FindChild(0x7000004)) {
        if (Button* b = c->AsButton()) b->SetText(PointText, 1);
        // The point text may be a button or a label depending on the form, so both casts are
        // tried.
        if (Label* l = c->AsLabel()) l->SetText(PointText, 1);
    }
    if (UIComponent* c = f->FindChild(0x7000002)) c->SetVisible(Status().RouteReady ? 1 : 0, 1);
}

void Cell_MapBrowse::ShowActionBar() {
    RefreshActionBar();
    ShowFormOnce(MB_ACTION_FORM, 303, &ActionBarShown);
}

void Cell_MapBrowse::RefreshActionBar() {
    // Modes 1 and 12 hide the three point actions and the address book button, and ask for no help
    // prompt.
    const bool listed = Mode == 1 || Mode == 12;
    for (uint32_t id : {MB_DEST, MB_WAYPOINT, MB_START}) SetVisibleOn(MB_ACTION_FORM, id, !listed);
    const int32_t set = UILib_Route::Instance().CountRoutePoints();
    Form* f = GetForm(MB_ACTION_FORM);
    // A waypoint needs one to four route points already set: with 0 or 5 the button is shown but
    // can't be pressed.
    if (UIComponent* c = f ? f->FindChild(MB_WAYPOINT) : nullptr) c->SetPressable(set >= 1 && set <= 4 ? 1 : 0, 1);
    SetVisibleOn(MB_ACTION_FORM, MB_ADDR_BOOK, SecondSkin() && !listed);
    if (!listed) RequestPrompt("ID_Form_MapFuncCtrl_LstRec_Dest");
}

// Calling it while the panel is up skips the refresh and the show but still restarts the 15
// seconds. When they run out, MB_PANEL_TIMER collapses the panels.
void Cell_MapBrowse::ShowInfoPanel(int32_t effect) {
    if (!InfoPanelShown) {
        RefreshInfoPanel();
        ShowFormOnce(MB_INFO_FORM, 302, &InfoPanelShown, effect);
    }
    KillTimerOf(&PanelTimer);
    PanelTimer = SetTimer(MB_PANEL_TIMER, 15000, 1, 2);
}

// Swaps the side buttons and the function bar or info panel for the small point button, which then
// carries the point text. The action bar stays, and OnShowPanels is the way back.
void Cell_MapBrowse::CollapsePanels() {
    HideSideButtons();
    HideFormOnce(MB_FUNC_FORM, &FuncBarShown);
    HideFormOnce(MB_INFO_FORM, &InfoPanelShown);
    ShowPointButton();
    SetVisibleOn(MB_FORM, MB_PANEL_BUTTON, true);
}

void Cell_MapBrowse::OnShowPanels() {
    const UILib_Status& status = Status();
    // While a point is being picked, modes 0, 6 and 7 match neither branch, so the panels stay
    // collapsed. Modes 1, 11, 12 and 13 open the info panel regardless.
    const bool picking = status.PickForRoutePlan || status.PickForQuickPoint;
    if (Mode == 0 && !picking) {
        HidePointButton();
        ShowFunctionBar();
        ShowSideButtons();
    } else if (((Mode == 6 || Mode == 7) && !picking) || Mode == 1 || Mode == 11 || Mode == 12 || Mode == 13) {
        HidePointButton();
        ShowInfoPanel();
        ShowSideButtons();
    }
    if (SecondSkin()) ShowZoomPanel(1);
}

// The point text has a control on each panel; this finds the one in use, in order of precedence,
// and falls back to the point button when the panels are collapsed.
uint32_t Cell_MapBrowse::ShownPointTextControl() const {
    if (FuncBarShown) return 0x7000004;
    if (InfoPanelShown) return 0x61000001;
    if (BlockedPanelShown) return 0x2000001;
    return MB_POINT_BUTTON;
}

void Cell_MapBrowse::OnMapMoved() {
    UIString code;
    // On success the location code replaces the old label until OnRoadNameUpdated sets the new
    // one. A failed encoding keeps the previous text.
    if (UILib_Common::Instance().EncodeLocationCode(code, &MapCentre) == 0) PointText = code;
    const uint32_t control = ShownPointTextControl();
    // The top byte of a control id is its form number: 0x61000001 >> 24 is 97, which is
    // MB_INFO_FORM, and 0x7000004 >> 24 is 7, MB_FUNC_FORM.
    Form* f = GetForm(control == MB_POINT_BUTTON ? int32_t{MB_FORM} : static_cast<int32_t>(control >> 24));
    // Touches on the point text are swallowed while the map moves.
    if (UIComponent* c = f ? f->FindChild(control) : nullptr) c->SetState(0);
}

void Cell_MapBrowse::OnRoadNameUpdated() {
    PointText = GetPointLabel(kNoDetail, true);
    RenameBlockedArea();
    const uint32_t control = ShownPointTextControl();
    Form* f = GetForm(control == MB_POINT_BUTTON ? int32_t{MB_FORM} : static_cast<int32_t>(control >> 24));
    if (UIComponent* c = f ? f->FindChild(control) : nullptr) {
        // Lifts the state 0 that OnMapMoved set, so the point text takes touches again.
        c->SetState(2);
        if (Button* b = c->AsButton()) b->SetText(PointText, 1);
    }
    Form* base = GetForm(MB_FORM);
    if (UIComponent* c = base ? base->FindChild(kDistance) : nullptr)
        if (Label* l = c->AsLabel()) {
            UIString d;
            l->SetText(UILib_Common::FormatDistance(d, 1, CentreDistance), 1);
        }
}

// ---- Timers -----------------------------------------------------------------------------

void Cell_MapBrowse::KillTimerOf(uint32_t* handle) {
    if (*handle) KillTimer(*handle);
    *handle = 0;
}

void Cell_MapBrowse::StartAutoReturn() {
    // The old timer has to go first, because overwriting its handle would leave it running with no
    // way to kill it. Each call therefore starts a full minute.
    KillTimerOf(&AutoReturnTimer);
    AutoReturnTimer = SetTimer(MB_AUTO_RETURN_TIMER, kAutoReturnMs, 1, 2);
}

// Counts a click as a sign of use. The idle timer is restarted if it was running, since the
// vehicle state decides whether it runs at all, while the auto-return is started whenever there is
// a fix, because the touch before the click has killed it.
void Cell_MapBrowse::RestartTimers() {
    if (Mode != 0) return;
    if (IdleTimer) {
        KillTimerOf(&IdleTimer);
        IdleTimer = SetTimer(MB_IDLE_TIMER, kIdleMs, 1, 2);
    }
    if (HasFix()) StartAutoReturn();
}

// ---- Events -----------------------------------------------------------------------------

int Cell_MapBrowse::OnPenDown(uint32_t id, uint32_t p1, uint32_t p2) {
    PenHeld = 1;
    if (Mode == 10) return OnMapDirection(p2), 0;   // the marker turns instead of the map
    if (Mode == 4) return 0;                        // no dragging there
    return OnMapPenDown(id, p1, p2);
}

int Cell_MapBrowse::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // Done before the click is dispatched, since most branches below return at once.
    if (id == kClick) RestartTimers();
    if (id == kTouch) {
        // Stops the countdown for as long as the pen is down; RestartTimers picks it up again with
        // the click.
        KillTimerOf(&AutoReturnTimer);
        PromptTimer(0);
        if (p1 == 0xF000002 || p1 == MB_MAP_AREA || p1 == kDistance) return OnPenDown(id, p1, p2);
    }
    if (id == kClick && (p1 == MB_MAP_AREA || p1 == kDistance)) return OnMapPenUp(id, p1, p2);
    if (id == VIEWBASE_LONG_PRESS_TIMER) return OnLongPress();
    if (id == kPenMove && (p1 == MB_MAP_AREA || p1 == kDistance)) return OnMapPenMove(id, p1, p2);
    if (id == VIEWBASE_SCROLL_TIMER) return OnScrollTimer();
    if (id == kClick) {
        switch (p1) {
        case 0x7000005: PointToBrowsePoint(); return PushCell(5), 0;
        case 0x7000006: PointToBrowsePoint(); return PushCell(6), 0;
        case 0x7000003: case 0x61000003: CollapsePanels(); return 0;
        case 0x7000002: return PushCell(52), 0;
        case 0x7000001: return PushCell(88), 0;
        case MB_DEST: return OnSetDestination(), 0;
        case MB_WAYPOINT: return OnSetWaypoint(), 0;
        case MB_START: return OnSetStart(), 0;
        case MB_VEHICLE: return ReturnToMap(), 0;
        case MB_RETURN: return OnBack(id, p1, p2), 0;
        case kClock: UILib_Common::Instance().ToggleClockFormat(); return RefreshClock(), 0;
        case MB_PANEL_BUTTON: OnShowPanels(); return 0;
        case kGps:
            if (!Visible) return 0;
            PointToBrowsePoint();
            return PushCell(60), 0;
        case kSwitchAway: return SwitchAway(), 0;
        default: break;
        }
    }
    // Asked after the click switch, so an id handled above doesn't reach the panels, and before
    // the timers and notices below. It returns 0 when it took the event.
    if (OnPanelEvent(id, p1, p2) == 0) return 0;
    switch (id) {
    case kArrivalNotice: RefreshFunctionBar(); return 0;
    // The handle is cleared first, because CollapsePanels hides the info panel through
    // HideFormOnce, which would otherwise kill the timer that has just fired.
    case MB_PANEL_TIMER: PanelTimer = 0; CollapsePanels(); return 0;
    case kDrivingState: {
        // With the driving lock set, browsing ends at once and VehicleState is left as it was.
        if (Status().Block.DrivingLock) {
            JumpCell(2, -1);
            SetDrivingLock(1);
            return 0;
        }
        const int32_t state = Status().GetVehicleState();
        if (Mode == 0) {
            if (state < 4) {
                KillTimerOf(&IdleTimer);
            } else if (VehicleState < 4) {
                KillTimerOf(&IdleTimer);
                IdleTimer = SetTimer(MB_IDLE_TIMER, kIdleMs, 1, 2);
            }
        }
        // Stored after the comparison, which needs the previous state, and in the other modes too.
        VehicleState = state;
        return 0;
    }
    case MB_IDLE_TIMER: IdleTimer = 0; return ReturnToMap(), 0;
    case MB_AUTO_RETURN_TIMER:
        KillTimerOf(&AutoReturnTimer);
        // The fix may have gone while the timer ran; then the screen stays.
        if (HasFix()) JumpCell(2, -1);
        return 0;
    case kGpsState:
        if (Mode == 0) {
            // Acts on a gained or lost fix and lets a running countdown continue otherwise, so
            // frequent GPS events can't put off the return.
            if (!AutoReturnTimer && HasFix()) {
                StartAutoReturn();
            } else if (AutoReturnTimer && !HasFix()) {
                KillTimerOf(&AutoReturnTimer);
            }
        }
        return OnGpsStateChanged(id, p1, p2), 0;
    case kOpenRouteCalc: return PushCell(53), 0;
    default: break;
    }
    // Reduces the base class result to 0 or 1, whatever other nonzero value it gives.
    return Cell_ViewBase::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
