/*
 * Runs a preset demonstration drive from one click to a simulated trip on the main map. A route
 * button leads to StartRoute, which replaces the current course with two fixed points and starts a
 * calculation. The calculation's end arrives later as an event, and OnCalcDone then starts
 * guidance and the simulator and jumps to the map screen. Timer links the two halves: it is
 * non-zero only while an answer is awaited.
 */
#include "Cell/Navi/Cell_3DNavi.h"

#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Cell/Navi/Demo3DData.h"
#include "Cell/Navi/MenuForm.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/ResourceManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_3DNavi";
constexpr uint32_t kClick = 0x4a801, kCalcDone = 0x30102;
constexpr uint32_t kFirstRoute = 0x65000003;
constexpr int32_t kMainMapForm = 6;
constexpr uint32_t kGuidanceStrip = 0x06000026;
constexpr int32_t kPanelRecord = 28;

// Resets the whole record first, so fields not set here keep no old values. One name fills both
// name fields, and one position serves as both the point and its road position.
void FillPoint(UIPointRec* point, const char* name, int32_t x, int32_t y, int32_t flags) {
    *point = UIPointRec();
    VKL_Fenrik_StrCopy(point->name, name, sizeof point->name);
    VKL_Fenrik_StrCopy(point->name2, name, sizeof point->name2);
    point->x = point->roadX = x;
    point->y = point->roadY = y;
    point->flags = flags;
}

}  // namespace

int Cell_3DNavi::OnCreate(int32_t) {
    AttachForm(FORM);
    const Demo3DRoute* routes = Demo3DRoutes();
    // Button ids run on from kFirstRoute in table order; OnEvent turns a click back into a table
    // index the same way, so the two must stay in step.
    for (int32_t i = 0; i < DEMO3D_ROUTES; ++i)
        MenuForm::SetLabel(MenuForm::ButtonOf(this, kFirstRoute + static_cast<uint32_t>(i)), UIString(routes[i].city), 74,
                           true);
    for (uint32_t index : {9u, 10u})
        if (Button* b = MenuForm::ButtonOf(this, MenuForm::ControlId(FORM, index))) b->SetPressable(0, 1);
    return 0;
}

int Cell_3DNavi::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    SetTexts();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_3DNavi::OnHide(int32_t) {
    HideForm(FORM, 0);
    return 0;
}

int Cell_3DNavi::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_3DNavi::SetTexts() { MenuForm::SetFrameTexts(this, FORM, 139); }

int Cell_3DNavi::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        // The range test keeps the index inside the route table: control 0x65000005 gives index 2.
        if (param1 >= kFirstRoute && param1 < kFirstRoute + DEMO3D_ROUTES) return StartRoute(static_cast<int32_t>(param1 - kFirstRoute));
        if (param1 == MenuForm::ControlId(FORM, MENU_RETURN)) return OnBack(id, param1, param2);
        if (param1 == MenuForm::ControlId(FORM, MENU_GOTOMAP)) return ReturnToMap();
    }
    // An answer that arrives while no timer runs, or that belongs to another calculation, is
    // swallowed here and does not reach the base class.
    if (id == kCalcDone) return Timer && IsOwnCalcAnswer() ? OnCalcDone() : 0;
    return CellNavi::OnEvent(id, param1, param2);
}

int Cell_3DNavi::StartRoute(int32_t i) {
    const Demo3DRoute& r = Demo3DRoutes()[i];
    UIPointRec start, destination;
    FillPoint(&start, kDemo3DStartName, r.startX, r.startY, 0);
    FillPoint(&destination, r.destination, r.destX, r.destY, 2);
    UILib_Route& route = UILib_Route::Instance();
    // Old guidance and the old course go before the new points are loaded. Slot 0 takes the start
    // and slot 5 the destination.
    route.StopGuide();
    RouteCalc_StartFrom(ROUTE_START_DEMO);
    route.ClearCourse();
    route.LoadRoutePoints(1, nullptr);
    route.FillRoutePoint(0, &start, 0);
    route.FillRoutePoint(5, &destination, 0);
    route.CommitRoutePoints(0, 0, 0);
    // A non-zero result means that no answer will come, so this leaves before the waiting message
    // and the timer are set up.
    if (route.RegularCalculate() != 0) return OnRouteCalcNotStarted();
    NoteOwnCalc();
    ShowMessage(MSG_CHANNEL_LASTING, 105, MSG_NO_TAG);
    if (Timer) KillTimer(Timer);
    Timer = SetTimer(CALC_TIMEOUT_EVENT, 120000, 1, 2);
    // The inherited member holds the same handle, so OnCalcDone has to clear both together.
    calcTimeoutTimer_ = Timer;
    return 0;
}

int Cell_3DNavi::HandGuidanceArea() {
    Form* map = GetForm(kMainMapForm);
    UIComponent* strip = map ? map->FindChild(kGuidanceStrip) : nullptr;
    ParamResource* record = ResourceManager::GetInstance().GetParamRecord(kPanelRecord);
    if (!record) {
        UICheckFailed(kSource, 170);
        return -1;
    }
    if (!record->GetRecord() || !strip) {
        UICheckFailed(kSource, 171);
        return -1;
    }
    // The area is the strip less the panel and the inset. With left 400, top 50, width 400, height
    // 400, inset 4 and a 120 by 60 panel, it runs from 404, 110 to 680, 446.
    const int32_t panelWidth = record->GetI16(2), panelHeight = record->GetI16(3);
    const int32_t left = strip->GetLeft(), top = strip->GetTop(), width = strip->GetWidth(), height = strip->GetHeight();
    const int32_t inset = strip->AsBirdViewPanel() ? static_cast<int32_t>(strip->AsBirdViewPanel()->GetInset()) : 0;
    const int32_t condition = UILib_Common::MapCalcCondition(UILib_Status::Instance().GetCalcCondition());
    UILib_Route::Instance().GetGuidanceData231(
        0, 0, static_cast<uint32_t>(condition), static_cast<uint32_t>(left + inset), static_cast<uint32_t>(top + panelHeight),
        static_cast<uint32_t>(left + width - panelWidth), static_cast<uint32_t>(top + height - inset),
        static_cast<uint32_t>(top));
    return 0;
}

int Cell_3DNavi::OnCalcDone() {
    CloseMessage(MSG_CHANNEL_LASTING, 0);
    if (Timer) KillTimer(Timer);
    Timer = calcTimeoutTimer_ = 0;
    UILib_Route& route = UILib_Route::Instance();
    // The message and the timer are already gone here, so a failed calculation just leaves a
    // notice and the driver can pick another route.
    if (route.GetCalcState(5) != 1) {
        ShowMessage(MSG_CHANNEL_NOTICE, 106, MSG_NO_TAG);
        return 0;
    }
    UILib_Status& status = UILib_Status::Instance();
    // Cell_FU::OnShow reads this flag to set up the map view for the demonstration.
    status.FuStartFlag = 1;
    route.SelectCourse(2);
    route.StartGuide(1);
    route.StartDrivingSimulator();
    route.SetSimulatorFlag(1);
    route.SetSimulatorSpeed(3);
    if (HandGuidanceArea() != 0) return 0;
    // The last entry has index n - 1; with no entries RouteTotal keeps its value.
    const int32_t n = route.GetCourseData92();
    if (n > 0) {
        uint32_t first = 0, total = 0;
        route.GetRoutePointGuidance(n - 1, &first, &total);
        status.RouteTotal = static_cast<int32_t>(total);
    }
    JumpCell(2, -1);
    return 0;
}
