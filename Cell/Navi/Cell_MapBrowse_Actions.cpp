// The actions on the browse point: destination, waypoint and start, which
// hand it to the route facade and open the route calculation.
#include <cstring>

#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_MapBrowse";
const char kDestination[] = "\xC4\xBF\xB5\xC4\xB5\xD8";             // "目的地"
const char kWaypoint[] = "\xCD\xBE\xBE\xB6\xB5\xD8";                // "途径地"
const char kMyPlace[] = "\xCE\xD2\xB5\xC4\xCE\xBB\xD6\xC3";         // "我的位置"
const char kWaypointOnExpressway[] =                                // "是否将途径点设置在高速上"
    "\xCA\xC7\xB7\xF1\xBD\xAB\xCD\xBE\xBE\xB6\xB5\xE3\xC9\xE8\xD6\xC3\xD4\xDA\xB8\xDF\xCB\xD9\xC9\xCF";
constexpr int32_t kExpresswayQuestion = 37, kRestartQuestion = 38, kYes = 43, kNo = 44;
constexpr uint16_t kExpresswayRoadClass = 4;
constexpr int32_t kNoFix = 49;

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }

}  // namespace

// Picks the first text that isn't empty: the name, the address, the place, then the fallback. With
// no name, address "A" and place "B" it gives "A(B)" with detail and "A" without; if the address
// is missing too, it gives "B" either way.
UIString Cell_MapBrowse::GetPointLabel(const char* fallback, bool withDetail) const {
    // The road name is the point's address; the place text its detail.
    UIString alternative = PointAddress;
    if (withDetail && !PointAddress.empty() && !PointPlace.empty()) {
        alternative = PointAddress;
        alternative.append("(");
        alternative.append(PointPlace.c_str());
        alternative.append(")");
    }
    UIString label = PointName;
    if (label.empty()) label = alternative;
    if (label.empty()) label = PointPlace;
    if (label.empty()) label = fallback;
    return label;
}

void Cell_MapBrowse::MakeRecord(UIPointRec* record, const char* fallback, int32_t flags, bool expressBit) const {
    // Fields not set below stay zero, and the callers declare the record without initialising it.
    std::memset(record, 0, sizeof *record);
    UILib_Common::StrCopy(record->name, GetPointLabel(fallback, false).c_str(), sizeof record->name);
    UILib_Common::StrCopy(record->name2, PointAddress.c_str(), sizeof record->name2);
    record->kind = PointKind;
    record->x = PointA.longitude;
    record->y = PointA.latitude;
    // The record carries two positions: PointA as the point itself and PointB as its road
    // position.
    record->roadX = PointB.longitude;
    record->roadY = PointB.latitude;
    // The kind's flag is added to the caller's flags when expressBit is set, without clearing bits
    // that are already there.
    record->flags = flags | static_cast<int32_t>(expressBit ? UILib_Route::PlaceKindFlag(PointKind) : 0);
}

// Sends the point back to the route plan if that is what opened the pick. True means the jump to
// cell 55 is under way and the caller must return without starting a calculation of its own.
bool Cell_MapBrowse::PickedForRoutePlan(const UIPointRec& record, int32_t slot, int32_t forced) {
    if (!Status().PickForRoutePlan) return false;
    Route().FillRoutePoint(slot, &record, forced);
    JumpCell(55, -1);
    return true;
}

// The function bar shows the course that stands again.
void Cell_MapBrowse::SayCourseRefused(uint32_t textId) {
    RefreshFunctionBar();
    CellNavi::SayCourseRefused(textId);
}

int Cell_MapBrowse::AddWaypoint(const UIPointRec& record, int32_t forced) {
    // The lambda holds record by reference, and that record is a local of the calling action, so
    // it must not be kept beyond this call.
    RouteCalc_Calculate(this, ROUTE_START_UNDER_WAY, [&] { return Route().InsertWaypoint(&record, forced); });
    return 0;
}

int Cell_MapBrowse::OnSetDestination() {
    if (!PointValid()) return UICheckFailed(kSource, 1210), 0;
    UIPointRec record;
    MakeRecord(&record, kDestination, 2, true);
    // A destination goes to the fixed slot 5, whereas waypoint and start use the slot the route
    // facade names.
    if (PickedForRoutePlan(record, 5, 0)) return 0;
    RouteCalc_RouteTo(this, record);
    return 0;
}

int Cell_MapBrowse::OnSetWaypoint() {
    if (!PointValid()) return UICheckFailed(kSource, 1270), 0;
    uint16_t roadClass = 0;
    // The class is copied out as bytes because offset 12 of the record needn't be aligned for a
    // 16-bit read.
    std::memcpy(&roadClass, RoadRecord + 12, sizeof roadClass);
    if (roadClass == kExpresswayRoadClass) {
        UILib_Common::Instance().SpeakText(kWaypointOnExpressway, 0);
        // Nothing about the point is stored with the question; the answer handlers build the
        // record again from the current point. Having no tag is what sets it apart from the
        // restart question.
        ShowMessage(MSG_CHANNEL_QUESTION, kExpresswayQuestion, MSG_NO_TAG);
        // Otherwise the screen could jump to the map under the open question; AnswerTimers starts
        // the countdown again.
        KillTimerOf(&AutoReturnTimer);
        return 0;
    }
    UIPointRec record;
    MakeRecord(&record, kWaypoint, 1, true);
    if (PickedForRoutePlan(record, Route().GetTargetSlot(), 0)) return 0;
    return AddWaypoint(record, 0);
}

int Cell_MapBrowse::OnSetStart() {
    if (!PointValid()) return UICheckFailed(kSource, 1330), 0;
    UIPointRec record;
    MakeRecord(&record, kMyPlace, 0, false);
    if (PickedForRoutePlan(record, Route().GetTargetSlot(), 0)) return 0;
    // During guidance a new start affects the running course, so the user is asked first: yes
    // recalculates from the new start, no drops the course. Without guidance the start is simply
    // set.
    if (Route().IsGuiding()) {
        ShowMessage(MSG_CHANNEL_QUESTION, kRestartQuestion, MB_TAG_START_WHILE_GUIDING);
        UIString t;
        // Puts the yes and no texts on the two buttons of form 19 once the message is up; a
        // missing form or button is skipped.
        for (uint32_t id : {0x13000001u, 0x13000002u}) {
            Form* f = GetForm(19);
            if (UIComponent* c = f ? f->FindChild(id) : nullptr)
                if (Button* b = c->AsButton()) b->SetText(UIText::GetText(t, id == 0x13000001u ? kYes : kNo), 1);
        }
        KillTimerOf(&AutoReturnTimer);
        return 0;
    }
    Route().StopGuide();
    Route().SetStartPoint(&record);
    RefreshFunctionBar();
    return 0;
}

// The auto-return waits while a question is open, and runs on after the answer.
void Cell_MapBrowse::AnswerTimers() {
    // The auto-return belongs to mode 0, so an answer in another mode must not start it.
    if (Mode != 0) return;
    if (UILib_Common::Instance().GetGpsState() != kNoFix) {
        StartAutoReturn();
    } else {
        KillTimerOf(&AutoReturnTimer);
    }
}

int Cell_MapBrowse::OnMessageConfirm(uint32_t, uint32_t, uint32_t) {
    AnswerTimers();
    // Read before CloseMessage, because the tag is looked up on the channel that is closed below.
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_QUESTION);
    if (!PointValid()) return UICheckFailed(kSource, 1400), 0;
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    UIPointRec record;
    if (tag == MB_TAG_START_WHILE_GUIDING) {
        // The destinations stay; the course is calculated again from the new start.
        MakeRecord(&record, kMyPlace, 0, false);
        RouteCalc_Calculate(this, ROUTE_START_KEPT, [&] {
            // The existing points are loaded first and slot 0 is replaced afterwards; in the other
            // order the load could overwrite the new start.
            Route().LoadRoutePoints(1, nullptr);
            Route().FillRoutePoint(0, &record, 0);
            return Route().CommitUnlessTooShort(1, 1);
        });
        return 0;
    }
    // Yes to the expressway question: 0x41 is the plain waypoint flag 1 plus 0x40, the flag of the
    // place kind is left out, and the point is passed on with forced set to 1.
    MakeRecord(&record, kWaypoint, 0x41, false);
    if (PickedForRoutePlan(record, Route().GetTargetSlot(), 1)) return 0;
    return AddWaypoint(record, 1);
}

int Cell_MapBrowse::OnMessageCancel(uint32_t, uint32_t, uint32_t) {
    AnswerTimers();
    const uint8_t tag = GetMessageTag(MSG_CHANNEL_QUESTION);
    if (!PointValid()) return UICheckFailed(kSource, 1440), 0;
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    UIPointRec record;
    if (tag == MB_TAG_START_WHILE_GUIDING) {
        MakeRecord(&record, kMyPlace, 0, false);
        // No to the restart question: calculation, guidance and course are ended in turn before
        // the new start goes in, so it isn't set on a course that is about to be cleared.
        Route().StopCalculate();
        Route().StopGuide();
        Route().ClearCourse();
        Route().SetStartPoint(&record);
        RefreshFunctionBar();
        return 0;
    }
    // No to the expressway question: the same flags and unforced call as in OnSetWaypoint, so the
    // point is added like one that is not on an expressway.
    MakeRecord(&record, kWaypoint, 1, true);
    if (PickedForRoutePlan(record, Route().GetTargetSlot(), 0)) return 0;
    return AddWaypoint(record, 0);
}
