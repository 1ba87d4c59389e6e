// The start-up declaration: first start, stored acceptance, deny, watermark.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "platform/engines/EngineTrace.h"
#include "platform/engines/SoundManager.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/ScreenHarness.h"

namespace {

class MapStandIn : public CellNavi {};

// Expected button texts come from the text table by number, so the checks do not depend on the
// wording.
std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

}  // namespace

class Warning : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        UseCell(2, [] { return static_cast<Cell*>(new MapStandIn); });
        UILib_Status::Instance().LoadSettings();
    }
    // Writes the file anew each time, so earlier settings do not add up; the reload is needed for
    // the new lines to take effect.
    void Configure(const char* lines) {
        std::ofstream(Home() + "/navi.ini") << "[COMMON]\n" << lines;
        VKL_Config_Reload();
    }
    // What the next start reads from the card.
    void Restart() {
        // Without this the acceptance still held in memory could pass for a stored one.
        UILib_DestroySingletons();
        UILib_Status::Instance().LoadSettings();
    }
};

TEST_F(Warning, TheFirstStartShowsTheDeclarationAndAcceptOnceGoesOnWithoutStoring) {
    ASSERT_TRUE(OpenCell(1));
    EXPECT_TRUE(FormShown(WARNING_FORM));
    EXPECT_EQ(Text(0x31000003), TextOf(118));
    EXPECT_EQ(Text(WARNING_ACCEPT_ALWAYS), TextOf(121));
    EXPECT_EQ(Text(WARNING_ACCEPT_ONCE), TextOf(120));
    EXPECT_EQ(Text(WARNING_DENY), TextOf(122));
    EXPECT_EQ(Text(0x31000005), TextOf(2));
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(Depth(), 1u);   // replaced, not pushed over
    EXPECT_FALSE(FormShown(WARNING_FORM));
    Restart();
    EXPECT_EQ(UILib_Status::Instance().Block.WarningAccepted, 0);
}

TEST_F(Warning, AcceptAlwaysIsStoredAndTheNextStartPassesUnseenAfter100Ms) {
    ASSERT_TRUE(OpenCell(1));
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ALWAYS));
    EXPECT_EQ(TopCell(), 2);
    Restart();
    ASSERT_EQ(UILib_Status::Instance().Block.WarningAccepted, 1);

    ASSERT_TRUE(OpenCell(1));
    // With the acceptance stored the screen is still opened and stays on top for 100 ms, but its
    // form is not shown before or after the change to screen 2.
    EXPECT_FALSE(FormShown(WARNING_FORM));
    EXPECT_EQ(TopCell(), 1);
    Tick(100);
    EXPECT_EQ(TopCell(), 2);
    EXPECT_FALSE(FormShown(WARNING_FORM));
}

// Its going tells the graphics library whether the map is a single map and calls the sound
// manager's operation 6, once per warning.
TEST_F(Warning, ItsGoingTellsTheLayoutAndTheSoundManager) {
    const struct {
        int32_t layout;
        int told;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}};
    for (const auto& c : cases) {
        UILib_Status::Instance().MapLayoutMode = c.layout;
        // Set to the opposite of the expected value first, so the check passes only if the warning
        // makes the call itself: for layout 1 it starts at 0 and has to become 1.
        GFX_Call190(c.told ? 0 : 1);
        // The log is emptied each round, so the count of one covers this warning alone.
        EngineTrace_Clear();
        ASSERT_TRUE(OpenCell(1));
        if (FormShown(WATERMARK_FORM)) Top()->HideForm(WATERMARK_FORM, 0);   // the last round's
        ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
        ASSERT_EQ(TopCell(), 2);
        EXPECT_EQ(GFX_GetCall190(), c.told) << "layout " << c.layout;
        const std::vector<std::string> log = SoundManager_Test_Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "SoundManager_Call6(1)"), 1) << "layout " << c.layout;
    }
    // The loop ends with layout 3; both values go back to 0 so that later tests do not inherit
    // them.
    UILib_Status::Instance().MapLayoutMode = 0;
    GFX_Call190(0);
}

TEST_F(Warning, DenyEndsTheProgramThroughTheShell) {
    ASSERT_TRUE(OpenCell(1));
    ASSERT_TRUE(Tap(WARNING_DENY));
    EXPECT_TRUE(QuitRequested());
    // Denying asks the shell to quit and does not move on, so the declaration is still the top
    // screen.
    EXPECT_EQ(TopCell(), 1);
}

TEST_F(Warning, TheWatermarkStaysOverTheScreensThatFollowUnlessSwitchedOff) {
    ASSERT_TRUE(OpenCell(1));
    EXPECT_FALSE(FormShown(WATERMARK_FORM));
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
    EXPECT_TRUE(FormShown(WATERMARK_FORM));
    Tick(1000);
    EXPECT_TRUE(FormShown(WATERMARK_FORM));

    Configure("WATERMARK=0\n");
    ASSERT_TRUE(OpenCell(1));
    // The watermark of the first half is still up and would fail the last check whatever the
    // setting says.
    Top()->HideForm(WATERMARK_FORM, 0);
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
    EXPECT_FALSE(FormShown(WATERMARK_FORM));
}

// The watermark lies behind the interface: over a screen it changes none of the pixels the
// screen draws, and where nothing is drawn (the map shows through) it is seen.
TEST_F(Warning, TheWatermarkMarksTheMapAndCoversNothingDrawn) {
    UIComponent* mark = Control(0x34FE0000);
    ASSERT_NE(mark, nullptr);
    // Reads the screen pixels under the mark row by row, so two readings can be compared place by
    // place.
    auto area = [mark] {
        std::vector<uint16_t> px;
        for (int y = mark->GetTop(); y < mark->GetTop() + mark->GetHeight(); ++y)
            for (int x = mark->GetLeft(); x < mark->GetLeft() + mark->GetWidth(); ++x) {
                uint16_t v = 0;
                EXPECT_EQ(GFX_ReadScreenPixel(x, y, &v), 0);
                px.push_back(v);
            }
        return px;
    };
    // A pixel of value 0 counts as not drawn, which is where the map shows through.
    auto drawn = [](const std::vector<uint16_t>& px) {
        size_t n = 0;
        for (uint16_t v : px) n += v != 0;
        return n;
    };
    ASSERT_TRUE(OpenCell(1));
    const std::vector<uint16_t> declaration = area();
    // The comparison below proves something only if the declaration fills the whole area: a pixel
    // left at 0 would let the mark show there and change the reading.
    ASSERT_EQ(drawn(declaration), declaration.size()) << "the declaration leaves none of the place to the map";
    ASSERT_EQ(Top()->ShowForm(WATERMARK_FORM, 311, 1), 0);
    Pump();
    EXPECT_EQ(area(), declaration);
    // Hidden again, so that the watermark seen after the tap is the one the warning's going puts
    // up.
    ASSERT_EQ(Top()->HideForm(WATERMARK_FORM, 1), 0);
    Pump();
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
    ASSERT_TRUE(FormShown(WATERMARK_FORM));
    // The stand-in map screen draws nothing there.
    EXPECT_GT(drawn(area()), 100u);
}

TEST_F(Warning, DrivingAndActivationEventsLeaveTheWarningUp) {
    ASSERT_TRUE(OpenCell(1));
    // All four events go to the same open warning, which must neither give way to another screen
    // nor lose its form.
    for (uint32_t id : {0x30120u, 0x30139u, 0x3013Au, 0x38006u}) PostUI(id, 1, 0);
    EXPECT_EQ(TopCell(), 1);
    EXPECT_TRUE(FormShown(WARNING_FORM));
}
