// The simulation panel of the main map over a simulated drive on the real engines, the
// end of the drive, and the own camera added at the vehicle's position; both skins.
#include <gtest/gtest.h>

#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/CellController.h"
#include "Cell/FormHost.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "tests/screens/guidance/MainMapFixture.h"

namespace {

constexpr uint32_t kSimForm = 5, kSlower = 0x5000005, kFaster = 0x5000006, kPause = 0x5000007,
                   kOwnCamera = 0x6000019, kNotice = 0x12660000;

}  // namespace

class SimPanel : public MainMapFixture {};

TEST_P(SimPanel, DuringASimulatedDriveTheMapOpensTheSimulationPanelWithItsSpeedAndPause) {
    ASSERT_TRUE(GuideTrip());
    // As the route screens start it: the running drive, which the map reads as simulating.
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
    ASSERT_TRUE(StartSimulator(3));
    map().OnHide(0);   // the route screens over it, then back with the drive running
    map().OnShow(0);
    map().GoNormalMap();
    ASSERT_TRUE(FormShown(kSimForm));
    EXPECT_FALSE(FormShown(FU_FUNC_FORM));
    // One stop button, with its text: the map's in the first skin, the panel's in the second.
    EXPECT_EQ(Visible(0x6000018), FirstSkin());
    EXPECT_EQ(Visible(0x5000001), !FirstSkin());
    if (!FirstSkin()) {
        EXPECT_EQ(Text(0x5000001), TextOf(64));
    }
    EXPECT_EQ(Text(kPause), TextOf(110));
    for (int i = 0; i < 5; ++i) Click(kFaster);
    EXPECT_EQ(map().GetSimSpeedLevel(), 6);
    EXPECT_FALSE(Pressable(kFaster));
    for (int i = 0; i < 7; ++i) Click(kSlower);
    EXPECT_EQ(map().GetSimSpeedLevel(), 1);
    EXPECT_FALSE(Pressable(kSlower));
    EXPECT_TRUE(Pressable(kFaster));
    Click(kPause);
    EXPECT_EQ(UILib_Route::Instance().GetSimulatorState(), 2u);
    EXPECT_EQ(Text(kPause), TextOf(111));
    Click(kPause);
    EXPECT_EQ(Text(kPause), TextOf(110));
}

TEST_P(SimPanel, TheEndOfTheDriveClosesThePanelAndGuidesTheRouteAgain) {
    ASSERT_TRUE(GuideTrip());
    // As the route screens start it: the running drive, which the map reads as simulating.
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
    ASSERT_TRUE(StartSimulator(3));
    map().OnHide(0);
    map().OnShow(0);
    map().GoNormalMap();
    ASSERT_TRUE(FormShown(kSimForm));
    const size_t from = ModelEventCount();
    Click(0x5000001);   // stop: the drive ends
    ASSERT_GE(WaitModel(266, from), 0);
    Pump();
    EXPECT_FALSE(map().IsSimPanelOpen());
    EXPECT_FALSE(FormShown(kSimForm));
    EXPECT_EQ(map().GetSimSpeedLevel(), 3);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
}

TEST_P(SimPanel, AnOwnCameraIsSavedOnceAtTheVehiclesPosition) {
    Click(kOwnCamera);
    EXPECT_EQ(Text(kNotice), TextOf(30));
    Tick(1500);
    Click(kOwnCamera);
    EXPECT_EQ(Text(kNotice), TextOf(29));
}

NAVI_BOTH_SKINS(SimPanel);
