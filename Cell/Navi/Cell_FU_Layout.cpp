// The main map's layouts (single, double, bird and cross map, the expressway's
// own single map), the guidance sub-view, the layout panel and what a touch on
// the map opens.
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"

namespace {

// Chooses the map view and the guidance controls around it from LayoutMode, the route state,
// OnHighway and GuideViewMode. The actions below change one of these and then run UpdateLayout,
// which settles the cases without a route or with the guidance view open and leaves the rest to
// UpdateLayoutGuiding. GuideStarted and SavedLayoutMode together decide whether an expressway may
// replace the chosen layout and what returns afterwards. The layout panel takes the boards off the
// screen while open and puts them back on closing, so a new layout is worked out only after it has
// closed.
constexpr uint32_t kLayoutTimer = 0x1001C;
// The top byte of a control id is its form number: form 76 is 0x4C, so its first control is
// 0x4C000000, and form 77 starts at 0x4D000000.
constexpr int32_t kLayoutForm = 76, kLayoutForm2 = 77, kHighwayBoard = 8, kCrossList = 9, kBrowseForm = 15;
constexpr uint32_t kLayoutButton = 0x600001E, kBirdMap = 0x600000D, kSubView = 0x600001A, kRemaining = 0x6000014;
constexpr uint32_t kNextRoad = 0x6000015, kNextTurn = 0x6000016, kSecondTurn = 0x6000017, kShare = 0x6000003,
                   kLanes = 0x6000023;
const char kSource[] = "..\\Cell\\Cell_FU.cpp";

UILib_Status& Status() { return UILib_Status::Instance(); }
UILib_View& View() { return UILib_View::Instance(); }
UILib_Route& Route() { return UILib_Route::Instance(); }

}  // namespace

// ---- The layout decision --------------------------------------------------------------

void Cell_FU::UpdateLayout() {
    // Only the screen work is skipped while the map is hidden; callers have already stored their
    // state fields.
    if (!Visible) return;
    // The zoom panel follows the view mode chosen below.
    struct ZoomPlaced {
        // The destructor places the zoom panel on each return below, so the early exits need no
        // call of their own and the new view mode is already set by then.
        Cell_FU* self;
        ~ZoomPlaced() {
            if (IsPanelShown(16)) self->PlaceZoomPanel();
        }
    } zoomPlaced{this};
    const bool guiding = Guiding();
    if (Button* b = ButtonAt(FU_FORM, kLayoutButton)) b->SetPressable(GuideViewMode ? 0 : 1, 1);
    if (Button* b = ButtonAt(FU_FORM, kBirdMap)) b->SetPressable(SecondStyle() && !GuideViewMode ? 1 : 0, 1);
    SetVisibleOn(FU_FORM, 0x6000024, guiding);
    const bool panelOpen = SecondStyle() ? FuncPanelOpen != 0 : (FuncPanelOpen || SimPanelOpen);
    // Without a route the setting alone decides; with one, an open panel also hides the control.
    // The second style counts just the function panel as open.
    SetVisibleOn(FU_FORM, 0x6000019, Status().Block.SettingByte38 && (!guiding || !panelOpen));
    auto layoutIcon = [&](int32_t icon) {
        if (Button* b = ButtonAt(FU_FORM, kLayoutButton)) b->SetIcon(icon, 1);
    };
    auto hideGuidance = [&] {
        for (uint32_t id : {kNextRoad, kNextTurn, kSecondTurn}) SetVisibleOn(FU_FORM, id, false);
        HideFormIfShown(kCrossList);
        HideFormIfShown(kHighwayBoard);
        SetVisibleOn(FU_FORM, kShare, false);
    };
    if (!guiding) {
        View().ChangeViewMode(LayoutMode == 1 ? 2 : 1);
        hideGuidance();
        layoutIcon(LayoutMode == 1 ? 145 : 144);
        // Layouts 2 and 3 need a route. View mode 1 was already selected above for them, so the
        // stored layout is brought into line with it.
        if (LayoutMode != 0 && LayoutMode != 1) {
            LayoutMode = 0;
            Status().SetMapLayoutMode(0);
        }
        return;
    }
    if (GuideViewMode) {
        // LayoutMode stays untouched here, which lets LeaveGuideView bring the previous layout
        // back with a plain UpdateLayout.
        View().ChangeViewMode(5);
        hideGuidance();
        if (SecondStyle()) SetVisibleOn(FU_FORM, kRemaining, false);
        return;
    }
    UpdateLayoutGuiding();
}

// Expects a route and a closed guidance view, as UpdateLayout has checked. Layouts 2 and 3 and a
// filled expressway board return early with their own set of controls; layout 1 and the plain
// single map share the ending, which shows both turn fields and the road.
void Cell_FU::UpdateLayoutGuiding() {
    UILib_Status& status = Status();
    auto layoutIcon = [&](int32_t icon) {
        if (Button* b = ButtonAt(FU_FORM, kLayoutButton)) b->SetIcon(icon, 1);
    };
    // The crossing list lies over the lanes: they come back when it goes.
    auto hideCrossList = [&] {
        // Without this test each update would bring the lanes back even though no list had covered
        // them.
        if (!FormIsShown(kCrossList)) return;
        HideFormIfShown(kCrossList);
        ShowLanes();
    };
    // The remaining field moves to its place for the expressway.
    auto raiseRemaining = [&] {
        if (UIComponent* c = ControlAt(FU_FORM, kRemaining)) c->SetRelTop(RemainingTopOf(18));
    };
    // GuideStarted at 1 lets the expressway impose the single map; ChooseLayout clears it. On an
    // expressway with LayoutMode 3, a 1 leads to the single map and a 0 keeps the cross map.
    const bool autoLayout = status.GuideStarted && OnHighway;
    if (!autoLayout && LayoutMode != 0) {
        switch (LayoutMode) {
        case 1:
            View().ChangeViewMode(2);
            View().SetDisplayFlag(0x4000000, 0);
            hideCrossList();
            HideFormIfShown(kHighwayBoard);
            layoutIcon(145);
            break;
        case 2: {
            // Zeroed first, so the inset gets defined corners even if the route call fills nothing
            // in.
            EDBS_Rect detail = {};
            Route().GetRouteDetailAll(&detail);
            View().SetInsetRect(detail.minX, detail.minY, detail.maxX, detail.maxY);
            View().ChangeViewMode(3);
            View().SetDisplayFlag2(0x4000000, 0, 1);
            SetVisibleOn(FU_FORM, kSecondTurn, false);
            hideCrossList();
            HideFormIfShown(kHighwayBoard);
            if (SecondStyle()) {
                SetVisibleOn(FU_FORM, kRemaining, true);
                if (OnHighway) raiseRemaining();
            }
            layoutIcon(145);
            for (uint32_t id : {kNextTurn, kNextRoad}) SetVisibleOn(FU_FORM, id, true);
            UpdateProgress();   // the share driven, once it has a figure
            return;
        }
        case 3:
            View().ChangeViewMode(4);
            for (uint32_t id : {kNextTurn, kSecondTurn, kNextRoad, kShare}) SetVisibleOn(FU_FORM, id, false);
            HideFormIfShown(kHighwayBoard);
            ShowCrossList();
            layoutIcon(145);
            return;
        default:
            return;
        }
    } else {
        // Reached with a non-zero mode only under the automatic layout. Mode 3 is saved and
        // replaced by 0, so later updates on the same expressway skip this block and can't
        // overwrite the saved 3 with 0.
        if (LayoutMode != 0) {
            SavedLayoutMode = LayoutMode;
            LayoutMode = 0;
            status.SetMapLayoutMode(0);
        }
        View().ChangeViewMode(1);
        layoutIcon(144);
        if (!OnHighway) {
            hideCrossList();
            HideFormIfShown(kHighwayBoard);
        } else {
            GuideListEntry facilities[5];
            std::memset(facilities, 0, sizeof facilities);
            uint32_t count = 5;
            // A non-zero result counts as an empty list, which leads to the ordinary turn fields
            // instead of the board.
            if (Route().GetGuideItemList(5, facilities, &count) != 0) count = 0;
            // Copied only when something was read, so an empty or failed read leaves the previous
            // facilities in place. Entries the call didn't write arrive as zeros.
            if (count) std::memcpy(Facilities, facilities, sizeof Facilities);
            if (count) {
                SetVisibleOn(FU_FORM, kSecondTurn, false);
                hideCrossList();
                CloseLayoutPanel();
                CloseVolumePanel();
                if (IsPanelShown(51)) CloseAssistZoomPanel();
                SetVisibleOn(FU_FORM, kNextTurn, true);
                SetVisibleOn(FU_FORM, kNextRoad, true);
                if (SecondStyle()) {
                    raiseRemaining();
                    SetVisibleOn(FU_FORM, kRemaining, true);
                }
                ShowHighwayBoard();
                SetVisibleOn(FU_FORM, kShare, false);
                return;
            }
            hideCrossList();
            HideFormIfShown(kHighwayBoard);
            if (IsPanelShown(51)) CloseAssistZoomPanel();
        }
    }
    for (uint32_t id : {kNextTurn, kSecondTurn, kNextRoad}) SetVisibleOn(FU_FORM, id, true);
    SetVisibleOn(FU_FORM, kShare, false);
}

// A negative layer means the form isn't on screen.
bool Cell_FU::FormIsShown(int32_t form) { return FormManager::GetInstance().GetShownLayer(form) >= 0; }

// The test keeps UncoverMapButtons from running for a form that isn't covering anything.
void Cell_FU::HideFormIfShown(int32_t form) {
    if (!FormIsShown(form)) return;
    HideForm(form, 1);
    UncoverMapButtons(form);
}

// ---- Layout panel and bird map --------------------------------------------------------

void Cell_FU::OpenLayoutPanel() {
    if (GuideViewMode) return;
    HideSideButtons();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseFuncPanel();
    CloseSimPanel();   // else it stays without its timer under the panel
    CloseVolumePanel();
    UpdateCameraAndSign();
    ShowRoadBlock();
    const bool guiding = Guiding();
    const bool four = Status().AssistMapOn != 0;
    const int32_t form = four ? kLayoutForm : kLayoutForm2;
    // Builds the id of the form's first button: 76 << 24 is 0x4C000000, and adding i = 2 gives
    // 0x4C000002.
    const uint32_t first = static_cast<uint32_t>(form) << 24;
    static const int32_t kFourTexts[] = {65, 66, 67, 68};
    // The two-entry panel carries the first and last text of the four, matching ChooseLayout,
    // where its second entry means layout 3.
    static const int32_t kTwoTexts[] = {65, 68};
    const int32_t* texts = four ? kFourTexts : kTwoTexts;
    UIString text;
    for (uint32_t i = 0; i < (four ? 4u : 2u); ++i) {
        Button* b = ButtonAt(form, first + i);
        if (!b) continue;
        b->SetText(UIText::GetText(text, texts[i]), 1);
        b->SetSelected(0, 1);
        // Bird and cross map need a route.
        const bool always = four ? i < 2 : i == 0;
        b->SetPressable(always || guiding ? 1 : 0, 1);
    }
    // An open panel only has its buttons refreshed. Going on would record the boards again while
    // they are hidden and lose the note of what to restore.
    if (LayoutPanelOpen) return;
    // The panel lies over the boards at the right: they give way while it is open.
    BoardsUnderLayoutPanel = (FormIsShown(kHighwayBoard) ? 1 : 0) | (FormIsShown(kCrossList) ? 2 : 0);
    // Hiding must follow the recording above, which asks what is on screen: bit 1 is the highway
    // board, bit 2 the crossing list.
    HideFormIfShown(kHighwayBoard);
    HideFormIfShown(kCrossList);
    ShowForm(form, 303, 1);
    CoverMapButtons(form);
    LayoutPanelOpen = 1;
    if (LayoutTimer) KillTimer(LayoutTimer);
    LayoutTimer = SetTimer(kLayoutTimer, 6000, 1, 2);
    if (!LayoutTimer) UICheckFailed(kSource, 2630);
}

void Cell_FU::CloseLayoutPanel() {
    if (!LayoutPanelOpen) return;
    // The form shown isn't stored but found from AssistMapOn again, so that setting has to stay
    // the same from opening to closing.
    const int32_t form = Status().AssistMapOn ? kLayoutForm : kLayoutForm2;
    HideForm(form, 1);
    UncoverMapButtons(form);
    LayoutPanelOpen = 0;
    if (LayoutTimer) KillTimer(LayoutTimer);
    LayoutTimer = 0;
    // Taken and cleared before the boards return, so one opening restores them once.
    const uint8_t boards = BoardsUnderLayoutPanel;
    BoardsUnderLayoutPanel = 0;
    if (boards & 1) ShowHighwayBoard();
    if (boards & 2) ShowCrossList();
}

void Cell_FU::ChooseLayout(int32_t form, int32_t entry) {
    // Closing may bring the old boards back; UpdateLayout further down then removes those that
    // don't suit the new layout.
    CloseLayoutPanel();
    UILib_Status& status = Status();
    if (status.GuideStarted && OnHighway) {
        // The driver's choice wins for this expressway.
        status.GuideStarted = 0;
        // Leaving the expressway only sets GuideStarted back to 1 in this case. An old saved mode
        // would survive that and replace the driver's layout on leaving the next expressway.
        SavedLayoutMode = 0;
    }
    // The four-entry form gives the layout directly; on the two-entry form 0 stays 0 and 1 becomes
    // 3.
    LayoutMode = form == kLayoutForm ? entry : entry == 0 ? 0 : 3;
    status.SetMapLayoutMode(LayoutMode);
    UpdateLayout();
    ShowProgressStrip();
}

void Cell_FU::ToggleBirdMap() {
    HideSideButtons();
    CloseZoomPanel();
    CloseAssistZoomPanel();
    CloseFuncPanel();
    CloseSimPanel();
    UpdateCameraAndSign();
    ShowRoadBlock();
    BirdMapToggle = BirdMapToggle ? 0 : 1;
    UILib_Status& status = Status();
    if (status.GuideStarted && OnHighway) {
        status.GuideStarted = 0;
        SavedLayoutMode = 0;
    }
    // The toggle flips even without AssistMapOn, but the layout then stays 0.
    LayoutMode = status.AssistMapOn && BirdMapToggle ? 2 : 0;
    // The bird map's inset takes the route strip's place.
    if (LayoutMode == 0) {
        ShowProgressStrip();
    } else {
        HideProgressStrip();
    }
    status.SetMapLayoutMode(LayoutMode);
    UpdateLayout();
}

void Cell_FU::OnExpressway(bool entered) {
    UILib_Status& status = Status();
    OnHighway = entered ? 1 : 0;
    status.FuPanelFlag = OnHighway;
    if (!entered) {
        // With GuideStarted at 0 the driver's own choice stays and only the permission returns.
        // Otherwise the saved mode comes back: layout 3 on entering becomes 0, and 3 again here.
        if (!status.GuideStarted) {
            status.GuideStarted = 1;   // the automatic layout is allowed again
        } else if (SavedLayoutMode) {
            LayoutMode = SavedLayoutMode;
            SavedLayoutMode = 0;
            status.SetMapLayoutMode(LayoutMode);
        }
    }
    UpdateLayout();
}

// ---- Guidance sub-view ----------------------------------------------------------------

void Cell_FU::EnterGuideView() {
    CloseLayoutPanel();
    CloseAssistZoomPanel();
    if (GuideViewMode) return;
    // Set before UpdateLayout, which reads it to choose view mode 5; the sub-view opens only after
    // that.
    GuideViewMode = 1;
    Status().FuFlag = 1;
    UpdateLayout();
    View().ShowGuideSubView();
}

void Cell_FU::LeaveGuideView() {
    if (!GuideViewMode) return;
    GuideViewMode = 0;
    Status().FuFlag = 0;
    View().HideGuideSubView();
    // While the map is hidden only the flags and the sub-view change, since UpdateLayout would
    // return at once.
    if (Visible) {
        UpdateLayout();
        ReadManeuvers();
    }
}

// ---- The normal map and a touch on it -------------------------------------------------

void Cell_FU::GoNormalMap() {
    // Indexed by view mode: 4, the cross map, gives entry 5, and 5, the guidance view, gives 6.
    // The range test below keeps mode 0 and its -1 out.
    static const int32_t kEntryOfMode[] = {-1, 0, 1, 3, 5, 6};
    const int32_t mode = View().GetViewMode();
    if (mode >= 1 && mode <= 5) View().SetCurrentView(kEntryOfMode[mode]);
    SetVisibleOn(FU_FORM, kLanes, false);
    HideRoadBlock();
    CloseAssistZoomPanel();
    ShowSideButtons();
    ShowZoomPanel(1);
    if (Simulating) {
        OpenSimPanel();
    } else {
        OpenFuncPanel();
    }
}

int Cell_FU::OnMapTouch(uint32_t p2) {
    const int32_t x = static_cast<int32_t>(p2 & 0xFFFF);
    // The sub-view lies left of SplitX in the second style and right of it otherwise; SplitX
    // itself belongs to the sub-view in both.
    const bool subViewSide = SecondStyle() ? x <= SplitX : x >= SplitX;
    int32_t entry = -1;
    switch (LayoutMode) {
    case 0: entry = GuideViewMode && subViewSide ? -1 : 0; break;
    // With SplitX at 400, x = 399 gives entry 1 and x = 400 entry 2. The right half is ignored
    // while the guidance view or the highway board is there.
    case 1:
        if (x < SplitX) {
            entry = 1;
        } else if (!GuideViewMode && !FormIsShown(kHighwayBoard)) {
            entry = 2;
        }
        break;
    case 2: entry = Guiding() && subViewSide ? -1 : 0; break;
    case 3: entry = 5; break;
    default: break;
    }
    if (entry < 0) return 0;
    const bool assist = entry == 2;
    View().SetCurrentView(GuideViewMode ? 6 : entry);
    // The first touch opens panel 16, or 51 for the right-hand map, so finding it shown marks the
    // second touch. A simulation never goes on to browsing.
    if (!Simulating && IsPanelShown(assist ? 51 : 16)) {
        // A second touch on the opened map goes on to browsing it around the vehicle.
        SetVisibleOn(kBrowseForm, 0xF000001, Status().Block.SettingByte38 != 0);
        if (SecondStyle()) SetVisibleOn(FU_FORM, kBirdMap, Status().Block.SettingByte45 != 0);
        CloseZoomPanel();
        CurrentRoadInfo road = {};
        Route().GetCurrentRoadInfo(&road);
        const VKL_MapPos at = {road.x, road.y};
        UIListItem item;
        item.name = View().DescribePoint(&at, 0, 1);
        item.x = item.x2 = road.x;
        item.y = item.y2 = road.y;
        View().SetBrowsePoint(item);
        View().SetBrowseMode(0);
        // Hands the touched map's display mode and scale to the browsing view before the cell is
        // pushed, so both start alike.
        const int32_t current = View().GetCurrentEntry();
        View().SetAuxViewState(View().GetDisplayModeOf(current), View().GetScaleLevelOf(current));
        return PushCell(3), 0;
    }
    SetVisibleOn(FU_FORM, kLanes, false);
    HideRoadBlock();
    CloseLayoutPanel();
    CloseVolumePanel();
    CloseFuncPanel();
    ShowSideButtons();
    if (assist) {
        SetVisibleOn(FU_FORM, kSecondTurn, false);
        CloseZoomPanel();
        ShowAssistZoomPanel(1);
    } else {
        CloseAssistZoomPanel();
        ShowZoomPanel(1);
    }
    if (Simulating) {
        OpenSimPanel();
    } else {
        OpenFuncPanel();
    }
    return 0;
}

// ---- Clicks and timers of the map controls --------------------------------------------

int Cell_FU::OnMapControlClick(uint32_t control, uint32_t p2) {
    switch (control) {
    case 0x600000B: return ToggleBubbleStrip(), 0;
    case 0x600001B: return OpenVolumePanel(), 0;
    case kLayoutButton: return OpenLayoutPanel(), 0;
    case kBirdMap: return SecondStyle() ? (ToggleBirdMap(), 0) : 0;
    case kSubView: {
        UIComponent* b = ControlAt(FU_FORM, kSubView);
        // A click that arrives for a hidden button must not switch the view.
        if (!b || !b->IsVisible()) return 0;
        UIString text;
        if (GuideViewMode) {
            LeaveGuideView();
            UIText::GetText(text, 91);
        } else {
            EnterGuideView();
            UIText::GetText(text, 90);
        }
        if (Button* button = b->AsButton()) button->SetText(text, 1);
        return 0;
    }
    case 0x2F000003: ResetVolumeTimer(); return VolumeSliderClick(p2), 0;
    case 0x2F000006: ResetVolumeTimer(); return VolumeStep(-10), 0;
    case 0x2F000008: ResetVolumeTimer(); return VolumeStep(10), 0;
    case 0x2F000007: ResetVolumeTimer(); return ToggleMute(), 0;
    case 0x2F00000B:
    case 0x2F00000C:
    // The three ids are consecutive, so the difference is the level: 0x2F00000D gives 2. The other
    // form does the same from 0x30000001.
    case 0x2F00000D: ResetVolumeTimer(); return SetDetailLevel(static_cast<int32_t>(control - 0x2F00000B)), 0;
    case 0x30000001:
    case 0x30000002:
    case 0x30000003: ResetVolumeTimer(); return SetDetailLevel(static_cast<int32_t>(control - 0x30000001)), 0;
    case 0x2F000000:
    case 0x2F00000F:
    case 0x30000005: return CloseVolumePanel(), 0;
    case 0x4C000000:
    case 0x4C000001:
    case 0x4C000002:
    case 0x4C000003: return ChooseLayout(kLayoutForm, static_cast<int32_t>(control - 0x4C000000)), 0;
    case 0x4D000000:
    case 0x4D000001: return ChooseLayout(kLayoutForm2, static_cast<int32_t>(control - 0x4D000000)), 0;
    case 0x4C000009:
    case 0x4D000005: return CloseLayoutPanel(), 0;
    // 1 tells the caller that the control isn't handled here; the handled ones return 0.
    default: return 1;
    }
}

int Cell_FU::OnMapControlTimer(uint32_t id) {
    switch (id) {
    case 0x1000F:
        VolumeTimer = 0;
        CloseVolumePanel();
        return 0;
    case kLayoutTimer:
        // Cleared first because the timer has already fired; CloseLayoutPanel then finds 0 and
        // doesn't kill it.
        LayoutTimer = 0;
        CloseLayoutPanel();
        return 0;
    case 0x10028:
        BubbleTimer = 0;
        // The call is a toggle, so without this test a late timer would switch the strip the wrong
        // way.
        if (FuButtonsShown) ToggleBubbleStrip();
        return 0;
    default: return 1;
    }
}
