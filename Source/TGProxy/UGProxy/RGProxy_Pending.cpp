// Neutral stand-ins for calls into modules that are not built yet (see the header).
// Weak, so that the module's own definition takes over; delete each one as its
// module lands.
#include "Source/TGProxy/UGProxy/RGProxy_Pending.h"

#define PENDING __attribute__((weak))

// No road data service yet: no data log.
PENDING int32_t RoadDataService_StartDataLog(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
PENDING int32_t RoadDataService_DataLogOn(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
PENDING int32_t RoadDataService_DataLogOff(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
