// A route type changed while guiding, from the route menu or the road list: the new route
// is guided, and the screen's time-out, left behind, ends nothing later; both skins.
#include <gtest/gtest.h>

#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/screens/mapfaults/MapFixture.h"

namespace {

constexpr uint32_t kMenuRouteType = 0x1b000004, kListRouteType = 0x1d000007, kPopupFirst = 0x4c000000;

}  // namespace

class RouteType : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 52 || id == 57; }
    // The popup's other route type, then the recalculation's result back on the main map.
    void ChangeType(const char* from) {
        const int32_t other = UILib_Status::Instance().GetCalcCondition() == 0 ? 2 : 0;
        const size_t before = ModelEventCount();
        Click(kPopupFirst + static_cast<uint32_t>(other));
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, before), 0) << from;
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; })) << from;
        ASSERT_TRUE(UILib_Route::Instance().IsGuiding()) << from;
    }
};

TEST_P(RouteType, AChangeWhileGuidingStaysGuidedPastTheTimeOut) {
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    struct Case {
        const char* from;
        int32_t cell;
        uint32_t open;
    } cases[] = {{"route menu", 52, kMenuRouteType}, {"road list", 57, kListRouteType}};
    for (const Case& c : cases) {
        Click(0x7000002);   // the route menu
        ASSERT_EQ(TopCell(), 52) << c.from;
        if (c.cell == 57) {
            Click(0x1b000003);   // its road list
            ASSERT_EQ(TopCell(), 57) << c.from;
        }
        Click(c.open);
        ChangeType(c.from);
        Tick(121000);
        EXPECT_TRUE(UILib_Route::Instance().IsGuiding()) << c.from << ": the time-out ended guidance";
    }
}

MAP_BOTH_SKINS(RouteType);
