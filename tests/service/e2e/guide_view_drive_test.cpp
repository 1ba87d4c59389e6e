// A simulated drive on the demo map with the junction pictures of the manoeuvres ahead, the
// whole system running: the simulator drives, the guidance engine announces the pictures and
// reports the progress to the overlays, the map-view engine prepares and draws them in the
// sub-view, its notifications reach the overlays through the proxy thread, and the test plays
// the main map's part (showing and hiding the sub-view on 347 and 348).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/View.h"
#include "platform/engines/IS_View.h"
#include "platform/engines/MM.h"
#include "platform/engines/UG.h"
#include "platform/gfx/GFX.h"
#include "tests/support/DriverStoryEnv.h"

namespace e2e {
namespace {

enum : uint32_t { kGuideDisplay = 347, kGuideHide = 348 };
constexpr uint32_t kSubView = 3;         // the guidance sub-view in the engine's numbering

class GuidePictureDrive : public DriverStory {
protected:
    void SetUp() override {
        DriverStory::SetUp();
        setenv("NAVI_HEADLESS", "1", 1);
        const char* home = std::getenv("NAVI_HOME");
        ASSERT_NE(home, nullptr);
        std::filesystem::copy_file(NAVI_SOURCE_DIR "/data/viewcfg/ViewPreConfig.xml",
                                   std::string(home) + "/Data/Item2.dat",
                                   std::filesystem::copy_options::overwrite_existing);
        GVP_Test_Reset();
        s_positions.clear();
    }
    void TearDown() override {
        DriverStory::TearDown();
        GVP_Test_Reset();
        if (main_) GFX_DestroySurface(main_);
        if (sub_) GFX_DestroySurface(sub_);
    }

    // Metres driven along the guided course.
    static int64_t Driven() {
        uint32_t total = 0, remaining = 0, points = 0;
        if (UG_GetCourseData(Guided(), &total, &remaining, &points) != 0) return -1;
        return int64_t{total} - int64_t{remaining};
    }
    // One second of driving, then until the guidance engine and the overlays have caught up
    // with the vehicle (a point not yet reached by a progress report still has its route
    // position as its distance).
    static void Drive() {
        const int64_t before = Driven();
        ASSERT_EQ(MM_Test_Step(10, 5000), 0);
        ASSERT_TRUE(WaitUntil([&] {
            const int64_t now = Driven();
            GVP_PointView p;
            if (now <= before) return false;
            if (GVP_GetPoint(0, &p) != 0) return true;
            const auto at = s_positions.find(p.pointId);
            if (at == s_positions.end() || p.remaining == at->second) return true;
            const int64_t left = int64_t{p.remaining} - (at->second - now);
            return left >= -3 && left <= 3;
        })) << "stuck at " << before;
    }
    static bool Point0(GVP_PointView* p) { return GVP_GetPoint(0, p) == 0; }
    size_t Count(uint32_t id, size_t from) {
        const std::vector<uint32_t> events = Events();
        size_t n = 0;
        for (size_t k = from; k < events.size(); ++k) n += events[k] == id;
        return n;
    }

    static std::map<uint32_t, int32_t> s_positions;   // guide-point id -> route position
    GFX_Surface* main_ = nullptr;
    GFX_Surface* sub_ = nullptr;
};
std::map<uint32_t, int32_t> GuidePictureDrive::s_positions;

TEST_F(GuidePictureDrive, PointsAheadAreShownAtTheirDistancesRedrawnAndHiddenWhenPassed) {
    Boot();
    ASSERT_NE(PlanAndGuide(0), EDBA_INVALID_COURSEID);
    main_ = GFX_CreateSurface(0, 0, 320, 240, 0);
    sub_ = GFX_CreateSurface(0, 0, 160, 120, 0);
    ASSERT_EQ(PIF_VIEW_CreateView(0, main_), 0);
    ASSERT_EQ(PIF_VIEW_CreateView(2, sub_), 0);

    MM_Test_SetClockScale(0);   // the test moves the clock
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    ASSERT_EQ(PIF_SetDSSpeed(6), 0);
    ASSERT_TRUE(WaitUntil([] { return Remaining() > 0; })) << "the guidance engine reports no route";
    UG_GuideListRecord list[32];
    uint32_t got = 0;
    ASSERT_EQ(UG_GetGuideItemList(Guided(), 32, 0, &got, list), 0);
    for (uint32_t k = 0; k < got; ++k) s_positions[list[k].id] = static_cast<int32_t>(list[k].routePosition);

    uint32_t previous = 0;   // sequence value of the picture before
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const size_t from = EventCount();
        GVP_PointView p;
        // The guidance engine announces the next junction ahead.
        for (int guard = 0; guard < 300 && !(Point0(&p) && p.sequenceA != previous); ++guard)
            ASSERT_NO_FATAL_FAILURE(Drive());
        ASSERT_TRUE(Point0(&p) && p.sequenceA != previous) << "no picture announced";
        const uint32_t sequence = p.sequenceA;

        // Shown once the vehicle is within its display distance, not before.
        for (int guard = 0; guard < 300 && Count(kGuideDisplay, from) == 0; ++guard) {
            ASSERT_TRUE(Point0(&p));
            // Within its distance the display is on its way: the sub-view draws the picture
            // first, and its frame reaches the overlays through the proxy thread.
            if (p.remaining <= p.displayDistance && WaitUntil([&] { return Count(kGuideDisplay, from) != 0; }))
                break;
            EXPECT_GT(p.remaining, p.displayDistance) << "not announced in time";
            ASSERT_NO_FATAL_FAILURE(Drive());
        }
        ASSERT_TRUE(Point0(&p));
        ASSERT_EQ(Count(kGuideDisplay, from), 1u)
            << "never announced: requested " << int(p.dataRequested) << " ready " << int(p.dataReady) << " shown "
            << int(p.shown) << " drawn " << int(p.drawn) << " remaining " << p.remaining;
        EXPECT_EQ(p.sequenceA, sequence);
        EXPECT_LE(p.remaining, p.displayDistance);
        EXPECT_EQ(p.drawn, 1);
        EXPECT_EQ(PIF_VIEW_IsGuideViewReady(), 0);
        ASSERT_EQ(PIF_VIEW_ShowGuideView(), 0);   // what the main map does on 347

        // Redrawn in the sub-view at every metre the vehicle comes nearer while on screen.
        const uint32_t frames = IS_View_Test_GetFrames(kSubView);
        for (int k = 0; k < 3 && Count(kGuideHide, from) == 0; ++k) {
            const int32_t last = p.remaining;
            ASSERT_NO_FATAL_FAILURE(Drive());
            ASSERT_TRUE(Point0(&p));
            if (Count(kGuideHide, from) != 0) break;
            EXPECT_LT(p.remaining, last);
            EXPECT_EQ(p.lastRedraw, p.remaining);
        }
        EXPECT_TRUE(WaitUntil([&] { return IS_View_Test_GetFrames(kSubView) > frames; })) << "no frame drawn";

        // Reached: withdrawn; gone once the main map hides the sub-view.
        for (int guard = 0; guard < 300 && Count(kGuideHide, from) == 0; ++guard) ASSERT_NO_FATAL_FAILURE(Drive());
        ASSERT_EQ(Count(kGuideHide, from), 1u) << "never withdrawn";
        EXPECT_EQ(PIF_VIEW_IsGuideViewReady(), -1);
        EXPECT_EQ(PIF_VIEW_HideGuideView(), 0);
        EXPECT_FALSE(Point0(&p) && p.sequenceA == sequence) << "the picture is still kept";
        previous = sequence;
    }
}

}  // namespace
}  // namespace e2e
