// The route facade's reads for the main map's route strip, the
// parallel-road question of map matching, and a petrol station made the next point.
#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Route.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/MM.h"

namespace {

constexpr uint32_t kStripPointsKey = 240;

int32_t GuidanceValue(uint32_t key) {
    uint32_t value = 0;
    if (PIF_GetGuidanceValueA(&value, key) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t UILib_Route::GetGuidanceData240() { return GuidanceValue(kStripPointsKey); }

int UILib_Route::GetGuidanceData241(int32_t n, uint32_t (*points)[2]) {
    if (PIF_GetGuidancePairs(n, points) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Route::GetGuidanceData242(int32_t x, int32_t y, uint32_t out[2]) {
    if (!out || PIF_GetGuidanceValueB(static_cast<uint32_t>(x), static_cast<uint32_t>(y), out) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Route::SetMatchOption2024(int32_t road) {
    if (MM_Operation2024(road) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Route::GetMatchOption2025(int32_t* kind, int32_t* first) {
    int32_t values[2] = {0, 0};
    if (!kind || !first || MM_Operation2025(values) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    *kind = values[0];
    *first = values[1] == 1 ? 1 : 0;
    return 0;
}

int UILib_Route::InsertFirstWaypoint(const UIPointRec* point, int32_t forced) {
    if (!point) return -1;
    LoadRoutePoints(1, nullptr);
    // A slot is free for the point when it is empty or already passed; slot 5 is never
    // taken, so the destination stays where it is.
    auto ahead = [&](int32_t i) { return Points[i].kind != 0 && Points[i].passed == 0; };
    int32_t free = 1;
    while (free < ROUTE_DEST_SLOT && ahead(free)) ++free;
    if (free == ROUTE_DEST_SLOT) {
        UI_CHECK_FAILED();
        return -1;
    }
    for (int32_t i = free; i > 1; --i) SwapRoutePoints(i, i - 1);
    FillRoutePoint(1, point, forced);
    return CommitUnlessTooShort(1, 1);
}
