// Guided drives on the running program, driven from outside: the route home, from the
// first city's middle along a road with a speed check and into a junction with lanes, is
// driven by the simulator at its top speed to the arrival (captures on the way show what
// the driver sees; the spoken prompts come through the sound stand-in in their order), or
// cut off by a kill and restored at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/DrivenNavi.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The vehicle starts at a junction of "团结一路"; three blocks east, past a speed check,
// the route turns left into "梅园高架路", at whose next junction home is.
constexpr const char* kStart = "[PLATFORM]\nINIT_LONGITUDE=1072469750\nINIT_LATITUDE=367811806\n"
                               "[COMMON]\nFUNC_STEERSTATISTICS_DISPLAY=1";
constexpr int32_t kHomeX = 1072526511, kHomeY = 367827184;
constexpr const char* kTurnRoad = "\xE6\xA2\x85\xE5\x9B\xAD\xE9\xAB\x98\xE6\x9E\xB6\xE8\xB7\xAF";   // 梅园高架路

constexpr uint32_t kStartMenuHome = 0x5E000004, kStartMenuLastRoute = 0x5E000003, kSimulate = 0x1A000004, kSimFaster = 0x05000006,
                   kSimSpeed = 0x05000004, kSimClose = 0x05000002, kSimPause = 0x05000007, kNextRoad = 0x06000015,
                   kLanes = 0x06000023, kCameraPanel = 0x5A000000, kNotice = 0x12660000, kTripStats = 0x7B000006,
                   kQuestion = 0x13660000, kSubView = 0x0600001A;
constexpr const char* kRestoreAsked = "\xE4\xB8\x8A\xE6\xAC\xA1\xE5\xAF\xBC\xE8\x88\xAA";   // 上次导航
constexpr const char* kRestored = "\xE5\xB7\xB2\xE6\x81\xA2\xE5\xA4\x8D";                   // 已恢复
constexpr const char* kArrived = "\xE5\xB7\xB2\xE5\x88\xB0\xE8\xBE\xBE";                    // 已到达

// The controls of one look by their ids.
std::map<uint32_t, NaviControl> ById(const std::vector<NaviControl>& controls) {
    std::map<uint32_t, NaviControl> shown;
    for (const NaviControl& c : controls) shown[c.id] = c;
    return shown;
}

// Near-white pixels in the control's box: the icons and texts drawn on a panel.
int LightIn(const NaviPicture& p, const NaviControl& box) {
    int n = 0;
    for (int y = std::max(0, box.y); y < std::min(p.height, box.y + box.h); ++y)
        for (int x = std::max(0, box.x); x < std::min(p.width, box.x + box.w); ++x) {
            const Rgb c = p.At(x, y);
            if (c.r > 220 && c.g > 220 && c.b > 220) ++n;
        }
    return n;
}

// "180 m " as metres; -1 when it is no distance.
int Metres(const std::string& text) {
    try {
        return text.find(" m") != std::string::npos ? std::stoi(text) : -1;
    } catch (...) {
        return -1;
    }
}

std::vector<std::string> SpokenWords(const std::string& log) {
    std::vector<std::string> words;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[SND] words ", 0) == 0) words.push_back(line.substr(12));
    return words;
}

// A fresh card with a home: the warning accepted, the start menu's "home" calculated and,
// once the route is there, simulated until the next turn's distance is shown.
::testing::AssertionResult SimulateTheRouteHome(DrivenNavi& navi) {
    navi.Configure(kStart);
    navi.StoreHome(kHomeX, kHomeY, "Home");
    if (!navi.Start() || !navi.WaitCell(1, seconds(40)) || !navi.WaitShown(kWarningOnce) ||
        !navi.Tap(kWarningOnce))
        return ::testing::AssertionFailure() << "no start-up warning\n" << navi.Log();
    if (!navi.WaitCell(2, seconds(40)) || !navi.WaitShown(kStartMenuHome) || !navi.Tap(kStartMenuHome) ||
        !navi.WaitCell(53))
        return ::testing::AssertionFailure() << "no route home calculated\n" << navi.Shown();
    // Touched again only when the screen has not changed for a while: a second touch that
    // comes after the change lands on the map and opens its panel.
    if (!navi.WaitFor([&] { return navi.Cell() == 2 || (navi.Tap(kSimulate) && navi.WaitCell(2, seconds(5))); }, seconds(30)) ||
        !navi.WaitShown(kNextTurnDistance, seconds(10)))
        return ::testing::AssertionFailure() << "no simulated drive\n" << navi.Shown();
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(DriveGuidance, TheRouteHomeIsDrivenToTheArrivalWithItsManoeuvresLanesCameraAndPrompts) {
    DrivenNavi navi("guide-drive");
    ASSERT_TRUE(SimulateTheRouteHome(navi));
    // Polled along the drive once it is driven on at the top speed (the speed-check zone may
    // begin before, under the panel: its warning comes up when the panel closes); the first
    // sight of the lanes and of the camera warning is captured. A simulated drive starts over
    // once arrived: the distances are those of the first time, until the arrival is heard.
    std::vector<int> toTurn;   // metres to the left turn, as the screen counted them down
    bool camera = false, arrivalHeard = false;
    NaviPicture lanes, cameraShot;
    NaviControl laneBox, cameraBox;
    std::string arrivalText;
    std::string seen;   // what each look found, for the failure messages
    const auto began = std::chrono::steady_clock::now();
    auto heardArrival = [&] {
        for (const std::string& w : SpokenWords(navi.Log()))
            if (w.find(kArrived) != std::string::npos) return true;
        return false;
    };
    // Every look at the controls, the captures' own included, counts the distance.
    auto count = [&](const std::map<uint32_t, NaviControl>& shown) {
        const bool towardsTurn = shown.count(kNextRoad) && shown.at(kNextRoad).text == kTurnRoad;
        if (!arrivalHeard && towardsTurn && shown.count(kNextTurnDistance))
            toTurn.push_back(Metres(shown.at(kNextTurnDistance).text));
        return towardsTurn;
    };
    auto look = [&] {
        arrivalHeard = arrivalHeard || heardArrival();   // before the look: it is of the first time when not
        std::map<uint32_t, NaviControl> shown = ById(navi.Controls());
        auto has = [&](uint32_t id) { return shown.count(id) != 0; };
        const bool towardsTurn = count(shown);
        seen += std::to_string(std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began).count()) +
                " ms: " + (has(kNextRoad) ? shown[kNextRoad].text : "-") + " " +
                (has(kNextTurnDistance) ? shown[kNextTurnDistance].text : "-") + (has(kLanes) ? " lanes" : "") +
                (has(kCameraPanel) ? " camera" : "") + (has(kSubView) ? " junction view" : "") + "\n";
        if (has(kLanes) && !lanes.width) {
            EXPECT_TRUE(towardsTurn) << "the lanes belong to the junction of the left turn";
            laneBox = shown[kLanes];
            ASSERT_TRUE(navi.Capture("drive-lanes.png", &lanes));
            count(ById(lanes.controls));
        }
        if (has(kCameraPanel) && !camera) {
            camera = true;
            cameraBox = shown[kCameraPanel];
            EXPECT_GE(Metres(cameraBox.text), 0) << cameraBox.text;
            ASSERT_TRUE(navi.Capture("drive-camera.png", &cameraShot));
            count(ById(cameraShot.controls));
        }
        if (has(kNotice) && shown[kNotice].text.rfind(kArrived, 0) == 0) {
            arrivalText = shown[kNotice].text;
        }
    };
    // The simulation panel: the drive held while its speed is raised to the top, then driven
    // on. The panel closes by itself after 15 s, and each touch takes its time on a loaded
    // machine: its buttons are touched where the first look found them, one send each.
    std::map<uint32_t, NaviControl> panel;
    ASSERT_TRUE(navi.WaitFor([&] {
        for (const NaviControl& c : navi.Controls()) panel[c.id] = c;
        return panel.count(kSimFaster) || (navi.Tap(300, 300), false);   // the map, clear of the zoom row
    }, seconds(10)));
    for (uint32_t id : {kSimPause, kSimClose}) ASSERT_TRUE(panel.count(id)) << std::hex << id;
    auto touch = [&](uint32_t id) { return navi.Tap(panel[id].CentreX(), panel[id].CentreY()); };
    ASSERT_TRUE(touch(kSimPause));
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(touch(kSimFaster));
    EXPECT_TRUE(navi.WaitFor([&] { return navi.TextOf(kSimSpeed) == "180 km/h"; }, seconds(5))) << navi.Shown();
    ASSERT_TRUE(touch(kSimPause));
    ASSERT_TRUE(touch(kSimClose));

    const auto deadline = std::chrono::steady_clock::now() + seconds(40);
    while (std::chrono::steady_clock::now() < deadline && arrivalText.empty()) look();
    // The distance to the turn counted down.
    std::string counted;
    for (int m : toTurn) counted += std::to_string(m) + " ";
    ASSERT_GE(toTurn.size(), 2u) << counted << "\n" << seen;
    EXPECT_GT(toTurn.front(), toTurn.back()) << counted;
    EXPECT_TRUE(std::is_sorted(toTurn.rbegin(), toTurn.rend())) << counted;
    // The lanes before the junction are drawn: their arrows are light on the dark panel.
    ASSERT_TRUE(lanes.width) << "no lanes before the junction\n" << seen;
    EXPECT_GT(LightIn(lanes, laneBox), 100);
    // The speed check: the warning with its picture and the distance.
    ASSERT_TRUE(camera) << "no camera warning in the speed-check zone\n" << seen;
    EXPECT_GT(LightIn(cameraShot, cameraBox), 100)
        << "captured with the panel " << (std::any_of(cameraShot.controls.begin(), cameraShot.controls.end(),
                                                      [](const NaviControl& c) { return c.id == kCameraPanel; })
                                              ? "shown"
                                              : "gone");
    // Arrived: "已到达" + the place + "附近" (nearby).
    ASSERT_FALSE(arrivalText.empty()) << navi.Shown();
    EXPECT_NE(arrivalText.find("\xE9\x99\x84\xE8\xBF\x91"), std::string::npos) << arrivalText;
    // A simulated drive keeps no statistics: none come up after the arrival.
    EXPECT_FALSE(navi.WaitShown(kTripStats, milliseconds(1500)));

    // Heard in the order seen: the slight left, the left turn, the arrival.
    const std::vector<std::string> said = SpokenWords(navi.Log());
    auto after = [&](size_t from, auto match) {
        for (size_t i = from; i < said.size(); ++i)
            if (match(said[i])) return i + 1;
        return size_t{0};
    };
    const size_t slight = after(0, [](const std::string& w) { return w.find("\xE7\xA8\x8D\xE5\x90\x91\xE5\xB7\xA6\xE8\xBD\xAC") != std::string::npos; });   // 稍向左转
    const size_t left = slight ? after(slight, [](const std::string& w) {
        return w.find("\xE5\xB7\xA6\xE8\xBD\xAC") != std::string::npos &&   // 左转
               w.find("\xE7\xA8\x8D") == std::string::npos;
    }) : 0;
    const size_t arrived = left ? after(left, [](const std::string& w) { return w.find(kArrived) != std::string::npos; }) : 0;
    std::string heard;
    for (const std::string& w : said) heard += w + "\n";
    EXPECT_NE(arrived, 0u) << heard;
    EXPECT_EQ(navi.Close(), 0);
}

// Power lost mid-drive: the program killed while the simulator drives the route home.
// At the next start, on the same card, the driver asks for the last route: by the start
// menu's last-route entry (first skin) or by confirming the question whether to continue
// (second skin, which asks at once). The route is calculated again from where the vehicle
// stands and guided.
class KilledMidDrive : public ::testing::TestWithParam<int> {};

TEST_P(KilledMidDrive, TheNextStartRestoresTheRouteTheDriverAsksForAndGuidesItAgain) {
    const bool menu = GetParam() == 0;
    DrivenNavi navi(menu ? "guide-restart-menu" : "guide-restart");
    ASSERT_TRUE(SimulateTheRouteHome(navi));
    const std::string before = navi.TextOf(kNextTurnDistance);
    ASSERT_TRUE(navi.WaitFor([&] { return navi.TextOf(kNextTurnDistance) != before; }, seconds(10)));
    ASSERT_TRUE(navi.Kill());

    navi.StoreSkin(GetParam());
    ASSERT_TRUE(navi.Start() && navi.WaitCell(1, seconds(40)) && navi.WaitShown(kWarningOnce) &&
                navi.Tap(kWarningOnce))
        << navi.Log();
    ASSERT_TRUE(navi.WaitCell(2, seconds(40)));
    if (menu) {
        ASSERT_TRUE(navi.WaitShown(kStartMenuLastRoute, seconds(10))) << navi.Shown();
        ASSERT_TRUE(navi.Tap(kStartMenuLastRoute));
    } else {
        ASSERT_TRUE(navi.WaitFor([&] { return navi.TextOf(kQuestion).find(kRestoreAsked) == 0; }, seconds(10)))
            << navi.Shown();
        ASSERT_TRUE(navi.Tap(kQuitYes));
    }
    ASSERT_TRUE(navi.WaitShown(kNextTurnDistance, seconds(20))) << navi.Shown() << navi.Log();
    EXPECT_GE(Metres(navi.TextOf(kNextTurnDistance)), 0);
    // "已恢复上一次路径" (the last route restored) is said, once.
    auto restoredSaid = [&] {
        int n = 0;
        for (const std::string& w : SpokenWords(navi.Log()))
            if (w.find(kRestored) != std::string::npos) ++n;
        return n;
    };
    EXPECT_TRUE(navi.WaitFor([&] { return restoredSaid() > 0; }, seconds(10)));
    NaviPicture map;
    EXPECT_TRUE(navi.WaitFor([&] {
        return navi.Capture("restored.png", &map) && map.CountOnMap({map_colours::kCourse}, 12) > 40;
    }, seconds(15))) << "no route drawn: " << map.CountOnMap({map_colours::kCourse}, 12) << " route pixels, "
                     << map.CountOnMap({map_colours::kRoadCasing, map_colours::kMainRoad}, 10) << " road pixels";
    EXPECT_EQ(restoredSaid(), 1);
    EXPECT_EQ(navi.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, KilledMidDrive, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == 0 ? "StartMenu" : "Question";
                         });
