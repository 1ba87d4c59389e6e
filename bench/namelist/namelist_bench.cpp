// The name-search result list on the whole system (the service booted on the real engines
// over the small generated map): from the search button's push of the list until its first
// page of rows is drawn, against the search engine's own index query for the same keyword
// and area, in one run; and a page turn of that list. Prints both against the search engine's
// query (the old baseline) and against a full-screen compose of the same run, with the screen
// updates each step made.
#include <benchmark/benchmark.h>

#include "bench/BenchScreens.h"
#include "bench/BenchSupport.h"
#include "bench/BenchTimes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Form/FormManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "tests/GbkText.h"
#include "tests/support/JourneySession.h"

namespace {

constexpr int32_t kBeijing = 0x11000000, kEverywhere = 0;
constexpr uint32_t kFirstRow = 0x3F00001C, kPageUp = 0x3F020000, kPageDown = 0x3F020001, kPage = 0x3F000022;

const std::string& Keyword() {
    static const std::string kw = ToGbk("停车场");
    return kw;
}

// The journey fixture used outside a test: set up once for the whole run.
class System : public JourneySession {
public:
};

System* g_system = nullptr;

bool OpenList(System& s, int32_t area) {
    s.CloseScreens();
    UILib_Common::Instance().SetCurrentAreaCode(area);
    UILib_KeyBoard::Instance().NameText = Keyword().c_str();
    return s.OpenCell(26) && s.PumpUntil([&] { return !s.Text(kFirstRow).empty(); });
}

void ListToFirstPage(benchmark::State& state) {
    System& s = *g_system;
    UpdateCounter counter;
    for (auto _ : state) {
        state.PauseTiming();
        s.CloseScreens();
        UILib_Common::Instance().SetCurrentAreaCode(kBeijing);
        UILib_KeyBoard::Instance().NameText = Keyword().c_str();
        state.ResumeTiming();
        counter.Start();
        if (!s.OpenCell(26) || !s.PumpUntil([&] { return !s.Text(kFirstRow).empty(); })) {
            state.SkipWithError("no rows");
            break;
        }
        FormManager::GetInstance().Flush();
        counter.Stop();
    }
    counter.Report(state);
    s.CloseScreens();
}

// Down to the second page and up to the first in turn, each until its rows are drawn (the
// keyword's places all over the map fill two pages).
void PageTurn(benchmark::State& state) {
    System& s = *g_system;
    if (!OpenList(s, kEverywhere) || s.Text(kPage) != "1") {
        state.SkipWithError("no first page");
        return;
    }
    UpdateCounter counter;
    bool down = true;
    for (auto _ : state) {
        state.PauseTiming();
        s.Tick(200);   // the next pen down is not dropped
        const std::string want = down ? "2" : "1";
        state.ResumeTiming();
        counter.Start();
        if (!s.Tap(down ? kPageDown : kPageUp) || s.Text(kPage) != want) {
            state.SkipWithError("the page did not turn");
            break;
        }
        FormManager::GetInstance().Flush();
        counter.Stop();
        down = !down;
    }
    counter.Report(state);
    s.CloseScreens();
}

void Compose(benchmark::State& state) {
    System& s = *g_system;
    if (!OpenList(s, kBeijing)) {
        state.SkipWithError("no rows");
        return;
    }
    FormManager::GetInstance().Flush();
    FullScreenCompose(state);
    s.CloseScreens();
}

void EngineQuery(benchmark::State& state) {
    uint8_t cond[204] = {};
    std::memcpy(cond, Keyword().data(), Keyword().size());
    const uint32_t area = kBeijing;
    std::memcpy(cond + 100, &area, 4);
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    if (!libraries.IsLoggedIn()) libraries.Login();
    const int32_t user = libraries.GetSearchUser();
    for (auto _ : state) {
        if (SP_Search(user, 4, 1, 17, cond, 0, 0) != 0) {
            state.SkipWithError("search failed");
            break;
        }
    }
}

BENCHMARK(EngineQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(ListToFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(Compose)->Name("baseline_full_screen_compose")->Unit(benchmark::kMicrosecond);
// The once run turns down and back up, each way once.
void BothWaysWhenOnce(benchmark::internal::Benchmark* b) {
    if (BenchOnce()) b->Iterations(2);
}
BENCHMARK(PageTurn)->Unit(benchmark::kMicrosecond)->Apply(BothWaysWhenOnce);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    System system;
    if (!system.Start()) {
        std::fprintf(stderr, "namelist_bench: the system did not boot\n");
        system.Stop();
        return 1;
    }
    g_system = &system;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.Time("ListToFirstPage"), engine = reporter.Time("EngineQuery");
    if (list > 0 && engine > 0)
        std::printf("name list to its first page %.0f us, engine query %.0f us: %.1fx (goal: at most 3x)\n", list,
                    engine, list / engine);
    const double compose = reporter.Time("baseline_full_screen_compose");
    PrintAgainstCompose("name list to its first page", list, compose, 4);
    PrintAgainstCompose("page turn of the name list", reporter.Time("PageTurn"), compose, 2);
    g_system = nullptr;
    system.Stop();
    return 0;
}
