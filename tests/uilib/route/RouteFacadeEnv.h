// The route facade over the booted service layer: the interface's allocator and the
// libraries' single objects come and go with each test.
#pragma once

#include <cstring>

#include "Cell/UIFW.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "platform/engines/MapData.h"
#include "tests/support/DriverStoryEnv.h"

namespace routefacade {

using e2e::Spot;

class RouteFacade : public e2e::DriverStory {
protected:
    void SetUp() override {
        // The framework first: its own model-event stub gives way to the test's.
        UIFW_Init();
        DriverStory::SetUp();
        Boot();
    }
    void TearDown() override {
        UILib_DestroySingletons();
        DriverStory::TearDown();
    }
    // A power cycle of the whole unit.
    void PowerCycle() {
        UILib_DestroySingletons();
        Exit();
        Boot();
    }
    static UILib_Route& Route() { return UILib_Route::Instance(); }
    static UILib_Status& Status() { return UILib_Status::Instance(); }

    static UIPointRec Point(Spot at, const char* name, int32_t flags = 0, uint16_t kind = 0) {
        UIPointRec p;
        std::memset(&p, 0, sizeof p);
        std::strncpy(p.name, name, sizeof p.name - 1);
        std::strncpy(p.name2, "district", sizeof p.name2 - 1);
        p.kind = kind;
        p.x = p.roadX = at.x;
        p.y = p.roadY = at.y;
        p.flags = flags;
        return p;
    }
    // A spot straight east of `from`, `metres` away as the platform measures it.
    static Spot East(Spot from, uint32_t metres) {
        Spot to = from;
        const VKL_MapPos a = {from.x, from.y};
        for (int32_t dx = 0; dx < 100000; ++dx) {
            const VKL_MapPos b = {from.x + dx, from.y};
            uint32_t m = 0;
            VKL_Fenrik_Distance(&m, &a, &b);
            if (m >= metres) {
                to.x = b.longitude;
                return to;
            }
        }
        return to;
    }
    // The service's committed slot i.
    static RoutePoint Slot(int32_t i) {
        RoutePoint p;
        std::memset(&p, 0, sizeof p);
        EXPECT_EQ(PIF_DE_StartEdit(), 0);
        EXPECT_EQ(PIF_DE_GetDestPoint(i, &p), 0);
        PIF_DE_CancelEdit();
        return p;
    }
};

}  // namespace routefacade
