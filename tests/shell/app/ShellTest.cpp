// Start mode, stop sequence, close, card removal, UI events across threads and
// the configuration fallbacks of the shell.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Cell/UIFW.h"
#include "platform/vkl/VKL.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"
#include "shell/SysUtil.h"
#include "tests/shell/app/ShellTestEnv.h"

namespace {

// Filled by CollectStopLines while it is installed as the debug sink, and cleared before each stop
// sequence so that one pass's steps don't run into the next one's.
std::vector<std::string> g_debugLines;

// Keeps the step name out of a stop line: the prefix is 14 characters and the last character, the
// line's end, is dropped too. "[SHELL] stop: DestroyWindow" plus its newline is 28 characters, so
// 28 - 15 = 13 are kept, "DestroyWindow". Debug lines without the prefix are ignored.
void CollectStopLines(const char* text) {
    std::string line = text;
    if (line.rfind("[SHELL] stop: ", 0) == 0) g_debugLines.push_back(line.substr(14, line.size() - 15));
}

int IgnoreKey(uint32_t, int32_t, int32_t) { return 0; }

}  // namespace

TEST(ShellStartMode, WholeCommandLineWithoutCase) {
    struct Row {
        const char16_t* line;
        int32_t mode;
    };
    // The match is on the whole string: case is ignored, but a trailing space, a leading slash or
    // a second word gives -1, as do an empty and a null line.
    const Row rows[] = {
        {u"Normal", 0}, {u"NORMAL", 0}, {u"nOrMaL", 0}, {u"Hot", 1},       {u"HOT", 1},
        {u"hOt", 1},    {u"Normal ", -1}, {u"Hot ", -1}, {u"/Normal", -1}, {u"/Hot", -1},
        {u"Cold", -1},  {u"Normal Hot", -1}, {u"", -1},  {nullptr, -1},
    };
    for (const Row& r : rows) {
        // The length stands in for the text in a failure message, with 0 for the null row, which
        // must not be made into a string.
        EXPECT_EQ(Shell_StartModeOf(r.line), r.mode)
            << (r.line ? std::u16string(r.line).size() : 0) << " characters";
    }
}

TEST(ShellStop, OrderAndServiceGate) {
    const std::vector<std::string> full = {
        "SF_SysDirector_ClearStarted", "NaviApp_BeforeStop", "NaviApp_StopHook1",
        "SF_SysDirector_Stop",         "NaviApp_StopUI",     "SF_SysDirector_Finalize",
        "NaviApp_Final",               "DestroyWindow"};
    // With the gate at 0 the three SF_SysDirector steps are absent and EDBS_Stop takes its place
    // between the hook and the interface's end.
    const std::vector<std::string> interfaceOnly = {"NaviApp_BeforeStop", "NaviApp_StopHook1",
                                                    "EDBS_Stop",          "NaviApp_StopUI",
                                                    "NaviApp_Final",      "DestroyWindow"};
    // Window and interface are made anew in each pass, because the stop sequence destroys the one
    // and takes down the allocator of the other.
    for (int gate : {0, 1}) {
        HWND window = ShellTestWindow();
        UIFW_Init();
        Shell_SetStopServicesFlag(gate);
        // Set to 1 in both passes so that the check below can tell a stop that clears the flag
        // (gate 1) from one that leaves it alone (gate 0).
        Shell_SetServicesStarted(1);
        g_debugLines.clear();
        VKL_Test_SetDebugSink(CollectStopLines);
        // The argument is handed back as the result; 7 is distinct from the 0 or 1 a status would
        // give.
        EXPECT_EQ(Shell_StopSequence(7), 7);
        VKL_Test_SetDebugSink(nullptr);
        EXPECT_EQ(g_debugLines, gate ? full : interfaceOnly) << "gate " << gate;
        EXPECT_EQ(Shell_GetServicesStarted(), gate ? 0 : 1) << "gate " << gate;
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(UIFW_GetAllocator(), nullptr);
    }
    // The flag outlives the test, so it is put back to 0 for those that follow.
    Shell_SetStopServicesFlag(0);
}

// A service posts its news until it is stopped, after the loop has ended: what is still
// queued for the window goes with the interface, not with its allocator left in use.
TEST(ShellStop, EventsPostedAfterTheLoopGoWithTheInterface) {
    ShellTestWindow();
    UIFW_Init();
    // Counted before the posts: the stop must add no further "bytes in use" line to the report,
    // although both events are still undispatched when it starts.
    const int before = ShellTestReportLines("bytes in use");
    ASSERT_TRUE(UIFW_PostUIEvent(0x30001, 0, 0, UIEVENT_KIND_INPUT, -1));
    ASSERT_TRUE(UIFW_PostUIEvent(0x30002, 0, 0, UIEVENT_KIND_INPUT, -1));
    Shell_SetStopServicesFlag(0);
    EXPECT_EQ(Shell_StopSequence(0), 0);
    EXPECT_EQ(ShellTestReportLines("bytes in use"), before);
}

namespace {

// The queue's failure, made after a marked message has been taken (GetMessageW is wrapped at
// link time for this binary).
constexpr UINT kMarker = WM_USER + 77;
// Armed by the test. The wrapper then sets g_markerTaken once the marker has been delivered, and
// clears both as it fails, so one arming gives one failure.
std::atomic<bool> g_failAfterMarker{false};
bool g_markerTaken = false;

}  // namespace

// The linker's wrap option sends calls of GetMessageW to the __wrap_ name and keeps the original
// under __real_. The rest of each name is the C++ mangled form, parameter types included, so a
// change to GetMessageW's signature needs both names changed or the link breaks.
extern "C" BOOL __real__Z11GetMessageWP3MSGP6HWND__jj(MSG* msg, HWND window, UINT low, UINT high);
extern "C" BOOL __wrap__Z11GetMessageWP3MSGP6HWND__jj(MSG* msg, HWND window, UINT low, UINT high) {
    if (g_failAfterMarker && g_markerTaken) {
        g_failAfterMarker = g_markerTaken = false;
        SetLastError(ERROR_INVALID_PARAMETER);
        // msg is left untouched here, so a loop that reuses its MSG still holds the marker and its
        // wParam of 42.
        return -1;
    }
    const BOOL got = __real__Z11GetMessageWP3MSGP6HWND__jj(msg, window, low, high);
    // The message is looked at only when one was delivered; a quit (0) or a real failure (-1) does
    // not count as the marker.
    if (g_failAfterMarker && got > 0 && msg->message == kMarker) g_markerTaken = true;
    return got;
}

// A failing queue ends the loop as WM_QUIT does, and the program ends with the wParam of the
// message last taken, not with 0; the report says why it stopped.
TEST(ShellLoop, AFailingQueueEndsTheLoopWithTheLastMessagesWParam) {
    HWND window = ShellTestWindow();
    const int before = ShellTestReportLines("the message loop failed");
    g_failAfterMarker = true;
    ASSERT_TRUE(PostMessageW(window, kMarker, 42, 0));
    EXPECT_EQ(Shell_MessageLoop(), 42);
    // The wrapper disarms itself when it fails, so this shows that the loop ended through the made
    // failure and not some other way.
    EXPECT_FALSE(g_failAfterMarker);
    EXPECT_EQ(ShellTestReportLines("the message loop failed"), before + 1);

    // The quit message's own wParam as before.
    PostQuitMessage(5);
    EXPECT_EQ(Shell_MessageLoop(), 5);
    DestroyWindow(window);
}

TEST(ShellClose, EndsTheLoopWithTheWindowAlive) {
    HWND window = ShellTestWindow();
    // Key handling is stubbed out for this test and the stub is taken away again at its end.
    VKL_Fenrik_UIFW_Stubs_Set(IgnoreKey, nullptr, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    MSG msg = {};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) DispatchMessageW(&msg);
    // The loop above stops on 0 and on -1 alike; 0 proves that it was WM_QUIT and not a failed
    // queue.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(msg.wParam, 0u);
    // The stop sequence still finds the window (and its queue) in place.
    EXPECT_TRUE(IsWindow(window));
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    DestroyWindow(window);
}

namespace {

// A removal notice with room for its device name.
struct Notice {
    // The name starts in the header and runs on into rest, which directly follows it.
    ShellDeviceNotice header;
    WCHAR rest[40];
};

Notice MakeNotice(DWORD type, const std::u16string& name) {
    Notice n = {};
    n.header.size = sizeof n;
    n.header.deviceType = type;
    // The limit of 40 includes the terminator, so a longer name is cut to 39 characters. As rest
    // alone has 40, the copy stays inside the notice.
    lstrcpynW(n.header.name, name.c_str(), 40);
    return n;
}

}  // namespace

TEST(ShellCardRemoval, OtherVolumesChangeNothing) {
    HWND window = ShellTestWindow();
    Shell_InitProgramVolume();
    Shell_SetCardRemovalMode(0);
    // Three near misses: a foreign name, a foreign name with another device type, and an empty
    // name, which must not pass for a match.
    for (Notice n : {MakeNotice(DBT_DEVTYP_PORT, u"OtherCard"), MakeNotice(2, u"OtherCard"),
                     MakeNotice(DBT_DEVTYP_PORT, u"")}) {
        // Mode 0 ends the process when the program's own volume goes, so merely returning here is
        // part of the check.
        EXPECT_EQ(Shell_WndProc(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                                reinterpret_cast<LPARAM>(&n)),
                  0);
    }
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(window);
}

namespace {

// The store name the shell took for its own volume, found by asking the same query.
std::u16string OwnVolumeName() {
    char path[260];
    if (VKL_Get_Module_Path(path, sizeof path) != 0) return u"";
    std::string p = path;
    // The search starts at 1 to pass over the leading slash. For "/card/navi/app" it finds index
    // 5, and the prefix becomes "/card/" with its closing slash.
    size_t second = p.find('/', 1);
    if (second == std::string::npos) return u"";
    std::u16string prefix(p.begin(), p.begin() + second + 1);
    HMODULE core = LoadLibraryW(u"coredll.dll");
    FARPROC proc = core ? GetProcAddress(core, "CeGetVolumeInfoW") : nullptr;
    CE_VOLUME_INFO info = {};
    info.cbSize = sizeof info;
    // An empty result stands for every failure on the way, and the caller skips its test on it.
    if (!proc || !reinterpret_cast<PFN_CeGetVolumeInfoW>(proc)(prefix.c_str(), 0, &info)) return u"";
    return std::u16string(info.szStoreName);
}

// Meant to run in a death test's child process. For the program's own volume WndProc does not come
// back; if it did, this would return and EXPECT_EXIT would fail.
void RemoveProgramCard(int32_t mode, const std::u16string& volume) {
    HWND window = ShellTestWindow();
    Shell_InitProgramVolume();
    Shell_SetCardRemovalMode(mode);
    Notice n = MakeNotice(DBT_DEVTYP_PORT, volume);
    Shell_WndProc(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&n));
}

}  // namespace

TEST(ShellCardRemoval, ProgramCardEndsOrReboots) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    ShellTestDirs();
    // The threadsafe style runs the test again from its top in a child process, so the directories
    // and the volume name are worked out there afresh.
    std::u16string volume = OwnVolumeName();
    if (volume.empty()) GTEST_SKIP() << "no volume name for the program's folder here";
    // Mode 0 ends at once, but only after the engine database is stopped.
    EXPECT_EXIT(RemoveProgramCard(0, volume), ::testing::ExitedWithCode(0),
                "stopping the engine database");
    EXPECT_EXIT(RemoveProgramCard(1, volume), ::testing::ExitedWithCode(WINCE_REBOOT_EXIT_CODE), "");
}

namespace {

struct Seen {
    uint32_t id, param1;
    std::thread::id thread;
};
// Has no lock: Record is expected on the dispatching thread alone, and the thread id kept with
// each entry lets the test verify that.
std::vector<Seen> g_seen;

void Record(const UIEvent& e) { g_seen.push_back({e.id, e.param1, std::this_thread::get_id()}); }

}  // namespace

TEST(ShellUIEvents, PostedFromOtherThreadsDispatchedInOrderOnTheUIThread) {
    HWND window = ShellTestWindow();
    UIFW_Init();
    UIFW_SetDispatcher(Record);
    g_seen.clear();
    const int kThreads = 4, kEach = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t] {
            // The id tells which thread posted and param1 is its running number, which is what the
            // order check below relies on.
            for (int i = 0; i < kEach; ++i) UIFW_PostUIEvent(0x38100 + t, i, 0, 2, -1);
            UIFW_fireModelEvent(258, 0, 256);
        });
    }
    // All posters are done before the first message is taken, so the queue has to hold the whole
    // lot: 4 * (200 + 1) = 804 events.
    for (std::thread& p : posters) p.join();
    // GetMessageW blocks on an empty queue, so with a lost event the deadline would not be looked
    // at without this tick every 50 ms.
    SetTimer(window, 9, 50, nullptr);   // wakes the loop for the deadline check
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const size_t total = kThreads * (kEach + 1);
    MSG msg;
    while (g_seen.size() < total && std::chrono::steady_clock::now() < deadline &&
           GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    ASSERT_EQ(g_seen.size(), total);
    // The next number expected from each poster. Order is required within one thread's events; how
    // the threads interleave is left open.
    std::vector<uint32_t> next(kThreads, 0);
    int models = 0;
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.thread, std::this_thread::get_id());
        // The model event fired with 258 (0x102) arrives as 0x30102. It lies below the posters'
        // ids, so it must be sorted out before the range checks, which in turn keep the index into
        // next within its four entries.
        if (s.id == 0x30102) {
            ++models;
            continue;
        }
        ASSERT_GE(s.id, 0x38100u);
        ASSERT_LT(s.id, 0x38100u + kThreads);
        EXPECT_EQ(s.param1, next[s.id - 0x38100]++) << "out of order";
    }
    EXPECT_EQ(models, kThreads);
    UIFW_SetDispatcher(nullptr);
    DestroyWindow(window);
}

TEST(ShellUIEvents, FailedPostFreesTheEvent) {
    HWND window = ShellTestWindow();
    UIFW_Init();
    DestroyWindow(window);   // word 0 now names no window
    // Read after the setup and the window's end, so that the failed post is all that happens
    // between the two readings.
    const size_t before = VKL_Allocator_BytesInUse("MODULE_ID_UI");
    EXPECT_EQ(UIFW_PostUIEvent(0x38006, 1, 0, 2, -1), 0);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_UI"), before);
}

TEST(ShellConfig, MissingOrMalformedDisplayConfigGivesDefaults) {
    ShellTestDirs();
    struct Row {
        const char* what;
        const char* content;   // null: no file
    };
    const Row rows[] = {
        {"missing", nullptr},
        {"not numbers", "width=wide\nheight=480\n"},
        {"garbage", "\x01\x02\x03 800x480\n"},
        {"height missing", "width=1024\n"},
    };
    for (const Row& r : rows) {
        // Removes what the previous row wrote; otherwise the row without a file would depend on
        // what ran before.
        std::remove((ShellTestDirs().home + "/FenrikConfig.dat").c_str());
        if (r.content) ShellTestWriteHome("FenrikConfig.dat", r.content);
        const int before = ShellTestReportLines("FenrikConfig.dat");
        EXPECT_EQ(SysUtil_InitScreenSize(), 0);
        // Both values fall back together: the last row has a readable width of 1024 but no height,
        // and still gives 800 by 480.
        EXPECT_EQ(SysUtil_GetScreenWidth(), 800) << r.what;
        EXPECT_EQ(SysUtil_GetScreenHeight(), 480) << r.what;
        EXPECT_EQ(ShellTestReportLines("FenrikConfig.dat"), before + 1) << r.what;
    }
    // A good file after the bad ones shows that the defaults don't stick and that the size can be
    // read again in the same process.
    ShellTestWriteHome("FenrikConfig.dat", "width=1024\nheight=600\n");
    SysUtil_InitScreenSize();
    EXPECT_EQ(SysUtil_GetScreenWidth(), 1024);
    EXPECT_EQ(SysUtil_GetScreenHeight(), 600);
}

TEST(ShellConfig, MalformedNaviIniKeepsTheDefaultNames) {
    // An unclosed section, a key without a value and a value without a key, then a proper section
    // whose number is a word.
    ShellTestWriteHome("navi.ini", "[COMMON\nNAVI_CLASS_NAME\n=Zorvane\n[COMMON]\nFUNC_REMOVE_CARD_RESTART=yes\n");
    const int before = ShellTestReportLines("navi.ini");
    EXPECT_EQ(VKL_Config_Get_Int("COMMON", "FUNC_REMOVE_CARD_RESTART", 0), 0);
    HWND window = ShellTestWindow();
    // The show and hide helpers look the window up by the default class name.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Zorvane";
    ASSERT_NE(RegisterClassW(&wc), 0);
    // Two windows are in play: messages go to the test window's procedure, while this one, found
    // by its class, is shown and hidden. It starts visible so that the first hide has an effect to
    // see.
    HWND named = CreateWindowExW(0, u"Zorvane", u"Zorvane", WS_VISIBLE, 0, 0, 800, 480, nullptr, nullptr,
                                 nullptr, nullptr);
    Shell_HideMainWindow();
    EXPECT_FALSE(IsWindowVisible(named));
    // Registering the same string again yields the same message number, so the test needs no
    // constant from the shell.
    Shell_WndProc(window, RegisterWindowMessageW(u"MOLTA_NAVI_WND_SHOW"), 0, 0);
    EXPECT_TRUE(IsWindowVisible(named));
    Shell_WndProc(window, RegisterWindowMessageW(u"MOLTA_NAVI_WND_HIDE"), 0, 0);
    EXPECT_FALSE(IsWindowVisible(named));
    EXPECT_GE(ShellTestReportLines("navi.ini"), before + 1);
    DestroyWindow(named);
    DestroyWindow(window);
    // Empties the file so that later tests don't read the malformed one.
    ShellTestWriteHome("navi.ini", "");
}
