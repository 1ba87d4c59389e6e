// The diagnosis interface over the map-matching engine and proxy; the engine's
// recording, counter, transformation and data log and the road data service's log
// are played by recorders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Proxy/Diag.h"
#include "platform/engines/MM.h"
#include "tests/service/view/ViewTestHome.h"

namespace {
std::vector<std::string> g_log;
int g_mmResult = 0;
uint32_t g_counter = 0;
}  // namespace

int RMP_StartRecord(uint32_t, uint32_t) { return g_log.push_back("record on"), g_mmResult; }
int RMP_StopRecord(uint32_t, uint32_t, uint32_t, uint32_t) { return g_log.push_back("record off"), g_mmResult; }
int RMP_StartDataLog(uint32_t a, uint32_t b) {
    return g_log.push_back("mm start " + std::to_string(a) + " " + std::to_string(b)), g_mmResult;
}
int RMP_SetDataLog(uint32_t on, uint32_t) { return g_log.push_back("mm log " + std::to_string(on)), g_mmResult; }
int32_t MM_GetTravelCounter(uint32_t* value) {
    *value = g_counter;
    return g_mmResult;
}
int32_t MM_TransformPoint(int32_t* pair, int32_t value) {
    g_log.push_back("transform " + std::to_string(value));
    pair[0] += 7, pair[1] -= 7;
    return g_mmResult;
}
int32_t RoadDataService_StartDataLog(uint32_t a, uint32_t b, uint32_t, uint32_t) {
    return g_log.push_back("road start " + std::to_string(a) + " " + std::to_string(b)), -1;
}
int32_t RoadDataService_DataLogOn(uint32_t, uint32_t, uint32_t, uint32_t) { return g_log.push_back("road on"), -1; }
int32_t RoadDataService_DataLogOff(uint32_t, uint32_t, uint32_t, uint32_t) { return g_log.push_back("road off"), -1; }

namespace {

class DiagTest : public ViewTestHome {
protected:
    void SetUp() override {
        ViewTestHome::SetUp();
        g_log.clear();
        g_mmResult = 0;
        ASSERT_EQ(MM_Initialize(1), 0);
        ASSERT_EQ(MM_Start(), 0);
    }
    void TearDown() override {
        MM_Stop();
        MM_Finalize();
        ViewTestHome::TearDown();
    }
};

TEST_F(DiagTest, MatchedPositionIsTheEnginesPositioningState) {
    uint32_t state = 0;
    MM_PositionRecord record{};
    uint8_t bytes[3] = {9, 9, 9};
    ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(460800000, 110592000, 90, 40, MM_QUALITY_3D), 5000), 0);
    ASSERT_EQ(PIF_DIAG_GetMatchedPosition(&state, &record, bytes), 0);
    EXPECT_EQ(state, 0x33u);
    EXPECT_EQ(record.x, 460800000);
    EXPECT_EQ(record.y, 110592000);
    EXPECT_EQ(record.speed, 40);
    EXPECT_EQ(bytes[0], MM_QUALITY_3D);
    EXPECT_EQ(PIF_DIAG_GetMatchedPosition(nullptr, &record, bytes), -1);
}

TEST_F(DiagTest, TravelCounterInHundreds) {
    uint32_t value = 0;
    g_counter = 12345;
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(&value), 0);
    EXPECT_EQ(value, 123u);
    g_mmResult = -1;   // a failed query still divides
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(&value), -1);
    EXPECT_EQ(value, 123u);
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(nullptr), -1);
}

TEST_F(DiagTest, TransformRewritesThePairInPlace) {
    // Degrees as the common services send them: 50.0, 12.0 -> units / 10.
    int32_t pair[2] = {50 * 921600, 12 * 921600};
    EXPECT_EQ(PIF_DIAG_TransformPoint(pair, 3), 0);
    EXPECT_EQ(pair[0], 50 * 921600 + 7);
    EXPECT_EQ(pair[1], 12 * 921600 - 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"transform 3"}));
    EXPECT_EQ(PIF_DIAG_TransformPoint(nullptr, 3), -1);
}

TEST_F(DiagTest, RecordingAndDataLogsSwitchTogether) {
    AssertCounter asserts;
    EXPECT_EQ(PIF_DIAG_StartRecord(), 0);
    EXPECT_EQ(PIF_DIAG_StopRecord(), 0);
    EXPECT_EQ(PIF_DIAG_StartDataLog(4, 5), 0);   // the road data service's refusal is not ours
    EXPECT_EQ(PIF_DIAG_DataLogOn(), 0);
    EXPECT_EQ(asserts.Count(), 0u);
    g_mmResult = -3;
    EXPECT_EQ(PIF_DIAG_DataLogOff(), -1);   // the road log is still switched off
    EXPECT_EQ(PIF_DIAG_StartRecord(), -1);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"record on", "record off", "mm start 4 5", "road start 4 5", "mm log 1",
                                               "road on", "mm log 0", "road off", "record on"}));
}

}  // namespace
