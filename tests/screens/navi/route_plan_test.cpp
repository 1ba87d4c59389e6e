// The route plan through taps on the booted service, in both skins: the rows of the points,
// moving and deleting them, the route type, saving, and the calculations it starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_RoutePlan.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "platform/engines/RC.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// Puts a start, waypoints and a destination into the route service, opens the route plan as screen
// 55 and edits them by taps. The screen works on cached points, so the tests compare its rows with
// what the service holds: Return drops the edit, while starting guidance takes it over. Points
// must be committed before the screen is opened. Calculations run on the engine, so those tests
// note the model event count before the tap, wait for the result and then for the map, screen 2.
constexpr uint32_t kConfirm = 0x13000001, kCancel = 0x13000002;
constexpr uint32_t kReturn = 0x1c000000, kGuide = 0x1c000002, kCalculate = 0x1c000003, kDemo = 0x1c000004;
// Slot 0 has no delete button: its place, 0x1c000007, is the start row's kHere. Slots 1 to 5
// delete with 0x1c000008 to 0x1c00000c.
constexpr uint32_t kSave = 0x1c000006, kHere = 0x1c000007, kDelete = 0x1c000007;   // delete: + slot
// Rows also count by slot, from 0x1c000019 for the start to 0x1c00001e for the destination, right
// before the heading.
constexpr uint32_t kSet = 0x1c00000d, kRow = 0x1c000019, kHeading = 0x1c00001f, kRouteType = 0x1c020000;
constexpr uint32_t kType = 0x4c000000, kMoveUp = 0x4d000000, kMoveDown = 0x4d000001, kMoveClose = 0x4d000005;

// A point between home and the office, `share` of the way.
e2e::Spot Between(double share) {
    // Share 0 gives home and 1 the office; the cast cuts off the fraction.
    return {static_cast<int32_t>(e2e::kHome.x + (e2e::kOffice.x - e2e::kHome.x) * share),
            static_cast<int32_t>(e2e::kHome.y + (e2e::kOffice.y - e2e::kHome.y) * share)};
}

UIPointRec Point(e2e::Spot at, const char* name) {
    UIPointRec p;
    std::memset(&p, 0, sizeof p);
    // Copies at most one byte less than the field, so the zero from the memset always ends the
    // name.
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.x = p.roadX = at.x;
    p.y = p.roadY = at.y;
    return p;
}

// The points in the service, as the search screens leave them: start, waypoints, destination.
void PlanPoints(const std::vector<std::pair<e2e::Spot, const char*>>& waypoints, bool withDestination = true) {
    UILib_Route& route = UILib_Route::Instance();
    route.LoadRoutePoints(1, nullptr);
    // Empties the slots from start to destination, so that points of an earlier plan do not remain
    // between the new ones.
    for (int32_t i = 0; i <= ROUTE_DEST_SLOT; ++i) route.ClearRoutePoint(i);
    const UIPointRec start = Point(e2e::kHome, "Home"), dest = Point(e2e::kOffice, "Office");
    route.FillRoutePoint(0, &start, 0);
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const UIPointRec p = Point(waypoints[i].first, waypoints[i].second);
        // Slot 0 is the start, so the first waypoint goes to slot 1. Four fit; a fifth would land
        // in the destination's slot.
        route.FillRoutePoint(static_cast<int32_t>(i) + 1, &p, 0);
    }
    if (withDestination) route.FillRoutePoint(ROUTE_DEST_SLOT, &dest, 0);
    // The fills above change the cached points; the commit hands them to the service, where the
    // screen and ServicePointName find them.
    route.CommitRoutePoints(1, 1, 0);
}

std::string ServicePointName(int32_t slot) {
    DEPointRec p;
    std::memset(&p, 0, sizeof p);
    // Reads the service's point, not the cached one, so an edit that was not committed does not
    // show here.
    UILib_Route::Instance().GetRoutePoint(slot, &p);
    return p.name;
}

uint32_t SavedRouteCount() {
    uint32_t n = 0;
    UILib_SearchMgr::Instance().GetLibrary(Cell_RoutePlan::SAVED_ROUTES)->GetTotalCount(&n);
    return n;
}

}  // namespace

class RoutePlan : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 53});
        KeyboardStandIns();
    }
    void TearDown() override {
        // The hold is kept in the engine, not in the screen. Without this release, the
        // calculations of later tests would get no answer.
        RC_Test_HoldCalculations(0);
        InBothSkins<JourneyHarness>::TearDown();
    }
    // Rows of slots 1 to 5: text and whether it can be pressed.
    void ExpectRows(const std::vector<std::pair<std::string, bool>>& rows) {
        for (uint32_t slot = 1; slot <= 5; ++slot) {
            SCOPED_TRACE(slot);
            // rows must have five entries, slot 1 at index 0; the index is not checked.
            EXPECT_EQ(Text(kRow + slot), rows[slot - 1].first);
            EXPECT_EQ(Pressable(kRow + slot), rows[slot - 1].second);
            // Deleting is offered exactly where the row itself can be pressed, that is, for a slot
            // that holds a point.
            EXPECT_EQ(Pressable(kDelete + slot), rows[slot - 1].second);
        }
    }
};

NAVI_BOTH_SKINS(RoutePlan);

TEST_P(RoutePlan, ShowsThePointsAndMovesAWaypointUpAndDown) {
    PlanPoints({{Between(0.3), "A"}, {Between(0.6), "B"}});
    // A stored condition outside the four types is taken as the recommended route.
    UILib_Status::Instance().SetCalcCondition(4);
    ASSERT_TRUE(OpenCell(55));
    ASSERT_TRUE(FormShown(28));
    EXPECT_EQ(Text(kHeading), Gbk(348));
    EXPECT_EQ(Text(kRow), "Home");
    // An empty slot shows text 354 + slot, so slots 3 and 4 give 357 and 358.
    ExpectRows({{"A", true}, {"B", true}, {Gbk(357), false}, {Gbk(358), false}, {"Office", true}});
    // Slot 1 holds a point and slot 3 is empty: 278 goes with a set point, 279 with an empty one.
    EXPECT_EQ(Text(kSet + 1), Gbk(278));
    EXPECT_EQ(Text(kSet + 3), Gbk(279));
    EXPECT_EQ(Text(kRouteType), Gbk(360));

    // The first waypoint can only go down, the destination only up.
    struct {
        uint32_t slot;
        bool up, down;
    } const offers[] = {{1, false, true}, {2, true, true}, {5, true, false}};
    // Waypoint B in slot 2 can still go down although slots 3 and 4 are empty, because the
    // destination counts as its next point.
    for (const auto& o : offers) {
        SCOPED_TRACE(o.slot);
        ASSERT_TRUE(Tap(kRow + o.slot));
        ASSERT_TRUE(FormShown(77));
        EXPECT_EQ(Pressable(kMoveUp), o.up);
        EXPECT_EQ(Pressable(kMoveDown), o.down);
        ASSERT_TRUE(Tap(kMoveClose));
        EXPECT_FALSE(FormShown(77));
    }

    ASSERT_TRUE(Tap(kRow + 2));
    ASSERT_TRUE(Tap(kMoveUp));
    EXPECT_FALSE(FormShown(77));
    ExpectRows({{"B", true}, {"A", true}, {Gbk(357), false}, {Gbk(358), false}, {"Office", true}});
    ASSERT_TRUE(Tap(kRow + 2));
    ASSERT_TRUE(Tap(kMoveDown));   // A behind the destination
    // A move swaps with the next point that is set, not with the next slot: A jumps from slot 2
    // over the empty 3 and 4 to slot 5, and Office takes slot 2.
    ExpectRows({{"B", true}, {"Office", true}, {Gbk(357), false}, {Gbk(358), false}, {"A", true}});

    // Only the cache changed: Return cancels the edit and the service keeps its order.
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_NE(TopCell(), 55);
    EXPECT_EQ(ServicePointName(1), "A");
    EXPECT_EQ(ServicePointName(2), "B");
    EXPECT_EQ(UILib_Status::Instance().PickForRoutePlan, 0);
}

TEST_P(RoutePlan, DeletingAsksFirstAndClearsOnlyOnConfirm) {
    PlanPoints({{Between(0.5), "A"}});
    ASSERT_TRUE(OpenCell(55));
    ASSERT_TRUE(Tap(kDelete + 1));
    EXPECT_EQ(CellFW::GetMessageTextId(2), 367u);
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(Text(kRow + 1), "A");
    ASSERT_TRUE(Tap(kDelete + 1));
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(Text(kRow + 1), Gbk(355));
    EXPECT_FALSE(Pressable(kRow + 1));

    ASSERT_TRUE(Tap(kDelete + 5));
    // The destination has its own question, 368, where a waypoint has 367.
    EXPECT_EQ(CellFW::GetMessageTextId(2), 368u);
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(Text(kRow + 5), Gbk(359));
    // Without any point the calculations, the route type and Save are off.
    for (uint32_t id : {kGuide, kCalculate, kRouteType, kDemo, kSave}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Pressable(id));
    }
}

TEST_P(RoutePlan, WithOnlyTheDestinationNoMoveIsOffered) {
    PlanPoints({});
    ASSERT_TRUE(OpenCell(55));
    ExpectRows({{Gbk(355), false}, {Gbk(356), false}, {Gbk(357), false}, {Gbk(358), false}, {"Office", true}});
    ASSERT_TRUE(Tap(kRow + 5));
    // The row can be pressed, but there is no other point to swap with, so the move popup does not
    // open.
    EXPECT_FALSE(FormShown(77));
}

TEST_P(RoutePlan, HighwaysFirstIsOffWhileAvoidingHighwaysAndLiftsTheAvoidanceWhenChosen) {
    PlanPoints({});
    UILib_Status& status = UILib_Status::Instance();
    status.SetCalcCondition(0);
    // Bit 0x80 is the avoidance of highways; the other bits of the condition are kept.
    status.SetRouteCondition(status.GetRouteCondition() | 0x80);
    ASSERT_TRUE(OpenCell(55));
    ASSERT_TRUE(Tap(kRouteType));
    ASSERT_TRUE(FormShown(76));
    EXPECT_FALSE(Pressable(kType + 1));
    ASSERT_TRUE(Tap(kType + 3));
    EXPECT_FALSE(FormShown(76));
    EXPECT_EQ(Text(kRouteType), Gbk(363));
    EXPECT_EQ(status.GetCalcCondition(), 0);   // stored only by a calculation

    // Highways first, set another way, is the one type that lifts the bit.
    status.SetRouteCondition(status.GetRouteCondition() & ~0x80u);
    // The bit has to be cleared first, since type 1 cannot be pressed while it is set. Setting it
    // again after the choice creates the conflict that the calculation must resolve.
    ASSERT_TRUE(Tap(kRouteType));
    ASSERT_TRUE(Tap(kType + 1));
    status.SetRouteCondition(status.GetRouteCondition() | 0x80);
    ASSERT_TRUE(Tap(kCalculate));
    EXPECT_EQ(TopCell(), 53);
    EXPECT_EQ(status.GetCalcCondition(), 1);
    EXPECT_EQ(status.GetRouteCondition() & 0x80, 0u);
    EXPECT_EQ(status.CommitMode, 1);
}

TEST_P(RoutePlan, SavesUnderTheTypedNameAndNothingWithoutOne) {
    PlanPoints({});
    ASSERT_TRUE(OpenCell(55));
    // Compared with the count before, so the test does not depend on an empty store.
    const uint32_t before = SavedRouteCount();
    ASSERT_TRUE(Tap(kSave));
    EXPECT_EQ(TopCell(), 12 + UILib_KeyBoard::Instance().GetInputMode());
    // The screen proposes the names of start and destination joined by a hyphen; returning without
    // typing saves under that name.
    EXPECT_EQ(UILib_KeyBoard::Instance().GetInputText(), "Home-Office");
    PostUI(KeyboardStandIn::GO_BACK);
    ASSERT_EQ(TopCell(), 55);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 30u);
    EXPECT_EQ(SavedRouteCount(), before + 1);
    EXPECT_TRUE(UILib_KeyBoard::Instance().GetInputText().empty());

    Tick(1000);
    ASSERT_TRUE(Tap(kSave));
    // Must come after the tap, because opening the keyboard fills in the proposed name.
    UILib_KeyBoard::Instance().ClearInputText();
    PostUI(KeyboardStandIn::GO_BACK);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 0u);
    EXPECT_EQ(SavedRouteCount(), before + 1);

    // Fills up to ten from whatever is there: with one route saved, it adds "Route 1" to "Route
    // 9".
    for (uint32_t n = SavedRouteCount(); n < 10; ++n) {
        UIString name = ("Route " + std::to_string(n)).c_str();
        UILib_Route::Instance().SaveAsSavedRoute(name);
    }
    ASSERT_TRUE(Tap(kSave));
    EXPECT_EQ(TopCell(), 55);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 369u);
}

TEST_P(RoutePlan, TooShortACourseIsNotCalculated) {
    UILib_Route& route = UILib_Route::Instance();
    route.LoadRoutePoints(1, nullptr);
    // The destination lies 20 map units from the start, too near for a course.
    const UIPointRec start = Point(e2e::kHome, "Home"), near = Point({e2e::kHome.x + 20, e2e::kHome.y}, "Near");
    route.FillRoutePoint(0, &start, 0);
    route.FillRoutePoint(ROUTE_DEST_SLOT, &near, 0);
    route.CommitRoutePoints(1, 1, 0);
    ASSERT_TRUE(OpenCell(55));
    for (uint32_t id : {kCalculate, kDemo}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Tap(id));
        EXPECT_EQ(CellFW::GetMessageTextId(0), 28u);
        EXPECT_EQ(TopCell(), 55);
        // Lets the notice of the first button run out, so that the second round sees its own.
        Tick(1000);
    }
}

TEST_P(RoutePlan, AWaypointMovedUpIsGuidedInItsNewOrder) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    PlanPoints({{Between(0.3), "A"}, {Between(0.6), "B"}});
    ASSERT_TRUE(OpenCell(55));
    ASSERT_TRUE(Tap(kRow + 2));
    ASSERT_TRUE(Tap(kMoveUp));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kGuide));
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    EXPECT_EQ(UILib_Status::Instance().RouteReady, 1);
    EXPECT_EQ(UILib_Status::Instance().GuideJustStarted, 1);
    EXPECT_GT(UILib_Status::Instance().RouteTotal, 0);
    // Starting guidance has committed the edited order, unlike Return, which leaves the service as
    // it was.
    EXPECT_EQ(ServicePointName(1), "B");
    EXPECT_EQ(ServicePointName(2), "A");
}

TEST_P(RoutePlan, DemoStartsTheSimulatedDrive) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    PlanPoints({});
    ASSERT_TRUE(OpenCell(55));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(kDemo));
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    // Tells the demo from real guidance, since both end on the map with IsGuiding true.
    EXPECT_TRUE(UILib_Route::Instance().IsSimulatorLoop());
}

TEST_P(RoutePlan, NoResultInTimeSaysSoAndTheScreenStays) {
    PlanPoints({});
    ASSERT_TRUE(OpenCell(55));
    RC_Test_HoldCalculations(1);   // the engine never answers
    ASSERT_TRUE(Tap(kGuide));
    ASSERT_EQ(CellFW::GetMessageTextId(1), 105u) << "no calculation started";
    // Posts the time-out event directly instead of waiting for it. The check before it makes sure
    // a calculation is pending, as notice 105 is up.
    PostUI(Cell_RoutePlan::CALC_TIMEOUT_EVENT);
    EXPECT_EQ(CellFW::GetMessageTextId(0), 106u);
    EXPECT_EQ(TopCell(), 55);
    EXPECT_EQ(Text(kRow + 5), "Office");
}

TEST_P(RoutePlan, TheStartRowTakesTheVehiclePosition) {
    // The vehicle is put halfway to the office, so its position cannot be mistaken for the planned
    // start at home.
    ASSERT_TRUE(FeedGps(Between(0.5)));
    PlanPoints({});
    ASSERT_TRUE(OpenCell(55));
    ASSERT_TRUE(Tap(kHere));
    EXPECT_NE(Text(kRow), "Home");
    DEPointRec start;
    // Read from the cache, because no calculation has committed the new start yet.
    UILib_Route::Instance().GetCachedPoint(0, &start);
    EXPECT_NE(start.x, e2e::kHome.x);
    EXPECT_NE(start.x, 0);
}
