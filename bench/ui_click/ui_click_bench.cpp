// A click on a button of a full form, from the pen going up to the finished
// screen update, against a full-screen compose of the graphics layer measured
// in the same run; prints both and their ratio.
#include <benchmark/benchmark.h>

#include "bench/BenchTimes.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Cell/Cell.h"
#include "Cell/CellController.h"
#include "Cell/CellFactory.h"
#include "Cell/UIFW.h"
#include "Form/FormManager.h"
#include "Form/SkinManager/SkinManager.h"
#include "SkinIds.h"
#include "platform/gfx/GFX.h"

namespace {

class ClickCell : public Cell {
public:
    int OnEvent(uint32_t, uint32_t, uint32_t) override { return 0; }
    int OnCreate(int32_t) override { return 0; }
    int OnShow(int32_t) override { return 0; }
    int OnHide(int32_t) override { return 0; }
    int OnDestroy(int32_t) override { return 0; }
};

class ClickFactory : public CellFactory {
public:
    Cell* CreateCell(int32_t, int32_t) override { return new ClickCell; }
    int DestroyCell(Cell* cell) override {
        delete cell;
        return 0;
    }
};

bool Start() {
    static bool started = [] {
        setenv("NAVI_HEADLESS", "1", 1);
        UIFW_Init();
        const std::string dir = std::string(NAVI_TEST_ROOT) + "/Res800x480/Skin1/";
        if (SkinManager::GetInstance().LoadSkin((dir + "UI.rss").c_str(), (dir + "UI.fss").c_str(),
                                                (dir + "UI.pss").c_str()) != 0)
            return false;
        static ClickFactory factory;
        UIFW_RunCellFactory(&factory, 7);
        FormManager& fm = FormManager::GetInstance();
        return fm.ShowForm(SKIN_FORM_Test, 301, 0) == 0 && fm.ShowForm(SKIN_FORM_Controls, 302, 0) == 0 &&
               fm.Flush() == 0;
    }();
    return started;
}

// Pen down outside the timing, pen up (the click) timed to the end of the update.
void Click(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("skin not loaded");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        UIFW_HDKeyEvent(0x2801, 100, 40);
        state.ResumeTiming();
        UIFW_HDKeyEvent(0xa801, 100, 40);
    }
}

void FullCompose(benchmark::State& state) {
    if (!Start()) {
        state.SkipWithError("skin not loaded");
        return;
    }
    // The whole screen composed and presented, as a paint of the window does it (an update
    // composes only what was drawn since the last one).
    for (auto _ : state) GFX_HandlePaint(nullptr, nullptr);
}

BENCHMARK(Click)->Name("click_touch_up_to_screen_update")->Unit(benchmark::kMicrosecond);
BENCHMARK(FullCompose)->Name("baseline_full_screen_compose")->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double click = reporter.Time("click_touch_up_to_screen_update");
    const double compose = reporter.Time("baseline_full_screen_compose");
    if (click > 0 && compose > 0)
        std::printf("click %.1f us, full-screen compose %.1f us, ratio %.2f\n", click, compose, click / compose);
    CellController::GetInstance().CloseAll();   // the benchmark's screen goes as at the program's stop
    benchmark::Shutdown();
    return 0;
}
