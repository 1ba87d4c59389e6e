// The question at the first show after a run that ended while guiding: continue the
// last route? Declined, the course is dropped. Both skins, on the real engines.
#include <gtest/gtest.h>

#include "Cell/Base/CellFW.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserAsisit.h"
#include "tests/screens/guidance/MainMapFixture.h"

class RestoreLastRoute : public MainMapFixture {
protected:
    // The state a run that was stopped mid-drive leaves: the course kept for restoring,
    // nothing guided, the map not shown yet in this run.
    void StoppedMidDrive() {
        ASSERT_TRUE(GuideTrip());
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(Drive(30));
        UILib_Route& route = UILib_Route::Instance();
        // The simulator stops on the service's thread and then guides the course it was
        // started from again (the main map does so too on hearing of the end): the
        // guidance is stopped only once that has all happened.
        const size_t from = ModelEventCount();
        route.StopDrivingSimulator();
        ASSERT_GE(WaitModel(ME_SF_DS_STOPPED, from), 0);
        ASSERT_TRUE(PumpUntil([&] { return route.IsGuiding(); }));
        route.StopGuide();
        // The guidance engine hears of the stop on its own thread.
        ASSERT_TRUE(PumpUntil([&] { return !route.IsGuiding(); }));
        ASSERT_TRUE(route.RestoreCalculate(11));
        UILib_Common::Instance().BootFlag = 1;
        UILib_Status::Instance().FuShowFlag = 0;
        map().OnHide(0);
        map().OnShow(0);
        ASSERT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 14u);
    }
};

TEST_P(RestoreLastRoute, DeclinedTheCourseIsDropped) {
    StoppedMidDrive();
    Click(0x13000002);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 0u);
    EXPECT_TRUE(PumpUntil([] {
        return !UILib_Route::Instance().IsGuiding() && !UILib_Route::Instance().IsRoutePointSet(5);
    }));
}

NAVI_BOTH_SKINS(RestoreLastRoute);
