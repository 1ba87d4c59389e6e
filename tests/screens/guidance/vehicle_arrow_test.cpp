// The car arrow on the real main map in both skins: on a simulated drive westwards it points
// left on a north-up map, and straight up on a heading-up one, whose direction then reads west.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/View.h"
#include "platform/engines/MM.h"
#include "platform/gfx/GFX.h"
#include "tests/screens/guidance/MainMapFixture.h"

namespace {

bool Red(uint16_t p) { return (p >> 11) >= 20 && ((p >> 5) & 0x3F) <= 24 && (p & 0x1F) <= 12; }

}  // namespace

class VehicleArrow : public MainMapFixture {
protected:
    // The map's mode as the driver's mode button leaves it (1 north up, 2 heading up): kept
    // by the map facade for every main map, so that guidance switching maps keeps it too.
    static void MapMode(int32_t mode) {
        ASSERT_EQ(UILib_View::Instance().SetDisplayModeOf(UILib_View::NO_ENTRY, mode), 0);
        UILib_View::Instance().SyncDisplayMode();
    }
    // Guided home to the office, the simulator driving until the vehicle heads west.
    void DriveWest() {
        ASSERT_TRUE(GuideTrip());
        map().OnShow(0);
        ASSERT_TRUE(StartSimulator());
        for (int step = 0; step < 400 && !HeadingWest(); ++step) ASSERT_TRUE(Drive(3));
        ASSERT_TRUE(HeadingWest()) << "the drive never heads west";
    }
    static bool HeadingWest() {
        MM_RoadInfo road{};
        return MM_GetCurrentRoad(&road) == 0 && road.heading >= 250 && road.heading <= 290;
    }
    // Which of the four ways from the vehicle the arrow's tip lies in: "up", "left", "down",
    // "right", or "" while the screen shows no one arrow (a red tip one way only).
    std::string ArrowWay() {
        int32_t x = 0, y = 0, sx = 0, sy = 0;
        if (MM_GetCurrentPosition(&x, &y) != 0 || PIF_VIEW_MapToScreen(0, x, y, &sx, &sy) != 0) return "";
        Capture(Home() + "/arrow.png");
        const struct {
            const char* way;
            int dx, dy;
        } ways[] = {{"up", 0, -9}, {"left", -9, 0}, {"down", 0, 9}, {"right", 9, 0}};
        std::string found;
        for (const auto& w : ways) {
            uint16_t p = 0;
            GFX_ReadScreenPixel(sx + w.dx, sy + w.dy, &p);
            if (!Red(p)) continue;
            if (!found.empty()) return "";
            found = w.way;
        }
        return found;
    }
};

TEST_P(VehicleArrow, DrivingWestTheArrowPointsLeftOnANorthUpMap) {
    MapMode(1);
    DriveWest();
    if (HasFatalFailure()) return;
    std::string way;
    EXPECT_TRUE(PumpUntil([&] { return (way = ArrowWay()) == "left"; })) << "the arrow points " << way;
    EXPECT_EQ(UILib_View::Instance().GetDirection(), 16384);   // north up
}

TEST_P(VehicleArrow, DrivingWestAHeadingUpMapTurnsWestUpUnderAnArrowPointingUp) {
    MapMode(2);
    DriveWest();
    if (HasFatalFailure()) return;
    std::string way;
    EXPECT_TRUE(PumpUntil([&] { return (way = ArrowWay()) == "up"; })) << "the arrow points " << way;
    // The map's direction counts from east, counter-clockwise: west up is a half turn.
    const int32_t direction = static_cast<uint16_t>(UILib_View::Instance().GetDirection());
    EXPECT_NEAR(direction, 32768, 3000);
}

NAVI_BOTH_SKINS(VehicleArrow);
