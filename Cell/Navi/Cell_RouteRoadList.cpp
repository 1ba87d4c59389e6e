/*
 * Pages through the roads of the current route, marks roads to be avoided and starts a new
 * calculation with those marks or with another route type. ReadPage fills Rows from the route
 * facade, and ShowRows draws them together with the marks, so a change of page or mark ends in
 * ShowRows. Marked and AvoidRecords run in parallel and are packed from the front, with
 * MarkedCount as their common length. Confirming the marks leads to cell 53, while a route type
 * change waits here under a timer for its result or time-out. Edits of the route points go between
 * LoadRoutePoints and either CommitRoutePoints or CancelEdit.
 */
#include "Cell/Navi/Cell_RouteRoadList.h"

#include <cstring>
#include <utility>

#include "Cell/Navi/RouteRoads.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801, kRoadListRebuilt = 0x30130, kRoadPassed = 0x30131, kRouteChanged = 0x20002,
                   kCalcResult = 0x30102, kTimeoutTimer = 0x10008, kCalcTimeoutMs = 120000;
constexpr int32_t kAvoidText = 389, kConfirmText = 390, kAvoidedText = 391, kTypeText = 360, kCalculating = 105,
                  kMarkedIcon = 128, kFreeIcon = 129, kBrowseMode = 12;
const char kSource[] = "..\\Cell\\Cell_RouteRoadList";

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

// The stored condition is in the interface's numbering. It is mapped here before it picks a
// course, indexes the alternatives or goes into a summary query.
int32_t ServiceCondition(int32_t c) { return UILib_Common::MapCalcCondition(c); }

}  // namespace

// ---- Rules --------------------------------------------------------------------------------

int32_t Cell_RouteRoadList::TurnIcon(uint32_t kind) {
    // Kind 0 and kinds past the end of the table both give -1, so an unknown kind from the service
    // never reads outside the array.
    static const int32_t kIcons[] = {-1, 597, 596, 589, 587, 592, 593, 594, 595};
    return kind < sizeof kIcons / sizeof kIcons[0] ? kIcons[kind] : -1;
}

// The pairs are packed from the front, and a zero in either half ends them. With {10,20}, {30,70},
// {0,0} the spans are 10 and 40, so the result is 1. If the first pair is already empty the result
// is still 0, which keeps the index valid for the caller.
int32_t Cell_RouteRoadList::WidestPair(const int32_t pairs[5][2]) {
    int32_t best = 0;
    for (int32_t k = 0; k < 5; ++k) {
        if (pairs[k][0] == 0 || pairs[k][1] == 0) break;
        if (pairs[k][1] - pairs[k][0] > pairs[best][1] - pairs[best][0]) best = k;
    }
    return best;
}

// The comparison is signed, so a list shorter than one page gives a negative right side and no
// next page. With 12 roads and pages of 5, first row 5 has a next page (5 < 7) and row 10 has
// none; with exactly 10 roads, row 5 has none either (5 < 5).
bool Cell_RouteRoadList::HasNextPage(uint16_t first, int32_t total, int32_t page) {
    return static_cast<int32_t>(first) < total - page;
}

// Marked roads are kept one up, so that 0 stays free and road 0 can be marked too.
bool Cell_RouteRoadList::IsMarked(int32_t n) const {
    for (int32_t m : Marked)
        if (m == n + 1) return true;
    return false;
}

// Kinds 3 to 8 cannot be avoided, and in the simulator loop no road can, which matches the
// controls OnCreate hides there.
bool Cell_RouteRoadList::Avoidable(uint32_t kind) { return (kind < 3 || kind > 8) && !Route().IsSimulatorLoop(); }

// ---- Life cycle -----------------------------------------------------------------------------

int Cell_RouteRoadList::OnCreate(int32_t) {
    AttachForm(RRL_FORM);
    const uint8_t shown = Route().IsSimulatorLoop() ? 0 : 1;
    for (uint32_t id : {RRL_ROUTE_TYPE, RRL_CONFIRM, RRL_AVOIDED})
        if (UIComponent* c = Control(id)) c->SetVisible(shown, 2);
    CurrentRoad = Route().GetGuidanceData234();
    RowsOnPage = 0;
    // Rounds down to the start of the page holding the current road, so the list opens on it. With
    // pages of 5, road 12 would give first row 10.
    FirstRow = static_cast<uint16_t>(RRL_PAGE_ROWS * (CurrentRoad / RRL_PAGE_ROWS));
    ReadPage();
    Route().LoadRoutePoints(1, nullptr);
    // The count has to be read while the route points are loaded, before the edit is cancelled and
    // the list cleared. It is kept for the life of the screen and takes its share of
    // ROUTE_DEST_INFO_COUNT, which limits how many roads can still be marked.
    AvoidedCount = static_cast<int32_t>(Route().GetDestInfoCount());
    Route().CancelEdit();
    Route().ClearDestInfo();
    std::memset(AvoidRecords, 0, sizeof AvoidRecords);
    std::memset(Marked, 0, sizeof Marked);
    MarkedCount = 0;
    return 0;
}

int Cell_RouteRoadList::OnShow(int32_t) {
    if (!Visible) return 0;
    if (UIComponent* c = Control(RRL_ROUTE_TYPE))
        if (Button* b = c->AsButton()) b->SetText(TextOf(kTypeText + RouteRoads_CalcCondition()), 1);
    if (UIComponent* c = Control(RRL_CONFIRM))
        if (Button* b = c->AsButton()) b->SetText(TextOf(kConfirmText), 1);
    if (UIComponent* c = Control(RRL_AVOIDED))
        if (Button* b = c->AsButton()) b->SetText(TextOf(kAvoidedText), 1);
    ShowSummary();
    ShowRows();
    SetTexts();
    RefreshClock();
    ShowForm(RRL_FORM, 301, 1);
    return 0;
}

int Cell_RouteRoadList::OnHide(int32_t) {
    // Covered or left, the list waits no more: its time-out would end guidance under another
    // screen; the answer is then taken by the screen on top.
    KillTimeout();
    // The time-out is already stopped at this point, so an invisible screen gives it up too; only
    // the form handling depends on Visible.
    if (!Visible) return 0;
    if (TypePopupShown) HideTypePopup(0);
    HideForm(RRL_FORM, 0);
    return 0;
}

int Cell_RouteRoadList::OnDestroy(int32_t) {
    KillTimeout();
    DetachForm(RRL_FORM);
    return 0;
}

void Cell_RouteRoadList::SetTexts() {
    // The points are loaded only to read the destination's name for the heading. CancelEdit
    // follows at once so that no edit stays open.
    Route().LoadRoutePoints(1, nullptr);
    DEPointRec dest;
    Route().GetCachedPoint(ROUTE_DEST_SLOT, &dest);
    Route().CancelEdit();
    UIString heading = TextOf(382);
    heading.append(dest.name);
    SetLabel(RRL_HEADING, heading);
    SetLabel(RRL_LENGTH_LABEL, TextOf(384));
    SetLabel(RRL_HIGHWAY_LABEL, TextOf(387));
    SetLabel(RRL_TIME_LABEL, TextOf(385));
    for (auto [id, text] : {std::pair<uint32_t, int32_t>{RRL_RETURN, 47}, {RRL_GO_TO_MAP, 48}})
        if (UIComponent* c = Control(id))
            if (Button* b = c->AsButton()) b->SetText(TextOf(text), 1);
    for (int32_t i = 0; i < 4; ++i)
        if (UIComponent* c = Control(RRL_TYPE_0 + i))
            if (Button* b = c->AsButton()) b->SetText(TextOf(kTypeText + i), 1);
}

// ---- Controls -------------------------------------------------------------------------------

UIComponent* Cell_RouteRoadList::Control(uint32_t id) {
    // The top byte of a control id is the number of its form. Ids outside the type popup are
    // looked up in the main form, and a missing form gives null, which the callers check.
    Form* f = GetForm(static_cast<int32_t>(id >> 24) == RRL_TYPE_FORM ? RRL_TYPE_FORM : RRL_FORM);
    return f ? f->FindChild(id) : nullptr;
}

void Cell_RouteRoadList::SetEnabled(uint32_t id, bool on, int redraw) {
    if (UIComponent* c = Control(id)) c->SetPressable(on ? 1 : 0, redraw);
}

void Cell_RouteRoadList::SetLabel(uint32_t id, const UIString& text) { RouteRoads_SetText(GetForm(RRL_FORM), id, text); }

// ---- Event dispatch -------------------------------------------------------------------------

int Cell_RouteRoadList::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // The subtraction turns the control id into a row index within the page; FirstRow is added
        // later, where the index in the whole list is needed.
        if (p1 >= RRL_ROW_0 && p1 < RRL_ROW_0 + RRL_PAGE_ROWS) return ShowRoadOnMap(static_cast<int32_t>(p1 - RRL_ROW_0));
        if (p1 >= RRL_AVOID_0 && p1 < RRL_AVOID_0 + RRL_PAGE_ROWS) return ToggleAvoid(static_cast<int32_t>(p1 - RRL_AVOID_0)), 0;
        switch (p1) {
        case RRL_CONFIRM: return AvoidConfirm();
        case RRL_AVOIDED: return PushCell(58), 0;
        case RRL_NEXT_PAGE:
        case RRL_PREV_PAGE:
            // FirstRow is unsigned, so stepping back from 0 would wrap around. ShowRows prevents
            // this by disabling the previous button on the first page and the next button on the
            // last.
            FirstRow = static_cast<uint16_t>(p1 == RRL_NEXT_PAGE ? FirstRow + RRL_PAGE_ROWS : FirstRow - RRL_PAGE_ROWS);
            RowsOnPage = 0;
            if (ReadPage() == 0 && RowsOnPage > 0) ShowRows();
            return 0;
        case RRL_ROUTE_TYPE: return ShowTypePopup(), 0;
        case RRL_TYPE_CLOSE: return HideTypePopup(1), 0;
        case RRL_RETURN: return OnBack(id, p1, p2);
        case RRL_GO_TO_MAP: return ReturnToMap();
        default:
            if (p1 >= RRL_TYPE_0 && p1 < RRL_TYPE_0 + 4) return OnRouteTypeChosen(static_cast<int32_t>(p1 - RRL_TYPE_0));
            break;
        }
    }
    switch (id) {
    case kRoadListRebuilt: return OnRoadListRebuilt();
    case kRoadPassed: return OnRoadPassed();
    case kRouteChanged:
        DisplayCourse();
        ShowSummary();
        return 0;
    // Only the outcome of a route type change started here, and only while it is awaited:
    // a leg's result before the last, or another calculation's, changes nothing.
    case kCalcResult:
        // A nonzero TimeoutTimer doubles as the sign that a type change is awaited. Without it the
        // event goes on to the base class.
        if (!TimeoutTimer) break;
        // Leaving here keeps the timer running, so the wait goes on until the fitting result or
        // the time-out comes.
        if (!Visible || !IsOwnCalcAnswer() || Route().GetDestCalcStatus() != 2) return 0;
        KillTimeout();
        OnRouteCalcDone(id, p1, p2);
        return ReturnToMapWithNotice();
    case kTimeoutTimer:
        if (!TimeoutTimer) break;
        // The handle is cleared before the outcome is handled, so that KillTimeout, called again
        // when the screen hides, does not kill a timer that has already fired.
        TimeoutTimer = 0;
        if (!IsOwnCalcPending()) return 0;   // answered or replaced meanwhile
        OnRouteCalcTimeout(id, p1, p2);
        return ReturnToMapWithNotice();
    default: break;
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}

// ---- The page ---------------------------------------------------------------------------

// A page that cannot be read, or reads empty, leaves the rows shown as they are.
int Cell_RouteRoadList::ReadPage() {
    // Clearing first leaves empty names in the rows beyond the count, and ShowRows relies on that
    // to hide their avoid buttons. RoadTotal changes only after a successful read, so a failed one
    // keeps the last known page count.
    std::memset(Rows, 0, sizeof Rows);
    uint32_t count = 0, total = 0;
    const int read = Route().GetRoadListPage(FirstRow, 1, RRL_PAGE_ROWS, &count, &total, Rows);
    RowsOnPage = static_cast<int32_t>(count);
    if (read == 0) RoadTotal = static_cast<int32_t>(total);
    return read;
}

void Cell_RouteRoadList::ShowRows() {
    for (int32_t i = 0; i < RRL_PAGE_ROWS; ++i) {
        const RoadListRow& row = Rows[i];
        const int32_t n = FirstRow + i;
        const bool named = row.name[0] != 0;
        // Roads before the current one are already behind the vehicle; they stay listed but can be
        // neither opened on the map nor marked.
        const bool ahead = CurrentRoad <= static_cast<int32_t>(row.value4);
        if (UIComponent* c = Control(RRL_ROW_0 + i))
            if (MultiTextButton* m = c->AsMultiTextButton()) {
                m->SetText1(row.name, 1);
                m->SetSelected(static_cast<int32_t>(row.value4) == CurrentRoad ? 1 : 0, 1);
                m->SetPressable(named && ahead ? 1 : 0, 1);
                m->SetPicture(TurnIcon(row.kind));
                UIString length;
                UILib_Common::FormatDistance(length, 1, row.length);
                // A length that formats as zero is left blank. The test compares the finished
                // text, trailing space included, so it depends on the exact output of
                // FormatDistance.
                m->SetText2(length == "0 m " ? UIString("") : length, 1);
            }
        if (UIComponent* c = Control(RRL_AVOID_0 + i)) {
            if (Button* b = c->AsButton()) {
                b->SetText(TextOf(kAvoidText), 1);
                b->SetIcon(IsMarked(n) ? kMarkedIcon : kFreeIcon, 1);
            }
            c->SetVisible(named ? 1 : 0, 2);
            // A marked road stays pressable when the list is full, as otherwise it could not be
            // unmarked to make room.
            const bool room = IsMarked(n) || MarkedCount + AvoidedCount < ROUTE_DEST_INFO_COUNT;
            c->SetPressable(Avoidable(row.kind) && ahead && room ? 1 : 0, 1);
        }
    }
    SetEnabled(RRL_CONFIRM, MarkedCount != 0);
    // Rounds up, so a part-filled last page counts: 12 roads in pages of 5 make 3 pages, and first
    // row 10 is page 3. An empty list shows page 0 of 0.
    const int32_t pages = RoadTotal / RRL_PAGE_ROWS + (RoadTotal % RRL_PAGE_ROWS ? 1 : 0);
    const int32_t page = RoadTotal == 0 ? 0 : FirstRow / RRL_PAGE_ROWS + 1;
    UIString t;
    SetLabel(RRL_PAGE, UILib_Common::FormatInt(t, page));
    SetLabel(RRL_PAGES, UILib_Common::FormatInt(t, pages));
    SetEnabled(RRL_PREV_PAGE, FirstRow != 0);
    SetEnabled(RRL_NEXT_PAGE, HasNextPage(FirstRow, RoadTotal, RRL_PAGE_ROWS));
}

void Cell_RouteRoadList::ShowSummary() {
    uint32_t kind = Route().GetCalcType();
    const int32_t n = Route().GetCourseData92();
    if (n == 0) return;
    // The figures of the alternatives are used only for a route with a single leg and without the
    // 0x80 condition bit. Otherwise kind 2 is treated as 1 and the figures come from the point
    // guidance.
    if (kind == 2 && (n > 1 || (n == 1 && (Status().GetRouteCondition() & 0x80)))) kind = 1;
    const int32_t c = ServiceCondition(RouteRoads_CalcCondition());
    uint32_t time = 0, length = 0;
    if (kind == 2) {
        RouteConditionRecord alternatives = {};
        Route().GetMultiRouteConditions(&alternatives);
        // The mapped condition indexes the four alternatives, so a value outside 0 to 3 must not
        // reach the array; length and time then stay 0.
        if (c >= 0 && c < 4) {
            length = alternatives.entries[c].words[0];
            time = alternatives.entries[c].words[1];
        }
    } else {
        Route().GetRoutePointGuidance(n - 1, &time, &length);
    }
    UIString t;
    SetLabel(RRL_LENGTH, UILib_Common::FormatDistance(t, 0, length));
    SetLabel(RRL_TIME, UILib_Common::FormatDuration(t, time));
    RouteSummary summary = {};
    Route().GetRouteSummary(static_cast<uint32_t>(n - 1), 2, c, &summary);
    SetLabel(RRL_HIGHWAY, UILib_Common::FormatDistance(t, 0, summary.distance));
}

// ---- Marking --------------------------------------------------------------------------------

void Cell_RouteRoadList::ToggleAvoid(int32_t i) {
    const RoadListRow& row = Rows[i];
    const int32_t n = FirstRow + i;
    // A free place is needed only for marking. An already marked road, or any road when the list
    // is full, goes to the other branch, which changes nothing unless the road is found in Marked.
    if (MarkedCount + AvoidedCount < ROUTE_DEST_INFO_COUNT && !IsMarked(n)) {
        int32_t slot = 0;
        while (slot < ROUTE_DEST_INFO_COUNT && Marked[slot] != 0) ++slot;
        if (slot < ROUTE_DEST_INFO_COUNT) {
            // As both arrays are packed, the first free slot equals MarkedCount, and the record
            // lands at the same index as its mark.
            DEDestInfoRec& r = AvoidRecords[MarkedCount];
            std::memset(&r, 0, sizeof r);
            r.kind = 1;
            r.valueA = 1;
            r.value16 = static_cast<uint16_t>(row.value6 & 0xF);
            r.valueB = static_cast<uint32_t>(row.x);
            r.valueC = static_cast<uint32_t>(row.y);
            // A record has room for one start and end, so the pair with the greatest span stands
            // for the road.
            const int32_t k = WidestPair(row.pairs);
            r.start = static_cast<uint32_t>(row.pairs[k][0]);
            r.end = static_cast<uint32_t>(row.pairs[k][1]);
            UILib_Common::StrCopy(r.name, row.name, sizeof r.name);
            Marked[slot] = n + 1;
            ++MarkedCount;
        }
    } else if (MarkedCount != 0) {
        for (int32_t s = 0; s < ROUTE_DEST_INFO_COUNT; ++s) {
            if (Marked[s] != n + 1) continue;
            // Both arrays move down together to stay parallel and without gaps. With Marked {4, 8,
            // 10}, unmarking road 7 finds 8 at index 1 and leaves {4, 10, 0}; the last slot is
            // then cleared in both arrays.
            for (int32_t k = s; k + 1 < ROUTE_DEST_INFO_COUNT; ++k) {
                Marked[k] = Marked[k + 1];
                AvoidRecords[k] = AvoidRecords[k + 1];
            }
            Marked[ROUTE_DEST_INFO_COUNT - 1] = 0;
            std::memset(&AvoidRecords[ROUTE_DEST_INFO_COUNT - 1], 0, sizeof AvoidRecords[0]);
            --MarkedCount;
            break;
        }
    }
    ShowRows();
}

// The marked roads and those the service already avoids go to the facade's list.
void Cell_RouteRoadList::HandAvoidRecords() {
    std::memset(ServiceRecords, 0, sizeof ServiceRecords);
    uint32_t read = 0;
    // The list is read inside a load and cancel of its own, so call this before opening an edit
    // that is to be committed: CancelEdit here would end that one.
    Route().LoadRoutePoints(1, nullptr);
    Route().GetDestInfoList(&read, ServiceRecords, ROUTE_DEST_INFO_COUNT);
    Route().CancelEdit();
    // The service's records go behind the marked ones, so with 2 marked and 3 avoided they fill
    // indexes 2 to 4. MarkedCount does not change, and the bound on the sum keeps the copy inside
    // the array.
    for (int32_t k = 0; k < AvoidedCount && MarkedCount + k < ROUTE_DEST_INFO_COUNT; ++k)
        AvoidRecords[MarkedCount + k] = ServiceRecords[k];
    for (const DEDestInfoRec& r : AvoidRecords) Route().PushDestInfo(&r);
}

// The records are handed over first, then the points are loaded and committed, and only then does
// the calculation start, since it works on what was committed. Cell 53 takes over the wait for the
// result, so no timer is set here.
int Cell_RouteRoadList::AvoidConfirm() {
    HandAvoidRecords();
    Status().RouteCalcState = 1;
    Route().LoadRoutePoints(1, nullptr);
    if (Status().RouteCalcEntry) Route().SelectCourseID(ServiceCondition(RouteRoads_CalcCondition()), 1);
    Route().CommitRoutePoints(0, 0, 1);
    if (Route().MultiRouteCalculate() != 0) return OnRouteCalcNotStarted();
    JumpCell(53, 2);
    return 0;
}

// ---- Route type ---------------------------------------------------------------------------

void Cell_RouteRoadList::ShowTypePopup() {
    const int32_t type = RouteRoads_CalcCondition();
    for (int32_t i = 0; i < 4; ++i)
        if (UIComponent* c = Control(RRL_TYPE_0 + i)) c->SetSelected(i == type ? 1 : 0, 1);
    // Type 1 cannot be chosen while the 0x80 condition bit is set.
    SetEnabled(RRL_TYPE_0 + 1, (Status().GetRouteCondition() & 0x80) == 0);
    ShowForm(RRL_TYPE_FORM, 303, 1);
    TypePopupShown = 1;
}

void Cell_RouteRoadList::HideTypePopup(int redraw) {
    if (!TypePopupShown) return;
    HideForm(RRL_TYPE_FORM, redraw);
    TypePopupShown = 0;
}

int Cell_RouteRoadList::OnRouteTypeChosen(int32_t c) {
    HideTypePopup(1);
    HandAvoidRecords();
    const int32_t old = RouteRoads_CalcCondition();
    // Choosing the type already in force closes the popup and starts no calculation.
    if (c == old) return 0;
    Status().SetCalcCondition(c);
    Route().LoadRoutePoints(1, nullptr);
    // Without a destination there is nothing to calculate; the edit just opened has to be
    // cancelled before leaving.
    if (!Route().IsCachedPointUsed(ROUTE_DEST_SLOT)) {
        Route().CancelEdit();
        return 0;
    }
    Status().RouteCalcState = 1;
    uint16_t condition = static_cast<uint16_t>(Status().GetRouteCondition());
    // Type 1 and the 0x80 bit exclude each other, so the bit is cleared in the stored condition
    // and in the copy handed to the points below.
    if (c == 1) {
        condition = static_cast<uint16_t>(condition & ~0x80u);
        Status().SetRouteCondition(condition);
    }
    // The course is selected by the old type, which was read before SetCalcCondition replaced it;
    // the new type goes to the points in the next call.
    Route().SelectCourseID(ServiceCondition(old), 1);
    Route().SetPointConditions(c, &condition);
    Route().CommitRoutePoints(0, 0, 1);
    // Guidance and any running calculation are stopped after the commit and before the new
    // calculation is asked for.
    Route().StopGuide();
    Route().StopCalculate();
    if (Route().Recalculate() != 0) return OnRouteCalcNotStarted();
    // Noted only once the calculation has started, so that IsOwnCalcAnswer and IsOwnCalcPending
    // can tell its answer from another calculation's.
    NoteOwnCalc();
    ShowMessage(MSG_CHANNEL_LASTING, kCalculating, MSG_NO_TAG);
    // A timer from an earlier type change is killed first, because SetTimer's result overwrites
    // the only handle to it. The new one allows two minutes.
    KillTimeout();
    TimeoutTimer = SetTimer(kTimeoutTimer, kCalcTimeoutMs, 1, 2);
    return 0;
}

// Zero means that nothing is awaited, so this can be called repeatedly and from any state.
void Cell_RouteRoadList::KillTimeout() {
    if (TimeoutTimer) KillTimer(TimeoutTimer);
    TimeoutTimer = 0;
}

// ---- Map and guidance notices -------------------------------------------------------------

int Cell_RouteRoadList::ShowRoadOnMap(int32_t i) {
    const RoadListRow& row = Rows[i];
    // The road is handed over before cell 3 is pushed, so that it is in place when that cell
    // starts. The number passed is the position in the whole list, not on the page.
    RouteRoads_HandToBrowse(row.name, row.x, row.y, static_cast<uint16_t>(FirstRow + i), kBrowseMode);
    return PushCell(3), 0;
}

// The course handed to the guidance display, in the main map's course area.
void Cell_RouteRoadList::DisplayCourse() {
    const RssParam* panel = ResourceManager::GetInstance().ParamRecordAt(28);
    if (!panel) {
        UICheckFailed(kSource, 277);
        return;
    }
    int16_t w = 0, h = 0;
    // Copied bytewise, since the record's data is raw bytes with no promise of alignment for a
    // 16-bit read.
    std::memcpy(&w, panel->data + 4, sizeof w);   // bytes 8 and 10 of the record
    std::memcpy(&h, panel->data + 6, sizeof h);
    // A record without data has neither size; a panel beside the course (height 0) is one.
    if (w == 0 && h == 0) {
        UICheckFailed(kSource, 278);
        return;
    }
    // If the map form or its control is missing, these stay 0 and the course is still handed over.
    int32_t left = 0, top = 0, width = 0, height = 0, inset = 0;
    if (Form* map = FormManager::GetInstance().GetForm(6))
        if (UIComponent* c = map->FindChild(0x06000026)) {
            left = c->GetLeft();
            top = c->GetTop();
            width = c->GetWidth();
            height = c->GetHeight();
            // The strip's inset keeps the course off its edges, as on the route calculation screen.
            if (BirdViewPanel* b = c->AsBirdViewPanel()) inset = static_cast<int32_t>(b->GetInset());
        }
    // The edges are absolute: left, top, right and bottom, then the area's own top. With left 0,
    // top 40, width 480, height 200, w 100, h 60 and inset 8 they are 8, 100, 380, 232 and 40.
    Route().GetGuidanceData231(0, 0, ServiceCondition(RouteRoads_CalcCondition()), left + inset, top + h,
                               left + width - w, top + height - inset, top);
}

int Cell_RouteRoadList::OnRoadListRebuilt() {
    CurrentRoad = Route().GetGuidanceData234();
    FirstRow = 0;
    RowsOnPage = 0;
    // Marks are positions in the list, so they mean nothing once it is rebuilt. They are dropped
    // only when the new first page has been read and has rows; until then the old rows and their
    // marks stay on screen.
    if (ReadPage() == 0 && RowsOnPage > 0) {
        std::memset(AvoidRecords, 0, sizeof AvoidRecords);
        std::memset(Marked, 0, sizeof Marked);
        MarkedCount = 0;
        ShowRows();
    }
    return 0;
}

int Cell_RouteRoadList::OnRoadPassed() {
    CurrentRoad = Route().GetGuidanceData234();
    for (int32_t i = 0; i < RowsOnPage && i < RRL_PAGE_ROWS; ++i) {
        const int32_t number = Rows[i].value4;
        const int32_t n = FirstRow + i;
        // For a marked road ToggleAvoid can only take the mark away, so a road on this page that
        // has been passed loses its mark and frees its place for another.
        if (number < CurrentRoad && IsMarked(n)) ToggleAvoid(i);
    }
    // Redrawn even when no mark changed, because the highlighted row and the pressable rows depend
    // on CurrentRoad.
    ShowRows();
    return 0;
}
