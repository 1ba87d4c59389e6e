// What the map shows again when guidance or a simulated drive ends: the road block (speed,
// current road, remaining route), the map without the guidance sub-view, the layout the
// expressway took over; both skins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "tests/screens/guidance/MainMapFixture.h"

namespace {

constexpr uint32_t kSpeed = 0x6000012, kRoad = 0x6000013, kBackdrop = 0x6000001, kStop = 0x6000018,
                   kSimStop = 0x5000001, kConfirm = 0x13000001;

}  // namespace

class GuidanceEnd : public MainMapFixture {
protected:
    // The engine keeps the simulation's loop mode across a restart of the services.
    void TearDown() override {
        UILib_Route::Instance().SetSimulatorFlag(0);
        MainMapFixture::TearDown();
    }
    // The route screens over the map, then back with it guided: the map with its panels.
    void BackToPanels() {
        map().OnHide(0);
        map().OnShow(0);
        map().GoNormalMap();
        ASSERT_FALSE(Visible(kRoad)) << "the panels take the road block's place";
    }
    void ExpectRoadBlock(const char* after) {
        EXPECT_TRUE(Visible(kRoad)) << after;
        EXPECT_TRUE(Visible(kBackdrop)) << after;
        if (FirstSkin()) {
            EXPECT_TRUE(Visible(kSpeed)) << after;
        }
    }
    void Simulate() {
        ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);   // loop mode, as the route screens start it
        ASSERT_TRUE(StartSimulator(3));
    }
    void EndSimulation() {
        const size_t from = ModelEventCount();
        Click(kSimStop);
        ASSERT_GE(WaitModel(266, from), 0);
        Pump();
    }
};

TEST_P(GuidanceEnd, StoppedGuidanceLeavesTheSubViewAndShowsTheRoadBlockAgain) {
    ASSERT_TRUE(GuideTrip());
    map().EnterGuideView();
    ASSERT_TRUE(map().IsInGuideView());
    map().LeaveGuideView();   // the sub-view's own close, then the panels
    map().EnterGuideView();
    BackToPanels();
    Click(kStop);
    Click(kConfirm);
    ASSERT_FALSE(UILib_Route::Instance().IsGuiding());
    EXPECT_FALSE(map().IsInGuideView());
    EXPECT_EQ(UILib_Status::Instance().FuFlag, 0);
    ExpectRoadBlock("the stop");
    EXPECT_FALSE(map().IsProgressStripShown());
}

TEST_P(GuidanceEnd, TheEndOfASimulatedDriveShowsTheRoadBlockAgain) {
    ASSERT_TRUE(GuideTrip());
    Simulate();
    BackToPanels();
    ASSERT_TRUE(map().IsSimPanelOpen());
    EndSimulation();
    EXPECT_FALSE(map().IsSimPanelOpen());
    ExpectRoadBlock("the simulation's end");
}

TEST_P(GuidanceEnd, TheEndOfASimulatedDriveOnTheExpresswayGivesBackTheLayoutItTookOver) {
    ASSERT_TRUE(GuideTrip());
    UILib_Status::Instance().GuideStarted = 1;
    UILib_Status::Instance().SetMapLayoutMode(1);
    map().OnShow(0);
    ASSERT_EQ(map().GetLayoutMode(), 1);
    map().OnExpressway(true);   // the expressway's own single map keeps the double map aside
    ASSERT_EQ(map().GetLayoutMode(), 0);
    Simulate();
    BackToPanels();
    EndSimulation();
    EXPECT_EQ(map().GetLayoutMode(), 1);
    EXPECT_EQ(UILib_Status::Instance().MapLayoutMode, 1);
}

TEST_P(GuidanceEnd, TheArrivalLeavesTheSubView) {
    ASSERT_TRUE(GuideTrip());
    // The simulator, in loop mode as the route screens start it, shows where the route
    // ends; the map leaves a simulated arrival alone. The arrival tested is the one the
    // vehicle's own positions reach there afterwards, with the guided course.
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
    map().OnShow(0);
    ASSERT_TRUE(StartSimulator(2));
    size_t from = ModelEventCount();
    auto seen = [&](uint32_t event) {
        for (size_t k = from; k < ModelEvents().size(); ++k)
            if (ModelEvents()[k] == event) return true;
        return false;
    };
    std::vector<e2e::Spot> trail;
    bool repeated = false;   // the loop took the vehicle back to the start
    for (int i = 0; i < 4000 && !seen(ME_SF_DEST_ARRIVED); ++i) {
        ASSERT_TRUE(Drive(5));
        e2e::Spot at{};
        if (repeated || !Position(&at)) continue;
        if (!trail.empty() && std::abs(at.x - trail.back().x) + std::abs(at.y - trail.back().y) > 20000)
            repeated = true;
        else if (trail.empty() || at.x != trail.back().x || at.y != trail.back().y)
            trail.push_back(at);
    }
    ASSERT_TRUE(seen(ME_SF_DEST_ARRIVED));
    ASSERT_GE(trail.size(), 3u);
    from = ModelEventCount();
    ASSERT_EQ(UILib_Route::Instance().StopDrivingSimulator(), 0);
    ASSERT_GE(WaitModel(ME_SF_DS_STOPPED, from), 0);
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(0), 0);
    map().OnShow(0);   // as after the route screens return
    ASSERT_TRUE(UILib_Route::Instance().IsGuiding());
    ASSERT_FALSE(UILib_Route::Instance().IsCourseState126());

    // The guidance service ends the junction view on its own clock: the arrival must not
    // rely on it coming first.
    map().EnterGuideView();
    ASSERT_TRUE(map().IsInGuideView());
    UILib_Status::Instance().RouteReady = 1;   // as the route screens leave it
    from = ModelEventCount();
    // The drive again as the receiver gives it, a fix about every 25 m to the end. The
    // guidance counts the roads passed from its second located fix on, and takes up the
    // guided course on its own thread: it has the vehicle before the drive goes on.
    auto feed = [&](size_t k) {
        const e2e::Spot a = trail[k - 1], b = trail[k];
        const double east = (double(b.x) - a.x) * std::cos(a.y / 2560.0 / 3600.0 * M_PI / 180.0);
        const double heading = std::fmod(std::atan2(east, double(b.y) - a.y) * 180.0 / M_PI + 360.0, 360.0);
        return FeedGps(b, static_cast<uint16_t>(std::lround(heading)) % 360, 30);
    };
    bool located = false;
    for (int attempt = 0; attempt < 10 && !located; ++attempt) {
        const size_t mark = ModelEventCount();
        ASSERT_TRUE(feed(1));
        located = WaitModel(ME_SF_LIST_PROGRESS, mark, std::chrono::seconds(2)) >= 0;
    }
    ASSERT_TRUE(located);
    for (size_t k = 4; k + 3 < trail.size(); k += 3) ASSERT_TRUE(feed(k));
    for (size_t k = trail.size() - 3; k < trail.size(); ++k) ASSERT_TRUE(feed(k));
    ASSERT_GE(WaitModel(ME_SF_DEST_ARRIVED, from), 0);
    Pump();
    // Taken as the final arrival (the course's state is not read here: the map's own
    // handling of it edits the route points at once).
    EXPECT_EQ(UILib_Status::Instance().RouteReady, 0);
    EXPECT_FALSE(map().IsInGuideView());
    EXPECT_EQ(UILib_Status::Instance().FuFlag, 0);
    // The trip statistics are configured off here: whatever the setting, none come.
    ASSERT_EQ(UILib_Status::Instance().SteerStatsFeature, 0);
    ASSERT_EQ(UILib_Status::Instance().Block.SteerStatsDisplay, 1);
    Tick(1500);
    EXPECT_FALSE(map().IsStatsRunning());
    EXPECT_FALSE(map().IsTripStatsShown());
    EXPECT_FALSE(FormShown(123));
}

// The volume and layout panels (and the second skin's bird map) take the simulation
// panel's place: it does not stay open under them without its timer.
TEST_P(GuidanceEnd, APanelOpenedOverTheSimulationPanelClosesIt) {
    ASSERT_TRUE(GuideTrip());
    Simulate();
    struct Case {
        const char* panel;
        void (*open)(Cell_FU&);
        bool firstSkin, secondSkin;
    } cases[] = {
        {"volume", [](Cell_FU& m) { m.OpenVolumePanel(); }, true, true},
        {"layout", [](Cell_FU& m) { m.OpenLayoutPanel(); }, true, true},
        {"bird map", [](Cell_FU& m) { m.ToggleBirdMap(); }, false, true},
    };
    for (const Case& c : cases) {
        if (!(FirstSkin() ? c.firstSkin : c.secondSkin)) continue;
        BackToPanels();
        ASSERT_TRUE(FormShown(5)) << c.panel;
        c.open(map());
        Pump();
        EXPECT_FALSE(map().IsSimPanelOpen()) << c.panel;
        EXPECT_FALSE(FormShown(5)) << c.panel;
        ExpectRoadBlock(c.panel);
    }
}

NAVI_BOTH_SKINS(GuidanceEnd);
