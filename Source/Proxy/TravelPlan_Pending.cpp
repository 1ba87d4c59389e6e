// Neutral stand-ins for calls into modules that are not built yet (see the header).
// Weak, so that the module's own definition takes over; delete each one as its
// module lands.
#include "Source/Proxy/TravelPlan_Pending.h"


#define PENDING __attribute__((weak))

// No map matching yet: no position.
PENDING int32_t RoadDataService_QueryArea(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t* count) {
    if (count) *count = 0;
    return -1;
}
PENDING int32_t RoadDataService_CourseQuery(CourseID, int32_t, int32_t, int32_t) { return -1; }
