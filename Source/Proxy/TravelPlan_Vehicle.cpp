// The route-plan interface's questions about the vehicle: its matched position, the road it
// is on and its state, answered by the map-matching proxy.
#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"

namespace {
const uint32_t kTraceBase = 0x10700 + 0xA0;   // after the route plan's own numbers
const uint32_t kMatchedPositionSize = 3 * sizeof(int32_t);
}  // namespace

int PIF_GetMatchedPosition(void* record, uint32_t size) {
    SF_PifTrace trace(kTraceBase, 1);
    if (!record || size < kMatchedPositionSize) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t position[3];
    const int rc = RMP_GetCurrentPosition(position);
    std::memcpy(record, position, kMatchedPositionSize);
    return rc;
}

int PIF_SetCarPosition(int32_t x, int32_t y, uint16_t direction) {
    SF_PifTrace trace(kTraceBase, 5);
    // A map direction (north 16384, counted counter-clockwise) becomes the vehicle's heading
    // in degrees from north, clockwise.
    const uint32_t heading = (16384u - direction) & 0xFFFFu;
    const uint16_t degrees = static_cast<uint16_t>(heading * 360u / 65536u);
    return RMP_SetCarPosition(x, y, degrees);
}

int PIF_GetCurrentRoadInfo(CurrentRoadInfo* record) {
    SF_PifTrace trace(kTraceBase, 2);
    return RMP_GetCurrentRoadInfo(record);
}

int PIF_GetVehicleState(uint32_t* state) {
    SF_PifTrace trace(kTraceBase, 3);
    if (!state) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return RMP_GetMatchState(state);
}

void PIF_RefreshMatching(uint16_t* value, int32_t /*a*/, int32_t /*b*/) {
    SF_PifTrace trace(kTraceBase, 4);
    if (value) *value = 0;
    RMP_MatchCommand();
}
