/*
 * Feeds NMEA text to the GPS driver by hand or through log playback, and checks the fixes and
 * states that it reports back. Each test runs in a fixture that resets the driver, registers two
 * callbacks and makes a temporary directory. The callbacks append to global vectors, and tests
 * wait on a condition variable until enough fixes have come in. Expected text is built by the
 * driver's own formatter, so most checks are round trips from a fix to sentences and back.
 * Playback tests start a log, wait for a first fix or the end, then compare counts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vkl/VKL.h"

namespace {

// Guards both vectors below. The callbacks are plain function pointers without a context argument,
// so what they collect has to live in globals.
std::mutex g_m;
std::condition_variable g_cv;
std::vector<VKL_GpsFix> g_fixes;
std::vector<int32_t> g_states;

void OnFix(const VKL_GpsFix* fix) {
    std::lock_guard<std::mutex> lock(g_m);
    g_fixes.push_back(*fix);
    g_cv.notify_all();
}
// Does not signal g_cv: WaitFixes watches fixes only, and nothing here can wait for a state.
void OnState(int32_t state) {
    std::lock_guard<std::mutex> lock(g_m);
    g_states.push_back(state);
}

class Gps : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/navi-gps-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        g_fixes.clear();
        g_states.clear();
        VKL_VDD_GPS_PutFix(nullptr);   // the device starts without a fix, whatever the test before left
        VKL_VDD_Set_Fix_Sink(OnFix);
        // Request 3 takes the function pointer itself as its input argument, with size 0; TearDown
        // passes null in the same place to take the callback off.
        ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 3, reinterpret_cast<const void*>(&OnState), 0, nullptr, 0), 0);
    }
    void TearDown() override {
        // Playback ends before the callbacks go and the directory with its log is deleted. The
        // result is ignored because stopping returns -1 when nothing plays.
        VKL_VDD_Stop_Playing_LogFile();
        VKL_VDD_Set_Fix_Sink(nullptr);
        VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 3, nullptr, 0, nullptr, 0);
        std::string cmd = "rm -rf " + dir_;
        (void)system(cmd.c_str());
    }
    // One call gives a $GPRMC and a $GPGGA line for the same moment, which together lead to a
    // single reported fix.
    static std::string Nmea(int32_t lon, int32_t lat, uint16_t heading, uint16_t speed, uint32_t quality,
                            uint8_t second = 5) {
        VKL_GpsFix fix{lon, lat, heading, speed, quality};
        VKL_Fenrik_Time utc{2026, 12, 16, 3, 8, 30, second};
        char text[300];
        EXPECT_EQ(VKL_VDD_Format_NMEA(&fix, &utc, text, sizeof text), 0);
        return text;
    }
    // Feeds one line at a time without its newline. Every line must be accepted, so a blank line
    // in the text would fail the test.
    static void Receive(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) EXPECT_EQ(VKL_VDD_Receive_NMEA(line.c_str()), 0) << line;
    }
    // Counts all fixes since the vector was last cleared, so callers pass a running total. A total
    // already reached returns at once; otherwise it gives false after 5 seconds.
    bool WaitFixes(size_t n) {
        std::unique_lock<std::mutex> lock(g_m);
        return g_cv.wait_for(lock, std::chrono::seconds(5), [&] { return g_fixes.size() >= n; });
    }
    std::string dir_;
};

TEST_F(Gps, ReceiverSentencesBecomeFixesInAllHemispheres) {
    // Coordinates are in 1/9216000 degree: 180 E is 180 * 9216000 = 1658880000, which still fits
    // an int32_t.
    struct { int32_t lon, lat; uint16_t heading, speed; uint32_t quality; } cases[] = {
        {1072541385, 367627776, 90, 50, 2},      // 116.378 E, 39.89 N
        {-1105920000, -331776000, 359, 0, 1},    // 120 W, 36 S, 2D
        {0, 0, 0, 200, 2},
        {1658880000, 829440000, 180, 1, 2},      // 180 E, 90 N
    };
    size_t n = 0;
    for (const auto& c : cases) {
        Receive(Nmea(c.lon, c.lat, c.heading, c.speed, c.quality));
        ASSERT_TRUE(WaitFixes(++n));
        const VKL_GpsFix& f = g_fixes.back();
        // With minutes written to five decimals, as in the sentences of the next test, one step is
        // 9216000 / 60 / 100000 = 1.536 units, so a tolerance of 2 leaves room for rounding.
        EXPECT_NEAR(f.longitude, c.lon, 2);
        EXPECT_NEAR(f.latitude, c.lat, 2);
        EXPECT_EQ(f.heading, c.heading);
        EXPECT_NEAR(f.speed, c.speed, 1);
        EXPECT_EQ(f.quality, c.quality);
    }
    uint8_t time[8] = {};
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 1, nullptr, 0, time, 8), 0);
    // The year is stored low byte first: 2026 is 0x07EA, so time[0] is 0xEA and time[1] is 0x07.
    EXPECT_EQ(time[0] | time[1] << 8, 2026);
    EXPECT_EQ(time[2], 12);
    EXPECT_EQ(time[3], 16);
    EXPECT_EQ(time[4], 8);
    EXPECT_EQ(time[5], 30);
    EXPECT_EQ(time[6], 5);
}

TEST_F(Gps, MalformedLinesAreDroppedWithoutAFix) {
    const std::string good = Nmea(1072541385, 367627776, 90, 50, 2);
    const std::string rmc = good.substr(good.find("$GPRMC"));
    std::string badSum = rmc;
    // Swaps the first checksum digit for one that surely differs: a '0' becomes '1', anything else
    // becomes '0'.
    badSum[badSum.find('*') + 1] = badSum[badSum.find('*') + 1] == '0' ? '1' : '0';
    const char* bad[] = {
        "", "garbage", "$GPRMC", "$GPRMC,083005.00,A,3953.4,N*00", badSum.c_str(),
        "$GPRMC,083005.00,A,9953.40000,N,11622.70000,E,1.0,90,161226,,,A*",   // no checksum digits
    };
    for (const char* line : bad) EXPECT_EQ(VKL_VDD_Receive_NMEA(line), -1) << line;
    // Latitude beyond 90 degrees, with a right checksum.
    const char body[] = "GPRMC,083005.00,A,9130.00000,N,11622.70000,E,1.0,90,161226,,,A";
    // The NMEA checksum is the XOR of the characters between '$' and '*'. With it right, only the
    // content, 91 degrees 30 minutes, is left as a reason to refuse the line.
    uint8_t sum = 0;
    for (const char* p = body; *p; ++p) sum ^= static_cast<uint8_t>(*p);
    char line[128];
    snprintf(line, sizeof line, "$%s*%02X", body, sum);
    EXPECT_EQ(VKL_VDD_Receive_NMEA(line), -1);
    std::lock_guard<std::mutex> lock(g_m);
    EXPECT_TRUE(g_fixes.empty());
}

TEST_F(Gps, DriverStateFollowsTheFixAndAnUnreadableLog) {
    Receive(Nmea(1072541385, 367627776, 90, 50, 2));
    ASSERT_TRUE(WaitFixes(1));
    Receive(Nmea(1072541385, 367627776, 90, 50, 2));   // no change, no report
    Receive(Nmea(1072541385, 367627776, 90, 50, 0));   // fix lost
    EXPECT_EQ(VKL_VDD_Start_Playing_LogFile((dir_ + "/none.txt").c_str(), 10, 1), -1);
    uint32_t state = 0;
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 4, nullptr, 0, &state, 4), 0);
    EXPECT_EQ(state, static_cast<uint32_t>(VKL_GPS_STATE_ERROR));
    std::lock_guard<std::mutex> lock(g_m);
    // Must stop the test here if it fails, since end() - 3 below is valid only with three entries.
    // Comparing just the tail leaves room for states reported earlier.
    ASSERT_GE(g_states.size(), 3u);
    const std::vector<int32_t> tail(g_states.end() - 3, g_states.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{VKL_GPS_STATE_FIX, VKL_GPS_STATE_NO_FIX, VKL_GPS_STATE_ERROR}));
    // The first fix and its loss make two; the repeated one adds none.
    EXPECT_EQ(g_fixes.size(), 2u);
}

TEST_F(Gps, DeviceLogKeepsTheReceiverLinesAndPlaysBack) {
    const std::string log = dir_ + "\\device.txt";   // device-style separator
    ASSERT_EQ(VKL_VDD_Start_Save_GPS_Log(log.c_str()), 0);
    // Longitude moves by 1000 units each time because an unchanged fix is not reported, and
    // WaitFixes(5) would then time out.
    for (int i = 0; i < 5; ++i) Receive(Nmea(1072541385 + i * 1000, 367627776, 90, 50, 2, static_cast<uint8_t>(i)));
    Receive("$GPGSV,1,1,00*79");   // well-formed, carries nothing we use: logged all the same
    ASSERT_TRUE(WaitFixes(5));
    // Saving is still on, so the lines must already have reached the file. Opening it with '/'
    // also shows that the backslash in the given path was taken as a separator.
    std::ifstream in(dir_ + "/device.txt");
    std::string line;
    int rmc = 0, gga = 0, other = 0;
    while (std::getline(in, line)) {
        if (line.rfind("$GPRMC", 0) == 0) ++rmc;
        else if (line.rfind("$GPGGA", 0) == 0) ++gga;
        else ++other;
    }
    EXPECT_EQ(rmc, 5);
    EXPECT_EQ(gga, 5);
    EXPECT_EQ(other, 1);

    // Nothing plays yet: stop, pause and continue refuse.
    EXPECT_EQ(VKL_VDD_Stop_Playing_LogFile(), -1);
    EXPECT_EQ(VKL_VDD_Pause_Playing_LogFile(), -1);
    EXPECT_EQ(VKL_VDD_Continue_Playing_LogFile(), -1);
    {
        std::lock_guard<std::mutex> lock(g_m);
        // Leaves only played fixes to count. The last live one was at +4000 and the log begins at
        // +0, so the first played fix is a change and gets reported too.
        g_fixes.clear();
    }
    ASSERT_EQ(VKL_VDD_Start_Playing_LogFile(log.c_str(), 1, 1), 0);
    ASSERT_EQ(VKL_Test_Wait_Playing_End(5000), 0);
    ASSERT_TRUE(WaitFixes(5));
    // Taken only after WaitFixes, which locks the same non-recursive mutex itself.
    std::lock_guard<std::mutex> lock(g_m);
    ASSERT_EQ(g_fixes.size(), 5u);   // played lines are not logged again
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(g_fixes[i].longitude, 1072541385 + i * 1000, 2);
}

TEST_F(Gps, PauseHoldsPlaybackUntilContinue) {
    const std::string log = dir_ + "/long.txt";
    {
        std::ofstream out(log);
        for (int i = 0; i < 50; ++i) out << Nmea(1072541385 + i * 100, 367627776, 90, 50, 2);
    }
    ASSERT_EQ(VKL_VDD_Start_Playing_LogFile(log.c_str(), 20, 1), 0);
    // Makes sure playback is under way, with most of the 50 positions still to come, before it is
    // paused.
    ASSERT_TRUE(WaitFixes(1));
    ASSERT_EQ(VKL_VDD_Pause_Playing_LogFile(), 0);
    EXPECT_EQ(VKL_VDD_Get_Playing_State(), 2);
    EXPECT_EQ(VKL_VDD_Pause_Playing_LogFile(), -1);
    EXPECT_EQ(VKL_Test_Wait_Playing_End(100), -1);   // paused: it does not end
    ASSERT_EQ(VKL_VDD_Continue_Playing_LogFile(), 0);
    // Shortens the interval from 20 to 1 in mid-play, so the rest of the log runs out well within
    // the wait below.
    ASSERT_EQ(VKL_VDD_Set_Playing_Interval(1), 0);
    EXPECT_EQ(VKL_VDD_Set_Playing_Interval(0), -1);
    ASSERT_EQ(VKL_Test_Wait_Playing_End(5000), 0);
    EXPECT_EQ(VKL_VDD_Get_Playing_State(), 0);
    std::lock_guard<std::mutex> lock(g_m);
    // Exactly 50: the pause neither loses a position nor plays one twice.
    EXPECT_EQ(g_fixes.size(), 50u);
}

TEST_F(Gps, StopEndsPlaybackAtOnce) {
    const std::string log = dir_ + "/long.txt";
    {
        std::ofstream out(log);
        for (int i = 0; i < 50; ++i) out << Nmea(1072541385 + i * 100, 367627776, 90, 50, 2);
    }
    // The long interval keeps most of the log unplayed when stop is called, so fewer than 50 fixes
    // shows that stop cut playback short instead of letting it run out.
    ASSERT_EQ(VKL_VDD_Start_Playing_LogFile(log.c_str(), 1000, 1), 0);
    ASSERT_TRUE(WaitFixes(1));
    ASSERT_EQ(VKL_VDD_Stop_Playing_LogFile(), 0);
    EXPECT_EQ(VKL_VDD_Get_Playing_State(), 0);
    std::lock_guard<std::mutex> lock(g_m);
    EXPECT_LT(g_fixes.size(), 50u);
}

}  // namespace
