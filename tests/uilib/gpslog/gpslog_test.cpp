/*
 * Runs the GPS log library and the driver's callbacks against a temporary folder, a hidden test
 * window and a fixed clock. A callback posts a message to the main window, the window procedure
 * passes it to the framework, and the dispatcher records the event in a global list, so a test has
 * to pump the queue before it looks. The log tests write an index file, load it and then step
 * through or play its entries. The last test ties the parts together: it records a drive, replays
 * the recording and compares the matched roads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Cell/UIFW.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_CallBack.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"
#include "tests/support/AsciiMap.h"

namespace {

// Filled by Capture while messages are dispatched and emptied by SetUp; a posted event is not in
// here until Pump has run.
std::vector<UIEventRecord> g_events;

void Capture(const UIEvent& event) { g_events.push_back({event.id, event.param1, event.param2}); }

// Stands in for the application's window procedure: framework messages go on to the framework, the
// rest gets the system's default handling.
LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UIFW_USER_MESSAGE) {
        UIFW_UserEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Gives each test a folder, a window and a started framework of its own. The clock is fixed, so
// the names of new log files can be predicted.
class GpsLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, as mkdtemp replaces the X characters in place.
        char dir[] = "/tmp/navi-gpslog-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        // Set before the log folder is asked for, so that it is found inside the temporary tree.
        // The last argument lets each test overwrite the values of the one before.
        setenv("NAVI_STATION", root_.c_str(), 1);
        setenv("NAVI_HOME", root_.c_str(), 1);
        setenv("NAVI_CARD", (root_ + "/card").c_str(), 1);
        std::filesystem::create_directories(root_ + "/card");
        char log[260];
        ASSERT_EQ(VKL_Get_Log_Dir(log, sizeof log), 0);
        logDir_ = log;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = u"GpsLogMain";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, u"GpsLogMain", u"gpslog", 0, 0, 0, 800, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // Events are posted to this window; without one, callbacks have nowhere to send them.
        Shell_SetMainWindow(window_);
        UIFW_Init();
        UIFW_SetDispatcher(Capture);
        g_events.clear();
        const VKL_Fenrik_Time t{2026, 12, 16, 3, 8, 30, 5};
        // This moment is spelled out in Name(), so the two have to change together.
        VKL_Test_SetLocalTime(&t);
    }
    void TearDown() override {
        // Playback is stopped first, while the callbacks, the window and the files it may use are
        // still there.
        VKL_VDD_Stop_Playing_LogFile();
        UILib_DestroySingletons();   // the next test's log is named in its own folder
        UILibCallBack_Unregister();
        UIFW_SetDispatcher(nullptr);
        Shell_SetMainWindow(nullptr);
        DestroyWindow(window_);
        // A window class can be unregistered only after its last window is destroyed.
        UnregisterClassW(u"GpsLogMain", nullptr);
        std::error_code ec;
        // The error code overload does not throw, so a leftover file cannot bring down the test
        // run.
        std::filesystem::remove_all(root_, ec);
    }
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Binary mode writes the line ends exactly as given, which matters for the index with mixed
    // endings.
    void WriteIndex(const std::string& text) { std::ofstream(logDir_ + "LogIndex.txt", std::ios::binary) << text; }
    // The file name for the fixed clock with a three-digit suffix: Name(2) ends in _002.txt.
    static std::string Name(int counter) {
        char name[64];
        snprintf(name, sizeof name, "Q907Log_2026.12.16_08h30m05s_%03d.txt", counter);
        return name;
    }

    std::string root_, logDir_;
    HWND window_ = nullptr;
};

TEST_F(GpsLogTest, CallbacksPostTheirEventsThroughTheWindowQueue) {
    ASSERT_EQ(UILibCallBack_Register(nullptr), 0);
    // State 2 is reported as 1 and state 4 as 2; other values, -1 included, are reported as 0.
    struct { int32_t state; uint32_t param; } gps[] = {{2, 1}, {4, 2}, {0, 0}, {1, 0}, {3, 0}, {5, 0}, {-1, 0}};
    for (const auto& c : gps) UILibCallBack_OnGpsState(c.state);
    VKL_Test_Device_Watch_Notify(2, 1);
    VKL_Test_Device_Watch_Notify(2, 0);
    VKL_Test_Device_Watch_Notify(2, 7);   // no event of its own
    Pump();
    // Seven GPS states and two device notices; the notice with 7 adds nothing. The queue keeps the
    // order of the calls, so the events can be checked by position.
    ASSERT_EQ(g_events.size(), 9u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(g_events[i].id, 0x38000u);
        EXPECT_EQ(g_events[i].param1, gps[i].param) << gps[i].state;
    }
    EXPECT_EQ(g_events[7].id, 0x38001u);
    EXPECT_EQ(g_events[8].id, 0x38002u);

    // The driver itself reports through the registered callback: a fix, then a log it cannot read.
    VKL_GpsFix fix{1072541385, 367627776, 90, 40, 2};
    char nmea[300];
    const VKL_Fenrik_Time utc{2026, 12, 16, 3, 8, 30, 5};
    ASSERT_EQ(VKL_VDD_Format_NMEA(&fix, &utc, nmea, sizeof nmea), 0);
    // strtok cuts the buffer in place, so the driver receives one sentence at a time without its
    // line end.
    for (char* line = strtok(nmea, "\r\n"); line; line = strtok(nullptr, "\r\n")) VKL_VDD_Receive_NMEA(line);
    VKL_VDD_Start_Playing_LogFile((logDir_ + "missing").c_str(), 10, 1);
    // Drops the nine events checked above. The two new ones are still waiting in the window queue
    // and are not lost by this.
    g_events.clear();
    Pump();
    // The fix yields a single event, whatever number of sentences carried it.
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].param1, 1u);
    EXPECT_EQ(g_events[1].param1, 2u);
}

TEST_F(GpsLogTest, NothingPostsOnceUnregisteredOrAfterTheInterfaceStopped) {
    ASSERT_EQ(UILibCallBack_Register(nullptr), 0);
    UILibCallBack_Unregister();
    VKL_Test_Device_Watch_Notify(2, 1);
    VKL_VDD_Start_Playing_LogFile((logDir_ + "missing").c_str(), 10, 1);
    Pump();
    EXPECT_TRUE(g_events.empty());
    // A callback that still runs late finds no window and no allocator: nothing is posted or leaked.
    Shell_SetMainWindow(nullptr);
    UIFW_Final();
    UILibCallBack_OnGpsState(2);
    UILibCallBack_OnDeviceWatch(2, 1);
    Pump();
    EXPECT_TRUE(g_events.empty());
    // TearDown expects a running framework, so it is started again here.
    UIFW_Init();
}

TEST_F(GpsLogTest, IntervalStaysWithin10And300) {
    GpsLog& log = GpsLog::Instance();
    EXPECT_EQ(log.PlayInterval, 100);
    // Ten steps lead from 100 to 200, so one step is 10.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(log.IncreaseInterval(), 0);
    EXPECT_EQ(log.PlayInterval, 200);
    for (int i = 0; i < 10; ++i) log.IncreaseInterval();
    EXPECT_EQ(log.PlayInterval, 300);
    log.IncreaseInterval();
    EXPECT_EQ(log.PlayInterval, 300);
    // From 300 the lower limit is reached after 29 steps; the other 11 must leave it at 10.
    for (int i = 0; i < 40; ++i) log.DecreaseInterval();
    EXPECT_EQ(log.PlayInterval, 10);
}

TEST_F(GpsLogTest, IndexListsFourLinesAtMostAndStepsWrap) {
    GpsLog& log = GpsLog::Instance();
    log.LoadLogIndex();   // no index: nothing changes
    EXPECT_EQ(log.LogCount, 0);
    // With no logs listed a step has nothing to wrap around, and the position has to stay at 0.
    log.NextLog();
    log.PrevLog();
    EXPECT_EQ(log.CurrentLog, 0);

    // Six lines for four slots. The second ends in a carriage return and newline, which must not
    // become part of the name, and the third is longer than a slot can hold.
    WriteIndex("a.txt\nb.txt\r\n" + std::string(200, 'x') + "\nc.txt\nd.txt\ne.txt\n");
    log.LoadLogIndex();
    EXPECT_EQ(log.LogFolder, logDir_.c_str());
    ASSERT_EQ(log.LogCount, 4);
    EXPECT_EQ(log.LogNames[0], "a.txt");
    EXPECT_EQ(log.LogNames[1], "b.txt");
    // The rest of the long line is skipped; otherwise it would turn up as a name of its own in the
    // next slot.
    EXPECT_EQ(log.LogNames[2].length(), 127u);   // an overlong line takes one slot
    EXPECT_EQ(log.LogNames[3], "c.txt");

    // The last name has no newline and still counts. The shorter list also has to replace the four
    // names loaded before.
    WriteIndex("a.txt\nb.txt\nc.txt");
    log.LoadLogIndex();
    ASSERT_EQ(log.LogCount, 3);
    EXPECT_EQ(log.LogNames[2], "c.txt");
    log.SetCurrentLog(2);
    // Wraps from the last of three entries to the first, and the step back returns to the last.
    log.NextLog();
    EXPECT_EQ(log.GetCurrentLog(), 0);
    log.PrevLog();
    EXPECT_EQ(log.GetCurrentLog(), 2);
    EXPECT_EQ(log.GetCurrentLogName(), "c.txt");

    WriteIndex("a.txt\nb.txt\n");
    log.LoadLogIndex();
    EXPECT_EQ(log.LogCount, 2);
}

TEST_F(GpsLogTest, DeviceLogTakesTheNextFreeSuffix) {
    // Two names are taken, so the search that starts at 000 must end at 002 without writing to the
    // existing files.
    std::ofstream(logDir_ + Name(0)) << "x";
    std::ofstream(logDir_ + Name(1)) << "x";
    ASSERT_EQ(GpsLog::Instance().StartDeviceLog(), 0);
    EXPECT_TRUE(std::filesystem::exists(logDir_ + Name(2)));
    // Later starts of the run keep that name.
    ASSERT_EQ(GpsLog::Instance().StartDeviceLog(), 0);
    EXPECT_FALSE(std::filesystem::exists(logDir_ + Name(3)));
}

TEST_F(GpsLogTest, DeviceLogGivesUpAfterElevenTakenNames) {
    // Suffixes 000 to 010 make eleven names. The search stops there and reports a failure,
    // although 011 would be free.
    for (int i = 0; i <= 10; ++i) std::ofstream(logDir_ + Name(i)) << "x";
    EXPECT_EQ(GpsLog::Instance().StartDeviceLog(), -1);
    EXPECT_FALSE(std::filesystem::exists(logDir_ + Name(11)));
}

TEST_F(GpsLogTest, PlayStateChangesOnlyWhenThePlatformAgrees) {
    GpsLog& log = GpsLog::Instance();
    EXPECT_EQ(log.PlayState, GpsLog::STOPPED);
    EXPECT_EQ(log.PausePlaying(), 0);   // nothing plays: refused
    EXPECT_EQ(log.PlayState, GpsLog::STOPPED);
    // The state is set by hand while the platform plays nothing. Its refusal to stop must
    // therefore leave PAUSED in place; a return of 0 means refused.
    log.PlayState = GpsLog::PAUSED;
    EXPECT_EQ(log.StopPlaying(), 0);
    EXPECT_EQ(log.PlayState, GpsLog::PAUSED);
    log.PlayState = GpsLog::STOPPED;

    // Names that would leave the log folder are not played.
    std::filesystem::create_directories(root_ + "/card/other");
    std::ofstream(root_ + "/card/other/x.txt") << "";
    std::ofstream(root_ + "/card/secret.txt") << "";
    // The names climb out with either kind of slash, name the parent folder itself or go down into
    // another folder.
    WriteIndex("../secret.txt\n..\nother/x.txt\n..\\secret.txt\n");
    log.LoadLogIndex();
    for (int i = 0; i < log.LogCount; ++i) {
        log.SetCurrentLog(i);
        EXPECT_EQ(log.StartPlaying(), 0) << log.LogNames[i].c_str();
        EXPECT_EQ(log.PlayState, GpsLog::STOPPED);
    }
    // A plain name is acceptable, but no such file exists: the start fails and the state has to
    // remain STOPPED.
    WriteIndex("missing.txt\n");
    log.LoadLogIndex();
    log.SetCurrentLog(0);
    EXPECT_EQ(log.StartPlaying(), 0);
    EXPECT_EQ(log.PlayState, GpsLog::STOPPED);
}

// A drive recorded through the device log and replayed from "LogIndex.txt" matches onto the
// same roads in the same order.
//
//   A---------B
//             |
//             |
//             C---------D
const std::vector<std::string> kDrawing = {
    "A---------B          ",
    "          |          ",
    "          |          ",
    "          C---------D",
};

// Guards g_links, which the match notice fills while the test may be waiting on another thread.
std::mutex g_m;
std::condition_variable g_cv;
std::vector<int32_t> g_links;

// Called by the engine for each match. The link is read before the lock is taken, so the engine is
// not entered with the lock held.
int32_t OnMatch(uint32_t) {
    int32_t values[4] = {};
    MM_GetMatchValue(values, 0, 0, 0);
    std::lock_guard<std::mutex> lock(g_m);
    g_links.push_back(values[0]);
    g_cv.notify_all();
    return 0;
}

// Counts matches since the list was last cleared. The condition is checked before waiting too, so
// matches that arrived earlier are not missed; after ten seconds it gives up and returns false.
bool WaitMatches(size_t n) {
    std::unique_lock<std::mutex> lock(g_m);
    return g_cv.wait_for(lock, std::chrono::seconds(10), [&] { return g_links.size() >= n; });
}

// Reduces a run of equal links to one entry: 5 5 7 7 5 becomes 5 7 5. The order and a later return
// to the same road are kept, while the number of fixes on each road drops out.
std::vector<int32_t> Roads(std::vector<int32_t> links) {
    std::vector<int32_t> roads;
    for (int32_t l : links)
        if (roads.empty() || roads.back() != l) roads.push_back(l);
    return roads;
}

TEST_F(GpsLogTest, RecordedDriveReplaysOntoTheSameRoads) {
    AsciiMap map;
    std::string error;
    ASSERT_TRUE(map.Parse(kDrawing, &error)) << error;
    // The map has to be on the disk before the engine is initialised.
    std::filesystem::create_directories(root_ + "/MapData");
    ASSERT_TRUE(map.Write(root_ + "/MapData/navi_map.db", &error)) << error;
    ASSERT_EQ(MM_Initialize(1), 0);
    ASSERT_EQ(MM_Start(), 0);
    MM_RegisterMatchNotice(OnMatch);

    // Started ahead of the first fix, so that the recording holds the whole drive.
    ASSERT_EQ(GpsLog::Instance().StartDeviceLog(), 0);
    const char legs[][2] = {{'A', 'B'}, {'B', 'C'}, {'C', 'D'}};
    // Compass degrees that agree with the drawing: east, south, east.
    const uint16_t headings[] = {90, 180, 90};
    VKL_Fenrik_Time utc{2026, 12, 16, 3, 8, 30, 0};
    size_t fixes = 0;
    for (int leg = 0; leg < 3; ++leg) {
        const MapDataPoint a = map.nodes.at(legs[leg][0]), b = map.nodes.at(legs[leg][1]);
        // Steps 1 to 8 of nine parts stay clear of both ends, so no fix lies on a node that two
        // roads share. Three legs give 24 fixes.
        for (int step = 1; step <= 8; ++step) {
            // Along the road with a few metres of noise to either side.
            const int32_t noise = (step % 2 ? 1 : -1) * 250;
            VKL_GpsFix fix{a.x + (b.x - a.x) * step / 9 + (leg == 1 ? noise : 0),
                           a.y + (b.y - a.y) * step / 9 + (leg == 1 ? 0 : noise), headings[leg], 40, 2};
            utc.second = static_cast<uint8_t>(fixes % 60);
            char nmea[300];
            ASSERT_EQ(VKL_VDD_Format_NMEA(&fix, &utc, nmea, sizeof nmea), 0);
            for (char* line = strtok(nmea, "\r\n"); line; line = strtok(nullptr, "\r\n"))
                ASSERT_EQ(VKL_VDD_Receive_NMEA(line), 0);
            // The next fix is sent only after this one has been matched, which keeps matches and
            // fixes in step.
            ASSERT_TRUE(WaitMatches(++fixes));
        }
    }
    std::vector<int32_t> live;
    {
        std::lock_guard<std::mutex> lock(g_m);
        live = g_links;
        // Emptied so that the wait during the replay counts from zero.
        g_links.clear();
    }
    const std::vector<int32_t> expected = {static_cast<int32_t>(map.links.at("AB")),
                                           static_cast<int32_t>(map.links.at("BC")),
                                           static_cast<int32_t>(map.links.at("CD"))};
    ASSERT_EQ(Roads(live), expected);
    int32_t liveX = 0, liveY = 0;
    ASSERT_EQ(MM_GetCurrentPosition(&liveX, &liveY), 0);

    // The replay must find its way from the start, without help from the position where the live
    // drive ended.
    MM_EngineReset();
    // The folder was empty when recording began, so the log took the first suffix.
    WriteIndex(Name(0) + "\n");
    GpsLog& log = GpsLog::Instance();
    log.LoadLogIndex();
    ASSERT_EQ(log.LogCount, 1);
    // Nine steps of 10 bring the interval from 100 down to its minimum, which keeps the replay
    // short.
    for (int i = 0; i < 9; ++i) log.DecreaseInterval();
    ASSERT_EQ(log.StartPlaying(), 1);
    EXPECT_EQ(log.PlayState, GpsLog::PLAYING);
    ASSERT_TRUE(WaitMatches(fixes));
    // The list is read after playback has ended, so that the last roads are in it.
    ASSERT_EQ(VKL_Test_Wait_Playing_End(10000), 0);
    {
        std::lock_guard<std::mutex> lock(g_m);
        EXPECT_EQ(Roads(g_links), expected);
    }
    int32_t x = 0, y = 0;
    ASSERT_EQ(MM_GetCurrentPosition(&x, &y), 0);
    EXPECT_NEAR(x, liveX, 200);   // NMEA keeps about two map units; the match may move a little
    EXPECT_NEAR(y, liveY, 200);
    // Unregistered before the engine is shut down, so no notice arrives from an engine that is
    // going away.
    MM_UnregisterMatchNotice();
    MM_Finalize();
}

}  // namespace
