// Neutral stand-ins for calls into modules that are not built yet (see the header).
// Weak, so that the module's own definition takes over; delete each one as its
// module lands.
#include "Source/TGProxy/UGProxy/RGProxy_Pending.h"

#define PENDING __attribute__((weak))

// No map view yet: nothing drawn.
PENDING int ISP_VIEW_SetMarkItem(uint32_t, const int32_t*, uint32_t) { return 0; }
// No guide view yet: the notices are taken and dropped.
PENDING int32_t GVP_OnProgressNotice(CourseID, int32_t, const uint32_t*, const uint32_t*, int16_t) { return 0; }
PENDING int32_t GVP_OnDisplayNotice(const UG_GuideDisplayItem*) { return 0; }
PENDING int32_t UG_NotifyMVGuideInfo(const UG_MVGuideInfo*) { return 0; }
// No road data service yet: no data log.
PENDING int32_t RoadDataService_StartDataLog(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
PENDING int32_t RoadDataService_DataLogOn(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
PENDING int32_t RoadDataService_DataLogOff(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
