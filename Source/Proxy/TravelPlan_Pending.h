// Calls of the route plan into modules that are not built yet. Each has a neutral
// definition in TravelPlan_Pending.cpp until its module defines it.
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/engines/MM.h"

// Map view: the road name at a point of the main view as a zero-terminated text of at
// most size - 1 bytes (any road within 20 metres).
inline int ISP_VIEW_GetRoadNameAtPoint(int32_t x, int32_t y, char* name, uint32_t size) {
    if (!name || size == 0) return -1;
    name[0] = '\0';
    const IS_ViewPoint point{x, y};
    IS_ViewRoadName found{};
    const int rc = ISP_VIEW_GetRoadNameAtPoint(0, &point, 0, reinterpret_cast<uint8_t*>(&found), nullptr, 0);
    if (rc != 0) return rc;
    uint32_t n = found.length < sizeof found.text ? found.length : sizeof found.text;
    if (n > size - 1) n = size - 1;
    for (uint32_t i = 0; i < n; ++i) name[i] = found.text[i];
    name[n] = '\0';
    return 0;
}
// Road-data service queries on a course.
int32_t RoadDataService_QueryArea(int32_t a, int32_t b, int32_t max, int32_t c, int32_t* pairs, int32_t* count);
int32_t RoadDataService_CourseQuery(CourseID course, int32_t a, int32_t b, int32_t c);
