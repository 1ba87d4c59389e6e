/*
 * Runs a menu for the current route from a table of label and action pairs, shown on eight
 * consecutive button ids. OnShow copies the route state into fields that the labels depend on, so
 * the refresh must come before the page is drawn. A click becomes a table index and calls that
 * entry's action. Actions that change the route load its points, edit and commit them, stop
 * guidance and calculation, then calculate anew. While a recalculation is awaited here Timer is
 * non-zero. Saving takes two visits: the action sets flags and opens the keyboard, and the next
 * OnShow stores the typed name.
 */
#include "Cell/Navi/Cell_RouteMenu.h"

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_RouteMenu";
constexpr uint32_t kClick = 0x4a801, kCalcDone = 0x30102, kRouteChanged = 0x20002, kArrival = 0x20001;
constexpr uint32_t kReturn = 0x1b000001, kGoToMap = 0x1b000000, kHeading = 0x1b00000a;
// Item buttons have consecutive ids, so the id less kFirstItem is the place on the page:
// 0x1b000004 is place 2, the third entry.
constexpr uint32_t kFirstItem = 0x1b000002, kPerPage = 8;
constexpr uint32_t kPopupFirst = 0x4c000000, kPopupClose = 0x4c000009;
constexpr uint32_t kRouteConditionAvoidHighway = 0x80;
constexpr int32_t kMaxSavedRoutes = 10;

}  // namespace

// The order of the table is the order on the screen, because ShowPage and OnEvent both find an
// entry by its index. Label and action stand in one entry, so moving a line moves both together.
int Cell_RouteMenu::OnCreate(int32_t) {
    AttachForm(FORM);
    AttachForm(POPUP_FORM);
    Items.clear();
    const MenuItem<Cell_RouteMenu> table[] = {
        {&Cell_RouteMenu::StartOrStopGuidance, &Cell_RouteMenu::LabelGuidance},
        {&Cell_RouteMenu::OpenRoadList, &Cell_RouteMenu::LabelRoadList},
        {&Cell_RouteMenu::OpenRouteTypePopup, &Cell_RouteMenu::LabelRouteType},
        {&Cell_RouteMenu::SkipNextPoint, &Cell_RouteMenu::LabelNextPoint},
        {&Cell_RouteMenu::OpenRouteBrowse, &Cell_RouteMenu::LabelRouteBrowse},
        {&Cell_RouteMenu::AskDelete, &Cell_RouteMenu::LabelDelete},
        {&Cell_RouteMenu::StartSimulation, &Cell_RouteMenu::LabelSimulation},
        {&Cell_RouteMenu::SaveRoute, &Cell_RouteMenu::LabelSave},
    };
    for (const MenuItem<Cell_RouteMenu>& item : table) Items.push_back(item);
    ItemCount = static_cast<int32_t>(Items.size());
    // Rounds up: 8 entries give 1 page, 9 would give 2.
    PageCount = ItemCount / static_cast<int32_t>(kPerPage) + (ItemCount % kPerPage ? 1 : 0);
    SavedRoutes = UILib_SearchMgr::Instance().GetLibrary(SAVED_ROUTES);
    // SaveRoute uses this pointer without a test, so creation must fail here when the library
    // cannot be had.
    if (!SavedRoutes) {
        UICheckFailed(kSource, 68);
        return -1;
    }
    return 0;
}

int Cell_RouteMenu::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    UILib_Status& status = UILib_Status::Instance();
    bool saved = false;
    // Only a name typed for this menu's Save Route is saved, not text another screen left.
    if (status.RoutePlanState) {
        // SaveRoute set this flag before it opened the keyboard. It is cleared before anything
        // else, so a later show does not save again.
        status.RoutePlanState = 0;
        status.EditMode = 0;
        UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
        UIString name = keyboard.GetInputText();
        if (!name.empty()) {
            UILib_Route& route = UILib_Route::Instance();
            // The save works on loaded points, so they are loaded first; the edit this opens is
            // cancelled straight after, as nothing is to be committed.
            route.LoadRoutePoints(1, nullptr);
            route.SaveAsSavedRoute(name);
            route.CancelEdit();
            keyboard.ClearInputText();
            saved = true;
        }
    }
    // Must come before SetTexts, which ends in ShowPage, whose labels read the fields filled here.
    RefreshRouteState();
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, saved ? 0 : 1);
    if (saved) ShowMessage(MSG_CHANNEL_NOTICE, 30, MSG_NO_TAG);
    return 0;
}

int Cell_RouteMenu::OnHide(int32_t) {
    // Covered or left, the menu waits no more: its time-out would end guidance under another
    // screen; the answer is then taken by the screen on top.
    KillTimeout();
    HidePopup(0);
    HideForm(FORM, 0);
    return 0;
}

// The status flags are shared with other screens: the route plan's OnShow also takes
// RoutePlanState as a pending save. Clearing them here keeps a save begun in this menu from being
// finished elsewhere.
int Cell_RouteMenu::OnDestroy(int32_t) {
    KillTimeout();
    DetachForm(POPUP_FORM);
    DetachForm(FORM);
    UILib_Status::Instance().EditMode = 0;
    UILib_Status::Instance().RoutePlanState = 0;
    return 0;
}

// Controls that are not found are skipped. The popup's four texts are 360 to 363, in the order of
// the calculation conditions 0 to 3.
void Cell_RouteMenu::SetTexts() {
    UIString text;
    Form* form = GetForm(FORM);
    UIComponent* heading = form ? form->FindChild(kHeading) : nullptr;
    if (heading && heading->AsLabel()) heading->AsLabel()->SetText(UIText::GetText(text, 333), 1);
    if (Button* b = MenuForm::ButtonOf(this, kReturn)) b->SetText(UIText::GetText(text, 47), 1);
    if (Button* b = MenuForm::ButtonOf(this, kGoToMap)) b->SetText(UIText::GetText(text, 48), 1);
    for (uint32_t i = 0; i < 4; ++i) {
        if (Button* b = MenuForm::ButtonOf(this, kPopupFirst + i)) b->SetText(UIText::GetText(text, 360 + static_cast<int32_t>(i)), 1);
    }
    ShowPage();
}

// Takes one snapshot of the route for the label functions. It goes stale when the route changes,
// so OnEvent calls it again before it redraws.
void Cell_RouteMenu::RefreshRouteState() {
    UILib_Route& route = UILib_Route::Instance();
    DestCount = route.CountRoutePoints();
    CourseSections = route.GetCourseData92();
    DestCalcStatus = route.GetDestCalcStatus();
    Guiding = route.IsGuiding() ? 1 : 0;
}

// Draws the entries of the current page and blanks the buttons left over. With 8 entries, page 0
// has left = 8 and fills every button; 10 entries on page 1 would give left = 2, so two are drawn
// and six blanked. A page past the end gives a negative count, taken as 0.
void Cell_RouteMenu::ShowPage() {
    const int32_t left = ItemCount - CurrentPage * static_cast<int32_t>(kPerPage);
    const uint32_t n = left < 0 ? 0 : (left > static_cast<int32_t>(kPerPage) ? kPerPage : static_cast<uint32_t>(left));
    for (uint32_t i = 0; i < kPerPage; ++i) {
        if (i < n) {
            (this->*Items[CurrentPage * kPerPage + i].label)(kFirstItem + i);
        } else {
            MenuForm::Blank(this, kFirstItem + i);
        }
    }
}

// Does nothing unless the popup is open, so OnHide may call it without checking.
void Cell_RouteMenu::HidePopup(int32_t refresh) {
    if (!PopupShown) return;
    PopupShown = 0;
    HideForm(POPUP_FORM, refresh);
}

// Call this only once the calculation has started: it notes the calculation as this screen's own,
// which the tests in OnEvent rely on. An older timer is killed first, so no second one is left
// running without a handle.
void Cell_RouteMenu::StartTimeout() {
    NoteOwnCalc();
    if (Timer) KillTimer(Timer);
    Timer = SetTimer(CALC_TIMEOUT_EVENT, 120000, 1, 2);
}

// The handle is zeroed because OnEvent reads a zero Timer as "no answer awaited".
void Cell_RouteMenu::KillTimeout() {
    if (Timer) KillTimer(Timer);
    Timer = 0;
}

// The wait is ended first, so a further result or time-out finds Timer at 0 and is not handled as
// a second outcome.
int Cell_RouteMenu::OnCalcOutcome(bool timedOut, uint32_t id, uint32_t param1, uint32_t param2) {
    KillTimeout();
    if (timedOut) {
        OnRouteCalcTimeout(id, param1, param2);
    } else {
        OnRouteCalcDone(id, param1, param2);
    }
    return ReturnToMapWithNotice();
}

// Returns 0 for what is handled here, except for an arrival, which refreshes the menu and still
// returns 1. Clicks that match no range fall through to the base class, whose answer is reduced to
// 0 or 1.
int Cell_RouteMenu::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 == kReturn) return OnBack(id, param1, param2);
        if (param1 >= kFirstItem && param1 < kFirstItem + kPerPage) {
            const uint32_t n = CurrentPage * kPerPage + (param1 - kFirstItem);
            // Blanked buttons still have ids in the item range; this test keeps their clicks from
            // indexing past the table.
            if (n < static_cast<uint32_t>(ItemCount)) (this->*Items[n].action)();
            return 0;
        }
        if (param1 >= kPopupFirst && param1 <= kPopupFirst + 3) {
            return OnRouteTypeChosen(static_cast<int32_t>(param1 - kPopupFirst));
        }
        if (param1 == kPopupClose) {
            HidePopup(1);
            return 0;
        }
        if (param1 == kGoToMap) return ReturnToMap();
    }
    // Only the outcome of a recalculation started here, and only while it is awaited.
    if (id == kCalcDone) {
        // A status other than 2 leaves the timer running, so a later result can still end the
        // wait.
        if (!IsVisible() || !Timer || !IsOwnCalcAnswer() || UILib_Route::Instance().GetDestCalcStatus() != 2) return 0;
        return OnCalcOutcome(false, id, param1, param2);
    }
    if (id == CALC_TIMEOUT_EVENT && Timer) {
        if (IsOwnCalcPending()) return OnCalcOutcome(true, id, param1, param2);
        Timer = 0;   // run out, with nothing left to wait for
        return 0;
    }
    if (id == kRouteChanged || id == kArrival) {
        if (IsVisible()) {
            RefreshRouteState();
            ShowPage();
            if (id == kRouteChanged) DisplayCourseOverview(kSource, 209, 210);
        }
        return id == kArrival ? 1 : 0;
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

// The tag tells this menu's delete question from others on the same channel, which go to the base
// class.
int Cell_RouteMenu::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    if (GetMessageTag(MSG_CHANNEL_QUESTION) != DELETE_TAG) return CellNavi::OnMessageConfirm(id, param1, param2);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    UILib_Route& route = UILib_Route::Instance();
    // The calculation and the guidance are stopped before the course they work on is cleared.
    route.StopCalculate();
    route.StopGuide();
    route.ClearCourse();
    JumpCell(2, -1);
    return 0;
}

// Asks the route itself rather than the Guiding copy, so the choice follows the state at the
// click, even if the label was drawn earlier. Either way the menu is left for cell 2.
int Cell_RouteMenu::StartOrStopGuidance() {
    UILib_Route& route = UILib_Route::Instance();
    if (route.IsGuiding()) {
        route.StopCalculate();
        route.StopGuide();
        route.ClearCourse();
    } else {
        route.StartGuide(1);
        NoteGuideStarted();
    }
    return JumpCell(2, -1), 0;
}

int Cell_RouteMenu::OpenRoadList() { return PushCell(57), 0; }
int Cell_RouteMenu::OpenRouteBrowse() { return PushCell(56), 0; }

// Marks the current condition and makes entry 1 unpressable while the avoid-highway bit is set.
// The buttons are brought up to date on each call, but the form is shown only if it is not open
// yet.
int Cell_RouteMenu::OpenRouteTypePopup() {
    UILib_Status& status = UILib_Status::Instance();
    const int32_t current = status.GetCalcCondition();
    const bool noHighway = (status.GetRouteCondition() & kRouteConditionAvoidHighway) != 0;
    for (uint32_t i = 0; i < 4; ++i) {
        Button* b = MenuForm::ButtonOf(this, kPopupFirst + i);
        if (!b) continue;
        b->SetSelected(static_cast<int32_t>(i) == current ? 1 : 0, 1);
        b->SetPressable(i == 1 && noHighway ? 0 : 1, 1);
    }
    if (!PopupShown) {
        PopupShown = 1;
        ShowForm(POPUP_FORM, 303, 1);
    }
    return 0;
}

// Choosing the type already in force just closes the popup. Otherwise the new type is written to
// the status and to the route points, and the route is calculated again.
int Cell_RouteMenu::OnRouteTypeChosen(int32_t condition) {
    HidePopup(1);
    UILib_Status& status = UILib_Status::Instance();
    if (condition == status.GetCalcCondition()) return 0;
    UILib_Route& route = UILib_Route::Instance();
    // Read now because StopGuide below ends guidance, and the choice between the two calculations
    // depends on what was running before.
    const bool guiding = route.IsGuiding();
    status.SetCalcCondition(condition);
    RouteCalc_StartFrom(ROUTE_START_UNDER_WAY);
    route.LoadRoutePoints(1, nullptr);
    // Without a used point in slot 5, the destination, there is nothing to calculate, so the edit
    // is dropped before any commit.
    if (!route.IsCachedPointUsed(5)) {
        route.CancelEdit();
        return 0;
    }
    uint32_t word = status.GetRouteCondition();
    if (condition == 1) {
        // Removes bit 0x80 and keeps the others: 0x91 becomes 0x11. It is done before the word is
        // copied into the points, so that status and points agree.
        word &= ~kRouteConditionAvoidHighway;
        status.SetRouteCondition(word);
    }
    const uint16_t word16 = static_cast<uint16_t>(word);
    route.SetPointConditions(condition, &word16);
    route.CommitRoutePoints(0, 0, 0);
    route.StopGuide();
    route.StopCalculate();
    // A guided route is recalculated in place and awaited here with the time-out. Otherwise cell
    // 53 is pushed to take the result, and no timer is started.
    if (guiding) {
        if (route.Recalculate() != 0) return OnRouteCalcNotStarted();
        ShowMessage(MSG_CHANNEL_LASTING, 105, MSG_NO_TAG);
        StartTimeout();
    } else {
        if (route.MultiRouteCalculate() != 0) return OnRouteCalcNotStarted();
        PushCell(53);
    }
    return 0;
}

// Drops the next via point and recalculates from the vehicle. The label asks for more than one
// point, so that a destination remains after the skip.
int Cell_RouteMenu::SkipNextPoint() {
    UILib_Route& route = UILib_Route::Instance();
    RouteCalc_StartFrom(ROUTE_START_VEHICLE);
    route.LoadRoutePoints(1, nullptr);
    // Finds the lowest set slot: with 2, 4 and 5 set, slot 2 is cleared. If none of 1 to 4 is set
    // the loop ends at 5.
    int32_t slot = 1;
    while (slot <= 4 && !route.IsRoutePointSet(slot)) ++slot;
    route.ClearRoutePoint(slot);
    // Checked before the commit, so cancelling the edit is enough to give up the skip.
    if (route.CheckCourseTooShort()) {
        ShowMessage(MSG_CHANNEL_NOTICE, 28, MSG_NO_TAG);
        route.CancelEdit();
        return 0;
    }
    route.CommitRoutePoints(0, 0, 0);
    route.StopGuide();
    route.StopCalculate();
    if (route.Recalculate() != 0) return OnRouteCalcNotStarted();
    ShowMessage(MSG_CHANNEL_LASTING, 105, MSG_NO_TAG);
    StartTimeout();
    return 0;
}

int Cell_RouteMenu::AskDelete() {
    ShowMessage(MSG_CHANNEL_QUESTION, 19, DELETE_TAG);
    return 0;
}

// Guidance is started before the simulator, the same order the route plan uses for its
// demonstration.
int Cell_RouteMenu::StartSimulation() {
    UILib_Route& route = UILib_Route::Instance();
    route.StartGuide(1);
    route.StartDrivingSimulator();
    route.SetSimulatorFlag(1);
    route.SetSimulatorSpeed(3);
    NoteGuideStarted();
    return JumpCell(2, -1), 0;
}

// Only prepares the save: 9 stored routes let it go on, 10 bring the notice instead.
// RoutePlanState tells the next OnShow that the keyboard's text is meant as a route name.
int Cell_RouteMenu::SaveRoute() {
    uint32_t total = 0;
    SavedRoutes->GetTotalCount(&total);
    if (total >= static_cast<uint32_t>(kMaxSavedRoutes)) {
        ShowMessage(MSG_CHANNEL_NOTICE, 369, MSG_NO_TAG);
        return 0;
    }
    UILib_Status& status = UILib_Status::Instance();
    status.RoutePlanState = 1;
    status.DetailMode = 1;
    status.EditMode = 1;
    return PushCell(12 + UILib_KeyBoard::Instance().GetInputMode()), 0;
}

int Cell_RouteMenu::LabelGuidance(uint32_t c) {
    return MenuForm::Label(this, c, Guiding ? 335 : 334, Guiding ? 114 : 113, UILib_Status::Instance().RouteReady != 0);
}
int Cell_RouteMenu::LabelRoadList(uint32_t c) { return MenuForm::Label(this, c, 337, 100, Guiding != 0); }
int Cell_RouteMenu::LabelRouteType(uint32_t c) { return MenuForm::Label(this, c, 338, 78); }
// Needs a second point to go on to, running guidance and a finished calculation (status 2).
int Cell_RouteMenu::LabelNextPoint(uint32_t c) {
    return MenuForm::Label(this, c, 339, 95, DestCount > 1 && Guiding && DestCalcStatus == 2);
}
// One point is enough here and guidance need not run, but the course must be calculated and have
// sections.
int Cell_RouteMenu::LabelRouteBrowse(uint32_t c) {
    return MenuForm::Label(this, c, 343, 99, DestCount >= 1 && DestCalcStatus == 2 && CourseSections != 0);
}
int Cell_RouteMenu::LabelDelete(uint32_t c) { return MenuForm::Label(this, c, 340, 80); }
int Cell_RouteMenu::LabelSimulation(uint32_t c) { return MenuForm::Label(this, c, 341, 81); }
int Cell_RouteMenu::LabelSave(uint32_t c) { return MenuForm::Label(this, c, 342, 102); }
