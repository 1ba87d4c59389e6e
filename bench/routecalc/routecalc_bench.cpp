// The driver's tap on "destination" in map browsing until the route calculation screen
// shows all four alternatives, on the real screens and engines over the generated map,
// against the route engine's own multi-route calculation of the same trip in the same
// run. Goal: the tap at most 1.5 x the engine's calculation.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/BenchTimes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "tests/support/JourneySession.h"

namespace {

using Clock = std::chrono::steady_clock;

class MainMapStandIn : public CellNavi {};

// The screens booted once for the whole run, as the screen tests boot them.
class RouteScreens : public JourneySession {
public:
    RouteScreens() { bootOnSetUp_ = false; }

    bool Open() {
        if (!Start()) return false;
        std::filesystem::copy_file(NAVI_TEST_ROOT "/Data/Item2.dat", Home() + "/Data/Item2.dat");
        if (!Boot()) return false;
        Cell_ViewBase::ForgetPanels();
        UseCell(2, [] { return static_cast<Cell*>(new MainMapStandIn); });
        return !Failed() && UILib_View::Instance().CreateViews() == 0 && FeedGps(e2e::kHome);
    }
    void Close() {
        Cell_ViewBase::ForgetPanels();
        Stop();
    }

    // Seconds from the tap on Dest. to the alternatives on the screen; negative on failure.
    double TapToAlternatives() {
        SetStart();
        UIListItem item;
        item.name = "Office";
        item.x = item.x2 = e2e::kOffice.x;
        item.y = item.y2 = e2e::kOffice.y;
        UILib_View::Instance().SetBrowsePoint(item);
        UILib_View::Instance().SetBrowseMode(0);
        if (!OpenCell(3)) return -1;
        Tick(200);   // the harness lets a pen down follow the last one only that late
        const auto start = Clock::now();
        if (!Tap(MB_DEST)) return -1;
        // The tap's own work: the destination committed, the calculation started, the
        // calculation screen shown.
        pushedMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ++taps;
        const bool shown = Await([&] {
            Pump();
            return TopCell() == 53 && Pressable(RC_GUIDE);
        });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The driver leaves by Cancel, which keeps one alternative and drops the others:
        // closed otherwise, each tap would leave its four courses behind, and after some
        // dozen taps no course could be created any more.
        if (shown) Tap(RC_CANCEL);
        CloseScreens();
        Pump();
        return shown ? seconds : -1;
    }

    // Seconds of the engine's calculation of the same trip's alternatives.
    double EngineAlternatives() {
        if (!SetTrip(e2e::kHome, e2e::kOffice)) return -2;
        UILib_Route& route = UILib_Route::Instance();
        const size_t before = ModelEventCount();
        const auto start = Clock::now();
        if (route.MultiRouteCalculate() != 0) return -3;
        // Done when the service announces the result, which is what the screen waits for.
        const bool done = Await([&] {
            const std::vector<uint32_t> ids = ModelEvents();
            return std::find(ids.begin() + static_cast<std::ptrdiff_t>(before), ids.end(), ME_SF_CALC_RESULT) !=
                   ids.end();
        });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!done) return -1;
        // The alternatives are dropped again, so that the next calculation starts from a
        // course of its own, as the screen's does.
        WaitModel(ME_SF_CALC_RESULT, before);
        route.StopCalculate();
        Pump();
        return seconds;
    }

    double pushedMs = 0;
    int taps = 0;

private:
    // Polls finer than the harness's PumpUntil: both sides end within 0.1 ms of the fact.
    template <class Done>
    static bool Await(Done done) {
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    // The harness's fix is not matched to a road: the start is set as the route plan sets it.
    static void SetStart() {
        UIPointRec start;
        std::memset(&start, 0, sizeof start);
        start.x = start.roadX = e2e::kHome.x;
        start.y = start.roadY = e2e::kHome.y;
        UILib_Route::Instance().SetStartPoint(&start);
    }
};

RouteScreens* g_screens = nullptr;

template <double (RouteScreens::*Measure)()>
void Run(benchmark::State& state) {
    if (!g_screens) {
        state.SkipWithError("the screens did not start on the generated map");
        return;
    }
    for (auto _ : state) {
        const double seconds = (g_screens->*Measure)();
        if (seconds < 0) {
            state.SkipWithError(seconds == -2   ? "the trip was refused"
                                : seconds == -3 ? "the calculation did not start"
                                                : "no alternatives within 15 s");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(Run<&RouteScreens::TapToAlternatives>)
    ->Name("tap_dest_to_alternatives")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(50));
BENCHMARK(Run<&RouteScreens::EngineAlternatives>)
    ->Name("baseline_engine_alternatives")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(50));

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RouteScreens screens;
    if (screens.Open()) g_screens = &screens;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tap = reporter.Time("tap_dest_to_alternatives");
    const double engine = reporter.Time("baseline_engine_alternatives");
    if (screens.taps > 0)
        std::printf("of the tap: %.1f ms until the calculation screen stands (commit, start, show)\n",
                    screens.pushedMs / screens.taps);
    if (tap > 0 && engine > 0) std::printf("tap/engine ratio: %.2f (goal: at most 1.5)\n", tap / engine);
    g_screens = nullptr;
    screens.Close();
    benchmark::Shutdown();
    return 0;
}
