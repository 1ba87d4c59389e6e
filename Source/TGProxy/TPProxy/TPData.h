// Travel-plan store: the current and temporary course, the multi-route alternatives
// and the notice flags that carry engine notices to the next route calculation.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

enum { TPD_MULTI_ROUTE_COUNT = 4 };

// Lifecycle of the travel-planning group.
int SF_TPData_Initialize(void);
int SF_TPData_Start(void);
int SF_TPData_Stop(void);
int SF_TPData_Finalize(void);

int TPD_Initialize(void);
int TPD_Start(void);
int TPD_Stop(void);
int TPD_Finalize(void);
void tpd_InitializeGValue(void);

// Getters set a course id to -1 first; a null out-parameter is a failed check (-1).
int TPD_GetCourseID(CourseID* id);
int TPD_PutCourseID(CourseID id);
int TPD_GetCourseIDTemp(CourseID* id);
int TPD_PutCourseIDTemp(CourseID id);

int TPD_GetMultiRouteCourseIDs(CourseID ids[TPD_MULTI_ROUTE_COUNT]);
int TPD_PutMultiRouteCourseID(const CourseID* id, uint32_t routeCondition);   // 0..3
int TPD_ClearMultiRouteCourseIDs(void);
int TPD_KeepMultiRouteCourseID(const CourseID* id);

int TPD_PutRerouteNotice(uint32_t cancelled, uint32_t announce);
int TPD_GetRerouteCancel(uint32_t* cancelled);
int TPD_TakeRerouteSound(uint32_t* announce);
int TPD_IncRerouteCount(void);
int TPD_ResetRerouteCount(void);
int TPD_GetRerouteCount(uint32_t* count);

void TPD_SetUserCalcPending(uint8_t pending);
uint8_t TPD_IsUserCalcPending(void);
void TPD_PutRecalcRequest(uint8_t request);
uint8_t TPD_GetRecalcRequest(void);
void TPD_PutTPDValueA(uint8_t value);
uint8_t TPD_GetTPDValueA(void);
void TPD_PutTPDValueB(uint8_t value);
uint8_t TPD_GetTPDValueB(void);
void TPD_PutRerouteParamA(uint8_t value);
uint8_t TPD_GetRerouteParamA(void);
void TPD_PutRerouteParamB(uint32_t value);
int TPD_GetRerouteParamB(uint32_t* value);
void TPD_PutAvoidNotice(uint8_t value);
uint8_t TPD_GetAvoidNotice(void);
void TPD_PutRecalcLatch(uint8_t value);
uint8_t TPD_GetRecalcLatch(void);
