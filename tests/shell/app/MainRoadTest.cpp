// The main road on the built program, by taps only from a fresh card: map browsing from
// the main map, a point in another district as destination, its alternatives, the
// countdown and guidance on the main map; a waypoint on the way; a destination too close.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/shell/app/DriveSteps.h"
#include "tests/shell/app/DrivenNavi.h"

using std::chrono::seconds;

namespace {

constexpr uint32_t kDest = 0x11000000, kWayPoint = 0x11000001, kCityScale = 0x5F000001;
constexpr uint32_t kLegInfo = 0x1A000001, kFirstOption = 0x18000004, kLastOption = 0x18000007;
const char kTooClose[] = "\xe8\xb7\x9d\xe7\xa6\xbb\xe5\xa4\xaa\xe8\xbf\x91";   // "距离太近"

// The vehicle in the city, guidance two seconds after the alternatives.
bool Start(DrivenNavi& navi) {
    navi.Configure("[COMMON]\nFUNC_AUTO_STARTGUIDE_COUNTDOWN=2");
    return StartToMainMap(navi, 0);
}

// A touch that a busy program may take late: given again while its effect does not show.
bool TapUntil(const std::function<bool()>& tap, const std::function<bool()>& shows) {
    for (int attempt = 0; attempt < 4; ++attempt)
        if (tap() && shows()) return true;
    return false;
}

// The main map's first touch brings its zoom panel, the second one opens browsing.
bool OpenBrowsing(const DrivenNavi& navi) {
    return TapUntil([&] { return navi.Tap(400, 240); }, [&] { return navi.WaitShown(kScaleLabel, seconds(6)); }) &&
           TapUntil([&] { return navi.Find(kScaleLabel) ? navi.Tap(400, 240) : navi.Cell() == 3; },
                    [&] { return navi.WaitCell(3, seconds(6)); });
}

bool TextHas(const DrivenNavi& navi, uint32_t id, const std::string& part, seconds limit = seconds(20)) {
    return navi.WaitFor([&] { return navi.TextOf(id).find(part) != std::string::npos; }, limit);
}

// In browsing: the city scale, then the map centred on the touched point, kilometres
// from the vehicle.
void ToAnotherDistrict(const DrivenNavi& navi, int x, int y) {
    ASSERT_TRUE(TapUntil([&] { return navi.Tap(kScaleLabel); }, [&] { return navi.WaitShown(kCityScale, seconds(6)); }))
        << navi.Shown();
    ASSERT_TRUE(TapUntil([&] { return navi.Tap(kCityScale); }, [&] { return TextHas(navi, kScaleLabel, "km", seconds(6)); }))
        << navi.Shown();
    // A touch while the scale list is still closing would go to the list.
    ASSERT_TRUE(navi.WaitFor([&] { return !navi.Find(kCityScale); })) << navi.Shown();
    ASSERT_TRUE(TapUntil([&] { return navi.Tap(x, y); }, [&] { return TextHas(navi, kBrowseDistance, "km", seconds(6)); }))
        << navi.Shown();
}

// The calculation screen with every alternative named, until the countdown hands over
// to guidance on the main map.
void AlternativesThenGuidance(const DrivenNavi& navi) {
    ASSERT_TRUE(navi.WaitCell(53, seconds(20))) << navi.Shown();
    ASSERT_TRUE(TextHas(navi, kLegInfo, "km |")) << navi.Shown();
    const std::vector<NaviControl> shown = navi.Controls();
    for (uint32_t id = kFirstOption; id <= kLastOption; ++id) {
        bool named = false;
        for (const NaviControl& c : shown) named = named || (c.id == id && !c.text.empty());
        EXPECT_TRUE(named) << std::hex << id;
    }
    ASSERT_TRUE(navi.WaitCell(2, seconds(20))) << navi.Shown();
    EXPECT_TRUE(TextHas(navi, kNextTurnDistance, "m")) << navi.Shown();
}

// Guiding to a point in another district, from a fresh start.
void GuidedAcrossTown(DrivenNavi& navi) {
    ASSERT_TRUE(Start(navi)) << navi.Log();
    ASSERT_TRUE(OpenBrowsing(navi)) << navi.Shown();
    ToAnotherDistrict(navi, 600, 300);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(navi.Tap(kDest));
    AlternativesThenGuidance(navi);
}

}  // namespace

TEST(RoadByTaps, ADestinationTooCloseGivesItsMessageAndBrowsingStays) {
    DrivenNavi navi("road-close");
    ASSERT_TRUE(Start(navi)) << navi.Log();
    ASSERT_TRUE(OpenBrowsing(navi)) << navi.Shown();
    // Where the vehicle stands.
    ASSERT_TRUE(navi.Tap(kDest));
    EXPECT_TRUE(navi.WaitFor([&] { return navi.Shown().find(kTooClose) != std::string::npos; }, seconds(10)))
        << navi.Shown();
    EXPECT_EQ(navi.Cell(), 3);
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

TEST(RoadByTaps, ADestinationInAnotherDistrictShowsItsAlternativesAndIsGuided) {
    DrivenNavi navi("road-dest");
    GuidedAcrossTown(navi);
    if (::testing::Test::HasFatalFailure()) return;
    // The course is drawn on the guided map.
    NaviPicture guided;
    EXPECT_TRUE(navi.WaitFor([&] {
        return navi.Capture("road-guided.png", &guided) && guided.CountOnMap({map_colours::kCourse}, 12) > 300;
    }, seconds(10)));
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}

TEST(RoadByTaps, AWaypointOnTheWayIsCalculatedAndGuidedTheSameWay) {
    DrivenNavi navi("road-waypoint");
    GuidedAcrossTown(navi);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(OpenBrowsing(navi)) << navi.Shown();
    ToAnotherDistrict(navi, 500, 200);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(navi.Tap(kWayPoint));
    ASSERT_TRUE(navi.WaitCell(53, seconds(20))) << navi.Shown();
    ASSERT_TRUE(TextHas(navi, kLegInfo, "km |")) << navi.Shown();
    ASSERT_TRUE(navi.WaitCell(2, seconds(20))) << navi.Shown();
    EXPECT_TRUE(TextHas(navi, kNextTurnDistance, "m")) << navi.Shown();
    EXPECT_EQ(navi.Close(), 0) << navi.Log();
}
