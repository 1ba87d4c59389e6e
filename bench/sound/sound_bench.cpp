// Time from the request of a typical guidance prompt to its first sample handed to the
// sink, against synthesising the same text with espeak-ng directly (time to its first
// samples) in the same run. Goal: the first sample within 300 ms.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/BenchTimes.h"
#include "platform/engines/SoundManager.h"
#include "platform/engines/SoundManager/SoundSynth.h"

namespace {

// "前方300米，左转" as the guidance engine hands it over (GBK) and as espeak-ng takes it.
const char kPromptGbk[] = "\xc7\xb0\xb7\xbd" "300" "\xc3\xd7\xa3\xac\xd7\xf3\xd7\xaa";
const char kPromptUtf8[] = "前方300米，左转";

using Clock = std::chrono::steady_clock;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Seconds from the request to the first sample at the sink; negative when none came.
double EngineFirstSample() {
    SoundManager_Test_Heard(1);
    SoundManager_TextRequest text{0, 0, sizeof kPromptGbk, kPromptGbk};
    SoundManager_PromptKind kind{6, 0, 0};
    const int64_t asked = NowNs();
    SoundManager_PlayPrompt(SoundManager_CreatePrompt(&text, &kind, 0, 0));
    if (!SoundManager_Test_WaitHanded(1, 5000)) return -1;
    const SoundManager_TestHeard heard = SoundManager_Test_Heard(0);
    SoundManager_Test_WaitIdle(10000);
    return heard.sounds.empty() ? -1 : (heard.sounds[0].handedNs - asked) / 1e9;
}

void BM_SoundManager(benchmark::State& state) {
    for (auto _ : state) {
        const double s = EngineFirstSample();
        if (s < 0) {
            state.SkipWithError("no sample reached the sink");
            break;
        }
        state.SetIterationTime(s);
    }
}

int64_t g_firstNs = 0;
int OnSamples(short* samples, int count, espeak_EVENT*) {
    if (samples && count > 0 && g_firstNs == 0) g_firstNs = NowNs();
    return 0;
}

void BM_EspeakDirect(benchmark::State& state) {
    SoundManager_Stop();   // the library is used by one thread at a time
    // Started once and left running: it cannot be shut down twice in one image.
    static const bool ready = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_DONT_EXIT) ==
                              sound::kSoundRate;
    if (!ready || espeak_SetVoiceByName("cmn+f3") != EE_OK) {
        state.SkipWithError("no espeak-ng voice");
        return;
    }
    espeak_SetSynthCallback(OnSamples);
    for (auto _ : state) {
        g_firstNs = 0;
        const int64_t asked = NowNs();
        espeak_Synth(kPromptUtf8, sizeof kPromptUtf8, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        state.SetIterationTime((g_firstNs - asked) / 1e9);
    }
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/navi-sound-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    setenv("NAVI_HOME", pattern, 1);
    setenv("NAVI_CARD", pattern, 1);
    SoundManager_Test_UseNullSink(0);
    SoundManager_Init(1);
    SoundManager_Start();
    const double cold = EngineFirstSample();

    benchmark::RegisterBenchmark("SoundManager/first_sample", BM_SoundManager)
        ->UseManualTime()
        ->Iterations(BenchIterations(50))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EspeakDirect/first_sample", BM_EspeakDirect)
        ->UseManualTime()
        ->Iterations(BenchIterations(50))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SoundManager_Term();

    const double ours = reporter.Time("SoundManager/first_sample");
    const double direct = reporter.Time("EspeakDirect/first_sample");
    printf("first sample of a guidance prompt: %.2f ms through the sound engine (%.2f ms for the first one after the "
           "start), %.2f ms with espeak-ng directly; goal: within 300 ms\n",
           ours, cold * 1e3, direct);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
