// The route calculation screen's legs: on a course by way of a crossing, the leg shown
// steps back to the crossing's leg and on to the destination's, and no further either way.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Cell/Navi/Cell_RouteCalc.h"
#include "tests/screens/route/RouteScreens.h"

namespace routescreens {
namespace {

constexpr e2e::Spot kVia = {1072470336, 367784410};

class RouteCalcLegs : public RouteScreens {
protected:
    RouteCalcLegs() { standIns_ = {2, 3, 55, 57, 58}; }
    Cell_RouteCalc& calc() { return *static_cast<Cell_RouteCalc*>(Top()); }
    int32_t LegPicture() { return Multi(RC_LEG)->GetPicture(); }
};

TEST_P(RouteCalcLegs, TheLegShownStepsWithinTheLegsOfTheCourse) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    UIPointRec via;
    std::memset(&via, 0, sizeof via);
    std::strcpy(via.name, "Crossing");
    via.x = via.roadX = kVia.x;
    via.y = via.roadY = kVia.y;
    ASSERT_EQ(Route().InsertWaypoint(&via, 0), 1);
    std::vector<int32_t> slots;
    for (int32_t slot = 1; slot <= 5; ++slot)
        if (Route().IsRoutePointSet(slot)) slots.push_back(slot);
    ASSERT_EQ(slots.size(), 2u);
    ASSERT_EQ(slots.back(), 5);

    const size_t from = ModelEventCount();
    ASSERT_EQ(Route().MultiRouteCalculate(), 0);
    ASSERT_TRUE(OpenCell(53));
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_GUIDE); }));
    // Whichever leg the results left shown, the first is reached by stepping back and kept.
    const int32_t shown = LegPicture();
    ASSERT_TRUE(shown == 505 + slots.front() || shown == 505 + 5) << "leg picture " << shown;

    calc().ShowPreviousLeg();
    EXPECT_EQ(LegPicture(), 505 + slots.front());
    const std::string first = Text1(RC_LEG);
    EXPECT_NE(first, "");
    calc().ShowPreviousLeg();
    EXPECT_EQ(LegPicture(), 505 + slots.front()) << "no leg before the first";
    EXPECT_EQ(Text1(RC_LEG), first);
    calc().ShowNextLeg();
    EXPECT_EQ(LegPicture(), 505 + 5);
    EXPECT_NE(Text1(RC_LEG), "");
    calc().ShowNextLeg();
    EXPECT_EQ(LegPicture(), 505 + 5) << "no leg after the last";
    // Stepping changes only the leg shown: the buttons stay as the complete course left them.
    EXPECT_TRUE(Pressable(RC_GUIDE));
    EXPECT_TRUE(Pressable(RC_EDIT));
}

INSTANTIATE_TEST_SUITE_P(BothSkins, RouteCalcLegs, ::testing::Values(0, 1), SkinName);

}  // namespace
}  // namespace routescreens
