// The journey fixture itself: the booted service's model events reach an open screen,
// and the vehicle moves by GPS fixes and by the simulator.
#include <gtest/gtest.h>

#include <vector>

#include "Lib/UILib_Route.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/JourneyHarness.h"

namespace {

std::vector<uint32_t> g_heard;

// Hears what the window's queue hands to the top screen.
class Listening : public Cell {
public:
    int OnEvent(uint32_t id, uint32_t, uint32_t) override {
        if ((id & 0xFFFF0000u) == 0x30000u) g_heard.push_back(id & 0xFFFFu);
        return 1;
    }
};

bool Heard(uint32_t model) {
    for (uint32_t id : g_heard)
        if (id == model) return true;
    return false;
}

double Metres(e2e::Spot a, e2e::Spot b) { return MapData_Distance(a.x, a.y, b.x, b.y); }

}  // namespace

class Journey : public JourneyHarness {
protected:
    void SetUp() override {
        JourneyHarness::SetUp();
        g_heard.clear();
        UseCell(60, [] { return static_cast<Cell*>(new Listening); });
        ASSERT_TRUE(OpenCell(60));
    }
};

TEST_F(Journey, TheCalculationResultReachesTheOpenScreen) {
    ASSERT_TRUE(Booted());
    ASSERT_TRUE(CalculateTrip());
    EXPECT_TRUE(Heard(ME_SF_CALC_RESULT));
}

TEST_F(Journey, AGpsFixAndTheSimulatorMoveTheVehicle) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    e2e::Spot at{};
    ASSERT_TRUE(Position(&at));
    EXPECT_LT(Metres(at, e2e::kHome), 30.0);

    ASSERT_TRUE(GuideTrip());
    ASSERT_TRUE(StartSimulator());
    e2e::Spot before{};
    ASSERT_TRUE(Position(&before));
    ASSERT_TRUE(Drive(20));
    ASSERT_TRUE(Position(&at));
    EXPECT_GT(Metres(at, before), 20.0);
}

// The guidance follows the simulated vehicle on a thread of its own, which a busy machine
// runs late: a drive returns once the guidance has the vehicle where the drive left it, so
// what the screens read of the way ahead is that of the new place, not of the start.
TEST_F(Journey, ADriveReturnsOnceTheGuidanceHasTheVehicleWhereItWasDriven) {
    ASSERT_TRUE(GuideTrip());
    ASSERT_TRUE(StartSimulator());
    UILib_Route& route = UILib_Route::Instance();
    uint32_t time = 0, before = 0, after = 0;
    ASSERT_TRUE(Drive(1));
    ASSERT_EQ(route.GetLastPointGuidance(&time, &before), 0);
    const double from = MM_Test_GetDriven();
    UG_Test_SetFollowDelay(300);
    const bool driven = Drive(30);
    UG_Test_SetFollowDelay(0);
    ASSERT_TRUE(driven);
    ASSERT_EQ(route.GetLastPointGuidance(&time, &after), 0);
    const double metres = MM_Test_GetDriven() - from;
    ASSERT_GT(metres, 100.0);
    EXPECT_NEAR(static_cast<double>(before) - after, metres, 3.0) << "left " << before << " m, then " << after << " m";
}

TEST_F(Journey, PumpingGivesUpAtTheDeadlineAndMovesTheScreensClockWhenAsked) {
    const uint32_t start = VKL_Fenrik_GetTickCount();
    EXPECT_FALSE(PumpUntil([] { return false; }, std::chrono::milliseconds(30)));
    EXPECT_EQ(VKL_Fenrik_GetTickCount(), start);
    EXPECT_TRUE(PumpUntil([&] { return VKL_Fenrik_GetTickCount() - start >= 1000; }, std::chrono::seconds(5), 100));
}
