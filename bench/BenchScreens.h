// What the screen benchmarks measure a step against: the full-screen compose and present of
// the screen as it stands (the floor of a change of the whole screen), and the screen updates
// the step made with the pixels they drew again.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "Form/FormManager.h"
#include "platform/gfx/GFX.h"

// The whole screen composed and presented, as a paint of the window does it.
inline void FullScreenCompose(benchmark::State& state) {
    for (auto _ : state) GFX_HandlePaint(nullptr, nullptr);
}

// Counts the screen updates of the timed part of each iteration: Start after ResumeTiming,
// Stop at the end of the iteration; Report sets the benchmark's counters.
class UpdateCounter {
public:
    void Start() { at_ = FormManager::GetInstance().GetUpdateCount(); }
    void Stop() {
        const FormManager::UpdateCount now = FormManager::GetInstance().GetUpdateCount();
        updates_ += now.updates - at_.updates;
        areas_ += now.areas - at_.areas;
        pixels_ += now.pixels - at_.pixels;
        ++steps_;
    }
    void Report(benchmark::State& state) const {
        if (!steps_) return;
        state.counters["updates"] = static_cast<double>(updates_) / static_cast<double>(steps_);
        state.counters["areas/update"] = updates_ ? static_cast<double>(areas_) / static_cast<double>(updates_) : 0;
        state.counters["px/update"] = updates_ ? static_cast<double>(pixels_) / static_cast<double>(updates_) : 0;
    }

private:
    FormManager::UpdateCount at_;
    uint64_t updates_ = 0, areas_ = 0, pixels_ = 0, steps_ = 0;
};

// The line a script reads the ratio from.
inline void PrintAgainstCompose(const char* what, double us, double compose, double goal) {
    if (us > 0 && compose > 0)
        std::printf("%s %.0f us, full-screen compose %.0f us: %.1fx a full-screen compose (goal: at most %gx)\n", what,
                    us, compose, us / compose, goal);
}
