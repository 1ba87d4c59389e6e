// The program a driver starts, driven from outside in both skins: the warning accepted
// for always is not asked again, the main map shows roads, names and the vehicle, and a
// close from the map leaves nothing of the interface behind; a boot whose skin cannot be
// loaded still stops the services at exit.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/app/DrivenNavi.h"
#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/ShellTestEnv.h"

using namespace map_colours;

class DriveStart : public ::testing::TestWithParam<int> {};

TEST_P(DriveStart, AcceptedAlwaysTheWarningIsNotShownAgainAndTheMapShowsRoadsNamesAndTheVehicle) {
    DrivenNavi navi(std::string("start-skin") + std::to_string(GetParam()));
    // The first skin starts where the shipped configuration puts a fresh card.
    if (GetParam() == 1) {
        navi.Configure(kCityStart);
        navi.StoreSkin(1);
    }
    ASSERT_TRUE(navi.Start()) << navi.Log();
    ASSERT_TRUE(navi.WaitCell(1)) << navi.Log();
    ASSERT_TRUE(navi.WaitShown(kWarningAlways));
    ASSERT_TRUE(navi.Tap(kWarningAlways));
    ASSERT_TRUE(ToMainMap(navi, GetParam())) << navi.Log();

    // A blank map has only the land's colour: the roads' casings and fills, the dark
    // label text and the red vehicle mark, horizontally in the middle, are on this one.
    NaviPicture map;
    EXPECT_TRUE(CaptureMap(navi, "main-map.png", &map));
    EXPECT_GT(map.CountOnMap({kLabel}, 24), 40);
    double vx = 0, vy = 0;
    ASSERT_TRUE(map.CentreOf(kVehicle, 12, 30, &vx, &vy));
    EXPECT_NEAR(vx, 400, 8);
    EXPECT_GT(vy, 160);
    EXPECT_LT(vy, 400);
    // The boot sound came through the sound stand-in.
    EXPECT_NE(navi.Log().find("welcome.wav at volume"), std::string::npos);

    ASSERT_EQ(navi.Close(), 0) << navi.Log();
    EXPECT_NE(navi.Log().find("[SHELL] stop: SF_SysDirector_Stop"), std::string::npos);
    // The map's forms hidden by the stop itself are gone with everything else of the
    // interface before its allocator is.
    const std::string report = ShellTestReadFile(navi.Card() + "/ErrorReport.txt");
    EXPECT_EQ(report.find("bytes in use"), std::string::npos) << report;

    // The next start passes the warning without showing it.
    ASSERT_TRUE(navi.Start()) << navi.Log();
    bool warned = false;
    EXPECT_TRUE(navi.WaitFor([&] {
        warned = warned || navi.Find(kWarningAlways);
        return navi.Cell() == 2;
    }, std::chrono::seconds(40)));
    EXPECT_FALSE(warned);
    EXPECT_FALSE(navi.Find(kWarningAlways));
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

INSTANTIATE_TEST_SUITE_P(BothSkins, DriveStart, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; });

TEST(DriveStartFailure, ABootWhoseSkinCannotBeLoadedStillStopsTheServicesAtExit) {
    DrivenNavi navi("no-skin", "Res800x480/Skin1/UI.rss");
    ASSERT_TRUE(navi.Start()) << navi.Log();
    ASSERT_TRUE(navi.WaitFor([&] { return navi.Log().find("boot phase 3 done") != std::string::npos; },
                             std::chrono::seconds(40)))
        << navi.Log();
    EXPECT_NE(navi.Log().find("Cell_Boot.cpp line140"), std::string::npos);
    ASSERT_EQ(navi.Close(), 0) << navi.Log();
    const std::string log = navi.Log();
    EXPECT_NE(log.find("[SHELL] stop: SF_SysDirector_Stop"), std::string::npos) << log;
    EXPECT_NE(log.find("[SHELL] stop: DestroyWindow"), std::string::npos) << log;
}
