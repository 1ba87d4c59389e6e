// Cancel (or the back key) on the route calculation screen while the engine still works:
// the calculation stops and the main map guides nothing; a new destination cancelled while
// another route was guided leaves that route guided on from where the vehicle is, whichever
// way the destination came; with nothing guided, Cancel leaves no route; both skins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Source/Proxy/UserData.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/engines/RC.h"
#include "tests/screens/mainmap/MapFixture.h"

class RouteCancel : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 53 || id == 32 || id == 44; }
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        UILib_Common::Instance().SearchCategory = searchCategory_;
        MapFixture::TearDown();
    }
    const uint16_t searchCategory_ = UILib_Common::Instance().SearchCategory;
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
    // The office in the destination history.
    static bool VisitedOffice() {
        HistoryEntry visited;
        std::memset(&visited, 0, sizeof visited);
        visited.values[0] = e2e::kOffice.x;
        visited.values[1] = e2e::kOffice.y;
        std::snprintf(visited.name, sizeof visited.name, "visited");
        return PIF_DestHist_Add(&visited) == 0;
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

// Guided from home to the office, the driver opens a list or a place over the map, guides to
// one of its places and cancels on the calculation screen: the office is guided again.
TEST_P(RouteCancel, CancellingANewDestinationFromAListKeepsTheRouteGuided) {
    ToMap(false);
    ASSERT_TRUE(VisitedOffice());
    AddrBookEntry friendly;
    std::memset(&friendly, 0, sizeof friendly);
    friendly.kind = 1;
    friendly.x = friendly.x2 = e2e::kOffice.x;
    friendly.y = friendly.y2 = e2e::kOffice.y;
    std::snprintf(friendly.name, sizeof friendly.name, "friend");
    EDBS_EntryId entry;
    ASSERT_EQ(PIF_AddrBook_AddEntry(&friendly, &entry), 0);
    UIListItem office;
    office.name = "office";
    office.x = office.x2 = e2e::kOffice.x;
    office.y = office.y2 = e2e::kOffice.y;
    auto* book = static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->SetQuickPoint(0, office), 0);
    UILib_Common::Instance().SearchCategory = 0x2080;   // filling stations, of which the map has some
    const struct {
        const char* list;
        int32_t cell;
        uint32_t firstGuide;
        int rows;
    } cases[] = {
        {"category list", 28, 0x42000001, 5},    {"history list", 32, 0x3E000001, 6},
        {"address book", 31, 0x3C000001, 7},     {"address book editor", 43, 0x37000000, 6},
        {"history editor", 44, 0x39000000, 6},   {"quick points", 63, 0x55000003, 5},
        {"charging-station detail", 49, 0x48000007, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(GuideTrip());
        UILib_Status::Instance().ShowOnMap = 0;
        UILib_View::Instance().SetBrowsePoint(office);   // the place a detail page shows
        Click(0x7000005);   // the function menu, from which the lists open
        ASSERT_EQ(TopCell(), 5);
        Click(kPushClick + static_cast<uint32_t>(c.cell));
        ASSERT_EQ(TopCell(), c.cell);
        ASSERT_TRUE(PumpUntil([&] { return Visible(c.firstGuide); })) << "no row to guide to";
        const size_t from = ModelEventCount();
        // The last row of the page that leads somewhere, far enough from the car for a route.
        for (int i = c.rows - 1; i >= 0 && TopCell() == c.cell; --i) {
            const uint32_t guide = c.firstGuide + static_cast<uint32_t>(i);
            if (Visible(guide) && Pressable(guide)) Tap(guide);
        }
        ASSERT_EQ(TopCell(), 53);
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
        ASSERT_TRUE(Tap(RC_CANCEL));
        ASSERT_TRUE(Reached(2));
        EXPECT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); })) << "the route guided before is lost";
        DEPointRec dest;
        std::memset(&dest, 0, sizeof dest);
        ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
        EXPECT_EQ(dest.x, e2e::kOffice.x);
        EXPECT_EQ(dest.y, e2e::kOffice.y);
        UILib_Route::Instance().StopGuidance(0);
    }
}

MAP_BOTH_SKINS(RouteCancel);

// The ways a driver gives a new destination over the guided route, each ending on the
// calculation screen: a list, map browsing, the map's home and office buttons, the quick menu's
// way back to where the guidance began.
class NewDestination : public RouteCancel {
protected:
    bool Own(int32_t id) const override { return id == 53 || id == 32 || id == 3 || id == 6; }
    struct Way {
        const char* name;
        void (NewDestination::*give)();
        bool toHome;   // leads back home
    };
    // Home, office, a visited place and the way back stored; the vehicle at home.
    void Places() {
        UIListItem home = Place("home", e2e::kHome), office = Place("office", e2e::kOffice);
        auto* book = static_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4));
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(book->AddHome(home), 0);
        ASSERT_EQ(book->SetQuickPoint(0, office), 0);
        ASSERT_TRUE(VisitedOffice());
        ASSERT_EQ(UILib_Route::Instance().SaveCurrentPlace(), 0);
    }
    static UIListItem Place(const char* name, e2e::Spot at) {
        UIListItem item;
        item.name = name;
        item.x = item.x2 = at.x;
        item.y = item.y2 = at.y;
        return item;
    }
    // The vehicle some 300 m on along the route from home to the office, the route guided.
    void UnderWay() {
        ASSERT_TRUE(GuideTrip());
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(Drive(60));
        ASSERT_TRUE(Position(&vehicle_));
        UILib_Route& route = UILib_Route::Instance();
        const size_t from = ModelEventCount();
        route.StopDrivingSimulator();
        ASSERT_GE(WaitModel(ME_SF_DS_STOPPED, from), 0);
        ASSERT_TRUE(PumpUntil([&] { return route.IsGuiding(); }));
        ASSERT_TRUE(FeedGps(vehicle_));
    }
    void FromList() {
        Click(0x7000005);   // the function menu, from which the lists open
        Click(kPushClick + 32);
        ASSERT_EQ(TopCell(), 32);
        ASSERT_TRUE(PumpUntil([&] { return Visible(0x3E000001); })) << "no row to guide to";
        ASSERT_TRUE(Tap(0x3E000001));
    }
    void FromBrowsing() {
        UILib_View::Instance().SetBrowsePoint(Place("office", e2e::kOffice));
        UILib_View::Instance().SetBrowseMode(0);
        ASSERT_TRUE(OpenCell(3));
        ASSERT_EQ(TopCell(), 3);
        ASSERT_TRUE(Tap(MB_DEST));
    }
    void FromHomeButton() { Click(0x6000004); }
    void FromOfficeButton() { Click(0x6000005); }
    void FromWayBack() {
        Click(0x7000006);   // the quick menu
        ASSERT_EQ(TopCell(), 6);
        for (uint32_t id = 0x36000003; id <= 0x3600000A; ++id)
            if (TextUtf8(id) == "\xE8\xBF\x94\xE7\xA8\x8B\xE8\xA7\x84\xE5\x88\x92") {   // "返程规划"
                ASSERT_TRUE(Pressable(id));
                ASSERT_TRUE(Tap(id));
                return;
            }
        FAIL() << "no way back in the quick menu";
    }
    // The new destination's calculation, Cancel on its screen.
    void GiveAndCancel(const Way& w) {
        const size_t from = ModelEventCount();
        (this->*w.give)();
        if (HasFatalFailure()) return;
        ASSERT_EQ(TopCell(), 53) << "message " << CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE);
        ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
        DEPointRec dest;
        std::memset(&dest, 0, sizeof dest);
        ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
        const e2e::Spot to = w.toHome ? e2e::kHome : e2e::kOffice;
        EXPECT_EQ(dest.x, to.x) << "not the destination given";
        EXPECT_EQ(dest.y, to.y);
        ASSERT_TRUE(Tap(RC_CANCEL));
        ASSERT_TRUE(Reached(2));
    }
    static constexpr Way kWays[] = {{"list", &NewDestination::FromList, false},
                                    {"map browsing", &NewDestination::FromBrowsing, false},
                                    {"home button", &NewDestination::FromHomeButton, true},
                                    {"office button", &NewDestination::FromOfficeButton, false},
                                    {"way back", &NewDestination::FromWayBack, true}};
    e2e::Spot vehicle_{};
};

TEST_P(NewDestination, CancelledTheGuidedRouteGoesOnFromTheVehicle) {
    ToMap(false);
    Places();
    UnderWay();
    if (HasFatalFailure()) return;
    UILib_Route& route = UILib_Route::Instance();
    for (const Way& w : kWays) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(GuideTrip());   // from home, the vehicle 300 m on
        GiveAndCancel(w);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([&] { return route.IsGuiding(); })) << "the route guided before is lost";
        DEPointRec start, dest;
        std::memset(&start, 0, sizeof start);
        std::memset(&dest, 0, sizeof dest);
        ASSERT_EQ(route.GetRoutePoint(0, &start), 0);
        ASSERT_EQ(route.GetRoutePoint(5, &dest), 0);
        EXPECT_EQ(dest.x, e2e::kOffice.x);
        EXPECT_EQ(dest.y, e2e::kOffice.y);
        CurrentRoadInfo vehicle{};
        ASSERT_EQ(route.GetCurrentRoadInfo(&vehicle), 0);
        EXPECT_EQ(start.x, vehicle.x) << "the route goes on from where the trip began";
        EXPECT_EQ(start.y, vehicle.y);
        EXPECT_NE(start.x, e2e::kHome.x);
    }
}

MAP_BOTH_SKINS(NewDestination);
