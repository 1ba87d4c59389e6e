// Peak resident memory of the program with every engine started as the service layer starts
// them (the director's phases and start step), a route planned and guided and the simulator
// driven 10 km along it on the demo data, against the idle program: each in a process of its
// own, this program run again as a child, so that each peak is its own (VmHWM).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchRoot.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserGuide.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData/MapFile.h"
#include "platform/vkl/VKL.h"
#include "tests/service/route/RoutePointAt.h"

extern char** environ;

namespace {

// Compared with the VmHWM figure in kB divided by 1024, so 65536 kB is 64.0 and still meets it; a
// miss is printed and does not fail the run.
constexpr double kGoalMb = 64.0;
constexpr double kDriveMetres = 10000.0;

// The demo trip of the map sources (data/map/presets.csv), driven there and back until the
// distance is reached.
struct Spot {
    int32_t x, y;
};
constexpr Spot kHome = {1072541385, 367779521};
constexpr Spot kOffice = {1072398955, 367847260};

// Resident kB by mapping (file name, or the kind of anonymous memory), largest first.
std::vector<std::pair<long, std::string>> ResidentByMapping() {
    const std::map<std::string, long> kb = ResidentByMappingOf("/proc/self/smaps");
    std::vector<std::pair<long, std::string>> out;
    for (const auto& [n, v] : kb) out.push_back({v, n});
    std::sort(out.rbegin(), out.rend());
    return out;
}

// Resident kB of each section of the compact map files this process maps, from the pages the
// kernel says are present in the mapping: "navi_map.graph 2" and so on, largest first.
std::vector<std::pair<long, std::string>> ResidentBySection() {
    std::vector<std::pair<long, std::string>> out;
    std::ifstream maps("/proc/self/maps");
    const int pagemap = open("/proc/self/pagemap", O_RDONLY);
    if (pagemap < 0) return out;
    const long page = sysconf(_SC_PAGESIZE);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long lo = 0, hi = 0, offset = 0;
        char perms[8] = {}, path[512] = {};
        // Device and inode are read but not stored, so a line with a path yields five values; an
        // anonymous mapping without a path yields four and is skipped.
        if (sscanf(line.c_str(), "%lx-%lx %7s %lx %*s %*s %511s", &lo, &hi, perms, &offset, path) != 5) continue;
        const std::string name = std::filesystem::path(path).filename().string();
        if (name.rfind("navi_map.", 0) != 0 || name == "navi_map.db") continue;
        std::ifstream file(path, std::ios::binary);
        mapfile::Header h{};
        file.read(reinterpret_cast<char*>(&h), sizeof h);
        // The count comes from the file, so it is capped at 256 before it sizes the table; a file
        // that could not be opened leaves the header zero and gives no sections.
        std::vector<mapfile::Section> sections(std::min<uint32_t>(h.sectionCount, 256));
        file.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(sections.size() * sizeof sections[0]));
        std::map<uint32_t, long> kb;
        for (unsigned long at = lo; at < hi; at += page) {
            uint64_t entry = 0;
            // pagemap holds one 8-byte entry for each virtual page, and its top bit says the page
            // is present. With 4096-byte pages, address 0x7000 is page 7, read at offset 56.
            if (pread(pagemap, &entry, 8, static_cast<off_t>(at / page * 8)) != 8 || !(entry >> 63)) continue;
            const uint64_t inFile = offset + (at - lo);
            uint32_t id = 0;   // the header and table
            // A page is counted once, for the last section in table order that overlaps it. With
            // 4096-byte pages, if one section ends at byte 5000 and the next starts there, the
            // page from 4096 goes to the next.
            for (const auto& sec : sections)
                if (inFile + page > sec.offset && inFile < sec.offset + sec.count * sec.elemSize) id = sec.id;
            kb[id] += page / 1024;
        }
        for (const auto& [id, v] : kb) out.push_back({v, name + " " + std::to_string(id)});
    }
    close(pagemap);
    std::sort(out.rbegin(), out.rend());
    return out;
}

// Ids are only appended, under the mutex, so a position taken from EventCount stays valid as the
// start of a later search.
struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> ids;
} g_log;

// Given to the service layer as its model callback: it records each event id and wakes the waiter.
// The lock is released before the notify, so the woken thread does not run straight into it.
int ModelStub(uint32_t id) {
    {
        std::lock_guard<std::mutex> lock(g_log.mutex);
        g_log.ids.push_back(id);
    }
    g_log.changed.notify_all();
    return 0;
}

size_t EventCount() {
    std::lock_guard<std::mutex> lock(g_log.mutex);
    return g_log.ids.size();
}

// Looks only at ids logged from position `from` on. Take that position before making the request:
// an answer that comes before the wait starts is then found at once, and an older event with the
// same id does not count. False after the timeout.
bool WaitEvent(uint32_t id, size_t from, std::chrono::seconds timeout = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(g_log.mutex);
    return g_log.changed.wait_for(lock, timeout, [&] {
        return std::find(g_log.ids.begin() + static_cast<long>(from), g_log.ids.end(), id) != g_log.ids.end();
    });
}

RoutePoint Point(uint32_t slot, Spot at, const char* name) { return RoutePointAt(slot, at.x, at.y, name); }

// Each step runs only if the one before succeeded: the edit with both points, the calculation and
// its result event, then the selection of route 0 and the start of guidance. The first refusal
// gives false and leaves the earlier steps as they are.
bool PlanAndGuide(Spot from, Spot to) {
    RoutePoint a = Point(0, from, "A"), b = Point(5, to, "B");
    if (PIF_DE_StartEdit() != 0 || PIF_DE_ClearAllPoints() != 0 || PIF_DE_AddDestPoint(&a) != 0 ||
        PIF_DE_AddDestPoint(&b) != 0 || PIF_DE_DecideEdit_Locked(0, 0) != 0)
        return false;
    const size_t at = EventCount();
    if (PIF_MultiRouteCalculate() != 0 || !WaitEvent(ME_SF_CALC_RESULT, at)) return false;
    return PIF_SelectMultiRoute(0) == 0 && PIF_SelectCourseID_Inner(0, 1) == 0 && PIF_StartGuide_Locked(0) == 0;
}

// A private program folder on the demo data: the map folder and the resources linked, the
// settings copied (the services write beside them).
std::string MakeHome() {
    namespace fs = std::filesystem;
    std::string root = (fs::temp_directory_path() / "navi-drive-XXXXXX").string();
    // mkdtemp writes the final name into this string; on failure the result is an empty path, on
    // which DriveChild stops.
    if (!mkdtemp(&root[0])) return {};
    const fs::path src(BenchRoot(NAVI_BENCH_ROOT));
    const fs::path home = fs::path(root) / "home";
    for (const char* dir : {"home/MapData", "home/Data", "card", "station"}) fs::create_directories(fs::path(root) / dir);
    for (const auto& f : fs::directory_iterator(src / "MapData")) fs::create_symlink(f.path(), home / "MapData" / f.path().filename());
    for (const auto& f : fs::directory_iterator(src)) {
        const std::string name = f.path().filename().string();
        if (name == "MapData" || name == "Data") continue;
        if (f.is_directory()) fs::create_directory_symlink(f.path(), home / name);
        else fs::copy_file(f.path(), home / name);
    }
    for (const auto& f : fs::directory_iterator(src / "Data")) fs::copy_file(f.path(), home / "Data" / f.path().filename());
    setenv("NAVI_HOME", home.c_str(), 1);
    setenv("NAVI_CARD", (root + "/card").c_str(), 1);
    setenv("NAVI_STATION", (root + "/station").c_str(), 1);
    return root;
}

// The measured child. It makes its folders, boots the engines, drives legs and prints each figure
// as a key, a number in kB or metres and perhaps a name, which RunChild reads back; the exit code
// is 0 only when the full distance was driven.
int DriveChild() {
    const std::string root = MakeHome();
    if (root.empty()) return 1;
    VKL_Config_Reload();
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
    int rc = 1;
    EDBS_Start();
    bool started = true;
    // The call stands before `&& started`, so the later phases still run after one has failed.
    for (int32_t phase = 0; phase < 4; ++phase) started = SF_SysDirector_Initialize(phase) == 0 && started;
    const size_t boot = EventCount();
    if (started && SF_SysDirector_Start() == 0 && WaitEvent(ME_SF_START_DONE, boot)) {
        printf("booted %ld\n", PeakKb());
        for (const auto& [kb, name] : ResidentBySection())
            if (kb >= 256) printf("bootsection %ld %s\n", kb, name.c_str());
        // Driven a leg at a time: each leg a route planned, guided and driven by the simulator.
        double driven = 0;
        bool out = true;
        MM_Test_SetClockScale(0);   // the simulator moves only when stepped
        while (driven < kDriveMetres) {
            if (!PlanAndGuide(out ? kHome : kOffice, out ? kOffice : kHome) || PIF_StartDrivingSimulator() != 0 ||
                PIF_SetDSSpeed(6) != 0) {
                fprintf(stderr, "no drive after %.0f m\n", driven);
                break;
            }
            // Metres of this leg so far. Three steps in a row without a gain end the leg: four
            // readings of 4000 take `still` from 0 to 3. The total is checked too, so with 7000 m
            // already driven a leg stops once it reaches 3000.
            double leg = 0;
            for (int still = 0; still < 3 && driven + leg < kDriveMetres;) {
                if (MM_Test_Step(100, 10000) != 0) break;
                const double now = MM_Test_GetDriven();
                still = now > leg ? 0 : still + 1;
                leg = std::max(leg, now);
            }
            PIF_StopDrivingSimulator();
            // A leg without progress would otherwise be repeated without end, since the outer
            // loop's own condition is the distance alone.
            if (leg <= 0) break;
            driven += leg;
            out = !out;
        }
        printf("driven %.0f\n", driven);
        // Read before the listings below, because the memory they use themselves could raise the
        // peak.
        printf("peak %ld\n", PeakKb());
        for (const auto& [kb, name] : ResidentByMapping()) {
            if (kb < 512) break;
            printf("where %ld %s\n", kb, name.c_str());
        }
        for (const auto& [kb, name] : ResidentBySection())
            if (kb >= 256) printf("section %ld %s\n", kb, name.c_str());
        rc = driven >= kDriveMetres ? 0 : 1;
    }
    SF_SysDirector_ClearStarted();
    SF_SysDirector_Stop();
    SF_SysDirector_Finalize();
    std::error_code ec;
    // Removes the links in the private home without following them, so the map data they point to
    // stays.
    std::filesystem::remove_all(root, ec);
    // _exit does not flush stdio, and stdout is a file under RunChild, so buffered lines would be
    // lost without this.
    fflush(stdout);
    _exit(rc);   // the figures are out; the engines' teardown is not measured
}

struct ChildRun {
    bool ok = false;
    std::map<std::string, double> figures;
    std::vector<std::pair<long, std::string>> where;
    std::vector<std::pair<long, std::string>> bootSections, sections;   // of the compact map files
};

// Runs this program again as the given kind of child and parses what it printed. The output goes
// to a file instead of a pipe, so the child cannot block on a full pipe while the parent waits for
// its exit.
ChildRun RunChild(const char* kind) {
    ChildRun run;
    char outFile[] = "/tmp/navi-drive-out-XXXXXX";
    const int fd = mkstemp(outFile);
    if (fd < 0) return run;
    close(fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY | O_TRUNC, 0600);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), const_cast<char*>("--child"), const_cast<char*>(kind), nullptr};
    pid_t pid = 0;
    // The child gets this environment, so NAVI_BENCH_MAP picks its program folder too.
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid) run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "where" || key == "section" || key == "bootsection") {
            long kb = 0;
            std::string name;
            words >> kb;
            // Takes the rest of the line, because a name can hold spaces: "section 300
            // navi_map.graph 2" gives 300 and " navi_map.graph 2".
            std::getline(words, name);
            (key == "where" ? run.where : key == "section" ? run.sections : run.bootSections).push_back({kb, name});
        } else {
            double v = 0;
            if (words >> v) run.figures[key] = v;
        }
    }
    unlink(outFile);
    return run;
}

void BM_BootAndDrive10km(benchmark::State& state) {
    ChildRun drive, idle;
    for (auto _ : state) {
        idle = RunChild("idle");
        drive = RunChild("drive");
    }
    if (!drive.ok || !idle.ok) {
        state.SkipWithError("a child failed");
        return;
    }
    const double peak = drive.figures["peak"] / 1024.0, base = idle.figures["peak"] / 1024.0;
    state.counters["peak_MB"] = peak;
    state.counters["idle_MB"] = base;
    state.counters["goal_MB"] = kGoalMb;
    printf("\n%-36s %10s\n", "", "MB");
    printf("%-36s %10.1f\n", "idle program, peak", base);
    printf("%-36s %10.1f\n", "booted, peak so far", drive.figures["booted"] / 1024.0);
    printf("%-36s %10.1f\n", "after the drive, peak", peak);
    printf("%-36s %10.1f\n", "goal", kGoalMb);
    printf("%-36s %10.1f km\n", "driven", drive.figures["driven"] / 1000.0);
    printf("goal %s\n", peak <= kGoalMb ? "met" : "missed");
    printf("resident at the end, by mapping (MB):\n");
    for (const auto& [kb, name] : drive.where) printf("  %8.1f %s\n", kb / 1024.0, name.c_str());
    printf("of the compact map files, by section (MB), booted and at the end:\n");
    for (const auto& [kb, name] : drive.bootSections) printf("  %8.1f %s (booted)\n", kb / 1024.0, name.c_str());
    for (const auto& [kb, name] : drive.sections) printf("  %8.1f %s\n", kb / 1024.0, name.c_str());
}
BENCHMARK(BM_BootAndDrive10km)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the benchmark library is set up, so a child does only its own work and does not
    // run the benchmark, which would spawn children again.
    if (argc == 3 && !strcmp(argv[1], "--child")) {
        if (!strcmp(argv[2], "drive")) return DriveChild();
        if (!strcmp(argv[2], "idle")) {
            printf("peak %ld\n", PeakKb());
            return 0;
        }
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
