// A help bubble stands next to the button it names and covers none of the figures a driver
// reads at a glance while guiding (the manoeuvre, its distance, the next road) nor the
// buttons beside it, and it goes with the screen that showed it; both skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Cell/CellController.h"
#include "Form/Components/Form.h"
#include "Form/Components/PicturePanel.h"
#include "Form/Components/UIComponent.h"
#include "Form/FormManager.h"
#include "Lib/UILib_View.h"
#include "tests/screens/mainmap/MapFixture.h"

namespace {
// The map-browsing bubble's text, as the help file has it ("点这里把地图中心设为目的地").
const char kBrowsingHint[] = "\xB5\xE3\xD5\xE2\xC0\xEF\xB0\xD1\xB5\xD8\xCD\xBC\xD6\xD0\xD0\xC4\xC9\xE8\xCE\xAA\xC4\xBF\xB5\xC4\xB5\xD8";
}  // namespace

class MapHelpBubble : public MapFixture {
protected:
    bool Own(int32_t id) const override { return id == 3; }   // map browsing
    void TearDown() override {
        // Each bubble is shown once a run, and a test's run is the binary's.
        if (CellNavi* top = static_cast<CellNavi*>(Top())) top->ResetPrompts();
        MapFixture::TearDown();
    }
    // "form:control" for every shown button of the other shown forms lying under the bubble.
    std::string UnderBubble() {
        std::string under;
        const UIComponent* bubble = Control(0x71000000);
        FormManager& forms = FormManager::GetInstance();
        for (int32_t index : forms.GetShownForms()) {
            Form* form = forms.GetForm(index);
            if (!form || index == 113) continue;
            for (size_t i = 0; i < form->GetChildCount(); ++i) {
                UIComponent* c = form->GetChildAt(i);
                if (c->IsVisible() && (c->GetState() & 0xFFFF) == 2 && (c->AsButton() || c->AsMultiTextButton()) &&
                    Overlap(bubble, c))
                    under += " " + std::to_string(index) + ":" + std::to_string(c->GetID() & 0xFFFF);
            }
        }
        return under;
    }
    // The main map's second touch opens map browsing around the vehicle, which asks for the
    // bubble of its destination button.
    void ToBrowsing() {
        map().ResetPrompts();
        Click(0x7000003);   // the function panel closed first
        ASSERT_TRUE(Tap(FU_MAP_AREA));
        ASSERT_TRUE(Tap(FU_MAP_AREA));
        ASSERT_EQ(TopCell(), 3);
    }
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
    map().ResetPrompts();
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
    EXPECT_EQ(UnderBubble(), "");
}

// On map browsing too, where the side buttons, the marker and the point's place lie about it.
TEST_P(MapHelpBubble, TheMapBrowsingBubbleCoversNoneOfItsButtons) {
    ToMap(false);
    ToBrowsing();
    Tick(2100);
    ASSERT_TRUE(FormShown(113));
    EXPECT_EQ(UnderBubble(), "");
    EXPECT_FALSE(Overlap(Control(0x71000000), Control(0xF000002)));   // the marker
}

// Back by the back key, on the main map or on a screen that showed a place on the map, neither
// the shown bubble nor one still to come is left over it (the main map may show its own).
TEST_P(MapHelpBubble, TheMapBrowsingBubbleGoesWithTheScreen) {
    ToMap(false);
    auto browsingBubbleShown = [this] {
        if (!FormShown(113)) return false;
        PicturePanel* panel = Control(0x71000000)->AsPicturePanel();
        const int32_t selected = panel->GetSelectedText();
        return selected >= 0 && static_cast<size_t>(selected) < panel->GetTexts().size() &&
               panel->GetTexts()[static_cast<size_t>(selected)].text == UIString(kBrowsingHint);
    };
    for (int32_t under : {2, 60}) {
        for (uint32_t after : {2100u, 500u}) {
            const std::string state = "back on " + std::to_string(under) + " after " + std::to_string(after) + " ms";
            map().ResetPrompts();
            if (under == 2) {
                ToBrowsing();
            } else {
                Click(FU_GPS_BUTTON);   // a screen over the map
                ASSERT_EQ(TopCell(), under);
                UILib_View::Instance().SetBrowseMode(0);   // its show-on-map, with the point's actions
                Click(kPushClick + 3);
                ASSERT_EQ(TopCell(), 3);
            }
            Tick(after);
            ASSERT_EQ(browsingBubbleShown(), after > 2000) << state;
            CellController::GetInstance().DispatchEvent(UIEvent(0x811642, 0, 0, UIEVENT_KIND_INPUT, -1));
            Pump();
            ASSERT_EQ(TopCell(), under) << state;
            EXPECT_FALSE(browsingBubbleShown()) << state;
            Tick(2100);
            EXPECT_FALSE(browsingBubbleShown()) << state;
            if (under != 2) CloseTop();
        }
    }
}

MAP_BOTH_SKINS(MapHelpBubble);
