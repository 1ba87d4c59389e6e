// What the main map hands on to the screens it opens: home and the company as route points
// (flag 0x40 for the expressway kinds), the charging stations and the nearby search around
// the vehicle; both skins.
#include <gtest/gtest.h>

#include "Cell/Base/CellFW.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "tests/screens/mainmap/MapFixture.h"

class MapHandOffs : public MapFixture {
protected:
    UILib_AddrBook& book() { return *dynamic_cast<UILib_AddrBook*>(UILib_SearchMgr::Instance().GetLibrary(4)); }
    static UIListItem Place(const char* name, e2e::Spot at, uint16_t kind) {
        UIListItem item;
        item.name = name;
        item.x = item.x2 = at.x;
        item.y = item.y2 = at.y;
        item.kindCode = kind;
        return item;
    }
};

TEST_P(MapHandOffs, HomeAndCompanyOfAnExpresswayKindGoToTheRouteWithFlag40) {
    ToMap(false);
    struct Case {
        uint16_t kind;
        uint32_t flags;
    } cases[] = {{0x3380, 0x42}, {0x3400, 0x42}, {0x3580, 0x42}, {0x3080, 0x42}, {0x3381, 2}, {0, 2}};
    for (const Case& c : cases) {
        for (bool home : {true, false}) {
            if (home) {
                book().DeleteHome();
                ASSERT_EQ(book().AddHome(Place("Home", e2e::kOffice, c.kind)), 0);
            } else {
                ASSERT_EQ(book().SetQuickPoint(0, Place("Company", e2e::kOffice, c.kind)), 0);
            }
            Click(home ? 0x6000004 : 0x6000005);
            ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53; }))
                << std::hex << c.kind << " on cell " << std::dec << TopCell() << ", notice "
                << CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE);
            DEPointRec dest = {};
            UILib_Route::Instance().GetCachedPoint(5, &dest);
            EXPECT_EQ(dest.flags, c.flags) << std::hex << c.kind << (home ? " home" : " company");
            CloseTop();
            ASSERT_TRUE(Reached(2));
        }
    }
}

TEST_P(MapHandOffs, ChargingAndNearbyOpenAroundTheVehicle) {
    ToMap(false);
    CurrentRoadInfo road = {};
    UILib_Route::Instance().GetCurrentRoadInfo(&road);
    for (uint32_t click : {0x6000000u, 0x7000007u}) {
        UILib_Common::Instance().NearbySource = 0;
        UILib_View::Instance().SetNearbyCentre(0, 0);
        Click(click);
        ASSERT_EQ(TopCell(), click == 0x6000000u ? 42 : 23) << std::hex << click;
        const int32_t x = UILib_View::Instance().GetNearbyCentre()[0], y = UILib_View::Instance().GetNearbyCentre()[1];
        EXPECT_EQ(x, road.x) << std::hex << click;
        EXPECT_EQ(y, road.y) << std::hex << click;
        if (click == 0x7000007u) {
            EXPECT_EQ(UILib_Common::Instance().NearbySource, 1);
        }
        CloseTop();
        ASSERT_TRUE(Reached(2));
    }
}

MAP_BOTH_SKINS(MapHandOffs);

// The same with the route calculation screen itself.
class MapHandOffsToTheRoute : public MapHandOffs {
protected:
    bool Own(int32_t id) const override { return id == 53; }
};

// Home's route cancelled on the calculation screen and asked for again at once, while the
// engine may still be telling the end of the cancelled calculation: the new one answers with
// its own route, never with a failure.
TEST_P(MapHandOffsToTheRoute, HomeAskedForAgainRightAfterACancelGetsItsRoute) {
    ToMap(false);
    book().DeleteHome();
    ASSERT_EQ(book().AddHome(Place("Home", e2e::kOffice, 0)), 0);
    UILib_Status& status = UILib_Status::Instance();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Click(0x6000004);
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53; }));
        ASSERT_TRUE(Tap(RC_CANCEL));
        ASSERT_TRUE(Reached(2));
        status.RouteReady = 0;
        Click(0x6000004);
        ASSERT_TRUE(PumpUntil([&] { return TopCell() == 53; }))
            << "on cell " << TopCell() << ", notice " << CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE);
        ASSERT_TRUE(PumpUntil([&] {
            return status.RouteReady == 1 || CellFW::GetMessageTextId(MSG_CHANNEL_LASTING) == 106u;
        }));
        EXPECT_EQ(status.RouteReady, 1);
        EXPECT_NE(CellFW::GetMessageTextId(MSG_CHANNEL_LASTING), 106u) << "the new calculation failed";
        ASSERT_TRUE(Tap(RC_CANCEL));
        ASSERT_TRUE(Reached(2));
    }
}

MAP_BOTH_SKINS(MapHandOffsToTheRoute);
