// Route-calculation proxy: the service layer's door to the route engine and to the
// courses of the engine database, and the route detail and geometry reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"

// Lifecycle of the travel-planning group.
int SF_RCProxy_Initialize(void);
int SF_RCProxy_Start(void);
int SF_RCProxy_Stop(void);
int SF_RCProxy_Finalize(void);

int RCP_Initialize(int32_t mode);
int RCP_Start(void);
int RCP_Stop(void);
int RCP_Finalize(void);

// ---- Travel-plan store under this proxy's names ------------------------------------
int RCP_GetCourseID(CourseID* id);
int RCP_PutCourseID(CourseID id);
int RCP_GetCourseIDTemp(CourseID* id);
int RCP_PutCourseIDTemp(CourseID id);
// The temporary course when one is held, else the current course.
int RCP_GetActiveCourseID(CourseID* id);
int RCP_GetMultiRouteCourseIDs(CourseID ids[4]);
int RCP_PutMultiRouteCourseID(const CourseID* id, uint32_t routeCondition);
int RCP_ClearMultiRouteCourseIDs(void);
int RCP_KeepMultiRouteCourseID(const CourseID* id);
int RCP_GetRerouteCancel(uint32_t* cancelled);
int RCP_PutRerouteCancel(uint32_t cancelled);
int RCP_IncRerouteCount(void);
int RCP_ResetRerouteCount(void);
void RCP_SetUserCalcPending(uint8_t pending);
uint8_t RCP_IsUserCalcPending(void);

// ---- Calculation control -----------------------------------------------------------
// type: the interface's calc type 0..12.
int RCP_StartCalculate(CourseID current, CourseID temporary, uint32_t type);
int RCP_StopCalculate(CourseID course);
// 1 when the next automatic reroute is to be a full recalculation.
int RCP_IsRerouteRecalc(void);

// ---- Courses ----------------------------------------------------------------------
// Creates a course in the engine database; 0 with its id, or -1.
int RCP_CreateCourseID(CourseID* id);
// Deletes the course and sets *id to -1. When the database could not delete a
// course it may still hold, *id keeps it (not lost track of) and the result is -1.
int RCP_DeleteCourseID(CourseID* id);
// Deletes the stored courses that nothing refers to any more (not the current, temporary,
// simulated or shown course, an alternative of a multi-route calculation, nor `guided`,
// the guidance's course); the number deleted, or -1 when the database cannot list them.
int RCP_DeleteUnusedCourses(CourseID guided);
int RCP_CopyCourse(CourseID source, CourseID target, uint32_t type);
int RCP_CopyCourseKeepResults(CourseID source, CourseID target, uint32_t type);
int RCP_TakeOverCourse(CourseID oldCourse, CourseID newCourse);
int RCP_PrepareCourse(CourseID course);
int RCP_SetCalcType(CourseID course, uint32_t type);
int RCP_GetCalcType(CourseID course, uint32_t* type);
int RCP_GetCourseCalcType(CourseID course, uint32_t* type);
int RCP_SetCourseCondition(CourseID course, uint32_t condition);
int RCP_GetDestCount(CourseID course, uint32_t* count);
int RCP_GetCourseValueC(CourseID course, uint32_t* value);
int RCP_GetCourseValueA(uint32_t* value);
int RCP_GetCourseValueB(uint32_t* value);
int RCP_GetCourseValueBEx(uint32_t* value, void* buffer, uint32_t size);
int RCP_GetCourseValueD(uint32_t* value);
int RCP_GetCourseCount(uint32_t* count);
int RCP_UpdateCourseStatus(int32_t index, int32_t status);
int RCP_SetPointPassed(int32_t index, int32_t flag);

// ---- Calculation state and route points ---------------------------------------------
// Status 1 pending or running, 2 finished (0 for course -1).
int RCP_GetCalcStatus(CourseID course, int32_t* status);
int RCP_GetLastDestCalcStatus(CourseID course, uint32_t* result);
int RCP_GetStartPointValue(CourseID course, uint32_t* value);
int RCP_GetPointCalcStatus(CourseID course, int32_t point, uint32_t* status);
int RCP_GetPointCalcResult(CourseID course, int32_t point, uint32_t* result);
int RCP_GetPointCalcDetail(CourseID course, int32_t point, uint32_t* detail);
int RCP_GetCalcResult(CourseID course, uint32_t* result, uint32_t* detail);
int RCP_GetTargetCalcState(CourseID course, uint32_t* state);
int RCP_GetTargetRoutePoint(CourseID course, RoutePoint* record);
int RCP_GetAllRoutePoints(RoutePoint records[6]);
int RCP_GetRoutePointRecord(int32_t point, RoutePoint* record);
int RCP_IsRoutePointPending(int32_t point);
int RCP_GetCalcProgress(uint8_t* percent);
int RCP_GetMultiRouteConditionRC(CourseID course, RouteConditionRecord* record);
int RCP_GetMultiRouteConditionDB(CourseID course, RouteConditionRecord* record);
int RCP_GetSectionSummary(CourseID course, int32_t section, RouteSummary* summary);

// ---- Voice --------------------------------------------------------------------------
int rcp_PlayGuideNotifySound(void);
int RCP_PlayGuideNotifySound(void);
int RCP_PlayVoiceText(const char* text, int32_t language, int32_t kind, int32_t leadIn);

// ---- Engine notices (called on the engines' threads) --------------------------------
int32_t rcp_NotifyCalcFinished(CourseID course, uint32_t pointIndex);
int32_t rcp_SectionQueryCallback(int32_t a, int32_t b, uint32_t* skipped);
int32_t rcp_NotifyRCNoticeC(CourseID course, uint32_t value);
int32_t rcp_NotifyRCNoticeD(CourseID course, uint32_t value);
int32_t rcp_NotifyAutoReroute(CourseID course, uint32_t paramB, uint32_t cancelled, uint32_t announce,
                              uint32_t fullRequest, uint32_t paramA);
int32_t rcp_NotifyITSCircuity(CourseID course, uint32_t cancelled, uint32_t announce, uint32_t fullRequest,
                              uint32_t paramA);
int32_t rcp_NotifyAutoRotary(CourseID course);
int32_t rcp_NotifyAutoCircuity(CourseID course, uint32_t notice);

// ---- Route details and geometry -----------------------------------------------------
// Results: 0 success, 1 nothing to return, -1 failed check.

// An end of a link.
struct RouteLinkEnd {
    int32_t x;
    int32_t y;
    uint16_t attribute;
    uint16_t reserved;
};
static_assert(sizeof(RouteLinkEnd) == 12, "link end is 12 bytes");

// One link of a section as the interface shows it.
struct RouteLinkRecord {
    uint32_t reserved0;
    uint32_t entryKind;            // 1 vehicle on it, 2 starts its section, else turn kind
    SectionPointInfo entryInfo;
    uint32_t exitKind;             // 2 ends its section, else turn kind
    SectionPointInfo exitInfo;
};
static_assert(sizeof(RouteLinkRecord) == 292 && offsetof(RouteLinkRecord, entryKind) == 4 &&
                  offsetof(RouteLinkRecord, entryInfo) == 8 && offsetof(RouteLinkRecord, exitKind) == 148 &&
                  offsetof(RouteLinkRecord, exitInfo) == 152,
              "RouteLinkRecord layout");

uint32_t rcp_GetTurnKind(uint32_t leftKind, uint32_t enteredKind);
// Extends a rectangle by a point; a rectangle at its start values takes the point.
void rcp_ExtendRect(int32_t x, int32_t y, EDBS_Rect* rect);

int RCP_GetCourseSummary(int32_t section, EDBS_ResultPair* pair);
int RCP_GetCourseValue98(int32_t a, int32_t b, int32_t* value);
int RCP_GetCourseLinks(const EDBS_ResultPair* pair, uint32_t* count, int32_t flag);
int RCP_GetSectionLinkCount(int32_t section, uint32_t* count);
int RCP_GetSectionLinkValue(int32_t section, uint32_t link, int32_t* value);
int RCP_GetRouteLinksA(int32_t section, uint32_t link, RouteLinkEnd* start, RouteLinkEnd* end);
int RCP_GetRouteLinksD(int32_t section, uint32_t link, RouteLinkEnd* start, RouteLinkEnd* end);
int RCP_GetRouteLinksB(int32_t section, RouteLinkEnd* start, RouteLinkEnd* end);
int RCP_GetRouteLinksC(int32_t section, RouteLinkEnd* start, RouteLinkEnd* end);
int RCP_GetRouteValueList(const EDBS_ResultPair* pair, uint32_t index, int32_t* first, int32_t* second,
                          int32_t flag);
int RCP_GetRoutePointDetail(int32_t* section, int32_t* link);
int RCP_GetRouteLinkRecord(int32_t section, uint32_t link, RouteLinkRecord* record);
int RCP_GetRouteShapeForView(int32_t section, EDBS_Rect* rect);
int RCP_GetRouteOverview(int32_t section, uint32_t link, EDBS_Rect* rect);
int RCP_GetRouteOverviewB(int32_t section, uint32_t link, EDBS_Rect* rect);
int RCP_GetRouteDetail(EDBS_Rect* rect);
int RCP_GetSectionRect(int32_t section, EDBS_Rect* rect);
// out: the count, then up to four coordinate pairs.
int RCP_GetCourseArea(int32_t a, int32_t b, int32_t c, int32_t out[9]);
int RCP_GetCourseRoadData(int32_t a, int32_t b, int32_t c);
