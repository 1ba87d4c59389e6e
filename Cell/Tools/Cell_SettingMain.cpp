/*
 * Runs a tabbed settings screen: a main form with the tabs stays up while one page form is swapped
 * for another. When shown, it copies the stored settings into fields and opens the system group. A
 * click is routed by the form number in the control's id to that page's handler, which typically
 * updates a field, calls a setter and redraws; 0 means the click was taken, 1 that it was not.
 * CurrentPage and PopupShown decide which forms may take clicks. Route type and conditions are
 * also kept as they were at showing, and Leave compares them to decide whether to rebuild the
 * route.
 */
#include "Cell/Tools/Cell_SettingMain.h"

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801, kPenDown = 0x42801;
// The top byte of a control id is the number of its form: 0x23 is 35, FORM, and 0x2c is 44,
// PAGE_VERSION. Find and OnClick depend on that. The five sub-tabs take consecutive ids,
// 0x23000002 to 0x23000006, so they are reached as kSubTab1 + i.
constexpr uint32_t kGoToMap = 0x23000000, kReturn = 0x23000001, kSubTab1 = 0x23000002;
constexpr uint32_t kAlwaysOff = 0x23000007, kSystemTab = 0x23000008, kNaviTab = 0x23000009;
constexpr uint32_t kVersionTab = 0x2300000a, kInitTab = 0x2300000b, kHeading = 0x2300000d;
constexpr uint32_t kLongPressArea = 0x2c00000f;

// The POI marks of the page, in the order of its check boxes.
constexpr uint32_t kPoiBits[Cell_SettingMain::POI_CATEGORIES] = {0x0001, 0x0002, 0x0800, 0x0400, 0x0040, 0x0100,
                                                                 0x0004, 0x0010, 0x0020, 0x0080, 0x0008, 0x1000};

// Block bytes the Parts name by their offset.
const UIStatusBlock& Block() { return UILib_Status::Instance().Block; }

}  // namespace

// ---- Controls ---------------------------------------------------------------------------

UIComponent* Cell_SettingMain::Find(uint32_t control) {
    // For 0x2b000003 the shift gives 0x2b, which is form 43, the POI page. The result can be null,
    // so the helpers below test it and silently do nothing for a missing control.
    Form* form = GetForm(static_cast<int32_t>(control >> 24));
    return form ? form->FindChild(control) : nullptr;
}

Button* Cell_SettingMain::ButtonAt(uint32_t control) {
    UIComponent* c = Find(control);
    return c ? c->AsButton() : nullptr;
}

void Cell_SettingMain::SetIcon(uint32_t control, int32_t icon) {
    Button* b = ButtonAt(control);
    // Setting the icon already there would only cost a redraw, so refreshes can call this freely
    // for a whole page.
    if (!b || b->GetIcon() == icon) return;
    b->SetIcon(icon, 0);
    b->Invalidate(1);
}

void Cell_SettingMain::OnOff(uint32_t onControl, uint32_t offControl, bool on) {
    // The pair is drawn from one flag, so exactly one of the two buttons is asked to look chosen.
    Radio(onControl, on);
    Radio(offControl, !on);
}

void Cell_SettingMain::Enable(uint32_t control, bool on) {
    if (UIComponent* c = Find(control)) c->SetPressable(on ? 1 : 0, 1);
}

void Cell_SettingMain::Show(uint32_t control, bool on) {
    if (UIComponent* c = Find(control)) c->SetVisible(on ? 1 : 0, 2);
}

void Cell_SettingMain::Highlight(uint32_t control, bool on) {
    if (UIComponent* c = Find(control)) c->SetSelected(on ? 1 : 0, 1);
}

void Cell_SettingMain::LabelText(uint32_t control, const UIString& text) {
    UIComponent* c = Find(control);
    if (c && c->AsLabel()) c->AsLabel()->SetText(text, 1);
}

void Cell_SettingMain::ButtonText(uint32_t control, const UIString& text) {
    if (Button* b = ButtonAt(control)) b->SetText(text, 1);
}

void Cell_SettingMain::TextOf(uint32_t control, int32_t textId) {
    UIString text;
    UIText::GetText(text, textId);
    UIComponent* c = Find(control);
    if (!c) return;
    // The same table of texts can hold labels and buttons, because the kind is found out here; a
    // control that is neither keeps its text.
    if (c->AsLabel()) c->AsLabel()->SetText(text, 1);
    else if (c->AsButton()) c->AsButton()->SetText(text, 1);
}

// ---- Lifecycle ----------------------------------------------------------------------------

int Cell_SettingMain::OnCreate(int32_t) {
    AttachForm(FORM);
    // Relies on the page and popup numbers running without a gap from 36 to 45. A page numbered
    // outside that range would not be attached here or detached in OnDestroy.
    for (int32_t f = PAGE_MAP_DISPLAY; f <= POPUP_FORM; ++f) AttachForm(f);
    return 0;
}

int Cell_SettingMain::OnDestroy(int32_t) {
    // Drops a pending request to reopen the Others page, so it does not outlive this screen.
    UILib_Status::Instance().SettingsState = 0;
    // 0 stands for no timer running, here and in OnEvent.
    if (LongPressTimer) KillTimer(LongPressTimer);
    LongPressTimer = 0;
    for (int32_t f = POPUP_FORM; f >= PAGE_MAP_DISPLAY; --f) DetachForm(f);
    DetachForm(FORM);
    return 0;
}

int Cell_SettingMain::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    SetTexts();
    RefreshClock();
    // The fields must be filled before OpenSystemGroup below, since the page it opens is drawn
    // from them. This also takes the new starting values for the route comparison in Leave.
    LoadValues();
    Enable(kAlwaysOff, false);
    for (uint32_t i = 0; i < 5; ++i) Highlight(kSubTab1 + i, i == 0);
    ShowForm(FORM, 301, 0);
    // No page is up yet; with an old number left here, OpenSubTab would first hide a page that is
    // not shown.
    CurrentPage = 0;
    OpenSystemGroup();
    return 0;
}

int Cell_SettingMain::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    // OpenSubTab never touches the popup, so it has to be taken down separately from the page.
    if (PopupShown) {
        HideForm(POPUP_FORM, 0);
        PopupShown = 0;
    }
    HideCurrentPage();
    HideForm(FORM, 0);
    return 0;
}

void Cell_SettingMain::SetTexts() {
    TextOf(kGoToMap, 48);
    TextOf(kReturn, 47);
    TextOf(kSystemTab, 583);
    TextOf(kNaviTab, 584);
    TextOf(kVersionTab, 585);
    TextOf(kInitTab, 586);
    TextOf(kHeading, 582);
    // These labels depend on SystemGroup, so a change of texts keeps the labels of the group that
    // is open.
    GroupTabTexts();
    // Map display.
    const uint32_t mapDisplay[][2] = {{0x24000007, 614}, {0x24000008, 617}, {0x24000009, 615}, {0x2400000a, 616},
                                      {0x24000001, 659}, {0x2400000b, 618}, {0x2400000c, 619}, {0x2400000d, 620},
                                      {0x2400000e, 621}, {0x24000004, 655}, {0x24000005, 49},  {0x24000006, 50},
                                      {0x2400000f, 656}, {0x24000010, 657}, {0x24000011, 658}};
    for (const auto& t : mapDisplay) TextOf(t[0], static_cast<int32_t>(t[1]));
    // POI.
    TextOf(0x2b000000, 593);
    // Twelve consecutive texts, 396 to 407, go to the boxes 0x2b000001 to 0x2b00000c.
    for (uint32_t i = 0; i < POI_CATEGORIES; ++i) TextOf(0x2b000001 + i, static_cast<int32_t>(396 + i));
    // Sound.
    TextOf(0x29000005, 673);
    TextOf(0x29000000, 675);
    TextOf(0x29000003, 676);
    // Others.
    const uint32_t others[][2] = {{0x28000005, 653}, {0x28000007, 49}, {0x28000008, 50}, {0x28000006, 654},
                                  {0x28000009, 667}, {0x2800000a, 49}, {0x2800000b, 50}, {0x28000000, 671},
                                  {0x28000002, 668}, {0x28000003, 669}, {0x28000004, 670}};
    for (const auto& t : others) TextOf(t[0], static_cast<int32_t>(t[1]));
    // Navigation map tips.
    TextOf(0x26000008, 622);
    // The ids run down while the texts run up: 0x26000007 gets 623 and 0x26000000 gets 630.
    // kMapTips lists the boxes in the same descending order.
    for (uint32_t i = 0; i < 8; ++i) TextOf(0x26000007 - i, static_cast<int32_t>(623 + i));
    // Tip settings.
    const uint32_t tips[][2] = {{0x25000013, 636}, {0x25000011, 637}, {0x25000012, 638}, {0x25000007, 639},
                                {0x25000008, 640}, {0x25000009, 49},  {0x2500000a, 50},  {0x25000014, 641},
                                {0x25000000, 642}, {0x25000001, 49},  {0x25000002, 50},  {0x25000003, 643}};
    for (const auto& t : tips) TextOf(t[0], static_cast<int32_t>(t[1]));
    // Route settings.
    const uint32_t route[][2] = {{0x27000000, 644}, {0x27000001, 645}, {0x27000002, 646}, {0x27000003, 647},
                                 {0x27000004, 648}, {0x27000005, 649}, {0x27000006, 650}, {0x27000007, 651},
                                 {0x27000008, 652}, {0x27000009, 49},  {0x2700000a, 50}};
    for (const auto& t : route) TextOf(t[0], static_cast<int32_t>(t[1]));
    // Restore-defaults popup.
    const uint32_t popup[][2] = {{0x2d660000, 577}, {0x2d000000, 578}, {0x2d000001, 579}, {0x2d000002, 580},
                                 {0x2d000003, 581}, {0x2d000004, 45},  {0x2d000005, 46}};
    for (const auto& t : popup) TextOf(t[0], static_cast<int32_t>(t[1]));
}

// ---- Values -------------------------------------------------------------------------------

void Cell_SettingMain::LoadValues() {
    UILib_View& view = UILib_View::Instance();
    UILib_Status& status = UILib_Status::Instance();
    DayNightMode = static_cast<uint32_t>(view.GetDayNightMode());
    MapStyle = static_cast<uint32_t>(view.GetColorScheme());
    ParkingTip = Block().ParkingPrompt;
    ParallelRoadChoice = status.GetSystemSetting318() ? 1 : 0;
    // The array counts from 0 but the road classes from 1, so SpeedLimits[0] holds class 1.
    for (int32_t k = 0; k < 3; ++k) SpeedLimits[k] = static_cast<uint32_t>(status.GetSpeedLimit(k + 1));
    SafetyMode = Block().DrivingLock;
    DynamicVoice = status.GetSystemSetting443() ? 1 : 0;
    Voice = static_cast<uint32_t>(status.GetSystemSetting18());
    QuickPanelHidden = Block().SettingByte34;
    WarningAccepted = Block().WarningAccepted;
    // Both fields start equal; only RouteType follows the user's choices, and RouteTypeAtShow
    // stays as the value to compare with.
    RouteType = RouteTypeAtShow = static_cast<uint32_t>(status.GetCalcCondition());
    CompassTip = Block().ShowCompass;
    JunctionView = status.GetGuideSetting211() ? 1 : 0;
    // Counts as on only when both display flags are set; OnMapDisplayClick therefore writes the
    // two together.
    Buildings3D = view.GetDisplayFlag(0x80) && view.GetDisplayFlag(0x40) ? 1 : 0;
    LargeText = view.GetDisplayFlag(0x200000) ? 1 : 0;
    JunctionAutoZoom = view.GetDisplayFlag(0x8000) ? 1 : 0;
    ManualCameraButton = Block().SettingByte38;
    BirdViewPanel = Block().SettingByte46;
    QuickBubble = Block().AirBubbleDisplay;
    // Without the feature the tip reads as off, whatever display setting is stored.
    DrivingStatistics = status.SteerStatsFeature && Block().SteerStatsDisplay ? 1 : 0;
    CameraTip = status.GetGuideSetting425() ? 1 : 0;
    RouteCondition = RouteConditionAtShow = static_cast<uint16_t>(status.GetRouteCondition());
    // The avoid flags are single bits of the condition word. A word of 0x81 gives highways and
    // time-restricted roads avoided, ferries not. StoreRouteCondition packs them again with the
    // same bits.
    AvoidHighways = RouteCondition & 0x80 ? 1 : 0;
    AvoidFerries = RouteCondition & 0x02 ? 1 : 0;
    AvoidTimeRestricted = RouteCondition & 0x01 ? 1 : 0;
    VehicleIconApplied = VehicleIconChosen = view.GetGlobalViewOption();
    TimeCalibration = Block().TimeCalibration;
    view.GetDayNightTimes(DayStart, NightStart);
    PoiMaskAtShow = view.GetPoiMarkMask();
    for (int32_t i = 0; i < POI_CATEGORIES; ++i) {
        PoiBits[i] = kPoiBits[i];
        // Box i stands for kPoiBits[i], not for bit i: a mask of 0x0801 checks the first and the
        // third box.
        PoiFlags[i] = (PoiMaskAtShow & PoiBits[i]) == PoiBits[i] ? 1 : 0;
    }
}

// ---- Groups, tabs and pages -----------------------------------------------------------------

void Cell_SettingMain::HideCurrentPage() {
    // CurrentPage is left as it is, so a caller must either show another page next or set it to 0;
    // otherwise the same form would be hidden a second time.
    if (CurrentPage) HideForm(static_cast<int32_t>(CurrentPage), 1);
}

void Cell_SettingMain::ShowPage(int32_t form, int32_t effect) {
    ShowForm(form, 303, effect);
    CurrentPage = static_cast<uint32_t>(form);
}

void Cell_SettingMain::OpenSystemGroup() {
    SystemGroup = 1;
    // Undoes the disabling done by OpenNavigationGroup, which has no pages for the last two
    // sub-tabs.
    Enable(kSubTab1 + 3, true);
    Enable(kSubTab1 + 4, true);
    Highlight(kSystemTab, true);
    Highlight(kNaviTab, false);
    Highlight(kVersionTab, false);
    GroupTabTexts();
    for (uint32_t i = 0; i < 5; ++i) Highlight(kSubTab1 + i, i == 0);
    UILib_Status& status = UILib_Status::Instance();
    // The page is chosen before it is shown: showing one page and then another flickers.
    const int32_t tab = status.SettingsState ? 5 : 1;
    status.SettingsState = 0;
    OpenSubTab(tab);
}

void Cell_SettingMain::OpenNavigationGroup() {
    HideCurrentPage();
    // The page is already hidden, and 0 keeps OpenSubTab from hiding it again.
    CurrentPage = 0;
    // Must come before GroupTabTexts and OpenSubTab, which both choose their table by it.
    SystemGroup = 0;
    Enable(kSubTab1 + 4, false);
    Highlight(kNaviTab, true);
    Highlight(kSystemTab, false);
    Highlight(kVersionTab, false);
    GroupTabTexts();
    Enable(kSubTab1 + 3, false);
    OpenSubTab(1);
}

void Cell_SettingMain::GroupTabTexts() {
    if (SystemGroup) {
        const int32_t labels[] = {587, 593, 594, 592, 591};
        for (uint32_t i = 0; i < 5; ++i) TextOf(kSubTab1 + i, labels[i]);
        return;
    }
    const int32_t labels[] = {588, 589, 590};
    for (uint32_t i = 0; i < 3; ++i) TextOf(kSubTab1 + i, labels[i]);
    // This group has three pages, so the labels left by the system group are blanked.
    ButtonText(kSubTab1 + 3, UIString());
    ButtonText(kSubTab1 + 4, UIString());
}

void Cell_SettingMain::OpenSubTab(int32_t n) {
    static const int32_t kSystemPages[] = {PAGE_MAP_DISPLAY, PAGE_POI, PAGE_VEHICLE, PAGE_SOUND, PAGE_OTHERS};
    static const int32_t kNaviPages[] = {PAGE_MAP_TIPS, PAGE_TIPS, PAGE_ROUTE, 0, 0};
    if (n < 1 || n > 5) return;
    // The tables are in sub-tab order: n = 3 opens the vehicle page in the system group and the
    // route page in the navigation group. A 0 marks a sub-tab without a page, and the return below
    // leaves the current page untouched.
    const int32_t form = SystemGroup ? kSystemPages[n - 1] : kNaviPages[n - 1];
    if (!form) return;
    for (int32_t i = 1; i <= 5; ++i) Highlight(kSubTab1 + static_cast<uint32_t>(i - 1), i == n);
    HideCurrentPage();
    ShowPage(form, 1);
    switch (form) {
    case PAGE_MAP_DISPLAY: RefreshMapDisplay(); break;
    case PAGE_POI: RefreshPoi(); break;
    case PAGE_VEHICLE: RefreshVehicleIcon(); break;
    case PAGE_SOUND: RefreshSound(); break;
    case PAGE_OTHERS: RefreshOthers(); break;
    case PAGE_MAP_TIPS: RefreshMapTips(); break;
    case PAGE_TIPS: RefreshTips(); break;
    case PAGE_ROUTE: RefreshRoute(); break;
    default: break;
    }
}

// ---- Events -------------------------------------------------------------------------------

int Cell_SettingMain::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    // A click that OnClick does not take falls through to the base class at the end.
    if (id == kClick && OnClick(param1) == 0) return 0;
    if (id == kPenDown && param1 == kLongPressArea && CurrentPage == PAGE_VERSION) {
        // A new press starts the time over, so an earlier press cannot bring the event early.
        if (LongPressTimer) KillTimer(LongPressTimer);
        LongPressTimer = SetTimer(LONG_PRESS_EVENT, LONG_PRESS_MS, 1, 2);
        return 0;
    }
    if (id == LONG_PRESS_EVENT) return OnLongPress();
    // The route calculation's result and its time-out belong to the route-calculation
    // screen pushed over this one; taking them here too would start guidance twice.
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}

int Cell_SettingMain::OnClick(uint32_t control) {
    switch (control) {
    case kSystemTab: return OpenSystemGroup(), 0;
    case kNaviTab: return OpenNavigationGroup(), 0;
    case kVersionTab: return OpenVersionPage(), 0;
    case kInitTab: return OpenRestorePopup(), 0;
    case kGoToMap: return Leave(false);
    case kReturn: return OnBack(kClick, control, 0);
    default: break;
    }
    // The range ends just before kAlwaysOff, 0x23000007. For 0x23000004 the sum gives sub-tab 3.
    if (control >= kSubTab1 && control < kSubTab1 + 5) return OpenSubTab(static_cast<int32_t>(control - kSubTab1 + 1)), 0;
    // A page's control only while the page is shown (the forms stay attached while hidden).
    const uint32_t form = control >> 24;
    if (form == POPUP_FORM) return PopupShown ? OnRestoreClick(control) : 1;
    // The page enum values are form numbers, so CurrentPage compares directly with the id's top
    // byte.
    if (form != CurrentPage) return 1;
    switch (form) {
    case PAGE_MAP_DISPLAY: return OnMapDisplayClick(control);
    case PAGE_POI: return OnPoiClick(control);
    case PAGE_VEHICLE: return OnVehicleIconClick(control);
    case PAGE_SOUND: return OnSoundClick(control);
    case PAGE_OTHERS: return OnOthersClick(control);
    case PAGE_MAP_TIPS: return OnMapTipsClick(control);
    case PAGE_TIPS: return OnTipsClick(control);
    case PAGE_ROUTE: return OnRouteClick(control);
    case PAGE_VERSION: return OnVersionClick(control);
    default: return 1;
    }
}

int Cell_SettingMain::OnBack(uint32_t, uint32_t, uint32_t) { return Leave(true); }

// Leaving: the route is calculated again when its type or avoid conditions changed and
// there is a route to calculate.
int Cell_SettingMain::Leave(bool byBack) {
    UILib_Route& route = UILib_Route::Instance();
    // Compares values, not touches: a choice put back to what it was counts as unchanged and costs
    // no new calculation.
    const bool changed = RouteCondition != RouteConditionAtShow || RouteType != RouteTypeAtShow;
    // Running guidance is enough to go on to a rebuild; without it, at least one route point is
    // needed.
    if (!changed || (!route.IsGuiding() && route.CountRoutePoints() == 0)) {
        if (byBack) BackCell();
        else JumpCell(2, -1);
        return 0;
    }
    // Decided while guidance still runs and before the commit, which then takes the vehicle's
    // place as the start: a route rebuilt under way starts where the car is, not where the trip began.
    RouteCalc_StartFrom(ROUTE_START_UNDER_WAY);
    route.LoadRoutePoints(1, nullptr);
    const uint16_t condition = RouteCondition;
    route.SetPointConditions(static_cast<int32_t>(RouteType), &condition);
    // The conditions must be set on the loaded points before this commit, and guidance is stopped
    // only afterwards.
    route.CommitRoutePoints(1, 1, 0);
    route.StopGuide();
    route.StopCalculate();
    LeftByBack = byBack ? 1 : 0;
    // 0 means the calculation was started; its screen is pushed over this one. On failure this
    // screen stays open.
    if (route.MultiRouteCalculate() == 0) {
        PushCell(53);
    } else {
        // Guidance is stopped by now: the driver must not be left thinking it runs.
        ShowMessage(MSG_CHANNEL_NOTICE, 106, MSG_NO_TAG);
        // The conditions are stored and the route rebuilt: leaving again just leaves.
        RouteTypeAtShow = RouteType;
        RouteConditionAtShow = RouteCondition;
    }
    return 0;
}
