// Guidance-control proxy: the guidance engine's lifecycle and notifications,
// guidance start and stop on a course, the reroute flag, the per-point status of
// the guided course in the engine database, and the arrival record.
#pragma once

#include <cstdint>

#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/edbs/EDBS_Records.h"

// Lifecycle of the guidance group.
int SF_GCProxy_Initialize(int32_t mode);
int SF_GCProxy_Start(void);
int SF_GCProxy_Stop(void);
int SF_GCProxy_Finalize(void);

int GCP_Initialize(int32_t mode);   // engine, then its notification handlers
int GCP_Start(void);
int GCP_Stop(void);
int GCP_Finalize(void);

// Starts guidance on a course (mode 0 or 1, handed to the engine). 0 also when no
// point of the course is left to guide to (nothing started).
int GCP_StartGuide(CourseID course, int32_t mode);
int GCP_StopGuide(CourseID course);   // always 0
int GCP_ClearGuideData(void);
int GCP_UpdateCourse(const CourseID* course);
int GCP_GetCourseID(CourseID* course);
uint32_t GCP_GetGuideStatus(void);
int GCP_GetArrivalRecord(UGD_ArrivalRecord* record);
// 0 with the index, 1 when no point is left, -1 on failure.
int GCP_GetNextPoint(CourseID course, int32_t* index);
// status: the interface's point status 0..3.
int GCP_SetPointStatus(uint32_t ignored, int32_t index, uint32_t status);
int GCP_IsLastDestReached(CourseID course, int32_t* reached);
int GCP_SetRerouteFlag(CourseID course, uint32_t flag);
int GCP_GetSectionEndPosition(CourseID course, int32_t section, int32_t position[2]);
int GCP_ResetPointStates(CourseID course);
int GCP_PutCourseID(CourseID course);

// Arrival notification of the guidance engine (engine thread).
int32_t GCP_OnArrival(CourseID course, uint32_t pointIndex);
