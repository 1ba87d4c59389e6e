// The main map's controls driven from outside in both skins: zoom taps and a held zoom
// button change the drawn scale and its label; on the browsed map a tap centres the
// map there and a long press scrolls it; the volume panel sets the level the sound
// stand-in then plays at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/DrivenNavi.h"

using namespace map_colours;
using std::chrono::seconds;

namespace {

// Share of the first picture's road pixels that are road pixels of the second one,
// moved by (dx, dy).
double RoadsKept(const NaviPicture& a, const NaviPicture& b, int dx, int dy) {
    const std::vector<Rgb> roads = {kRoadCasing, kExpressway, kArterial, kMainRoad};
    auto road = [&](const NaviPicture& p, int x, int y) {
        const Rgb c = p.At(x, y);
        for (const Rgb& r : roads)
            if (std::abs(c.r - r.r) <= 10 && std::abs(c.g - r.g) <= 10 && std::abs(c.b - r.b) <= 10) return true;
        return false;
    };
    int seen = 0, kept = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int mx = x + dx, my = y + dy;
            if (mx < 0 || my < 0 || mx >= b.width || my >= b.height) continue;
            if (!a.OnMap(x, y) || !b.OnMap(mx, my) || !road(a, x, y)) continue;
            ++seen;
            kept += road(b, mx, my) ? 1 : 0;
        }
    return seen ? static_cast<double>(kept) / seen : 0;
}

bool SameInside(const NaviPicture& a, const NaviPicture& b, const NaviControl& c) {
    // The inside only: the map shows at the rounded corners.
    for (int y = c.y + 12; y < c.y + c.h - 12; ++y)
        for (int x = c.x + 12; x < c.x + c.w - 12; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

// A picture taken once the control has stopped changing (a panel's opening effect).
bool SettledLook(const DrivenNavi& navi, uint32_t id, NaviPicture* picture) {
    NaviControl c;
    if (!navi.Find(id, &c)) return false;
    NaviPicture last;
    return navi.WaitFor([&] {
        const bool taken = navi.Capture("settled.png", picture);
        const bool same = taken && last.width && SameInside(last, *picture, c);
        last = *picture;
        return same;
    }, seconds(10));
}

// Waits until the control looks as it did in the reference picture: a zoom button
// shown selected until the touch lock of its step ends.
bool WaitLooksAsIn(const DrivenNavi& navi, const NaviPicture& reference, uint32_t id) {
    NaviControl c;
    if (!navi.Find(id, &c)) return false;
    NaviPicture now;
    return navi.WaitFor([&] { return navi.Capture("look.png", &now) && SameInside(now, reference, c); }, seconds(10));
}

// The metres of "5.5 km" or "120 m ".
double Metres(const std::string& text) {
    double v = 0;
    char unit[8] = {};
    if (std::sscanf(text.c_str(), "%lf %7s", &v, unit) != 2) return -1;
    return std::string(unit) == "km" ? v * 1000 : v;
}

}  // namespace

class DriveMap : public ::testing::TestWithParam<int> {};

TEST_P(DriveMap, ZoomTapsAndAHeldZoomChangeTheScaleAndOnTheBrowsedMapATapCentresAndALongPressScrolls) {
    DrivenNavi navi(std::string("zoom-skin") + std::to_string(GetParam()));
    ASSERT_TRUE(StartToMainMap(navi, GetParam())) << navi.Log();
    // The first touch on the map brings the zoom panel.
    ASSERT_TRUE(navi.Tap(400, 150));
    ASSERT_TRUE(navi.WaitShown(kScaleLabel, seconds(5)));
    EXPECT_EQ(navi.TextOf(kScaleLabel), "50m");
    NaviPicture at50, at75, held, heldLater, buttons;
    ASSERT_TRUE(CaptureMap(navi, "zoom-50.png", &at50));
    ASSERT_TRUE(SettledLook(navi, kZoomOut, &buttons));

    ASSERT_TRUE(navi.Tap(kZoomOut));
    EXPECT_TRUE(navi.WaitFor([&] { return navi.TextOf(kScaleLabel) == "75m"; }, seconds(5)));
    ASSERT_TRUE(CaptureMap(navi, "zoom-75.png", &at75));
    EXPECT_GT(at75.DifferentMapPixels(at50), 5000);
    // Touches wait for the end of the step's lock, when the button is no longer shown
    // selected; then one tap zooms back in.
    ASSERT_TRUE(WaitLooksAsIn(navi, buttons, kZoomOut));
    ASSERT_TRUE(navi.Tap(kZoomIn));
    EXPECT_TRUE(navi.WaitFor([&] { return navi.TextOf(kScaleLabel) == "50m"; }, seconds(5)));
    ASSERT_TRUE(WaitLooksAsIn(navi, buttons, kZoomIn));

    // Held, the button repeats its step: the scale goes well past the next one, and stays
    // where it is once the pen is up.
    ASSERT_TRUE(navi.Press(kZoomOut, 2000));
    // A busy program may still draw the last step it took before the pen went up: the map
    // settles (two captures in a row alike) and keeps the scale it settled at.
    ASSERT_TRUE(navi.Capture("zoom-held.png", &held));
    EXPECT_TRUE(navi.WaitFor([&] {
        if (!navi.Capture("zoom-held-later.png", &heldLater)) return false;
        const bool settled = heldLater.DifferentMapPixels(held) < 200;
        held = heldLater;
        return settled;
    }, seconds(8))) << "the map goes on changing after the pen is up";
    const std::string heldLabel = navi.TextOf(kScaleLabel);
    for (const char* nearby : {"50m", "75m", "100m"}) EXPECT_NE(heldLabel, nearby);
    EXPECT_GT(held.DifferentMapPixels(at50), 5000);
    ASSERT_TRUE(navi.Capture("zoom-held-later.png", &heldLater));
    EXPECT_LT(heldLater.DifferentMapPixels(held), 200);
    EXPECT_EQ(navi.TextOf(kScaleLabel), heldLabel);

    // A second touch browses the map.
    ASSERT_TRUE(WaitLooksAsIn(navi, buttons, kZoomOut));
    ASSERT_TRUE(navi.Tap(400, 240));
    ASSERT_TRUE(navi.WaitCell(3, seconds(10))) << navi.Log();
    NaviPicture before, centred;
    ASSERT_TRUE(CaptureMap(navi, "browse.png", &before));
    const std::string browsed = navi.TextOf(kBrowseDistance);
    // What was under the pen is in the middle of the screen then.
    const int tapX = 560, tapY = 300;
    ASSERT_TRUE(navi.Tap(tapX, tapY));
    EXPECT_TRUE(navi.WaitFor([&] { return navi.TextOf(kBrowseDistance) != browsed; }, seconds(5))) << browsed;
    // The view draws on its own thread, after the texts: the map centred is waited for.
    double moved = 0;
    navi.WaitFor([&] {
        return CaptureMap(navi, "browse-centred.png", &centred) &&
               (moved = RoadsKept(before, centred, 400 - tapX, 240 - tapY)) > 0.8;
    }, seconds(10));
    EXPECT_GT(moved, 0.8);
    EXPECT_GT(moved, RoadsKept(before, centred, 0, 0) + 0.2);
    const double tapped = Metres(navi.TextOf(kBrowseDistance));

    // A long press scrolls toward the pen while it is held, then the map stands.
    ASSERT_TRUE(navi.Press(600, 240, 1500));
    double scrolled = -1;
    // Standing means moved from the tapped point first: on a busy machine the program may
    // take the pen-down only after two equal readings of the point before it.
    EXPECT_TRUE(navi.WaitFor([&] {
        const double now = Metres(navi.TextOf(kBrowseDistance));
        const bool standing = now == scrolled && now != tapped;
        scrolled = now;
        return standing;
    }, seconds(8)));
    EXPECT_GT(scrolled, tapped + 100);
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

TEST_P(DriveMap, TheVolumePanelSetsTheLevelTheSoundIsThenPlayedAt) {
    DrivenNavi navi(std::string("volume-skin") + std::to_string(GetParam()));
    ASSERT_TRUE(StartToMainMap(navi, GetParam())) << navi.Log();
    // The panel closes by itself 6 s after the last touch, which a loaded machine can let
    // pass between two sends: each step opens it again where it has gone.
    const auto openPanel = [&] {
        if (navi.Find(kVolumeLouder)) return true;
        if (!navi.Find(kVolumeButton) && !navi.Tap(400, 150)) return false;
        return navi.WaitShown(kVolumeButton, seconds(5)) && navi.Tap(kVolumeButton) &&
               navi.WaitShown(kVolumeLouder, seconds(5));
    };
    ASSERT_TRUE(openPanel());
    NaviControl bar;
    ASSERT_TRUE(navi.Find(kVolumeBar, &bar));

    // Each action speaks "this is the current volume" at the level it set.
    struct Step {
        const char* what;
        std::function<bool()> act;
        int volume;
    };
    const Step steps[] = {
        {"louder", [&] { return navi.Tap(kVolumeLouder); }, 60},
        {"slider at four fifths", [&] { return navi.Tap(bar.x + bar.w * 4 / 5, bar.CentreY()); }, 80},
        {"quieter", [&] { return navi.Tap(kVolumeQuieter); }, 70},
        {"slider in its first tenth", [&] { return navi.Tap(bar.x + bar.w / 20, bar.CentreY()); }, 0},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(openPanel()) << step.what;
        const size_t from = navi.Log().size();
        ASSERT_TRUE(step.act()) << step.what;
        const std::string heard = "at volume " + std::to_string(step.volume) + "\n";
        const auto played = [&] {
            const std::string log = navi.Log();
            const size_t at = log.find(heard, from);
            return at != std::string::npos && log.rfind("[SND] play prompt", at) != std::string::npos &&
                   log.rfind("[SND] play prompt", at) >= from;
        };
        bool ok = navi.WaitFor(played, seconds(10));
        if (!ok) {
            // A touch that the busy program took within 150 ms of the one before is dropped:
            // given again. Each later step sets its level anew or comes from the one heard.
            ASSERT_TRUE(openPanel()) << step.what;
            ASSERT_TRUE(step.act()) << step.what;
            ok = navi.WaitFor(played, seconds(20));
        }
        EXPECT_TRUE(ok) << step.what << "\n" << navi.Log().substr(from);
    }
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

INSTANTIATE_TEST_SUITE_P(BothSkins, DriveMap, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Skin2" : "Skin1"; });
