// The 3D navigation driven from outside in both skins: each of the six preset city routes
// is calculated on the demo map and driven by the simulator on the main map, which is
// captured in each of its layouts on the way; quitting through the function menu ends
// the program with exit code 0 after its stop sequence.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/DrivenNavi.h"

using namespace map_colours;
using std::chrono::seconds;

namespace {

// Near a junction the guidance sub-view comes up by itself and takes the map: the side
// buttons and the layout panel wait until it is hidden by its button ("隐藏", hide).
void LeaveJunctionView(const DrivenNavi& navi) {
    NaviControl subView;
    if (navi.Find(kSubViewButton, &subView) && subView.text == "\xE9\x9A\x90\xE8\x97\x8F") navi.Tap(kSubViewButton);
}

// Choosing a layout hides the side buttons: a touch on the main map's side (the bird
// map's other half takes none) brings them back, then the layout button the panel.
bool OpenLayoutPanel(const DrivenNavi& navi, uint32_t entry, int mapX) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (navi.Find(entry)) return true;
        LeaveJunctionView(navi);
        if (!navi.Find(kLayoutButton)) {
            navi.Tap(mapX, 240);
            navi.WaitShown(kLayoutButton, seconds(3));
        }
        if (navi.Tap(kLayoutButton) && navi.WaitShown(entry, seconds(3))) return true;
    }
    return false;
}

// The vehicle mark drawn around this x (above the status bar).
bool VehicleAt(const NaviPicture& picture, int x) {
    return picture.CountOnMap({kVehicle}, 12, x - 30, 0, x + 30, 408) >= 20;
}

// The first skin's layout panel: double, bird and cross map, then the single map again.
// Each map of a split layout is centred in its own half, none on the seam.
void FirstSkinLayouts(const DrivenNavi& navi, const NaviPicture& single) {
    NaviPicture shots[4];
    for (int k : {1, 2, 3, 0}) {
        SCOPED_TRACE(k);
        const uint32_t entry = kFirstLayout + static_cast<uint32_t>(k);
        ASSERT_TRUE(OpenLayoutPanel(navi, entry, 200)) << navi.Shown();
        ASSERT_TRUE(navi.Tap(entry));
        ASSERT_TRUE(navi.WaitFor([&] { return !navi.Find(kFirstLayout); }, seconds(5)));
        NaviPicture& shot = shots[k];
        ASSERT_TRUE(navi.WaitFor([&] {
            return CaptureMap(navi, "layout-" + std::to_string(k) + ".png", &shot) &&
                   VehicleAt(shot, k == 1 || k == 2 ? 200 : 400) &&
                   // the assistant map of the double layout is drawn after the main one
                   (k != 1 || VehicleAt(shot, 600));
        }, seconds(10))) << "the main map's vehicle is not in the middle of its part, or no assistant map beside it";
        if (k == 1 || k == 2) {
            EXPECT_FALSE(VehicleAt(shot, 400)) << "a map is centred on the seam";
        }
        if (k != 0) {
            EXPECT_GT(shot.DifferentMapPixels(single), 5000);
        }
    }
    EXPECT_FALSE(VehicleAt(shots[0], 200) || VehicleAt(shots[0], 600)) << "the assistant map stays drawn";
}

// The second skin lays its map out with the bird-map button alone: bird map and back.
void SecondSkinLayouts(const DrivenNavi& navi, const NaviPicture& single) {
    EXPECT_FALSE(navi.Find(kLayoutButton));
    for (int k : {2, 0}) {
        SCOPED_TRACE(k);
        NaviPicture shot;
        bool laid = false;
        // A busy program drops a touch it handles within 150 ms of the one before: the
        // button is tapped once more while the layout has not changed.
        for (int tap = 0; tap < 2 && !laid; ++tap) {
            for (int attempt = 0; attempt < 6 && !navi.Find(kBirdMapButton); ++attempt) {
                LeaveJunctionView(navi);
                navi.Tap(600, 240);
                navi.WaitShown(kBirdMapButton, seconds(3));
            }
            ASSERT_TRUE(navi.Tap(kBirdMapButton)) << navi.Shown();
            laid = navi.WaitFor([&] {
                return CaptureMap(navi, "layout-" + std::to_string(k) + ".png", &shot) &&
                       VehicleAt(shot, k == 2 ? 600 : 400);   // the inset left of the vehicle's map
            }, seconds(8));
        }
        ASSERT_TRUE(laid) << "the main map's vehicle is not in the middle of its part";
        if (k == 2) {
            EXPECT_GT(shot.DifferentMapPixels(single), 5000);
        }
    }
}

}  // namespace

class Drive3D : public ::testing::TestWithParam<int> {};

namespace {

const char* const kCities[] = {"Beijing", "Shanghai", "Guangzhou", "Shenzhen", "Chongqing", "Foshan"};

}  // namespace

// Parameter: the skin (0 first, 1 second) times six plus the preset: one run a skin and
// preset, side by side. The layouts are taken on the Beijing drives.
TEST_P(Drive3D, EachPresetRouteIsCalculatedAndDrivenThenTheFunctionMenuQuits) {
    const int skin = GetParam() / 6, preset = GetParam() % 6;
    DrivenNavi navi("demo3d-" + std::to_string(GetParam()));
    ASSERT_TRUE(StartToMainMap(navi, skin)) << navi.Log();
    {
        const int i = preset;
        ASSERT_TRUE(OpenFunctionMenu(navi)) << navi.Log();
        ASSERT_TRUE(navi.Tap(kMenu3D) && navi.WaitCell(69));
        ASSERT_TRUE(navi.Tap(kMenu3DNavi) && navi.WaitCell(72));
        ASSERT_TRUE(navi.WaitShown(kFirstPreset + static_cast<uint32_t>(i)));
        ASSERT_TRUE(navi.Tap(kFirstPreset + static_cast<uint32_t>(i)));
        // Calculated: guidance on the main map with its next turn.
        ASSERT_TRUE(navi.WaitCell(2, seconds(60))) << navi.Log();
        ASSERT_TRUE(navi.WaitShown(kNextTurnDistance, seconds(10)));
        NaviPicture drive;
        ASSERT_TRUE(CaptureMap(navi, "preset-" + std::to_string(i) + ".png", &drive));
        // The road-name bar under the vehicle can hide the course behind it.
        EXPECT_GT(drive.CountOnMap({kCourse}, 12), 40) << "no route drawn";
        double vx = 0, vy = 0;
        EXPECT_TRUE(drive.CentreOf(kVehicle, 12, 30, &vx, &vy)) << "no vehicle";
        // Driven: the distance to the next turn goes down, or a turn is passed.
        const std::string first = navi.TextOf(kNextTurnDistance);
        EXPECT_TRUE(navi.WaitFor([&] { return navi.TextOf(kNextTurnDistance) != first; }, seconds(20)));
        // The layouts on the Beijing drive, in each skin those it offers.
        if (i == 0) {
            if (skin == 0) {
                FirstSkinLayouts(navi, drive);
            } else {
                SecondSkinLayouts(navi, drive);
            }
            if (HasFatalFailure()) return;
        }
        // The second skin stops on the simulation panel. A layout chosen last hides the side
        // buttons: a touch on the map's side brings them back.
        const uint32_t stop = skin == 0 ? kStopButton : kSimStopButton;
        ASSERT_TRUE(navi.WaitFor([&] {
            if (navi.Tap(stop)) return true;
            LeaveJunctionView(navi);
            if (!navi.Find(stop)) {
                navi.Tap(300, 300);   // the map, clear of the zoom row and the strip
                navi.WaitShown(stop, seconds(3));
            }
            return false;
        }, seconds(20))) << navi.Shown();
        ASSERT_TRUE(navi.WaitFor([&] { return !navi.Find(kNextTurnDistance); }, seconds(10)));
    }
    ASSERT_TRUE(OpenFunctionMenu(navi));
    ASSERT_TRUE(navi.Tap(kMenuQuit));
    ASSERT_TRUE(navi.WaitShown(kQuitYes));
    ASSERT_TRUE(navi.Tap(kQuitYes));
    EXPECT_EQ(navi.WaitExit(), 0) << navi.Log();
    const std::string log = navi.Log();
    EXPECT_NE(log.find("[SHELL] stop: SF_SysDirector_Stop"), std::string::npos) << log;
    EXPECT_NE(log.find("[SHELL] stop: DestroyWindow"), std::string::npos) << log;
}

std::string RunName(const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param / 6 ? "Skin2" : "Skin1") + kCities[info.param % 6];
}

INSTANTIATE_TEST_SUITE_P(BothSkins, Drive3D, ::testing::Range(0, 12), RunName);
