// The figures of the main map's status strip, read at a glance while guiding, are drawn
// whole: the clock in both its formats, the remaining route with its route condition and
// speed; both skins.
#include <gtest/gtest.h>

#include <string>

#include "Lib/UILib_Status.h"
#include "tests/screens/mainmap/MapFixture.h"

class StatusStrip : public MapFixture {};

TEST_P(StatusStrip, TheClockAndTheRemainingRouteAreNotCut) {
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    map().OnHide(0);
    map().OnShow(0);
    map().RestoreNormalButtons();
    Pump();
    ASSERT_TRUE(Visible(FU_CLOCK_BUTTON));
    for (const char* format : {"first", "second"}) {
        EXPECT_EQ(DrawnText(FU_CLOCK_BUTTON).find(".."), std::string::npos)
            << format << " clock format: " << TextUtf8(FU_CLOCK_BUTTON);
        ASSERT_TRUE(Tap(FU_CLOCK_BUTTON));
    }
    ASSERT_TRUE(Visible(0x6000014));
    EXPECT_EQ(DrawnText(0x6000014).find(".."), std::string::npos) << TextUtf8(0x6000014);
    EXPECT_GE(TextsApart(0x6000014), 1);
}

MAP_BOTH_SKINS(StatusStrip);
