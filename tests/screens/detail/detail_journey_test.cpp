// The detail page on the booted system, in both skins: a blocked area placed from it,
// given its days and kept, which the route then goes around; the place made the vehicle's
// start-up position, from which the next route starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/screens/detail/DetailScreens.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/support/DriverStoryEnv.h"

namespace {

// The route helpers of the service's story fixture.
struct Routes : e2e::DriverStory {
    using e2e::DriverStory::MetresFromRoute;
    using e2e::DriverStory::Metres;
    using e2e::DriverStory::Temporary;
    using e2e::DriverStory::Current;
    using e2e::DriverStory::SpotAwayFromRoute;
};

constexpr int32_t kHalfSide = 150;

// The map-browse screen's stand-in: places the area at the browse point and goes back to the
// place detail, as the screen does when the driver saves it there.
class BlockPlacer : public CellNavi {
public:
    enum : uint32_t { SAVE = 0x2FFF3 };
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id != SAVE) return CellNavi::OnEvent(id, p1, p2);
        UILib_BlockedArea* areas = static_cast<UILib_BlockedArea*>(UILib_SearchMgr::Instance().GetLibrary(14));
        const UIListItem& at = UILib_View::Instance().GetBrowseItem();
        areas->SetNewArea(at.name, at.x, at.y, kHalfSide);
        areas->AddArea();
        UILib_Status::Instance().PickForBlockedArea = 0;
        JumpCell(UILib_Status::Instance().MapBrowseReturn ? 48 : 45, -1);
        return 0;
    }
};

}  // namespace

class DetailJourneyBase : public JourneyHarness {
protected:
    void SetUp() override {
        JourneyHarness::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directory_symlink(std::string(NAVI_TEST_ROOT) + "/InputData", Home() + "/InputData");
        UseCell(3, [] { return static_cast<Cell*>(new BlockPlacer); });
        UseCell(2, [] { return static_cast<Cell*>(new MapStandIn); });
        UILib_Status::Instance().ShowOnMap = 0;
    }
    static CourseID Course() {
        const CourseID temporary = Routes::Temporary();
        return temporary != EDBA_INVALID_COURSEID ? temporary : Routes::Current();
    }
    // A spot on the calculated route, away from both ends.
    static bool SpotOnRoute(e2e::Spot* at) {
        const CourseID course = Course();
        const int32_t x0 = std::min(e2e::kHome.x, e2e::kOffice.x), x1 = std::max(e2e::kHome.x, e2e::kOffice.x);
        const int32_t y0 = std::min(e2e::kHome.y, e2e::kOffice.y), y1 = std::max(e2e::kHome.y, e2e::kOffice.y);
        for (int32_t x = x0; x <= x1; x += 1000) {
            for (int32_t y = y0 - 20000; y <= y1 + 20000; y += 1000) {
                const e2e::Spot s = {x, y};
                if (Routes::Metres(s, e2e::kHome) > 500 && Routes::Metres(s, e2e::kOffice) > 500 &&
                    Routes::MetresFromRoute(course, s) < 8) {
                    *at = s;
                    return true;
                }
            }
        }
        return false;
    }
};

typedef InBothSkins<DetailJourneyBase> DetailJourney;
NAVI_BOTH_SKINS(DetailJourney);

TEST_P(DetailJourney, ABlockedAreaPlacedFromTheDetailKeepsItsDaysAndTheRouteGoesAroundIt) {
    ASSERT_TRUE(CalculateTrip());
    e2e::Spot spot;
    ASSERT_TRUE(SpotOnRoute(&spot));

    UILib_View::Instance().SetBrowsePoint(detail_test::Place("Block", spot.x, spot.y));
    ASSERT_TRUE(OpenCell(48));
    ASSERT_TRUE(Tap(0x4700000D));
    ASSERT_EQ(TopCell(), 3);
    PostUI(BlockPlacer::SAVE);
    ASSERT_EQ(TopCell(), 48);
    EXPECT_EQ(UILib_Status::Instance().PickForBlockedArea, 0);

    // The blocked-area list selects it and opens the editor; Tuesday and Thursday only.
    UILib_SearchBase* areas = UILib_SearchMgr::Instance().GetLibrary(14);
    ASSERT_EQ(areas->ResetAndFill(), 0);
    UILib_SearchMgr::Instance().SetCurrentLibraryId(14);
    UILib_Status::Instance().SearchMode = 12;
    ASSERT_TRUE(OpenCell(50));
    ASSERT_TRUE(Tap(0x49000000));
    ASSERT_EQ(TopCell(), 77);
    for (uint32_t id : {0x6b000001u, 0x6b000002u, 0x6b000004u, 0x6b000006u, 0x6b000007u}) ASSERT_TRUE(Tap(id));
    ASSERT_TRUE(Tap(0x6b000000));
    ASSERT_TRUE(Tap(0x49000008));
    Tick(1100);
    ASSERT_EQ(areas->ResetAndFill(), 0);
    ASSERT_TRUE(OpenCell(50));
    EXPECT_EQ(Text(0x49000000), ::Gbk(464) + "," + ::Gbk(466));
    UIListItem stored;
    ASSERT_EQ(areas->GetItem(0, &stored), 0);
    EXPECT_EQ(stored.secondByte, 0x14);
    EXPECT_EQ(stored.secondCode, static_cast<uint32_t>(kHalfSide));

    ASSERT_TRUE(CalculateTrip());
    EXPECT_GT(Routes::MetresFromRoute(Course(), spot), kHalfSide);
}

TEST_P(DetailJourney, APlaceBecomesTheStartUpPosition) {
    ASSERT_TRUE(CalculateTrip());
    e2e::Spot spot;
    ASSERT_TRUE(SpotOnRoute(&spot));
    UILib_View::Instance().SetBrowsePoint(detail_test::Place("Start", spot.x, spot.y));
    ASSERT_TRUE(OpenCell(48));
    ASSERT_TRUE(Pressable(0x4700000E));
    ASSERT_TRUE(Tap(0x4700000E));
    EXPECT_EQ(TopCell(), 48);
    EXPECT_TRUE(UILib_Route::Instance().IsCarPositionSet());
    e2e::Spot now;
    ASSERT_TRUE(Position(&now));
    EXPECT_LT(Routes::Metres(now, spot), 30);
    // Kept on the card for the next start.
    EXPECT_TRUE(std::filesystem::exists(Card() + "/" MM_POSITION_FILE));
}

// A course planned from home and not guided, the vehicle then put at a place off it: the next
// destination is calculated from there, so the length the calculation screen sums up is that of
// the roads guidance then lists, the first of them starting at the vehicle.
TEST_P(DetailJourney, AfterANewStartUpPositionTheNextRouteStartsThere) {
    ASSERT_TRUE(CalculateTrip());
    e2e::Spot spot;
    ASSERT_TRUE(Routes::SpotAwayFromRoute(Course(), 400, &spot));
    UILib_View::Instance().SetBrowsePoint(detail_test::Place("Start", spot.x, spot.y));
    ASSERT_TRUE(OpenCell(48));
    ASSERT_TRUE(Tap(0x4700000E));
    e2e::Spot now;
    ASSERT_TRUE(Position(&now));

    // The office, guided to from the address book.
    EDBS_EntryId entry;
    ASSERT_EQ(detail_test::Book().AddEntry(detail_test::Place("Office", e2e::kOffice.x, e2e::kOffice.y), &entry), 0);
    ASSERT_TRUE(OpenCell(31));
    ASSERT_TRUE(PumpUntil([&] { return Visible(0x3C000001); }));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(0x3C000001));
    ASSERT_EQ(TopCell(), 53);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_GUIDE); }));
    DEPointRec start;
    ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(0, &start), 0);
    EXPECT_LT(Routes::Metres({start.x, start.y}, now), 30);
    RouteConditionRecord summaries;
    ASSERT_EQ(UILib_Route::Instance().GetMultiRouteConditions(&summaries), 0);
    const int32_t selected = static_cast<Cell_RouteCalc*>(Top())->GetSelected();
    const uint32_t summary = summaries.entries[UILib_Common::MapCalcCondition(selected)].words[0];

    ASSERT_TRUE(Tap(RC_GUIDE));
    ASSERT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); }));
    RGP_RoadListRow rows[64];
    uint32_t count = 0;
    ASSERT_EQ(PIF_GetRoadListPage(0, 0, 64, &count, 0, rows), 0);
    ASSERT_GT(count, 0u);
    EXPECT_LT(Routes::Metres({rows[0].x, rows[0].y}, now), 30);
    uint32_t roads = 0;
    for (uint32_t i = 0; i < count; ++i) roads += rows[i].length;
    EXPECT_NEAR(static_cast<double>(summary), static_cast<double>(roads), 10.0);
}
