// Junction pictures of the sub-view: several points prepared side by side, each ready under its
// own ids and reported with status bit 0x8000, released one by one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/engines/IS_View.h"
#include "platform/gfx/GFX.h"

namespace {

std::atomic<int> g_notified{0};
void Notified(uint32_t) { ++g_notified; }

class GuidePictures : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("NAVI_HEADLESS", "1", 1);
        ASSERT_EQ(IS_View_Initialize(1, nullptr), 0);
        ASSERT_EQ(IS_View_Start(), 0);
        sub_ = GFX_CreateSurface(0, 0, 160, 120, 0);
        ASSERT_EQ(IS_View_AttachSurface(3, sub_), 0);
        ASSERT_EQ(IS_View_RegisterNotify(3, 18, Notified), 0);
        g_notified = 0;
    }
    void TearDown() override {
        IS_View_UnregisterNotify(3, 18, Notified);
        IS_View_Stop();
        IS_View_Uninitialize();
        GFX_DestroySurface(sub_);
    }
    // Command 18 for (point, sequence) with one road behind and one ahead.
    static int Prepare(uint32_t point, uint32_t sequence) {
        uint8_t request[1272] = {};
        const uint32_t words[2] = {point, sequence}, behind = point * 10 + 1, ahead = point * 10 + 2;
        std::memcpy(request, words, sizeof words);
        std::memcpy(request + 32 + 20, &behind, 4);
        std::memcpy(request + 572 + 20, &ahead, 4);
        return IS_View_GuideDataCommand(18, request);
    }
    static int Release(uint32_t point, uint32_t sequence) {
        const uint32_t ids[2] = {point, sequence};
        return IS_View_GuideDataCommand(21, ids);
    }
    static int32_t State(uint32_t point, uint32_t sequence) {
        uint8_t block[1272];
        int32_t state = -1;
        EXPECT_EQ(IS_View_GetGuideDataState(block, &state, sequence, point), 0);
        return state;
    }
    GFX_Surface* sub_ = nullptr;
};

TEST_F(GuidePictures, TheNextPointsArePreparedSideBySide) {
    ASSERT_EQ(Prepare(101, 1), 0);
    ViewStatus status{};
    ASSERT_EQ(IS_View_GetStatus(3, &status), 0);
    EXPECT_TRUE(status.bits & IS_VIEW_ST_GUIDE_DATA);
    EXPECT_EQ(g_notified.load(), 1);
    ASSERT_EQ(Prepare(102, 2), 0);   // the second point does not take the first one's place
    EXPECT_EQ(State(101, 1), 2);
    EXPECT_EQ(State(102, 2), 2);
    EXPECT_EQ(State(101, 2), 0);     // ids are matched as a pair
    ASSERT_EQ(IS_View_GetStatus(3, &status), 0);
    EXPECT_TRUE(status.bits & IS_VIEW_ST_GUIDE_DATA);

    EXPECT_EQ(Release(101, 1), 0);
    EXPECT_EQ(State(101, 1), 0);
    EXPECT_EQ(State(102, 2), 2);
    EXPECT_EQ(Release(101, 1), -1);   // released already
    EXPECT_EQ(Release(102, 2), 0);
    EXPECT_EQ(IS_View_GuideDataCommand(18, nullptr), -1);
    EXPECT_EQ(IS_View_GuideDataCommand(19, nullptr), -1);
}

TEST_F(GuidePictures, SixteenAreKeptAndTheOldestGivesWayToTheSeventeenth) {
    for (uint32_t k = 0; k < 16; ++k) ASSERT_EQ(Prepare(200 + k, k), 0);
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(State(200 + k, k), 2) << k;
    ASSERT_EQ(Prepare(200, 0), 0);   // asked again: prepared afresh in its own slot, now the youngest
    ASSERT_EQ(Prepare(300, 99), 0);
    EXPECT_EQ(State(300, 99), 2);
    EXPECT_EQ(State(201, 1), 0);
    EXPECT_EQ(State(200, 0), 2);
    for (uint32_t k = 2; k < 16; ++k) EXPECT_EQ(State(200 + k, k), 2) << k;
    for (uint32_t k = 0; k < 16; ++k) Release(200 + k, k);
    Release(300, 99);
}

TEST_F(GuidePictures, GuideRoadsAreCheckedAndCleared) {
    // Roads behind, roads ahead, 15 + 5 road ids, the 3D flag.
    uint32_t list[23] = {2, 1, 11, 12};
    list[2 + 15] = 21;
    EXPECT_EQ(IS_View_SetGuideRoads(1, list, 1, 0), 0);
    EXPECT_EQ(IS_View_ClearGuideRoads(1), 0);
    list[0] = 16;   // more roads behind than a list holds
    EXPECT_EQ(IS_View_SetGuideRoads(1, list, 1, 0), -1);
    list[0] = 2, list[1] = 6;
    EXPECT_EQ(IS_View_SetGuideRoads(1, list, 6, 0), -1);
    EXPECT_EQ(IS_View_SetGuideRoads(1, nullptr, 0, 0), -1);
    EXPECT_EQ(IS_View_SetGuideRoads(4, list, 0, 0), -1);
    EXPECT_EQ(IS_View_ClearGuideRoads(0), -1);
}

}  // namespace

// The picture's distance bar follows the remaining distance of the block, not its point id.
TEST_F(GuidePictures, TheDistanceBarFollowsTheRemainingDistance) {
    auto draw = [&](int32_t remaining) {
        uint32_t block[9] = {};
        block[0] = 7;   // point id
        block[1] = 1;   // sequence value
        std::memcpy(&block[2], &remaining, 4);
        const uint32_t frames = IS_View_Test_GetFrames(3);
        ASSERT_EQ(IS_View_Redraw(3, 20, block, 1), 0);
        ASSERT_EQ(IS_View_Test_WaitFrames(3, frames, 5000), 0);
    };
    // The bar lies in columns 4..11 and grows upwards from the bottom.
    uint16_t bar = 0;
    auto rows = [&] {
        int n = 0;
        for (int y = 0; y < 120; ++y) {
            uint16_t px = 0;
            GFX_ReadPixel(sub_, 8, y, &px);
            n += px == bar;
        }
        return n;
    };
    draw(300);
    GFX_ReadPixel(sub_, 8, 120 - 9, &bar);
    const int full = rows();
    draw(30);
    const int near = rows();
    draw(-20);
    const int passed = rows();
    EXPECT_GT(full, 50);
    EXPECT_GT(full, near);
    EXPECT_GT(near, passed);
    EXPECT_EQ(passed, 0);
}
