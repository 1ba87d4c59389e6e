// The question at the first show after a run that ended while guiding: continue the
// last route? Declined, the course is dropped; confirmed, the route is calculated again
// from where the vehicle is and guided. Both skins, on the real engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserAsisit.h"
#include "tests/screens/guidance/MainMapFixture.h"

class RestoreLastRoute : public MainMapFixture {
protected:
    // The state a run that was stopped mid-drive leaves: the course kept for restoring,
    // nothing guided, the map not shown yet in this run; it offers the question, or the start
    // menu when `offer` names its form.
    void StoppedMidDrive(int32_t offer = -1) {
        ASSERT_TRUE(GuideTrip());
        whole_ = RouteLength();
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(Drive(60));
        ASSERT_TRUE(Position(&midway_));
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
        // The simulated vehicle is gone; the real one has come to where it was.
        ASSERT_TRUE(FeedGps(midway_));
        ASSERT_TRUE(route.RestoreCalculate(11));
        UILib_Common::Instance().BootFlag = 1;
        UILib_Status::Instance().FuShowFlag = 0;
        map().OnHide(0);
        map().OnShow(0);
        if (offer == FU_START_MENU_FORM) {
            ASSERT_TRUE(FormShown(FU_START_MENU_FORM));
        } else {
            ASSERT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 14u);
        }
    }
    // The guided route's length to the destination, 0 when there is none.
    static uint32_t RouteLength() {
        UILib_Route& route = UILib_Route::Instance();
        const int32_t n = route.GetCourseData92();
        uint32_t first = 0, remaining = 0;
        if (n <= 0 || route.GetRoutePointGuidance(n - 1, &first, &remaining) != 0) return 0;
        return remaining;
    }

    e2e::Spot midway_{};
    uint32_t whole_ = 0;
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

TEST_P(RestoreLastRoute, ConfirmedTheRouteIsGuidedAgainFromTheVehicle) {
    StoppedMidDrive();
    UILib_Route& route = UILib_Route::Instance();
    const size_t from = ModelEventCount();
    Click(0x13000001);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 0u);
    // The restoring message stands until the restore is done, which can come within the click.
    const uint32_t lasting = CellFW::GetMessageTextId(MSG_CHANNEL_LASTING);
    if (lasting != 16u) {
        const std::vector<uint32_t> fired = ModelEvents();
        EXPECT_NE(std::find(fired.begin() + from, fired.end(), ME_SF_RESTORE_DONE), fired.end())
            << "neither restoring nor restored: message " << lasting;
    }
    ASSERT_GE(WaitModel(ME_SF_RESTORE_DONE, from), 0);
    ASSERT_TRUE(PumpUntil([&] { return route.IsGuiding(); }));
    EXPECT_EQ(route.GetCalcState(5), 1u);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    // The new route starts where the vehicle stands, so it is shorter than the whole trip.
    DEPointRec start, dest;
    ASSERT_EQ(route.GetRoutePoint(0, &start), 0);
    ASSERT_EQ(route.GetRoutePoint(5, &dest), 0);
    CurrentRoadInfo vehicle{};
    ASSERT_EQ(route.GetCurrentRoadInfo(&vehicle), 0);
    EXPECT_EQ(start.x, vehicle.x);
    EXPECT_EQ(start.y, vehicle.y);
    EXPECT_NE(start.x, e2e::kHome.x);
    EXPECT_EQ(dest.x, e2e::kOffice.x);
    EXPECT_EQ(dest.y, e2e::kOffice.y);
    ASSERT_TRUE(PumpUntil([&] { return RouteLength() != 0; }));
    EXPECT_LT(RouteLength(), whole_);
    EXPECT_EQ(UILib_Status::Instance().RouteReady, 1);
}

// The first skin offers the start menu instead of the question: its last-route entry
// restores the route as the confirmed question does.
TEST_P(RestoreLastRoute, TheStartMenusLastRouteGuidesTheRouteAgain) {
    if (!FirstSkin()) GTEST_SKIP() << "the second skin asks the question instead";
    UILib_Status::Instance().SetSettingByte34(0);
    StoppedMidDrive(FU_START_MENU_FORM);
    ASSERT_TRUE(Pressable(0x5E000003));
    const size_t from = ModelEventCount();
    ASSERT_TRUE(Tap(0x5E000003));
    ASSERT_GE(WaitModel(ME_SF_RESTORE_DONE, from), 0) << "message " << CellFW::GetMessageTextId(MSG_CHANNEL_LASTING);
    ASSERT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); }));
    EXPECT_EQ(UILib_Route::Instance().GetCalcState(5), 1u);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    DEPointRec dest;
    ASSERT_EQ(UILib_Route::Instance().GetRoutePoint(5, &dest), 0);
    EXPECT_EQ(dest.x, e2e::kOffice.x);
    EXPECT_EQ(dest.y, e2e::kOffice.y);
}

// No route from where the vehicle now stands: the driver is told, not left waiting.
TEST_P(RestoreLastRoute, ARouteThatCannotBeCalculatedAgainIsSaid) {
    StoppedMidDrive();
    ASSERT_TRUE(FeedGps({e2e::kHome.x + 90000000, e2e::kHome.y + 90000000}));   // far off the map
    const size_t from = ModelEventCount();
    Click(0x13000001);
    ASSERT_GE(WaitModel(ME_SF_RESTORE_DONE, from), 0);
    Pump();
    EXPECT_NE(UILib_Route::Instance().GetCalcState(5), 1u);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 0u);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), static_cast<uint32_t>(FU_TEXT_RESTORE_FAILED));
}

// Unanswered, the question confirms itself after six seconds: a driver who does not look
// at the screen gets the route back.
TEST_P(RestoreLastRoute, UnansweredTheQuestionConfirmsItselfAfterSixSeconds) {
    StoppedMidDrive();
    const size_t from = ModelEventCount();
    Tick(5800);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 14u) << "still asked before the six seconds";
    Tick(400);
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 0u);
    ASSERT_GE(WaitModel(ME_SF_RESTORE_DONE, from), 0);
    EXPECT_TRUE(PumpUntil([] { return UILib_Route::Instance().IsGuiding(); }));
}

// The answer is a tap like any other: its pen-down and pen-up end on the question's
// button, and neither reaches the map under it (a tap on the map opens the function
// panel and the side buttons for browsing).
class RestoreAnswerTapped : public RestoreLastRoute {
protected:
    void Answer(uint32_t button) {
        StoppedMidDrive();
        ASSERT_TRUE(Tap(button));
        Tick(1000);
        EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_QUESTION), 0u);
        EXPECT_EQ(TopCell(), 2);
        EXPECT_EQ(Depth(), 1u);
        EXPECT_FALSE(FormShown(7)) << "the function panel opened";
        EXPECT_FALSE(FormShown(16)) << "the zoom panel opened";
    }
};

TEST_P(RestoreAnswerTapped, DeclinedTheMapBelowStaysAsItWas) { Answer(0x13000002); }
TEST_P(RestoreAnswerTapped, ConfirmedTheMapBelowStaysAsItWas) { Answer(0x13000001); }

NAVI_BOTH_SKINS(RestoreAnswerTapped);
