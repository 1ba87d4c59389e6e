// Cancel (or the back key) on the route calculation screen while the engine still works:
// the calculation stops and the main map guides nothing; both skins.
#include <gtest/gtest.h>

#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_Route.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/RC.h"
#include "tests/screens/mapfaults/MapFixture.h"

class RouteCancel : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 53; }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        MapFixture::TearDown();
    }
    // The trip set and its calculation started and held, the calculation screen over the map.
    void CalculateHeld() {
        ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
        RC_Test_HoldCalculations(1);
        ASSERT_EQ(UILib_Route::Instance().MultiRouteCalculate(), 0);
        Click(0x7000005);   // the function menu, from which the calculation screen opens
        ASSERT_EQ(TopCell(), 5);
        Click(kPushClick + 53);
        ASSERT_EQ(TopCell(), 53);
    }
};

TEST_P(RouteCancel, CancelStopsTheCalculationAndItsResultGuidesNothing) {
    ToMap(false);
    struct Case {
        const char* how;
        bool key;
    } cases[] = {{"cancel button", false}, {"back key", true}};
    for (const Case& c : cases) {
        CalculateHeld();
        const size_t from = ModelEventCount();
        if (c.key) {
            static_cast<CellNavi*>(Top())->OnBack(0, 0, 0);
            Click(kBackClick);
        } else {
            ASSERT_TRUE(Tap(RC_CANCEL)) << c.how;
        }
        ASSERT_TRUE(Reached(2)) << c.how;
        RC_Test_HoldCalculations(0);
        // A result the engine still sends would come now.
        EXPECT_LT(WaitModel(ME_SF_CALC_RESULT, from, std::chrono::seconds(2)), 0) << c.how;
        Pump();
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding()) << c.how;
        // A notice the engine had sent before the stop, handed on only now.
        PostModel(ME_SF_CALC_RESULT);
        EXPECT_FALSE(UILib_Route::Instance().IsGuiding()) << c.how << ", late notice";
        EXPECT_TRUE(FormShown(FU_FORM)) << c.how;
    }
}

MAP_BOTH_SKINS(RouteCancel);
