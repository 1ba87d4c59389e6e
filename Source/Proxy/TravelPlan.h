// Route-plan interface: the operations through which the interface plans routes
// (calculation requests, stop, destination edit, route queries) and the
// proxy-thread handlers of the route plan.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "Source/TGProxy/TPProxy/CEProxy.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "platform/edbs/EDBS_Records.h"

int TP_Proxy_Initialize(void);
int TP_Proxy_Start(void);      // registers the handlers of requests 1, 6, 9, 13, 14, 19
int TP_Proxy_Stop(void);       // unregisters them
int TP_Proxy_Finalize(void);

int proxy_TP_CalcResultUpdate(void);        // request 1
int proxy_TP_RestoreCalculate_Inner(void);  // request 6
int proxy_TP_AutoReroute_Inner(void);       // request 9
int proxy_TP_AutoCircuity_Inner(void);      // request 13
int proxy_TP_AutoRotary_Inner(void);        // request 14
int proxy_TP_ITSCircuity_Inner(void);       // request 19

// Calc types as the interface numbers them.
enum {
    PIF_CALC_TYPE_NONE = 0,
    PIF_CALC_TYPE_REGULAR = 1,
    PIF_CALC_TYPE_MULTI_ROUTE = 2,
    PIF_CALC_TYPE_RECALC = 3,
    PIF_CALC_TYPE_CIRCUITY = 6,
    PIF_CALC_TYPE_NO_ORDER = 10,
    PIF_CALC_TYPE_RESTORE = 11,
};

// Half of a route link record (entry or exit kind with its point information).
enum { PIF_LINK_HALF_SIZE = 144 };

// ---- Building blocks of the route plan --------------------------------------------------
// Starts a calculation of the given type on a fresh temporary course copied from the
// current course; returns once the engine has accepted it.
int proxy_TP_StartCalculate(uint32_t type);
// After a failed operation: no temporary course, no running calculation, no guidance.
int proxy_TP_RecoverFromFailure(void);
// The calculation of `serial` has a result: the histories the edit left for the course it
// calculates are written when it succeeded, and dropped when it failed (common lock held).
void proxy_TP_CalcAnswered(uint32_t serial, bool succeeded);
// A start point at the vehicle's matched position.
int proxy_TP_MakeStartPoint(RoutePoint* record);
// a, b: PIF_LINK_HALF_SIZE bytes each.
int proxy_TP_GetSectionEndLinks(int32_t section, void* a, void* b);

// ---- Calculation and course operations ---------------------------------------------------
int PIF_RegularCalculate(void);
int PIF_Recalculate(void);
int PIF_CircuityCalculate(void);
int PIF_NoOrderCalculate(void);
int PIF_MultiRouteCalculate(void);
int PIF_StopCalculate_Inner(void);
int PIF_StopCalculate(void);
int PIF_RestoreBackupCourse(void);
int PIF_ReplaceCourse(void);
int PIF_GetCalcType(uint32_t* type);
int PIF_GetCalcProgress(uint8_t* percent);
int PIF_GetDestCalcStatus(int32_t* status);
int PIF_DE_DecideEdit_Locked(uint32_t startHistory, uint32_t destHistory);

// ---- Destination edit ----------------------------------------------------------------------
int PIF_DE_StartEdit(void);
int PIF_DE_AddDestPoint(const RoutePoint* record);
int PIF_DE_GetDestPoint(int32_t slot, RoutePoint* record);
int PIF_DE_KeepStartPoint(void);
int PIF_DE_ClearAllPoints(void);
int PIF_DE_CancelEdit(void);
int PIF_DE_DecideEdit(uint32_t startHistory, uint32_t destHistory);
int PIF_DE_GetUsedPoints(RoutePoint* records, uint32_t count, uint32_t* copied);
int PIF_DE_DeletePoint(int32_t slot);
int PIF_DE_SwapPoints(int32_t a, int32_t b);
int PIF_DE_SetPointExtra(int32_t slot, uint32_t word, uint16_t value);
int PIF_DE_IsEditIndexValid(int32_t slot);
int PIF_DE_IsPointPassed(int32_t slot);
int PIF_DE_IsPointUsed(int32_t slot);
int PIF_DE_GetNextDestIndex(int32_t* slot);
int PIF_DE_NoOpA(uint32_t value);
int PIF_DE_NoOpB(uint32_t value);
int PIF_DE_NoOpC(uint32_t value);
int PIF_DE_NoOpD(uint32_t value);
int PIF_DE_GetDestInfoCount(uint32_t* count);
int PIF_DE_GetDestInfoIDs(uint32_t max, uint32_t* count, DestInfoID* pairs);
int PIF_DE_GetDestInfoList(uint32_t max, uint32_t* count, DestInfoEntry* entries);
int PIF_DE_SaveDestInfoTable(DestInfoEntry table[CEP_DEST_INFO_COUNT]);
int PIF_DE_LoadDestInfoTable(const DestInfoEntry table[CEP_DEST_INFO_COUNT]);
int PIF_DE_GetDestInfoById(uint32_t ignored, uint32_t id, DestInfoEntry* entry);
int PIF_DE_PutDestInfo(uint32_t ignored, uint32_t index, const DestInfoEntry* entry);
int PIF_DE_AddDestInfo(const DestInfoEntry* entry, DestInfoID* pair);
int PIF_DE_ClearDestInfo(void);
int PIF_DE_TakeDestInfoById(uint32_t ignored, uint32_t id, DestInfoEntry* entry);

// ---- Route queries ----------------------------------------------------------------------------
int PIF_GetPointCalcStatus(int32_t point, uint32_t* status);
int PIF_GetPointCalcResult(int32_t point, uint32_t* result);
int PIF_GetPointCalcDetail(int32_t point, uint32_t* value);
int PIF_GetLastDestCalcResult(uint32_t* result);
int PIF_GetStartPointValue(uint32_t* value);
int PIF_IsRoutePointPending(int32_t point);
int PIF_GetCourseValueA(uint32_t* value);
int PIF_GetCourseValueB(uint32_t* value);
int PIF_GetCourseValueC(uint32_t* value);
int PIF_GetCourseValueD(uint32_t* value);
int PIF_GetCourseCount(uint32_t* count);
// The current and the temporary course of the travel plan (-1 each when none).
int PIF_GetCourseIDPair(CourseID pair[2]);
// The number of route sections of the current course up to its last point (index count - 1
// is the section that reaches it); 0 without a calculated course.
int PIF_GetCourseData92(uint32_t* count);
// 1 when the current course may be calculated as several alternatives: it goes to one
// destination (a course with waypoints is never split); 0 otherwise or without a course.
int PIF_GetCourseData91(uint32_t* value);
// The calculation-result event says nothing of the calculation it reports: the serial of the
// latest calculation started, and of the one whose result the last such event reported (0
// when it reported none of the latest, or a newer one has started since); always 0.
int PIF_GetCalcSerials(uint32_t* latest, uint32_t* answered);
int PIF_GetSectionLinkCount(int32_t section, uint32_t* count);
int PIF_GetRoutePointDetail(int32_t* section, int32_t* value);
int PIF_GetRouteLinkRecord(int32_t section, uint32_t link, RouteLinkRecord* record);
int PIF_GetSectionLinkValue(int32_t section, uint32_t link, int32_t* value);
// a, b: PIF_LINK_HALF_SIZE bytes each.
int PIF_GetRouteLinkPair(int32_t section, uint32_t link, void* a, void* b);
int PIF_GetSectionEndLinksA(int32_t section, void* buffer);   // 2 x PIF_LINK_HALF_SIZE bytes
int PIF_GetSectionEndLinksB(int32_t section, void* a, void* b);
int PIF_GetRoutePointRecord(int32_t point, RoutePoint* record);
int PIF_GetRoutePointName(int32_t point, char name[SF_TEXT_SIZE]);
int PIF_GetAllRoutePoints(RoutePoint records[6]);
int PIF_GetRouteSummary(uint32_t index, uint32_t oneOnly, int32_t section, RouteSummary* summary);
int PIF_GetRouteDetailAll(EDBS_Rect* rect);
// keys: the two query words; out: the count, then up to four coordinate pairs.
int PIF_GetCourseArea(int32_t value, const int32_t keys[2], int32_t out[9]);
int PIF_GetCourseRoadData(int32_t a, const int32_t keys[2]);
int PIF_SetEngineFlagValue(int32_t value);
int PIF_GetEngineFlagValue(int32_t* value);

// ---- The vehicle ------------------------------------------------------------------------------
// The matched position: words 0, 1 the position, word 2 its quality (0 no fix, 1 fix,
// 2 simulated); size at least 12 bytes.
int PIF_GetMatchedPosition(void* record, uint32_t size);
// The vehicle put at a position (x, y) heading `direction`, a map direction (65536 a turn,
// 16384 north, counter-clockwise, as the map view's direction is counted).
int PIF_SetCarPosition(int32_t x, int32_t y, uint16_t direction);
int PIF_GetCurrentRoadInfo(CurrentRoadInfo* record);
// 0 off the road network, 1 moving along a road, 2 standing on one; 3 and -1 when unreadable.
int PIF_GetVehicleState(uint32_t* state);
// Matches the last fix again; the value is zeroed.
void PIF_RefreshMatching(uint16_t* value, int32_t a, int32_t b);

// ---- Travel settings ----------------------------------------------------------------------------
int PIF_SetRouteCondition(uint32_t flags);
int PIF_GetRouteCondition(uint32_t* flags);
int PIF_SetTravelSettingA(int32_t value);
int PIF_GetTravelSettingA(int32_t* value);
int PIF_SetTravelSettingB(int32_t value);
int PIF_GetTravelSettingB(int32_t* value);
int PIF_SetTravelSettingC(int32_t value);
int PIF_GetTravelSettingC(int32_t* a, int32_t* b);
int PIF_SetTravelSettingE(int32_t value);
// The detour length in metres for the next circuity calculation; a negative one is refused.
int PIF_SetTravelSetting45(int32_t value);
