// Calls of guidance control and the guidance interface into modules that are not
// built yet (map view, driving simulator, map matching, guidance information,
// road data). Each has a neutral definition in UserGuide_Pending.cpp until its
// module defines it.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS_Records.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"

// Map view: remove a map mark; reset the guidance display; one display flag of a view.
int ISP_VIEW_ClearMarkItem(uint32_t mark, uint32_t value);
int ISP_VIEW_ResetGuideInfo(void);
int ISP_VIEW_SetDispFlags(int32_t view, uint32_t flags, int32_t on);
int ISP_VIEW_CheckDispFlags(int32_t view, uint32_t flags, int32_t* set);
// Driving simulator: running flag, course end reached, vehicle off the road.
int DSP_GetRunning(void);
int DSP_IsCourseEndReached(void);
int DSP_SetVehicleOffRoad(int32_t offRoad);
// Map matching: 1 when the vehicle is matched to a road.
int RMP_IsVehicleOnRoad(void);
// Road data ahead of the vehicle.
int32_t RoadDataService_Reset(int32_t mode);
