// Peak resident memory of the real program, headless, on the demo data: started as another
// program starts it, booted to the main map, a route home calculated and a simulated drive
// started from the start menu by navi-send, then driven on for a while (NAVI_BENCH_DRIVE_S
// seconds, 60 by default). The program's resident size is sampled all along; the figures are
// the peak at the main map, when the drive starts and over the drive, against the unit's 64 MB
// and the goal of 48 MB, with the mappings that were resident at the highest sample.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchRoot.h"
#include "Source/ServerMain.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr double kUnitMb = 64.0, kGoalMb = 48.0;

const std::string kRoot = BenchRoot(NAVI_ROOT_DIR);

// The vehicle starts in the first city; home is a few blocks east (as the guided-drive test).
constexpr const char* kStart = "[PLATFORM]\nINIT_LONGITUDE=1072469750\nINIT_LATITUDE=367811806\n";
constexpr int32_t kHomeX = 1072526511, kHomeY = 367827184;
// The long drive's home: across the city, some ten kilometres of streets away.
constexpr int32_t kFarHomeX = 1073169750, kFarHomeY = 368311806;

constexpr uint32_t kWarningOnce = 0x31000001, kStartMenuHome = 0x5E000004, kSimulate = 0x1A000004,
                   kNextTurnDistance = 0x06000016;

struct Control {
    uint32_t id = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

// Resident kB by mapping of a process: the file's name, or the kind of anonymous memory.
std::map<std::string, long> ResidentByMapping(pid_t pid) {
    return ResidentByMappingOf("/proc/" + std::to_string(pid) + "/smaps");
}

// The program in a folder of its own: the program folder's entries linked (the settings
// copied: the program writes beside them), its own card with a home and its own station.
class Lane {
public:
    explicit Lane(bool farHome = false) : farHome_(farHome) {
        std::string pattern = (fs::temp_directory_path() / "navi-running-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        home_ = dir_ + "/home";
        card_ = dir_ + "/card";
        station_ = dir_ + "/station";
        fs::create_directories(home_);
        fs::create_directories(card_);
        fs::create_directories(station_);
        for (const auto& e : fs::directory_iterator(kRoot)) {
            const std::string name = e.path().filename().string();
            if (name == "navi" || name == "navi-send" || name == "Capture") continue;
            const auto ext = e.path().extension();
            if (e.is_regular_file() && (ext == ".ini" || ext == ".dat"))
                fs::copy_file(e.path(), home_ + "/" + name);
            else
                fs::create_symlink(e.path(), home_ + "/" + name);
        }
        std::ofstream(home_ + "/navi.ini", std::ios::app) << "\n" << kStart;
        StoreHome();
    }
    ~Lane() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool Ready() const { return !dir_.empty(); }
    pid_t Pid() const { return pid_; }

    // NAVI_BENCH_WRAPPER ("heaptrack -o FILE", "valgrind --tool=massif ...") runs the program
    // under that tool, whose own figures then count.
    bool Start() {
        std::vector<std::string> words;
        if (const char* wrapper = std::getenv("NAVI_BENCH_WRAPPER")) {
            std::istringstream in(wrapper);
            for (std::string w; in >> w;) words.push_back(w);
        }
        words.push_back(kRoot + "/navi");
        const std::string exe = words[0];
        words.erase(words.begin());
        pid_ = Spawn(exe, words, dir_ + "/navi.log");
        return pid_ > 0 && WaitFor([&] { return Cell() >= 0; }, seconds(60));
    }
    int Close() {
        if (Send({"close"}) != 0) return -1;
        const auto deadline = Clock::now() + seconds(60);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) return -1;
            std::this_thread::sleep_for(milliseconds(50));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Cell() const {
        std::string out;
        if (Send({"cell"}, &out) != 0 || out.empty()) return -2;
        return std::atoi(out.c_str());
    }
    bool Find(uint32_t id, Control* control = nullptr) const {
        std::string out;
        if (Send({"controls"}, &out) != 0) return false;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string hex, type;
            Control c;
            if (!(fields >> hex >> type >> c.x >> c.y >> c.w >> c.h)) continue;
            c.id = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
            if (c.id != id) continue;
            if (control) *control = c;
            return true;
        }
        return false;
    }
    // The program drops a pen-down that follows the one before within 150 ms.
    bool Tap(uint32_t id) {
        Control c;
        if (!Find(id, &c)) return false;
        std::this_thread::sleep_until(lastTouch_ + milliseconds(200));
        const bool sent = Send({"tap", std::to_string(c.x + c.w / 2), std::to_string(c.y + c.h / 2)}) == 0;
        lastTouch_ = Clock::now();
        return sent;
    }
    bool WaitCell(int cell, milliseconds limit = seconds(30)) const {
        return WaitFor([&] { return Cell() == cell; }, limit);
    }
    bool WaitShown(uint32_t id, milliseconds limit = seconds(20)) const {
        return WaitFor([&] { return Find(id); }, limit);
    }
    // Taps the control until screen `cell` is on top, each tap given `each` to bring it, as
    // a driver taps again when nothing happened: a screen that came by itself takes no pen
    // in its first moments.
    bool TapUntilCell(uint32_t id, int cell, milliseconds each, milliseconds limit = seconds(30)) {
        return WaitFor([&] { return Cell() == cell || (Tap(id) && WaitCell(cell, each)); }, limit);
    }
    template <typename F>
    static bool WaitFor(F condition, milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return true;
    }

private:
    std::vector<std::string> Env() const {
        std::vector<std::string> env = {"NAVI_HOME=" + home_, "NAVI_CARD=" + card_, "NAVI_STATION=" + station_,
                                        "NAVI_HEADLESS=1"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "NAVI_", 5) != 0) env.push_back(*e);
        return env;
    }
    pid_t Spawn(const std::string& exe, const std::vector<std::string>& args, const std::string& log) const {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> env = Env();
        std::vector<char*> envp, argv = {const_cast<char*>(exe.c_str())};
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    int Send(const std::vector<std::string>& args, std::string* out = nullptr) const {
        const std::string log = dir_ + "/send.log";
        const pid_t pid = Spawn(kRoot + "/navi-send", args, log);
        if (pid <= 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        if (out) {
            std::ifstream in(log);
            *out = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Written as the program's own store writes it, before the program starts.
    void StoreHome() {
        setenv("NAVI_CARD", card_.c_str(), 1);
        setenv("NAVI_HOME", home_.c_str(), 1);
        VKL_Config_Reload();
        EDBS_Start();
        AddrBookEntry home;
        std::memset(&home, 0, sizeof home);
        home.x = home.x2 = farHome_ ? kFarHomeX : kHomeX;
        home.y = home.y2 = farHome_ ? kFarHomeY : kHomeY;
        std::strncpy(home.name, "Home", sizeof home.name - 1);
        EDBS_Home_Update(&home);
        EDBS_Stop();
        EDBS_Finalize();
    }

    bool farHome_ = false;
    std::string dir_, home_, card_, station_;
    pid_t pid_ = -1;
    Clock::time_point lastTouch_{};
};

// Samples the program's resident size every 100 ms; at each new highest sample it keeps the
// resident size by mapping.
class Sampler {
public:
    explicit Sampler(pid_t pid) : pid_(pid), thread_([this] { Run(); }) {}
    ~Sampler() {
        stop_ = true;
        thread_.join();
    }
    long HighestKb() {
        std::lock_guard<std::mutex> lock(m_);
        return highest_;
    }
    std::map<std::string, long> AtHighest() {
        std::lock_guard<std::mutex> lock(m_);
        return atHighest_;
    }
    // Resident kB every 10 s from `Mark()` on, with the seconds since then.
    void Mark() {
        std::lock_guard<std::mutex> lock(m_);
        marked_ = Clock::now();
        timeline_.clear();
        nextPoint_ = marked_;
    }
    std::vector<std::pair<double, long>> Timeline() {
        std::lock_guard<std::mutex> lock(m_);
        return timeline_;
    }

private:
    void Run() {
        while (!stop_) {
            const long rss = StatusKb(pid_, "VmRSS");
            if (rss > HighestKb() + 256) {
                auto byMapping = ResidentByMapping(pid_);
                std::lock_guard<std::mutex> lock(m_);
                highest_ = rss;
                atHighest_ = std::move(byMapping);
            }
            {
                std::lock_guard<std::mutex> lock(m_);
                if (marked_ != Clock::time_point{} && Clock::now() >= nextPoint_) {
                    timeline_.push_back({std::chrono::duration<double>(Clock::now() - marked_).count(), rss});
                    nextPoint_ += seconds(10);
                }
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
    }
    pid_t pid_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    long highest_ = 0;
    std::map<std::string, long> atHighest_;
    Clock::time_point marked_{}, nextPoint_{};
    std::vector<std::pair<double, long>> timeline_;
    std::thread thread_;
};

// Growth of the resident size in kB a minute over the second half of the timeline: the
// least-squares slope, so that the allocator's ups and downs average out.
double GrowthPerMinute(const std::vector<std::pair<double, long>>& timeline) {
    if (timeline.size() < 4) return 0;
    const double half = timeline.back().first / 2;
    double n = 0, st = 0, sr = 0, stt = 0, str = 0;
    for (const auto& [t, kb] : timeline) {
        if (t < half) continue;
        n += 1, st += t, sr += kb, stt += t * t, str += t * kb;
    }
    const double d = n * stt - st * st;
    return n < 2 || d == 0 ? 0 : (n * str - st * sr) / d * 60;
}

// Resident MB of the timeline's point nearest `at` seconds.
double ResidentAt(const std::vector<std::pair<double, long>>& timeline, double at) {
    double best = 1e18, kb = 0;
    for (const auto& [t, k] : timeline)
        if (std::abs(t - at) < best) best = std::abs(t - at), kb = k;
    return kb / 1024.0;
}

// NAVI_BENCH_LONG_DRIVE=1 is the long-drive mode: an hour's drive (NAVI_BENCH_DRIVE_S holds
// for another length) whose resident size at its start, middle and end and growth a minute
// over its second half are printed.
void BM_RunningProgramDrive(benchmark::State& state) {
    const char* drive = std::getenv("NAVI_BENCH_DRIVE_S");
    const char* longDrive = std::getenv("NAVI_BENCH_LONG_DRIVE");
    const bool isLong = longDrive && std::atoi(longDrive) > 0;
    const int driveSeconds = drive && std::atoi(drive) > 0 ? std::atoi(drive) : isLong ? 3600 : 60;
    std::vector<std::pair<double, long>> timeline;
    double booted = 0, started = 0, peak = 0, end = 0;
    std::map<std::string, long> where;
    for (auto _ : state) {
        Lane lane(isLong);
        if (!lane.Ready() || !lane.Start()) {
            state.SkipWithError("the program did not start: is it built with its data?");
            return;
        }
        Sampler sampler(lane.Pid());
        if (!lane.WaitCell(1, seconds(60)) || !lane.WaitShown(kWarningOnce) ||
            !lane.TapUntilCell(kWarningOnce, 2, seconds(1)) || !lane.WaitShown(kStartMenuHome)) {
            state.SkipWithError("no main map");
            return;
        }
        booted = StatusKb(lane.Pid(), "VmHWM") / 1024.0;
        if (!lane.TapUntilCell(kStartMenuHome, 53, seconds(5))) {
            state.SkipWithError("no route home calculated");
            return;
        }
        if (!lane.TapUntilCell(kSimulate, 2, seconds(5)) || !lane.WaitShown(kNextTurnDistance, seconds(10))) {
            state.SkipWithError("no simulated drive");
            return;
        }
        started = StatusKb(lane.Pid(), "VmHWM") / 1024.0;
        sampler.Mark();
        std::this_thread::sleep_for(seconds(driveSeconds));
        timeline = sampler.Timeline();
        // The kernel sums its resident counts per processor lazily: a later reading of the peak
        // can come out a little below an earlier one, or below a sample.
        peak = std::max({StatusKb(lane.Pid(), "VmHWM") / 1024.0, started, sampler.HighestKb() / 1024.0});
        end = StatusKb(lane.Pid(), "VmRSS") / 1024.0;
        where = sampler.AtHighest();
        if (lane.Close() != 0) {
            state.SkipWithError("the program did not close cleanly");
            return;
        }
    }
    state.counters["booted_MB"] = booted;
    state.counters["drive_start_MB"] = started;
    state.counters["peak_MB"] = peak;
    state.counters["goal_MB"] = kGoalMb;
    state.counters["unit_MB"] = kUnitMb;
    std::printf("\n%-40s %8s\n", "running program, headless", "MB");
    std::printf("%-40s %8.1f\n", "main map, peak so far", booted);
    std::printf("%-40s %8.1f\n", "simulated drive started, peak so far", started);
    std::printf("%-40s %8.1f\n", "after the drive, peak", peak);
    std::printf("%-40s %8.1f\n", "after the drive, resident", end);
    std::printf("%-40s %8.1f\n", "the unit's memory", kUnitMb);
    std::printf("%-40s %8.1f (%s)\n", "goal", kGoalMb, peak <= kGoalMb ? "met" : "missed");
    if (!timeline.empty()) {
        const double length = timeline.back().first;
        const double growth = GrowthPerMinute(timeline);
        state.counters["growth_kB_per_min"] = growth;
        std::printf("%-40s %8.1f\n", "resident at the drive's start", ResidentAt(timeline, 0));
        std::printf("%-40s %8.1f\n", "resident at the drive's middle", ResidentAt(timeline, length / 2));
        std::printf("%-40s %8.1f\n", "resident at the drive's end", ResidentAt(timeline, length));
        std::printf("%-40s %8.1f kB/min over %.0f min\n", "growth over the second half", growth, length / 120);
        if (isLong) {
            std::printf("resident by minute (MB):");
            for (size_t i = 0; i < timeline.size(); i += 6) std::printf(" %.1f", timeline[i].second / 1024.0);
            std::printf("\n");
        }
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [name, kb] : where) sorted.push_back({kb, name});
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("resident at the highest sample, by mapping (MB):\n");
    for (const auto& [kb, name] : sorted)
        if (kb >= 256) std::printf("  %8.1f %s\n", kb / 1024.0, name.c_str());
}
BENCHMARK(BM_RunningProgramDrive)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
