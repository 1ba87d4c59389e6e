// What the map shows again when guidance or a simulated drive ends: the road block (speed,
// current road, remaining route), the map without the guidance sub-view, the layout the
// expressway took over; both skins.
#include <gtest/gtest.h>

#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/screens/guidance/MainMapFixture.h"

namespace {

constexpr uint32_t kSpeed = 0x6000012, kRoad = 0x6000013, kBackdrop = 0x6000001, kStop = 0x6000018,
                   kSimStop = 0x5000001, kConfirm = 0x13000001;

}  // namespace

class GuidanceEnd : public MainMapFixture {
protected:
    // The service keeps the simulator's flag word across a restart of the services.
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
        ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);   // as the route screens start a drive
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
    ASSERT_TRUE(StartSimulator(2));
    ASSERT_TRUE(ArriveByFixes([&](bool looping) {
        map().OnShow(0);   // as after the route screens return
        if (looping) return;
        ASSERT_TRUE(UILib_Route::Instance().IsGuiding());
        ASSERT_FALSE(UILib_Route::Instance().IsCourseState126());
        // The guidance service ends the junction view on its own clock: the arrival must
        // not rely on it coming first.
        map().EnterGuideView();
        ASSERT_TRUE(map().IsInGuideView());
        UILib_Status::Instance().RouteReady = 1;   // as the route screens leave it
    }));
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
        // The volume panel lies over the road block, which comes back as it closes.
        if (map().IsVolumePanelOpen()) map().CloseVolumePanel();
        ExpectRoadBlock(c.panel);
    }
}

NAVI_BOTH_SKINS(GuidanceEnd);
