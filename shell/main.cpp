// Process entry: the command line is the program's arguments joined by blanks.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/wince/wince.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"

namespace {

constexpr int kStopGraceSeconds = 60;

// SIGTERM, SIGINT and SIGHUP end the program the way "navi-send close" does: they
// are blocked in every thread and taken by one thread of their own, which closes
// the main window, so the stop sequence runs and the database is closed cleanly.
void StopOnSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    // Before any other thread exists, so that all of them inherit the mask.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        for (;;) {
            int signal = 0;
            if (sigwait(&stops, &signal) != 0) continue;
            // A main thread that never comes back to its loop (a call that blocks) would
            // leave the signal unanswered for ever: after a clean stop's time, it ends anyway.
            static std::atomic<bool> ending{false};
            if (!ending.exchange(true)) {
                std::thread([signal] {
                    std::this_thread::sleep_for(std::chrono::seconds(kStopGraceSeconds));
                    std::fprintf(stderr, "[shell] stop signal %d not taken in %d s; the program ends without its stop\n",
                                 signal, kStopGraceSeconds);
                    _exit(128 + signal);
                }).detach();
            }
            // Early in the start there is no window yet: it is closed once it exists.
            HWND window;
            while (!(window = Shell_GetMainWindow())) Sleep(10);
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    // The engines, the sound and the map view's drawing helpers each run on threads of their
    // own; an allocator arena per thread would keep each one's freed memory apart from the
    // others'. Two arenas are shared by all of them (set before any thread starts).
    mallopt(M_ARENA_MAX, 2);
    // Blocks from 128 kB on are mapped apart and go back to the system when freed. Left to
    // itself the allocator raises that bar to the largest such block freed (a calculation's
    // marks of every link, a frame's links of a whole city), after which blocks of that size
    // come from the arenas and what they leave free stays resident between the others.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    StopOnSignals();
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    std::u16string wide(line.size() + 1, u'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    if (n <= 0) wide[0] = u'\0';
    return WinMain(reinterpret_cast<HINSTANCE>(GetCurrentProcess()), nullptr,
                   argc > 1 ? &wide[0] : nullptr, SW_SHOW);
}
