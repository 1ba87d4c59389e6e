// A full redraw of view 0 at a city scale on the full demo data set, against a full-screen
// compose of the graphics layer measured in the same run. Goal: the redraw within 5 x the compose.
#include <benchmark/benchmark.h>

#include "bench/BenchRoot.h"
#include "bench/BenchTimes.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

void Redraw(benchmark::State& state) {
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
    for (auto _ : state) {
        const uint32_t frames = IS_View_Test_GetFrames(1);
        IS_View_Redraw(1, 7, nullptr, 1);
        IS_View_Test_WaitFrames(1, frames, 10000);
    }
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

BENCHMARK(Redraw)->Name("mapview_redraw_800x480_city")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compose)->Name("baseline_compose_800x480")->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    setenv("NAVI_HEADLESS", "1", 1);
    if (!getenv("NAVI_HOME")) setenv("NAVI_HOME", BenchRoot(NAVI_ROOT_DIR).c_str(), 1);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double redraw = reporter.Time("mapview_redraw_800x480_city/real_time");
    const double compose = reporter.Time("baseline_compose_800x480");
    if (redraw > 0 && compose > 0) std::printf("redraw/compose ratio: %.2f (goal: at most 5)\n", redraw / compose);
    benchmark::Shutdown();
    return 0;
}
