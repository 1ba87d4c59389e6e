// A help bubble of the main map stands next to the button it names and covers none of the
// figures a driver reads at a glance while guiding (the manoeuvre, its distance, the next
// road); both skins.
#include <gtest/gtest.h>

#include <algorithm>

#include "Form/Components/UIComponent.h"
#include "tests/screens/mapfaults/MapFixture.h"

class MapHelpBubble : public MapFixture {
protected:
    static bool Overlap(const UIComponent* a, const UIComponent* b) {
        return a->GetLeft() < b->GetLeft() + b->GetWidth() && b->GetLeft() < a->GetLeft() + a->GetWidth() &&
               a->GetTop() < b->GetTop() + b->GetHeight() && b->GetTop() < a->GetTop() + a->GetHeight();
    }
    // The gap between two rectangles along the axis where they lie apart (0 when they touch).
    static int Gap(const UIComponent* a, const UIComponent* b) {
        const int dx = std::max(b->GetLeft() - (a->GetLeft() + a->GetWidth()), a->GetLeft() - (b->GetLeft() + b->GetWidth()));
        const int dy = std::max(b->GetTop() - (a->GetTop() + a->GetHeight()), a->GetTop() - (b->GetTop() + b->GetHeight()));
        return std::max(std::max(dx, dy), 0);
    }
};

TEST_P(MapHelpBubble, StandsNextToTheNearbyButtonAndClearOfTheGuidanceFigures) {
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    map().ResetPrompts();   // each bubble is shown once a run, and a test's run is the binary's
    map().OnHide(0);
    map().OnShow(0);   // the function panel opens and asks for the bubble of its nearby button
    Pump();
    ASSERT_TRUE(FormShown(FU_FUNC_FORM));
    Tick(2100);
    ASSERT_TRUE(FormShown(113));
    const UIComponent* bubble = Control(0x71000000);
    for (uint32_t figure : {0x6000016u, 0x6000015u}) {
        ASSERT_TRUE(Visible(figure)) << std::hex << figure;
        EXPECT_FALSE(Overlap(bubble, Control(figure))) << std::hex << figure;
    }
    EXPECT_LE(Gap(bubble, Control(0x7000007)), 96);
    map().ResetPrompts();
}

MAP_BOTH_SKINS(MapHelpBubble);
