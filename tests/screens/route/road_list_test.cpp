// The road list of the guided course: its pages, the marking of roads to avoid and
// its limit, the roads the vehicle has passed, the simulator's loop, a road shown on
// the map, and the route type changed in place.
#include <gtest/gtest.h>

#include <cstring>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Cell/Navi/Cell_RouteRoadList.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Source/Proxy/UserAsisit.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/UG.h"
#include "tests/screens/route/RouteScreens.h"

namespace routescreens {
namespace {

TEST(RoadListRules, TurnIconsWidestPairsAndTheNextPage) {
    const struct {
        uint32_t kind;
        int32_t icon;
    } icons[] = {{0, -1}, {1, 597}, {2, 596}, {3, 589}, {4, 587}, {5, 592}, {6, 593}, {7, 594}, {8, 595}, {9, -1}};
    for (const auto& c : icons) EXPECT_EQ(Cell_RouteRoadList::TurnIcon(c.kind), c.icon) << c.kind;

    const struct {
        const char* what;
        int32_t pairs[5][2];
        int32_t widest;
    } pairs[] = {
        {"none", {}, 0},
        {"the widest", {{5, 6}, {10, 19}, {30, 33}}, 1},
        {"a tie keeps the earlier", {{1, 5}, {10, 14}, {20, 22}}, 0},
        {"a zero ends the pairs", {{1, 2}, {0, 0}, {10, 40}}, 0},
        {"all five", {{1, 1}, {3, 4}, {6, 8}, {10, 13}, {20, 25}}, 4},
    };
    for (const auto& c : pairs) EXPECT_EQ(Cell_RouteRoadList::WidestPair(c.pairs), c.widest) << c.what;

    // Counted signed: a list shorter than a page has no next page.
    const struct {
        uint16_t first;
        int32_t total;
        bool next;
    } pages[] = {{0, 0, false}, {0, 3, false}, {0, 5, false}, {0, 6, true}, {5, 6, false}, {5, 11, true}};
    for (const auto& c : pages)
        EXPECT_EQ(Cell_RouteRoadList::HasNextPage(c.first, c.total, 5), c.next) << c.first << "/" << c.total;
}

class RoadList : public RouteScreens {
protected:
    void Open() {
        ASSERT_TRUE(OpenCell(57));
        ASSERT_TRUE(FormShown(RRL_FORM));
    }
    Cell_RouteRoadList& list() { return *static_cast<Cell_RouteRoadList*>(Top()); }
    // Rows of the shown page that can be marked.
    std::vector<int32_t> MarkableRows() {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < RRL_PAGE_ROWS; ++i)
            if (Visible(RRL_AVOID_0 + i) && Pressable(RRL_AVOID_0 + i)) rows.push_back(i);
        return rows;
    }
};

TEST_P(RoadList, OpensWithTheRoadsOfTheCourseItsSummaryAndTheDestinationLast) {
    ASSERT_TRUE(GuideTrip());
    const std::vector<RGP_RoadListRow> roads = ServiceRoads();
    ASSERT_GE(roads.size(), 2u);
    Open();
    EXPECT_EQ(list().GetFirstRow(), 0);
    EXPECT_EQ(list().GetCurrentRoad(), 0);
    EXPECT_EQ(list().GetAvoidedCount(), 0);
    const size_t shown = std::min<size_t>(roads.size() + 1, RRL_PAGE_ROWS);
    for (size_t i = 0; i < shown; ++i) {
        const uint32_t row = RRL_ROW_0 + static_cast<uint32_t>(i);
        SCOPED_TRACE(i);
        if (i < roads.size()) {
            EXPECT_EQ(Text1(row), roads[i].name);
            UIString length;
            EXPECT_EQ(Text2(row), UILib_Common::FormatDistance(length, 1, roads[i].length).c_str());
            EXPECT_EQ(Icon(RRL_AVOID_0 + static_cast<uint32_t>(i)), 129);
        } else {
            // The destination row: its name, no length, nothing to avoid.
            EXPECT_EQ(Text1(row), "Office");
            EXPECT_EQ(Text2(row), "");
            EXPECT_EQ(Multi(row)->GetPicture(), 587);
            EXPECT_FALSE(Pressable(RRL_AVOID_0 + static_cast<uint32_t>(i)));
        }
    }
    // The road the vehicle is on is marked as current.
    EXPECT_TRUE(Multi(RRL_ROW_0)->IsSelected());
    EXPECT_FALSE(Pressable(RRL_CONFIRM));
    EXPECT_FALSE(Pressable(RRL_PREV_PAGE));
    const int32_t total = static_cast<int32_t>(roads.size()) + 1;
    EXPECT_EQ(Pressable(RRL_NEXT_PAGE), total > RRL_PAGE_ROWS);
    EXPECT_EQ(Text(RRL_PAGE), "1");
    EXPECT_EQ(Text(RRL_PAGES), std::to_string(total / 5 + (total % 5 ? 1 : 0)));
    // The summary: length and time to the destination, and the highway share.
    const int32_t n = Route().GetCourseData92();
    uint32_t seconds = 0, metres = 0;
    ASSERT_EQ(Route().GetRoutePointGuidance(n - 1, &seconds, &metres), 0);
    UIString t;
    EXPECT_EQ(Text(RRL_LENGTH), UILib_Common::FormatDistance(t, 0, metres).c_str());
    EXPECT_EQ(Text(RRL_TIME), UILib_Common::FormatDuration(t, seconds).c_str());
    EXPECT_FALSE(Text(RRL_HIGHWAY).empty());
    EXPECT_EQ(Text(RRL_HEADING), TextOf(382) + "Office");
    // An unreadable setting (a card never written) is the recommended route.
    const int32_t type = UILib_Status::Instance().GetCalcCondition();
    EXPECT_EQ(Text(RRL_ROUTE_TYPE), TextOf(360 + (type >= 0 && type <= 3 ? type : 0)));
}

TEST_P(RoadList, WithThreeRoadsAvoidedAlreadyOnlyTwoMoreCanBeMarked) {
    ASSERT_TRUE(GuideTrip());
    // Three roads avoided by an earlier recalculation, as the engine database keeps them.
    for (uint32_t i = 0; i < 3; ++i) {
        EDBS_DestInfo info;
        std::memset(&info, 0, sizeof info);
        info.kind = info.valueA = 1;
        std::snprintf(info.name, sizeof info.name, "Avoided %u", i);
        ASSERT_EQ(EDBS_PutDestInfo(i, &info), 0);
    }
    Open();
    EXPECT_EQ(list().GetAvoidedCount(), 3);
    std::vector<int32_t> rows = MarkableRows();
    ASSERT_GE(rows.size(), 3u) << "the demo course has too few roads";
    ASSERT_TRUE(Tap(RRL_AVOID_0 + rows[0]));
    ASSERT_TRUE(Tap(RRL_AVOID_0 + rows[1]));
    EXPECT_EQ(list().GetMarkedCount(), 2);
    EXPECT_EQ(Icon(RRL_AVOID_0 + rows[0]), 128);
    EXPECT_TRUE(Pressable(RRL_CONFIRM));
    // The marked ones can still be unmarked; no other one can be marked.
    EXPECT_TRUE(Pressable(RRL_AVOID_0 + rows[0]));
    EXPECT_FALSE(Pressable(RRL_AVOID_0 + rows[2]));
    ASSERT_TRUE(Tap(RRL_AVOID_0 + rows[0]));
    EXPECT_EQ(list().GetMarkedCount(), 1);
    EXPECT_EQ(Icon(RRL_AVOID_0 + rows[0]), 129);
    EXPECT_TRUE(Pressable(RRL_AVOID_0 + rows[2]));
    // The record of a marked road: its position, attribute bits and widest link range.
    const DEDestInfoRec& r = list().GetAvoidRecord(0);
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.valueA, 1u);
    EXPECT_NE(r.start, 0u);
    EXPECT_LE(r.start, r.end);
    EXPECT_EQ(std::string(r.name), Text1(RRL_ROW_0 + rows[1]));
}

TEST_P(RoadList, APassedRoadLosesItsMarkAndCannotBeMarkedAgain) {
    ASSERT_TRUE(GuideTrip());
    Open();
    std::vector<int32_t> rows = MarkableRows();
    ASSERT_FALSE(rows.empty());
    const int32_t row = rows[0];
    ASSERT_TRUE(Tap(RRL_AVOID_0 + row));
    ASSERT_TRUE(list().IsMarked(row));
    // The simulator drives on until the vehicle is past that road; the engine tells the list.
    ASSERT_TRUE(StartSimulator());
    ASSERT_TRUE(PumpUntil(
        [&] {
            Drive(10);
            return list().GetCurrentRoad() > row;
        },
        std::chrono::seconds(20)));
    EXPECT_FALSE(list().IsMarked(row));
    EXPECT_EQ(list().GetMarkedCount(), 0);
    EXPECT_FALSE(Pressable(RRL_AVOID_0 + row));
    EXPECT_FALSE(Pressable(RRL_ROW_0 + row));
    EXPECT_FALSE(Multi(RRL_ROW_0 + row)->IsSelected());
}

TEST_P(RoadList, WhileTheSimulatorLoopsNothingCanBeAvoided) {
    ASSERT_TRUE(GuideTrip());
    ASSERT_TRUE(StartSimulator(1));   // the map reads a running drive as the simulator's loop
    Open();
    for (uint32_t id : {RRL_ROUTE_TYPE, RRL_CONFIRM, RRL_AVOIDED}) EXPECT_FALSE(Visible(id)) << std::hex << id;
    EXPECT_TRUE(MarkableRows().empty());
}

TEST_P(RoadList, ARoadTappedIsShownOnTheMapWithItsNumber) {
    ASSERT_TRUE(GuideTrip());
    const std::vector<RGP_RoadListRow> roads = ServiceRoads();
    ASSERT_GE(roads.size(), 2u);
    Open();
    ASSERT_TRUE(Tap(RRL_ROW_0 + 1));
    EXPECT_EQ(TopCell(), 3);
    UILib_View& view = UILib_View::Instance();
    EXPECT_EQ(view.GetBrowseMode(), 12);
    EXPECT_EQ(view.GetBrowseItem().x, roads[1].x);
    EXPECT_EQ(view.GetBrowseItem().y, roads[1].y);
    EXPECT_STREQ(view.GetBrowseItem().name.c_str(), roads[1].name);
    uint8_t block[UILib_Common::ROUTE_POINT_BLOCK_SIZE];
    UILib_Common::Instance().GetRoutePointBlock(block);
    uint16_t index = 0;
    std::memcpy(&index, block, sizeof index);
    EXPECT_EQ(index, 1);
}

TEST_P(RoadList, AnotherRouteTypeWhileGuidingRecalculatesInPlaceAndReturnsToTheMap) {
    ASSERT_TRUE(GuideTrip());
    UILib_Status::Instance().SetCalcCondition(0);
    Open();
    ASSERT_TRUE(Tap(RRL_ROUTE_TYPE));
    ASSERT_TRUE(FormShown(RRL_TYPE_FORM));
    EXPECT_TRUE(Control(RRL_TYPE_0)->AsButton()->IsSelected());
    // The current type again changes nothing.
    ASSERT_TRUE(Tap(RRL_TYPE_0));
    EXPECT_FALSE(FormShown(RRL_TYPE_FORM));
    EXPECT_EQ(list().TimeoutTimerHandle(), 0u);
    ASSERT_TRUE(Tap(RRL_ROUTE_TYPE));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(RRL_TYPE_0 + 3));
    EXPECT_EQ(UILib_Status::Instance().GetCalcCondition(), 3);
    // The calculating notice and the time-out wait on this screen, unless the engine
    // has answered already.
    if (TopCell() == 57) {
        EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 105u);
        EXPECT_NE(list().TimeoutTimerHandle(), 0u);
    }
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 2; }));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    EXPECT_TRUE(Route().IsGuiding());
}

// The course handed for display keeps off the strip's edges by the strip's inset, as the route
// calculation screen hands it: the course line fitted to it lies inside the inset area.
TEST_P(RoadList, TheChangedRouteIsFittedInsideTheStripsInset) {
    ASSERT_TRUE(GuideTrip());
    Open();
    BirdViewPanel* strip = FormManager::GetInstance().GetForm(6)->FindChild(0x06000026)->AsBirdViewPanel();
    ASSERT_NE(strip, nullptr);
    const int32_t inset = static_cast<int32_t>(strip->GetInset());
    ASSERT_GT(inset, 0);
    // A panel that leaves the strip room (the skin's own is wider than the strip).
    RssParam* panel = const_cast<RssParam*>(ResourceManager::GetInstance().ParamRecordAt(28));
    ASSERT_NE(panel, nullptr);
    uint8_t kept[4];
    std::memcpy(kept, panel->data + 4, sizeof kept);
    const int16_t w = 40, h = 12;
    std::memcpy(panel->data + 4, &w, sizeof w);
    std::memcpy(panel->data + 6, &h, sizeof h);
    list().OnEvent(0x20002, 0, 0);
    std::memcpy(panel->data + 4, kept, sizeof kept);
    uint32_t n = 0;
    ASSERT_EQ(UG_GetGuidanceValueA(&n, 240), 0);
    ASSERT_GT(n, 1u);
    const int32_t left = strip->GetLeft() + inset, right = strip->GetLeft() + strip->GetWidth() - w;
    const int32_t top = strip->GetTop() + h, bottom = strip->GetTop() + strip->GetHeight() - inset;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at[2] = {};
        ASSERT_EQ(UG_GetGuidancePair(i, at), 0);
        EXPECT_GE(static_cast<int32_t>(at[0]), left) << i;
        EXPECT_LE(static_cast<int32_t>(at[0]), right) << i;
        EXPECT_GE(static_cast<int32_t>(at[1]), top) << i;
        EXPECT_LE(static_cast<int32_t>(at[1]), bottom) << i;
    }
}

// A skin whose parameter record 28 has no panel size: both route screens that fit the course
// beside the panel say so and leave no room for it.
TEST_P(RoadList, ARecordWithoutThePanelSizeIsReportedByBothRouteScreens) {
    ASSERT_TRUE(GuideTrip());
    Open();
    RssParam* panel = const_cast<RssParam*>(ResourceManager::GetInstance().ParamRecordAt(28));
    ASSERT_NE(panel, nullptr);
    uint8_t kept[4];
    std::memcpy(kept, panel->data + 4, sizeof kept);
    std::memset(panel->data + 4, 0, sizeof kept);
    list().OnEvent(0x20002, 0, 0);
    delete new Cell_RouteCalc;
    std::memcpy(panel->data + 4, kept, sizeof kept);
    EXPECT_TRUE(SawLine("Cell_RouteRoadList line278"));
    EXPECT_TRUE(SawLine("Cell_RouteCalc line81"));
}

INSTANTIATE_TEST_SUITE_P(BothSkins, RoadList, ::testing::Values(0, 1), SkinName);

// The road list the route calculation screen opens, before guidance starts.
class RoadListBeforeGuidance : public RoadList {
protected:
    RoadListBeforeGuidance() { standIns_ = {2, 3, 58}; }
};

TEST_P(RoadListBeforeGuidance, ShowsTheRoadsOfTheCalculatedCourseThatGuidanceThenDrives) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    const size_t from = ModelEventCount();
    ASSERT_EQ(Route().MultiRouteCalculate(), 0);
    ASSERT_TRUE(OpenCell(53));
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_ROAD_LIST); }));
    ASSERT_FALSE(Route().IsGuiding());
    const std::vector<RGP_RoadListRow> calculated = ServiceRoads();
    ASSERT_GE(calculated.size(), 2u);

    ASSERT_TRUE(Tap(RC_ROAD_LIST));
    ASSERT_EQ(TopCell(), 57);
    // Nothing is behind the vehicle yet: the first road is current and can be avoided.
    EXPECT_EQ(list().GetCurrentRoad(), 0);
    EXPECT_EQ(Text1(RRL_ROW_0), calculated[0].name);
    EXPECT_TRUE(Pressable(RRL_ROW_0));
    EXPECT_TRUE(Pressable(RRL_AVOID_0));
    EXPECT_EQ(Text(RRL_PAGE), "1");
    EXPECT_NE(Text(RRL_LENGTH), "");

    ASSERT_TRUE(Tap(RRL_RETURN));
    ASSERT_EQ(TopCell(), 53);
    ASSERT_TRUE(Tap(RC_GUIDE));
    ASSERT_TRUE(PumpUntil([&] { return Route().IsGuiding(); }));
    EXPECT_EQ(Names(ServiceRoads()), Names(calculated));
}

// A card whose route type was never written reads as no type at all.
TEST_P(RoadListBeforeGuidance, AnUnreadableRouteTypeIsTheRecommendedOneAndAvoidingStillRecalculates) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    size_t from = ModelEventCount();
    ASSERT_EQ(Route().MultiRouteCalculate(), 0);
    ASSERT_TRUE(OpenCell(53));
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_ROAD_LIST); }));
    UILib_Status::Instance().SetCalcCondition(4);
    ASSERT_TRUE(Tap(RC_ROAD_LIST));
    ASSERT_EQ(TopCell(), 57);
    EXPECT_EQ(Text(RRL_ROUTE_TYPE), TextOf(360));
    ASSERT_TRUE(Tap(RRL_ROUTE_TYPE));
    EXPECT_TRUE(Control(RRL_TYPE_0)->AsButton()->IsSelected());
    ASSERT_TRUE(Tap(RRL_TYPE_CLOSE));

    const std::vector<int32_t> rows = MarkableRows();
    ASSERT_GE(rows.size(), 2u);
    const int32_t row = rows[1];
    ASSERT_TRUE(Tap(RRL_AVOID_0 + row));
    const DEDestInfoRec r = list().GetAvoidRecord(0);
    from = ModelEventCount();
    ASSERT_TRUE(Tap(RRL_CONFIRM));
    ASSERT_EQ(TopCell(), 53);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Pressable(RC_ROAD_LIST); }));
    for (const RGP_RoadListRow& road : ServiceRoads())
        for (const auto& pair : road.pairs) {
            if (pair[0] == 0) break;
            EXPECT_FALSE(pair[0] <= static_cast<int32_t>(r.end) && static_cast<int32_t>(r.start) <= pair[1]) << road.name;
        }
}

// The longest place name of the demo map, as a destination, stands whole on the screen.
TEST_P(RoadListBeforeGuidance, TheLongestDestinationNameStandsWhole) {
    UIPointRec start, dest;
    std::memset(&start, 0, sizeof start);
    std::memset(&dest, 0, sizeof dest);
    std::strncpy(start.name, "Home", sizeof start.name - 1);
    start.x = start.roadX = e2e::kHome.x;
    start.y = start.roadY = e2e::kHome.y;
    // 国能充电和平快速路充电站
    std::strncpy(dest.name, "\xb9\xfa\xc4\xdc\xb3\xe4\xb5\xe7\xba\xcd\xc6\xbd\xbf\xec\xcb\xd9\xc2\xb7\xb3\xe4\xb5\xe7\xd5\xbe",
                 sizeof dest.name - 1);
    dest.x = dest.roadX = e2e::kOffice.x;
    dest.y = dest.roadY = e2e::kOffice.y;
    Route().SetStartPoint(&start);
    ASSERT_EQ(Route().SetDestination(&dest, 0), 1);
    const size_t from = ModelEventCount();
    ASSERT_EQ(Route().MultiRouteCalculate(), 0);
    ASSERT_TRUE(OpenCell(53));
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53 && Text(RC_DESTINATION).find(dest.name) != std::string::npos; }));
    EXPECT_TRUE(ShownWhole(RC_DESTINATION)) << DrawnText(RC_DESTINATION);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, RoadListBeforeGuidance, ::testing::Values(0, 1), SkinName);

}  // namespace
}  // namespace routescreens
