// The vehicle operations of the route-plan interface reach the map-matching proxy with their
// arguments and hand its answer back, bracketed by the trace markers; what has no place to
// go is refused before the proxy is asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Source/Proxy/TravelPlan.h"
#include "tests/service/ForwardRecorder.h"

namespace {

// The proxy operations reached, by name.
std::vector<std::string> Called() {
    std::vector<std::string> names;
    for (const Call& call : g_calls) names.push_back(call.name);
    return names;
}

}  // namespace

int RMP_GetCurrentPosition(int32_t record[3]) {
    Rec("RMP_GetCurrentPosition", {});
    record[0] = 111, record[1] = 222, record[2] = 1;
    return g_result;
}
int RMP_GetCurrentRoadInfo(CurrentRoadInfo* info) {
    Rec("RMP_GetCurrentRoadInfo", {});
    if (info) info->roadKind = RMP_ROAD_KIND_EXPRESS;
    return g_result;
}
int RMP_GetMatchState(uint32_t* state) {
    Rec("RMP_GetMatchState", {});
    *state = g_result == 0 ? 2 : RMP_MATCH_STATE_UNKNOWN;
    return g_result;
}
int32_t g_setAt[3] = {};
int RMP_SetCarPosition(int32_t x, int32_t y, uint16_t heading) {
    Rec("RMP_SetCarPosition", {});
    g_setAt[0] = x, g_setAt[1] = y, g_setAt[2] = heading;
    return g_result;
}
int RMP_MatchCommand(void) {
    Rec("RMP_MatchCommand", {});
    return 0;
}

namespace {

class VehicleForwardTest : public ForwardTest {};

}  // namespace

TEST_F(VehicleForwardTest, EveryOperationReachesTheMapMatchingProxy) {
    int32_t matched[4] = {0, 0, 0, 77};
    CurrentRoadInfo road{};
    uint32_t state = 9;
    uint16_t value = 5;
    const struct {
        const char* op;
        std::function<int()> call;
        const char* proxy;
        std::function<void()> check;   // what reached the caller
    } rows[] = {
        {"GetMatchedPosition", [&] { return PIF_GetMatchedPosition(matched, sizeof matched); },
         "RMP_GetCurrentPosition",
         [&] {
             // The 12-byte record only: the caller's fourth word stays.
             EXPECT_EQ(matched[0], 111);
             EXPECT_EQ(matched[1], 222);
             EXPECT_EQ(matched[2], 1);
             EXPECT_EQ(matched[3], 77);
         }},
        {"GetCurrentRoadInfo", [&] { return PIF_GetCurrentRoadInfo(&road); }, "RMP_GetCurrentRoadInfo",
         [&] { EXPECT_EQ(road.roadKind, uint32_t(RMP_ROAD_KIND_EXPRESS)); }},
        {"GetVehicleState", [&] { return PIF_GetVehicleState(&state); }, "RMP_GetMatchState",
         [&] { EXPECT_EQ(state, g_result == 0 ? 2u : uint32_t(RMP_MATCH_STATE_UNKNOWN)); }},
        {"RefreshMatching", [&] { return PIF_RefreshMatching(&value, 1, 2), g_result; }, "RMP_MatchCommand",
         [&] { EXPECT_EQ(value, 0); }},
        // A map direction (65536 a turn, 0 east, 16384 north) reaches the engine as a heading in
        // degrees from north, clockwise: east is 90.
        {"SetCarPosition", [&] { return PIF_SetCarPosition(333, 444, 0); }, "RMP_SetCarPosition",
         [&] {
             EXPECT_EQ(g_setAt[0], 333);
             EXPECT_EQ(g_setAt[1], 444);
             EXPECT_EQ(g_setAt[2], 90);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.op);
        for (int result : {0, -1}) {
            Reset(result);
            EXPECT_EQ(row.call(), result);
            EXPECT_EQ(Called(), std::vector<std::string>{row.proxy});
            EXPECT_EQ(g_traceIn, 1);
            EXPECT_EQ(g_traceOut, 1);
            row.check();
        }
    }
}

TEST_F(VehicleForwardTest, NoPlaceForTheAnswerIsRefused) {
    int32_t small[2] = {};
    EXPECT_EQ(PIF_GetMatchedPosition(small, sizeof small), -1);
    EXPECT_EQ(PIF_GetMatchedPosition(nullptr, 12), -1);
    EXPECT_EQ(PIF_GetVehicleState(nullptr), -1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(g_asserts, 3);
    PIF_RefreshMatching(nullptr, 0, 0);
    EXPECT_EQ(Called(), std::vector<std::string>{"RMP_MatchCommand"});
}
