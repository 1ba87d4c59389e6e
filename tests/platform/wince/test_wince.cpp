/*
 * Checks windows, messages, timers, events, processes and text conversion of the Windows CE layer,
 * within this process and between processes. Processes meet in a station folder named by
 * NAVI_STATION, which holds window records, sockets and the message table; it must be set before a
 * window is made or a helper started, as helpers inherit it. The WinCE fixture adds a window whose
 * procedure appends to g_seen, and tests post something, run the loop with LoopUntil and then
 * judge g_seen. The other side is played by the peer helper, navi-send, raw sockets or a forked
 * child.
 */
#include "platform/wince/wince.h"
#include "platform/wince/wince_internal.h"
#include "platform/vkl/VKL.h"
#include "tests/platform/vkl/WithinDeadline.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The messages in the order they were dispatched. Only the thread that runs the loop touches it,
// since sending threads merely post, so it needs no lock.
std::vector<MSG> g_seen;

// Records a message and still passes it on, so WM_CLOSE destroys the window as usual. Timer 99
// belongs to LoopUntil and is left out; otherwise it would turn up in the exact message lists that
// the tests compare.
LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != WM_TIMER || wp != 99) {
        g_seen.push_back(MSG{w, m, wp, lp, 0, {0, 0}});
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Each test gets its own window station folder.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name into this array, so it cannot be a pointer to a literal.
        char tmpl[] = "/tmp/wince-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        station_ = tmpl;
        setenv("NAVI_STATION", station_.c_str(), 1);
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed clean-up cannot break off the
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(station_, ec);
    }
    std::string station_;
};

// ... and one top-level window that records what it is sent.
class WinCE : public StationTest {
protected:
    void SetUp() override {
        // The folder has to exist first, because the window created below places its record and
        // socket in it.
        StationTest::SetUp();
        g_seen.clear();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = u"WinceTest";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, u"WinceTest", u"Test caption", WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 800, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // Some tests close or destroy the window themselves. The class is unregistered after the
        // window is gone, since a class in use cannot be removed.
        if (IsWindow(window_)) {
            DestroyWindow(window_);
        }
        UnregisterClassW(u"WinceTest", nullptr);
        StationTest::TearDown();
    }

    // Runs the message loop until `done` holds or the deadline passes.
    bool LoopUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        SetTimer(window_, 99, 20, nullptr);   // wakes the loop to look at the deadline
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        MSG msg;
        // The condition is looked at before the first wait, so one that already holds returns
        // without taking a message.
        while (!done() && Clock::now() < deadline) {
            // 0 means that the quit message came and a negative value is an error; both end the
            // loop.
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                break;
            }
            DispatchMessageW(&msg);
        }
        KillTimer(window_, 99);
        // Asks once more, so a condition met by the very last message counts even when the
        // deadline has passed.
        return done();
    }

    bool Seen(UINT message) const {
        for (const MSG& m : g_seen) {
            if (m.message == message) {
                return true;
            }
        }
        return false;
    }

    HWND window_ = nullptr;
};

// Runs a program; its exit code, and its first output line in *out.
int RunProgram(const std::string& commandLine, std::string* out = nullptr) {
    // popen runs the line through a shell, which is why callers can add redirections such as
    // 2>/dev/null. The program inherits the environment and with it the station folder.
    FILE* p = popen(commandLine.c_str(), "r");
    if (!p) {
        return -1;
    }
    char line[256] = "";
    if (!fgets(line, sizeof line, p)) {
        line[0] = 0;
    }
    if (out) {
        *out = line;
        while (!out->empty() && out->back() == '\n') {
            out->pop_back();
        }
    }
    int status = pclose(p);
    // A program killed by a signal gives -1 here, or a non-zero code when the shell reports it, so
    // it never looks like success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kPeer = WINCE_TEST_PEER;
const std::string kNaviSend = std::string(NAVI_TEST_ROOT) + "/navi-send";

TEST_F(WinCE, PostsFromSeveralThreadsArriveInOrderPerSender) {
    const int kThreads = 4, kEach = 200;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. wParam carries the sender
        // and lParam its running number, which is what the order check below relies on.
        senders.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                ASSERT_TRUE(PostMessageW(window_, WM_USER + 5, (WPARAM)t, (LPARAM)i));
            }
        });
    }
    // The loop runs while the senders are still posting. They are joined afterwards, before the
    // local vector of threads goes away.
    EXPECT_TRUE(LoopUntil([] { return g_seen.size() >= (size_t)kThreads * kEach; }));
    for (std::thread& s : senders) {
        s.join();
    }
    // Starts at -1 so that the first number expected from each sender is 0. Messages of different
    // senders may mix freely: 0 of sender 1, 0 of sender 2, 1 of sender 1 is fine, but 1 before 0
    // of the same sender is not.
    std::vector<LPARAM> last(kThreads, -1);
    for (const MSG& m : g_seen) {
        ASSERT_EQ(m.message, (UINT)(WM_USER + 5));
        ASSERT_EQ(m.lParam, last[m.wParam] + 1) << "sender " << m.wParam;
        last[m.wParam] = m.lParam;
    }
}

TEST_F(WinCE, TimerWakesTheLoopAtItsPeriod) {
    SetTimer(window_, 1, 50, nullptr);
    std::vector<Clock::time_point> ticks;
    Clock::time_point start = Clock::now();
    MSG msg;
    // Takes the messages itself, without LoopUntil, because each tick has to be timed on its
    // arrival. The 50 ms timer keeps waking GetMessageW, so the limit of 5 seconds is looked at.
    while (ticks.size() < 4 && Clock::now() - start < std::chrono::seconds(5)) {
        ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
        if (msg.message == WM_TIMER && msg.wParam == 1) {
            ticks.push_back(Clock::now());
        }
    }
    ASSERT_EQ(ticks.size(), 4u);
    auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    // A tick may come late on a busy machine, and the timer keeps its phase, so the
    // gap after a late tick is shorter; what never happens is a tick before its time.
    for (size_t i = 0; i < ticks.size(); ++i) {
        // Measured from the start and not from the tick before: the four ticks may not come before
        // 45, 95, 145 and 195 ms. The 5 ms of slack allow for start being read after the timer was
        // set and for rounding down to whole milliseconds.
        EXPECT_GE(ms(ticks[i] - start), static_cast<long long>(50 * (i + 1) - 5)) << "tick " << i;
    }
}

TEST_F(WinCE, LateTimerIsCoalescedIntoOneMessage) {
    SetTimer(window_, 1, 20, nullptr);
    // About seven periods of 20 ms pass without anyone reading the queue. The second peek follows
    // the first at once, before the next period is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));   // many periods missed
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "no backlog of timer messages";
}

TEST_F(WinCE, QuitEndsTheLoopWithItsCode) {
    // Quitting is asked for before the loop runs. GetMessageW then returns 0 and still fills in
    // the message, with the exit code in wParam.
    PostQuitMessage(7);
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // A null message pointer gives -1, which is why loops have to test for <= 0 and not just for
    // 0.
    EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
}

TEST_F(WinCE, InputPumpRunsBetweenSlicesOnTheWaitingThread) {
    // The pump is a plain function pointer and its lambda can capture nothing, so its state is
    // static and has to be reset before use.
    static int calls = 0;
    static HWND target = nullptr;
    calls = 0;
    target = window_;
    WinCE_SetInputPump([]() {
        // The click is posted on the third call and not on the first, so the test passes only if
        // the pump is called again and again while this thread waits. The position 0x00140010 is y
        // 20 in the high half and x 16 in the low half.
        if (++calls == 3) {
            PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010);
        }
        return 0;
    });
    EXPECT_TRUE(LoopUntil([this] { return Seen(WM_LBUTTONDOWN); }));
    // The pump must not stay installed, as it would go on posting to a window that is about to be
    // destroyed.
    WinCE_SetInputPump(nullptr);
    EXPECT_GE(calls, 3);
}

TEST_F(WinCE, FromOutsideOnlyRegisteredCloseAndInputGetThrough) {
    // Raw writes to the window's socket, as any local process could make them.
    DWORD pid = 0;
    GetWindowThreadProcessId(window_, &pid);
    // A window handle holds the owner's process id above its low 16 bits and the window's number
    // in them. The number picks the socket within that process.
    uint32_t id = (uint32_t)((uintptr_t)window_ & 0xFFFF);
    UINT show = RegisterWindowMessageW(u"MOLTA_NAVI_WND_SHOW");
    const UINT kUiEvent = WM_USER + 1;   // its lParam is a pointer of the poster
    // Sending succeeds even for messages that will be dropped: the choice is made on the receiving
    // side, so the sender learns nothing of it.
    ASSERT_TRUE(wince::StationSend(pid, id, wince::kPacketMessage, kUiEvent, 0, 0x1234, nullptr));
    ASSERT_TRUE(wince::StationSend(pid, id, wince::kPacketMessage, WM_DEVICECHANGE, 0x8004, 0x10,
                                   nullptr));
    ASSERT_TRUE(wince::StationSend(pid, id, wince::kPacketMessage, show, 0, 0, nullptr));
    ASSERT_TRUE(wince::StationSend(pid, id, wince::kPacketMessage, WM_KEYDOWN, 83, 0, nullptr));
    ASSERT_TRUE(wince::StationSend(pid, id, wince::kPacketMessage, WM_CLOSE, 0, 0, nullptr));
    // WM_CLOSE was sent last and the packets of one sender keep their order. Once it has been
    // seen, the four before it have been dealt with, so a message missing from g_seen was dropped
    // and is not just late.
    EXPECT_TRUE(LoopUntil([this] { return Seen(WM_CLOSE); }));
    EXPECT_FALSE(Seen(kUiEvent));
    EXPECT_FALSE(Seen(WM_DEVICECHANGE));
    EXPECT_TRUE(Seen(show));
    EXPECT_TRUE(Seen(WM_KEYDOWN));
    EXPECT_FALSE(IsWindow(window_)) << "WM_CLOSE went to the default processing";
    // A poster of this process is told that such a message cannot leave it.
    EXPECT_FALSE(PostMessageW((HWND)(uintptr_t)(((uint64_t)1 << 16) | 1), kUiEvent, 0, 0));
}

TEST_F(WinCE, ChildProcessFindsTheWindowAndStaleEntriesGo) {
    std::string out;
    EXPECT_EQ(RunProgram(kPeer + " find WinceTest", &out), 0);
    EXPECT_EQ(out, std::to_string(getpid()));
    EXPECT_EQ(RunProgram(kPeer + " find NoSuchClass"), 1);

    // A process that dies without cleaning up leaves nothing findable.
    EXPECT_NE(RunProgram(kPeer + " crash PeerClass"), 0);
    // The killed peer could not remove its record and socket. The look-up has to notice that their
    // owner is gone; the loop below then checks that the window entries left in the folder carry
    // this process's id.
    EXPECT_EQ(FindWindowW(u"PeerClass", nullptr), nullptr);
    for (auto& e : std::filesystem::directory_iterator(station_)) {
        std::string name = e.path().filename().string();
        // rfind with position 0 matches at the start alone, so this asks whether the name begins
        // with "w-".
        if (name.rfind("w-", 0) == 0) {
            EXPECT_EQ(name.rfind("w-" + std::to_string(getpid()) + "-", 0), 0u) << name;
        }
    }

    // Destroying the window takes it off the station at once, while this process is still alive.
    DestroyWindow(window_);
    EXPECT_EQ(RunProgram(kPeer + " find WinceTest"), 1);
}

TEST_F(WinCE, RegisteredMessageIdsAreEqualAcrossProcesses) {
    const char* names[] = {"MOLTA_NAVI_EXIT", "MOLTA_NAVI_WND_SHOW", "MOLTA_NAVI_WND_HIDE",
                           "MOLTA_NAVI_START"};
    std::vector<UINT> ids;
    for (const char* n : names) {
        std::string out;
        // The peer registers the name first and has ended before this process asks. Equal numbers
        // therefore have to come from the shared station and not from a counter in each process.
        ASSERT_EQ(RunProgram(kPeer + " register " + n, &out), 0);
        std::u16string wide(n, n + std::strlen(n));
        UINT here = RegisterWindowMessageW(wide.c_str());
        // 0xC000 to 0xFFFF is the range that Windows keeps for registered messages, away from
        // WM_USER and the system's own numbers.
        EXPECT_GE(here, 0xC000u);
        EXPECT_LE(here, 0xFFFFu);
        EXPECT_EQ(std::to_string(here), out) << n;
        // Compares with the names handled before, so two names cannot share an id.
        for (UINT other : ids) {
            EXPECT_NE(other, here);
        }
        ids.push_back(here);
    }
    EXPECT_EQ(RegisterWindowMessageW(u"molta_navi_exit"), ids[0]) << "names ignore case";
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(WinCE, NaviSendDrivesTheWindow) {
    // Static because the capture handler is a plain function pointer, so its lambda cannot capture
    // a local.
    static std::string captured;
    captured.clear();
    WinCE_SetCaptureHandler([](const char* name) {
        captured = name;
        return 0;
    });
    const std::string send = kNaviSend + " --class WinceTest ";
    // Each command is a process of its own that has ended before the next one starts, so the
    // expected order is fixed although four senders are involved.
    ASSERT_EQ(RunProgram(send + "tap 100 200"), 0);
    ASSERT_EQ(RunProgram(send + "key 83"), 0);
    ASSERT_EQ(RunProgram(send + "capture shot-1.png"), 0);
    ASSERT_EQ(RunProgram(send + "hide"), 0);
    EXPECT_TRUE(LoopUntil([this] {
        return Seen(WM_KEYUP) && !captured.empty() &&
               Seen(RegisterWindowMessageW(u"MOLTA_NAVI_WND_HIDE"));
    }));
    std::vector<UINT> order;
    for (const MSG& m : g_seen) {
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) {
            // Mouse positions are packed with y in the high and x in the low 16 bits: 200 << 16 |
            // 100 for "tap 100 200".
            EXPECT_EQ(m.lParam, (LPARAM)((200 << 16) | 100));
        }
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) {
            EXPECT_EQ(m.wParam, 83u);
        }
        order.push_back(m.message);
    }
    std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP,
                                  RegisterWindowMessageW(u"MOLTA_NAVI_WND_HIDE")};
    // The whole list is compared, so it also shows that nothing else reached the window. The
    // capture in particular goes to its handler and leaves no message here.
    EXPECT_EQ(order, expected);
    EXPECT_EQ(captured, "shot-1.png");
    WinCE_SetCaptureHandler(nullptr);
}

TEST_F(WinCE, NaviSendRefusesBadArgumentsAndMissingNavigator) {
    const std::string send = kNaviSend + " --class WinceTest ";
    // A fitting window exists during these calls, so the exit code 1 comes from the arguments: a
    // path in the file name, a wrong or bare extension, a missing or non-numeric coordinate, a key
    // out of range, an unknown command or none.
    for (const char* bad : {"capture ../x.png", "capture a/b.png", "capture shot.bmp",
                            "capture .png", "tap 1", "tap x 2", "key 0", "key 300", "jump",
                            ""}) {
        EXPECT_EQ(RunProgram(send + bad + " 2>/dev/null"), 1) << bad;
    }
    // 61 letters and ".png" make a name of 65 characters, which is refused for its length.
    EXPECT_EQ(RunProgram(send + "capture " + std::string(61, 'a') + ".png 2>/dev/null"), 1);
    // The command is good here and the refusal comes from the class, as no such window is on the
    // station.
    EXPECT_EQ(RunProgram(kNaviSend + " --class Elsewhere show 2>/dev/null"), 1);
    EXPECT_EQ(RunProgram(kNaviSend + " show 2>/dev/null"), 1) << "default class Zorvane is not running";
}

TEST_F(WinCE, ShowAndHideFromAnotherProcessRunOnTheOwner) {
    // navi-send posts the registered messages; ShowWindow on a foreign handle sends a
    // request that the owner carries out in its own loop.
    ShowWindow(window_, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(window_));
    // Hands in the show request directly, in the form another process would send it. The window
    // changes when the loop below takes the request up.
    wince::DeliverRemote((uint32_t)((uintptr_t)window_ & 0xFFFF), wince::kPacketShow, 0, SW_SHOW,
                         0, nullptr, GetTickCount());
    EXPECT_TRUE(LoopUntil([this] { return IsWindowVisible(window_) != 0; }));
}

TEST(WinCEToolhelp, ProcessListContainsThisTest) {
    HMODULE lib = LoadLibraryW(u"toolhelp.dll");
    ASSERT_NE(lib, nullptr);
    const char* exports[] = {"CreateToolhelp32Snapshot", "CloseToolhelp32Snapshot",
                             "Heap32ListFirst", "Heap32ListNext", "Heap32First", "Heap32Next",
                             "Toolhelp32ReadProcessMemory", "Process32First", "Process32Next",
                             "Thread32First", "Thread32Next", "Module32First", "Module32Next"};
    for (const char* e : exports) {
        EXPECT_NE(GetProcAddress(lib, e), nullptr) << e;
    }
    EXPECT_EQ(GetProcAddress(lib, "NoSuchExport"), nullptr);
    auto snapshot = (PFN_CreateToolhelp32Snapshot)GetProcAddress(lib, "CreateToolhelp32Snapshot");
    auto first = (PFN_Process32First)GetProcAddress(lib, "Process32First");
    auto next = (PFN_Process32Next)GetProcAddress(lib, "Process32Next");
    auto close = (PFN_CloseToolhelp32Snapshot)GetProcAddress(lib, "CloseToolhelp32Snapshot");
    HANDLE snap = snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry = {};
    // The caller has to state the size of the struct before the first call, as on Windows.
    entry.dwSize = sizeof entry;
    bool found = false;
    // Walks the snapshot until a call no longer returns 1. The test must find itself with its own
    // program name, its real parent and at least one thread.
    for (BOOL ok = first(snap, &entry); ok == 1; ok = next(snap, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            found = true;
            EXPECT_EQ(wince::ToUtf8(entry.szExeFile), "test_wince");
            EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(getppid()));
            EXPECT_GE(entry.cntThreads, 1u);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(close(snap));
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(WinCELibraries, UnknownLibrariesLoadNothing) {
    // Whole names count: a known library name with something added, as in the last entry, must not
    // load. The empty name and a null pointer give nothing either.
    for (const char16_t* name : {u"TT_HZRecog.dll", u"Tools\\ws3.dll", u"KORAL_TOOLHELP_500.DLL",
                                 u"", u"TOOLHELP.DLL.evil"}) {
        EXPECT_EQ(LoadLibraryW(name), nullptr);
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(WinCELibraries, VolumeInfoNamesTheStoreOfAFolder) {
    HMODULE core = LoadLibraryW(u"coredll.dll");
    ASSERT_NE(core, nullptr);
    auto query = (PFN_CeGetVolumeInfoW)GetProcAddress(core, "CeGetVolumeInfoW");
    ASSERT_NE(query, nullptr);
    CE_VOLUME_INFO info = {};
    // The size field tells the call which struct it gets. With 10 below, the same query on the
    // same folder has to fail.
    info.cbSize = sizeof info;
    ASSERT_TRUE(query(u"/tmp/", CeVolumeInfoLevelStandard, &info));
    EXPECT_GT(lstrlenW(info.szStoreName), 0);
    EXPECT_FALSE(query(u"/no/such/folder/", CeVolumeInfoLevelStandard, &info));
    info.cbSize = 10;
    EXPECT_FALSE(query(u"/tmp/", CeVolumeInfoLevelStandard, &info)) << "size field checked";
}

TEST(WinCEVersion, MajorVersionFiveAndSizeChecked) {
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(v.dwMajorVersion, 5u);
    // 100 is not the size of the struct, so the call must refuse it although the memory behind the
    // pointer is large enough.
    v.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&v));
}

TEST(WinCEModule, FileNameIsTheExecutableWithSlashes) {
    WCHAR path[260];
    DWORD n = GetModuleFileNameW(nullptr, path, 260);
    ASSERT_GT(n, 0u);
    std::string p = wince::ToUtf8(path);
    EXPECT_EQ(p, wince::ExecutablePath());
    EXPECT_EQ(p.substr(p.rfind('/') + 1), "test_wince");
    WCHAR small[5];
    // A path that does not fit is cut: four characters and a terminator go into the five places,
    // and the return value equals the buffer size, which tells the caller of the cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(lstrlenW(small), 4) << "cut and terminated";
}

TEST(WinCEProcess, LaunchWaitAndExitCode) {
    PROCESS_INFORMATION pi = {};
    // An array and not a literal, because CreateProcessW takes a writable command line. The inner
    // quotes keep "exit 5" together as one argument of the shell.
    WCHAR args[] = u"-c \"exit 5\"";
    ASSERT_TRUE(CreateProcessW(u"/bin/sh", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    // The exit code is read after this wait, since a running process has no final code yet.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_FALSE(CloseHandle(pi.hThread)) << "closed twice";
    // The last error tells the two refusals apart: a program that is not there, and further down a
    // file that exists but has no right to run.
    EXPECT_FALSE(CreateProcessW(u"Tools/NoSuchProgram.exe", nullptr, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A file that is there but may not be run is refused as well.
    char text[] = "/tmp/navi-not-a-program-XXXXXX";
    // mkstemp creates the file for reading and writing by its owner, without the execute bit that
    // a program needs.
    const int fd = mkstemp(text);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(CreateProcessW(wince::FromUtf8(text).c_str(), nullptr, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    unlink(text);
}

TEST(WinCEProcess, TerminateAnotherProcess) {
    PROCESS_INFORMATION pi = {};
    WCHAR args[] = u"30";
    ASSERT_TRUE(CreateProcessW(u"/bin/sleep", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    // Opens a second handle by process id. The process is ended through this one and its end is
    // seen through the handle from CreateProcessW, so both must stand for the same process.
    HANDLE h = OpenProcess(0, FALSE, pi.dwProcessId);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(TerminateProcess(h, 0));
    // Waiting here makes sure that the process has ended before it is opened again in the last
    // line.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    CloseHandle(h);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(OpenProcess(0, FALSE, pi.dwProcessId), nullptr) << "ended processes cannot be opened";
}

TEST(WinCEProcessDeathTest, CurrentProcessPseudoHandleEndsWithTheCode) {
    // EXPECT_EXIT runs the statement in a child process, so ending the current process does not
    // end the test program.
    EXPECT_EXIT(TerminateProcess(GetCurrentProcess(), 9), ::testing::ExitedWithCode(9), "");
}

TEST(WinCEProcessDeathTest, RebootRequestEndsWithTheRebootCode) {
    SetCleanRebootFlag();
    EXPECT_EXIT(KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr),
                ::testing::ExitedWithCode(WINCE_REBOOT_EXIT_CODE), "clean reboot requested");
    // An unknown control code returns FALSE and the process carries on, so this line can run in
    // the test program itself.
    EXPECT_FALSE(KernelIoControl(0x1234, nullptr, 0, nullptr, 0, nullptr));
}

using WinCEEvents = StationTest;

TEST_F(WinCEEvents, NamedEventExistsForOtherProcessesWhileOpen) {
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"VuvuDuvoz"), nullptr);
    EXPECT_EQ(RunProgram(kPeer + " event VuvuDuvoz"), 1);
    // A manual-reset event that starts unset. The peer exits with 0 when it can open an event of
    // that name and with 1 when it cannot.
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, u"VuvuDuvoz");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(RunProgram(kPeer + " event VuvuDuvoz"), 0);
    // Shows that the event is still unset, so the success two lines on can only come from the
    // peer's setevent.
    EXPECT_EQ(WaitForSingleObject(e, 20), WAIT_TIMEOUT);
    EXPECT_EQ(RunProgram(kPeer + " setevent VuvuDuvoz"), 0);
    EXPECT_EQ(WaitForSingleObject(e, 2000), WAIT_OBJECT_0) << "set by another process";
    // The peers closed their handles when they ended, so this is the last one and the name has to
    // vanish with it.
    CloseHandle(e);
    EXPECT_EQ(RunProgram(kPeer + " event VuvuDuvoz"), 1);
}

TEST_F(WinCEEvents, AutoResetEventReleasesOneWait) {
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The setter may run before or after the wait begins. Both orders pass, because an auto-reset
    // event stays set until one wait takes it.
    std::thread setter([e] { SetEvent(e); });
    EXPECT_EQ(WaitForSingleObject(e, 5000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(e, 10), WAIT_TIMEOUT) << "reset by the first wait";
    CloseHandle(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
}

TEST(WinCEText, GbkAndUtf8Conversions) {
    const char gbk[] = "\xD6\xD0\xCE\xC4" "A";   // "中文A"
    // A source length of -1 means up to and including the terminator: two double-byte characters,
    // the letter and the terminator make 4 units. A target size of 0 asks for the number without
    // writing.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, nullptr, 0), 4);
    WCHAR wide[8];
    ASSERT_EQ(MultiByteToWideChar(936, 0, gbk, -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"中文A");
    char back[8];
    // Going back takes 2 + 2 + 1 bytes and the terminator, 6 in all.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 8, nullptr, nullptr), 6);
    EXPECT_STREQ(back, gbk);
    // A target of two units is refused with 0 and an error code; the result is not a shortened
    // text with a count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, wide, 2), 0) << "too small";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xFF\xFF", 2, wide, 8), 0);
    // The source length is given as 3 here, so no terminator is converted or counted and the
    // result is 1.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE4\xB8\xAD", 3, wide, 8), 1);
    EXPECT_EQ(wide[0], u'中');
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 8), 0) << "unknown code page";
    WCHAR cut[4];
    // The limit of 4 includes the terminator, which leaves three characters.
    lstrcpynW(cut, u"Zorvane", 4);
    EXPECT_EQ(std::u16string(cut), u"Zor");
    EXPECT_EQ(lstrcmpiW(u"zorvane", u"ZORVANE"), 0);
}

TEST(WinCEMemory, FreeMemoryComesFromThePlatformReading) {
    // Pins the amount of free memory so that an exact value can be expected. ms is left unset on
    // purpose, as the call has to fill in its length field too.
    VKL_Test_SetFreeMemory(0x600000);
    MEMORYSTATUS ms;
    GlobalMemoryStatus(&ms);
    EXPECT_EQ(ms.dwLength, sizeof ms);
    EXPECT_EQ(ms.dwAvailPhys, 0x600000u);
    VKL_Test_SetFreeMemory(-1);
}

// ---- the station against slow, hostile and planted peers ----

// A raw connection to the window's socket, as any process of this user could make.
int ConnectRaw(const std::string& station, HWND window) {
    uint32_t pid = (uint32_t)((uintptr_t)window >> 16), id = (uint32_t)((uintptr_t)window & 0xFFFF);
    std::string path = station + "/w-" + std::to_string(pid) + "-" + std::to_string(id) + ".sock";
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd >= 0 && connect(fd, (sockaddr*)&addr, sizeof addr) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// One message packet as the station's senders write it.
bool SendRaw(int fd, UINT message, LPARAM lParam) {
    // Has to match the layout that the station reads: four 32-bit fields, two 64-bit ones and a
    // 72-byte name, 16 + 16 + 72 = 104 bytes without padding. The assertion below stops the build
    // if a change breaks that.
    struct {
        uint32_t magic, kind, message, reserved;
        uint64_t wParam;
        int64_t lParam;
        char name[72];
    } p = {};
    static_assert(sizeof p == 104, "station packet");
    p.magic = 0x4E575031;
    p.kind = wince::kPacketMessage;
    p.message = message;
    p.lParam = lParam;
    // MSG_NOSIGNAL turns writing to a closed connection into a false result; without it SIGPIPE
    // would end the test program.
    return send(fd, &p, sizeof p, MSG_NOSIGNAL) == (ssize_t)sizeof p;
}

// A sender that opens one connection per packet: its packets come in the order of its
// connections, even when a later connection's packet is there first. navi-send, another
// sender, marks the moment the later connection has surely been taken in.
TEST_F(WinCE, OneSendersPacketsKeepTheOrderOfItsConnections) {
    int down = ConnectRaw(station_, window_);
    ASSERT_GE(down, 0);
    ASSERT_TRUE(SendRaw(down, WM_MOUSEMOVE, 1));
    // Waits until the first connection has surely been taken in, so that it counts as the earlier
    // of the two.
    ASSERT_TRUE(LoopUntil([this] { return Seen(WM_MOUSEMOVE); }));
    int up = ConnectRaw(station_, window_);
    ASSERT_GE(up, 0);
    // The button-up goes out on the second connection while the first is still open and has not
    // yet sent its button-down. It has to be held back.
    ASSERT_TRUE(SendRaw(up, WM_LBUTTONUP, 3));
    close(up);
    ASSERT_EQ(RunProgram(kNaviSend + " --class WinceTest key 83"), 0);
    ASSERT_TRUE(LoopUntil([this] { return Seen(WM_KEYUP); }));
    // The button-down is sent last of all but on the older connection, so it must still be
    // delivered ahead of the button-up.
    ASSERT_TRUE(SendRaw(down, WM_LBUTTONDOWN, 2));
    close(down);
    EXPECT_TRUE(LoopUntil([this] { return Seen(WM_LBUTTONDOWN) && Seen(WM_LBUTTONUP); }));
    std::vector<UINT> order;
    for (const MSG& m : g_seen) {
        // The key messages come from navi-send, another sender, and say nothing about the order of
        // this one.
        if (m.message != WM_KEYDOWN && m.message != WM_KEYUP) {
            order.push_back(m.message);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));

    // A connection that never sends holds the sender's later ones only for its own time.
    g_seen.clear();
    // Opened first and never written to, so the key packet on the next connection has to wait
    // behind it. It must still arrive within the 3 seconds given below.
    int silent = ConnectRaw(station_, window_);
    int key = ConnectRaw(station_, window_);
    ASSERT_TRUE(SendRaw(key, WM_KEYDOWN, 0));
    close(key);
    EXPECT_TRUE(LoopUntil([this] { return Seen(WM_KEYDOWN); }, 3000));
    close(silent);
}

TEST_F(WinCE, SlowAndHoldingClientsDoNotKeepOthersWaiting) {
    static std::string captured;
    captured.clear();
    WinCE_SetCaptureHandler([](const char* name) {
        captured = name;
        return 0;
    });
    // One client trickles a byte every 100 ms, forty more hold connections open.
    std::atomic<bool> stop{false};
    int trickle = ConnectRaw(station_, window_);
    ASSERT_GE(trickle, 0);
    std::thread trickler([&] {
        char zero = 0;
        // A packet has 104 bytes, so at one byte in 100 ms it would take more than 10 seconds and
        // stays unfinished during the checks. The loop also ends when the other side drops the
        // connection.
        while (!stop && send(trickle, &zero, 1, MSG_NOSIGNAL) == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::vector<int> held;
    for (int i = 0; i < 40; ++i) {
        // A connection may fail and leave -1 in the list, which is why the clean-up looks at each
        // value.
        held.push_back(ConnectRaw(station_, window_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the trickle is under way

    // The clock starts before navi-send is launched, so the second covers starting it, sending and
    // running the handler.
    Clock::time_point asked = Clock::now();
    ASSERT_EQ(RunProgram(kNaviSend + " --class WinceTest capture held-1.png"), 0);
    EXPECT_TRUE(LoopUntil([] { return !captured.empty(); }, 1000)) << "capture not served within 1 s";
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    ASSERT_EQ(RunProgram(kNaviSend + " --class WinceTest close"), 0);
    EXPECT_TRUE(LoopUntil([this] { return Seen(WM_CLOSE); }, 1000)) << "close not served within 1 s";

    stop = true;
    // The thread is joined before its socket is closed; otherwise it could write to a number that
    // has since been given to another file.
    trickler.join();
    close(trickle);
    for (int fd : held) {
        if (fd >= 0) {
            close(fd);
        }
    }
    WinCE_SetCaptureHandler(nullptr);
}

// A record of the station counts only as a regular file of this user whose socket
// answers from the process it names.
TEST_F(WinCE, PlantedRecordsAreNotBelieved) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child does nothing but stay alive, as a real process for the forged records to name.
        // _exit keeps it from running the test program's clean-up.
        pause();
        _exit(0);
    }
    // A forged record: layout of the station's, naming a live process and its start time.
    std::vector<char> rec(288, 0);
    uint32_t head[5] = {0x4E575231, (uint32_t)child, 7, (uint32_t)child, 1};
    std::memcpy(rec.data(), head, sizeof head);
    // The start time may not be readable right after the fork and is 0 until then. The forged
    // record needs the true value, or it would be refused for that reason already.
    while (wince::ProcessStartTime((uint32_t)child) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    uint64_t start = wince::ProcessStartTime((uint32_t)child);
    std::memcpy(rec.data() + 24, &start, sizeof start);
    std::u16string cls = u"Forged";
    // The class name is written as UTF-16, two bytes a character, and the zeros already in the
    // record end it.
    std::memcpy(rec.data() + 32, cls.data(), cls.size() * 2);
    const std::string base = station_ + "/w-" + std::to_string(child) + "-";
    // This one is a regular file of the right user with a live process and its true start time.
    // What it lacks is a socket that answers from that process, so this is the check that has to
    // refuse it.
    std::ofstream(base + "7.rec", std::ios::binary).write(rec.data(), (std::streamsize)rec.size());
    // The same record under a link, and a FIFO named like a record, a message table
    // and a foreground mark.
    std::ofstream(station_ + "/elsewhere", std::ios::binary).write(rec.data(), (std::streamsize)rec.size());
    ASSERT_EQ(symlink((station_ + "/elsewhere").c_str(), (base + "8.rec").c_str()), 0);
    ASSERT_EQ(mkfifo((base + "9.rec").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((station_ + "/messages").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((station_ + "/foreground").c_str(), 0600), 0);

    // Opening one of the FIFOs for reading would block without a writer, hence the deadline. A
    // message can still be registered although its table is unusable.
    WithinDeadline("the station's look-ups", [] {
        EXPECT_EQ(FindWindowW(u"Forged", nullptr), nullptr);
        EXPECT_GE(RegisterWindowMessageW(u"PLANTED_TABLE_TEST"), 0xC000u);
        EXPECT_NE(GetForegroundWindow(), (HWND)1);
    });
    std::string out;
    // Asks again from a fresh process, which has no window of its own and depends on the folder
    // alone.
    EXPECT_EQ(RunProgram(kPeer + " find Forged"), 1);
    EXPECT_EQ(RunProgram(kPeer + " find WinceTest", &out), 0) << "the real window is still found";
    EXPECT_EQ(out, std::to_string(getpid()));
    // Ends the child and collects it, so that it neither outlives the test nor stays behind as a
    // zombie.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(WinCE, OneProcessHoldsTheInstanceLock) {
    EXPECT_EQ(WinCE_LockSingleInstance(), 1);
    EXPECT_EQ(WinCE_LockSingleInstance(), 1) << "taken again by its holder";
    std::string out;
    // The peer runs while this process holds the lock and prints the result it got, 0. A holder
    // gets 1, also when it asks again.
    ASSERT_EQ(RunProgram(kPeer + " lock -", &out), 0);
    EXPECT_EQ(out, "0");
}

}  // namespace

TEST_F(WinCE, WindowsAreFoundByTheirProcessAndByTheProgramItRuns) {
    // The process id and the class or caption given must all match. The two calls after it change
    // one of them each, and either change is enough to find nothing.
    EXPECT_EQ(FindProcessWindowW(GetCurrentProcessId(), u"WinceTest", nullptr), window_);
    EXPECT_EQ(FindProcessWindowW(GetCurrentProcessId(), nullptr, u"Other caption"), nullptr);
    EXPECT_EQ(FindProcessWindowW(1, u"WinceTest", nullptr), nullptr);
    WCHAR self[1024] = {};
    // The path of this program serves as the search key below, so the test does not depend on
    // where it was built.
    ASSERT_GT(GetProcessImageFileNameW(GetCurrentProcessId(), self, 1024), 0u);
    EXPECT_EQ(FindProgramWindowW(self, nullptr, u"Test caption"), window_);
    // A window of this process does not count for another program, however it is titled.
    EXPECT_EQ(FindProgramWindowW(u"/bin/sh", nullptr, u"Test caption"), nullptr);
    EXPECT_EQ(FindProgramWindowW(u"/no/such/program", nullptr, nullptr), nullptr);
    WCHAR tiny[4] = {};
    // A path that does not fit gives 0 and is not cut, unlike GetModuleFileNameW, so a shortened
    // path cannot be taken for a program.
    EXPECT_EQ(GetProcessImageFileNameW(GetCurrentProcessId(), tiny, 4), 0u);
}
