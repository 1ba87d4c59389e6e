/*
 * Builds a destination point from a place, commits it to the route library and pushes the
 * calculation screen. The present course is kept before the library sees the new point; both
 * failure paths drop the kept course again, while success leaves it.
 */
#include "Cell/Search/SearchDest.h"

#include <cstring>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr uint32_t kTextTooClose = 28;
constexpr int32_t kRouteCalc = 53;

bool WantsFlag40(uint16_t kind) { return kind == 0x3380 || kind == 0x3400 || kind == 0x3580 || kind == 0x3080; }

}  // namespace

int SearchDest_RouteTo(CellNavi* screen, const char* name, const char* address, uint16_t kind, int32_t x, int32_t y,
                       int32_t flags) {
    return SearchDest_RouteTo(screen, name, address, kind, x, y, x, y, flags);
}

int SearchDest_RouteTo(CellNavi* screen, const char* name, const char* address, uint16_t kind, int32_t x, int32_t y,
                       int32_t roadX, int32_t roadY, int32_t flags) {
    UIPointRec point;
    std::memset(&point, 0, sizeof point);
    UILib_Common::StrCopy(point.name, name ? name : "", sizeof point.name);
    UILib_Common::StrCopy(point.name2, address ? address : "", sizeof point.name2);
    point.kind = kind;
    point.x = x;
    point.y = y;
    point.roadX = roadX;
    point.roadY = roadY;
    // Flags 2 with kind 0x3380 become 0x42; with kind 0x3000 they stay 2.
    point.flags = flags | (WantsFlag40(kind) ? 0x40 : 0);
    UILib_Route& route = UILib_Route::Instance();
    RouteCalc_KeepCourseForNewPoint();   // put back when the new one is cancelled
    const int committed = route.SetDestination(&point, 0);
    if (committed == 0) {
        RouteCalc_DropKeptCourse();
        screen->ShowMessage(MSG_CHANNEL_NOTICE, kTextTooClose, MSG_NO_TAG);
        return -1;
    }
    // The calculation is started only after a positive commit result: zero has already returned,
    // and a negative one ends this test before the call.
    if (committed < 0 || route.MultiRouteCalculate() != 0) {
        RouteCalc_DropKeptCourse();
        screen->OnRouteCalcNotStarted();
        return -1;
    }
    screen->PushCell(kRouteCalc);
    return 0;
}
