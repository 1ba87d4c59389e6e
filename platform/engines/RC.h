// Route-calculation engine: calculation requests, their results and the engine's notices.
//
// A calculation runs on the engine's own thread: RC_StartCalculate checks the request and
// returns at once. For each section of the course (the leg that ends at a route point) the
// engine stores the result in the engine database (link records, shape, rectangles, summary,
// point information), sets the point's calculation state to 2 with result 1 (success) or 2
// (no route), and only then calls the calc-finished callback, with no lock of its own held.
//
// Calc types are the engine numbering: 1 regular, 2 multi-route (four alternatives for one
// destination), 3 recalculation, 4 and 5 automatic reroute, 6 detour, 7 automatic detour,
// 8 roundabout, 9 waypoints in any order, 10 restore, 11 traffic detour.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

typedef int32_t (*RC_CalcFinishedCallback)(CourseID course, uint32_t pointIndex);
typedef int32_t (*RC_NoticeCallback)(CourseID course, uint32_t value);

enum {
    RC_CALC_NONE = 0,
    RC_CALC_REGULAR = 1,
    RC_CALC_MULTI_ROUTE = 2,
    RC_CALC_RECALC = 3,
    RC_CALC_REROUTE_FULL = 4,
    RC_CALC_REROUTE = 5,
    RC_CALC_DETOUR = 6,
    RC_CALC_AUTO_DETOUR = 7,
    RC_CALC_ROUNDABOUT = 8,
    RC_CALC_NO_ORDER = 9,
    RC_CALC_RESTORE = 10,
    RC_CALC_TRAFFIC_DETOUR = 11,
};

// Route-condition flags (engine database setting).
enum {
    RC_AVOID_CLOSED_HOURS = 0x01,
    RC_AVOID_FERRIES = 0x02,
    RC_AVOID_HIGHWAYS = 0x80,
};

// Start loads the map data and starts the calculation thread; without usable map data the
// engine writes an error report line, runs, and refuses calculations. Finalize also drops
// every registered callback.
int32_t RC_Initialize(int32_t mode);
int32_t RC_Start();
int32_t RC_Stop();
int32_t RC_Finalize();
// 1 when the road graph is loaded and calculations are accepted.
int32_t RC_IsRoutingAvailable();

int32_t RC_RegisterCalcFinished(RC_CalcFinishedCallback callback);
int32_t RC_UnregisterCalcFinished();
int32_t RC_RegisterNoticeA(RC_NoticeCallback callback);
int32_t RC_RegisterNoticeB(RC_NoticeCallback callback);
int32_t RC_RegisterNoticeC(RC_NoticeCallback callback);
// Notice D comes once a start, from the engine's thread, when the road graph is loaded
// and a callback is registered: routes can be calculated (course -1, value 0).
int32_t RC_RegisterNoticeD(RC_NoticeCallback callback);
int32_t RC_UnregisterNoticeA();
int32_t RC_UnregisterNoticeB();
int32_t RC_UnregisterNoticeC();

// Calculates `course` (its present, not passed points; point 0 the start). `current` is the
// course in use (the detour types keep away from its route); -1 when there is none.
// -1 when refused: no map data, engine not started, unknown course, bad calc type.
int32_t RC_StartCalculate(CourseID current, CourseID course, uint32_t calcType);
// Cancels the calculation of a course, queued or running; its pending points go back to
// state 0 and no callback follows. 0 also when nothing runs for it.
int32_t RC_StopCalculate(CourseID course);
// 0..100; 100 when nothing is pending for the course.
uint8_t RC_GetCalcProgress(CourseID course);
// 20 entries by route condition: words distance (m), time (s), route type, toll distance (m).
int32_t RC_GetMultiRouteCondition(CourseID course, EDBS_MultiRouteCondition* block);
int32_t RC_SetRerouteParamA(uint8_t value);
int32_t RC_SetRerouteParamB(uint32_t value);
// Copies the calculation results of one course to another.
int32_t RC_TakeOverCourse(CourseID from, CourseID to);

// Tests: hold (1) every calculation right after it has started, until released (0) or stopped.
void RC_Test_HoldCalculations(int32_t hold);
