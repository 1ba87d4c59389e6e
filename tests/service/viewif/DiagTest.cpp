// The diagnosis interface over the map-matching proxy and the real map-matching engine; the
// road data service's log is played by recorders, which also note how far the engine's data
// log has got when they are called.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Proxy/Diag.h"
#include "platform/engines/MM.h"
#include "platform/engines/MM/MMMatch.h"
#include "tests/service/view/ViewTestHome.h"

namespace {
// These live at namespace scope because the recorders below are free functions and cannot reach
// the fixture. SetUp clears the log and sets the card path for each test.
std::vector<std::string> g_log;
std::string g_card;

// A file that does not exist gives an empty string, so callers can read a log before the engine
// has created it.
std::string ReadCardFile(const char* name) {
    std::ifstream in(g_card + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last line of the engine's data log as it stands.
std::string LastDataLogLine() {
    std::string text = ReadCardFile(MM_DATA_LOG_FILE);
    // The final newline has to go first, otherwise the search would find it and return an empty
    // line. For "D start 4 5\nD on\n" the result is "D on".
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}
}  // namespace

// The recorders stand outside the unnamed namespace so that calls from other translation units
// link to them. They note the call and then return -1, which lets the tests show that this refusal
// does not reach the caller of the interface.
int32_t RoadDataService_StartDataLog(uint32_t a, uint32_t b, uint32_t, uint32_t) {
    return g_log.push_back("road start " + std::to_string(a) + " " + std::to_string(b)), -1;
}
// Storing the engine's latest log line with the call records the order: if the engine was switched
// first, its "D on" is already in the file.
int32_t RoadDataService_DataLogOn(uint32_t, uint32_t, uint32_t, uint32_t) {
    return g_log.push_back("road on after " + LastDataLogLine()), -1;
}
int32_t RoadDataService_DataLogOff(uint32_t, uint32_t, uint32_t, uint32_t) {
    return g_log.push_back("road off after " + LastDataLogLine()), -1;
}

namespace {

// Map units are 9,216,000 to the degree, so this is 116 degrees east and 40 north. The products
// stay within int32_t; even 180 degrees gives 1,658,880,000.
constexpr int32_t kX = 116 * 9216000, kY = 40 * 9216000;

class DiagTest : public ViewTestHome {
protected:
    // The base class prepares the card directory, so it runs first, and the path is passed on
    // before the engine starts. TearDown goes the other way round.
    void SetUp() override {
        ViewTestHome::SetUp();
        g_log.clear();
        g_card = card_;
        ASSERT_EQ(MM_Initialize(1), 0);
        ASSERT_EQ(MM_Start(), 0);
    }
    void TearDown() override {
        MM_Stop();
        MM_Finalize();
        ViewTestHome::TearDown();
    }
    // Waits until the engine has dealt with the fed fix, so that a read straight after it sees the
    // result and does not race with the engine.
    static void Fix(int32_t x, int32_t y, uint16_t speed) {
        ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(x, y, 0, speed, MM_QUALITY_3D), 5000), 0);
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

TEST_F(DiagTest, MatchedPositionIsTheEnginesPositioningState) {
    uint32_t state = 0;
    MM_PositionRecord record{};
    uint8_t bytes[3] = {9, 9, 9};
    Fix(460800000, 110592000, 40);
    ASSERT_EQ(PIF_DIAG_GetMatchedPosition(&state, &record, bytes), 0);
    EXPECT_EQ(state, 0x33u);
    EXPECT_EQ(record.x, 460800000);
    EXPECT_EQ(record.y, 110592000);
    EXPECT_EQ(record.speed, 400);   // tenths of km/h
    EXPECT_EQ(bytes[0], MM_QUALITY_3D);
    EXPECT_EQ(PIF_DIAG_GetMatchedPosition(nullptr, &record, bytes), -1);
}

// The counter runs in hundredths of a metre, and the interface returns it divided by 100. The test
// needs a drive of exactly 12345 so that the cut to 123 is visible.
TEST_F(DiagTest, TravelCounterOfTheDriveInHundreds) {
    // The vehicle stands (the receiver wanders), then drives 123.45 m by the engine's measure.
    const int32_t x0 = kX + 5, y0 = kY + 5;
    // Searches for an offset whose length by the engine's own formula rounds to 12345. The inner
    // loop stops with dx below 40 only on a hit; dx equal to 40 means that this dy had none. The
    // assertion after the loop catches a search that ran out.
    int32_t dx = 0, dy = 10200;
    for (; dy < 10300; ++dy) {
        for (dx = 0; dx < 40; ++dx)
            if (std::llround(mm::Metres(x0, y0, x0 + dx, y0 + dy) * 100) == 12345) break;
        if (dx < 40) break;
    }
    ASSERT_LT(dy, 10300);
    uint32_t engine = 99, value = 99;
    // Both fixes have speed 0, so the small move between them is not counted, and the drive is
    // then measured from the second one.
    Fix(kX, kY, 0);
    Fix(x0, y0, 0);
    ASSERT_EQ(MM_GetTravelCounter(&engine), 0);
    EXPECT_EQ(engine, 0u);
    Fix(x0 + dx, y0 + dy, 30);
    ASSERT_EQ(MM_GetTravelCounter(&engine), 0);
    EXPECT_EQ(engine, 12345u);
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(&value), 0);
    EXPECT_EQ(value, 123u);

    // A failed query still divides the caller's word.
    MM_Stop();
    // The word is preset because the failing query does not supply a value; 12345 turning into 123
    // shows that the division still takes place.
    value = 12345;
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(&value), -1);
    EXPECT_EQ(value, 123u);
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(nullptr), -1);
    // A new start counts afresh.
    ASSERT_EQ(MM_Start(), 0);
    EXPECT_EQ(PIF_DIAG_GetTravelCounter(&value), 0);
    EXPECT_EQ(value, 0u);
}

// Coordinates go in as a tenth of the map units. Dividing by 10 drops up to 9 units, which is why
// the round trip is accepted within 9.
TEST_F(DiagTest, TransformRoundTripsDegreesAndRefusesPositionsOffTheGlobe) {
    // The common services' conversion: degrees x 9,216,000, rounded, / 10; back x 10.
    const double degrees[][2] = {{116.397128, 39.916527}, {-73.985656, 40.748433}, {180, -90}, {-180, 90}};
    for (const auto& d : degrees) {
        const int32_t units[2] = {static_cast<int32_t>(std::lround(d[0] * 9216000)),
                                  static_cast<int32_t>(std::lround(d[1] * 9216000))};
        int32_t pair[2] = {units[0] / 10, units[1] / 10};
        ASSERT_EQ(PIF_DIAG_TransformPoint(pair, 0), 0) << d[0] << "," << d[1];
        EXPECT_LE(std::abs(pair[0] * 10 - units[0]), 9);
        EXPECT_LE(std::abs(pair[1] * 10 - units[1]), 9);
    }
    // The limits in tenths are 180 x 921,600 = 165,888,000 and 90 x 921,600 = 82,944,000. These
    // values lie one beyond on each side, while the exact limits are accepted in the list above. A
    // refused pair must come back unchanged.
    const int32_t refused[][2] = {
        {165888001, 0}, {-165888001, 0}, {0, 82944001}, {0, -82944001}, {INT32_MAX, INT32_MIN}};
    for (const auto& r : refused) {
        int32_t pair[2] = {r[0], r[1]};
        EXPECT_EQ(PIF_DIAG_TransformPoint(pair, 0), -1) << r[0] << "," << r[1];
        EXPECT_EQ(pair[0], r[0]);
        EXPECT_EQ(pair[1], r[1]);
    }
    EXPECT_EQ(PIF_DIAG_TransformPoint(nullptr, 0), -1);
}

TEST_F(DiagTest, RecordingWritesTheFixesAndRefusesADoubleStart) {
    AssertCounter asserts;
    EXPECT_EQ(PIF_DIAG_StopRecord(), -1);   // nothing records
    EXPECT_EQ(PIF_DIAG_StartRecord(), 0);
    EXPECT_EQ(PIF_DIAG_StartRecord(), -1);
    Fix(kX, kY, 20);
    Fix(kX + 100, kY + 200, 25);
    EXPECT_EQ(PIF_DIAG_StopRecord(), 0);
    EXPECT_EQ(PIF_DIAG_StopRecord(), -1);
    // The refusals are the stop with nothing running, the second start and the second stop; each
    // is traced twice, which makes six.
    EXPECT_EQ(asserts.Count(), 6u);   // proxy and interface, for each of the three refusals
    Fix(kX, kY, 20);                  // after the stop: not recorded

    const std::vector<std::string> lines = Lines(ReadCardFile(MM_RECORD_FILE));
    std::vector<std::string> fixes;
    size_t positions = 0;
    // Lines are sorted by their first letter: F lines hold a fix as it was fed, and P lines are
    // only counted, one for each of the two recorded fixes.
    for (const std::string& l : lines) {
        if (l[0] == 'F') fixes.push_back(l);
        positions += l[0] == 'P';
    }
    // This must come before front() and back(), which are undefined on an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "R start 0 0");
    EXPECT_EQ(lines.back(), "R stop");
    EXPECT_EQ(fixes, (std::vector<std::string>{"F " + std::to_string(kX) + " " + std::to_string(kY) + " 0 20 2",
                                               "F " + std::to_string(kX + 100) + " " + std::to_string(kY + 200) +
                                                   " 0 25 2"}));
    EXPECT_EQ(positions, 2u);

    // A recording in progress ends with the engine.
    EXPECT_EQ(PIF_DIAG_StartRecord(), 0);
    MM_Stop();
    ASSERT_EQ(MM_Start(), 0);
    // A start is refused while a recording runs, so success here proves that stopping the engine
    // ended the earlier one.
    EXPECT_EQ(PIF_DIAG_StartRecord(), 0);
    EXPECT_EQ(PIF_DIAG_StopRecord(), 0);
}

// The return value is the engine's answer alone, yet the road data service is called in every
// case, also when the engine refuses. The recorded log shows both the calls and their order.
TEST_F(DiagTest, DataLogsSwitchTogetherTheEngineFirst) {
    EXPECT_EQ(PIF_DIAG_DataLogOff(), 0);   // never started: harmless
    EXPECT_EQ(PIF_DIAG_DataLogOn(), -1);   // on needs a start
    EXPECT_EQ(PIF_DIAG_StartDataLog(4, 5), 0);   // the road data service's refusal is not ours
    EXPECT_EQ(PIF_DIAG_DataLogOn(), 0);
    Fix(kX, kY, 20);
    EXPECT_EQ(PIF_DIAG_DataLogOff(), 0);
    MM_Stop();   // the engine's switch now fails; the road log is still switched off after it
    EXPECT_EQ(PIF_DIAG_DataLogOff(), -1);
    EXPECT_EQ(PIF_DIAG_StartDataLog(4, 5), -1);
    // The first two entries end in nothing because no data log exists yet. The off entry after the
    // engine stopped still reads "D off", since the stopped engine added no line, and the last
    // start is passed on although the engine refused it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"road off after ", "road on after ", "road start 4 5",
                                               "road on after D on", "road off after D off",
                                               "road off after D off", "road start 4 5"}));
    const std::string log = ReadCardFile(MM_DATA_LOG_FILE);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the log without depending on the figures in the M line.
    EXPECT_EQ(log.rfind("D start 4 5\nD on\nM ", 0), 0u) << log;
}

// ---- The engine's diagnosis reads, its command and the pass-throughs --------------------------

struct DiagRead {
    const char* name;
    int (*read)(int32_t* values);
    bool refusesNull;   // the interface refuses a null array before asking
};

// The quality goes to a global because the table holds plain function pointers, and a lambda that
// captures cannot be converted to one.
uint32_t g_quality = 0;
const DiagRead kReads[] = {
    {"last fix", [](int32_t* v) { return PIF_DIAG_GetLastFix(v, &g_quality, 0, 0); }, false},
    {"fix counts", [](int32_t* v) { return PIF_DIAG_GetFixCounts(v, 0, 0, 0); }, true},
    {"matched road", [](int32_t* v) { return PIF_DIAG_GetMatchedRoad(v, 0, 0, 0); }, true},
    {"heading", [](int32_t* v) { return PIF_DIAG_GetHeading(v, 0, 0, 0); }, true},
    {"simulator", [](int32_t* v) { return PIF_DIAG_GetSimulator(v, 0, 0, 0); }, false},
    {"real position", [](int32_t* v) { return PIF_DIAG_GetRealPosition(v, 0, 0, 0); }, false},
    {"kept position", [](int32_t* v) { return PIF_DIAG_GetKeptPosition(v, 0, 0, 0); }, false},
    {"logs", [](int32_t* v) { return PIF_DIAG_GetLogs(v, 0, 0, 0); }, false},
    {"clock", [](int32_t* v) { return PIF_DIAG_GetClock(v, 0, 0, 0); }, false},
    {"channels", PIF_DIAG_GetChannels, true},
    {"engine", PIF_DIAG_GetEngineState, true},
};

// A null array or a stopped engine: -1 with the trace, once from the interface when it refuses
// by itself, else from the proxy and the interface; nothing written.
TEST_F(DiagTest, ReadsRefuseANullArrayAndAStoppedEngineWithTheTrace) {
    // A new counter for each read keeps the counts apart, so a wrong number of traces is charged
    // to the right entry.
    for (const DiagRead& r : kReads) {
        AssertCounter asserts;
        EXPECT_EQ(r.read(nullptr), -1) << r.name;
        EXPECT_EQ(asserts.Count(), r.refusesNull ? 1u : 2u) << r.name;
    }
    AssertCounter asserts;
    int32_t values[4] = {7, 7, 7, 7};
    EXPECT_EQ(PIF_DIAG_GetLastFix(values, nullptr, 0, 0), -1);   // the quality is wanted
    EXPECT_EQ(asserts.Count(), 1u);
    // The array is valid from here on, so even the entries that refuse null by themselves pass the
    // request on, and each must now show two traces. The 7 in the first element proves that a
    // failed read writes nothing there.
    MM_Stop();
    for (const DiagRead& r : kReads) {
        AssertCounter stopped;
        EXPECT_EQ(r.read(values), -1) << r.name;
        EXPECT_EQ(stopped.Count(), 2u) << r.name;
        EXPECT_EQ(values[0], 7) << r.name;
    }
    EXPECT_EQ(PIF_DIAG_Command(MM_DIAG_CLEAR_COUNTS, 0, 0, 0), -1);
}

// Two fixes are fed, the first without quality. The first count includes both, while the last-fix
// read returns the second one.
TEST_F(DiagTest, ReadsFollowTheFixesAndTheCommandClearsTheCounts) {
    int32_t v[4] = {};
    ASSERT_EQ(PIF_DIAG_GetFixCounts(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(kX + 50, kY + 50, 10, 0, MM_QUALITY_NONE), 5000), 0);
    ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(kX, kY, 90, 36, MM_QUALITY_3D), 5000), 0);

    // The last fix as received; without roads here it stays off the road network.
    ASSERT_EQ(PIF_DIAG_GetLastFix(v, &g_quality, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{kX, kY, 90, 36}));
    EXPECT_EQ(g_quality, uint32_t{MM_QUALITY_3D});
    ASSERT_EQ(PIF_DIAG_GetFixCounts(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{2, 1, 0, 1}));
    ASSERT_EQ(PIF_DIAG_GetMatchedRoad(v, 0, 0, 0), 0);
    // No road was matched, which is reported as -1 in the first two values while the call itself
    // succeeds.
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{-1, -1, 0, 0}));
    ASSERT_EQ(PIF_DIAG_GetHeading(v, 0, 0, 0), 0);
    EXPECT_EQ(v[1], 90);
    // The third value is the smaller angle between the heading and the fix's direction. With a
    // heading of 350 the plain difference is 260, so the result is 360 - 260 = 100.
    EXPECT_EQ(v[2], std::min(std::abs(v[0] - 90), 360 - std::abs(v[0] - 90)));
    EXPECT_EQ(v[3], 0);
    ASSERT_EQ(PIF_DIAG_GetRealPosition(v, 0, 0, 0), 0);
    EXPECT_EQ(v[0], kX);
    EXPECT_EQ(v[1], kY);
    EXPECT_EQ(v[3], MM_QUALITY_3D);

    // The position kept on the card on command.
    ASSERT_EQ(PIF_DIAG_Command(MM_DIAG_KEEP_POSITION, 0, 0, 0), 0);
    ASSERT_EQ(PIF_DIAG_GetKeptPosition(v, 0, 0, 0), 0);
    EXPECT_EQ(v[0], kX);
    EXPECT_EQ(v[1], kY);
    EXPECT_EQ(v[3], 1);
    ASSERT_EQ(PIF_DIAG_Command(MM_DIAG_CLEAR_COUNTS, 0, 0, 0), 0);
    ASSERT_EQ(PIF_DIAG_GetFixCounts(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    AssertCounter asserts;
    EXPECT_EQ(PIF_DIAG_Command(3, 0, 0, 0), -1);   // no such command; no trace
    EXPECT_EQ(asserts.Count(), 0u);

    // Forgetting the fixes leaves no position.
    ASSERT_EQ(PIF_DIAG_GetEngineState(v), 0);
    EXPECT_EQ(v[3], 1);
    // The reset clears the fourth state value, and the real position is refused from then on,
    // although the engine is still running.
    EXPECT_EQ(PIF_DIAG_EngineReset(), 0);
    ASSERT_EQ(PIF_DIAG_GetEngineState(v), 0);
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(PIF_DIAG_GetRealPosition(v, 0, 0, 0), -1);
}

TEST_F(DiagTest, TheSimulatorsSpeedsLogsAndTripThroughTheInterface) {
    int32_t v[4] = {};
    // Only channel 2 is changed, so the other three must still read 30. The channels are numbered
    // 0 to 3, which is why 4 is refused below.
    ASSERT_EQ(MM_DS_SetSpeed(2, 77), 0);
    ASSERT_EQ(PIF_DIAG_GetChannels(v), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{30, 30, 77, 30}));
    int16_t speed = 0;
    EXPECT_EQ(PIF_DIAG_GetSpeedValue(2, &speed), 0);
    EXPECT_EQ(speed, 77);
    EXPECT_EQ(PIF_DIAG_GetSpeedValue(4, &speed), -1);   // the engine's answer, no channel 4
    ASSERT_EQ(PIF_DIAG_GetSimulator(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{MM_DS_IDLE, 0, 0, 30}));

    // Recording and trip counting are switched on separately and show up as the first and last
    // value of the logs read. After both are switched off the array must be all zeros again.
    ASSERT_EQ(PIF_DIAG_StartRecord(), 0);
    EXPECT_EQ(PIF_DIAG_SetTripCounting(1), 0);
    ASSERT_EQ(PIF_DIAG_GetLogs(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 0, 0, 1}));
    ASSERT_EQ(PIF_DIAG_StopRecord(), 0);
    EXPECT_EQ(PIF_DIAG_SetTripCounting(0), 0);
    ASSERT_EQ(PIF_DIAG_GetLogs(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(PIF_DIAG_GetTripValues(v), 0);
    EXPECT_EQ(PIF_DIAG_GetTripValues(nullptr), -1);
    MM_Test_SetParallelRoads(3, 1);
    EXPECT_EQ(PIF_DIAG_GetParallelRoads(v), 0);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 1);
    MM_Test_SetParallelRoads(1, 0);
    ASSERT_EQ(PIF_DIAG_GetClock(v, 0, 0, 0), 0);
    EXPECT_EQ(v[3], 0);   // not in simulation mode
}

}  // namespace
