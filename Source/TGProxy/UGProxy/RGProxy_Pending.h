// Calls of the guidance information into modules that are not built yet (map
// marks and guide-view overlays of the map view, the road data service's data
// log). Each has a neutral definition in RGProxy_Pending.cpp until its module
// defines it.
#pragma once

#include <cstdint>

#include "platform/engines/UG.h"

// Map view: show a map mark at a position (extra: the mark's value word).
int ISP_VIEW_SetMarkItem(uint32_t mark, const int32_t position[2], uint32_t extra);
// Guide-view overlays: the engine's progress, display and picture notices.
int32_t GVP_OnProgressNotice(CourseID course, int32_t routePosition, const uint32_t* positionA,
                             const uint32_t* positionB, int16_t value);
int32_t GVP_OnDisplayNotice(const UG_GuideDisplayItem* item);
int32_t UG_NotifyMVGuideInfo(const UG_MVGuideInfo* info);
// Road data service: the data log.
int32_t RoadDataService_StartDataLog(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t RoadDataService_DataLogOn(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t RoadDataService_DataLogOff(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
