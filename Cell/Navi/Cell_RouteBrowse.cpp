/*
 * Lets the driver look over a calculated course as a whole, segment by segment, or scrolled along.
 * Clicks arrive in OnEvent and change Mode and CurrentPoint; the bar, the leg icon and the buttons
 * are then redrawn from these two. MapTouchOff is also the sign that a scroll runs, and the zoom
 * hooks, the speed check and the activation handling read it through ScrollRunning. A scroll goes
 * on from stop to stop: OnScrollStopped looks at the highlight bits and either starts the next
 * stretch or ends it.
 */
#include "Cell/Navi/Cell_RouteBrowse.h"

#include <cstring>
#include <utility>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kTouch = 0x42801, kClick = 0x4a801, kViewMoving = 0x3014E, kScrollStopped = 0x30150,
                   kArrived = 0x30104, kActivation = 0x38006;
// The leg picture is 505 plus the slot: slot 2 gives 507. Slot 5 gives 510, the picture of the
// whole course.
constexpr int32_t kWholePicture = 510, kLegPicture = 505, kScrollLevel = 8;

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_RouteBrowse::OnCreate(int32_t) {
    int32_t first = 0;
    Route().GetRoutePointDetail(&first, &DetailValue);
    // A negative value becomes 0 before the cast, as -1 would turn into 4294967295.
    FirstPoint = first > 0 ? static_cast<uint32_t>(first) : 0;
    CurrentPoint = FirstPoint;
    const int32_t count = Route().GetCourseData92();
    PointCount = count > 0 ? static_cast<uint32_t>(count) : 0;
    StartSpeedCheck();
    AttachForm(RB_FORM);
    View().ChangeViewMode(7);
    View().SetCurrentView(9);
    PointLookupOn = 0;
    DisplayModeAllowed = 0;
    return 0;
}

int Cell_RouteBrowse::OnShow(int32_t) {
    if (!Visible) return 0;
    // The speed check runs whenever the screen is shown, also after it was covered.
    StartSpeedCheck();
    ShowSegmentInfo();
    ShowLegIcon();
    View().ApplyViewArea();
    View().SetScaleLevel(View().QueryView());
    UpdateButtons();
    RefreshClock();
    ShowForm(RB_FORM, 301, 1);
    ShowZoomPanel23();
    return 0;
}

int Cell_RouteBrowse::OnHide(int32_t) {
    if (!Visible) return 0;
    if (SpeedTimer) KillTimer(SpeedTimer);
    // A zero handle lets StartSpeedCheck set a new timer at the next show.
    SpeedTimer = 0;
    if (!HighlightIsHidden) View().HideHighlight();
    View().SetLayerSwitch(0);
    CloseZoomPanel23();
    HideForm(RB_FORM, 0);
    return 0;
}

int Cell_RouteBrowse::OnDestroy(int32_t) {
    DetachForm(RB_FORM);
    return 0;
}

// Called by both OnCreate and OnShow; the test keeps a second timer from being started beside the
// first.
void Cell_RouteBrowse::StartSpeedCheck() {
    if (!SpeedTimer) SpeedTimer = SetTimer(RB_SPEED_TIMER, 1000, -1, 2);
}

void Cell_RouteBrowse::SetTexts() {
    DEPointRec dest;
    // Zeroed so that the name is empty if no point is delivered.
    std::memset(&dest, 0, sizeof dest);
    Route().GetRoutePoint(5, &dest);
    UIString destination = TextOf(96);
    destination.append(dest.name);
    const bool scrolling = ScrollRunning();
    for (auto [id, text] : {std::pair<uint32_t, UIString>{RB_RETURN, TextOf(47)},
                            {RB_DESTINATION, destination},
                            {RB_MODE, TextOf(Mode == RB_MODE_SEGMENT ? 379 : 378)},
                            {RB_PREV, TextOf(376)},
                            {RB_NEXT, TextOf(377)},
                            {RB_SCROLL, TextOf(scrolling ? 381 : 380)}})
        if (UIComponent* c = Control(id))
            if (Button* b = c->AsButton()) b->SetText(text, 1);
}

// Gives null when the form or the child is missing, which the callers test for.
UIComponent* Cell_RouteBrowse::Control(uint32_t id) {
    Form* f = GetForm(RB_FORM);
    return f ? f->FindChild(id) : nullptr;
}

// ---- Zoom hooks -----------------------------------------------------------------------------

void Cell_RouteBrowse::OnZoomPressed(uint32_t, uint32_t) {
    // Set before the scroll is stopped, so that OnScrollStopped ignores a stop caused by zooming.
    Zooming = 1;
    if (ScrollRunning()) View().StopRouteScroll();
}

// Picks the scroll up again with the same argument. Zooming is cleared first, so later stops count
// again.
void Cell_RouteBrowse::OnZoomDone() {
    Zooming = 0;
    if (ScrollRunning()) View().StartRouteScroll(1, ScrollArgument);
}

void Cell_RouteBrowse::OnScaleLevelSet() { OnZoomDone(); }

// ---- Events ---------------------------------------------------------------------------------

int Cell_RouteBrowse::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    // The map's own touches and clicks are taken out first; the button switch below handles the
    // other controls.
    if (id == kTouch && p1 == RB_MAP) return OnMapPenDown(id, p1, p2);
    if (id == kClick && p1 == RB_MAP) return OnMapPenUp(id, p1, p2);
    if (id == VIEWBASE_LONG_PRESS_TIMER) return OnLongPress();
    if (id == VIEWBASE_PEN_MOVE && p1 == RB_MAP) return OnMapPenMove(id, p1, p2);
    if (id == VIEWBASE_SCROLL_TIMER) return OnScrollTimer();
    if (id == kClick) {
        switch (p1) {
        case RB_PREV: return StepSegment(-1);
        case RB_NEXT: return StepSegment(1);
        case RB_MODE: return ToggleMode();
        case RB_RETURN: return OnBack(id, p1, p2);
        case RB_CLOCK: return ToggleClockFormat();
        case RB_SCROLL: return StartStopScroll();
        default: break;
        }
    }
    switch (id) {
    case kViewMoving: return 0;
    case kScrollStopped: return OnScrollStopped();
    case kArrived: return JumpCell(2, -1), 1;
    case kActivation: return OnActivation(p1);
    case RB_RESUME_TIMER: return OnResume();
    case RB_SPEED_TIMER: return SpeedCheck();
    default: break;
    }
    return Cell_ViewBase::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

// ---- The bar and the buttons ----------------------------------------------------------------

void Cell_RouteBrowse::Refresh() {
    ShowSegmentInfo();
    ShowLegIcon();
    UpdateButtons();
}

// The guidance values add up along the course, so a segment is the difference of two points: 12000
// at the current point and 5000 at the one before give 7000. At the first point t0 and d0 stay 0.
// The whole course takes the value of the last point, index 2 of 3 points.
void Cell_RouteBrowse::ShowSegmentInfo() {
    uint32_t t = 0, t0 = 0, d = 0, d0 = 0;
    if (Mode == RB_MODE_WHOLE) {
        Route().GetRoutePointGuidance(static_cast<int32_t>(PointCount) - 1, &t, &d);
    } else {
        Route().GetRoutePointGuidance(static_cast<int32_t>(CurrentPoint), &t, &d);
        if (CurrentPoint > FirstPoint) Route().GetRoutePointGuidance(static_cast<int32_t>(CurrentPoint) - 1, &t0, &d0);
    }
    UIString distance, time;
    UILib_Common::FormatDistance(distance, 0, d - d0);
    UILib_Common::FormatDuration(time, t - t0);
    distance.append(" | ");
    distance.append(time.c_str());
    if (UIComponent* c = Control(RB_SEGMENT))
        if (MultiTextButton* m = c->AsMultiTextButton()) m->SetText1(distance, 1);
}

void Cell_RouteBrowse::ShowLegIcon() {
    uint8_t record[288] = {};
    Route().GetRoutePointsA(static_cast<int32_t>(CurrentPoint), record);
    int32_t picture = -1;
    if (Mode == RB_MODE_WHOLE) {
        picture = kWholePicture;
    } else if (Mode == RB_MODE_SEGMENT || Mode == RB_MODE_SCROLL) {
        uint32_t slot = 0;
        // The record is a plain byte buffer, so the slot is copied out instead of read through a
        // cast pointer.
        std::memcpy(&slot, record + 148, sizeof slot);
        picture = kLegPicture + static_cast<int32_t>(slot);
    } else {
        return;
    }
    UIComponent* c = Control(RB_SEGMENT);
    MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
    // Avoids a redraw when the picture has not changed.
    if (!m || m->GetPicture() == picture) return;
    m->SetPicture(picture);
    m->Invalidate(1);
}

// The segment that ends at the current point fills the route view.
void Cell_RouteBrowse::ShowCurrentSegment() {
    View().FitCourseShape(static_cast<int32_t>(CurrentPoint), CurrentPoint == FirstPoint ? 1 : 0);
}

// Keeps CurrentPoint in range by turning off the step buttons at the ends. With FirstPoint 1 and
// PointCount 3, point 1 allows just next and point 2 just previous.
void Cell_RouteBrowse::UpdateButtons() {
    auto pressable = [&](uint32_t id, bool on) {
        if (UIComponent* c = Control(id)) c->SetPressable(on ? 1 : 0, 1);
    };
    pressable(RB_MODE, PointCount > 1);
    if (Mode == RB_MODE_WHOLE) {
        pressable(RB_PREV, false);
        pressable(RB_NEXT, false);
    } else if (Mode == RB_MODE_SEGMENT) {
        pressable(RB_PREV, CurrentPoint != FirstPoint);
        pressable(RB_NEXT, CurrentPoint != PointCount - 1);
    } else {
        for (uint32_t id : {RB_MODE, RB_NEXT, RB_PREV, RB_SCROLL})
            if (UIComponent* c = Control(id)) c->SetVisible(1, 2);
        pressable(RB_NEXT, false);
        pressable(RB_PREV, false);
        pressable(RB_SCROLL, true);
    }
    RefreshZoomPanel23();
    // Comes with each refresh because the mode and scroll captions depend on the state.
    SetTexts();
}

// ---- Modes ----------------------------------------------------------------------------------

int Cell_RouteBrowse::StepSegment(int32_t step) {
    // Not checked against the ends here; UpdateButtons has switched off the button that would lead
    // outside. The signed cast makes a step of -1 work on the unsigned index.
    CurrentPoint = static_cast<uint32_t>(static_cast<int32_t>(CurrentPoint) + step);
    ShowCurrentSegment();
    ShowSegmentInfo();
    ShowLegIcon();
    View().SetScaleLevel(View().QueryView());
    UpdateButtons();
    return 0;
}

int Cell_RouteBrowse::ToggleMode() {
    // Cleared for each branch, so ScrollRunning is false by the time the captions and buttons are
    // redrawn.
    MapTouchOff = 0;
    if (Mode == RB_MODE_WHOLE) {
        Mode = RB_MODE_SEGMENT;
        ShowCurrentSegment();
    } else if (Mode == RB_MODE_SCROLL) {
        Mode = RB_MODE_SEGMENT;
        HighlightIsHidden = 1;
        View().ApplyViewArea();
        View().StopRouteScroll();
        View().HideHighlight();
        ShowCurrentSegment();
    } else if (Mode == RB_MODE_SEGMENT) {
        // CurrentPoint is kept, so the next toggle returns to the same segment.
        Mode = RB_MODE_WHOLE;
        View().ApplyViewArea();
    }
    ShowSegmentInfo();
    ShowLegIcon();
    View().SetScaleLevel(View().QueryView());
    UpdateButtons();
    View().SetLayerSwitch(0);
    return 0;
}

int Cell_RouteBrowse::StartStopScroll() {
    if (!ScrollRunning()) {
        HighlightIsHidden = 0;
        // Raised before the scroll starts, so that events during it find ScrollRunning true.
        MapTouchOff = 1;
        ScrollArgument = 1;
        View().SetScaleLevel(kScrollLevel);
        View().SetLayerSwitch(1);
        Mode = RB_MODE_SCROLL;
        View().ShowRoutePoint(0, CurrentPoint == FirstPoint ? 1 : 0, 0);
        View().StartRouteScroll(1, ScrollArgument);
    } else {
        HighlightIsHidden = 1;
        MapTouchOff = 0;
        // Stopping by this button leads to the whole course, whereas ToggleMode leaves the scroll
        // for the current segment.
        Mode = RB_MODE_WHOLE;
        View().ApplyViewArea();
        View().SetScaleLevel(View().QueryView());
        View().StopRouteScroll();
        View().HideHighlight();
        View().SetLayerSwitch(0);
    }
    Refresh();
    return 0;
}

int Cell_RouteBrowse::OnScrollStopped() {
    // This stop came from a zoom; OnZoomDone starts the scroll again.
    if (Zooming) return 0;
    uint16_t h = 0;
    View().GetHighlightID(&h);
    // Bit 0x20 has precedence over the two end bits. The view tells which point was reached, and
    // the scroll goes on unless that point lies before the first one.
    if (h & 0x20) {
        int32_t point = 0;
        View().GetRouteValues43(&point, &ScrollValue);
        CurrentPoint = point > 0 ? static_cast<uint32_t>(point) : 0;
        if (CurrentPoint < FirstPoint) {
            CurrentPoint = FirstPoint;
            ShowCurrentSegment();
        } else {
            View().StartRouteScroll(1, ScrollArgument);
        }
        Refresh();
    } else if (h & (0x10 | 0x40)) {
        // With 4 points, 0x40 gives point 3. If both bits are set, 0x10 wins and the first point
        // is taken.
        CurrentPoint = (h & 0x10) ? FirstPoint : PointCount - 1;
        if (ScrollRunning()) {
            View().StopRouteScroll();
            View().HideHighlight();
            View().ApplyViewArea();
            View().SetScaleLevel(View().QueryView());
            HighlightIsHidden = 1;
            MapTouchOff = 0;
        } else {
            ShowCurrentSegment();
        }
        Refresh();
    }
    return 0;
}

// The browse ends once the vehicle drives while the scroll runs.
int Cell_RouteBrowse::SpeedCheck() {
    if (UILib_Common::CurrentSpeedKmh() >= 1 && ScrollRunning()) JumpCell(2, -1);
    return 0;
}

// Runs 500 ms after reactivation and restores what OnActivation took down: the touch flag, the
// scale and the scroll.
int Cell_RouteBrowse::OnResume() {
    PausedByDeactivation = 0;
    MapTouchOff = 1;
    View().SetScaleLevel(kScrollLevel);
    View().StartRouteScroll(1, ScrollArgument);
    Refresh();
    return 0;
}

int Cell_RouteBrowse::OnActivation(uint32_t active) {
    if (active == 1) {
        if (PausedByDeactivation) SetTimer(RB_RESUME_TIMER, 500, 1, 2);
    } else if (ScrollRunning()) {
        // Remembers that a scroll was interrupted. MapTouchOff goes to 0 meanwhile, so the speed
        // check does not end the browse during the pause.
        PausedByDeactivation = 1;
        MapTouchOff = 0;
        View().ApplyViewArea();
        View().StopRouteScroll();
        View().SetScaleLevel(kScrollLevel);
    }
    Refresh();
    return OnActivate(active) == 0 ? 0 : 1;
}
