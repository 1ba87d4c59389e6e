// The program started headless on the demo data until the main map's first frame is on
// the screen (each phase's time, and the peak resident size), against the engines' own
// start on the same data in the same run. Goals: the whole boot within 2 x the engines'
// start, and at most 64 MB resident. The first frame cannot come before 200 ms after the
// UI tick started: the warning passes on a tick and the main map waits a tick for its first
// update; tick_ms shows where that floor lies.
#include <benchmark/benchmark.h>

#include "bench/BenchMemory.h"
#include "bench/BenchRoot.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTimes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Proxy/SF_SysDirector.h"
#include "Source/ServerMain.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRoot = BenchRoot(NAVI_ROOT_DIR);

// The navigator as another program starts it: its own card and window station, headless.
class Navigator {
public:
    Navigator(const std::string& card, const std::string& station) : card_(card), station_(station) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> env = {"NAVI_HEADLESS=1", "NAVI_SOUND=null", "NAVI_CARD=" + card,
                                        "NAVI_STATION=" + station, "NAVI_HOME=" + kRoot,
                                        "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "NAVI_", 5) != 0 && std::strncmp(*e, "ASAN_", 5) != 0) env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string exe = kRoot + "/navi";
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        start_ = Clock::now();
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        err_ = fds[0];
    }
    ~Navigator() {
        if (pid_ > 0) {
            Send("close");
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            int status = 0;
            while (waitpid(pid_, &status, WNOHANG) == 0) {
                if (Clock::now() > deadline) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                Drain(std::chrono::milliseconds(50));
            }
        }
        if (err_ >= 0) close(err_);
    }
    bool Running() const { return pid_ > 0; }

    // Milliseconds from the start until a debug line holding `text`; -1 after the deadline.
    double WaitLine(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(60)) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            for (size_t k = seen_; k < lines_.size(); ++k)
                if (lines_[k].text.find(text) != std::string::npos) {
                    seen_ = k + 1;
                    return std::chrono::duration<double, std::milli>(lines_[k].at - start_).count();
                }
            if (!Drain(std::chrono::milliseconds(100)) && Exited()) return -1;
        }
        return -1;
    }
    // navi-send's answer.
    std::string Send(const std::string& args) {
        const std::string command = "NAVI_STATION=" + station_ + " " + kRoot + "/navi-send " + args + " 2>/dev/null";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    }
    // Peak resident size so far, in MB.
    double PeakMegabytes() const { return StatusKb(pid_, "VmHWM") / 1024.0; }

private:
    struct Line {
        Clock::time_point at;
        std::string text;
    };
    bool Exited() { return pid_ <= 0 || kill(pid_, 0) != 0; }
    bool Drain(std::chrono::milliseconds wait) {
        pollfd p = {err_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(err_, buffer, sizeof buffer);
        if (n <= 0) return false;
        const auto now = Clock::now();
        partial_.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = partial_.find('\n')) != std::string::npos) {
            lines_.push_back({now, partial_.substr(0, end)});
            partial_.erase(0, end + 1);
        }
        return true;
    }
    std::string card_, station_;
    pid_t pid_ = -1;
    int err_ = -1;
    Clock::time_point start_;
    std::vector<Line> lines_;
    size_t seen_ = 0;
    std::string partial_;
};

// The screen on top; -2 when the navigator does not answer.
int TopCell(Navigator& navi) {
    const std::string out = navi.Send("cell");
    return out.empty() ? -2 : std::atoi(out.c_str());
}

// A card on which the driver accepted the warning for good, so later starts run through. The
// warning comes by itself and takes no pen in its first moments: the button is pressed again,
// as a finger would, until the main map comes.
bool AcceptWarning(const std::string& card, const std::string& station) {
    Navigator navi(card, station);
    if (navi.WaitLine("boot start step done") < 0) return false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (TopCell(navi) != 1) {
        if (Clock::now() > deadline) return false;
        usleep(100000);
    }
    while (Clock::now() < deadline) {
        std::istringstream controls(navi.Send("controls"));
        for (std::string line; std::getline(controls, line);) {
            if (line.rfind("0x31000000 ", 0) != 0) continue;
            std::istringstream f(line);
            std::string id, type;
            int x = 0, y = 0, w = 0, h = 0;
            f >> id >> type >> x >> y >> w >> h;
            navi.Send("press " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2) + " 60");
            break;
        }
        // A second is well over the 150 ms a touch must leave to the one before.
        if (navi.WaitLine("main map first frame", std::chrono::seconds(1)) >= 0) return true;
    }
    return false;
}

void Boot(benchmark::State& state) {
    const TempFolder station("navi-boot-station"), card("navi-boot-card");
    if (!AcceptWarning(card.Path(), station.Path())) {
        state.SkipWithError("the navigator did not reach the main map: is it built with the demo map?");
        return;
    }
    // The UI tick starts before the engine database and the boot screen; the warning's
    // pass-through and the main map's wait for its first update each take a tick of it.
    const char* steps[] = {"UI tick started",   "boot phase 0 done",    "boot phase 1 done",
                           "boot phase 2 done", "boot phase 3 done",    "boot start step done",
                           "main map first frame"};
    const char* names[] = {"tick_ms",   "phase0_ms", "phase1_ms",     "phase2_ms",
                           "phase3_ms", "start_ms",  "first_frame_ms"};
    constexpr int kSteps = 7, kFirstFrame = kSteps - 1;
    double sums[kSteps] = {}, peak = 0;
    for (auto _ : state) {
        Navigator navi(card.Path(), station.Path());
        double at[kSteps];
        for (int k = 0; k < kSteps; ++k) at[k] = navi.WaitLine(steps[k]);
        state.SetIterationTime(at[kFirstFrame] / 1000.0);
        if (at[kFirstFrame] < 0) {
            state.SkipWithError("no first frame of the main map");
            break;
        }
        for (int k = 0; k < kSteps; ++k) sums[k] += at[k];
        peak = std::max(peak, navi.PeakMegabytes());
    }
    const double runs = static_cast<double>(state.iterations());
    for (int k = 0; k < kSteps; ++k) state.counters[names[k]] = sums[k] / runs;
    state.counters["peak_rss_MB"] = peak;
    std::printf("peak resident size at the first frame: %.1f MB (goal: at most 64)\n", peak);
    if (runs > 0)
        std::printf("first frame %.0f ms after the UI tick started (two timers of one tick each: at least 200)\n",
                    (sums[kFirstFrame] - sums[0]) / runs);
}

int NoModel(uint32_t) { return 0; }

// The engines' own start on the same data: the database, the four phases and the start step.
void EnginesStart(benchmark::State& state) {
    const TempFolder card("navi-boot-engines");
    setenv("NAVI_HOME", kRoot.c_str(), 1);
    setenv("NAVI_CARD", card.Path().c_str(), 1);
    setenv("NAVI_HEADLESS", "1", 1);
    setenv("NAVI_SOUND", "null", 1);
    VKL_Config_Reload();
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, NoModel);
    for (auto _ : state) {
        const auto start = Clock::now();
        EDBS_Prepare(1);
        EDBS_Start();
        for (int32_t phase = 0; phase < 4; ++phase) SF_SysDirector_Initialize(phase);
        const int started = SF_SysDirector_Start();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        SF_SysDirector_ClearStarted();
        SF_SysDirector_Stop();
        SF_SysDirector_Finalize();
        EDBS_Stop();
        EDBS_Finalize();
        if (started != 0) {
            state.SkipWithError("the engines did not start on the demo data");
            break;
        }
    }
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
}

BENCHMARK(Boot)
    ->Name("boot_to_main_map")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3));
BENCHMARK(EnginesStart)
    ->Name("baseline_engines_start")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3));

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double boot = reporter.Time("boot_to_main_map"), engines = reporter.Time("baseline_engines_start");
    if (boot > 0 && engines > 0) std::printf("boot/engines ratio: %.2f (goal: at most 2)\n", boot / engines);
    benchmark::Shutdown();
    return 0;
}
