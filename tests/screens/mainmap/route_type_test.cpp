// A route type changed while guiding, from the route menu or the road list: the new route
// is guided, and the screen's time-out, left behind, ends nothing later, also when another
// screen covers the one that changed it; both skins.
#include <gtest/gtest.h>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_RouteMenu.h"
#include "Cell/Navi/Cell_RouteRoadList.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/RC.h"
#include "tests/screens/mainmap/MapFixture.h"

namespace {

constexpr uint32_t kMenuRouteType = 0x1b000004, kListRouteType = 0x1d000007, kPopupFirst = 0x4c000000;
constexpr uint32_t kMenuGoToMap = 0x1b000000, kListGoToMap = 0x1d000009;
constexpr int32_t kCover = 5;   // a stand-in screen

// Where the route type is changed: the route menu, or the road list opened from it.
struct Place {
    const char* from;
    int32_t cell;
    uint32_t open, goToMap;
};
const Place kPlaces[] = {{"route menu", 52, kMenuRouteType, kMenuGoToMap}, {"road list", 57, kListRouteType, kListGoToMap}};

// The real screen, which also opens screen n on a click of kPushClick + n (as a driver opens
// another screen over it).
template <class Real>
class Coverable : public Real {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        constexpr uint32_t kPush = 0x7F000000;
        if (id == 0x4a801 && p1 > kPush && p1 < kPush + 256) return this->PushCell(static_cast<int32_t>(p1 - kPush)), 0;
        return Real::OnEvent(id, p1, p2);
    }
};

}  // namespace

class RouteType : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        UseCell(52, [] { return static_cast<Cell*>(new Coverable<Cell_RouteMenu>); });
        UseCell(57, [] { return static_cast<Cell*>(new Coverable<Cell_RouteRoadList>); });
    }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        MapFixture::TearDown();
    }
    bool Own(int32_t id) const override { return id == 52 || id == 57; }
    // From the main map, the route-type popup of the place.
    void OpenTypePopup(const Place& c) {
        Click(0x7000002);   // the route menu
        ASSERT_EQ(TopCell(), 52) << c.from;
        if (c.cell == 57) {
            Click(0x1b000003);   // its road list
            ASSERT_EQ(TopCell(), 57) << c.from;
        }
        Click(c.open);
    }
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
    for (const Place& c : kPlaces) {
        OpenTypePopup(c);
        if (HasFatalFailure()) return;
        ChangeType(c.from);
        Tick(121000);
        EXPECT_TRUE(UILib_Route::Instance().IsGuiding()) << c.from << ": the time-out ended guidance";
    }
}

// The driver opens another screen while the new route is calculated: the answer, taken by
// that screen, is guided, and two minutes on no time-out of the covered screen ends guidance,
// neither under the other screen nor back on the one that changed the type.
TEST_P(RouteType, AChangeCoveredBeforeItsAnswerStaysGuidedPastTheTimeOut) {
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    for (const Place& c : kPlaces) {
        OpenTypePopup(c);
        if (HasFatalFailure()) return;
        const int32_t other = UILib_Status::Instance().GetCalcCondition() == 0 ? 2 : 0;
        CourseID guidedBefore = EDBA_INVALID_COURSEID, temporary = EDBA_INVALID_COURSEID;
        UILib_Route::Instance().GetCourseIDPair(&guidedBefore, &temporary);
        RC_Test_HoldCalculations(1);
        const size_t before = ModelEventCount();
        Click(kPopupFirst + static_cast<uint32_t>(other));
        ASSERT_EQ(CellFW::GetMessageTextId(1), 105u) << c.from << ": no calculation started";
        Click(kPushClick + kCover);
        ASSERT_EQ(TopCell(), kCover) << c.from;
        RC_Test_HoldCalculations(0);
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, before), 0) << c.from;
        ASSERT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); })) << c.from;
        CourseID guided = EDBA_INVALID_COURSEID;
        UILib_Route::Instance().GetCourseIDPair(&guided, &temporary);
        EXPECT_NE(guided, guidedBefore) << c.from << ": the new route is not the one guided";
        Tick(121000);
        EXPECT_TRUE(UILib_Route::Instance().IsGuiding()) << c.from << ": a time-out under the other screen ended guidance";
        CloseTop();
        ASSERT_EQ(TopCell(), c.cell) << c.from;
        Tick(121000);
        EXPECT_TRUE(UILib_Route::Instance().IsGuiding()) << c.from << ": the time-out ended guidance";
        EXPECT_NE(CellFW::GetMessageTextId(0), 106u) << c.from;
        Click(c.goToMap);
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; })) << c.from;
    }
}

MAP_BOTH_SKINS(RouteType);
