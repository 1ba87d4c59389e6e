// Route-plan interface: what happens when a calculation ends (result updates on the
// proxy thread), the calculation of the route backed up before a restart, and the
// choice among calculated courses.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"

enum {
    ME_SF_CALC_RESULT = 258,
    ME_SF_RESTORE_DONE = 292,
    ME_SF_USER_CALC_OK = 300,
    ME_SF_USER_CALC_FAILED = 301,
};

// ---- Result updates (request 1) ------------------------------------------------------------
int proxy_TP_CalcResultUpdate(void);
// A calculation asked for by the interface has started on `course`: it gets the next serial.
void proxy_TP_NoteCalcStarted(CourseID course);
// The route engine has reported a result for `notified` (its thread), which now lies in `kept`,
// just before it asks for the result update.
void proxy_TP_NoteCalcResultPosted(CourseID notified, CourseID kept);
int proxy_TP_CalcResultUpdateByType(void);
int proxy_TP_UserCalcUpdate(CourseID current, CourseID temporary, uint32_t type);
int proxy_TP_RestoreCalcUpdate(CourseID current, CourseID temporary);
// Result update of the automatic calc types (reroute, detour, roundabout).
int proxy_TP_AutoCalcUpdate(CourseID current, CourseID temporary, uint32_t type);

// ---- Restore of the backed-up route (request 6) ----------------------------------------------
int PIF_RestoreCalculate(uint32_t kind);   // 0 / 1
int PIF_PostRestoreCalculate(void);
int proxy_TP_RestoreCalculate(void);       // 0 / 1
int proxy_TP_RestoreCalculate_Inner(void);
int proxy_TP_StartRestoreCalculate(void);
int proxy_TP_IsRemainingAtLeast2000(void);   // 0 / 1

// ---- Course selection ---------------------------------------------------------------------------
int PIF_SelectCourse_Inner(uint32_t courseType);   // 2 keeps the new course
int proxy_TP_SelectCourse(uint32_t courseType);
int PIF_SelectCourseID_Inner(uint32_t courseType, uint32_t setRegular);
int proxy_TP_SelectCourseID(uint32_t courseType, uint32_t setRegular);
int PIF_GetCourseIDOfCalcType_Inner(uint32_t courseType, CourseID* course);
int proxy_TP_FindCourseOfCondition(uint32_t condition, CourseID* course);
int PIF_SelectMultiRoute(uint32_t courseType);
int PIF_GetMultiRouteCondition(RouteConditionRecord* entries);
int proxy_TP_AdoptCourse(CourseID dropped, CourseID kept);
int proxy_TP_KeepCourseOfCondition(uint32_t condition, uint32_t setRegular);

// Kept in the module without callers.
int proxy_TP_MultiRouteCalcUpdate(CourseID current, CourseID temporary);
int proxy_TP_UserCalcVoice(CourseID current, CourseID temporary);
