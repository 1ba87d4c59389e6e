/*
 * Waits for a route calculation, offers its four alternatives and hands the chosen course to
 * guidance, simulation, editing or the road list. RC_CALC_RESULT events are matched with the set
 * route points one after another. A success fills the option buttons and may start a countdown to
 * guidance, while a failure or timeout shows a message and then goes back. Choosing an alternative
 * shows its summary if there is one, or else calculates again. Calculating, CourseComplete and
 * ResultShown decide which of these steps may happen, and a timer handle of 0 means that timer is
 * not running.
 */
#include "Cell/Navi/Cell_RouteCalc.h"

#include <cstring>

#include "Cell/Navi/MapBrowse_Snap.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr uint32_t kTouch = 0x42801, kClick = 0x4a801, kPenMove = 0x42c01;
constexpr uint32_t kBrowseIdleTimer = 0x1000a, kArrivalNotice = 0x20001, kZoomIn = 0x17000000,
                   kScaleLabel = 0x17000001, kZoomOut = 0x17000002;
constexpr uint32_t kCalcTimeoutMs = 120000, kFailureMs = 2000;
constexpr int32_t kCalculating = 105, kFailed = 106, kGuide = 97, kDestinationLabel = 96;
const char kSource[] = "..\\Cell\\Cell_RouteCalc";
// Shown in the leg bar until FillLegTexts has supplied its texts.
const char kNoLeg[] = "---- km | --:-- h";

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
bool SecondSkin() { return Status().Block.Skin == 1; }
// Turns an option index into the index used for Summaries.entries and SelectCourseID.
// SelectMultiRoute, SetPointConditions and the stored calculation condition take the plain option
// index, so the two must not be mixed.
uint32_t ServiceCondition(int32_t i) { return static_cast<uint32_t>(UILib_Common::MapCalcCondition(i)); }

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

Cell_RouteCalc::Cell_RouteCalc() {
    AutoStart = VKL_Config_Get_Int("COMMON", "FUNC_AUTO_STARTGUIDE", 1) != 0 ? 1 : 0;
    // CountdownStart keeps the configured value, because Countdown itself is used up by the ticks.
    CountdownStart = Countdown = VKL_Config_Get_Int("COMMON", "FUNC_AUTO_STARTGUIDE_COUNTDOWN", 9);
    // The main map's course area, where the course is fitted.
    if (Form* map = FormManager::GetInstance().GetForm(6))
        if (UIComponent* c = map->FindChild(0x06000026)) {
            MapLeft = c->GetLeft();
            MapTop = c->GetTop();
            MapWidth = c->GetWidth();
            MapHeight = c->GetHeight();
            if (BirdViewPanel* b = c->AsBirdViewPanel()) MapInset = static_cast<int32_t>(b->GetInset());
        }
    const RssParam* panel = ResourceManager::GetInstance().ParamRecordAt(28);
    if (!panel) {
        UICheckFailed(kSource, 80);
        // Leaves the panel size at its initial values.
        return;
    }
    int16_t w = 0, h = 0;
    std::memcpy(&w, panel->data + 4, sizeof w);   // bytes 8 and 10 of the record
    std::memcpy(&h, panel->data + 6, sizeof h);
    if (w == 0 && h == 0) {
        // A record without data: the course is fitted without leaving room for the panel.
        UICheckFailed(kSource, 81);
        return;
    }
    PanelWidth = w;
    PanelHeight = h;
}

// ---- Life cycle -----------------------------------------------------------------------

int Cell_RouteCalc::OnCreate(int32_t) {
    View().ChangeViewMode(7);
    View().SetCurrentView(9);
    View().ResetViewState();
    LegCount = Route().CountRoutePoints();
    // Collects the set slots in ascending order. With points in slots 2 and 5 the list is {2, 5},
    // and ShownLeg is an index into it, not a slot number.
    for (int32_t slot = 1; slot <= 5; ++slot)
        if (Route().IsRoutePointSet(slot)) LegSlots.push_back(slot);
    PointLookupOn = 0;
    DisplayModeAllowed = 0;
    // Makes the first OnShow put up the waiting message and its timeout. OnHide clears it, so a
    // return from the road list does not wait again.
    FirstShowPending = 1;
    Status().RouteCalcEntry = 1;
    AttachForm(RC_FORM);
    return 0;
}

int Cell_RouteCalc::OnShow(int32_t) {
    if (!Visible) return 0;
    // Back on this screen, the road list is closed and OnDestroy has nothing to settle for it.
    RoadListOpened = 0;
    Status().RouteCalcState = 0;
    View().SetLayerSwitch(1);
    SetTexts();
    RefreshClock();
    ShowLegInfo();
    ShowDestinationLabel();
    // Each form shown with its own screen update would draw the whole screen again: the
    // forms of this screen go up together, with the message or the event's end.
    ShowForm(RC_FORM, 301, 0);
    ShowZoomPanel23();
    for (int32_t i = 0; i < 4; ++i)
        if (UIComponent* c = Control(RC_OPTION_0 + i))
            if (MultiTextButton* m = c->AsMultiTextButton()) m->SetText1(TextOf(101 + i), 1);
    SetAlternativeOneEnabled();
    ShowOptionsForm();
    if (FirstShowPending) {
        ShowMessage(MSG_CHANNEL_LASTING, kCalculating, MSG_NO_TAG);
        KillTimerOf(&TimeoutTimer);
        TimeoutTimer = SetTimer(RC_TIMEOUT_TIMER, kCalcTimeoutMs, 1, 2);
        for (int32_t i = 0; i < 4; ++i)
            if (UIComponent* c = Control(RC_OPTION_0 + i))
                if (MultiTextButton* m = c->AsMultiTextButton()) {
                    // Placeholders until ShowOptionSummaries writes the real values.
                    m->SetText2("0 m", 1);
                    m->SetText3(SecondSkin() ? "0:00" : "", 1);
                }
    }
    return 0;
}

int Cell_RouteCalc::OnHide(int32_t) {
    if (!Visible) return 0;
    View().SetLayerSwitch(0);
    HideOptionsForm();
    CloseZoomPanel23();
    HideForm(RC_FORM, 0);
    // A hidden screen must not act on its own; a countdown left running, for instance, would start
    // guidance while the road list is on top.
    for (uint32_t* t : {&TimeoutTimer, &FailureTimer, &CountdownTimer, &LegTimer, &SnapshotTimer}) KillTimerOf(t);
    FirstShowPending = 0;
    return 0;
}

int Cell_RouteCalc::OnDestroy(int32_t) {
    // True when the screen is destroyed without being shown again after the road list was opened,
    // and RouteCalcState is still 0. The chosen course is then selected and its guidance stopped.
    if (RoadListOpened && Status().RouteCalcState == 0) {
        Route().SelectCourseID(ServiceCondition(Selected), 1);
        Route().StopGuidance(0);
    }
    RouteCalc_End();
    DetachForm(RC_FORM);
    Status().RouteCalcEntry = 0;
    return 0;
}

void Cell_RouteCalc::SetTexts() {
    const bool second = SecondSkin();
    SetButtonText(RC_GUIDE, TextOf(kGuide));
    SetButtonText(RC_SIMULATE, TextOf(second ? 108 : 98));
    SetButtonText(RC_EDIT, TextOf(second ? 109 : 107));
    SetButtonText(RC_CANCEL, TextOf(345));
    SetButtonText(RC_ROAD_LIST, TextOf(383));
}

void Cell_RouteCalc::OnDrivingStart() {
    // Without a shown result there is no course to guide yet, so driving off changes nothing.
    if (Status().Block.DrivingLock && ResultShown) StartGuidance();
}

// ---- Controls ---------------------------------------------------------------------------

UIComponent* Cell_RouteCalc::Control(uint32_t id) {
    // The top byte of the id names the form: 0x18 means the options form, other values the main
    // one.
    Form* f = GetForm(static_cast<int32_t>(id >> 24) == 0x18 ? RC_OPTIONS_FORM : RC_FORM);
    return f ? f->FindChild(id) : nullptr;
}

// Serves both button kinds, so callers need not know which one the skin uses for a control.
void Cell_RouteCalc::SetButtonText(uint32_t id, const UIString& text) {
    UIComponent* c = Control(id);
    if (!c) return;
    if (Button* b = c->AsButton()) b->SetText(text, 1);
    if (MultiTextButton* m = c->AsMultiTextButton()) m->SetText1(text, 1);
}

void Cell_RouteCalc::SetEnabled(uint32_t id, bool on) {
    if (UIComponent* c = Control(id)) c->SetPressable(on ? 1 : 0, 1);
}

// Takes the address so that the handle is cleared along with the timer. A handle of 0 is skipped,
// so callers need no test of their own.
void Cell_RouteCalc::KillTimerOf(uint32_t* handle) {
    if (*handle) KillTimer(*handle);
    *handle = 0;
}

void Cell_RouteCalc::ShowOptionsForm() {
    if (OptionsShown) return;
    ShowForm(RC_OPTIONS_FORM, 303, 0);
    OptionsShown = 1;
}

void Cell_RouteCalc::HideOptionsForm() {
    if (!OptionsShown) return;
    HideForm(RC_OPTIONS_FORM, 1);
    OptionsShown = 0;
}

// Bit 0x80 of the route condition disables the second option. OnOptionClicked clears the same bit
// when that option is chosen.
void Cell_RouteCalc::SetAlternativeOneEnabled() { SetEnabled(RC_OPTION_0 + 1, (Status().GetRouteCondition() & 0x80) == 0); }

void Cell_RouteCalc::ShowDestinationLabel() {
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    Route().GetRoutePoint(5, &dest);
    UIString text = TextOf(kDestinationLabel);
    text.append(dest.name);
    SetButtonText(RC_DESTINATION, text);
}

void Cell_RouteCalc::ShowOptionSummaries() {
    for (int32_t i = 0; i < 4; ++i) {
        // words[0] is formatted as the distance and words[1] as the duration.
        const EDBS_ConditionEntry& s = Summaries.entries[ServiceCondition(i)];
        UIComponent* c = Control(RC_OPTION_0 + i);
        MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
        if (!m) continue;
        UIString t;
        m->SetText2(UILib_Common::FormatDistance(t, 1, s.words[0]), 1);
        // The duration is written for the second skin alone, so the text is emptied first.
        m->SetText3("", 1);
        if (SecondSkin()) m->SetText3(UILib_Common::FormatDuration(t, s.words[1]), 1);
    }
    SetAlternativeOneEnabled();
}

// Writes the selected course's summary for the slots up to the first one whose state ends the
// loop, and empty texts after it. With three slots and a stop at the second, the result is one
// text and two empty ones.
void Cell_RouteCalc::FillLegTexts() {
    LegDistances.clear();
    LegTimes.clear();
    const EDBS_ConditionEntry& s = Summaries.entries[ServiceCondition(Selected)];
    size_t i = 0;
    for (; i < LegSlots.size(); ++i) {
        const int32_t slot = LegSlots[i];
        if (Route().GetCalcState118A(slot) == 1 || Route().GetCalcState(slot) == 2) break;
        UIString t, d;
        LegTimes.push_back(UILib_Common::FormatDuration(t, s.words[1]));
        LegDistances.push_back(UILib_Common::FormatDistance(d, 1, s.words[0]));
    }
    // Keeps both lists as long as LegSlots, since ShowLegInfo indexes them with the same leg
    // number.
    for (; i < LegSlots.size(); ++i) {
        LegTimes.push_back("");
        LegDistances.push_back("");
    }
}

void Cell_RouteCalc::ShowLegInfo() {
    // ShownLeg is -1 before the first result; the first leg's picture is shown then.
    const int32_t leg = ShownLeg < 0 ? 0 : ShownLeg;
    if (leg < static_cast<int32_t>(LegSlots.size())) {
        if (UIComponent* c = Control(RC_LEG))
            if (MultiTextButton* m = c->AsMultiTextButton()) {
                m->SetPicture(505 + LegSlots[leg]);
                UIString text = kNoLeg;
                if (!LegDistances.empty()) {
                    text = LegDistances[leg];
                    text.append(" | ");
                    text.append(LegTimes[leg].c_str());
                }
                m->SetText1(text, 1);
            }
    }
    const bool complete = Route().GetDestCalcStatus() == 2;
    // These three need a shown result as well as a complete course, while editing needs just the
    // complete course.
    for (uint32_t id : {RC_GUIDE, RC_SIMULATE, RC_ROAD_LIST}) SetEnabled(id, complete && ResultShown);
    SetEnabled(RC_EDIT, complete);
}

void Cell_RouteCalc::DisplayCourse(uint32_t flag, bool always) {
    // Skips the call if this selection was the last one displayed. A new calculation may change
    // the course under the same selection, so ShowCalcSuccess passes true.
    if (!always && LastDisplayed == Selected) return;
    // Fits the course into the part of the map that the panel and the inset leave free. With a
    // left edge of 0, a width of 800 and a panel 200 wide, the right limit is 600.
    Route().GetGuidanceData231(0, flag, ServiceCondition(Selected), MapLeft + MapInset, MapTop + PanelHeight,
                               MapLeft + MapWidth - PanelWidth, MapTop + MapHeight - MapInset, MapTop);
    LastDisplayed = Selected;
}

// ---- Events -----------------------------------------------------------------------------

int Cell_RouteCalc::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // The four option ids follow one another, so the difference to the first is the option
        // index.
        if (p1 >= RC_OPTION_0 && p1 < RC_OPTION_0 + 4) return OnOptionClicked(static_cast<int32_t>(p1 - RC_OPTION_0));
        switch (p1) {
        case RC_GUIDE: return StartGuidance();
        case RC_SIMULATE: return StartSimulation();
        case RC_EDIT: return EditRoute();
        case RC_CANCEL: return CancelToMap();
        case RC_CLOCK: return ToggleClockFormat();
        case RC_ROAD_LIST: return OpenRoadList();
        case kScaleLabel: StopCountdown(); return ShowScaleMenuA(), 0;
        default: break;
        }
    }
    if (id == kTouch) {
        if (p1 >= RC_OPTION_0 && p1 < RC_OPTION_0 + 4) {
            // Clears the selection on touch; the click that follows sets it on the chosen option.
            for (int32_t i = 0; i < 4; ++i)
                if (UIComponent* c = Control(RC_OPTION_0 + i)) c->SetSelected(0, 1);
            return 0;
        }
        if (p1 == kZoomIn || p1 == kZoomOut) {
            // Touching the zoom buttons counts as attention from the driver and ends the automatic
            // start, then the base class does the zoom.
            StopCountdown();
            return Cell_ViewBase::OnEvent(id, p1, p2) == 0 ? 0 : 1;
        }
    }
    switch (id) {
    case RC_CALC_RESULT: return OnCalcResult();
    case RC_TIMEOUT_TIMER: return OnCalcTimeout();
    case RC_FAILURE_TIMER: return OnFailureTimer();
    // The map browse screen's idle timer; should one still arrive here, guidance starts.
    case kBrowseIdleTimer: return StartGuidance();
    case RC_COUNTDOWN_TIMER: return OnCountdownTick();
    case kArrivalNotice:
        if (Visible && Route().GetGuideRecordWord1() == 5) JumpCell(2, -1);
        return 0;
    // The timer was set for one run, so clearing the handle is enough.
    case RC_LEG_TIMER: LegTimer = 0; ShowLegInfo(); return 0;
    default: break;
    }
    if (id == RC_SNAPSHOT_TIMER) return OnSnapshotTimer();
    if (id == kTouch && p1 == RC_MAP_AREA) {
        PenHeld = 1;
        StopCountdown();
        return OnMapPenDown(id, p1, p2);
    }
    if (id == kClick && p1 == RC_MAP_AREA) return OnMapPenUp(id, p1, p2);
    if (id == VIEWBASE_LONG_PRESS_TIMER) return OnLongPress();
    if (id == kPenMove && p1 == RC_MAP_AREA) return OnMapPenMove(id, p1, p2);
    if (id == VIEWBASE_SCROLL_TIMER) return OnScrollTimer();
    return Cell_ViewBase::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

// Puts the plain caption back without the number. Countdown keeps its value; OnOptionClicked is
// where it is reset.
void Cell_RouteCalc::StopCountdown() {
    KillTimerOf(&CountdownTimer);
    SetButtonText(RC_GUIDE, TextOf(kGuide));
}

int Cell_RouteCalc::OnCalcResult() {
    // A late result of an earlier calculation (the last line of a route-snapshot batch) is
    // not the one this screen waits for.
    if (!Route().IsOwnCalcResult()) return 0;
    Calculating = 0;
    if (Route().GetDestCalcStatus() == 2) {
        CourseComplete = 1;
        CloseMessage(MSG_CHANNEL_LASTING, 0);
    }
    // The answer has come, so the timeout must not report a failure any more.
    KillTimerOf(&TimeoutTimer);
    // Looks for the next set slot after the last one handled. With slots 2 and 5 set and a start
    // at 0, the first result goes to slot 2 and the second to slot 5.
    int32_t slot = CurrentLegSlot + 1;
    while (slot <= 5 && !Route().IsRoutePointSet(slot)) ++slot;
    // A result with no slot left belongs to no leg of this screen, so it returns to the map.
    if (slot > 5) {
        Status().RouteReady = 0;
        JumpCell(2, -1);
        return 0;
    }
    const uint32_t state = Route().GetCalcState(slot);
    // Moves on together with the slot, so that it stays the index of CurrentLegSlot in LegSlots:
    // -1 becomes 0 with the first result.
    ++ShownLeg;
    CurrentLegSlot = slot;
    if (state == 1) {
        ShowCalcSuccess();
    } else {
        ShowCalcFailure();
    }
    return 0;
}

void Cell_RouteCalc::ShowCalcSuccess() {
    Status().RouteReady = 1;
    if (CourseComplete && AutoStart) {
        KillTimerOf(&CountdownTimer);
        // One tick more than the number, because 0 is displayed too: a countdown of 9 shows 9 down
        // to 0 in ten ticks.
        CountdownTimer = SetTimer(RC_COUNTDOWN_TIMER, 1000, Countdown + 1, 2);
    }
    ResultShown = 1;
    // Read back from the shared status, where OnOptionClicked stores the driver's choice before it
    // calculates again.
    Selected = Status().GetCalcCondition();
    if (Selected < 0 || Selected > 3) Selected = 0;   // an unreadable setting picks the recommended route
    Route().SelectMultiRoute(Selected);
    Route().GetMultiRouteConditions(&Summaries);
    ShowOptionSummaries();
    for (int32_t i = 0; i < 4; ++i) {
        UIComponent* c = Control(RC_OPTION_0 + i);
        MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
        if (!m) continue;
        if (SecondSkin()) {
            m->SetSelected(i == Selected ? 1 : 0, 1);
        } else {
            m->SetImageSet(i == Selected ? 130 : 131, 1);
        }
    }
    if (Route().GetDestCalcStatus() == 2) View().ApplyViewArea();
    FillLegTexts();
    KillTimerOf(&LegTimer);
    // Draws the leg bar and the button states once more after half a second.
    LegTimer = SetTimer(RC_LEG_TIMER, 500, 1, 2);
    View().SetScaleLevel(View().QueryView());
    RefreshZoomPanel23();
    ShowLegInfo();
    DisplayCourse(0, true);
    StartSnapshotTimer();
}

// Shared by failed results, timeouts and calculations that could not start. It stops the route
// work at once but leaves the screen to OnFailureTimer, so the message can be read for two
// seconds.
void Cell_RouteCalc::ShowCalcFailure() {
    ShowMessage(MSG_CHANNEL_LASTING, kFailed, MSG_NO_TAG);
    KillTimerOf(&FailureTimer);
    FailureTimer = SetTimer(RC_FAILURE_TIMER, kFailureMs, 1, 2);
    Route().StopGuide();
    Route().StopCalculate();
    Route().SelectCourse(1);
    StartSnapshotTimer();
}

int Cell_RouteCalc::OnFailureTimer() {
    CloseMessage(MSG_CHANNEL_LASTING, 0);
    KillTimerOf(&FailureTimer);
    // The point that did not lead to a route leaves the driver's course as it was.
    RouteCalc_PutKeptCourseBack();
    return BackCell();
}

int Cell_RouteCalc::OnCalcTimeout() {
    // The timer has run out by itself, so there is nothing to kill.
    TimeoutTimer = 0;
    // A result that came first has cleared Calculating, and a late timeout is then ignored.
    if (!Calculating) return 0;
    Calculating = 0;
    Route().StopGuide();
    Route().StopCalculate();
    ShowCalcFailure();
    return 0;
}

int Cell_RouteCalc::OnCountdownTick() {
    UIString n;
    UIString text = TextOf(kGuide);
    text.append(" ( ");
    text.append(UILib_Common::FormatInt(n, Countdown > 0 ? Countdown : 0).c_str());
    text.append(" )");
    SetButtonText(RC_GUIDE, text);
    if (!AutoStart) return 0;
    // Tested before the decrement, so guidance starts on the tick that displays 0.
    const bool zero = Countdown == 0;
    --Countdown;
    if (zero) {
        CountdownTimer = 0;
        return StartGuidance();
    }
    return 0;
}

int Cell_RouteCalc::OnOptionClicked(int32_t i) {
    StopCountdown();
    // Until the next complete result, CancelToMap therefore also stops the calculation.
    CourseComplete = 0;
    Countdown = CountdownStart;
    UIComponent* clicked = Control(RC_OPTION_0 + i);
    MultiTextButton* m = clicked ? clicked->AsMultiTextButton() : nullptr;
    // Needed even for the option already chosen, because the touch before the click cleared the
    // selection of the four buttons.
    if (SecondSkin() && m) m->SetSelected(1, 1);
    if (i == Selected) return 0;
    if (!SecondSkin()) {
        if (UIComponent* c = Control(RC_OPTION_0 + Selected))
            if (MultiTextButton* old = c->AsMultiTextButton()) old->SetImageSet(131, 1);
        if (m) m->SetImageSet(130, 1);
    }
    Selected = i;
    // Must be stored before calculating, since ShowCalcSuccess takes Selected from there.
    Status().SetCalcCondition(i);
    uint16_t condition = static_cast<uint16_t>(Status().GetRouteCondition());
    if (i == 1) {
        // Clears bit 0x80 and keeps the others: 0x00c1 becomes 0x0041.
        condition &= 0xff7f;
        Status().SetRouteCondition(condition);
    }
    // A nonzero distance means that this alternative has a result already, so it is just selected
    // and shown.
    if (Summaries.entries[ServiceCondition(i)].words[0] != 0) {
        ResultShown = 1;
        Route().SelectMultiRoute(i);
        FillLegTexts();
        View().ApplyViewArea();
        View().SetScaleLevel(View().QueryView());
        RefreshZoomPanel23();
        ShowLegInfo();
        return 0;
    }
    // Not calculated yet: calculate the course again with that condition.
    Route().LoadRoutePoints(1, nullptr);
    Route().SetPointConditions(i, &condition);
    Route().CommitRoutePoints(0, 0, 0);
    // The new results are counted from the first slot again, as OnCalcResult goes on from these
    // two values.
    ShownLeg = -1;
    CurrentLegSlot = 0;
    ResultShown = 0;
    if (Route().MultiRouteCalculate() != 0) {
        UICheckFailed(kSource, 552);
        // The driver is told, as of a calculation that failed, and the screen goes back.
        ShowCalcFailure();
        return 0;
    }
    // Set after the start has succeeded, so that the timeout handler acts on a calculation that
    // really runs.
    Calculating = 1;
    ShowMessage(MSG_CHANNEL_LASTING, kCalculating, MSG_NO_TAG);
    KillTimerOf(&TimeoutTimer);
    TimeoutTimer = SetTimer(RC_TIMEOUT_TIMER, kCalcTimeoutMs, 1, 2);
    return 0;
}

// ---- Leaving ----------------------------------------------------------------------------

int Cell_RouteCalc::Guide(bool simulate) {
    // Common to real and simulated guidance. The course is selected before StartGuide, so that the
    // driver's alternative is the one guided.
    Route().SelectCourseID(ServiceCondition(Selected), 1);
    Route().StartGuide(1);
    if (simulate) {
        Route().StartDrivingSimulator();
        Route().SetSimulatorFlag(1);
        Route().SetSimulatorSpeed(3);
    } else {
        Route().SaveCurrentPlace();
    }
    DisplayCourse(1, false);
    UILib_Status& status = Status();
    status.GuideJustStarted = 1;
    // The guidance values of the last point cover the whole course, so with 4 points index 3 is
    // read. Without points RouteTotal keeps its earlier value.
    const int32_t n = Route().GetCourseData92();
    if (n > 0) {
        uint32_t a = 0, b = 0;
        Route().GetRoutePointGuidance(n - 1, &a, &b);
        status.RouteTotal = static_cast<int32_t>(b);
    }
    return JumpCell(2, -1);
}

int Cell_RouteCalc::StartGuidance() { return Guide(false); }
int Cell_RouteCalc::StartSimulation() { return Guide(true); }

int Cell_RouteCalc::EditRoute() {
    // The chosen alternative is made the current course before the jump, so that the next screen
    // edits that one.
    Route().SelectCourseID(ServiceCondition(Selected), 1);
    DisplayCourse(1, false);
    return JumpCell(55, 2);
}

int Cell_RouteCalc::CancelToMap() {
    // A calculation left running would end on the main map, which would guide its result.
    if (Calculating || !CourseComplete) {
        Calculating = 0;
        Route().StopCalculate();
    }
    Route().SelectCourseID(ServiceCondition(Selected), 1);
    Route().StopGuidance(0);
    UILib_Status& status = Status();
    // Cancelling also ends a running snapshot batch, so its flag is cleared and its file closed.
    if (status.RouteCalcFlag) {
        status.RouteCalcFlag = 0;
        UILib_Common::Instance().CloseRouteSnapFile();
    }
    DisplayCourse(1, false);
    // A route guided before is guided on (the main map takes its calculation's result as the
    // navigation base does); else no route is left on the map.
    RouteCalc_CancelNewCourse();
    return JumpCell(2, -1);
}

int Cell_RouteCalc::OpenRoadList() {
    // Remembered for OnDestroy. The road list is pushed on top, so this screen remains below it
    // and OnShow clears the flag on return.
    RoadListOpened = 1;
    DisplayCourse(0, false);
    return PushCell(57);
}

// ---- Route-snapshot batch -----------------------------------------------------------------

void Cell_RouteCalc::StartSnapshotTimer() {
    // Has an effect during a snapshot batch only. Its 1000 ms are shorter than the 2000 ms of the
    // failure message, so after a failure the batch step comes before the way back.
    if (!Status().RouteCalcFlag) return;
    KillTimerOf(&SnapshotTimer);
    SnapshotTimer = SetTimer(RC_SNAPSHOT_TIMER, 1000, 1, 2);
}

int Cell_RouteCalc::OnSnapshotTimer() {
    SnapshotTimer = 0;
    CloseAllMessages();
    // The slot test comes first because slot 0 means that no result has been handled yet. The flag
    // also tells the saving function whether there is a route.
    const bool calculated = CurrentLegSlot > 0 && Route().GetCalcState(CurrentLegSlot) == 1;
    if (calculated) {
        Route().StopGuidance(0);
        Route().SelectCourseID(ServiceCondition(Selected), 1);
    }
    // Without a picture the screen stays; a file that cannot be made has ended the batch.
    if (MapBrowse_SaveRouteSnapImage(calculated) == 0) JumpCell(3, -1);
    return 0;
}
