// Calls of the guidance information into modules that are not built yet (map
// marks and guide-view overlays of the map view, the road data service's data
// log). Each has a neutral definition in RGProxy_Pending.cpp until its module
// defines it.
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "platform/engines/UG.h"

// Road data service: the data log.
int32_t RoadDataService_StartDataLog(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t RoadDataService_DataLogOn(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t RoadDataService_DataLogOff(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
