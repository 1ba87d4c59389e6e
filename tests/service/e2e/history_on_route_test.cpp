// The histories of a committed trip are written once its route has been calculated: a
// destination whose route cannot be calculated goes into none of them.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"
#include "tests/support/DriverStoryEnv.h"

namespace e2e {
namespace {

uint32_t Count(uint32_t list) {
    uint32_t n = 0;
    return EDBS_UserData_GetCount(list, &n) == EDBS_OK ? n : 9999;
}

class HistoryOnRoute : public DriverStory {
protected:
    // The trip committed with both histories asked for, then calculated as alternatives.
    void CommitAndCalculate(Spot to) {
        ASSERT_EQ(CommitTrip(kHome, to, 1, 1), 0);
        EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), 0u) << "written before the route was calculated";
        const size_t from = EventCount();
        ASSERT_EQ(PIF_MultiRouteCalculate(), 0);
        ASSERT_GE(WaitEvent(ME_SF_CALC_RESULT, from), 0);
    }
};

TEST_F(HistoryOnRoute, OnlyATripWhoseRouteIsCalculatedGoesIntoTheHistories) {
    Boot();
    CommitAndCalculate({2, 2});   // off every road
    EXPECT_EQ(Count(EDBS_LIST_START_HIST), 0u);
    EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), 0u);
    EXPECT_EQ(Count(EDBS_LIST_ROUTE_HIST), 0u);

    CommitAndCalculate(kOffice);
    EXPECT_EQ(Count(EDBS_LIST_START_HIST), 1u);
    EXPECT_EQ(Count(EDBS_LIST_DEST_HIST), 1u);
    ASSERT_EQ(Count(EDBS_LIST_ROUTE_HIST), 1u);
    // The route carries the time it was set: the history list labels it with it.
    RouteHistEntry route;
    ASSERT_EQ(EDBS_UserData_Get(EDBS_LIST_ROUTE_HIST, 0, &route), 0);
    VKL_Fenrik_Time now, stamped;
    ASSERT_EQ(VKL_Fenrik_GetLocalTime(&now), 0);
    std::memcpy(&stamped, route.opaque4, sizeof stamped);
    EXPECT_EQ(stamped.year, now.year);
    EXPECT_GE(stamped.month, 1);
    EXPECT_STREQ(route.points[5].name, "Office");
    Exit();
}

}  // namespace
}  // namespace e2e
