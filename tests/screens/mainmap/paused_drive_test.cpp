// A paused simulated drive, as a driver meets it on the main map: its panel stays while the
// drive stands, says so in words, and takes one tap to go on or to stop; the status strip
// shows the standing car at 0; beside the junction view and the bird map's inset a tap on
// the vehicle's map brings the panel back, one on the other view does nothing. Both skins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Source/Proxy/UserAsisit.h"
#include "tests/screens/mainmap/MapFixture.h"

namespace {

constexpr uint32_t kSimForm = 5, kSimPause = 0x5000007, kSimClose = 0x5000002, kFaster = 0x5000006,
                   kSpeed = 0x6000012, kRoad = 0x6000013, kRemaining = 0x6000014;
constexpr uint32_t kRunning = 0, kHeld = 2;

}  // namespace

class PausedDrive : public MapFixture {
protected:
    void TearDown() override {
        UILib_View::Instance().SetLayoutCalls(nullptr);
        UILib_Route::Instance().StopDrivingSimulator();
        UILib_Route::Instance().SetSimulatorFlag(0);   // the loop mode outlives the test's card
        MapFixture::TearDown();
    }
    static std::string TextOf(int32_t id) {
        UIString t;
        return UIText::GetText(t, id).c_str();
    }
    // As the route screens start it: guidance on the trip, the drive in loop mode, the map
    // shown again over it with the simulation panel.
    void Simulate(uint32_t level) {
        ASSERT_TRUE(GuideTrip());
        ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
        ASSERT_TRUE(StartSimulator(3));
        Reshow(0);
        for (uint32_t l = 3; l < level; ++l) Click(kFaster);
        ASSERT_TRUE(FormShown(kSimForm));
    }
    void Reshow(int32_t layout) {
        UILib_Status::Instance().SetMapLayoutMode(static_cast<uint8_t>(layout));
        map().OnHide(0);
        map().OnShow(0);
        Pump();
    }
    uint32_t State() { return UILib_Route::Instance().GetSimulatorState(); }
    // The speed the status strip shows: the first style's field, the second style's fourth
    // text of the remaining route.
    std::string StripSpeed() {
        if (FirstSkin()) return Text(kSpeed);
        MultiTextButton* b = Control(kRemaining) ? Control(kRemaining)->AsMultiTextButton() : nullptr;
        return b ? b->GetText4().c_str() : "";
    }
    std::string Kmh(int32_t kmh) {
        UIString text;
        return FirstSkin() ? UILib_Common::FormatInt(text, kmh).c_str() : UILib_Common::FormatSpeed(text, kmh).c_str();
    }
    bool StripSpeedFast() {
        if (FirstSkin()) {
            Button* b = Control(kSpeed) ? Control(kSpeed)->AsButton() : nullptr;
            return b && b->GetIcon() == 269;
        }
        MultiTextButton* b = Control(kRemaining) ? Control(kRemaining)->AsMultiTextButton() : nullptr;
        return b && b->GetTextStyles(3) == 244;
    }
    // The centre of a map rectangle of the skin (parameter record `record`).
    void TapMapOf(int32_t record) {
        const RssParam* r = ResourceManager::GetInstance().ParamRecordAt(record);
        ASSERT_NE(r, nullptr) << record;
        int16_t rect[4] = {};
        std::memcpy(rect, reinterpret_cast<const uint8_t*>(r) + 4, sizeof rect);
        TapAt(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
    }
    // The junction view the guidance service opens, shown whatever the demo junction has.
    void JunctionViewUp() {
        static ViewLayoutCalls calls = ViewLayoutCalls_Service();
        calls.ShowGuideView = [] { return 0; };
        UILib_View::Instance().SetLayoutCalls(&calls);
        PostUI(0x3015B);
        Pump();
        ASSERT_TRUE(map().IsInGuideView());
    }
};

TEST_P(PausedDrive, ItsPanelStaysSaysThatTheDriveStandsAndGoesOnOrStopsWithOneTap) {
    ToMap(false);
    Simulate(4);
    ASSERT_EQ(State(), kRunning);
    Tick(1000);   // the strip's speed is refreshed every second
    EXPECT_EQ(StripSpeed(), Kmh(120));
    ASSERT_TRUE(Tap(kSimPause));
    ASSERT_EQ(State(), kHeld);
    // Twenty seconds paused: the panel and its controls are there, in words.
    Tick(20000);
    EXPECT_TRUE(FormShown(kSimForm)) << ShownMapForms();
    EXPECT_EQ(DrawnText(kSimPause), TextOf(111));
    EXPECT_EQ(Control(kSimPause)->AsButton()->GetIcon(), -1) << "a picture beside the word";
    // The car stands: 0 in the status strip, not the over-speed figure of its level.
    EXPECT_EQ(StripSpeed(), Kmh(0));
    EXPECT_FALSE(StripSpeedFast());
    // Closed by hand, the panel gives the status strip back, the standing car's 0 in it;
    // a tap on the map brings the panel again.
    ASSERT_TRUE(Tap(kSimClose));
    EXPECT_TRUE(Visible(kRoad));
    EXPECT_TRUE(Visible(FirstSkin() ? kSpeed : kRemaining));
    EXPECT_EQ(StripSpeed(), Kmh(0));
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(FormShown(kSimForm));
    ASSERT_TRUE(Tap(kSimPause));
    EXPECT_EQ(State(), kRunning);
    EXPECT_EQ(DrawnText(kSimPause), TextOf(110));
    EXPECT_EQ(StripSpeed(), Kmh(120));
    // Going on, the panel closes by its timer as after its opening.
    Tick(16000);
    EXPECT_FALSE(FormShown(kSimForm)) << ShownMapForms();
    // Paused again and left for twenty seconds, the drive stops with one tap.
    ASSERT_TRUE(Tap(FU_MAP_AREA));
    ASSERT_TRUE(Tap(kSimPause));
    ASSERT_EQ(State(), kHeld);
    Tick(20000);
    const size_t from = ModelEventCount();
    // The first style stops from the map's own stop button, the second from the panel's.
    ASSERT_TRUE(Tap(FirstSkin() ? 0x6000018u : 0x5000001u));
    EXPECT_GE(WaitModel(ME_SF_DS_STOPPED, from), 0);
}

TEST_P(PausedDrive, ATapOnTheVehiclesMapBesideTheOtherViewBringsThePanelBack) {
    ToMap(false);
    Simulate(3);
    ASSERT_TRUE(Tap(kSimPause));
    ASSERT_EQ(State(), kHeld);
    struct Case {
        const char* layout;
        int32_t mapRecord, otherRecord;
    } cases[] = {{"beside the junction view", 4, 5}, {"the bird map", 2, 3}};
    for (const Case& c : cases) {
        if (c.mapRecord == 4) {
            JunctionViewUp();
        } else {
            map().LeaveGuideView();
            Reshow(2);
        }
        if (HasFatalFailure()) return;
        Click(kSimClose);
        ASSERT_FALSE(FormShown(kSimForm)) << c.layout;
        TapMapOf(c.otherRecord);
        EXPECT_FALSE(FormShown(kSimForm)) << c.layout << ": a tap on the other view";
        TapMapOf(c.mapRecord);
        EXPECT_TRUE(FormShown(kSimForm)) << c.layout << ": a tap on the vehicle's map";
        EXPECT_EQ(DrawnText(kSimPause), TextOf(111)) << c.layout;
    }
}

MAP_BOTH_SKINS(PausedDrive);
