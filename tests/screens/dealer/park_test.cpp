// The car parks near the destination: what the main map's parking search left in the nearby
// library, the numbered marks on the map with the chosen one last, the new destination.
#include <cstring>
#include <string>

#include "Cell/Search/Cell_ListNearPark.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/NearbyCondition.h"
#include "Lib/PlaceRecord.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchNearby.h"
#include "Lib/UILib_View.h"
#include "Source/ISProxy/ViewProxy/ViewMark.h"
#include "platform/engines/RC.h"
#include "tests/screens/dealer/DealerScreens.h"

namespace {

using P = Cell_ListNearPark;

UILib_SearchNearby& Parking() {
    return *static_cast<UILib_SearchNearby*>(UILib_SearchMgr::Instance().GetLibrary(7));
}

int32_t MarksOnTheMap() {
    static MapMarkItem items[40];
    int32_t count = 0;
    ViewProp_BuildMarkBlock(0, &count, items);
    int32_t parks = 0;
    for (int32_t k = 0; k < count; ++k) parks += items[k].kind == 8192;   // the parking marks' slot
    return parks;
}

}  // namespace

class NearPark : public DealerScreens {
protected:
    void SetUp() override {
        DealerScreens::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2, 53});
        ASSERT_TRUE(FeedGps(e2e::kHome));
        UILib_Common::Instance().ParkingPoint[0] = e2e::kHome.x;
        UILib_Common::Instance().ParkingPoint[1] = e2e::kHome.y;
        // The car parks within 3 km, as the main map searches them.
        NearbyCondition c;
        std::memset(&c, 0, sizeof c);
        c.wordA = static_cast<uint32_t>(e2e::kHome.x);
        c.wordB = static_cast<uint32_t>(e2e::kHome.y);
        c.categoryCode = 0x4040;
        c.secondCode = 150;
        c.wordC = 3000;
        c.wordD = 20000;
        UILib_SearchNearby& parking = Parking();
        parking.SetNearbyCondition(c, 0);
        parking.SetPager(0);
        parking.SetPageSize(6);
        const size_t from = ModelEventCount();
        ASSERT_EQ(parking.ResetAndFill(), 0);
        ASSERT_TRUE(SearchAnswered(from));
        parking.SetDeferredPending(false);
        ASSERT_EQ(parking.RecalcPages(), 0);
        parks_ = std::min<int32_t>(static_cast<int32_t>(parking.GetTotal()), 6);
        ASSERT_GE(parks_, 2);
    }
    int32_t parks_ = 0;   // the rows of the first page
    const P::ParkMarks& Marks() { return static_cast<P*>(Top())->LastMarks(); }
};

TEST_P(NearPark, TheParksAreMarkedWithTheChosenOneLast) {
    ASSERT_TRUE(OpenOver(2, 85));
    EXPECT_EQ(Text(P::HEADING), Gbk(88));
    EXPECT_EQ(Text(P::RETURN), Gbk(89));
    EXPECT_EQ(Text(P::DESTINATION), Gbk(513));
    const uint32_t n = static_cast<uint32_t>(parks_);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(P::ROW_0 + i).empty(), i >= n) << i;
        EXPECT_EQ(Visible(P::DIRECTION_0 + i), i < n) << i;
    }
    MultiTextButton* first = Control(P::ROW_0)->AsMultiTextButton();
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(first->GetText4().empty());
    // Name, area and address, and the distance all drawn, none over another.
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(TextsApart(P::ROW_0 + i), 3) << i;
        EXPECT_TRUE(ShownWhole(P::ROW_0 + i)) << DrawnText(P::ROW_0 + i);
    }
    EXPECT_FALSE(Control(P::ROW_0 + 1)->AsMultiTextButton()->IsSelected());
    ASSERT_EQ(Marks().count, n);
    EXPECT_EQ(Marks().entries[n - 1][2], 17);   // the first row, chosen, drawn last
    EXPECT_EQ(Marks().entries[0][2], static_cast<int32_t>(n));   // in the chosen one's place
    EXPECT_EQ(MarksOnTheMap(), static_cast<int32_t>(n));

    ASSERT_TRUE(Tap(P::ROW_0 + 1));
    EXPECT_EQ(static_cast<P*>(Top())->GetSelectedRow(), 1);
    EXPECT_EQ(Marks().entries[n - 1][2], 18);
    EXPECT_EQ(Marks().entries[0][2], 1);
    EXPECT_TRUE(Control(P::ROW_0 + 1)->AsMultiTextButton()->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    const P::ParkMarks before = Marks();
    ASSERT_TRUE(Tap(P::ROW_0 + 1));   // the chosen one again: nothing changes
    EXPECT_EQ(std::memcmp(&before, &Marks(), sizeof before), 0);

    // Leaving takes the marks off the map.
    ASSERT_TRUE(Tap(P::RETURN));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(MarksOnTheMap(), 0);
}

// The map draws into its view's rectangle and centres on the chosen car park there: the list
// stands beside that rectangle, not over it, and the road label is the map's own.
TEST_P(NearPark, TheListStandsBesideTheMapThatCentresOnTheChosenCarPark) {
    ASSERT_TRUE(OpenOver(2, 85));
    const uint16_t* view = UILib_View::Instance().GetEntry(10).rect;
    auto overlaps = [&](uint32_t id) {
        UIComponent* c = Control(id);
        if (!c) return true;
        return c->GetLeft() < view[0] + view[2] && view[0] < c->GetLeft() + c->GetWidth() &&
               c->GetTop() < view[1] + view[3] && view[1] < c->GetTop() + c->GetHeight();
    };
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(overlaps(P::ROW_0 + i)) << i;
        EXPECT_FALSE(overlaps(P::DIRECTION_0 + i)) << i;
    }
    for (uint32_t id : {P::HEADING, P::RETURN, P::DESTINATION}) EXPECT_FALSE(overlaps(id)) << std::hex << id;
    EXPECT_TRUE(overlaps(P::ROAD));
}

// A car park at the centre itself (the destination was a car park) reads "0 m" and points
// nowhere; the others keep their directions.
TEST_P(NearPark, ACarParkAtTheCentrePointsNowhere) {
    PlaceRecord records[6];
    std::memset(records, 0, sizeof records);
    int32_t n = 0;
    Parking().GetPageItems(records, 6, &n);
    ASSERT_GE(n, 2);
    UILib_Common::Instance().ParkingPoint[0] = records[0].x;
    UILib_Common::Instance().ParkingPoint[1] = records[0].y;
    ASSERT_FALSE(UILib_Route::Instance().IsRoutePointSet(5));
    ASSERT_TRUE(OpenOver(2, 85));
    UIString zero;
    EXPECT_EQ(std::string(Control(P::ROW_0)->AsMultiTextButton()->GetText4().c_str()),
              UILib_Common::FormatDistance(zero, 1, 0).c_str());
    EXPECT_FALSE(Visible(P::DIRECTION_0));
    for (int32_t i = 1; i < n; ++i) EXPECT_TRUE(Visible(P::DIRECTION_0 + static_cast<uint32_t>(i))) << i;
}

TEST_P(NearPark, TheChosenParkBecomesTheDestination) {
    ASSERT_TRUE(OpenOver(2, 85));
    ASSERT_TRUE(Tap(P::ROW_0 + 1));
    const P::ParkMarks marks = Marks();
    // Held, so that the course read is the one committed, not one the calculation replaces.
    RC_Test_HoldCalculations(1);
    ASSERT_TRUE(Tap(P::DESTINATION));
    EXPECT_EQ(TopCell(), 53);
    DEPointRec point;
    std::memset(&point, 0, sizeof point);
    EXPECT_EQ(UILib_Route::Instance().GetRoutePoint(5, &point), 0);
    RC_Test_HoldCalculations(0);
    EXPECT_EQ(point.x, marks.entries[parks_ - 1][0]);
    EXPECT_EQ(point.y, marks.entries[parks_ - 1][1]);
}

TEST_P(NearPark, AParkingSearchStillRunningBuildsNoScreen) {
    Parking().SetDeferredPending(true);
    OpenOver(2, 85);
    EXPECT_FALSE(FormShown(P::FORM));
    EXPECT_EQ(MarksOnTheMap(), 0);
    EXPECT_TRUE(SawLine("Cell_ListNearPark"));
    Parking().SetDeferredPending(false);
}

NAVI_BOTH_SKINS(NearPark);
