// The navigation base's shared table on the booted system: GPS signal notices, the
// status and clock timers, the route-calculation outcome, screenshots and the batch
// export start, the service's small notices.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/Base/NaviWatch.h"
#include "Cell/UIFW.h"
#include "Form/Components/Button.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserData.h"
#include "platform/engines/EngineTrace.h"
#include "platform/engines/RC.h"
#include "platform/engines/SoundManager.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/JourneyHarness.h"

namespace {

constexpr uint32_t kStatusButton = 0x13000001, kClockButton = 0x13000002;   // any two buttons of the skin
// Written as escaped bytes because Spoken() looks for them byte for byte in the sound log; the
// match then does not depend on the encoding this source is saved in.
const char kGpsRegained[] = "GPS" "\xd0\xc5\xba\xc5\xd5\xfd\xb3\xa3";
const char kGpsLost[] = "GPS" "\xd0\xc5\xba\xc5\xc8\xf5";

// A screen on the base alone, showing GPS status and clock on two buttons.
class Plain : public CellNavi {
public:
    // The base class's timers write to whichever controls these two overrides name, so posting
    // 0x10002 or 0x10007 shows its result on a button the test can read.
    int32_t GetGpsStatusControlId() override { return static_cast<int32_t>(kStatusButton); }
    int32_t GetClockControlId() override { return static_cast<int32_t>(kClockButton); }
    // Form 46 holds the two controls that the screenshot and export tests tap: 46 is 0x2E, the top
    // byte of 0x2E640000 and 0x2E640001. It must be shown before either tap.
    void ShowHotSpots() { ShowForm(46, 311, 0); }
    // Waits for the calculation started last, as a screen that started it does.
    void ArmCalcTimeout() {
        NoteOwnCalc();
        ShowMessage(MSG_CHANNEL_LASTING, 105, MSG_NO_TAG);
        // The delay of 1000 is what the tests' Tick(1000) runs out; change both together.
        calcTimeoutTimer_ = SetTimer(0x10008, 1000, 1, 2);
    }
};

// Takes the place of the real cells 2 and 3, so a test can check by TopCell() where the base went
// without running those screens.
class Other : public CellNavi {};

// How often the voice was asked to speak `gbk`.
int Spoken(const std::string& gbk) {
    int n = 0;
    // Only entries that begin with the prompt call count, and each counts once however often the
    // text occurs in it. The total runs from the clearing in SetUp().
    for (const std::string& call : SoundManager_Test_Log())
        if (call.find("SoundManager_CreatePrompt") == 0 && call.find(gbk) != std::string::npos) ++n;
    return n;
}

// The bytes are copied into the returned string before the local UIString is destroyed.
std::string Gbk(int32_t textId) {
    UIString text;
    return UIText::GetText(text, textId).c_str();
}

}  // namespace

class NaviJourney : public JourneyHarness {
protected:
    void SetUp() override {
        EngineTrace_Clear();   // what is spoken counts from this test's start
        JourneyHarness::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so it has to be
        // asked for here, or the cells would be opened on a session that did not start.
        if (HasFatalFailure()) return;
        // The watch is shared beyond a single screen, so what an earlier test left in it would
        // otherwise count in this one.
        NaviWatch::Shared() = NaviWatch();
        // The replacements must be registered before OpenCell(60), which creates the screen from
        // them.
        UseCell(60, [] { return static_cast<Cell*>(new Plain); });
        UseCell(2, [] { return static_cast<Cell*>(new Other); });
        UseCell(3, [] { return static_cast<Cell*>(new Other); });
        ASSERT_TRUE(OpenCell(60));
    }
    void TearDown() override {
        // Done here as well as in the tests, because a failed ASSERT leaves a test early and the
        // time-out test does not release its calculation itself. It comes before the session is
        // stopped.
        RC_Test_HoldCalculations(0);
        JourneyHarness::TearDown();
    }
    // The cast is unchecked: call this only while cell 60 is on top, not after a test has moved on
    // to cell 2 or 3, where an Other stands.
    Plain& Screen() { return *static_cast<Plain*>(Top()); }
    static UILib_Status& Status() { return UILib_Status::Instance(); }
    // The GPS reports a fix (or none) and the engine says the state changed.
    void GpsState(uint32_t quality) {
        ASSERT_TRUE(FeedGps(e2e::kHome, 0, 0, quality));
        // Counted after the fix is fed and before the notice is fired, so an event 283 from an
        // earlier change cannot satisfy the wait.
        const size_t from = ModelEventCount();
        ASSERT_EQ(MM_Test_FireNotice(2, 0, 5000), 0);
        ASSERT_GE(WaitModel(283, from), 0);
    }
};

TEST_F(NaviJourney, TheSignalIsSpokenOnceForTwoLossesWithinTwoMinutesThenTheNextLossIsSpoken) {
    GpsState(MM_QUALITY_3D);
    ASSERT_TRUE(PumpUntil([] { return Spoken(kGpsRegained) == 1; }));
    // By the ticks, the losses come at 5 s and 15 s and the recoveries at 10 s and 20 s. The tick
    // of 110 s then puts the third loss at 130 s, 125 s after the first one. The final counts of
    // one each also show that all four changes in this loop stayed silent.
    for (int k = 0; k < 2; ++k) {
        Tick(5000);
        GpsState(MM_QUALITY_NONE);
        Tick(5000);
        GpsState(MM_QUALITY_3D);
    }
    Tick(110000);
    GpsState(MM_QUALITY_NONE);
    ASSERT_TRUE(PumpUntil([] { return Spoken(kGpsLost) == 1; }));
    EXPECT_EQ(Spoken(kGpsRegained), 1);
}

TEST_F(NaviJourney, TheStatusTimerWritesTheSatelliteCountAndTheClockTimerTheTimeInTheDayOrNightStyle) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    uint32_t answer[62] = {};
    // The expected number is asked of the service under the same fix, so the test does not depend
    // on how many satellites the feed reports.
    ASSERT_EQ(UILib_Common::Instance().GpsQuery5(answer), 0);
    PostUI(0x10002);
    EXPECT_EQ(TextUtf8(kStatusButton), std::to_string(answer[0]));

    ASSERT_EQ(UILib_View::Instance().CreateViews(), 0);
    // The clock as set here: with the fix's time the clock timer would take the GPS time.
    UILib_Status& status = UILib_Status::Instance();
    // The status block belongs to a singleton, so the setting is kept and put back at the end of
    // the test.
    const uint8_t calibration = status.Block.TimeCalibration;
    status.Block.TimeCalibration = 0;
    VKL_Fenrik_Time at = {};
    at.year = 2026, at.month = 6, at.day = 1, at.hour = 7, at.minute = 5;
    VKL_Test_SetLocalTime(&at);
    // The clock stays at 07:05 for both modes, so the change of style from 275 to 166 comes from
    // the mode set and not from the hour.
    ASSERT_EQ(UILib_View::Instance().SetDayNightMode(2), 0);
    PostUI(0x10007);
    EXPECT_EQ(TextUtf8(kClockButton), "07:05");
    Button* clock = Control(kClockButton)->AsButton();
    EXPECT_EQ(clock->GetTextStyles(), 275);
    ASSERT_EQ(UILib_View::Instance().SetDayNightMode(1), 0);
    PostUI(0x10007);
    EXPECT_EQ(clock->GetTextStyles(), 166);

    // The 12-hour form, and back.
    Screen().ToggleClockFormat();
    const std::string twelve = TextUtf8(kClockButton);
    EXPECT_NE(twelve, "07:05");
    // The leading space tells the forms apart: "07:05" does not contain " 7:05". What stands
    // before the hour is left open.
    EXPECT_NE(twelve.find(" 7:05"), std::string::npos) << twelve;
    Screen().ToggleClockFormat();
    EXPECT_EQ(TextUtf8(kClockButton), "07:05");
    status.Block.TimeCalibration = calibration;
}

// Plain has not called NoteOwnCalc() here, so the base itself handles the result: it starts
// guidance and leaves cell 60 on top.
TEST_F(NaviJourney, ACalculationLeftOnTopStartsGuidance) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    const size_t from = ModelEventCount();
    ASSERT_EQ(UILib_Route::Instance().RegularCalculate(), 0);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    EXPECT_EQ(TopCell(), 60);
    EXPECT_EQ(Status().RouteReady, 1);
    EXPECT_EQ(Status().GuideJustStarted, 1);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 0u);
}

// The result of the calculation started last, handed on again once its course is gone.
TEST_F(NaviJourney, AnOutcomeWithoutRoutePointsReturnsToTheMapWithoutAMessage) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    const size_t from = ModelEventCount();
    ASSERT_EQ(UILib_Route::Instance().RegularCalculate(), 0);
    ASSERT_GE(WaitModel(ME_SF_CALC_RESULT, from), 0);
    UILib_Route::Instance().StopGuidance(0);
    UILib_Route::Instance().ClearCourse();
    // Set to 1 by hand so that the 0 expected below can only come from handling the result.
    Status().RouteReady = 1;
    PostModel(ME_SF_CALC_RESULT);
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(Status().RouteReady, 0);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 0u);
}

// A result that answers an earlier calculation (its notice handed on after a new one has
// started) is no outcome of the one running: nothing happens.
TEST_F(NaviJourney, ALateResultOfAnEarlierCalculationChangesNothing) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    // Held before the calculation starts, so it is still unanswered when the result is posted by
    // hand.
    RC_Test_HoldCalculations(1);
    ASSERT_EQ(UILib_Route::Instance().RegularCalculate(), 0);
    Status().RouteReady = 0;
    PostModel(ME_SF_CALC_RESULT);
    RC_Test_HoldCalculations(0);
    EXPECT_EQ(TopCell(), 60);
    EXPECT_EQ(Status().RouteReady, 0);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 0u);
    EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
    UILib_Route::Instance().StopCalculate();
}

TEST_F(NaviJourney, TheCalculationTimeOutClosesTheNoticeAndReportsTheFailure) {
    ASSERT_TRUE(SetTrip(e2e::kHome, e2e::kOffice));
    RC_Test_HoldCalculations(1);   // the engine never answers
    ASSERT_EQ(UILib_Route::Instance().MultiRouteCalculate(), 0);
    Screen().ArmCalcTimeout();
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 105u);
    // Exactly the delay armed above: the lasting message 105 goes and the failure notice 106 takes
    // over.
    Tick(1000);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 106u);
    EXPECT_FALSE(UILib_Route::Instance().IsGuiding());
}

// The time-out of a calculation whose answer came, or that another one replaced, is no failure.
TEST_F(NaviJourney, ATimeOutAfterTheAnswerChangesNothing) {
    // GuideTrip() has already had its answer, so the timer armed next finds no calculation
    // waiting.
    ASSERT_TRUE(GuideTrip());
    Screen().ArmCalcTimeout();
    Tick(1000);
    EXPECT_NE(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 106u);
    EXPECT_TRUE(UILib_Route::Instance().IsGuiding());
}

TEST_F(NaviJourney, TheRouteOutcomeIsSpoken) {
    PostModel(300);
    PostModel(301);
    // The texts are checked as a pair, each spoken exactly once; which event speaks which is not
    // pinned down.
    ASSERT_TRUE(PumpUntil([] { return Spoken(Gbk(3)) == 1 && Spoken(Gbk(4)) == 1; }));
}

TEST_F(NaviJourney, ScreenshotsAreNumberedForTheRunAndSaidToBeDone) {
    VKL_Fenrik_Time at = {};
    at.year = 2026, at.month = 12, at.day = 16, at.hour = 9, at.minute = 8, at.second = 7;
    // The file names carry the local time, so it is fixed to make them predictable. Both shots
    // bear the same second, and only the counter, 000 then 001, keeps them apart.
    VKL_Test_SetLocalTime(&at);
    Screen().ShowHotSpots();
    ASSERT_TRUE(Tap(0x2E640001));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 559u);
    Tick(1000);
    ASSERT_TRUE(Tap(0x2E640001));
    for (const char* name : {"SnapShot_2026.12.16_09h08m07s_000.bmp", "SnapShot_2026.12.16_09h08m07s_001.bmp"}) {
        const std::string path = Home() + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        std::ifstream in(path, std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        // The two bytes have no terminator, hence the explicit length. A failed read leaves zeros,
        // which do not match.
        EXPECT_EQ(std::string(magic, 2), "BM");
    }
}

TEST_F(NaviJourney, TheBatchExportStartsOnlyWithItsListAndOpensMapBrowsingAtTheVehicle) {
    ASSERT_TRUE(FeedGps(e2e::kHome));
    Screen().ShowHotSpots();
    ASSERT_TRUE(Tap(0x2E640000));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 791u);
    EXPECT_EQ(GpsLog::Instance().ExportMode, 0);
    EXPECT_EQ(TopCell(), 60);

    // The temporary stream is closed at the end of this statement, so the list is complete on disk
    // before the tap.
    std::ofstream(Home() + "/SnapFile.txt") << "1,10,A\n";
    // A mode other than 0, so that the 0 expected below shows the export resetting it.
    UILib_View::Instance().SetBrowseMode(5);
    ASSERT_TRUE(Tap(0x2E640000));
    EXPECT_EQ(GpsLog::Instance().ExportMode, 1);
    EXPECT_EQ(TopCell(), 3);
    EXPECT_EQ(UILib_View::Instance().GetBrowseMode(), 0);
    // GpsLog is a singleton, so the export mode would otherwise last into the tests that follow.
    GpsLog::Instance().ExportMode = 0;
}

TEST_F(NaviJourney, TheServicesSmallNoticesSetTheirFlags) {
    // Starts at the opposite value, so the 1 below must come from the event; BootFlag is treated
    // the same way.
    Status().PositionReady = 0;
    PostModel(297);
    EXPECT_EQ(Status().PositionReady, 1);
    UILib_Common::Instance().BootFlag = 0;
    PostModel(331);
    EXPECT_EQ(UILib_Common::Instance().BootFlag, 1);
    PostModel(320);
    EXPECT_EQ(Status().DeadReckoning, 1);
    PostModel(321);
    EXPECT_EQ(Status().DeadReckoning, 0);
    PostUI(0x38006, 0);
    EXPECT_EQ(Status().WindowActive, 0);
    PostUI(0x38006, 1);
    EXPECT_EQ(Status().WindowActive, 1);
}

TEST_F(NaviJourney, AnOwnCameraIsFoundAtItsPlaceOnly) {
    EEyeEntry camera;
    std::memset(&camera, 0, sizeof camera);
    camera.x = e2e::kHome.x;
    camera.y = e2e::kHome.y;
    std::strcpy(camera.name, "camera");
    ASSERT_EQ(PIF_EEye_Add(&camera), 0);
    // Only the coordinates are filled in, so the camera has to be found by place and not by its
    // name.
    UIListItem item;
    item.x = e2e::kHome.x;
    item.y = e2e::kHome.y;
    EXPECT_EQ(Screen().IsOwnCameraAt(item), 1);
    item.x = e2e::kOffice.x;
    item.y = e2e::kOffice.y;
    EXPECT_EQ(Screen().IsOwnCameraAt(item), 0);
}
