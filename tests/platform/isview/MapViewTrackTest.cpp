// Recorded tracks on the map: a track whose display is on is drawn in its own colour, one
// switched off is not, and a change in the engine database shows without a redraw request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/engines/IS_View.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"
#include "tests/platform/isview/ViewEngineOnMap.h"

namespace {

constexpr int kW = 400, kH = 240;
constexpr int kRow = 70;                 // the track runs along this row of the screen
constexpr int kLeft = 60, kRight = 340;  // from here to there
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0030BD;

uint16_t Rgb565(uint32_t argb) {
    return (uint16_t)((((argb >> 16) & 0xFF) >> 3) << 11 | (((argb >> 8) & 0xFF) >> 2) << 5 | ((argb & 0xFF) >> 3));
}

class MapViewTracks : public ViewEngineOnMap {
protected:
    void SetUp() override {
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
        ASSERT_NO_FATAL_FAILURE(StartEngine(1, kW, kH));
        const MapDataGraph* g = MapData_GetGraph();
        ASSERT_NE(g, nullptr);
        centre_ = g->nodes[g->links[0].fromNode];
        ViewStateBlock s{};
        s.viewMode = 1, s.scaleValue = 10000, s.tilt = 13835;
        ASSERT_EQ(IS_View_SetViewState(1, &s), 0);
        Draw();   // waits until the zoom's frames are over
        Draw();
    }
    void TearDown() override {
        StopEngine();
        EDBS_Finalize();
    }
    void Draw() {
        const uint32_t frames = IS_View_Test_GetFrames(1);
        ASSERT_EQ(IS_View_Redraw(1, 2, &centre_, 1), 0);
        ASSERT_EQ(IS_View_Test_WaitFrames(1, frames, 5000), 0);
    }
    // A finished track along the row, with the display flag and colour given.
    void Record(uint32_t display, uint32_t colour) {
        TrackKey key;
        std::memset(&key, 0, sizeof key);
        key.value0 = display, key.value4 = colour;
        std::strcpy(key.name, "202405031200");
        ASSERT_EQ(EDBS_Track_Add(&key), 0);
        for (int x = kLeft; x <= kRight; x += 20) {
            IS_ViewPoint p{};
            ASSERT_EQ(IS_View_ScreenToMap(1, x, kRow, &p), 0);
            ASSERT_EQ(EDBS_Track_AddPoint(p.x, p.y), 0);
        }
        ASSERT_EQ(EDBS_Track_StopRecording(), 0);
    }
    // Pixels of the row (and the rows beside it) in this colour.
    int OnTheRow(uint32_t colour) {
        const uint16_t want = Rgb565(colour);
        int n = 0;
        for (int x = kLeft + 5; x <= kRight - 5; ++x) {
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy) {
                uint16_t v = 0;
                GFX_ReadPixel(surface_, x, kRow + dy, &v);
                hit = v == want;
            }
            n += hit;
        }
        return n;
    }
    // Waits for the view to show what `ok` looks for, by itself (no redraw asked for).
    bool Shows(const std::function<bool()>& ok) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (IS_View_Test_WaitDrawn(1, 1000) == 0 && ok()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static constexpr int kWhole = kRight - kLeft - 9;   // pixels checked along the row
    MapDataPoint centre_{};
};

TEST_F(MapViewTracks, ATrackShownIsDrawnInItsColourAndOneSwitchedOffIsNot) {
    ASSERT_EQ(OnTheRow(kRed), 0) << "nothing red on the row before";
    Record(1, kRed);
    // Labels may lie over a few of its pixels; the rest is the track's colour.
    ASSERT_TRUE(Shows([&] { return OnTheRow(kRed) >= kWhole * 9 / 10; })) << OnTheRow(kRed) << " of " << kWhole;

    struct Step {
        uint32_t display, colour;
        uint32_t seen;   // the colour to find along the row, 0 for none
    } steps[] = {{0, kRed, 0}, {1, kGreen, kGreen}, {1, kBlue, kBlue}, {0, kBlue, 0}};
    for (const Step& s : steps) {
        TrackKey key;
        std::memset(&key, 0, sizeof key);
        key.value0 = s.display, key.value4 = s.colour;
        std::strcpy(key.name, "202405031200");
        ASSERT_EQ(EDBS_Track_Update(0, &key), 0);
        if (s.seen)
            EXPECT_TRUE(Shows([&] { return OnTheRow(s.seen) >= kWhole * 9 / 10; }))
                << std::hex << s.colour << std::dec << ": " << OnTheRow(s.seen) << " of " << kWhole;
        else
            EXPECT_TRUE(Shows([&] { return OnTheRow(s.colour) < kWhole / 10; }))
                << std::hex << s.colour << " switched off, still " << std::dec << OnTheRow(s.colour);
    }
}

TEST_F(MapViewTracks, TheHistoryOptionOffHidesEveryTrackAndTheRecordingOneGrows) {
    TrackKey key;
    std::memset(&key, 0, sizeof key);
    key.value0 = 1, key.value4 = kGreen;
    ASSERT_EQ(EDBS_Track_Add(&key), 0);
    // Half of the way: a track being recorded is drawn as far as it goes.
    const int half = (kLeft + kRight) / 2;
    for (int x = kLeft; x <= half; x += 20) {
        IS_ViewPoint p{};
        ASSERT_EQ(IS_View_ScreenToMap(1, x, kRow, &p), 0);
        ASSERT_EQ(EDBS_Track_AddPoint(p.x, p.y), 0);
    }
    Draw();
    EXPECT_GE(OnTheRow(kGreen), (half - kLeft) * 8 / 10);
    EXPECT_LT(OnTheRow(kGreen), (half - kLeft) + 20);

    uint8_t hide[4] = {};
    const uint32_t bits = 0x4000000;
    std::memcpy(hide, &bits, 4);
    ASSERT_EQ(IS_View_SetDisplayProperty(1, 1, hide), 0);
    Draw();
    EXPECT_EQ(OnTheRow(kGreen), 0);
    std::memset(hide, 0, sizeof hide);
    ASSERT_EQ(IS_View_SetDisplayProperty(1, 1, hide), 0);
    Draw();
    EXPECT_GE(OnTheRow(kGreen), (half - kLeft) * 8 / 10);
}

}  // namespace
