/*
 * Turns the quick-menu bit mask into a list of buttons and runs the action behind the one that is
 * clicked. OnShow rebuilds the list while the shared QuickMenuDirty flag is up, and SetTexts lays
 * it out on the form. Most actions push another cell, some after storing a SearchMode in
 * UILib_Status. The detour instead starts a calculation and waits here: its timer handle is also
 * the mark by which OnEvent knows that a result or a timeout concerns this screen.
 */
#include "Cell/Navi/Cell_QuickMenu.h"

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_CateMenu.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_QuickMenu";
constexpr uint32_t kClick = 0x4a801, kCalcDone = 0x30102;
constexpr int32_t kMenuPageSize = 11;
constexpr int32_t kBlankIcon = 20;
constexpr int32_t kNoNearbyCategory = 92;

// Layout callback for buttons without an entry. The icon and the picture file are reset as well,
// because a button may have carried an entry before the mask changed.
void BlankQuickItem(Cell* screen, uint32_t controlId) {
    MenuForm::Blank(screen, controlId);
    if (Button* button = MenuForm::ButtonOf(screen, controlId)) {
        button->SetIcon(kBlankIcon, 1);
        button->SetImageFile(UIString(), 1);
    }
}

}  // namespace

int Cell_QuickMenu::OnCreate(int32_t) {
    MenuLibrary = UILib_SearchMgr::Instance().GetLibrary(MENU_LIBRARY);
    // BuildTable uses MenuLibrary without a null test, so creation has to fail here when there is
    // none.
    if (!MenuLibrary) {
        UICheckFailed(kSource, 58);
        return -1;
    }
    MenuLibrary->SetPager(0);
    MenuLibrary->SetPageSize(kMenuPageSize);
    AttachForm(FORM);
    // Raised so that the first visible OnShow builds the entries; they are not built here.
    UILib_Status::Instance().QuickMenuDirty = 1;
    return 0;
}

// Does nothing while NearbyCateState is 0, so a KeyboardReturn set for another purpose is kept.
void Cell_QuickMenu::EndNearbyCategory() {
    UILib_Status& status = UILib_Status::Instance();
    if (!status.NearbyCateState) return;
    UILib_Common::Instance().KeyboardReturn = kNoNearbyCategory;
    status.NearbyCateState = 0;
}

int Cell_QuickMenu::OnShow(int32_t) {
    // Runs before the visibility test, so the nearby state ends even when the rest of OnShow is
    // skipped.
    EndNearbyCategory();
    if (!IsVisible()) return 0;
    UILib_Status& status = UILib_Status::Instance();
    // The table is kept between shows. A changed mask takes effect here once the flag has been
    // raised again.
    if (status.QuickMenuDirty) {
        status.QuickMenuDirty = 0;
        BuildTable();
    }
    MenuForm::Show(this, FORM, !status.PickForRoutePlan);
    return 0;
}

int Cell_QuickMenu::OnHide(int32_t) {
    // Covered or left, the menu waits no more for its detour (the screen on top takes the answer).
    if (Timer) KillTimer(Timer);
    // With the handle at 0, OnEvent no longer treats a calculation result as the answer to a
    // detour of this screen.
    Timer = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_QuickMenu::OnDestroy(int32_t) {
    EndNearbyCategory();
    DetachForm();
    return 0;
}

// Walks the table in ascending bit order. A mask of 0x412 gives options, quick points (0x2), route
// back (0x10) and along road (0x400).
void Cell_QuickMenu::BuildTable() {
    typedef int (Cell_QuickMenu::*Action)();
    typedef int (Cell_QuickMenu::*LabelOp)(uint32_t);
    struct Entry {
        uint32_t bit;
        Action action;
        LabelOp label;
    };
    static const Entry kEntries[] = {
        {0x1, &Cell_QuickMenu::OpenMapCode, &Cell_QuickMenu::LabelMapCode},
        {0x2, &Cell_QuickMenu::OpenQuickPoints, &Cell_QuickMenu::LabelQuickPoints},
        {0x4, &Cell_QuickMenu::OpenOwnCameras, &Cell_QuickMenu::LabelOwnCameras},
        {0x8, &Cell_QuickMenu::OpenBlocked, &Cell_QuickMenu::LabelBlocked},
        {0x10, &Cell_QuickMenu::RouteBack, &Cell_QuickMenu::LabelRouteBack},
        {0x20, &Cell_QuickMenu::Detour, &Cell_QuickMenu::LabelDetour},
        {0x40, &Cell_QuickMenu::OpenDealers, &Cell_QuickMenu::LabelDealers},
        {0x80, &Cell_QuickMenu::SearchCrossing, &Cell_QuickMenu::LabelCrossing},
        {0x100, &Cell_QuickMenu::SearchViewPoint, &Cell_QuickMenu::LabelViewPoint},
        {0x200, &Cell_QuickMenu::SearchHotels, &Cell_QuickMenu::LabelHotels},
        {0x400, &Cell_QuickMenu::SearchAlongRoad, &Cell_QuickMenu::LabelAlongRoad},
    };
    ItemMask = UILib_Status::Instance().GetQuickMenuMask();
    // Add appends, so without this a rebuild would repeat the earlier entries.
    Menu.Clear();
    // Added whatever the mask says, so the menu has an entry even with a mask of 0.
    Menu.Add(&Cell_QuickMenu::OpenOptions, &Cell_QuickMenu::LabelOptions);
    for (const Entry& e : kEntries) {
        if (!(ItemMask & e.bit)) continue;
        if (e.bit == 0x400) {
            // The category picker that this entry opens reads the built-in menu.
            MenuLibrary->SetPageSize(kMenuPageSize);
            // The cast is unchecked and relies on MENU_LIBRARY naming a UILib_CateMenu. The
            // condition is set before ResetAndFill so that the fill works with it.
            static_cast<UILib_CateMenu*>(MenuLibrary)->SetCodeCondition(0, 0, 1u << 16);
            MenuLibrary->ResetAndFill();
        }
        Menu.Add(e.action, e.label);
    }
}

void Cell_QuickMenu::SetTexts() {
    MenuForm::SetFrameTexts(this, FORM, 141);
    Menu.LayOut(this, FORM, &BlankQuickItem);
}

// Shared by the plain entries. It clears the picture file because LabelDealers may have left one
// on the same button, and returns 0 so that callers can pass the result on.
int Cell_QuickMenu::Label(uint32_t controlId, uint32_t textId, int32_t icon, bool enabled) {
    MenuForm::Label(this, controlId, textId, icon, enabled);
    if (Button* button = MenuForm::ButtonOf(this, controlId)) button->SetImageFile(UIString(), 1);
    return 0;
}

int Cell_QuickMenu::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    int result = 0;
    // A click that Menu.OnClick does not take falls through to the base class.
    if (id == kClick && Menu.OnClick(this, FORM, id, param1, param2, &result)) return result;
    // Only a detour started here waits for the outcome on this screen.
    if (Timer && id == kCalcDone) return IsOwnCalcAnswer() ? OnDetourDone(false, id, param1, param2) : 0;
    // The timer has already fired here, so dropping the handle is enough when no calculation is
    // pending.
    if (Timer && id == CALC_TIMEOUT_EVENT) {
        if (IsOwnCalcPending()) return OnDetourDone(true, id, param1, param2);
        Timer = 0;   // run out, with nothing left to wait for
        return 0;
    }
    return CellNavi::OnEvent(id, param1, param2);
}

// Common end of a detour, by result or by timeout. The timer goes first, so the wait is over
// before the route handler runs.
int Cell_QuickMenu::OnDetourDone(bool timedOut, uint32_t id, uint32_t param1, uint32_t param2) {
    KillTimer(Timer);
    Timer = 0;
    if (timedOut) {
        OnRouteCalcTimeout(id, param1, param2);
    } else {
        OnRouteCalcDone(id, param1, param2);
    }
    return ReturnToMapWithNotice();
}

// The comma drops PushCell's result, so the action reports 0.
int Cell_QuickMenu::OpenOptions() { return PushCell(79), 0; }

int Cell_QuickMenu::OpenMapCode() {
    // Stored before the push so that the mode is in place when the next cell starts.
    UILib_Status::Instance().SearchMode = 17;
    return PushCell(24), 0;
}

int Cell_QuickMenu::OpenQuickPoints() { return PushCell(63), 0; }

int Cell_QuickMenu::OpenOwnCameras() {
    UILib_Status::Instance().SearchMode = 24;
    return PushCell(46), 0;
}

int Cell_QuickMenu::OpenBlocked() { return PushCell(45), 0; }

// From where the car is back to where the guidance began; a Cancel gives back the route
// guided until now.
int Cell_QuickMenu::RouteBack() {
    UIPointRec point = {};
    // The label enables this entry by UserData449, which is a separate query, so a failed read of
    // the point still has to be handled. The menu then stays open.
    if (UILib_Route::Instance().ReadUserData448Point(&point) != 1) {
        UICheckFailed(kSource, 327);
        return 0;
    }
    RouteCalc_RouteTo(this, point, ROUTE_START_VEHICLE);
    return 0;
}

int Cell_QuickMenu::Detour() {
    UILib_Route& route = UILib_Route::Instance();
    RouteCalc_StartFrom(ROUTE_START_VEHICLE);
    route.SetTravelSetting45(2000);
    // On a nonzero result nothing is running, so neither the message nor the timer may be set up.
    if (route.CircuityCalculate() != 0) return OnRouteCalcNotStarted();
    NoteOwnCalc();
    ShowMessage(MSG_CHANNEL_LASTING, 105, MSG_NO_TAG);
    // A second detour would otherwise overwrite the handle of a timer that is still running.
    if (Timer) KillTimer(Timer);
    Timer = SetTimer(CALC_TIMEOUT_EVENT, 120000, 1, 2);
    return 0;
}

int Cell_QuickMenu::OpenDealers() {
    UILib_Status::Instance().SearchMode = 16;
    return PushCell(37), 0;
}

int Cell_QuickMenu::SearchCrossing() {
    UILib_Status::Instance().SearchMode = 25;
    // The input mode picks the cell: mode 0 opens cell 12, mode 1 opens cell 13.
    return PushCell(12 + UILib_KeyBoard::Instance().GetInputMode()), 0;
}

int Cell_QuickMenu::SearchViewPoint() {
    UILib_Status::Instance().SearchMode = 18;
    if (VKL_Config_Get_Int("COMMON", "FUNC_SRCH_VIEWPOINT_BY_KEY", 0) == 1) {
        PushCell(12 + UILib_KeyBoard::Instance().GetInputMode());
    } else {
        PushCell(33);
    }
    return 0;
}

int Cell_QuickMenu::SearchHotels() { return PushCell(40), 0; }

// The state set here is taken back by EndNearbyCategory when this screen is shown again or
// destroyed; NearbySource keeps its 3.
int Cell_QuickMenu::SearchAlongRoad() {
    UILib_Common& common = UILib_Common::Instance();
    common.NearbySource = 3;
    common.KeyboardReturn = 29;
    UILib_Status::Instance().NearbyCateState = 1;
    return PushCell(80), 0;
}

int Cell_QuickMenu::LabelOptions(uint32_t c) { return Label(c, 151, 210); }
int Cell_QuickMenu::LabelMapCode(uint32_t c) { return Label(c, 143, 93); }
int Cell_QuickMenu::LabelQuickPoints(uint32_t c) { return Label(c, 144, 97); }
int Cell_QuickMenu::LabelOwnCameras(uint32_t c) { return Label(c, 142, 85); }
int Cell_QuickMenu::LabelBlocked(uint32_t c) { return Label(c, 148, 77); }
int Cell_QuickMenu::LabelRouteBack(uint32_t c) { return Label(c, 145, 76, UILib_Route::Instance().UserData449()); }
int Cell_QuickMenu::LabelCrossing(uint32_t c) { return Label(c, 147, 214); }
int Cell_QuickMenu::LabelViewPoint(uint32_t c) { return Label(c, 185, 209); }
int Cell_QuickMenu::LabelHotels(uint32_t c) { return Label(c, 149, 215); }

int Cell_QuickMenu::LabelDetour(uint32_t c) {
    UILib_Route& route = UILib_Route::Instance();
    // The route is asked for its details only while it guides, as && stops at the first false
    // condition.
    const bool enabled = route.IsGuiding() && route.CountRoutePoints() >= 1 && route.GetDestCalcStatus() == 2 &&
                         route.GetCourseData92() != 0;
    return Label(c, 146, 83, enabled);
}

int Cell_QuickMenu::LabelAlongRoad(uint32_t c) {
    UILib_Route& route = UILib_Route::Instance();
    return Label(c, 150, 241, route.IsGuiding() && route.GetCourseData92() != 0);
}

// Does not go through Label, because the text joins the dealer's name with text 153 and the button
// needs a picture file, which Label would clear. The icon already on the button is passed back
// unchanged.
int Cell_QuickMenu::LabelDealers(uint32_t c) {
    Button* button = MenuForm::ButtonOf(this, c);
    if (!button) return 0;
    UILib_Common& common = UILib_Common::Instance();
    UIString dealer;
    const UIString text = common.GetDealerName() + UIText::GetText(dealer, 153);
    MenuForm::SetLabel(button, text, button->GetIcon(), common.DealerMenuCount > 0);
    button->SetImageFile(MenuForm::SkinPicture("Icn_Dealer.bmp"), 1);
    return 0;
}
