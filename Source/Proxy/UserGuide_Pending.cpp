// Neutral stand-ins for calls into modules that are not built yet (see
// UserGuide_Pending.h). Weak, so that the module's own definition
// takes over; delete each one as its module lands.
#include "Source/Proxy/UserGuide_Pending.h"

#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"

#define PENDING __attribute__((weak))

// The simulator's running flag is the driving-simulator proxy's; it never reaches
// the course end while it does not drive.
PENDING int DSP_GetRunning(void) { return DSP_IsRunning(); }
PENDING int DSP_IsCourseEndReached(void) { return 0; }
PENDING int DSP_SetVehicleOffRoad(int32_t) { return 0; }
// No map matching yet: taken as on the road.
PENDING int RMP_IsVehicleOnRoad(void) { return 1; }
PENDING int32_t RoadDataService_Reset(int32_t) { return 0; }

