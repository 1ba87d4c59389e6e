// A simulated drive that is stopped or reaches its destination gives the map back: another
// screen opened and closed, the map shows its function panel, not the simulation panel, and
// a touch opens it again; a drive that repeats keeps the simulation panel past its
// destination. Both skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Lib/UILib_Route.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "tests/screens/mainmap/MapFixture.h"

namespace {

constexpr uint32_t kSimForm = 5, kSimStop = 0x5000001, kFuncMenu = 0x7000005;

}  // namespace

class SimulationEnd : public MapFixture {
protected:
    void TearDown() override {
        PIF_SetDSLoop(0);
        MapFixture::TearDown();
    }
    // As the route screens start it: guidance on the trip, the drive, its flag word.
    void Simulate() {
        ASSERT_TRUE(GuideTrip());
        ASSERT_TRUE(StartSimulator(6));
        ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
        AnotherScreenAndBack();
        ASSERT_TRUE(UILib_Route::Instance().IsSimulatorLoop());
    }
    void AnotherScreenAndBack() {
        Click(kFuncMenu);
        ASSERT_EQ(TopCell(), 5);
        CloseTop();
        ASSERT_TRUE(Reached(2));
    }
    bool Fired(uint32_t event, size_t from) {
        const std::vector<uint32_t> ids = ModelEvents();
        return std::find(ids.begin() + static_cast<std::ptrdiff_t>(std::min(from, ids.size())), ids.end(), event) !=
               ids.end();
    }
    // The drive at top speed until the event comes.
    bool DriveUntil(uint32_t event, size_t from) {
        return PumpUntil(
            [&] {
                Drive(20);
                return Fired(event, from);
            },
            std::chrono::seconds(60));
    }
    // Back on the map: the simulation panel while a drive runs, else the function panel; and
    // once the panels have closed by themselves, a touch on the map opens the function panel.
    void ExpectMapPanel(bool simulation, const char* after) {
        EXPECT_EQ(FormShown(kSimForm), simulation) << after;
        EXPECT_EQ(FormShown(FU_FUNC_FORM), !simulation) << after;
        if (simulation) return;
        Tick(16000);
        ASSERT_FALSE(FormShown(FU_FUNC_FORM)) << after;
        ASSERT_TRUE(Tap(FU_MAP_AREA)) << after;
        EXPECT_EQ(TopCell(), 2) << after;
        EXPECT_TRUE(FormShown(FU_FUNC_FORM)) << after;
        EXPECT_FALSE(FormShown(kSimForm)) << after;
    }
};

TEST_P(SimulationEnd, AStoppedOrArrivedDriveLeavesTheMapAsBefore) {
    ToMap(false);
    struct Case {
        const char* how;
        bool arrive;
    } cases[] = {{"stopped", false}, {"arrived", true}};
    for (const Case& c : cases) {
        Simulate();
        if (HasFatalFailure()) return;
        const size_t from = ModelEventCount();
        if (c.arrive) {
            ASSERT_TRUE(DriveUntil(ME_SF_DS_STOPPED, from)) << c.how << ": the drive ends at its destination";
        } else {
            Click(kSimStop);
            ASSERT_GE(WaitModel(ME_SF_DS_STOPPED, from), 0) << c.how;
        }
        Pump();
        EXPECT_FALSE(UILib_Route::Instance().IsSimulatorLoop()) << c.how;
        AnotherScreenAndBack();
        ExpectMapPanel(false, c.how);
        UILib_Route::Instance().StopGuide();
        ASSERT_TRUE(PumpUntil([] { return !UILib_Route::Instance().IsGuiding(); })) << c.how;
    }
}

TEST_P(SimulationEnd, ARepeatingDriveKeepsTheSimulationPanelPastItsDestination) {
    ToMap(false);
    ASSERT_EQ(PIF_SetDSLoop(1), 0);
    Simulate();
    const size_t from = ModelEventCount();
    ASSERT_TRUE(DriveUntil(ME_SF_DEST_ARRIVED, from));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Drive(20));   // twenty seconds on from the start again
    EXPECT_FALSE(Fired(ME_SF_DS_ENDED, from)) << "the drive begins again";
    EXPECT_FALSE(Fired(ME_SF_DS_STOPPED, from)) << "the drive begins again";
    EXPECT_TRUE(UILib_Route::Instance().IsSimulatorLoop());
    AnotherScreenAndBack();
    ExpectMapPanel(true, "the repeat");
}

MAP_BOTH_SKINS(SimulationEnd);
