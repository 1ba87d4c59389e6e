// A radius change on the nearby result list (cell 29): the popup entry tapped, the search
// through the whole search service, its answer and the first page of rows drawn; against the
// map data's own nearby query for the same category, centre and radius, in one run. Prints
// both and their ratio (the old baseline), and the change against a full-screen compose of the
// same run with the screen updates it made (goal: at most 4x the compose).
#include <benchmark/benchmark.h>

#include "bench/BenchScreens.h"
#include "bench/BenchTimes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Form/FormManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_View.h"
#include "platform/engines/MapData.h"
#include "Cell/Base/CellNavi.h"
#include "tests/support/JourneySession.h"

namespace {

constexpr uint32_t kRadius = 0x40000006, kPopup0 = 0x4B000000;
constexpr int32_t kEntries[2] = {1, 2};                // 5 km and 2 km, in turn
constexpr uint32_t kMetres[2] = {5000, 2000};
constexpr uint16_t kFillingInMap = 0x4020;   // the map's class of the list's filling stations

class StandIn : public CellNavi {};

// The screens on the booted service.
class Screens : public JourneySession {
public:
    bool Open() {
        if (!Start()) return false;
        UseCell(3, [] { return static_cast<Cell*>(new StandIn); });
        UILib_Common::Instance().SearchCategory = 0x2080;
        UILib_Common::Instance().NearbySource = 0;
        UILib_View::Instance().SetNearbyCentre(e2e::kHome.x, e2e::kHome.y);
        return OpenCell(29) && Answered();
    }
    bool Answered() {
        UILib_SearchBase* list = UILib_SearchMgr::Instance().GetLibrary(7);
        return PumpUntil([&] { return !list->IsDeferredPending(); });
    }
    // One radius change until the page is on the screen.
    bool ChangeRadius(int32_t entry) {
        if (!Tap(kRadius) || !Tap(kPopup0 + static_cast<uint32_t>(entry)) || !Answered()) return false;
        return FormManager::GetInstance().Flush() == 0;
    }
};

Screens* g_screens = nullptr;

void RadiusChange(benchmark::State& state) {
    size_t k = 0;
    UpdateCounter counter;
    for (auto _ : state) {
        counter.Start();
        if (!g_screens->ChangeRadius(kEntries[k++ % 2])) {
            state.SkipWithError("the list did not answer");
            return;
        }
        counter.Stop();
    }
    counter.Report(state);
}

void MapNearbyQuery(benchmark::State& state) {
    std::vector<MapDataPoi> found(2000);
    size_t k = 0;
    for (auto _ : state) {
        MapDataPoiQuery q{};
        q.filters = MAPDATA_POI_RADIUS | MAPDATA_POI_CATEGORY;
        q.centre = {e2e::kHome.x, e2e::kHome.y};
        q.radius = kMetres[k++ % 2];
        q.category = kFillingInMap;
        q.categoryMask = 0xFFE0;
        benchmark::DoNotOptimize(MapData_QueryPois(&q, found.data(), static_cast<int>(found.size())));
    }
}

}  // namespace

BENCHMARK(RadiusChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MapNearbyQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullScreenCompose)->Name("baseline_full_screen_compose")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    setenv("NAVI_DEBUG_OUTPUT", "0", 0);
    Screens screens;
    if (!screens.Open()) {
        std::fprintf(stderr, "the nearby list did not start\n");
        screens.Stop();
        return 1;
    }
    g_screens = &screens;
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.Time("RadiusChange"), map = reporter.Time("MapNearbyQuery");
    if (list > 0 && map > 0)
        std::printf("radius change %.3f ms, map nearby query %.3f ms: %.1fx (goal: at most 3x)\n", list, map, list / map);
    PrintAgainstCompose("radius change to the first page", list * 1000,
                        reporter.Time("baseline_full_screen_compose"), 4);
    g_screens = nullptr;
    screens.Stop();
    return 0;
}
