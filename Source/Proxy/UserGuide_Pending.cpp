// Neutral stand-ins for calls into modules that are not built yet (see
// UserGuide_Pending.h). Weak, so that the module's own definition
// takes over; delete each one as its module lands.
#include "Source/Proxy/UserGuide_Pending.h"

#include "Source/Proxy/TravelPlan_Result.h"

#define PENDING __attribute__((weak))

// Test builds without the map-matching proxy take the vehicle as on the road.
PENDING int RMP_IsVehicleOnRoad(void) { return 1; }

