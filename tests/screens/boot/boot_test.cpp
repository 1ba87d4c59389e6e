// The boot screen on the real service layer: the progress bar, the start's end
// handing over to the warning, the GPS-log markers, and the two failures the
// driver must not be left with (a broken skin, a start that never ends).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/Cell_Boot.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Cell/UIFW.h"
#include "Lib/GpsLog.h"
#include "tests/screens/boot/StartFixture.h"

namespace {

class MapStandIn : public CellNavi {};

constexpr int kBarX = 217, kStepWidth = 12;   // the skin's step picture is 12 px wide

}  // namespace

class BootScreen : public StartFixture {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        UseCell(2, [] { return static_cast<Cell*>(new MapStandIn); });
    }
    bool WarningReached() { return Reached(1); }
    int StepLeft() {
        UIComponent* step = Control(BOOT_STEP);
        return step ? step->GetRelLeft() : -1;
    }
};

TEST_F(BootScreen, TheBarFillsWhileTheServicesStartAndTheStartsEndReplacesTheBootByTheWarning) {
    // The start's end is queued while the boot's show runs; the opening pumps it.
    Start();
    ASSERT_TRUE(WarningReached());
    EXPECT_EQ(StepLeft(), kBarX + 30 * kStepWidth);   // the 31st step
    EXPECT_EQ(Control(BOOT_STEP)->GetRelTop(), 403);
    EXPECT_EQ(Shell_GetStopServicesFlag(), 1);
    EXPECT_EQ(Depth(), 1u);
    EXPECT_FALSE(FormShown(BOOT_FORM));
    EXPECT_TRUE(FormShown(WARNING_FORM));
    EXPECT_FALSE(GpsLog::Instance().IsRecording());   // no marker file
}

TEST_F(BootScreen, AShortBarWithGapsAndTheLogMarkersAreTakenFromTheConfiguration) {
    Configure("[800x480]\nPROGRESS_BAR_COUNT=3\nBAR_INTERVAL=2\nPROGRESS_BAR_X=100\nPROGRESS_BAR_Y=50\n"
              "[COMMON]\nBOOT_VOICE_ONOFF=0\n");
    std::ofstream(Home() + "/autosavelog") << "";
    Start();
    EXPECT_EQ(StepLeft(), 100 + 2 * (kStepWidth + 2));   // steps at 100, 114, 128
    EXPECT_EQ(Control(BOOT_STEP)->GetRelTop(), 50);
    ASSERT_TRUE(WarningReached());
    EXPECT_TRUE(GpsLog::Instance().IsRecording());
}

TEST_F(BootScreen, ASkinThatCannotBeLoadedIsReportedAndTheServicesAreStillStoppedAtExit) {
    std::filesystem::remove(Home() + "/Res800x480/Skin1/UI.rss");
    Start();
    EXPECT_TRUE(SawLine("Cell_Boot.cpp line140"));
    EXPECT_EQ(Shell_GetStopServicesFlag(), 1);
}

TEST_F(BootScreen, AStartThatNeverEndsIsToldToTheDriverAndTheProgramEnds) {
    // The service's announcement of the start's end gets lost.
    VKL_Fenrik_UIFW_Stubs_Set(UIFW_OnHDKeyEvent, UIFW_OnUserEvent, [](uint32_t id) {
        return id == ME_SF_START_DONE ? 0 : UIFW_OnModelEvent(id);
    });
    Start();
    EXPECT_EQ(TopCell(), 0);
    EXPECT_TRUE(FormShown(BOOT_FORM));
    Tick(119000);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    Tick(1000);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 1u);   // a composed notice
    EXPECT_NE(TextUtf8(0x7C660000).find("did not start"), std::string::npos);
    EXPECT_FALSE(QuitRequested());
    Tick(5000);
    EXPECT_TRUE(QuitRequested());
    EXPECT_EQ(Shell_GetStopServicesFlag(), 1);
}
