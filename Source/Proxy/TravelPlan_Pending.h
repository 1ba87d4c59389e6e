// Calls of the route plan into modules that are not built yet. Each has a neutral
// definition in TravelPlan_Pending.cpp until its module defines it.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"

// Map matching: the matched vehicle position.
int32_t MM_GetCurrentPosition(int32_t* x, int32_t* y);
// Map view: show courses (0, 1 or 4); the road name at a point of the main view.
int ISP_VIEW_SetCourse(uint32_t count, const CourseID* ids);
int ISP_VIEW_GetRoadNameAtPoint(int32_t x, int32_t y, char* name, uint32_t size);
// Road-data service queries on a course.
int32_t RoadDataService_QueryArea(int32_t a, int32_t b, int32_t max, int32_t c, int32_t* pairs, int32_t* count);
int32_t RoadDataService_CourseQuery(CourseID course, int32_t a, int32_t b, int32_t c);
