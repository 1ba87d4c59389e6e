// The guidance panel around the main map: next and second manoeuvre, road names,
// lanes, the remaining route and the share driven, and the reactions to arrival,
// recalculation and a restored route.
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_FU_Items.h"
#include "Cell/UICheck.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Lane.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"

namespace {

// Keeps the guidance controls on the map form in step with the route engine. Engine events and
// taps enter through OnGuidanceEvent, which calls the reaction methods; ReadManeuvers fills
// Maneuvers and, by LayoutMode, refreshes the controls that layout uses. The Show and Hide pairs
// keep flags such as NextTurnShown, and the matching Update methods change visibility while the
// flag is set, so a flag must be set before its Update runs. The share driven rests on
// TravelledDistance and Status().RouteTotal, which the recalculation and restore reactions set
// anew.
const char kSource[] = "..\\Cell\\Cell_FU.cpp";
constexpr uint32_t kNextTurn = 0x6000016, kSecondTurn = 0x6000017, kNextRoad = 0x6000015, kNextRoadMate = 0x6000002,
                   kCurrentRoad = 0x6000013, kRemaining = 0x6000014, kCondition = 0x600000E, kShare = 0x6000003,
                   kLanes = 0x6000023, kRepeat = 0x6000024, kStripPanel = 0x6000026;
constexpr int32_t kSimForm = 5, kCrossForm = 9;
constexpr uint32_t kLaneShow = 1, kLaneKeep = 2;
constexpr int32_t kRestoreFailed = 2, kRestoreDone = 1;
constexpr size_t kArrivalNameAt = 28;   // the place name in the guidance record

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
bool SecondSkin() { return Status().Block.Skin == 1; }

using fu_item::AltName;
using fu_item::Direction;
using fu_item::Distance;
using fu_item::Flags;
using fu_item::NameChoice;
using fu_item::RoadName;

// Finds a control and converts it with the given As... member. The result is null when the form or
// the child is missing or the conversion gives null, so callers must test it before use.
template <class T>
T* Control(Cell* cell, int32_t form, uint32_t id, T* (UIComponent::*as)()) {
    Form* f = cell->GetForm(form);
    UIComponent* c = f ? f->FindChild(id) : nullptr;
    return c ? (c->*as)() : nullptr;
}

UIComponent* Plain(Cell* cell, uint32_t id) {
    Form* f = cell->GetForm(FU_FORM);
    return f ? f->FindChild(id) : nullptr;
}

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

// ---- Elements -------------------------------------------------------------------------

void Cell_FU::UpdateRoadNames() {
    // Both names are kept in members because the crossing list uses them too. With a guidance name
    // the text reads "guidance(current)", without one it is the current road's name alone.
    GuideRoadName = Route().GetGuidanceName17();
    CurrentRoadName = View().GetCurrentRoadName();
    const UIString text = GuideRoadName.empty() ? CurrentRoadName : GuideRoadName + "(" + CurrentRoadName + ")";
    Button* b = nullptr;
    // One of three fields gets the text, the function panel before the simulation panel before the
    // status strip. The other two keep what they had, so OpenPlaceDetails has to read the field
    // that was tapped.
    if (FuncPanelOpen) {
        b = Control(this, FU_FUNC_FORM, 0x7000004, &UIComponent::AsButton);
    } else if (SimPanelOpen) {
        b = Control(this, kSimForm, 0x5000003, &UIComponent::AsButton);
    } else {
        b = Control(this, FU_FORM, kCurrentRoad, &UIComponent::AsButton);
    }
    if (b) b->SetText(text, 1);
    const int32_t c = Status().GetCalcCondition();
    // The calculation condition is a picture in one skin and a text in the other. Conditions 0 to
    // 3 give pictures 515 to 518 or texts 101 to 104; a value outside that range falls back to
    // picture 515 or text 0.
    if (!SecondSkin()) {
        if (ImageBox* i = Control(this, FU_FORM, kCondition, &UIComponent::AsImageBox))
            i->SetImage(c >= 0 && c <= 3 ? 515 + c : 515, 1);
    } else if (MultiTextButton* m = Control(this, FU_FORM, kRemaining, &UIComponent::AsMultiTextButton)) {
        m->SetText1(c >= 0 && c <= 3 ? TextOf(101 + c) : TextOf(0), 1);
    }
}

void Cell_FU::UpdateNextTurn() {
    const GuideListEntry& m = Maneuvers[0];
    MultiTextButton* b = Control(this, FU_FORM, kNextTurn, &UIComponent::AsMultiTextButton);
    if (!b) return;
    b->SetPicture(UILib_Common::GetManeuverIcon(m.category, Flags(m), Direction(m), 0));
    UIString distance;
    b->SetText1(UILib_Common::FormatDistance(distance, 0, Distance(m)), 1);
    // Picture and distance are refreshed even while the field is hidden; visibility is left alone
    // unless NextTurnShown is set. An entry that ReadManeuvers left zeroed has distance 0 and
    // flags 0 and so hides the field.
    if (NextTurnShown) SetVisibleOn(FU_FORM, kNextTurn, Distance(m) != 0 && Flags(m) != 0);
}

void Cell_FU::UpdateSecondTurn() {
    if (!SecondTurnShown) return;
    const GuideListEntry& m = Maneuvers[1];
    ImageBox* i = Control(this, FU_FORM, kSecondTurn, &UIComponent::AsImageBox);
    if (!i) return;
    i->SetImage(UILib_Common::GetManeuverIconB(m.category, Flags(m), Direction(m), 0), 1);
    // The second turn needs a road name of the plain kind (NameChoice 0) and must not be up
    // together with panel 51.
    const bool shown = RoadName(m)[0] != 0 && NameChoice(m) == 0 && !IsPanelShown(51);
    i->SetVisible(shown ? 1 : 0, 1);
    if (!SecondSkin()) return;
    UIComponent* remaining = Plain(this, kRemaining);
    if (!remaining) return;
    // In the second skin the remaining field moves with the second turn: its top comes from 19
    // when the picture is shown and from 18 when it is not. A field already in place is left
    // alone, which spares the pass over the open panels.
    const int16_t y = RemainingTopOf(shown ? 19 : 18);
    if (remaining->GetRelTop() == y) return;
    remaining->SetRelTop(y);
    KeepUnderOpenPanels();
}

void Cell_FU::UpdateNextRoad() {
    const GuideListEntry& m = Maneuvers[0];
    // NameChoice picks which of the entry's two names is shown. When the chosen one is empty, both
    // the button and its mate are hidden, so the pair has to be switched together.
    const UIString text(NameChoice(m) == 0 ? RoadName(m) : AltName(m));
    if (Button* b = Control(this, FU_FORM, kNextRoad, &UIComponent::AsButton)) b->SetText(text, 1);
    if (NextRoadShown) {
        SetVisibleOn(FU_FORM, kNextRoad, !text.empty());
        SetVisibleOn(FU_FORM, kNextRoadMate, !text.empty());
    }
}

// Fills the remaining field in three cases: not guiding, guiding in the first skin with one value
// at a time, and guiding in the second skin with distance, time and speed side by side. The field
// can be pressed while guiding, when a tap swaps distance and time.
void Cell_FU::UpdateRemaining() {
    MultiTextButton* b = Control(this, FU_FORM, kRemaining, &UIComponent::AsMultiTextButton);
    if (!b) return;
    const bool guiding = Guiding();
    b->SetPressable(guiding ? 1 : 0, 1);
    if (!guiding) {
        // The second skin keeps its texts here, since its first text is the calculation condition
        // written by UpdateRoadNames.
        if (SecondSkin()) return;
        b->SetText2("", 1);
        b->SetText3("", 1);
        b->SetText4("", 1);
        b->SetPicture(510);
        b->SetText1("--:--", 1);
        return;
    }
    uint32_t time = 0, distance = 0;
    // Without a valid target or usable figures the field keeps its last texts instead of showing
    // zeros.
    if (TargetPoint < 1 || TargetPoint > 5 || !Route().IsRoutePointSet(TargetPoint)) return;
    if (Route().GetLastPointGuidance(&time, &distance) != 0 || time == 0 || distance == 0) return;
    UIString d, t;
    UILib_Common::FormatDistance(d, 0, distance);
    UILib_Common::FormatDuration(t, time);
    if (!SecondSkin()) {
        // Targets 1 to 5 give pictures 506 to 510, so target 5 shares picture 510 with the idle
        // state above.
        b->SetPicture(505 + TargetPoint);
        b->SetText1(RemainShowsDistance ? d : t, 1);
        b->SetText2("", 1);
        b->SetText3("", 1);
        b->SetText4("", 1);
        return;
    }
    b->SetText2(d, 1);
    b->SetText3(t, 1);
    // While simulating, the fourth text is not touched. Otherwise it shows the speed, or text 70
    // in its place during dead reckoning.
    if (!Simulating) {
        UIString speed;
        b->SetText4(Status().DeadReckoning ? TextOf(70) : UILib_Common::FormatCurrentSpeed(speed), 1);
    }
}

// Gives the distance left up to the last route point, index n - 1, or -1 when the course has no
// points. Callers must test for a negative result before using it in a sum, while 0 is a valid
// answer.
int32_t Cell_FU::RemainingOfRoute() {
    const int32_t n = Route().GetCourseData92();
    if (n <= 0) return -1;
    uint32_t first = 0, remaining = 0;
    Route().GetRoutePointGuidance(n - 1, &first, &remaining);
    return static_cast<int32_t>(remaining);
}

void Cell_FU::UpdateProgress() {
    // Between an automatic reroute and OnRecalculated, RouteTotal still belongs to the former
    // route, so the share stands still until that method clears the flag.
    if (AutoRerouted) return;
    const int32_t remaining = RemainingOfRoute();
    if (remaining < 0) return;
    const int32_t total = Status().RouteTotal;
    TravelledDistance = total - remaining;
    // Before any guidance start the route length is not known: no share rather than a
    // division by zero, nor an empty pill; beside the junction view none either.
    SetVisibleOn(FU_FORM, kShare, ProgressShown && remaining != 0 && total > 0 && !GuideViewMode);
    if (total <= 0) return;
    // The conversion to float comes before the division, as whole numbers would give 0 for the
    // whole drive. With a total of 10000 and 7500 remaining, 2500 are travelled and the text is
    // "25%"; the cast cuts fractions off, so 99.9 reads 99.
    const float share = static_cast<float>(TravelledDistance) / static_cast<float>(total) * 100.0f;
    UIString text;
    UILib_Common::FormatInt(text, static_cast<int32_t>(share));
    if (Button* b = Control(this, FU_FORM, kShare, &UIComponent::AsButton)) b->SetText(text + "%", 1);
}

void Cell_FU::ShowNextTurn() {
    // The flag goes first because UpdateNextTurn leaves visibility alone while it is 0. The second
    // turn and the next road follow the same order.
    NextTurnShown = 1;
    UpdateNextTurn();
}
void Cell_FU::HideNextTurn() {
    // The control is hidden before the flag is cleared, and not touched at all when the flag was
    // already 0.
    if (NextTurnShown) SetVisibleOn(FU_FORM, kNextTurn, false);
    NextTurnShown = 0;
}
void Cell_FU::ShowSecondTurn() {
    SecondTurnShown = 1;
    UpdateSecondTurn();
}
void Cell_FU::HideSecondTurn() {
    if (SecondTurnShown) SetVisibleOn(FU_FORM, kSecondTurn, false);
    SecondTurnShown = 0;
}
void Cell_FU::ShowNextRoad() {
    NextRoadShown = 1;
    UpdateNextRoad();
}
void Cell_FU::HideNextRoad() {
    if (NextRoadShown) {
        SetVisibleOn(FU_FORM, kNextRoad, false);
        SetVisibleOn(FU_FORM, kNextRoadMate, false);
    }
    NextRoadShown = 0;
}
void Cell_FU::ShowLanes() {
    // Lanes need valid data and a free place: side buttons or the crossing list keep them away.
    // LaneInfoValid stays set in that case, so a later call can show the same lanes without new
    // data from the engine.
    if (!LaneInfoValid || SideButtonsShown || LanesShown || RoadsideFormShown(kCrossForm)) return;
    SetVisibleOn(FU_FORM, kLanes, true);
    LanesShown = 1;
}
void Cell_FU::HideLanes() {
    // The lanes are also hidden by the layout steps without this flag.
    SetVisibleOn(FU_FORM, kLanes, false);
    LanesShown = 0;
}

// Takes down everything that belongs to a running guidance except the lanes. Both callers here,
// OnGuidanceStopped and OnArrival, call HideLanes themselves afterwards.
void Cell_FU::HideGuidanceElements() {
    HideNextRoad();
    HideNextTurn();
    HideSecondTurn();
    HideFormIfShown(9);
    HideFormIfShown(8);
    HideProgressStrip();
    if (SecondSkin()) SetVisibleOn(FU_FORM, kRemaining, false);
}

void Cell_FU::ReadManeuvers() {
    if (!Visible) return;
    // Clearing first makes entries beyond the returned count read as empty. With one manoeuvre
    // left, Maneuvers[1] has no road name and UpdateSecondTurn hides its picture.
    std::memset(Maneuvers, 0, sizeof Maneuvers);
    uint32_t count = 0;
    Route().GetGuideItemList0(4, Maneuvers, &count);
    if (count == 0) {
        HideLanes();
        HideNextTurn();
        return;
    }
    if (!GuideViewMode && !NextTurnShown) ShowNextTurn();
    UpdateRoadNames();
    // Modes 3 and 2 return from the switch, since the crossing list or the short set of fields is
    // all they refresh. Mode 1 and the default go on to the next road and the progress strip.
    switch (LayoutMode) {
    case 3:
        if (FormIsShown(9)) FillCrossList();
        return;
    case 2:
        UpdateNextTurn();
        UpdateNextRoad();
        UpdateProgress();
        return;
    case 1:
        UpdateNextTurn();
        UpdateSecondTurn();
        break;
    default: {
        uint32_t facilities = 0;
        if (OnHighway) {
            // The facilities are read into a local copy first, so a failed or empty read leaves
            // the former Facilities in place instead of blanking them.
            GuideListEntry read[5];
            std::memset(read, 0, sizeof read);
            if (Route().GetGuideItemList(5, read, &facilities) != 0) facilities = 0;
            if (facilities) std::memcpy(Facilities, read, sizeof Facilities);
        }
        // The facilities board and the second turn exclude each other: no facilities brings the
        // turn back, any facility hides it and fills or opens the board.
        if (facilities == 0) {
            HideFormIfShown(8);
            if (!GuideViewMode && !SecondTurnShown) ShowSecondTurn();
        } else {
            HideSecondTurn();
            if (FormIsShown(8)) {
                FillHighwayBoard();
            } else {
                ShowHighwayBoard();
            }
        }
        UpdateSecondTurn();
        if (SecondSkin() && Distance(Maneuvers[0]) && Flags(Maneuvers[0]) && !GuideViewMode) {
            SetVisibleOn(FU_FORM, kRemaining, true);
            SetVisibleOn(FU_FORM, kCondition, false);
        }
        UpdateNextTurn();
        break;
    }
    }
    if (!GuideViewMode && !NextRoadShown) ShowNextRoad();
    UpdateNextRoad();
    UpdateProgressStripPosition();
}

void Cell_FU::UpdateLanes() {
    LaneRecord record;
    std::memset(&record, 0, sizeof record);
    if (Route().GetGuideRecordA(&record) != 0) {
        UICheckFailed(kSource, 1388);
        return;
    }
    uint32_t kind = 0;
    // The kind is copied out byte by byte because head is a byte buffer and gives no promise of
    // alignment for a 32-bit read.
    std::memcpy(&kind, record.head + 4, sizeof kind);
    // The number of lanes is the first of the six engine bytes the service keeps at 16.
    const uint32_t count = record.head[16];
    const bool counted = count >= 2 && count <= 6;
    // A keep record confirms the lanes already drawn, so they are neither rebuilt nor shown again.
    // A count outside 2 to 6 fails both tests and ends in the branch that hides the lanes.
    if (kind == kLaneKeep && counted) {
        LaneInfoValid = 1;
        return;
    }
    if (kind != kLaneShow || !counted) {
        LaneInfoValid = 0;
        HideLanes();
        return;
    }
    // Hiding resets LanesShown; without that ShowLanes would return at once and not check again
    // whether the place is free.
    HideLanes();
    if (Lane* lane = Control(this, FU_FORM, kLanes, &UIComponent::AsLane)) {
        lane->ClearLanes();
        for (uint32_t i = 0; i < count; ++i)
            lane->AddLane(static_cast<uint16_t>(UILib_Common::LaneBitsToIcon(record.laneCodes[i])));
        lane->SetValue(record.value22);
    }
    // This must come before ShowLanes, which refuses to work while LaneInfoValid is 0.
    LaneInfoValid = 1;
    ShowLanes();
}

// ---- Reactions ------------------------------------------------------------------------

void Cell_FU::ShowGuidancePanel() {
    if (const RssParam* rec = ResourceManager::GetInstance().ParamRecordAt(28)) {
        int16_t x = 0, y = 0;
        std::memcpy(&x, rec->data + 4, sizeof x);   // bytes 8 and 10 of the record
        std::memcpy(&y, rec->data + 6, sizeof y);
        StripInsetX = x;
        StripInsetY = y;
    }
    if (!Guiding()) {
        // The show step has hidden them.
        NextTurnShown = SecondTurnShown = NextRoadShown = LanesShown = LaneInfoValid = 0;
    }
    UpdateRoadNames();
    UpdateRemaining();
    if (Guiding()) ReadManeuvers();
    StartParkingSearch();
    UpdatePetrolButton();
    ShowProgressStrip();
    UpdateCameraAndSign();
}

void Cell_FU::OnGuidanceStopped() {
    HideGuidanceElements();
    HideLanes();
    StatsRunning = 0;
    CloseRoadsidePanels();
    // Both flags are cleared before the refresh, so that UpdateCameraAndSign takes its no-warning
    // path: compass by its setting, sign hidden.
    CameraWarningActive = SignWarningActive = 0;
    UpdateCameraAndSign();
    ParkingOffered = ParkingAfterArrival = 0;
    if (ParkingTimer) KillTimer(ParkingTimer);
    ParkingTimer = 0;
    UpdateParkingButton();
    StationsAvailable = 0;
    UpdatePetrolButton();
    // OnRecalculated adds this value to the new remaining distance, so a leftover would lengthen
    // the total of the next route.
    TravelledDistance = 0;
    LaneInfoValid = 0;
    UpdateRemaining();
    UILib_Status& status = Status();
    if (status.AirBubbleFeature) SetVisibleOn(FU_FORM, 0x600000B, status.Block.AirBubbleDisplay != 0);
}

void Cell_FU::OnArrival() {
    PostEvent(0x20001, 0, 0);
    // An intermediate arrival, or a simulated one, skips the clean-up below but still gets the
    // zeroed field and the message.
    const bool final = Route().IsCourseState126();
    if (final && !Simulating) {
        LeaveGuideView();
        HideGuidanceElements();
        HideLanes();
        // Cleared before the layout and parking steps because they depend on it: after the arrival
        // UpdateParkingButton shows the offer only while RouteReady is 0.
        Status().RouteReady = 0;
        UpdateRoadNames();
        SetVisibleOn(FU_FUNC_FORM, 0x7000002, false);
        UpdateLayout();
        Route().ClearStartPoint();
        // Nothing lies ahead any more: no camera or sign warning stays up, whatever panel
        // is open over the map.
        CameraWarningActive = SignWarningActive = 0;
        UpdateCameraAndSign();
        // Closed directly as well, because UpdateCameraAndSign returns early when panel 16 is open
        // or the map is covered.
        CloseCameraPanel();
        if (ParkingOffered) {
            // The offer stays up for five minutes after the arrival.
            ParkingAfterArrival = 1;
            if (ParkingTimer) KillTimer(ParkingTimer);
            ParkingTimer = SetTimer(0x10023, 300000, 1, 2);
        }
    }
    if (MultiTextButton* b = Control(this, FU_FORM, kRemaining, &UIComponent::AsMultiTextButton)) {
        if (!SecondSkin()) {
            b->SetText1("0:00", 1);
        } else {
            b->SetText2("0 m", 1);
            b->SetText3("0:00", 1);
            b->SetVisible(0, 1);
        }
    }
    if (!Visible) return;
    uint8_t record[160] = {};
    Route().GetGuideRecord(record);
    // Guarantees an end for the name. It starts at byte 28 of 160, so at most 131 characters can
    // be read from it.
    record[sizeof record - 1] = 0;
    CloseAllMessages();
    CloseLayoutPanel();
    CloseVolumePanel();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseStationList();
    MessageParts parts(3);
    parts[0].textId = 6;
    parts[1].text = UIString(reinterpret_cast<const char*>(record + kArrivalNameAt));
    parts[2].textId = 7;
    ShowMessageParts(MSG_CHANNEL_NOTICE, parts, MSG_NO_TAG);
    if (TripStatsAllowed() && final && !Simulating) {
        if (ArrivalStatsTimer) KillTimer(ArrivalStatsTimer);
        ArrivalStatsTimer = SetTimer(0x10020, 1000, 1, 2);
    }
}

void Cell_FU::HandStripArea(uint32_t restored) {
    BirdViewPanel* strip = Control(this, FU_FORM, kStripPanel, &UIComponent::AsBirdViewPanel);
    if (!strip) return;
    // The margin is the low 16 bits of the strip's inset. It trims the left and bottom edges,
    // while StripInsetX and StripInsetY trim the right and top: with left 100, width 200, margin 4
    // and StripInsetX 10 the area runs from 104 to 290.
    const int32_t margin = static_cast<int32_t>(strip->GetInset() & 0xFFFF);
    const int32_t left = strip->GetLeft(), top = strip->GetTop();
    const int32_t condition = UILib_Common::MapCalcCondition(Status().GetCalcCondition());
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    Route().GetGuidanceData231(0, restored, u(condition), u(left + margin), u(top + StripInsetY),
                               u(left + strip->GetWidth() - StripInsetX), u(top + strip->GetHeight() - margin), u(top));
}

void Cell_FU::OnRecalculated() {
    if (Visible) {
        CloseAllMessages();
        CloseLayoutPanel();
        CloseVolumePanel();
        CloseZoomPanel();
        CloseAssistZoomPanel();
        CloseStationList();
        HideProgressStrip();
        CloseTripStats();
        const int32_t remaining = RemainingOfRoute();
        // The distance already driven counts as part of the new route. After 3000 travelled with
        // 9000 still ahead the total becomes 12000 and the share goes on from 25%.
        if (remaining >= 0) Status().RouteTotal = TravelledDistance + remaining;
        ShowMessage(MSG_CHANNEL_NOTICE, 5, MSG_NO_TAG);
    }
    Status().SetUserCalcFlag(0);
    UpdateRemaining();
    StartParkingSearch();
    UpdatePetrolButton();
    AutoRerouted = 0;
    PostEvent(0x20002, 0, 0);
    Route().SelectCourse(2);
    HandStripArea(0);
    if (Visible) UpdateLayout();
    // Repeated because SelectCourse may have changed what lies ahead, and because a covered map
    // skipped the first calculation.
    const int32_t remaining = RemainingOfRoute();
    if (remaining >= 0) Status().RouteTotal = TravelledDistance + remaining;
}

void Cell_FU::OnRestoreLegDone() {
    if (!Visible) return;
    int32_t p = RestoreLeg + 1;
    while (p <= 5 && !Route().IsRoutePointSet(p)) ++p;
    // The restore is over when the slot found is the fifth, when its calculation failed or when no
    // further slot is set. In that last case state stays 0, which leads to the failure message.
    bool over = true;
    uint32_t state = 0;
    if (p <= 5) {
        state = Route().GetCalcState(p);
        if (state != kRestoreFailed && p != 5) {
            RestoreLeg += 1;
            over = false;
        }
    }
    if (!over) return;
    if (state == kRestoreDone) {
        HandStripArea(1);
        UILib_Common::Instance().SpeakText(TextOf(15).c_str(), 1);
        CloseMessage(MSG_CHANNEL_LASTING, 0);
        Route().StartGuide(0);
        Status().RouteReady = 1;
        if (View().GetScaleLevel() > 8) View().SetScaleLevelAndMode(8);
        UpdateRemaining();
        StartParkingSearch();
        UpdatePetrolButton();
        ReadManeuvers();
        UpdateLayout();
        SetVisibleOn(FU_FORM, 0x600000B, false);
        const int32_t remaining = RemainingOfRoute();
        // A restored route starts its share at the present position, so the travelled part is not
        // added as it is after a recalculation.
        if (remaining >= 0) Status().RouteTotal = remaining;
    } else {
        CloseMessage(MSG_CHANNEL_LASTING, 0);
        ShowMessage(MSG_CHANNEL_NOTICE, FU_TEXT_RESTORE_FAILED, MSG_NO_TAG);   // no route came back
    }
    if (UILib_Common::Instance().GetGpsState() == 49) GoNormalMap();
}

void Cell_FU::OpenPlaceDetails(uint32_t control) {
    Status().NearbySearch = 0;
    // The detail shows the map's own point, not the current item a list or an editor left
    // for the detail pages.
    Status().ShowOnMap = 0;
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    UIListItem item;
    // The text the tapped field shows: the road names go to the panel's field while a panel
    // is open, and the status strip's field keeps an older one.
    const int32_t form = control == 0x7000004 ? FU_FUNC_FORM : control == 0x5000003 ? kSimForm : FU_FORM;
    if (Button* b = Control(this, form, control, &UIComponent::AsButton)) item.name = b->GetText();
    item.x = item.x2 = road.x;
    item.y = item.y2 = road.y;
    // The browse point is set before the new cell is pushed, so that it is in place when the
    // detail page opens.
    View().SetBrowsePoint(item);
    if (Simulating) SimPanelOpen = 0, HideForm(kSimForm, 1);
    PushCell(48);
}

// Returns 0 for what was dealt with here and 1 for unknown ids. For id 0x4a801, a tap, p1 is the
// control.
int Cell_FU::OnGuidanceEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == 0x4a801) {
        switch (p1) {
        case kRemaining:
            RemainShowsDistance = RemainShowsDistance ? 0 : 1;
            UpdateRemaining();
            return 0;
        case kRepeat: return Route().TouchSound(), 0;
        case kNextRoad:
            if (!Visible || !Guiding()) return 0;
            if (Simulating) {
                SimPanelOpen = 0;
                HideForm(kSimForm, 1);
                CloseFuncPanel();
            }
            return PushCell(57), 0;
        case kCurrentRoad:
        case 0x7000004:
        case 0x5000003: return OpenPlaceDetails(p1), 0;
        default: return 1;
        }
    }
    switch (id) {
    case 0x30102: {
        // The base class handles the event first; the refreshes follow, and its result is passed
        // back unchanged.
        const int r = Cell_ViewBase::OnEvent(id, p1, p2);
        UpdateRemaining();
        StartParkingSearch();
        UpdatePetrolButton();
        return r;
    }
    case 0x30104: return OnArrival(), 0;
    case 0x30106: return OnRecalculated(), 0;
    case 0x30108:
        // The first slot in use becomes the target: with slots 3 and 5 set, TargetPoint is 3. With
        // none set it keeps its value.
        for (int32_t slot = 1; slot <= 5; ++slot)
            if (Route().IsRoutePointSet(slot)) return TargetPoint = slot, 0;
        return 0;
    case 0x3010C:
    case 0x3010D:
        if (Visible) UpdateRoadNames(), UpdateNextRoad();
        return 0;
    case 0x30115:
        if (Visible) UpdateRemaining();
        StartParkingSearch();
        DecideParkingOffer();
        if (Visible) UpdatePetrolButton();
        return 0;
    case 0x30119:
        if (!Visible) return 0;
        if (Route().GetGuideState1() == 1) {
            HideNextTurn();
            HideSecondTurn();
            HideNextRoad();
            HideLanes();
        } else {
            UpdateLayout();
        }
        return 0;
    case 0x3011A: return UpdateLanes(), 0;
    case 0x30124: return OnRestoreLegDone(), 0;
    case 0x30143:
    case 0x30144:
    case 0x30145: return ReadManeuvers(), 0;
    default: return 1;
    }
}
