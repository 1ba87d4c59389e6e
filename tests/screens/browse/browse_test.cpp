// The main road on the real engines, in both skins: the main map's second touch
// opens map browsing around the vehicle, a point is set as destination, the
// route calculation shows the four alternatives, and the countdown starts
// guidance on the main map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/CellNavi.h"
#include "Cell/Base/ScreenQuery.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "platform/edbs/EDBS.h"
#include "Form/Components/UIComponent.h"
#include "platform/engines/IS_View.h"
#include "platform/engines/RC.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/boot/StartFixture.h"

namespace {

class CoverStandIn : public CellNavi {};

std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

constexpr uint32_t kStartMenuClose = 0x5E000001;

uint32_t DestHistoryCount() {
    uint32_t n = 0;
    return EDBS_UserData_GetCount(EDBS_LIST_DEST_HIST, &n) == EDBS_OK ? n : 9999;
}

}  // namespace

// Parameter: the skin style (0 first, 1 second).
class MainRoad : public StartFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t id : {5, 6, 12, 23, 32, 52, 55, 57, 60, 88})
            UseCell(id, [] { return static_cast<Cell*>(new CoverStandIn); });
        const uint8_t skin = static_cast<uint8_t>(GetParam());
        Stored([skin](UILib_Status& s) { s.SetSkin(skin); });
        ASSERT_TRUE(FeedGps(e2e::kHome));
        Start();
        ASSERT_TRUE(Reached(1));
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_TRUE(Reached(2));
        Tick(100);
        if (GetParam() == 0) {
            ASSERT_TRUE(Tap(kStartMenuClose));
        }
    }
    void Dispatch(uint32_t id, uint32_t p1 = 0, uint32_t p2 = 0) {
        CellController::GetInstance().DispatchEvent(UIEvent(id, p1, p2, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
    }
    // The second touch on the main map opens browsing around the vehicle.
    void OpenBrowsing() {
        Dispatch(0x4a801, 0x7000003);   // the function panel closed first
        ASSERT_TRUE(Tap(FU_MAP_AREA));
        ASSERT_TRUE(Tap(FU_MAP_AREA));
        ASSERT_EQ(TopCell(), 3);
    }
    // As a list's show-on-map: the point stored, then browsing opened over the main map.
    void BrowseAt(e2e::Spot at) {
        UIListItem item;
        item.name = "Office";
        item.x = item.x2 = at.x;
        item.y = item.y2 = at.y;
        UILib_View::Instance().SetBrowsePoint(item);
        UILib_View::Instance().SetBrowseMode(0);
        ASSERT_TRUE(OpenCell(3));
        ASSERT_EQ(TopCell(), 3);
    }
    Cell_MapBrowse& browse() { return *static_cast<Cell_MapBrowse*>(Top()); }
    // The map at rest: the view engine neither moving nor drawing, and the screens told so.
    static bool AtRest() {
        return IS_View_Test_Moving(1) == 0 && IS_View_Test_WaitDrawn(1, 100) == 0 &&
               !UILib_View::Instance().IsScrolling();
    }
    Cell_RouteCalc& calc() { return *static_cast<Cell_RouteCalc*>(Top()); }
    // Dest. on the browse point until every alternative has its length.
    void CalculateToPoint() {
        // The harness's fix is not matched to a road, so the start is set as the route plan sets it.
        UIPointRec start;
        std::memset(&start, 0, sizeof start);
        start.x = start.roadX = e2e::kHome.x;
        start.y = start.roadY = e2e::kHome.y;
        UILib_Route::Instance().SetStartPoint(&start);
        const size_t before = ModelEventCount();
        ASSERT_TRUE(Tap(MB_DEST));
        ASSERT_EQ(TopCell(), 53);
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, before), 0);
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_GUIDE); }));
    }
};

TEST_P(MainRoad, BrowsingOpensInModeZeroWithItsBarsAndDestHereIsTooClose) {
    OpenBrowsing();
    EXPECT_EQ(browse().GetMode(), 0);
    EXPECT_TRUE(FormShown(MB_FORM));
    EXPECT_TRUE(FormShown(MB_FUNC_FORM));
    EXPECT_TRUE(FormShown(MB_ACTION_FORM));
    EXPECT_FALSE(Visible(MB_RETURN));
    EXPECT_EQ(TextUtf8(MB_VEHICLE), "定位");
    EXPECT_EQ(TextUtf8(MB_DEST), "设终点");
    // Standing still: no idle timer.
    EXPECT_EQ(browse().IdleTimerHandle(), 0u);
    // The point is the vehicle's position: start and destination too close.
    ASSERT_TRUE(Tap(MB_DEST));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 28u);
    // Up with the tap, before any tick of its second, and read whole.
    EXPECT_TRUE(FormShown(18));
    EXPECT_EQ(Text(0x12660000), TextOf(28));
    EXPECT_TRUE(ShownWhole(0x12660000)) << ScreenQuery_Utf8(DrawnText(0x12660000));
    EXPECT_FALSE(UILib_Route::Instance().IsRoutePointSet(5) && ModelEventCount() == 0);
    // The collapse and re-open of the panels.
    ASSERT_TRUE(Tap(0x7000003));
    EXPECT_FALSE(FormShown(MB_FUNC_FORM));
    EXPECT_TRUE(Visible(MB_POINT_BUTTON));
    Dispatch(0x4a801, MB_PANEL_BUTTON);
    EXPECT_TRUE(FormShown(MB_FUNC_FORM));
    EXPECT_FALSE(Visible(MB_POINT_BUTTON));
    // Vehicle goes back to the main map.
    ASSERT_TRUE(Tap(MB_VEHICLE));
    EXPECT_EQ(TopCell(), 2);
}

std::vector<uint32_t> g_waits;

TEST_P(MainRoad, AHeldPenScrollsAndItsReleaseWaitsThroughTheInjectedWait) {
    g_waits.clear();
    Cell_ViewBase::SetSettleWait([](uint32_t ms) { g_waits.push_back(ms); });
    OpenBrowsing();
    ASSERT_TRUE(Press(MB_MAP_AREA, 800));
    Cell_ViewBase::SetSettleWait(nullptr);
    EXPECT_EQ(g_waits, std::vector<uint32_t>{100});
    EXPECT_EQ(TopCell(), 3);
}

TEST_P(MainRoad, TheAutoReturnTimerLeadsBackToTheMainMapOnlyWithAFix) {
    OpenBrowsing();
    if (UILib_Common::Instance().GetGpsState() == 49) {
        EXPECT_EQ(browse().AutoReturnTimerHandle(), 0u);
        Tick(61000);
        EXPECT_EQ(TopCell(), 3);
        return;
    }
    EXPECT_NE(browse().AutoReturnTimerHandle(), 0u);
    Tick(59000);
    EXPECT_EQ(TopCell(), 3);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }, std::chrono::seconds(5), 500));
}

TEST_P(MainRoad, DestinationAcrossTownShowsTheAlternativesAndTheCountdownStartsGuidance) {
    BrowseAt(e2e::kOffice);
    CalculateToPoint();
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    EXPECT_TRUE(FormShown(RC_OPTIONS_FORM));
    // Each alternative with its name and a length other than "0 m".
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(RC_OPTION_0 + i), TextOf(101 + static_cast<int32_t>(i)));
        MultiTextButton* m = Control(RC_OPTION_0 + i)->AsMultiTextButton();
        ASSERT_NE(m, nullptr);
        // Across town: more than a kilometre on any of them.
        const std::string length = m->GetText2().c_str();
        EXPECT_NE(length.find("km"), std::string::npos) << i << ": " << length;
    }
    EXPECT_EQ(TextUtf8(RC_GUIDE), "开始导航");
    EXPECT_NE(TextUtf8(RC_DESTINATION).find("Office"), std::string::npos);
    // Countdown 9 ... 0, then guidance on the main map.
    Tick(1000);
    EXPECT_EQ(TextUtf8(RC_GUIDE), "开始导航 ( 9 )");
    Tick(8000);
    EXPECT_EQ(TextUtf8(RC_GUIDE), "开始导航 ( 1 )");
    EXPECT_EQ(TopCell(), 53);
    Tick(1000);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    EXPECT_GT(UILib_Status::Instance().RouteTotal, 0);
    EXPECT_EQ(Depth(), 1u);
}

TEST_P(MainRoad, TouchingAnAlternativeStopsTheCountdownAndGuideStillStarts) {
    BrowseAt(e2e::kOffice);
    CalculateToPoint();
    Tick(2000);
    EXPECT_NE(calc().CountdownTimerHandle(), 0u);
    Dispatch(0x42801, RC_OPTION_0 + 2);
    ASSERT_TRUE(Tap(RC_OPTION_0 + 2));
    EXPECT_EQ(calc().CountdownTimerHandle(), 0u);
    EXPECT_EQ(TextUtf8(RC_GUIDE), "开始导航");
    Tick(12000);
    EXPECT_EQ(TopCell(), 53);
    EXPECT_EQ(calc().GetSelected(), 2);
    ASSERT_TRUE(PumpUntil([&] { return Pressable(RC_GUIDE); }));
    ASSERT_TRUE(Tap(RC_GUIDE));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
}

TEST_P(MainRoad, CancelReturnsToTheMainMapWithoutGuidance) {
    BrowseAt(e2e::kOffice);
    CalculateToPoint();
    // Browsing, now under the calculation, has stopped its timers: the calculation
    // never sees the browse idle timer (which would start guidance there).
    CellController& cells = CellController::GetInstance();
    auto* below = dynamic_cast<Cell_MapBrowse*>(cells.GetCellAt(cells.GetStackSize() - 2));
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->IdleTimerHandle(), 0u);
    EXPECT_EQ(below->AutoReturnTimerHandle(), 0u);
    ASSERT_TRUE(Tap(RC_CANCEL));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
}

// A new destination that does not lead to a route leaves the driver's course as it
// was: a calculation that times out while guiding (the course comes back and is guided
// again), and a destination too close to the start of a planned course.
TEST_P(MainRoad, ANewDestinationThatComesToNoRouteKeepsTheEarlierCourse) {
    const e2e::Spot elsewhere = {(e2e::kHome.x + e2e::kOffice.x) / 2, e2e::kOffice.y};
    struct Case {
        const char* what;
        bool guided;   // else only planned, and Dest. on its start: too close
    } const cases[] = {{"time-out while guiding", true}, {"too close", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = ModelEventCount();
        if (c.guided) {
            ASSERT_TRUE(GuideTrip(e2e::kHome, e2e::kOffice));
            BrowseAt(elsewhere);
            RC_Test_HoldCalculations(1);
            ASSERT_TRUE(Tap(MB_DEST));
            ASSERT_EQ(TopCell(), 53);
            Tick(120000);
            EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 106u);
            RC_Test_HoldCalculations(0);
            Tick(2000);
        } else {
            ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
            BrowseAt(e2e::kHome);
            ASSERT_TRUE(Tap(MB_DEST));
            EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 28u);
        }
        EXPECT_EQ(TopCell(), 3);
        DEPointRec dest;
        std::memset(&dest, 0, sizeof dest);
        ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
        EXPECT_EQ(dest.x, e2e::kOffice.x);
        EXPECT_EQ(dest.y, e2e::kOffice.y);
        EXPECT_STREQ(dest.name, "Office");
        if (c.guided) {
            ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, before), 0);
            EXPECT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); }));
            UILib_Route::Instance().StopGuidance(0);
        }
    }
}

// The course table full (as killed runs left it): Dest. tells the driver the route failed,
// stays on browsing and writes nothing into the history; once courses are free it routes.
TEST_P(MainRoad, ADestinationWithNoCourseMadeIsToldAndIsNoHistory) {
    UIPointRec start;
    std::memset(&start, 0, sizeof start);
    start.x = start.roadX = e2e::kHome.x;
    start.y = start.roadY = e2e::kHome.y;
    UILib_Route::Instance().SetStartPoint(&start);
    BrowseAt(e2e::kOffice);
    const uint32_t before = DestHistoryCount();
    std::vector<CourseID> taken;
    CourseID id = EDBA_INVALID_COURSEID;
    while (EDBS_CreateCourse(&id) == EDBS_OK) taken.push_back(id);
    ASSERT_FALSE(taken.empty());
    ASSERT_TRUE(Tap(MB_DEST));
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 106u);
    EXPECT_EQ(DestHistoryCount(), before);
    for (CourseID c : taken) EDBS_DeleteCourse(c);
    Tick(1100);   // the notice's second
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(MB_DEST));
    EXPECT_EQ(TopCell(), 53);
    // The destination goes into the history once its route is calculated.
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    EXPECT_EQ(DestHistoryCount(), before + 1);
}

// A destination off every road: its route cannot be calculated, and it goes into no history.
TEST_P(MainRoad, ADestinationWhoseRouteFailsIsNoHistory) {
    BrowseAt({2, 2});
    const uint32_t before = DestHistoryCount();
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(MB_DEST));
    ASSERT_EQ(TopCell(), 53);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([] { return CellFW::GetMessageTextId(MSG_CHANNEL_LASTING) == 106u; }));
    EXPECT_EQ(DestHistoryCount(), before);
}

// A destination refused as too close is no destination driven to: the history keeps
// what it had, and a route guided until then goes on being guided.
TEST_P(MainRoad, ADestinationTooCloseIsNoHistoryAndLeavesGuidanceRunning) {
    ASSERT_TRUE(GuideTrip(e2e::kHome, e2e::kOffice));
    const uint32_t before = DestHistoryCount();
    // The start of a new course while guiding is the vehicle's place.
    CurrentRoadInfo vehicle{};
    ASSERT_EQ(UILib_Route::Instance().GetCurrentRoadInfo(&vehicle), 0);
    BrowseAt({vehicle.x, vehicle.y});
    ASSERT_TRUE(Tap(MB_DEST));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 28u);
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(DestHistoryCount(), before);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
    EXPECT_EQ(dest.x, e2e::kOffice.x);
    UILib_Route::Instance().StopGuidance(0);
}

TEST_P(MainRoad, ACalculationWithoutResultTimesOutAndGoesBackToBrowsing) {
    BrowseAt(e2e::kOffice);
    // The calculation screen opened (as the batch opens it) without a calculation running: no result comes.
    PostUI(0x20005);
    Pump();
    ASSERT_EQ(TopCell(), 53);
    Tick(119000);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 105u);
    Tick(1000);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 106u);
    Tick(2000);
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    // The browse point is still there for another try.
    EXPECT_EQ(UILib_View::Instance().GetBrowseItem().x, e2e::kOffice.x);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, MainRoad, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; });

// A tap on the map at a street scale (the pick-up search answers) and above it (the road
// look-up alone): the centre moves there, and the distance label and the point text follow.
TEST_P(MainRoad, ATapMovesTheCentreAndItsDistanceAndPointTextFollow) {
    BrowseAt(e2e::kOffice);
    UIComponent* map = Control(MB_MAP_AREA);
    ASSERT_NE(map, nullptr);
    const int cx = map->GetLeft() + map->GetWidth() / 2, cy = map->GetTop() + map->GetHeight() / 2;
    constexpr uint32_t kDistance = 0xF000003, kPointText = 0x7000004;
    for (int32_t level : {6, 12}) {
        ASSERT_EQ(UILib_View::Instance().SetScaleLevelAndMode(level), 0);
        // The zoom's own moves are over before the tap: a pen down while the map still moves by
        // itself stops the motion instead of moving the centre. The view's motion flag reaches the
        // screens only by its notice after a frame, so the engine is asked too.
        ASSERT_TRUE(PumpUntil([&] { return AtRest(); }));
        const std::string distance = Text(kDistance), point = Text(kPointText);
        VKL_MapPos before{}, after{};
        ASSERT_EQ(UILib_View::Instance().GetCenter(&before), 0);
        TapAt(cx + 60, cy + 40);
        // Where the tap went, once the view has come to rest there, and how far that is from
        // the vehicle.
        ASSERT_TRUE(PumpUntil([&] {
            return AtRest() && UILib_View::Instance().GetCenter(&after) == 0 &&
                   (after.longitude != before.longitude || after.latitude != before.latitude);
        })) << "level " << level;
        // The vehicle where the route facade has it (the harness's fix is matched to no road).
        CurrentRoadInfo road = {};
        ASSERT_EQ(UILib_Route::Instance().GetCurrentRoadInfo(&road), 0);
        uint32_t metres = 0;
        const VKL_MapPos vehicle = {road.x, road.y};
        ASSERT_EQ(VKL_Fenrik_Distance(&metres, &vehicle, &after), 0);
        UIString want;
        UILib_Common::FormatDistance(want, 1, metres);
        EXPECT_TRUE(PumpUntil([&] { return Text(kDistance) == want.c_str(); }, std::chrono::seconds(10), 100))
            << "level " << level << ": the distance reads " << TextUtf8(kDistance) << " (before " << distance
            << "), " << metres << " m from the vehicle wanted";
        EXPECT_TRUE(PumpUntil([&] { return !Text(kPointText).empty() && Text(kPointText) != point; },
                              std::chrono::seconds(10), 100))
            << "level " << level << ": the point text stays " << TextUtf8(kPointText);
    }
}

// The route calculation screen fits the course into its map less the course margins: the start
// and the destination lie inside that part of the screen, and the course is not a speck in it.
TEST_P(MainRoad, TheCalculatedCourseIsFittedToTheMap) {
    BrowseAt(e2e::kOffice);
    CalculateToPoint();
    // The route overview's map (0, 0, 480, 408: left of the panel, above the bottom row) less
    // the margins (96, 88, 16, 16: clear of the zoom column and the clock).
    constexpr int kLeft = 96, kTop = 88, kRight = 464, kBottom = 392;
    IS_ViewPoint ends[2] = {{e2e::kHome.x, e2e::kHome.y}, {e2e::kOffice.x, e2e::kOffice.y}}, at[2] = {};
    auto fitted = [&] {
        for (int i = 0; i < 2; ++i)
            if (IS_View_MapToScreen(1, &ends[i], &at[i]) != 0 || at[i].x < kLeft - 8 || at[i].x > kRight + 8 ||
                at[i].y < kTop - 8 || at[i].y > kBottom + 8)
                return false;
        const double wide = std::abs(at[1].x - at[0].x) / double(kRight - kLeft);
        const double high = std::abs(at[1].y - at[0].y) / double(kBottom - kTop);
        return std::max(wide, high) >= 0.3;
    };
    EXPECT_TRUE(PumpUntil(fitted, std::chrono::seconds(10), 100))
        << "start at " << at[0].x << "," << at[0].y << ", destination at " << at[1].x << "," << at[1].y;
}
