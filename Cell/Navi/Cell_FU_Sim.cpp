// The simulation panel of the main map (speed, pause, stop), the end of a simulated
// drive, and the own safety camera added at the vehicle's position.
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"

namespace {

// Drives the simulation panel: opening and closing it, its speed and pause controls, the reset
// when the simulated drive ends, and the storing of a camera at the current road position.
// OnSimEvent takes the clicks, passes the change to UILib_Route, then has RefreshSimPanel redraw
// from SimSpeedLevel and SimPaused, so both must be up to date before the refresh. SimPanelOpen
// and PanelTimer hold the panel's state: OpenSimPanel sets them and CloseSimPanel clears them. Map
// buttons lying under the panel are hidden by CoverMapButtons and given back on closing.
const char kSource[] = "..\\Cell\\Cell_FU.cpp";
constexpr int32_t kSimForm = 5;
constexpr uint32_t kSimStop = 0x5000001, kSimClose = 0x5000002, kSimSpeed = 0x5000004, kSimSlower = 0x5000005,
                   kSimFaster = 0x5000006, kSimPause = 0x5000007;
constexpr uint32_t kStopButton = 0x6000018, kOwnCamera = 0x6000019, kBirdMap = 0x600000D;
constexpr uint32_t kPanelTimer = 0x10012;
// A speed level stands for 30 km/h, so levels 1 to 6 run from 30 to 180.
constexpr int32_t kOwnCameraLibrary = 24, kOwnCameraMax = 200, kMinLevel = 1, kMaxLevel = 6;
// The two simulator states the pause button acts on; in another state a press only redraws the
// panel and the speed.
constexpr uint32_t kSimRunning = 0, kSimHeld = 2;

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
bool SecondSkin() { return Status().Block.Skin == 1; }

Button* ButtonOn(Cell* cell, int32_t form, uint32_t id) {
    Form* f = cell->GetForm(form);
    UIComponent* c = f ? f->FindChild(id) : nullptr;
    return c ? c->AsButton() : nullptr;
}

}  // namespace

void Cell_FU::OpenSimPanel() {
    // A call while the panel is open neither rebuilds it nor restarts its timer; only the road
    // names are refreshed.
    if (!SimPanelOpen) {
        const bool guiding = Guiding();
        SetVisibleOn(FU_FORM, kStopButton, !SecondSkin() && guiding);
        if (!SecondSkin()) SetVisibleOn(FU_FORM, kOwnCamera, !guiding && Status().Block.SettingByte38);
        // The first style stops from the map's own stop button: the panel's is the second's.
        SetVisibleOn(kSimForm, kSimStop, SecondSkin());
        // Texts and pressable states are set before ShowForm, so the panel comes up with the
        // current level and pause state.
        RefreshSimPanel();
        if (SecondSkin()) SetVisibleOn(FU_FORM, kBirdMap, Status().Block.SettingByte45 != 0);
        ShowForm(kSimForm, 303, 1);
        // Only visible children of the panel count as covering a map button, so the panel's stop
        // button must have been shown or hidden before this.
        CoverMapButtons(kSimForm);
        SimPanelOpen = 1;
        // PanelTimer holds a single handle: overwriting a live one would leave a timer running
        // that nobody could kill.
        if (PanelTimer) KillTimer(PanelTimer);
        PanelTimer = SetTimer(kPanelTimer, 15000, 1, 2);
        if (!PanelTimer) UICheckFailed(kSource, 2140);
    }
    UpdateRoadNames();
}

// The timer is dropped whether or not the panel is open; the rest needs an open panel, so a second
// call only refreshes the road names.
void Cell_FU::CloseSimPanel() {
    if (PanelTimer) KillTimer(PanelTimer);
    PanelTimer = 0;
    if (SimPanelOpen) {
        SetVisibleOn(FU_FORM, kStopButton, false);
        // On closing, the setting alone decides about the camera button; whether guidance runs
        // counted only at the opening.
        SetVisibleOn(FU_FORM, kOwnCamera, Status().Block.SettingByte38 != 0);
        UncoverMapButtons(kSimForm);
        HideForm(kSimForm, 1);
        SimPanelOpen = 0;
    }
    UpdateRoadNames();
}

// The speed control may be a label or a button, and gets the same text either way: level 3 reads
// as 90. The pause button takes text 111 while paused and 110 otherwise, and the faster and slower
// buttons go dead at levels 6 and 1.
void Cell_FU::RefreshSimPanel() {
    UIString text;
    Form* f = GetForm(kSimForm);
    if (UIComponent* c = f ? f->FindChild(kSimSpeed) : nullptr) {
        if (Label* l = c->AsLabel()) {
            l->SetText(UILib_Common::FormatSpeed(text, SimSpeedLevel * 30), 1);
        } else if (Button* b = c->AsButton()) {
            b->SetText(UILib_Common::FormatSpeed(text, SimSpeedLevel * 30), 1);
        }
    }
    if (Button* b = ButtonOn(this, kSimForm, kSimPause)) b->SetText(UIText::GetText(text, SimPaused ? 111 : 110), 1);
    if (Button* b = ButtonOn(this, kSimForm, kSimFaster)) b->SetPressable(SimSpeedLevel < kMaxLevel ? 1 : 0, 1);
    if (Button* b = ButtonOn(this, kSimForm, kSimSlower)) b->SetPressable(SimSpeedLevel > kMinLevel ? 1 : 0, 1);
    UpdateRoadNames();
}

// Returns 0 for an event dealt with here, even when the action failed, and 1 for one that is not
// the simulation's.
int Cell_FU::OnSimEvent(uint32_t id, uint32_t control) {
    if (id == 0x3010A) return OnSimulationEnded(), 0;
    if (id != 0x4a801) return 1;
    switch (control) {
    case kOwnCamera: return AddOwnCamera(), 0;
    case kSimPause: {
        // The simulator's own state picks pause or continue, not SimPaused. The flag changes only
        // after the call has returned 0, so a refused call leaves the panel's text as it was.
        const uint32_t state = Route().GetSimulatorState();
        if (state == kSimRunning) {
            if (Route().PauseDrivingSimulator() != 0) return UICheckFailed(kSource, 2180), 0;
            SimPaused = 1;
        } else if (state == kSimHeld) {
            if (Route().ContinueDrivingSimulator() != 0) return UICheckFailed(kSource, 2184), 0;
            SimPaused = 0;
            // The panel kept while the drive stood goes as after its opening.
            if (SimPanelOpen) {
                if (PanelTimer) KillTimer(PanelTimer);
                PanelTimer = SetTimer(kPanelTimer, 15000, 1, 2);
            }
        }
        RefreshSimPanel();
        UpdateSpeed();
        return 0;
    }
    case kSimFaster:
    case kSimSlower: {
        const int32_t level = SimSpeedLevel + (control == kSimFaster ? 1 : -1);
        // The range is checked before anything is stored: faster at level 6 would give 7 and
        // slower at level 1 would give 0, and both are dropped.
        if (level < kMinLevel || level > kMaxLevel) return 0;
        SimSpeedLevel = level;
        Route().SetSimulatorSpeed(static_cast<uint32_t>(level));
        RefreshSimPanel();
        return 0;
    }
    case kSimClose:
        HideSideButtons();
        if (SecondSkin()) SetVisibleOn(FU_FORM, kBirdMap, false);
        CloseZoomPanel();
        CloseAssistZoomPanel();
        // Comes before the road block and lanes are shown again, because the panel lies over them
        // until it is closed.
        CloseSimPanel();
        ShowRoadBlock();   // the panel lay over it
        ShowLanes();
        UpdateCameraAndSign();
        return 0;
    default: return 1;
    }
}

// A demonstration loses its guidance and course and takes the layout held in the status block;
// after another simulated drive only a scale level above 8 is brought back to 8. Both then share
// the reset below.
void Cell_FU::OnSimulationEnded() {
    UILib_Status& status = Status();
    if (status.FuStartFlag) {
        // The drive was the demonstration: its course goes with it.
        DemoStartHandled = 0;
        status.FuStartFlag = 0;
        Route().StopGuide();
        Route().ClearCourse();
        LayoutMode = status.MapLayoutMode;
        HideProgressStrip();
    } else if (View().GetScaleLevel() > 8) {
        View().SetScaleLevelAndMode(8);
    }
    SimSpeedLevel = 3;
    Simulating = 0;
    SimPaused = 0;
    // The layout the expressway took over comes back with the drive's end.
    if (status.GuideStarted && OnHighway && SavedLayoutMode) {
        LayoutMode = SavedLayoutMode;
        SavedLayoutMode = 0;
        status.SetMapLayoutMode(LayoutMode);
    }
    // GuideStarted and OnHighway change only after the layout test above has read them: clearing
    // OnHighway earlier would keep the saved layout from coming back.
    status.GuideStarted = 1;
    OnHighway = 0;
    status.FuPanelFlag = 0;
    Route().StartGuide(1);
    HideSideButtons();
    HideLanes();
    // The simulated road's warnings end with it: the guidance taken up again starts none.
    CameraWarningActive = SignWarningActive = 0;
    CloseCameraPanel();
    CloseSimPanel();
    CloseFuncPanel();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    ShowRoadBlock();   // the simulation panel had it; its timer went with the panel
    UpdateLayout();
    UpdateRemaining();
    StartParkingSearch();
    UpdateCameraAndSign();
}

// Ends in a notice in three cases: 611 when the library already holds 200 entries, 29 when the
// place has a camera, 30 when one was added. A missing library is only reported through
// UICheckFailed.
void Cell_FU::AddOwnCamera() {
    UILib_EEye* cameras = dynamic_cast<UILib_EEye*>(UILib_SearchMgr::Instance().GetLibrary(kOwnCameraLibrary));
    if (!cameras) {
        UICheckFailed(kSource, 2412);
        return;
    }
    uint32_t count = 0;
    cameras->GetTotalCount(&count);
    if (count >= static_cast<uint32_t>(kOwnCameraMax)) {
        ShowMessage(MSG_CHANNEL_NOTICE, 611, MSG_NO_TAG);
        return;
    }
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    UIListItem item;
    // The entry is named after the text the road field shows at this moment; without that button
    // the name stays as UIListItem sets it up.
    if (Button* b = ButtonOn(this, FU_FORM, 0x6000013)) item.name = b->GetText();
    item.x = item.x2 = road.x;
    item.y = item.y2 = road.y;
    const uint16_t limit = 0x7FFF;   // the camera's speed value: none
    // The value fills tail bytes 0 and 1, ahead of the type in byte 2 and the limit in byte 3.
    // Copying it bytewise asks no alignment of the tail.
    std::memcpy(item.tail, &limit, sizeof limit);
    item.tail[2] = 3;    // type
    item.tail[3] = 40;   // limit
    if (IsOwnCameraAt(item)) {
        ShowMessage(MSG_CHANNEL_NOTICE, 29, MSG_NO_TAG);
        return;
    }
    cameras->AddCamera(item);
    ShowMessage(MSG_CHANNEL_NOTICE, 30, MSG_NO_TAG);
}
