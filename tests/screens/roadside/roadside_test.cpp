// What the main map shows of the road ahead while guiding, in both skins, on the real
// engines over the demo map: the camera zones and road signs of a drive from home to
// the office, the crossing list and the route strip. What the demo data has none of
// (parallel roads, petrol stations, expressway facilities) is given to the engines
// through their test doors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_FilteredSearch.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Lib/UIListItem.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/engines/MM.h"
#include "platform/engines/UG.h"
#include "tests/screens/guidance/MainMapFixture.h"

namespace {

constexpr uint32_t kCameraPanel = 0x5A000000, kCameraBar = 0x5A000001, kSign = 0x6000021, kPetrol = 0x600000C,
                   kStation = 0x79000001, kWaypoint = 0x79000004, kYes = 0x14000001;

constexpr uint32_t kOpen = 0x2FFF2;   // a stand-in opens screen param1 over itself

// A screen between the map and the one a test opens, as the menus are.
class OpeningStandIn : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == kOpen) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

UG_GuidanceEntry Station(uint32_t metres, int16_t brand, int32_t x, int32_t y) {
    UG_GuidanceEntry s = {};
    s.words[0] = metres;
    s.words[2] = static_cast<uint32_t>(x);
    s.words[3] = static_cast<uint32_t>(y);
    s.words[4] = static_cast<uint16_t>(brand);
    return s;
}

}  // namespace

class Roadside : public MainMapFixture {
protected:
    Roadside() { config_ = "[COMMON]\nFUNC_STEERSTATISTICS_DISPLAY=1\n"; }
    void TearDown() override {
        UG_Test_SetGuidanceEntries(nullptr, 0);
        // The simulator's flag word is the service's and outlives the screens: not for the next test.
        UILib_Route::Instance().SetSimulatorFlag(0);
        UILib_Status::Instance().ParkingSearchBusy = 0;
        UILib_Common::Instance().SearchCategory = searchCategory_;
        UILib_Common::Instance().NearbySource = nearbySource_;
        UILib_Status::Instance().SetParkingPrompt(1);
        MainMapFixture::TearDown();
    }
    // Guided from home to the office as the route screens leave it, driving. The office has
    // car parks near it: the parking offer, when asked for, may take the petrol button's place.
    void Guide(bool parkingOffer = false) {
        UILib_Status::Instance().SetParkingPrompt(parkingOffer ? 1 : 0);
        ASSERT_TRUE(GuideTrip());
        UILib_Status& status = UILib_Status::Instance();
        status.RouteReady = 1;
        status.GuideJustStarted = 1;
        map().OnShow(0);
        map().RestoreNormalButtons();   // no zoom panel over the warnings
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(Drive(30));
        ASSERT_TRUE(PumpUntil([&] { return Visible(0x6000016); }));
    }
    // Guide, and one petrol station ahead.
    void GuideWithAStationAhead() {
        Guide();
        if (HasFatalFailure()) return;
        const UG_GuidanceEntry one[] = {Station(800, 0x2081, e2e::kHome.x, e2e::kHome.y)};
        UG_Test_SetGuidanceEntries(one, 1);
        PostModel(328);
    }
    // The nearby list's inputs, which a test may set, as they were.
    const uint16_t searchCategory_ = UILib_Common::Instance().SearchCategory;
    const int32_t nearbySource_ = UILib_Common::Instance().NearbySource;
    // Drives on until the destination is less than 2 km ahead.
    void DriveNearTheDestination() {
        UILib_Route& route = UILib_Route::Instance();
        uint32_t time = 0, left = 0;
        for (int i = 0; i < 400; ++i) {
            ASSERT_EQ(route.GetLastPointGuidance(&time, &left), 0);
            if (left < 2001) break;
            ASSERT_TRUE(Drive(5));
        }
        // What the simulator had driven tells a drive that outran the guidance from a short one.
        ASSERT_LT(left, 2001u) << "the simulator at " << MM_Test_GetDriven() << " m of its course";
        ASSERT_GT(left, 0u) << "the vehicle had arrived already: the simulator at " << MM_Test_GetDriven()
                            << " m of its course";
    }
    // Drives until the service fired `event`; false when the drive ended first.
    bool DriveUntil(uint32_t event, size_t from) {
        for (int i = 0; i < 400; ++i) {
            for (size_t k = from; k < ModelEvents().size(); ++k)
                if (ModelEvents()[k] == event) return true;
            if (!Drive(5)) return false;
        }
        return false;
    }
};

// The demo route crosses camera zones: each shows the panel with the zone's picture and
// a bar that grows as the end comes closer; leaving the zone takes the panel away.
TEST_P(Roadside, ACameraZoneOnTheDriveShowsThePanelWithItsPictureAndAGrowingBar) {
    Guide();
    const size_t from = ModelEventCount();
    ASSERT_TRUE(DriveUntil(ME_SF_ZONE_BEGIN, from));
    ASSERT_TRUE(PumpUntil([&] { return map().IsCameraPanelShown() != 0; }));
    EXPECT_TRUE(FormShown(90));
    EXPECT_FALSE(Visible(0x6000022));   // the compass gives way
    UGD_ZoneRecord zone = {};
    ASSERT_EQ(UGD_GetZoneRecord(&zone), 0);
    const int32_t picture = Cell_FU::CameraPicture(zone.byte24, zone.byte28);
    if (picture >= 0) {
        EXPECT_EQ(Multi(kCameraPanel)->GetPicture(), picture);
    }
    const int16_t before = Control(kCameraBar)->GetRelHeight();
    ASSERT_TRUE(Drive(20));
    Tick(1000);   // the bar's second
    EXPECT_GE(Control(kCameraBar)->GetRelHeight(), before);
    EXPECT_FALSE(Multi(kCameraPanel)->GetText1().empty());
    // Leaving the zone, or arriving inside it, takes the panel away.
    const size_t inside = ModelEventCount();
    bool left = false;
    for (int i = 0; i < 400 && !left; ++i) {
        for (size_t k = inside; k < ModelEvents().size(); ++k)
            left = left || ModelEvents()[k] == ME_SF_ZONE_END || ModelEvents()[k] == ME_SF_DEST_ARRIVED;
        if (!left) {
            ASSERT_TRUE(Drive(5));
        }
    }
    ASSERT_TRUE(left);
    ASSERT_TRUE(PumpUntil([&] { return map().IsCameraPanelShown() == 0; }));
    EXPECT_FALSE(FormShown(90));
}

// The bar's height is the share of the warning's range already driven.
TEST_P(Roadside, TheCameraBarIsEmptyAtTheRangeAndFullAtTheCamera) {
    Guide();
    UG_ZoneNotice notice = {};
    notice.kind = 1;
    notice.position = 1000;
    notice.end = 1400;   // 400 m to go when the warning starts
    notice.byte30 = 2;
    notice.byte31 = 60;
    ASSERT_EQ(UGD_PutZoneRecord(&notice), 0);
    PostModel(ME_SF_ZONE_BEGIN);
    ASSERT_TRUE(FormShown(90));
    EXPECT_EQ(Multi(kCameraPanel)->GetPicture(), 168);
    const int16_t full = 68;   // the skin's bar
    const struct {
        uint32_t distance;
        int16_t height;
    } cases[] = {{400, 0}, {900, 0}, {200, full / 2}, {100, full * 3 / 4}, {0, full}};
    for (const auto& c : cases) {
        map().UpdateCameraBar(c.distance);
        EXPECT_EQ(Control(kCameraBar)->GetRelHeight(), c.height) << c.distance;
    }
    PostModel(ME_SF_ZONE_END);
    EXPECT_FALSE(FormShown(90));
}

// The zoom panel that comes with the simulation panel covers the camera warning: one that
// begins under it comes up as soon as the panel is closed, by its button or by its time-out,
// and a panel opened over a shown warning takes it away until then.
TEST_P(Roadside, ACameraWarningUnderTheSimulationPanelComesUpWhenThePanelCloses) {
    ASSERT_TRUE(GuideTrip());
    // As the route screens start a simulated drive, which the map reads as simulating while it runs.
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
    ASSERT_TRUE(StartSimulator());
    UILib_Status::Instance().RouteReady = 1;
    map().OnHide(0);
    map().OnShow(0);
    map().RestoreNormalButtons();
    map().GoNormalMap();   // what a touch on the map opens while simulating
    ASSERT_TRUE(FormShown(5));
    UG_ZoneNotice notice = {};
    notice.kind = 1;
    notice.position = 1000;
    notice.end = 1300;
    notice.byte30 = 2;
    notice.byte31 = 60;
    ASSERT_EQ(UGD_PutZoneRecord(&notice), 0);
    PostModel(ME_SF_ZONE_BEGIN);
    EXPECT_FALSE(FormShown(90));
    Click(0x5000002);   // the simulation panel's close
    EXPECT_FALSE(FormShown(5));
    ASSERT_TRUE(FormShown(90));
    EXPECT_EQ(Multi(kCameraPanel)->GetPicture(), 168);

    map().GoNormalMap();
    ASSERT_TRUE(FormShown(5));
    EXPECT_FALSE(FormShown(90));
    Tick(15000);   // the panels' time-out
    EXPECT_FALSE(FormShown(5));
    EXPECT_TRUE(FormShown(90));
    PostModel(ME_SF_ZONE_END);
    EXPECT_FALSE(FormShown(90));
}

TEST_P(Roadside, ARoadSignShowsItsPictureAndAnUnknownCodeNone) {
    Guide();
    const struct {
        uint32_t state;
        uint8_t code;
        int32_t image;   // -1 hidden
    } cases[] = {{1, 14, 205}, {1, 19, 202}, {1, 20, 201}, {1, 23, 203}, {1, 28, 206},
                 {1, 34, 204}, {1, 36, 200}, {1, 40, 207}, {1, 99, -1},  {2, 14, -1}};
    for (const auto& c : cases) {
        UGD_SignRecord sign = {};
        sign.state = c.state;
        sign.byte29 = c.code;
        ASSERT_EQ(UGD_PutSignRecord(&sign), 0);
        PostModel(ME_SF_SIGN);
        EXPECT_EQ(Visible(kSign), c.image >= 0) << int(c.code);
        if (c.image >= 0) {
            EXPECT_EQ(Picture(kSign), c.image) << int(c.code);
        }
    }
}

// Map matching cannot tell two roads apart: the question names the road it takes, counts
// down six seconds on its yes button and closes without an answer.
TEST_P(Roadside, TheParallelRoadQuestionCountsDownAndClosesWithoutAnAnswer) {
    Guide();
    MM_Test_SetParallelRoads(2, 0);
    PostModel(313);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_YESNO), 25u);
    EXPECT_EQ(Text(kYes), TextOf(43) + " ( 6 )");
    Tick(1000);
    EXPECT_EQ(Text(kYes), TextOf(43) + " ( 5 )");
    Tick(5000);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_YESNO), 0u);
    EXPECT_EQ(MM_Test_GetParallelAnswer(), 0);
}

TEST_P(Roadside, TheParallelRoadAnswerTellsMapMatchingWhichRoad) {
    Guide();
    const struct {
        int32_t kind, first;
        uint32_t text, control;
        int32_t answer;
    } cases[] = {{1, 1, 20, kYes, 1},        {1, 1, 20, 0x14000002, 2}, {4, 0, 27, kYes, 2},
                 {4, 0, 27, 0x14000002, 1},  {3, 1, 22, 0x14000005, 0}, {3, 0, 26, 0x14000003, 0}};
    for (const auto& c : cases) {
        MM_Test_SetParallelRoads(c.kind, c.first);
        PostModel(313);
        EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_YESNO), c.text);
        Click(c.control);
        EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_YESNO), 0u) << std::hex << c.control;
        EXPECT_EQ(MM_Test_GetParallelAnswer(), c.answer) << c.kind << "/" << std::hex << c.control;
    }
    EXPECT_EQ(UILib_Status::Instance().GetSystemSetting318(), 0);   // "do not ask again"
    MM_Test_SetParallelRoads(1, 0);
    PostModel(313);
    PostModel(314);   // the matching has decided itself
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_YESNO), 0u);
}

// Three stations ahead, the second chosen; an update that leaves one keeps the choice
// within what there is.
TEST_P(Roadside, ThePetrolListKeepsItsChoiceWithinTheStationsThereAre) {
    Guide();
    const UG_GuidanceEntry three[] = {Station(800, 0x2081, e2e::kHome.x, e2e::kHome.y),
                                      Station(1500, 0x2085, e2e::kOffice.x, e2e::kOffice.y),
                                      Station(2500, 0x2099, e2e::kOffice.x, e2e::kOffice.y)};
    UG_Test_SetGuidanceEntries(three, 3);
    PostModel(328);
    ASSERT_TRUE(Visible(kPetrol));
    Click(kPetrol);
    ASSERT_TRUE(FormShown(121));
    EXPECT_EQ(Text(0x79000000), TextOf(760));
    EXPECT_EQ(Text(kStation), "\xD6\xD0\xB9\xFA\xCA\xAF\xBB\xAF\xBC\xD3\xD3\xCD\xD5\xBE");   // the brand's name
    EXPECT_EQ(Text(kStation + 2), "");   // a brand not in the table
    EXPECT_TRUE(Pressable(kWaypoint));   // the destination is the only point
    Click(kStation + 1);
    EXPECT_EQ(map().GetSelectedStation(), 1);
    UG_Test_SetGuidanceEntries(three, 1);
    PostModel(329);
    EXPECT_EQ(map().GetSelectedStation(), 0);
    UG_Test_SetGuidanceEntries(nullptr, 0);
    PostModel(330);
    EXPECT_FALSE(FormShown(121));
    EXPECT_FALSE(Visible(kPetrol));
}

TEST_P(Roadside, ThePetrolButtonStaysHiddenOnTheExpresswayAndWhileSimulating) {
    GuideWithAStationAhead();
    ASSERT_TRUE(Visible(kPetrol));
    PostModel(0x146);   // onto the expressway
    map().UpdatePetrolButton();
    EXPECT_FALSE(Visible(kPetrol));
    PostModel(0x147);
    map().UpdatePetrolButton();
    EXPECT_TRUE(Visible(kPetrol));
    UILib_Status::Instance().RouteReady = 0;
    map().UpdatePetrolButton();
    EXPECT_FALSE(Visible(kPetrol));
}

// A route result and a guidance update bring the petrol button up to date by themselves.
TEST_P(Roadside, RouteResultsAndGuidanceUpdatesRefreshThePetrolButton) {
    GuideWithAStationAhead();
    ASSERT_TRUE(Visible(kPetrol));
    UILib_Status& status = UILib_Status::Instance();
    for (uint32_t event : {258u, 277u}) {
        status.RouteReady = 0;
        map().UpdatePetrolButton();
        ASSERT_FALSE(Visible(kPetrol)) << event;
        status.RouteReady = 1;
        PostModel(event);
        EXPECT_TRUE(Visible(kPetrol)) << event;
    }
}

// The function panel takes the petrol button's place while it is open.
TEST_P(Roadside, ThePetrolButtonGivesWayToTheFunctionPanelAndComesBackWithoutIt) {
    GuideWithAStationAhead();
    ASSERT_TRUE(Visible(kPetrol));
    map().OpenFuncPanel();
    EXPECT_FALSE(Visible(kPetrol));
    map().CloseFuncPanel();
    EXPECT_TRUE(Visible(kPetrol));
}

// The station becomes the next point: waypoints still ahead follow it and the destination
// stays the destination.
TEST_P(Roadside, AStationBecomesTheNextPointAndTheDestinationStays) {
    Guide();
    UILib_Route& route = UILib_Route::Instance();
    DEPointRec dest = {};
    ASSERT_EQ(route.GetRoutePoint(5, &dest), 0);
    const e2e::Spot mid = {(e2e::kHome.x + e2e::kOffice.x) / 2, (e2e::kHome.y + e2e::kOffice.y) / 2};
    const UG_GuidanceEntry one[] = {Station(800, 0x2082, mid.x, mid.y)};
    UG_Test_SetGuidanceEntries(one, 1);
    PostModel(328);
    Click(kPetrol);
    Click(kWaypoint);
    EXPECT_FALSE(FormShown(121));
    EXPECT_EQ(TopCell(), 53);   // the route is calculated again
    DEPointRec first = {}, last = {};
    ASSERT_EQ(route.GetRoutePoint(1, &first), 0);
    ASSERT_EQ(route.GetRoutePoint(5, &last), 0);
    EXPECT_STREQ(first.name, "\xD6\xD0\xB9\xFA\xCA\xAF\xD3\xCD\xBC\xD3\xD3\xCD\xD5\xBE");
    EXPECT_EQ(first.x, mid.x);
    EXPECT_EQ(last.x, dest.x);
    EXPECT_EQ(last.y, dest.y);
    CloseScreens();
}

// With waypoints ahead the new point goes first and the others keep their order; with no
// free waypoint slot nothing changes.
TEST_P(Roadside, ANewFirstWaypointMovesTheOthersUpAndNeverTheDestination) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    UILib_Route& route = UILib_Route::Instance();
    auto point = [](const char* name, int32_t dx) {
        UIPointRec p = {};
        std::strcpy(p.name, name);
        p.x = p.roadX = e2e::kHome.x + dx;
        p.y = p.roadY = e2e::kHome.y + dx;
        p.flags = 1;
        return p;
    };
    auto names = [&] {
        std::string out;
        for (int32_t i = 1; i <= 5; ++i) {
            DEPointRec r = {};
            if (route.GetRoutePoint(i, &r) == 0 && route.IsRoutePointSet(i)) out += std::string(r.name) + ",";
        }
        return out;
    };
    const std::string destination = names();
    ASSERT_FALSE(destination.empty());
    const char* const added[] = {"A", "B", "C", "D"};
    std::string expected = destination;
    for (int i = 0; i < 4; ++i) {
        const UIPointRec p = point(added[i], -20000 * (i + 1));
        ASSERT_EQ(route.InsertFirstWaypoint(&p, 0), 1) << added[i];
        expected = std::string(added[i]) + "," + expected;
        EXPECT_EQ(names(), expected);
    }
    const UIPointRec fifth = point("E", -100000);
    EXPECT_EQ(route.InsertFirstWaypoint(&fifth, 0), -1);
    EXPECT_EQ(names(), expected);
}

TEST_P(Roadside, TheCrossingListShowsTheNextManoeuvresInItsLayout) {
    Guide();
    map().ChooseLayout(77, 1);   // the second layout panel's crossing list
    ASSERT_EQ(map().GetLayoutMode(), 3);
    ASSERT_TRUE(FormShown(9));
    ASSERT_TRUE(Drive(10));
    ASSERT_TRUE(PumpUntil([&] { return !Multi(0x9000000)->GetText2().empty(); }));
    const GuideListEntry& next = map().GetManeuver(0);
    UIString distance;
    EXPECT_EQ(Multi(0x9000000)->GetText2(), UILib_Common::FormatDistance(distance, 0, next.remaining));
    EXPECT_EQ(Multi(0x9000000)->GetText1(), UIString(next.texts[3]));
    EXPECT_FALSE(Text(0x9000004).empty());   // the road being driven
    map().ChooseLayout(76, 0);
    EXPECT_FALSE(FormShown(9));
}

// On the expressway the board lists the next facilities; the next service area always
// has the last row, and a tap on a row tells its distance.
TEST_P(Roadside, TheHighwayBoardListsTheFacilitiesAndKeepsTheNextServiceArea) {
    Guide();
    PostModel(0x146);
    auto facility = [](uint32_t flags, uint32_t metres, const char* name) {
        GuideListEntry e = {};
        e.flag = flags;
        e.remaining = metres;
        e.word28 = 1;
        std::strcpy(e.texts[1], name);
        return e;
    };
    map().SetFacility(0, facility(0x100, 1200, "Toll"));
    map().SetFacility(1, facility(0x800, 3400, "Junction"));
    map().SetFacility(2, facility(0x10, 5600, "Entrance"));
    map().SetFacility(3, facility(0x1000, 9100, "Rest"));
    map().ShowHighwayBoard();   // shown already when the layout found entries: refilled
    map().FillHighwayBoard();
    ASSERT_TRUE(FormShown(8));
    const uint32_t last = FirstSkin() ? 0x8000002 : 0x8000001;
    EXPECT_EQ(Text(0x8000000), "Toll");
    EXPECT_EQ(Text(last), "Rest");
    EXPECT_EQ(Multi(last)->GetText2(), UIString("\xB7\xFE\xCE\xF1\xC7\xF8"));
    EXPECT_EQ(map().FindServiceArea(), 3);
    if (!FirstSkin()) {
        EXPECT_FALSE(Visible(0x8000002));
    }
    // Spoken, nothing else changes. (Without a pump: the engine has no facilities, and the
    // next guidance update would rightly take the board away.)
    CellController::GetInstance().DispatchEvent(UIEvent(0x4a801, 0x8000000, 0, UIEVENT_KIND_INPUT, -1));
    FormHost::Get()->Flush();
    EXPECT_TRUE(FormShown(8));
}

// The route strip: the guided course fitted into the strip's area with the vehicle on it;
// only the first two layouts have it.
TEST_P(Roadside, TheRouteStripDrawsTheCourseAndTheVehicleInsideItsArea) {
    Guide();
    BirdViewPanel* strip = Control(0x6000026)->AsBirdViewPanel();
    const int32_t left = strip->GetLeft(), top = strip->GetTop();
    const int32_t right = left + strip->GetWidth(), bottom = top + strip->GetHeight();
    UILib_Route::Instance().GetGuidanceData231(0, 0, 0, left, top, right, bottom, top);
    map().ShowProgressStrip();
    ASSERT_TRUE(map().IsProgressStripShown());
    EXPECT_TRUE(Visible(0x6000026));
    const int32_t n = strip->GetEntryCount();
    ASSERT_GT(n, 1);
    std::vector<BirdViewPoint> points(static_cast<size_t>(n));
    strip->GetEntries(points.data());
    BirdViewPoint at = {};
    strip->GetPair(&at);
    for (const BirdViewPoint& p : points) {
        EXPECT_GE(static_cast<int32_t>(p.x), left);
        EXPECT_LE(static_cast<int32_t>(p.x), right);
        EXPECT_GE(static_cast<int32_t>(p.y), top);
        EXPECT_LE(static_cast<int32_t>(p.y), bottom);
    }
    EXPECT_GE(static_cast<int32_t>(at.x), left - 1);
    EXPECT_LE(static_cast<int32_t>(at.x), right + 1);
    map().ChooseLayout(76, 2);
    EXPECT_FALSE(map().IsProgressStripShown());
    EXPECT_FALSE(Visible(0x6000026));
}

// The trip counted from the guidance start: one second after the arrival message the
// statistics panel, closed by itself after thirty seconds.
TEST_P(Roadside, TheArrivalIsFollowedByTheTripStatisticsForThirtySeconds) {
    Guide();
    EXPECT_TRUE(map().IsStatsRunning());
    // A drive of the vehicle's own: the statistics follow only an arrival not simulated.
    ASSERT_TRUE(ArriveByFixes([&](bool) {
        map().OnShow(0);
        map().RestoreNormalButtons();
    }));
    ASSERT_TRUE(PumpUntil([&] { return CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE) != 0; }));
    EXPECT_FALSE(map().IsTripStatsShown());
    PumpUntil([&] { return map().IsTripStatsShown() != 0; }, std::chrono::seconds(5), 100);
    ASSERT_TRUE(map().IsTripStatsShown());
    EXPECT_TRUE(FormShown(123));
    EXPECT_EQ(Text(0x7B000006), TextOf(780));
    EXPECT_EQ(Text(0x7B66000D), TextOf(790));
    EXPECT_FALSE(Text(0x7B660001).empty());   // the way driven
    EXPECT_NE(Text(0x7B660003).find("KM/H"), std::string::npos);
    int stars = 0;
    for (uint32_t i = 0; i < 5; ++i) stars += Visible(0x7B000000 + i) ? 1 : 0;
    EXPECT_GE(stars, 1);
    Tick(30000);
    EXPECT_FALSE(FormShown(123));
    EXPECT_FALSE(map().IsStatsRunning());
}

TEST_P(Roadside, DoNotShowAgainClosesTheStatisticsAndSwitchesThemOff) {
    Guide();
    map().ShowTripStats();
    ASSERT_TRUE(FormShown(123));
    Click(0x7B000008);
    EXPECT_FALSE(FormShown(123));
    EXPECT_EQ(UILib_Status::Instance().Block.SteerStatsDisplay, 0);
    EXPECT_FALSE(map().TripStatsAllowed());
}

// Within 2 km of the destination the parking places around it are searched once; with
// results the parking button takes the place of the petrol button until the arrival and
// for five minutes after it.
TEST_P(Roadside, NearTheDestinationParkingPlacesAreSearchedOnceAndOffered) {
    // The trip is short: the map's show at the guidance start may already search.
    const size_t from = ModelEventCount();
    Guide(true);
    UILib_Route& route = UILib_Route::Instance();
    DEPointRec dest = {};
    route.GetCachedPoint(5, &dest);
    DriveNearTheDestination();
    if (HasFatalFailure()) return;
    map().StartParkingSearch();   // as the next guidance update does, unless one did already
    const int32_t* kept = UILib_Common::Instance().ParkingPoint;
    EXPECT_EQ(kept[0], dest.x);
    EXPECT_EQ(kept[1], dest.y);
    ASSERT_GE(WaitModel(365, from, std::chrono::seconds(30)), 0);   // the search runs on its own thread
    ASSERT_TRUE(PumpUntil([&] { return UILib_Status::Instance().ParkingSearchBusy == 0; }));
    int32_t x = 0, y = 0;
    EXPECT_FALSE(map().CheckParkingSearch(&x, &y));   // the same destination: no second search
    map().DecideParkingOffer();
    const bool offered = map().IsParkingOffered() != 0;
    EXPECT_EQ(Visible(0x600000F), offered);
    if (offered) {
        const UG_GuidanceEntry one[] = {Station(800, 0x2081, e2e::kHome.x, e2e::kHome.y)};
        UG_Test_SetGuidanceEntries(one, 1);
        PostModel(328);
        EXPECT_FALSE(Visible(kPetrol));
    }
    UILib_Status::Instance().SetParkingPrompt(0);
    map().DecideParkingOffer();
    EXPECT_FALSE(map().IsParkingOffered());
    EXPECT_FALSE(Visible(0x600000F));
}

// Near the destination the driver opens the nearby list over the map and looks for a place
// to eat: the list takes its own answer though a parking search of the map is still out, and
// while guidance updates arrive its rows, its search and a row's point stay the driver's
// (the map's parking search waits until the map is shown again).
TEST_P(Roadside, ANearbyListOverTheMapNearTheDestinationKeepsTheDriversCategory) {
    constexpr uint16_t kFood = 0x6080;
    constexpr uint32_t kRow0 = 0x40000010;
    Guide(true);   // the map offers parking: its search would run under the list
    DriveNearTheDestination();
    if (HasFatalFailure()) return;
    UILib_Status& status = UILib_Status::Instance();
    ASSERT_TRUE(PumpUntil([&] { return status.ParkingSearchBusy == 0; }));
    UseCell(5, [] { return static_cast<Cell*>(new OpeningStandIn); });
    UseCell(3, [] { return static_cast<Cell*>(new CoverStandIn); });
    UILib_Common& common = UILib_Common::Instance();
    common.SearchCategory = kFood;
    common.NearbySource = 0;
    UILib_View::Instance().SetNearbyCentre(e2e::kHome.x, e2e::kHome.y);
    auto* nearby = static_cast<UILib_FilteredSearch*>(UILib_SearchMgr::Instance().GetLibrary(7));
    ASSERT_NE(nearby, nullptr);
    auto category = [&] {
        NearbyCondition c;
        std::memset(&c, 0, sizeof c);
        nearby->GetNearbyCondition128(&c);
        return c.categoryCode;
    };
    auto rows = [&] {
        std::string texts;
        for (uint32_t i = 0; i < 4; ++i) {
            UIComponent* c = Control(kRow0 + i);
            if (c && c->AsMultiTextButton()) texts += std::string(c->AsMultiTextButton()->GetText1().c_str()) + "|";
        }
        return texts;
    };

    status.ParkingSearchBusy = 1;   // the map's search, started just before, not answered yet
    Click(0x7000005);               // the function menu over the map
    ASSERT_EQ(TopCell(), 5);
    PostUI(kOpen, 29);
    ASSERT_EQ(TopCell(), 29);
    ASSERT_TRUE(PumpUntil([&] { return !nearby->IsDeferredPending() && rows() != "||||"; }))
        << "the list's own answer was not shown";
    status.ParkingSearchBusy = 0;   // replaced by the list's request, it has no answer to come
    const std::string shown = rows();
    ASSERT_EQ(category(), kFood);

    const size_t from = ModelEventCount();
    for (int i = 0; i < 5; ++i) {
        PostModel(277);   // a guidance update
        ASSERT_TRUE(Drive(2));
    }
    EXPECT_LT(WaitModel(365, from, std::chrono::milliseconds(1000)), 0) << "a search ran under the list";
    EXPECT_EQ(category(), kFood);
    EXPECT_EQ(status.ParkingSearchBusy, 0);
    EXPECT_EQ(rows(), shown);
    ASSERT_TRUE(Tap(kRow0));
    ASSERT_EQ(TopCell(), 3);
    UIString name;
    EXPECT_EQ(std::string(UILib_View::Instance().GetBrowsePointName(name).c_str()) + "|", shown.substr(0, shown.find('|') + 1));
}

NAVI_BOTH_SKINS(Roadside);
