// A full redraw of view 0 at a city scale on the full demo data set, against a full-screen
// compose of the graphics layer measured in the same run. Goal: the redraw within 5 x the compose.
// Measured twice: a refresh of the view where it stands, and the map moving by a pixel at each
// frame (as it does under a followed vehicle), which finds and projects its roads and places
// its labels afresh every time. cpu_us: the processor time of all the program's threads per
// redraw, the frame helpers' included.
#include <benchmark/benchmark.h>

#include "bench/BenchRoot.h"
#include "bench/BenchTimes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/engines/IS_View.h"
#include "platform/engines/MapData.h"
#include "platform/gfx/GFX.h"

namespace {

constexpr int kWidth = 800, kHeight = 480;

// The densest node of the data: the one with most links within a few hundred metres.
MapDataPoint CityCentre() {
    const MapDataGraph* g = MapData_GetGraph();
    MapDataPoint best{0, 0};
    int bestCount = -1;
    for (uint32_t i = 0; g && i < g->nodeCount; i += 97) {
        const MapDataPoint p = g->nodes[i];
        const MapDataRect r{p.x - 20000, p.y - 12000, p.x + 20000, p.y + 12000};
        const int n = MapData_GetLinksInRect(&r, nullptr, 0);
        if (n > bestCount) bestCount = n, best = p;
    }
    return best;
}

double CpuMicros() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

void Redraw(benchmark::State& state, bool moving) {
    GFX_Surface* map = GFX_CreateSurface(0, 0, kWidth, kHeight, 0);
    IS_View_Initialize(1, nullptr);
    IS_View_Start();
    IS_View_AttachSurface(1, map);
    ViewStateBlock s{};
    s.viewMode = 1, s.scaleValue = 150000, s.tilt = 13835;
    IS_View_SetViewState(1, &s);
    MapDataPoint c = CityCentre();
    IS_View_Redraw(1, 2, &c, 1);
    IS_View_Test_WaitFrames(1, 0, 10000);
    // a pixel's worth of map units east, and back
    IS_ViewPoint p0{}, p1{};
    IS_View_ScreenToMap(1, kWidth / 2, kHeight / 2, &p0);
    IS_View_ScreenToMap(1, kWidth / 2 + 1, kHeight / 2, &p1);
    const MapDataPoint at[2] = {c, {c.x + (p1.x - p0.x), c.y + (p1.y - p0.y)}};
    const double cpu = CpuMicros();
    uint64_t n = 0;
    for (auto _ : state) {
        const uint32_t frames = IS_View_Test_GetFrames(1);
        if (moving) IS_View_Redraw(1, 2, &at[++n & 1], 1);
        else IS_View_Redraw(1, 7, nullptr, 1);
        IS_View_Test_WaitFrames(1, frames, 10000);
    }
    state.counters["cpu_us"] = (CpuMicros() - cpu) / (double)std::max<benchmark::IterationCount>(1, state.iterations());
    const uint32_t segments = IS_View_Test_LastSegments(1);
    state.counters["segments"] = segments;
    if (segments < 2000) state.SkipWithError("fewer than 2,000 road segments on screen: is the demo map data built?");
    IS_View_Stop();
    IS_View_Uninitialize();
    GFX_DestroySurface(map);
}

void Compose(benchmark::State& state) {
    GFX_Surface* map = GFX_CreateSurface(0, 0, kWidth, kHeight, 0);
    GFX_Surface* ui = GFX_CreateSurface(0, 0, kWidth, kHeight, 0);
    GFX_AttachSurface(ui, nullptr, nullptr);
    GFX_Context* c = GFX_GetContext(ui);
    const int16_t bar[] = {0, 420, kWidth - 1, 420, kWidth - 1, kHeight - 1, 0, kHeight - 1};
    GFX_SetColor(c, 40, 40, 60, 255);
    GFX_FillPolygon(c, 4, bar);
    // A new frame of the map for each update, as a redraw hands it over: the whole screen is
    // composed every time.
    std::vector<uint16_t> frame((size_t)kWidth * kHeight, 0xCEF6);
    GFX_Context* m = GFX_GetContext(map);
    for (auto _ : state) {
        GFX_SwapPixels565(m, &frame, kWidth, kHeight);
        benchmark::DoNotOptimize(GFX_UpdateScreen(ui, nullptr, 0x400));
    }
    GFX_DestroySurface(ui);
    GFX_DestroySurface(map);
}

BENCHMARK_CAPTURE(Redraw, refresh, false)->Name("mapview_redraw_800x480_city")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Redraw, moving, true)
    ->Name("mapview_redraw_800x480_city_moving")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Compose)->Name("baseline_compose_800x480")->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    setenv("NAVI_HEADLESS", "1", 1);
    if (!getenv("NAVI_HOME")) setenv("NAVI_HOME", BenchRoot(NAVI_ROOT_DIR).c_str(), 1);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double redraw = reporter.Time("mapview_redraw_800x480_city");
    const double moving = reporter.Time("mapview_redraw_800x480_city_moving");
    const double compose = reporter.Time("baseline_compose_800x480");
    if (redraw > 0 && compose > 0) std::printf("redraw/compose ratio: %.2f (goal: at most 5)\n", redraw / compose);
    if (moving > 0 && compose > 0)
        std::printf("moving map redraw/compose ratio: %.2f (goal: at most 5)\n", moving / compose);
    benchmark::Shutdown();
    return 0;
}
