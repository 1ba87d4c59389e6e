// Full-screen compose and present of the 800 x 480 screen (headless), against a
// plain copy of one frame measured in the same run. Goal: at most 4 x the copy.
#include <benchmark/benchmark.h>

#include "bench/BenchTimes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/GFX.h"

namespace {

constexpr int kWidth = 800, kHeight = 480;

void Compose(benchmark::State& state) {
    GFX_Surface* map = GFX_CreateSurface(0, 0, kWidth, kHeight, 0);
    GFX_Surface* ui = GFX_CreateSurface(0, 0, kWidth, kHeight, 0);
    GFX_AttachSurface(ui, nullptr, nullptr);
    // Interface content over the left third and a bar at the bottom; the rest
    // is transparent and shows the map.
    GFX_Context* m = GFX_GetContext(map);
    const int16_t all[] = {0, 0, kWidth - 1, 0, kWidth - 1, kHeight - 1, 0, kHeight - 1};
    GFX_SetColor(m, 200, 220, 180, 255);
    GFX_FillPolygon(m, 4, all);
    GFX_Context* c = GFX_GetContext(ui);
    const int16_t left[] = {0, 0, 266, 0, 266, kHeight - 1, 0, kHeight - 1};
    const int16_t bar[] = {0, 420, kWidth - 1, 420, kWidth - 1, kHeight - 1, 0, kHeight - 1};
    GFX_SetColor(c, 40, 40, 60, 255);
    GFX_FillPolygon(c, 4, left);
    GFX_FillPolygon(c, 4, bar);
    // Each update shows a new frame of the map (swapped in, as the map view hands over its
    // frames), so that the whole screen is composed every time.
    std::vector<uint16_t> frame((size_t)kWidth * kHeight, 0xCEF6);
    for (auto _ : state) {
        GFX_SwapPixels565(m, &frame, kWidth, kHeight);
        benchmark::DoNotOptimize(GFX_UpdateScreen(ui, nullptr, 0x400));
    }
    GFX_DestroySurface(ui);
    GFX_DestroySurface(map);
}

void CopyFrame(benchmark::State& state) {
    std::vector<uint16_t> a((size_t)kWidth * kHeight, 0x1234), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(Compose)->Name("compose_present_800x480")->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyFrame)->Name("baseline_memcpy_frame")->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    setenv("NAVI_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double compose = reporter.Time("compose_present_800x480"), copy = reporter.Time("baseline_memcpy_frame");
    if (compose > 0 && copy > 0) std::printf("compose/copy ratio: %.2f (goal: at most 4)\n", compose / copy);
    benchmark::Shutdown();
    return 0;
}
