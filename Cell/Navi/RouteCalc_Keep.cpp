#include "Cell/Navi/RouteCalc_Keep.h"

#include <cstring>

#include "Cell/Base/CellNavi.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr uint32_t kTextTooClose = 28, kTextCalcFailed = 106;
constexpr int32_t kRouteCalcCell = 53;

struct KeptCourse {
    bool kept;
    bool guided;
    DEPointRec points[ROUTE_SLOT_COUNT];
};

KeptCourse g_kept = {};

}  // namespace

void RouteCalc_StartFrom(RouteStart start) {
    if (start == ROUTE_START_UNDER_WAY)
        start = UILib_Route::Instance().IsGuiding() ? ROUTE_START_VEHICLE : ROUTE_START_KEPT;
    UILib_Status::Instance().CommitMode = start;
}

int RouteCalc_Calculate(CellNavi* screen, RouteStart start, const std::function<int()>& commit) {
    // Decided before the commit, which stops the guidance the start depends on.
    RouteCalc_KeepCourse();
    RouteCalc_StartFrom(start);
    const int committed = commit();
    if (committed == 0) {
        // Nothing was committed: the course stands as it was.
        RouteCalc_DropKeptCourse();
        screen->SayCourseRefused(kTextTooClose);
        return -1;
    }
    if (committed < 0 || UILib_Route::Instance().MultiRouteCalculate() != 0) {
        RouteCalc_PutKeptCourseBack();
        screen->SayCourseRefused(kTextCalcFailed);
        return -1;
    }
    screen->PushCell(kRouteCalcCell);
    return 0;
}

int RouteCalc_RouteTo(CellNavi* screen, const UIPointRec& point, RouteStart start) {
    return RouteCalc_Calculate(screen, start, [&point] { return UILib_Route::Instance().SetDestination(&point, 0); });
}

int RouteCalc_RouteToPlace(CellNavi* screen, const char* name, const char* address, uint16_t kind, int32_t x,
                           int32_t y, int32_t roadX, int32_t roadY, int32_t flags) {
    UIPointRec point;
    std::memset(&point, 0, sizeof point);
    UILib_Common::StrCopy(point.name, name ? name : "", sizeof point.name);
    UILib_Common::StrCopy(point.name2, address ? address : "", sizeof point.name2);
    point.kind = kind;
    point.x = x;
    point.y = y;
    point.roadX = roadX;
    point.roadY = roadY;
    point.flags = flags | static_cast<int32_t>(UILib_Route::PlaceKindFlag(kind));
    return RouteCalc_RouteTo(screen, point);
}

void RouteCalc_KeepCourse() {
    UILib_Route& route = UILib_Route::Instance();
    std::memset(&g_kept, 0, sizeof g_kept);
    bool destination = false;
    for (int32_t i = 0; i < ROUTE_SLOT_COUNT; ++i) {
        if (route.GetRoutePoint(i, &g_kept.points[i]) != 0) std::memset(&g_kept.points[i], 0, sizeof g_kept.points[i]);
        if (i > 0 && route.IsRoutePointSet(i)) destination = true;
    }
    g_kept.guided = destination && route.IsGuiding();
    g_kept.kept = true;
}

bool RouteCalc_HasKeptCourse() { return g_kept.kept; }

bool RouteCalc_KeptCourseGuided() { return g_kept.kept && g_kept.guided; }

void RouteCalc_DropKeptCourse() { g_kept.kept = false; }

bool RouteCalc_PutKeptCourseBack() {
    if (!g_kept.kept) return false;
    g_kept.kept = false;
    UILib_Route& route = UILib_Route::Instance();
    UILib_Status& status = UILib_Status::Instance();
    route.StopCalculate();
    // A guided course goes on from where the car is now, not from where the trip began; a
    // planned one, or one whose car has no fix or is on no road, keeps its own start.
    CurrentRoadInfo road{};
    const bool onRoad = route.GetCurrentRoadInfo(&road) == 0 && road.quality != 0 &&
                        (road.matchState == 1 || road.matchState == 2);
    const int32_t mode = status.CommitMode;
    status.CommitMode = g_kept.guided && onRoad ? ROUTE_START_VEHICLE : ROUTE_START_KEPT;
    route.LoadRoutePoints(1, g_kept.points);
    route.CommitRoutePoints(0, 0, 0);
    status.CommitMode = mode;
    if (g_kept.guided) route.RegularCalculate();
    return true;
}

void RouteCalc_CancelNewCourse() {
    // With nothing guided the course planned stays, for the next point to be added to it.
    if (RouteCalc_KeptCourseGuided()) RouteCalc_PutKeptCourseBack();
}

void RouteCalc_End() {
    RouteCalc_DropKeptCourse();
    UILib_Status::Instance().CommitMode = ROUTE_START_NONE;
}
