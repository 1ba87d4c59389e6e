/*
 * Edits a route as a start, via points and a destination held in numbered slots of the route's
 * point cache, then calculates it. Clicks change the cache and ShowRoutePoints redraws from it; a
 * calculation commits it, while leaving without one cancels the edit. EditDecided records that the
 * commit or cancel has been done, so OnDestroy does not cancel again. Alternatives are handed to
 * cell 53, whereas guidance and demonstration wait here for the result or the time-out.
 * CurrentSlot carries the slot from a popup or question to the answer that acts on it.
 */
#include "Cell/Navi/Cell_RoutePlan.h"

#include <cstring>

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UIText.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_RoutePlan";
constexpr uint32_t kClick = 0x4a801, kCalcDone = 0x30102, kArrival = 0x20001;
constexpr uint32_t kReturn = 0x1c000000, kGoToMap = 0x1c000001, kGuide = 0x1c000002, kCalculate = 0x1c000003;
constexpr uint32_t kDemo = 0x1c000004, kSave = 0x1c000006, kHere = 0x1c000007;
// Slot 0 has no delete button: its place in the numbering is kHere, so range tests on this base
// must start above it.
constexpr uint32_t kDeleteBase = 0x1c000007;   // + slot 1..5
constexpr uint32_t kSetBase = 0x1c00000d;      // + slot 0..5
constexpr uint32_t kRowBase = 0x1c000019;      // + slot 0..5
constexpr uint32_t kHeading = 0x1c00001f, kRouteType = 0x1c020000;
constexpr uint32_t kTypeFirst = 0x4c000000, kTypeClose = 0x4c000009;
constexpr uint32_t kMoveUp = 0x4d000000, kMoveDown = 0x4d000001, kMoveClose = 0x4d000005;
constexpr uint32_t kAvoidHighwayBit = 0x80;
constexpr int32_t kNameSearchLibrary = 8, kKeyboardCells = 12, kMaxSavedRoutes = 10;
constexpr int32_t kSymbolKind = 560;

// The top byte of a control id is its form number: 0x1c000003 >> 24 is 28, and ids starting 0x4c
// belong to form 76. Returns null if the form or the control is not there, which the helpers below
// accept.
UIComponent* Control(Cell* screen, uint32_t id) {
    Form* form = screen->GetForm(static_cast<int32_t>(id >> 24));
    return form ? form->FindChild(id) : nullptr;
}

// The kind of control decides which setter is used; a control of another kind, or a missing one,
// is left alone.
void SetText(Cell* screen, uint32_t id, const UIString& text) {
    UIComponent* c = Control(screen, id);
    if (!c) return;
    if (Button* b = c->AsButton()) b->SetText(text, 1);
    if (MultiTextButton* m = c->AsMultiTextButton()) m->SetText1(text, 1);
    if (Label* l = c->AsLabel()) l->SetText(text, 1);
}

void SetTextId(Cell* screen, uint32_t id, int32_t textId) {
    UIString text;
    SetText(screen, id, UIText::GetText(text, textId));
}

void SetEnabled(Cell* screen, uint32_t id, bool on) {
    if (UIComponent* c = Control(screen, id)) c->SetPressable(on ? 1 : 0, 1);
}

void SetSelected(Cell* screen, uint32_t id, bool on) {
    if (UIComponent* c = Control(screen, id)) c->SetSelected(on ? 1 : 0, 1);
}

// A slot holds a point (it may be passed already).
bool Holds(const DEPointRec& p) { return p.kind != 0 && p.valid != 0; }

}  // namespace

int Cell_RoutePlan::OnCreate(int32_t) {
    // Fetched before the cache or the status is touched, so a failure leaves neither changed.
    // SaveRoute later uses the pointer without a test.
    SavedRoutes = UILib_SearchMgr::Instance().GetLibrary(SAVED_ROUTES);
    if (!SavedRoutes) {
        UICheckFailed(kSource, 55);
        return -1;
    }
    UILib_Status& status = UILib_Status::Instance();
    // A saved route being edited is in the cache already.
    UILib_Route::Instance().LoadRoutePoints(status.SavedRouteEdit ? 0 : 1, nullptr);
    status.PickForRoutePlan = 1;
    // RouteType is the screen's own copy. The popup changes this copy, and PrepareRouteType writes
    // it to the status when a calculation is asked for.
    RouteType = status.GetCalcCondition();
    if (RouteType < 0 || RouteType > 3) RouteType = 0;   // an unreadable setting: the recommended route
    AttachForm(FORM);
    return 0;
}

int Cell_RoutePlan::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_Route& route = UILib_Route::Instance();
    UILib_Status& status = UILib_Status::Instance();
    // The screen is back from the alternatives, for which the edit was committed. The points are
    // loaded again, and EditDecided is reset so that this new edit is cancelled if the screen is
    // left.
    if (CalcPushed) {
        CalcPushed = 0;
        EditDecided = 0;
        route.LoadRoutePoints(1, nullptr);
    }
    bool saved = false;
    // Set by SaveRoute before the keyboard was opened, and cleared first so that one request saves
    // once. The points are not reloaded here, so the plan is saved as it stands in the cache, with
    // changes not yet committed.
    if (status.RoutePlanState) {
        status.RoutePlanState = 0;
        UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
        UIString name = keyboard.GetInputText();
        if (!name.empty()) {
            route.SaveAsSavedRoute(name);
            keyboard.ClearInputText();
            saved = true;
        }
    }
    ShowRoutePoints();
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, saved ? 0 : 1);
    if (saved) ShowMessage(MSG_CHANNEL_NOTICE, 30, MSG_NO_TAG);
    return 0;
}

// Ends the wait, so the time-out cannot act on this screen while another covers it. The hide
// helpers check their own flags and may be called with no popup open.
int Cell_RoutePlan::OnHide(int32_t) {
    KillTimeout();
    HideTypePopup(0);
    HideMovePopup(0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_RoutePlan::OnDestroy(int32_t) {
    KillTimeout();
    // An edit that was neither committed nor cancelled must be ended here, or its changes would
    // outlive the screen.
    if (!EditDecided) UILib_Route::Instance().CancelEdit();
    UILib_Status& status = UILib_Status::Instance();
    status.EditMode = 0;
    status.PickForRoutePlan = 0;
    // The start kind is kept outside this screen, so it is reset for whichever calculation comes
    // next.
    RouteCalc_StartFrom(ROUTE_START_NONE);
    status.RoutePlanState = 0;
    DetachForm(FORM);
    return 0;
}

int Cell_RoutePlan::OnBack(uint32_t, uint32_t, uint32_t) {
    // Set because the cancel follows at once; OnDestroy would otherwise cancel a second time.
    EditDecided = 1;
    UILib_Route::Instance().CancelEdit();
    UILib_Status::Instance().SavedRouteEdit = 0;
    return BackCell(), 0;
}

// Deletes the slot that AskDelete stored in CurrentSlot. The tag keeps confirmations of other
// questions away from the route points.
int Cell_RoutePlan::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    if (GetMessageTag(MSG_CHANNEL_QUESTION) != DELETE_TAG) return CellNavi::OnMessageConfirm(id, param1, param2);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    UILib_Route::Instance().ClearRoutePoint(CurrentSlot);
    ShowRoutePoints();
    return 0;
}

// The set button of slot 0 gets its fixed text here; those of slots 1 to 5 depend on the points
// and are left to ShowRoutePoints.
void Cell_RoutePlan::SetTexts() {
    SetTextId(this, kHeading, UILib_Status::Instance().SavedRouteEdit ? 349 : 348);
    SetTextId(this, kGuide, 352);
    SetTextId(this, kDemo, 353);
    SetTextId(this, kSave, 354);
    SetTextId(this, kCalculate, 351);
    SetTextId(this, kGoToMap, 48);
    SetTextId(this, kReturn, 47);
    SetTextId(this, kSetBase, 278);
    for (int32_t i = 0; i < 4; ++i) SetTextId(this, kTypeFirst + static_cast<uint32_t>(i), 360 + i);
    SetTextId(this, kMoveUp, 365);
    SetTextId(this, kMoveDown, 366);
}

// Redraws the rows and buttons from the cache, so it has to follow any change to a slot. The start
// row is done apart, because it has no delete button and does not count towards the buttons that
// need a point.
void Cell_RoutePlan::ShowRoutePoints() {
    UILib_Route& route = UILib_Route::Instance();
    UILib_Common& common = UILib_Common::Instance();
    DEPointRec p;
    route.GetCachedPoint(0, &p);
    SetText(this, kRowBase, p.name);
    UIComponent* row = Control(this, kRowBase);
    if (MultiTextButton* m = row ? row->AsMultiTextButton() : nullptr) m->SetSymbolIcon(common.QueryClassCode(kSymbolKind, 0));
    bool any = false;
    for (int32_t slot = 1; slot <= ROUTE_DEST_SLOT; ++slot) {
        const uint32_t s = static_cast<uint32_t>(slot);
        route.GetCachedPoint(slot, &p);
        const bool open = route.IsCachedPointUsed(slot);   // held and not yet passed
        UIString name = p.name;
        if (name.empty()) {
            UIString text;
            // Slots 1 to 5 take texts 355 to 359.
            name = UIText::GetText(text, 354 + slot);   // "Via1 (Not Registered)" ... "Dest (Not Registered)"
        }
        SetText(this, kRowBase + s, name);
        SetEnabled(this, kRowBase + s, open);
        row = Control(this, kRowBase + s);
        if (MultiTextButton* m = row ? row->AsMultiTextButton() : nullptr)
            m->SetSymbolIcon(common.QueryClassCode(kSymbolKind, s));
        // A point already passed is still held, so it keeps text 278, although its row and delete
        // button are disabled. An empty slot gets 279.
        SetTextId(this, kSetBase + s, Holds(p) ? 278 : 279);
        SetEnabled(this, kDeleteBase + s, open);
        any = any || open;
    }
    // One open point in slots 1 to 5 is enough to enable the calculations, the route type and
    // saving; the start alone is not.
    for (uint32_t id : {kGuide, kCalculate, kRouteType, kDemo, kSave}) SetEnabled(this, id, any);
    SetTextId(this, kRouteType, 360 + RouteType);
}

// ---- Points -----------------------------------------------------------------------------

// The keyboard of the current input mode names the point; the search screens put it into
// the target slot and come back here.
void Cell_RoutePlan::SetPoint(int32_t slot) {
    CurrentSlot = slot;
    // Set before the keyboard is pushed, since the search screens read the slot to fill from the
    // route.
    UILib_Route::Instance().SetTargetSlot(slot);
    UILib_Status& status = UILib_Status::Instance();
    status.SearchMode = 0;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(kNameSearchLibrary);
    // SaveRoute opens the same keyboard cells with EditMode 1; here it must be 0, because a place
    // is being searched for.
    status.EditMode = 0;
    // The input mode is added to the first keyboard cell: mode 1 opens cell 13.
    PushCell(kKeyboardCells + UILib_KeyBoard::Instance().GetInputMode());
}

// Stores the slot for OnMessageConfirm. An empty or passed slot brings up no question, and the
// destination has a wording of its own.
void Cell_RoutePlan::AskDelete(int32_t slot) {
    CurrentSlot = slot;
    if (!UILib_Route::Instance().IsCachedPointUsed(slot)) return;
    ShowMessage(MSG_CHANNEL_QUESTION, slot == ROUTE_DEST_SLOT ? 368 : 367, DELETE_TAG);
}

// Fills slot 0 from where the vehicle is. The name comes from the guidance if it has one,
// otherwise from the current road on the map view.
void Cell_RoutePlan::UseCurrentPosition() {
    UILib_Route& route = UILib_Route::Instance();
    route.SetTargetSlot(0);
    DEPointRec start;
    std::memset(&start, 0, sizeof start);
    UIString name = route.GetGuidanceName17();
    if (name.empty()) name = UILib_View::Instance().GetCurrentRoadName();
    // The field sizes are passed because the record's texts have fixed lengths while the road name
    // can be longer.
    UILib_Common::StrCopy(start.name, name.c_str(), sizeof start.name);
    UILib_Common::StrCopy(start.text2, name.c_str(), sizeof start.text2);
    CurrentRoadInfo road{};
    if (route.GetCurrentRoadInfo(&road) == 0) {
        start.x = start.roadX = road.x;
        start.y = start.roadY = road.y;
    }
    route.SetCachedPoint(0, &start);
    ShowRoutePoints();
}

// Offers the directions in which a used neighbour exists. With slots 2 and 5 used, slot 5 can move
// up (first is 2) but not down (next is -1); slot 2 is the reverse. With a single used point
// neither is possible, and the popup stays closed.
void Cell_RoutePlan::OpenMovePopup(int32_t slot) {
    UILib_Route& route = UILib_Route::Instance();
    CurrentSlot = slot;
    const int32_t first = route.FirstUsedPoint(0);
    const int32_t next = route.NextUsedPoint(slot);
    const bool up = first != -1 && first < slot, down = next != -1;
    SetEnabled(this, kMoveUp, up);
    SetEnabled(this, kMoveDown, down);
    // Clears any mark left on the two buttons from an earlier use.
    SetSelected(this, kMoveUp, false);
    SetSelected(this, kMoveDown, false);
    if ((up || down) && !MovePopupShown) {
        MovePopupShown = 1;
        ShowForm(MOVE_POPUP_FORM, 303, 1);
    }
}

void Cell_RoutePlan::HideMovePopup(int32_t refresh) {
    if (!MovePopupShown) return;
    MovePopupShown = 0;
    HideForm(MOVE_POPUP_FORM, refresh);
}

// Swaps the current slot with `to`, the used slot before or after it (-1 none).
void Cell_RoutePlan::Move(int32_t to) {
    // With no neighbour the points keep their order, but the popup still closes and the rows are
    // redrawn.
    if (to != -1 && to != CurrentSlot) UILib_Route::Instance().SwapRoutePoints(CurrentSlot, to);
    HideMovePopup(1);
    ShowRoutePoints();
}

// ---- Route type -------------------------------------------------------------------------

void Cell_RoutePlan::ShowTypePopup() {
    // Entry 1 cannot be pressed while the avoid-highways bit is set. RouteType, not the stored
    // condition, is marked, so a choice made earlier on this screen shows even before a
    // calculation.
    const bool noHighways = (UILib_Status::Instance().GetRouteCondition() & kAvoidHighwayBit) != 0;
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t id = kTypeFirst + static_cast<uint32_t>(i);
        SetSelected(this, id, i == RouteType);
        SetEnabled(this, id, !(i == 1 && noHighways));
    }
    if (!TypePopupShown) {
        TypePopupShown = 1;
        ShowForm(TYPE_POPUP_FORM, 303, 1);
    }
}

void Cell_RoutePlan::HideTypePopup(int32_t refresh) {
    if (!TypePopupShown) return;
    TypePopupShown = 0;
    HideForm(TYPE_POPUP_FORM, refresh);
}

// Highways first lifts the avoid-highways bit of the route condition.
void Cell_RoutePlan::PrepareRouteType(bool conditionsFirst) {
    UILib_Status& status = UILib_Status::Instance();
    UILib_Route& route = UILib_Route::Instance();
    // The flag decides whether the status takes the new type before or after the points do; the
    // alternatives pass true, guidance and demonstration false.
    if (!conditionsFirst) status.SetCalcCondition(RouteType);
    uint32_t word = status.GetRouteCondition();
    if (RouteType == 1) {
        // Clears 0x80 alone, so 0x85 becomes 0x05, and does so before the word goes into the
        // points.
        word &= ~kAvoidHighwayBit;
        status.SetRouteCondition(word);
    }
    const uint16_t word16 = static_cast<uint16_t>(word);
    route.SetPointConditions(RouteType, &word16);
    if (conditionsFirst) status.SetCalcCondition(RouteType);
}

// ---- Calculations -----------------------------------------------------------------------

int Cell_RoutePlan::CalculateAlternatives() {
    UILib_Route& route = UILib_Route::Instance();
    RouteCalc_StartFrom(ROUTE_START_KEPT);
    CalcMode = MODE_ALTERNATIVES;
    PrepareRouteType(true);
    // Tested before the commit, so after the notice the user can go on with the same edit.
    if (route.CheckCourseTooShort()) return ShowMessage(MSG_CHANNEL_NOTICE, 28, MSG_NO_TAG), 0;
    // From here the edit is committed, and OnDestroy must not cancel it. CalcPushed makes the next
    // OnShow load the points afresh.
    EditDecided = 1;
    CalcPushed = 1;
    route.CommitRoutePoints(1, 1, 0);
    if (!route.IsRoutePointSet(ROUTE_DEST_SLOT)) return BackCell(), 0;
    // Guidance and any earlier calculation are stopped before the new one starts.
    route.StopGuide();
    route.StopCalculate();
    if (route.MultiRouteCalculate() != 0) return UICheckFailed(kSource, 356), OnCalcFailure(), 0;
    // NoteOwnCalc is not called on this path: the pushed cell takes the result, and OnCalcResult
    // ignores answers that are not this screen's.
    return PushCell(53), 0;
}

int Cell_RoutePlan::CalculateAndGuide(int32_t mode) {
    UILib_Route& route = UILib_Route::Instance();
    // The calculation's mode is the commit's start: guidance from the vehicle, else the plan's own.
    RouteCalc_StartFrom(static_cast<RouteStart>(mode));
    CalcMode = mode;
    PrepareRouteType(false);
    // For guidance the start is replaced by the vehicle's position before the length test, so the
    // test sees the route to be driven. The demonstration keeps the start that was planned.
    if (mode == MODE_GUIDE) {
        route.FillStartFromPosition();
        route.SaveCurrentPlace();
    }
    if (route.CheckCourseTooShort()) return ShowMessage(MSG_CHANNEL_NOTICE, 28, MSG_NO_TAG), 0;
    EditDecided = 1;
    route.CommitRoutePoints(1, 1, 0);
    if (!route.IsRoutePointSet(ROUTE_DEST_SLOT)) return 0;
    route.StopGuide();
    route.StopCalculate();
    if (route.RegularCalculate() != 0) return UICheckFailed(kSource, mode == MODE_GUIDE ? 499 : 566), OnCalcFailure(), 0;
    // Reached only if the calculation has started. The note lets OnCalcResult and the time-out
    // tell this calculation from an earlier or later one.
    NoteOwnCalc();
    ShowMessage(MSG_CHANNEL_LASTING, 105, MSG_NO_TAG);
    KillTimeout();
    Timer = SetTimer(CALC_TIMEOUT_EVENT, 120000, 1, 2);
    return 0;
}

int Cell_RoutePlan::OnCalcResult() {
    UILib_Route& route = UILib_Route::Instance();
    // Only the result of the calculation started here: a late one of an earlier changes nothing.
    if (!IsOwnCalcAnswer()) return 0;
    // A guided or demonstration calculation is over only when every leg is.
    if ((CalcMode == MODE_GUIDE || CalcMode == MODE_DEMO) && route.GetDestCalcStatus() != 2) return 0;
    CloseMessage(MSG_CHANNEL_LASTING, 0);
    KillTimeout();
    // The state of the first point still set decides the outcome: with slots 3 and 5 set, slot 3
    // is asked. If no slot up to the destination is set, there is no route left, so RouteReady is
    // cleared and the screen is left.
    int32_t slot = 1;
    while (slot <= ROUTE_DEST_SLOT && !route.IsRoutePointSet(slot)) ++slot;
    if (slot > ROUTE_DEST_SLOT) {
        UILib_Status::Instance().RouteReady = 0;
        return JumpCell(2, -1), 0;
    }
    if (route.GetCalcState(slot) == 1) {
        OnCalcSuccess();
    } else {
        OnCalcFailure();
    }
    return 0;
}

// Selects the course before guidance starts on it, and starts the simulator after guidance. If the
// overview cannot be displayed, the method ends before the start is noted and the screen does not
// jump.
void Cell_RoutePlan::OnCalcSuccess() {
    UILib_Route& route = UILib_Route::Instance();
    UILib_Status::Instance().RouteReady = 1;
    route.SelectCourse(2);
    route.StartGuide(1);
    if (CalcMode == MODE_DEMO) {
        route.StartDrivingSimulator();
        route.SetSimulatorFlag(1);
        route.SetSimulatorSpeed(3);
    }
    if (!DisplayCourseOverview(kSource, 643, 644)) return;
    NoteGuideStarted();
    JumpCell(2, -1);
}

// The screen stays, with the points of the service again.
void Cell_RoutePlan::OnCalcFailure() {
    // Shared by a calculation that did not start, one that failed and one that timed out. The edit
    // had been committed, so the reloaded points begin a new one, and EditDecided goes back to 0
    // to have it cancelled on leaving.
    OnRouteCalcFailed();
    UILib_Route::Instance().LoadRoutePoints(1, nullptr);
    EditDecided = 0;
}

// Zeroing the handle matters as much as killing the timer: OnEvent ignores a time-out event while
// Timer is 0.
void Cell_RoutePlan::KillTimeout() {
    if (Timer) KillTimer(Timer);
    Timer = 0;
}

// Refuses at 10 stored routes; 9 still leave room for one. The save itself follows in OnShow,
// after the keyboard returns.
int Cell_RoutePlan::SaveRoute() {
    uint32_t total = 0;
    SavedRoutes->GetTotalCount(&total);
    if (total >= static_cast<uint32_t>(kMaxSavedRoutes)) return ShowMessage(MSG_CHANNEL_NOTICE, 369, MSG_NO_TAG), 0;
    UILib_Route& route = UILib_Route::Instance();
    DEPointRec start, dest;
    route.GetCachedPoint(0, &start);
    route.GetCachedPoint(ROUTE_DEST_SLOT, &dest);
    // Proposes a name from both ends of the route: a start "Home" and a destination "Office" give
    // "Home-Office". It is put into the keyboard before the keyboard cell opens, so the user can
    // accept or change it.
    UIString name = start.name;
    name.append("-");
    name.append(dest.name);
    UILib_KeyBoard::Instance().SetInputText(name.c_str());
    UILib_Status& status = UILib_Status::Instance();
    status.RoutePlanState = 1;
    status.DetailMode = 1;
    status.EditMode = 1;
    return PushCell(kKeyboardCells + UILib_KeyBoard::Instance().GetInputMode()), 0;
}

// ---- Events -----------------------------------------------------------------------------

int Cell_RoutePlan::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        if (p1 == kSetBase) {
            // The start keeps the slot last acted on.
            const int32_t keep = CurrentSlot;
            SetPoint(0);
            CurrentSlot = keep;
            return 0;
        }
        // The distance from the base is the slot: 0x1c000010 - 0x1c00000d is 3.
        if (p1 > kSetBase && p1 <= kSetBase + ROUTE_DEST_SLOT) return SetPoint(static_cast<int32_t>(p1 - kSetBase)), 0;
        if (p1 > kDeleteBase && p1 <= kDeleteBase + ROUTE_DEST_SLOT)
            return AskDelete(static_cast<int32_t>(p1 - kDeleteBase)), 0;
        if (p1 == kHere) return UseCurrentPosition(), 0;
        if (p1 == kRouteType) return ShowTypePopup(), 0;
        if (p1 >= kTypeFirst && p1 < kTypeFirst + 4) {
            HideTypePopup(1);
            // Changes the screen's copy and the button's text; nothing is recalculated until one
            // of the calculation buttons is pressed.
            RouteType = static_cast<int32_t>(p1 - kTypeFirst);
            return ShowRoutePoints(), 0;
        }
        if (p1 == kTypeClose) return HideTypePopup(1), 0;
        if (p1 > kRowBase && p1 <= kRowBase + ROUTE_DEST_SLOT) return OpenMovePopup(static_cast<int32_t>(p1 - kRowBase)), 0;
        // The neighbour is looked up at the click from the slot that OpenMovePopup stored, and
        // Move swaps the two.
        if (p1 == kMoveUp) return Move(UILib_Route::Instance().LastUsedPointBefore(CurrentSlot, 1)), 0;
        if (p1 == kMoveDown) return Move(UILib_Route::Instance().NextUsedPoint(CurrentSlot)), 0;
        if (p1 == kMoveClose) return HideMovePopup(1), 0;
        if (p1 == kCalculate) return CalculateAlternatives();
        if (p1 == kGuide) return CalculateAndGuide(MODE_GUIDE);
        if (p1 == kDemo) return CalculateAndGuide(MODE_DEMO);
        if (p1 == kSave) return SaveRoute();
        if (p1 == kReturn) return OnBack(id, p1, p2);
        if (p1 == kGoToMap) return ReturnToMap();
    }
    if (id == kCalcDone) return OnCalcResult();
    // The timer is ended before the ownership test, so the handle is cleared on both ways out.
    if (id == CALC_TIMEOUT_EVENT && Timer) {
        KillTimeout();
        if (!IsOwnCalcPending()) return 0;   // answered or replaced meanwhile
        CloseMessage(MSG_CHANNEL_LASTING, 0);
        OnCalcFailure();
        return 0;
    }
    // Arrival ends the plan just as the return button does, and changes not committed are dropped.
    if (id == kArrival) return OnBack(id, p1, p2);
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
