// The main map's driver-safety paths, both skins: no touch before its first picture is on
// the screen, the speed field's warning at 120 km/h, the fix announced once the warning is
// accepted.
#include <gtest/gtest.h>

#include "Cell/UIFW.h"
#include "Lib/UILib_Common.h"
#include "platform/engines/MM.h"
#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "tests/screens/mainmap/MapFixture.h"

namespace {

constexpr uint32_t kSpeed = 0x6000012, kRemaining = 0x6000014;

}  // namespace

class MapSafety : public MapFixture {
protected:
    void TearDown() override {
        MM_Test_ForceAnswers(-1, -1);
        MapFixture::TearDown();
    }
    // The positioning engine's match state, then the service's driving-state notice.
    void Vehicle(bool moving) {
        MM_Test_ForceAnswers(moving ? 1 : 0, -1);
        PostModel(288);
    }
};

TEST_P(MapSafety, NoTouchReachesTheMapBeforeItsFirstPictureIsDone) {
    ToWarning(false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
    ASSERT_TRUE(Reached(2));
    map().CloseFuncPanel();
    map().CloseZoomPanel();
    // The pen as the shell hands it on, the clock standing: on the map it would open the panels.
    UIFW_OnHDKeyEvent(0x2801, 4, 240);
    UIFW_OnHDKeyEvent(0xa801, 4, 240);
    Pump();
    ASSERT_EQ(TopCell(), 2);
    EXPECT_FALSE(map().IsFuncPanelOpen()) << "a touch reached the locked map";
    Tick(300);   // the first picture is done within a few of the update timer's rounds
    EXPECT_TRUE(SawLine("main map first frame"));
    TapAt(4, 240);   // the map beside the zoom column, clear of the side buttons
    ASSERT_EQ(TopCell(), 2);
    EXPECT_TRUE(map().IsFuncPanelOpen());
}

TEST_P(MapSafety, TheSpeedFieldWarnsFrom120KmH) {
    ToMap(false);
    struct Case {
        uint16_t kmh;
        bool fast;
    } cases[] = {{119, false}, {120, true}, {60, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(FeedGps(e2e::kHome, 0, c.kmh));
        Tick(1100);   // the speed field's second
        if (FirstSkin()) {
            Button* speed = Control(kSpeed)->AsButton();
            ASSERT_NE(speed, nullptr);
            EXPECT_EQ(Text(kSpeed), std::to_string(c.kmh));
            EXPECT_EQ(speed->GetTextStyles(), c.fast ? 244 : 3) << c.kmh;
            EXPECT_EQ(speed->GetIcon(), c.fast ? 269 : 268) << c.kmh;
        } else {
            MultiTextButton* remaining = Control(kRemaining)->AsMultiTextButton();
            ASSERT_NE(remaining, nullptr);
            EXPECT_NE(std::string(remaining->GetText4().c_str()).find(std::to_string(c.kmh)), std::string::npos)
                << c.kmh;
            EXPECT_EQ(remaining->GetTextStyles(3), c.fast ? 244 : 233) << c.kmh;
        }
    }
}

TEST_P(MapSafety, AFixThatCameWhileTheWarningWasUpIsAnnouncedOnce) {
    ToWarning(false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FeedGps(e2e::kHome));
    ASSERT_TRUE(PumpUntil([] {
        const int32_t gps = UILib_Common::Instance().GetGpsState();
        return gps == 50 || gps == 51;
    }));
    PostModel(283);   // the GPS state's notice, to the warning on top
    ASSERT_EQ(UILib_Status::Instance().WarningShown, 1);
    const size_t before = Lines().size();
    ASSERT_TRUE(Tap(WARNING_ACCEPT_ONCE));
    ASSERT_TRUE(Reached(2));
    Tick(300);
    // The sound engine writes its line on its own thread; prompts only, not the welcome sound.
    auto told = [&] {
        size_t n = 0;
        for (size_t i = before; i < Lines().size(); ++i)
            if (Lines()[i].find("[SND] play prompt") != std::string::npos) ++n;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return told() > 0; }));
    Tick(300);
    EXPECT_EQ(told(), 1u);
    EXPECT_EQ(UILib_Status::Instance().WarningShown, 0);
}

TEST_P(MapSafety, ATouchDownAnywhereEndsAHelpBubble) {
    ToMap(false);
    struct Case {
        const char* when;
        uint32_t wait;
    } cases[] = {{"shown", 2000}, {"still pending", 500}};
    for (const Case& c : cases) {
        map().ResetPrompts();   // each bubble is shown once a run
        map().RequestPrompt(UIString("ID_Form_FU_Btn_Show"));
        Tick(c.wait);
        ASSERT_EQ(FormShown(113), c.wait >= 2000) << c.when;
        // A touch-down on the status strip's backdrop, which has no action of its own.
        CellController::GetInstance().DispatchEvent(UIEvent(0x42801, 0x6000001, 0, UIEVENT_KIND_INPUT, -1));
        FormHost::Get()->Flush();
        Pump();
        Tick(2500);
        EXPECT_FALSE(FormShown(113)) << c.when;
    }
}

// With the driving lock on, a drive that starts brings the driver back to the map, locks
// the touch and shows the lock's sign; the stop undoes both.
TEST_P(MapSafety, TheDrivingLockReturnsToTheMapAndLocksTheTouchWhileDriving) {
    Stored([](UILib_Status& s) { s.SetDrivingLock(1); });
    ToMap(false);
    Vehicle(false);
    Click(0x7000005);   // the function menu over the map
    ASSERT_EQ(TopCell(), 5);
    Vehicle(true);
    ASSERT_EQ(TopCell(), 2) << "back on the map";
    EXPECT_TRUE(Visible(0x6000010)) << "the lock's sign";
    map().CloseFuncPanel();
    map().CloseZoomPanel();
    UIFW_OnHDKeyEvent(0x2801, 4, 240);
    UIFW_OnHDKeyEvent(0xa801, 4, 240);
    Pump();
    EXPECT_FALSE(map().IsFuncPanelOpen()) << "a touch reached the map while driving";
    Vehicle(false);
    EXPECT_FALSE(Visible(0x6000010));
    TapAt(4, 240);   // the map beside the zoom column, clear of the side buttons
    ASSERT_EQ(TopCell(), 2);
    EXPECT_TRUE(map().IsFuncPanelOpen());
}

MAP_BOTH_SKINS(MapSafety);
