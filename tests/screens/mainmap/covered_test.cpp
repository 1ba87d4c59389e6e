// A screen pushed over the main map finds none of the map's panels over it: the start
// menu, the function and simulation panels, the volume and layout panels, the trip
// statistics all go with the map's form.
#include <gtest/gtest.h>

#include "tests/screens/mainmap/MapFixture.h"

namespace {

// A point of the map clear of the start menu, the zoom column and the side buttons: the
// left edge, beside the zoom column.
constexpr int kMapX = 4, kMapY = 240;

}  // namespace

class CoveredMap : public MapFixture {};

TEST_P(CoveredMap, TwoTapsOnTheMapOpenBrowsingWithNoFormOfTheMapOverIt) {
    ToMap();
    if (FirstSkin()) {
        ASSERT_TRUE(FormShown(FU_START_MENU_FORM));
    }
    TapAt(kMapX, kMapY);
    if (TopCell() == 2) TapAt(kMapX, kMapY);   // the first opens the map's panels
    ASSERT_EQ(TopCell(), 3);
    EXPECT_EQ(ShownMapForms(), "");
    // Back on the map: the start menu is not offered again.
    CloseTop();
    ASSERT_TRUE(Reached(2));
    EXPECT_FALSE(FormShown(FU_START_MENU_FORM));
    EXPECT_TRUE(FormShown(FU_FORM));
}

TEST_P(CoveredMap, EveryPanelOpenOverTheMapIsHiddenUnderTheNextScreen) {
    ToMap(false);
    struct Case {
        const char* panel;
        void (*open)(Cell_FU&);
    } cases[] = {
        {"function", [](Cell_FU& m) { m.OpenFuncPanel(); }},
        {"simulation", [](Cell_FU& m) { m.OpenSimPanel(); }},
        {"volume", [](Cell_FU& m) { m.OpenVolumePanel(); }},
        {"layout", [](Cell_FU& m) { m.OpenLayoutPanel(); }},
        {"trip statistics", [](Cell_FU& m) { m.ShowTripStats(); }},
    };
    for (const Case& c : cases) {
        c.open(map());
        Pump();
        Click(0x7000005);   // the function menu over the map
        ASSERT_EQ(TopCell(), 5) << c.panel;
        EXPECT_EQ(ShownMapForms(), "") << c.panel;
        CloseTop();
        ASSERT_TRUE(Reached(2)) << c.panel;
        EXPECT_FALSE(map().IsSimPanelOpen()) << c.panel;
        EXPECT_FALSE(map().IsTripStatsShown()) << c.panel;
    }
}

MAP_BOTH_SKINS(CoveredMap);
