// What the route facade tells of the course and the vehicle: whether the course may be split
// into alternatives, and the name of the place the vehicle is at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Lib/UILib_View.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"
#include "tests/uilib/route/RouteFacadeEnv.h"

namespace routefacade {
namespace {

using e2e::kHome;
using e2e::kOffice;

void WriteConfig(const std::string& text) {
    std::ofstream(std::string(getenv("NAVI_HOME")) + "/navi.ini") << text;
    VKL_Config_Reload();
}

class RouteInfo : public RouteFacade {
protected:
    void TearDown() override {
        VKL_Test_SetFreeMemory(-1);
        RouteFacade::TearDown();
    }
};

TEST_F(RouteInfo, OnlyACourseToOneDestinationMaySplitAndOnlyWhenEverythingAllowsIt) {
    const UIPointRec home = Point(kHome, "Home");
    const UIPointRec office = Point(kOffice, "Office");
    EXPECT_EQ(Route().GetCourseData91(), 0) << "no course";
    Route().SetStartPoint(&home);
    ASSERT_EQ(Route().SetDestination(&office, 0), 1);
    EXPECT_EQ(Route().GetCourseData91(), 1);
    EXPECT_FALSE(Route().IsMultiRouteAllowed()) << "switched off by default";

    VKL_Test_SetFreeMemory(64 << 20);
    const struct {
        const char* config;
        int64_t freeBytes;
        uint32_t routeCondition;
        bool allowed;
    } cases[] = {
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=7\n", 64 << 20, 0, true},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=6\n", 64 << 20, 0, false},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n", 64 << 20, 0, false},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=2\n[RPG]\nRC_MEM_SIZE=7\n", 64 << 20, 0, false},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=7\n", 8388608, 0, false},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=7\n", 8388609, 0, true},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=7\n", 64 << 20, 0x80, false},
        {"[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=7\n", 64 << 20, 0x40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        WriteConfig(c.config);
        VKL_Test_SetFreeMemory(c.freeBytes);
        ASSERT_EQ(Status().SetRouteCondition(c.routeCondition), 0);
        EXPECT_EQ(Route().IsMultiRouteAllowed(), c.allowed) << c.freeBytes << " " << c.routeCondition;
    }

    // A waypoint: the course is never split.
    WriteConfig("[COMMON]\nFUNC_MULTI_ROUTE_CALC=1\n[RPG]\nRC_MEM_SIZE=7\n");
    VKL_Test_SetFreeMemory(64 << 20);
    ASSERT_EQ(Status().SetRouteCondition(0), 0);
    const UIPointRec via = Point(East(kHome, 700), "Via", 1);
    ASSERT_EQ(Route().InsertWaypoint(&via, 0), 1);
    EXPECT_EQ(Route().GetCourseData91(), 0);
    EXPECT_FALSE(Route().IsMultiRouteAllowed());
}

// The nearest place of interest within the engine's radius of where the vehicle stands, as
// the map data has it ("" when there is none).
std::string PlaceNear(Spot at) {
    MapDataPoiQuery query{};
    query.filters = MAPDATA_POI_RADIUS;
    query.centre = {at.x, at.y};
    query.radius = UG_PLACE_RADIUS;
    MapDataPoi nearest{};
    return MapData_QueryPois(&query, &nearest, 1) == 1 ? nearest.name : "";
}

TEST_F(RouteInfo, TheStartIsNamedByThePlaceAtTheVehicleOrElseByItsRoad) {
    // A place of interest near the demo trip's start: the vehicle stands on the road beside it.
    MapDataPoiQuery query{};
    query.filters = MAPDATA_POI_RADIUS;
    query.centre = {kHome.x, kHome.y};
    query.radius = 2000;
    MapDataPoi places[64];
    const int n = MapData_QueryPois(&query, places, 64);
    ASSERT_GT(n, 0);
    Spot at{};
    std::string expected;
    for (int k = 0; k < n && expected.empty(); ++k) {
        const VKL_MapPos p = {places[k].position.x, places[k].position.y};
        Route().SetCarPosition(&p, 0);
        ASSERT_TRUE(Position(&at));
        expected = PlaceNear(at);
    }
    ASSERT_FALSE(expected.empty()) << "no place of interest beside a road near the start";
    EXPECT_EQ(std::string(Route().GetGuidanceName17().c_str()), expected);
    Route().LoadRoutePoints(1, nullptr);
    Route().ClearRoutePoint(0);
    Route().FillStartFromPosition();
    RoutePoint start{};
    Route().GetCachedPoint(0, &start);
    Route().CancelEdit();
    EXPECT_EQ(std::string(start.name), expected);
    EXPECT_EQ(std::string(start.text2), expected);

    // On a stretch of the ring highway far from every place: no place, the start takes the road.
    Spot lonely{};
    bool found = false;
    const MapDataGraph* graph = MapData_GetGraph();
    ASSERT_NE(graph, nullptr);
    for (uint32_t link = 0; link < graph->linkCount && !found; ++link) {
        if (graph->links[link].roadClass != 0) continue;
        const MapDataPoint* points = nullptr;
        uint32_t count = 0;
        if (MapData_GetLinkShape(link, &points, &count) != 0 || count < 2) continue;
        const VKL_MapPos p = {points[0].x + (points[1].x - points[0].x) / 2, points[0].y + (points[1].y - points[0].y) / 2};
        Route().SetCarPosition(&p, 0);
        found = Position(&lonely) && PlaceNear(lonely).empty();
    }
    ASSERT_TRUE(found) << "every stretch of the ring has a place beside it";
    EXPECT_TRUE(Route().GetGuidanceName17().empty());
    const std::string road = UILib_View::Instance().GetCurrentRoadName().c_str();
    Route().LoadRoutePoints(1, nullptr);
    Route().ClearRoutePoint(0);
    Route().FillStartFromPosition();
    Route().GetCachedPoint(0, &start);
    Route().CancelEdit();
    EXPECT_EQ(std::string(start.name), road);
}

// The calculation-result event carries nothing of the calculation it reports: the facade tells
// whether the one being handled is the result of the calculation it started last.
TEST_F(RouteInfo, AResultOfAnEarlierCalculationIsNotTakenForTheLatest) {
    const UIPointRec home = Point(kHome, "Home");
    const UIPointRec office = Point(kOffice, "Office");
    Route().SetStartPoint(&home);
    ASSERT_EQ(Route().SetDestination(&office, 0), 1);
    EXPECT_FALSE(Route().IsOwnCalcResult()) << "nothing calculated yet";
    size_t from = EventCount();
    ASSERT_EQ(Route().RegularCalculate(), 0);
    const int first = WaitEvent(ME_SF_CALC_RESULT, from);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(Route().IsOwnCalcResult());
    // The next line of a batch: a new destination and calculation, before the first result
    // has been handled.
    const UIPointRec other = Point(East(kHome, 900), "Other");
    ASSERT_EQ(Route().SetDestination(&other, 0), 1);
    from = EventCount();
    ASSERT_EQ(Route().RegularCalculate(), 0);
    EXPECT_FALSE(Route().IsOwnCalcResult()) << "the first calculation's result answers the second";
    ASSERT_GE(WaitEvent(ME_SF_CALC_RESULT, from), 0);
    EXPECT_TRUE(Route().IsOwnCalcResult());
}

}  // namespace
}  // namespace routefacade
