#include "Cell/Navi/RouteCalc_Keep.h"

#include <cstring>

#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"

namespace {

struct KeptCourse {
    bool kept;
    bool guided;
    DEPointRec points[ROUTE_SLOT_COUNT];
};

KeptCourse g_kept = {};

}  // namespace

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

void RouteCalc_KeepCourseForNewPoint() {
    RouteCalc_KeepCourse();
    UILib_Status::Instance().CommitMode = UILib_Route::Instance().IsGuiding() ? 2 : 1;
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
    // The kept start stands as it was: the commit must not take the vehicle's place for it.
    const int32_t mode = status.CommitMode;
    status.CommitMode = 1;
    route.LoadRoutePoints(1, g_kept.points);
    route.CommitRoutePoints(0, 0, 0);
    status.CommitMode = mode;
    if (g_kept.guided) route.RegularCalculate();
    return true;
}
