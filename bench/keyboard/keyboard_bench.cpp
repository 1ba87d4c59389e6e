// The keyboards on the whole system (the service booted on the real engines over the small
// generated map). Prints each figure against its baseline measured in the same run:
// - a tap on a character key of the pinyin keyboard until the candidates and the edit box
//   are drawn, against the name-search library's own next-character query for the same
//   text (the old baseline), and against a full-screen compose of the same run with the
//   screen updates the tap made (goal: at most 2x the compose);
// - a written character recognised by the keyboard engine, against zinnia's classification
//   of the same points alone (goal: at most 1.5x).
#include <benchmark/benchmark.h>

#include "bench/BenchScreens.h"
#include "bench/BenchTimes.h"

#include <zinnia.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Form/Components/EditBox.h"
#include "Form/FormManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "tests/GbkText.h"
#include "tests/support/JourneySession.h"

namespace {

constexpr int32_t kBeijing = 0x11000000;
constexpr uint32_t kEdit = 0x4E000003, kDelete = 0x4E000005, kCandidate0 = 0x0D010001, kSyllable0 = 0x0D010001, kLetterA = 0x0D020000;

struct Typed {
    const char* letters;
    std::string character;   // GBK
};

const std::vector<Typed>& Texts() {
    // Two first characters in turn, so that each tap asks the library again.
    static const std::vector<Typed> texts = {{"zhong", ToGbk("中")}, {"ren", ToGbk("人")}};
    return texts;
}

class System : public JourneySession {
public:
    bool Open() {
        if (!Start()) return false;
        std::error_code ec;
        std::filesystem::create_directory_symlink(std::string(NAVI_TEST_ROOT) + "/InputData", Home() + "/InputData", ec);
        return true;
    }
    std::string EditText() {
        UIComponent* c = Control(kEdit);
        return c && c->AsEditBox() ? c->AsEditBox()->GetText().c_str() : std::string();
    }
    // The pinyin keyboard of the name search with the syllable's characters on its candidate
    // keys; the candidate key of `character`, 0 when it is not there.
    uint32_t ReadyToTap(const Typed& t) {
        while (!EditText().empty() || Pressable(kDelete)) {
            if (!Tap(kDelete)) return 0;
        }
        for (const char* c = t.letters; *c; ++c)
            if (!Tap(kLetterA + static_cast<uint32_t>(*c - 'a'))) return 0;
        if (!Tap(kSyllable0)) return 0;
        for (uint32_t i = 0; i < 6; ++i)
            if (Text(kCandidate0 + i) == t.character) {
                Tick(200);   // the next pen down needs no wait
                return kCandidate0 + i;
            }
        return 0;
    }
};

System* g_system = nullptr;

void KeyTap(benchmark::State& state) {
    System& s = *g_system;
    size_t k = 0;
    UpdateCounter counter;
    for (auto _ : state) {
        state.PauseTiming();
        const Typed& t = Texts()[k++ % Texts().size()];
        const uint32_t key = s.ReadyToTap(t);
        FormManager::GetInstance().Flush();
        state.ResumeTiming();
        counter.Start();
        if (!key || !s.Tap(key) || s.EditText() != t.character) {
            state.SkipWithError("the candidate did not go into the text");
            break;
        }
        FormManager::GetInstance().Flush();
        counter.Stop();
    }
    counter.Report(state);
}

void LibraryNextCharacters(benchmark::State& state) {
    UILib_SearchBase* library = UILib_SearchMgr::Instance().GetLibrary(8);
    size_t k = 0;
    UIString next;
    for (auto _ : state) {
        const Typed& t = Texts()[k++ % Texts().size()];
        library->ClearKeyword();
        library->InsertTextEach(UIString(t.character.c_str()), 0);
        library->GetNextLetters(next);
        benchmark::DoNotOptimize(next.length());
    }
    library->ClearKeyword();
}

// 大 as a finger writes it on the pad, a point every few pixels.
std::vector<std::vector<std::pair<int, int>>> Written() {
    const std::vector<std::vector<std::pair<int, int>>> lines = {
        {{60, 100}, {340, 100}}, {{200, 20}, {200, 100}, {170, 170}, {80, 250}}, {{185, 140}, {340, 250}}};
    std::vector<std::vector<std::pair<int, int>>> out;
    for (const auto& s : lines) {
        std::vector<std::pair<int, int>> p;
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            const double dx = s[i + 1].first - s[i].first, dy = s[i + 1].second - s[i].second;
            const int steps = std::max(1, static_cast<int>(std::hypot(dx, dy) / 8));
            for (int j = 0; j < steps; ++j)
                p.push_back({static_cast<int>(s[i].first + dx * j / steps), static_cast<int>(s[i].second + dy * j / steps)});
        }
        p.push_back(s.back());
        out.push_back(p);
    }
    return out;
}

void EngineRecognition(benchmark::State& state) {
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.OpenRecognizerFile();
    kb.LoadRecognizerData();
    kb.InitRecognizer(0x3F00);
    if (!kb.RecognizerReady) {
        state.SkipWithError("no recogniser");
        return;
    }
    const auto strokes = Written();
    UIString candidates;
    for (auto _ : state) {
        for (const auto& s : strokes) {
            for (const auto& p : s) kb.AddStrokePoint(p.first, p.second);
            kb.EndStroke();
        }
        kb.Recognize(candidates);
        if (candidates.empty()) {
            state.SkipWithError("nothing recognised");
            break;
        }
    }
    kb.ExitRecognizer();
    kb.FreeRecognizerData();
}

void ZinniaAlone(benchmark::State& state) {
    zinnia_recognizer_t* z = zinnia_recognizer_new();
    if (!zinnia_recognizer_open(z, NAVI_ZINNIA_MODEL)) {
        zinnia_recognizer_destroy(z);
        state.SkipWithError("no model");
        return;
    }
    const auto strokes = Written();
    for (auto _ : state) {
        zinnia_character_t* c = zinnia_character_new();
        zinnia_character_set_width(c, 400);
        zinnia_character_set_height(c, 400);
        for (size_t s = 0; s < strokes.size(); ++s)
            for (const auto& p : strokes[s]) zinnia_character_add(c, s, p.first, p.second + 60);
        zinnia_result_t* r = zinnia_recognizer_classify(z, c, 100);
        benchmark::DoNotOptimize(r);
        zinnia_result_destroy(r);
        zinnia_character_destroy(c);
    }
    zinnia_recognizer_destroy(z);
}

BENCHMARK(LibraryNextCharacters)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(KeyTap)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FullScreenCompose)->Name("baseline_full_screen_compose")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ZinniaAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(EngineRecognition)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("NAVI_DEBUG_OUTPUT", "0", 0);
    benchmark::Initialize(&argc, argv);
    System system;
    if (!system.Open()) {
        std::fprintf(stderr, "keyboard_bench: the system did not boot\n");
        system.Stop();
        return 1;
    }
    g_system = &system;
    UILib_Common::Instance().SetCurrentAreaCode(kBeijing);
    UILib_Status::Instance().SearchMode = 0;
    UILib_KeyBoard::Instance().SetInputMode(1);
    if (!system.OpenCell(13)) {
        std::fprintf(stderr, "keyboard_bench: no pinyin keyboard\n");
        system.Stop();
        return 1;
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tap = reporter.Time("KeyTap"), query = reporter.Time("LibraryNextCharacters");
    if (tap > 0 && query > 0)
        std::printf("key tap to the drawn candidates %.0f us, library next-character query %.0f us: %.1fx (goal: at most 3x)\n",
                    tap, query, tap / query);
    PrintAgainstCompose("key tap to the drawn candidates", tap, reporter.Time("baseline_full_screen_compose"), 2);
    const double engine = reporter.Time("EngineRecognition"), zinnia = reporter.Time("ZinniaAlone");
    if (engine > 0 && zinnia > 0)
        std::printf("written character recognised %.0f us, zinnia alone %.0f us: %.2fx (goal: at most 1.5x)\n", engine,
                    zinnia, engine / zinnia);
    g_system = nullptr;
    system.CloseScreens();
    system.Stop();
    return 0;
}
