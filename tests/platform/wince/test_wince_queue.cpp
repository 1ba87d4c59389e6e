// The message queue under concurrency: posts racing with a destroy, wake-ups of a
// sleeping loop, order across what the loop has already collected, and the pid
// of a forked child.
#include "platform/wince/wince.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the WM_DESTROY messages QueueProc has handled, over the whole process. It is atomic
// because the tests also call DestroyWindow from a second thread.
std::atomic<int> g_destroyed{0};

LRESULT QueueProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DESTROY) {
        ++g_destroyed;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Gives each test its own station directory and a registered window class. Windows made through
// NewWindow are recorded in windows_, so TearDown can destroy whatever a test left alive.
class WinCEQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/wince-queue-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        station_ = tmpl;
        // Set before the test creates its first window, so that the window code reads this private
        // directory and not one from another run.
        setenv("NAVI_STATION", station_.c_str(), 1);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = QueueProc;
        wc.lpszClassName = u"WinceQueueTest";
        RegisterClassW(&wc);
    }
    void TearDown() override {
        for (HWND w : windows_) {
            // Several tests destroy their windows themselves, so only handles that are still live
            // are destroyed here.
            if (IsWindow(w)) {
                DestroyWindow(w);
            }
        }
        // The windows go first, because a class cannot be unregistered while windows of it exist.
        UnregisterClassW(u"WinceQueueTest", nullptr);
        // With an error_code, remove_all reports a failure instead of throwing, so a failed
        // cleanup cannot end the test with an exception.
        std::error_code ec;
        std::filesystem::remove_all(station_, ec);
    }
    HWND NewWindow() {
        HWND w = CreateWindowExW(0, u"WinceQueueTest", u"queue", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        windows_.push_back(w);
        return w;
    }
    // Everything that is in this thread's queue now.
    static std::vector<MSG> Drain() {
        std::vector<MSG> out;
        MSG m;
        // A null window and a 0, 0 range mean no filter. The loop ends at the first peek that
        // finds nothing, so it does not block on an empty queue.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            out.push_back(m);
        }
        return out;
    }

    std::string station_;
    std::vector<HWND> windows_;
};

TEST_F(WinCEQueue, PostsRacingWithADestroyAreRefusedOrPurged) {
    HWND keep = NewWindow();
    for (int round = 0; round < 20; ++round) {
        HWND doomed = NewWindow();
        ASSERT_NE(doomed, nullptr);
        std::atomic<bool> started{false};
        std::atomic<int> accepted{0};
        std::atomic<int> refusedAfterDestroy{0};
        std::atomic<bool> destroyed{false};
        std::thread poster([&] {
            for (int i = 0; i < 4000; ++i) {
                // Read before the post, not after it. A true value then proves that the destroy
                // had returned before this post began; read afterwards, it could blame a post that
                // was accepted in time.
                bool wasDestroyed = destroyed.load();
                BOOL ok = PostMessageW(doomed, WM_USER + 1, 0, (LPARAM)i);
                if (ok) {
                    ++accepted;
                    // Once the destroy has returned, nothing gets in any more.
                    EXPECT_FALSE(wasDestroyed) << "post accepted after the destroy returned";
                } else if (wasDestroyed) {
                    ++refusedAfterDestroy;
                }
                // Posts to the surviving window alternate with those to the doomed one, so the
                // purge has to pick out one window's messages from a mixed queue without dropping
                // the others.
                EXPECT_TRUE(PostMessageW(keep, WM_USER + 2, 0, (LPARAM)i));
                started = true;
            }
        });
        // Holds the destroy back until the poster has finished at least one pass, so that it lands
        // among the posts and not ahead of them.
        while (!started.load()) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(DestroyWindow(doomed));
        destroyed = true;
        poster.join();
        EXPECT_FALSE(IsWindow(doomed));
        // The poster may have finished before the destroy did, so this post checks the refusal in
        // every round, whatever the timing was.
        EXPECT_FALSE(PostMessageW(doomed, WM_USER + 1, 0, 0));
        int kept = 0;
        // Starting at -1 makes 0 the first value expected. Each kept message must be exactly one
        // higher than the last, so a lost, repeated or reordered post fails at once.
        LPARAM last = -1;
        for (const MSG& m : Drain()) {
            ASSERT_NE(m.hwnd, doomed) << "a message of the destroyed window was left behind";
            if (m.hwnd == keep) {
                ASSERT_EQ(m.lParam, last + 1);
                last = m.lParam;
                ++kept;
            }
        }
        EXPECT_EQ(kept, 4000);
    }
    // One WM_DESTROY for each of the 20 doomed windows. The keep window is still alive here and is
    // destroyed only in TearDown.
    EXPECT_EQ(g_destroyed.load(), 20);
}

TEST_F(WinCEQueue, DestroyOnAnotherThreadPurgesWhatTheLoopHasCollected) {
    HWND a = NewWindow();
    HWND b = NewWindow();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PostMessageW(a, WM_USER + 1, 0, i));
        ASSERT_TRUE(PostMessageW(b, WM_USER + 2, 0, i));
    }
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));   // collects the posts
    EXPECT_EQ(m.hwnd, a);
    // Joined at once, so the destroy is complete before the drain. What is tested is the purge of
    // messages already collected, not a race.
    std::thread([a] { EXPECT_TRUE(DestroyWindow(a)); }).join();
    std::vector<MSG> left = Drain();
    // Six messages were posted in turn to a and b. The three for a must be gone, leaving those for
    // b as 0, 1, 2.
    ASSERT_EQ(left.size(), 3u);
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i].hwnd, b);
        EXPECT_EQ(left[i].lParam, (LPARAM)i);
    }
}

TEST_F(WinCEQueue, OrderHoldsAcrossFilteredTakesAndLaterPosts) {
    HWND w = NewWindow();
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 1));
    ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 0, 2));
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 3));
    MSG m;
    // A filtered take leaves the older message of another kind in front.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.lParam, 2);
    ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 0, 4));
    // The newer post 4 must not move ahead of 1, which the filtered take passed over. The queue
    // now holds 1, 3, 4.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.lParam, 1);
    std::vector<LPARAM> order;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
        order.push_back(m.lParam);
    }
    EXPECT_EQ(order, (std::vector<LPARAM>{1, 3, 4}));
    // Posted messages still come before the quit.
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 5));
    // Requested between posts 5 and 6, yet 6 must still come out before it: the quit waits until
    // no posted message is left.
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 6));
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.lParam, 5);
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.lParam, 6);
    // GetMessageW returns 0 only for the quit, and wParam carries the exit code given to
    // PostQuitMessage.
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(WinCEQueue, SleepingLoopWakesForEachPostFromAnotherThread) {
    HWND w = NewWindow();
    const int kPosts = 50;
    std::atomic<int> taken{0};
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            // Mostly after the loop went to sleep, sometimes while it is still busy.
            if (i % 3 != 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            EXPECT_TRUE(PostMessageW(w, WM_USER + 1, 0, i));
            // For i = 0 and 1 the poster waits until the loop has stored i + 1 in taken, so the
            // next post finds an emptied queue. For i = 2 it neither sleeps nor waits, so that
            // post can arrive while the loop is still handling the one before.
            while (i % 3 != 2 && taken.load() <= i) {
                std::this_thread::yield();
            }
        }
    });
    MSG m;
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
        EXPECT_EQ(m.lParam, (LPARAM)i);
        taken = i + 1;
    }
    poster.join();
}

// The wait for a message: a post from another thread ends it at once; what was already in
// the queue when the loop last looked does not, it times out; a post made after the last
// look and before the wait is not missed.
TEST_F(WinCEQueue, MessageWaitEndsWithThePostNewSinceTheLastLook) {
    HWND w = NewWindow();
    Drain();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);

    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 1));
    // With no handles in the call, WAIT_OBJECT_0 stands for message input. The post was made
    // before the wait but after the last look, so it counts as new.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), (DWORD)WAIT_OBJECT_0);

    MSG m;
    // The filter matches nothing, but the peek still counts as a look at the queue. The WM_USER +
    // 1 message stays there and is no longer new, so the next wait times out.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));   // a look
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);

    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        // Empties the queue and sets the last look for this round. In the first round it also
        // removes the WM_USER + 1 message left from above.
        Drain();
        std::atomic<bool> started{false};
        std::thread poster([&] {
            started = true;
            // Even rounds post at once, possibly before the wait begins; odd rounds delay 2 ms so
            // that the post tends to arrive during the wait.
            if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_TRUE(PostMessageW(w, WM_USER + 3, 0, i));
        });
        while (!started) std::this_thread::yield();
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_ALLINPUT), (DWORD)WAIT_OBJECT_0);
        // Well below the 20 second timeout, so a wake-up that was missed and only noticed at the
        // end of the wait fails here.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
        poster.join();
        ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
        EXPECT_EQ(m.lParam, (LPARAM)i);
    }
    // A count of one with no handle array is an invalid call and must fail, not time out.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), (DWORD)WAIT_FAILED);
}

TEST_F(WinCEQueue, DispatchReachesTheProcedureUntilTheWindowGoes) {
    // Static because a member function of a local struct cannot reach the automatic variables of
    // the enclosing function.
    static std::atomic<int> calls{0};
    struct Counting {
        static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_USER + 3) {
                ++calls;
            }
            return DefWindowProcW(w, m, wp, lp);
        }
    };
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Counting::Proc;
    wc.lpszClassName = u"WinceQueueCounting";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND w = CreateWindowExW(0, u"WinceQueueCounting", u"c", 0, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Built by hand and not taken from the queue, so the same message can be dispatched again once
    // its window is gone.
    MSG m = {w, WM_USER + 3, 0, 0, 0, {0, 0}};
    DispatchMessageW(&m);
    DispatchMessageW(&m);
    EXPECT_EQ(calls.load(), 2);
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_EQ(DispatchMessageW(&m), 0);
    EXPECT_EQ(calls.load(), 2);
    // A new window of another class never inherits the old procedure.
    HWND other = NewWindow();
    MSG n = {other, WM_USER + 3, 0, 0, 0, {0, 0}};
    DispatchMessageW(&n);
    EXPECT_EQ(calls.load(), 2);
    UnregisterClassW(u"WinceQueueCounting", nullptr);
}

TEST_F(WinCEQueue, ForkedChildSeesItsOwnPid) {
    HWND parentWindow = NewWindow();
    DWORD pid = 0;
    ASSERT_NE(GetWindowThreadProcessId(parentWindow, &pid), 0u);
    ASSERT_EQ(pid, (DWORD)getpid());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 fine, else the number of the failed check.
        // A child window: nothing for the window station, which is the parent's.
        HWND own = CreateWindowExW(0, u"WinceQueueTest", u"child", 0, 0, 0, 1, 1, parentWindow,
                                   nullptr, nullptr, nullptr);
        if (!own) {
            // _exit ends the child without returning into the test framework, so TearDown does not
            // run there and the parent's station directory is left alone.
            _exit(1);
        }
        DWORD childPid = 0;
        GetWindowThreadProcessId(own, &childPid);
        // Fails if the pid was remembered from before the fork.
        if (childPid != (DWORD)getpid()) {
            _exit(2);
        }
        if (IsWindow(parentWindow)) {
            _exit(3);   // the parent's window is not one of the child's
        }
        if (!PostMessageW(own, WM_USER + 1, 0, 42)) {
            _exit(4);
        }
        MSG m;
        // The child's first message must be its own post, so nothing from the parent's queue may
        // show up ahead of it.
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) || m.hwnd != own || m.lParam != 42) {
            _exit(5);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a normal exit from death by a signal, for which the exit status would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(IsWindow(parentWindow));
    EXPECT_EQ(GetWindowThreadProcessId(parentWindow, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, (DWORD)getpid());
}

// A message taken late keeps the time it was posted; one sent is handled at once, and
// the time of the message being handled before it comes back after it.
TEST_F(WinCEQueue, AMessageKeepsTheTimeItWasPosted) {
    // Static so that the lambda can use it without a capture; only a lambda with no capture
    // converts to the plain function pointer lpfnWndProc needs.
    static DWORD s_seen = 0;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 2) {
            s_seen = GetMessageTime();
        }
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.lpszClassName = u"WinceTimeTest";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"WinceTimeTest", u"time", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    windows_.push_back(w);
    const DWORD before = GetTickCount();
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 0));
    const DWORD after = GetTickCount();
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
    while (std::chrono::steady_clock::now() < later) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));   // the busy program
    }
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, w, 0, 0, PM_REMOVE));
    const DWORD taken = GetMessageTime();
    // The differences are unsigned, so they hold across a tick counter wrap, and a time earlier
    // than before becomes a huge value and fails. With before = 1000 and after = 1001, a posting
    // time of 1001 gives 1 <= 1, while the time of the take, about 1120, gives 120 and fails.
    EXPECT_LE(taken - before, after - before);
    EXPECT_EQ(m.time, taken);
    SendMessageW(w, WM_USER + 2, 0, 0);
    // SendMessageW returns only after the procedure has run, so s_seen is already set. It must
    // show the time of the send, at least 120 ms after the post.
    EXPECT_GE(s_seen - after, 120u);
    EXPECT_EQ(GetMessageTime(), taken);
    DestroyWindow(w);
    UnregisterClassW(u"WinceTimeTest", nullptr);
}

}  // namespace
