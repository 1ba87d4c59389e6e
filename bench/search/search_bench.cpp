// A name search for a two-character keyword through the whole search service (interface
// search on a user, the search-done event, the first page read) against the map data's own
// name query for the same keyword, in one run. Prints both and their ratio (goal: at most 3),
// and where the service path's time goes: until the search is done, against the index search
// alone, and the first page.
//
// Uses the demo map data of the build's program folder when it is there, else a small map
// generated into a temporary folder. The service's debug texts are switched off
// (NAVI_DEBUG_OUTPUT=0): the figures are of the search, not of its diagnostics.
#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/Search.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/engines/IS_Search.h"
#include "platform/engines/MapData.h"
#include "platform/vkl/VKL.h"
#include "tools/mapgen/MapGen.h"

#include <benchmark/benchmark.h>

#include "bench/BenchRoot.h"
#include "bench/BenchTimes.h"
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The guidance side is not part of this program: no vehicle area, no guided course.
int RGP_GetAreaCode(uint32_t*) { return -1; }
int UGD_GetCourseID(CourseID* id) {
    if (!id) return -1;
    *id = EDBA_INVALID_COURSEID;
    return 0;
}

namespace {

// The search-done event reaches this thread through an event-flag group of the platform,
// which waits the way the service's own threads do.
constexpr uint32_t kDoneBit = 1;
VKL_FenrikEvent g_doneEvent = nullptr;

int OnModelEvent(uint32_t id) {
    if (id == ME_SF_SEARCH_DONE) VKL_Fenrik_Event_Set(g_doneEvent, kDoneBit);
    return 0;
}

bool WaitDone() {
    uint32_t bits = 0;
    return VKL_Fenrik_Event_Wait(VKL_EVENT_WAIT_CLEAR, &bits, g_doneEvent, kDoneBit, 10000) == 0;
}

std::string Gbk(const char* utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(64, '\0');
    char* in = const_cast<char*>(utf8);
    size_t inLeft = std::strlen(utf8), outLeft = out.size();
    char* dst = &out[0];
    iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

const std::string& Keyword() {
    static const std::string kw = Gbk("饭店");
    return kw;
}

int32_t g_user = -1;

// Until the user's background window fill (state 3, or an update still posted) is over.
void WaitWindowFilled() {
    for (int spins = 0; spins < 100000; ++spins) {
        SP_Lock();
        const SearchUserRecord* u = SP_ValidUser(g_user);
        const bool busy = u && (u->state == 3 || u->updatePending);
        SP_Unlock();
        if (!busy) return;
        std::this_thread::yield();
    }
}

// Where the service path's time goes: until the search-done event (the hand-offs and the
// index search) and the first page read after it, in microseconds per search.
struct ServiceSplit {
    double toDone = 0, firstPage = 0;
} g_split;

void ServicePath(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    uint8_t cond[104] = {};
    std::memcpy(cond, Keyword().data(), Keyword().size());
    std::vector<IS_SearchDataRecord> page(7);
    Clock::duration toDone{}, firstPage{};
    for (auto _ : state) {
        const Clock::time_point asked = Clock::now();
        if (PIF_SRH_NameSearch(g_user, 4, cond, 0) != 0 || !WaitDone()) {
            state.SkipWithError("search failed");
            break;
        }
        const Clock::time_point done = Clock::now();
        uint32_t count = 0;
        PIF_SRH_NameGetCount(g_user, &count);
        uint32_t n = count < 7 ? count : 7;
        if (n && PIF_SRH_NameGetList(g_user, 0, n, page.data()) != 0) {
            state.SkipWithError("page read failed");
            break;
        }
        benchmark::DoNotOptimize(page.data());
        toDone += done - asked;
        firstPage += Clock::now() - done;
        // Reading the first page lets the window fill in the background; the next search
        // starts on a quiet service, as a driver's next search would.
        state.PauseTiming();
        WaitWindowFilled();
        state.ResumeTiming();
    }
    if (state.iterations() == 0) return;
    const double runs = static_cast<double>(state.iterations());
    g_split.toDone = std::chrono::duration<double, std::micro>(toDone).count() / runs;
    g_split.firstPage = std::chrono::duration<double, std::micro>(firstPage).count() / runs;
    state.counters["to_done_us"] = g_split.toDone;
    state.counters["first_page_us"] = g_split.firstPage;
}

void NameQuery(benchmark::State& state) {
    std::vector<uint32_t> ids(4096);
    for (auto _ : state) {
        int n = MapData_SearchNames(Keyword().c_str(), MAPDATA_FIELD_TEXT, 1u << MAPDATA_NAME_POI, ids.data(),
                                    static_cast<int>(ids.size()));
        benchmark::DoNotOptimize(n);
    }
}

// Where the service path's time goes: the engine's index search alone, run on this thread.
void EngineIndexSearch(benchmark::State& state) {
    uint8_t cond[204] = {};
    std::memcpy(cond, Keyword().data(), Keyword().size());
    for (auto _ : state) {
        if (SP_Search(g_user, 4, 1, 17, cond, 0, 0) != 0) {
            state.SkipWithError("search failed");
            break;
        }
    }
    // What the search keeps of the map file in this thread's page cache, against its bound.
    state.counters["page_cache_kB"] = static_cast<double>(MapData_Test_ThreadCacheBytes()) / 1024;
}

BENCHMARK(NameQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(ServicePath)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineIndexSearch)->Unit(benchmark::kMicrosecond);

// The program folder with the map data: the build's, or a generated small one.
std::string PrepareHome(std::string* generated) {
    std::string root = BenchRoot(NAVI_BENCH_ROOT);
    if (std::filesystem::exists(root + "/MapData/navi_map.db")) return root;
    std::string tmpl = (std::filesystem::temp_directory_path() / "search-bench-XXXXXX").string();
    if (!mkdtemp(&tmpl[0])) return "";
    std::filesystem::create_directories(tmpl + "/MapData");
    MapGenOptions options;
    options.dataDir = NAVI_SOURCE_DIR "/data/map";
    options.outPath = tmpl + "/MapData/navi_map.db";
    options.gridLines = 7;
    std::string error;
    if (MapGen_Generate(options, &error) != 0) {
        std::fprintf(stderr, "map generation failed: %s\n", error.c_str());
        return "";
    }
    *generated = tmpl;
    return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("NAVI_DEBUG_OUTPUT", "0", 0);
    std::string generated;
    std::string home = PrepareHome(&generated);
    if (home.empty()) return 1;
    setenv("NAVI_HOME", home.c_str(), 1);
    std::printf("map data: %s/MapData/navi_map.db%s\n", home.c_str(), generated.empty() ? "" : " (generated)");

    VKL_Fenrik_Event_Create(&g_doneEvent, "BENCH_DONE");
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, OnModelEvent);
    SP_InitModuleState();
    SF_PT_Create();
    proxy_SRH_Register();
    SF_PT_Start();
    IS_Search_Initialize(1);
    IS_Search_RegisterResultCallback(SP_PutResult, 0);
    int rc = IS_Search_Start();
    if (rc != 0 || MapData_Open(nullptr) != 0 || SP_AllocUser(&g_user) != 0 || SP_Login(g_user) != 0) {
        std::fprintf(stderr, "search service did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    SP_Logout(g_user);
    MapData_Close();
    IS_Search_Terminate();
    SF_PT_Stop();
    proxy_SRH_Unregister();
    SF_PT_Destroy();
    SP_FreeModuleState();
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    VKL_Fenrik_Event_Destroy(g_doneEvent);
    if (!generated.empty()) std::filesystem::remove_all(generated);

    // All run in microseconds.
    const double query = reporter.Time("NameQuery"), service = reporter.Time("ServicePath");
    const double index = reporter.Time("EngineIndexSearch");
    if (query > 0 && service > 0)
        std::printf("name query %.1f us, service path %.1f us, ratio %.2f (goal <= 3)\n", query, service,
                    service / query);
    if (service > 0 && index > 0)
        std::printf("of the service path: %.1f us until the search is done (the index search alone %.1f us, the "
                    "service's handling and its thread hand-offs the rest), %.1f us for the first page\n",
                    g_split.toDone, index, g_split.firstPage);
    return 0;
}
