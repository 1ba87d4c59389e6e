// A UI event posted from another thread and dispatched on the UI thread, through
// the main window's queue and the shell's window procedure, against a bare mutex
// and condition hand-off of the same payload. Goal: at most twice the hand-off.
#include <benchmark/benchmark.h>

#include "bench/BenchTimes.h"

#include <stdlib.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Cell/UIFW.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"

namespace {

// Both benchmarks end in CountEvent, so the work at the receiving end is the same and what differs
// is the way an event gets there. In each, a poster thread produces as many events as the timed
// loop has iterations, and the loop waits for one per iteration, so the join after it finds
// nothing left to post. BenchWindow sets up the window and the dispatcher once, and main forms the
// ratio before it destroys that window.
uint64_t g_dispatched = 0;
uint32_t g_lastParam = 0;

void CountEvent(const UIEvent& e) {
    ++g_dispatched;
    g_lastParam = e.param1;
}

// The static initialiser runs on the first call, and the calling thread then owns the window and
// its messages, so it must be the thread that later pumps them. Later calls return the same
// handle.
HWND BenchWindow() {
    static HWND window = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Shell_WndProcGuarded;
        wc.lpszClassName = u"UIEventBench";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(0, u"UIEventBench", u"bench", WS_VISIBLE, 0, 0, 800, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        Shell_SetMainWindow(w);
        UIFW_Init();
        UIFW_SetDispatcher(CountEvent);
        return w;
    }();
    return window;
}

void BM_UIEventThroughWindow(benchmark::State& state) {
    BenchWindow();
    const uint64_t total = state.max_iterations;
    g_dispatched = 0;
    std::thread poster([total] {
        for (uint64_t i = 0; i < total; ++i) {
            while (!UIFW_PostUIEvent(0x38100, static_cast<uint32_t>(i), 0, 2, -1)) std::this_thread::yield();
        }
    });
    MSG msg;
    for (auto _ : state) {
        // A message that does not reach CountEvent leaves the counter alone and the pump goes on:
        // with 41 dispatched, want is 42. GetMessageW returning 0 or less also ends the wait.
        uint64_t want = g_dispatched + 1;
        while (g_dispatched < want && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        benchmark::DoNotOptimize(g_lastParam);
    }
    poster.join();
}
BENCHMARK(BM_UIEventThroughWindow)->UseRealTime();

struct HandOff {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<UIEvent*> queue;
};

void BM_MutexConditionHandOff(benchmark::State& state) {
    BenchWindow();   // the same allocator for the payload
    HandOff h;
    const uint64_t total = state.max_iterations;
    std::thread poster([&h, total] {
        for (uint64_t i = 0; i < total; ++i) {
            UIEvent* e = new UIEvent(0x38100, static_cast<uint32_t>(i), 0, 2, -1);
            {
                std::lock_guard<std::mutex> g(h.lock);
                h.queue.push_back(e);
            }
            h.ready.notify_one();
        }
    });
    for (auto _ : state) {
        UIEvent* e;
        {
            std::unique_lock<std::mutex> g(h.lock);
            // The predicate covers an event queued before the wait began, whose notify went
            // unheard, and spurious wake-ups.
            h.ready.wait(g, [&h] { return !h.queue.empty(); });
            e = h.queue.front();
            h.queue.pop_front();
        }
        UIEvent copy(*e);
        delete e;
        CountEvent(copy);
        benchmark::DoNotOptimize(g_lastParam);
    }
    poster.join();
}
BENCHMARK(BM_MutexConditionHandOff)->UseRealTime();


}  // namespace

int main(int argc, char** argv) {
    char station[] = "/tmp/navi-bench-XXXXXX";
    // mkdtemp fills in the X's in place, so station holds the real folder name for setenv and for
    // the removal at the end.
    if (mkdtemp(station)) setenv("NAVI_STATION", station, 1);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double queue = reporter.Time("BM_UIEventThroughWindow");
    const double bare = reporter.Time("BM_MutexConditionHandOff");
    if (queue > 0 && bare > 0) {
        std::printf("UI event through the window queue: %.0f ns; bare hand-off (baseline): %.0f ns; "
                    "ratio %.2f (goal <= 2.00)\n",
                    queue, bare, queue / bare);
    }
    DestroyWindow(BenchWindow());
    std::error_code ignored;
    std::filesystem::remove_all(station, ignored);
    return 0;
}
