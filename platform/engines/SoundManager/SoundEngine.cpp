#include "platform/engines/SoundManager/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/edbs/EDBS.h"
#include "platform/engines/SoundManager/SoundSink.h"
#include "platform/engines/SoundManager/SoundSynth.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace sound {

namespace {
constexpr uint32_t kFullLevel = 65535;
// The engine stays this far ahead of what is heard, so a cut, a mute or a new volume
// is heard within a fifth of a second.
constexpr size_t kAhead = kSoundRate / 5;

struct Current {
    bool active = false;
    bool cut = false;
    std::string file;
    int32_t channel = 0;
    int priority = 0;
};

struct State {
    std::mutex m;
    std::condition_variable cv;
    std::thread thread;
    bool running = false;
    bool stop = false;
    std::deque<Request> waiting;
    Current current;
    std::unique_ptr<Sink> sink;
    NullSink* nullSink = nullptr;   // the sink when it is the null one
    uint32_t level = kFullLevel;
    bool muted = false;
    bool outputOn = true;
    int32_t testSpeed = -1;
    std::set<std::string> reported;
};

State& S() {
    static State* s = new State;
    return *s;
}

// One error-report line per cause for the whole run, so a missing file played at every
// GPS fix does not fill the card.
void ReportOnce(const std::string& key, const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(S().m);
        if (!S().reported.insert(key).second) return;
    }
    VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "%s", line.c_str());
    VKL_Fenrik_DebugPrintf("[SND] %s\n", line.c_str());
}

bool SameKind(const Request& a, const Request& b) {
    if (a.wave || b.wave) return a.wave && b.wave && a.file == b.file;
    return a.kind == b.kind && a.channel == b.channel;
}

const char* VoiceFor(int32_t languageFlag, int32_t voiceType) {
    if (languageFlag == 1) return voiceType == 0 ? "en+f3" : "en+m3";
    // Sichuan and Northeast speech have no voice of their own: Mandarin in other timbres.
    static const char* const kChinese[] = {"cmn+f3", "cmn+m3", "cmn+m1", "yue", "cmn+m2"};
    return voiceType >= 0 && voiceType <= 4 ? kChinese[voiceType] : kChinese[0];
}

// Hands samples over at the level asked, keeping no more than kAhead ahead of the ear.
// False once the sound is cut off.
bool Emit(const int16_t* samples, size_t count) {
    State& s = S();
    std::vector<int16_t> scaled(1024);
    while (count > 0) {
        const size_t n = std::min(count, scaled.size());
        // Written under the lock, so that no piece of a sound gets in after it was cut off.
        std::unique_lock<std::mutex> lock(s.m);
        while (!s.current.cut && s.sink->Pending() > kAhead) s.cv.wait_for(lock, std::chrono::milliseconds(5));
        if (s.current.cut) return false;
        const int32_t level = static_cast<int32_t>(s.level);
        for (size_t i = 0; i < n; ++i)
            scaled[i] = static_cast<int16_t>(static_cast<int32_t>(samples[i]) * level / 65535);
        s.sink->Write(scaled.data(), n);
        samples += n;
        count -= n;
    }
    return true;
}

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A PCM sound file (8 or 16 bits, any channels and rate) as mono samples at kSoundRate;
// empty with `why` set when the file cannot be used.
std::vector<int16_t> DecodeWave(const std::vector<uint8_t>& file, std::string* why) {
    const size_t size = file.size();
    if (size < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        *why = "not a RIFF WAVE file";
        return {};
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= size && !(data && channels);) {
        const uint8_t* chunk = file.data() + at;
        const size_t length = std::min<size_t>(Le32(chunk + 4), size - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            // The extensible form names its real format in its first two bytes of subformat.
            if (format == 0xFFFE && length >= 26) format = Le16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataBytes = length;
        }
        at += 8 + length + (length & 1);
    }
    if (!channels) {
        *why = "no format chunk";
        return {};
    }
    if (format != 1 || (bits != 8 && bits != 16) || rate == 0 || rate > 384000) {
        *why = "not 8- or 16-bit PCM";
        return {};
    }
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    const size_t frames = data ? dataBytes / frameBytes : 0;
    if (frames == 0) {
        *why = "no sound data";
        return {};
    }
    auto sampleAt = [&](size_t frame) {
        int32_t sum = 0;
        const uint8_t* f = data + frame * frameBytes;
        for (uint16_t c = 0; c < channels; ++c)
            sum += bits == 8 ? (static_cast<int32_t>(f[c]) - 128) * 256 : static_cast<int16_t>(Le16(f + 2 * c));
        return static_cast<double>(sum) / channels;
    };
    // Linear interpolation to the engine's rate.
    const size_t count = static_cast<size_t>(static_cast<uint64_t>(frames) * kSoundRate / rate);
    std::vector<int16_t> out(count);
    const double step = static_cast<double>(rate) / kSoundRate;
    for (size_t i = 0; i < count; ++i) {
        const double position = i * step;
        const size_t k = static_cast<size_t>(position);
        const double a = sampleAt(std::min(k, frames - 1)), b = sampleAt(std::min(k + 1, frames - 1));
        out[i] = static_cast<int16_t>(std::lround(a + (b - a) * (position - static_cast<double>(k))));
    }
    return out;
}

}  // namespace

// Read here rather than through the sound output library, so that a program without a
// sound device (headless, the null sink) never loads that library for its sound files.
std::vector<int16_t> LoadWave(const std::string& path) {
    constexpr size_t kMaxFile = 64u << 20;
    std::string bytes, why;
    if (VKL_File_ReadAll(path.c_str(), kMaxFile, &bytes) != 0) why = "cannot be read";
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    std::vector<int16_t> out = why.empty() ? DecodeWave(file, &why) : std::vector<int16_t>();
    if (!why.empty()) ReportOnce("wave " + path, "sound file " + path + " not played: " + why);
    return out;
}

void PlayPrompt(Speech& speech, const Request& r) {
    int32_t voiceType = 0;
    if (EDBS_GetVoiceType(&voiceType) != EDBS_OK) voiceType = 0;
    for (const PromptPart& part : r.text.parts) {
        if (part.tone != kToneNone) {
            const std::vector<int16_t> tone = ToneSamples(part.tone);
            if (!Emit(tone.data(), tone.size())) return;
            continue;
        }
        if (!speech.IsOpen()) continue;
        const std::string wanted = VoiceFor(r.languageFlag, voiceType);
        const std::string plain = r.languageFlag == 1 ? "en" : "cmn";
        if (!speech.SetVoice(wanted) && !speech.SetVoice(plain)) {
            ReportOnce("voice " + plain, "voice " + wanted + " missing: texts are not spoken");
            continue;
        }
        bool cut = false;
        speech.Say(part.words, [&cut](const int16_t* samples, size_t count) { return !(cut = !Emit(samples, count)); });
        if (cut) return;
    }
}

void Play(Speech& speech, const Request& r) {
    if (r.wave) {
        const std::vector<int16_t> samples = LoadWave(r.file);
        Emit(samples.data(), samples.size());
    } else {
        PlayPrompt(speech, r);
    }
    // One voice at a time: the next sound starts when this one has been heard.
    State& s = S();
    std::unique_lock<std::mutex> lock(s.m);
    while (!s.current.cut && s.sink->Pending() > 0) s.cv.wait_for(lock, std::chrono::milliseconds(5));
}

void RefreshMute() {
    int32_t mute = 0;
    if (EDBS_GetMute(&mute) != EDBS_OK) return;   // no store: the last word holds
    std::lock_guard<std::mutex> lock(S().m);
    S().muted = mute != 0;
}

// A prompt's words as one line, its chimes as "*".
std::string WordsOf(const PromptText& text) {
    std::string line;
    for (const PromptPart& part : text.parts) {
        if (!line.empty()) line += ' ';
        line += part.tone != kToneNone ? std::string("*") : part.words;
    }
    return line;
}

void Loop() {
    State& s = S();
    Speech speech;
    if (!speech.Open()) ReportOnce("speech", "espeak-ng voice data not found: texts are not spoken");
    // Loaded before the first prompt, so that it starts without the voice's load time.
    int32_t voiceType = 0;
    if (EDBS_GetVoiceType(&voiceType) != EDBS_OK) voiceType = 0;
    speech.SetVoice(VoiceFor(0, voiceType));
    for (;;) {
        Request r;
        {
            std::unique_lock<std::mutex> lock(s.m);
            s.cv.wait(lock, [&s] { return s.stop || !s.waiting.empty(); });
            if (s.stop) break;
            r = std::move(s.waiting.front());
            s.waiting.pop_front();
            s.current = Current{true, false, r.wave ? r.file : std::string(), r.channel, r.priority};
        }
        RefreshMute();
        bool audible;
        uint32_t level;
        {
            std::lock_guard<std::mutex> lock(s.m);
            audible = !s.muted && s.outputOn;
            level = s.level;
            if (audible) s.sink->Begin(r.what);
        }
        // What is played, and how loud, can be followed from outside in the debug output.
        VKL_Fenrik_DebugPrintf("[SND] %s %s at volume %u\n", audible ? "play" : "silent", r.what.c_str(),
                               (level * 100 + kFullLevel / 2) / kFullLevel);
        if (!r.wave) VKL_Fenrik_DebugPrintf("[SND] words %s\n", WordsOf(r.text).c_str());
        if (audible) Play(speech, r);
        std::lock_guard<std::mutex> lock(s.m);
        s.current = Current();
        s.cv.notify_all();
    }
    speech.Close();
}

// Under the lock: cut off the sound under way; what it handed over is not heard.
void CutCurrent() {
    State& s = S();
    if (!s.current.active) return;
    s.current.cut = true;
    if (s.sink) s.sink->Clear();
    s.cv.notify_all();
}
}  // namespace

int PriorityOfKind(int32_t kind) {
    if (kind == 6) return 3;   // guidance prompts and route notices
    if (kind == 8) return 2;   // route results
    return 1;                  // spoken texts and sound files
}

int32_t Engine_Start() {
    State& s = S();
    std::unique_lock<std::mutex> lock(s.m);
    if (s.running) return 0;
    const char* headless = std::getenv("NAVI_HEADLESS");
    const char* choice = std::getenv("NAVI_SOUND");
    std::unique_ptr<Sink> sink;
    if (s.testSpeed >= 0) {
        auto null = std::make_unique<NullSink>(s.testSpeed, true);
        s.nullSink = null.get();
        sink = std::move(null);
    } else if (!(headless && std::strcmp(headless, "1") == 0) && !(choice && std::strcmp(choice, "null") == 0)) {
        std::string why;
        lock.unlock();
        sink = OpenDeviceSink(&why);
        if (!sink) ReportOnce("device", "no audio device (" + why + "): sounds are not heard");
        lock.lock();
    }
    if (!sink) {
        auto null = std::make_unique<NullSink>(1, false);
        s.nullSink = null.get();
        sink = std::move(null);
    }
    s.sink = std::move(sink);
    lock.unlock();
    // The driver's volume from the last run; the settings store writes it only on a change.
    int32_t volume = 0;
    if (EDBS_GetVolume(&volume) == EDBS_OK && volume >= 0 && volume <= 100) Engine_SetLevel(volume * 65535u / 100);
    RefreshMute();
    lock.lock();
    s.stop = false;
    s.running = true;
    s.thread = std::thread(Loop);
    return 0;
}

void Engine_Stop() {
    State& s = S();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (!s.running) return;
        s.stop = true;
        s.waiting.clear();
        CutCurrent();
        s.cv.notify_all();
        worker = std::move(s.thread);
    }
    worker.join();
    std::lock_guard<std::mutex> lock(s.m);
    s.running = false;
    s.sink.reset();
    s.nullSink = nullptr;
}

void Engine_Reset() {
    std::lock_guard<std::mutex> lock(S().m);
    S().level = kFullLevel;
    S().muted = false;
    S().outputOn = true;
}

void Engine_Play(Request r) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    if (!s.running) return;
    const bool interrupt = !r.wave && r.text.interrupt;
    // A newer prompt of the same kind takes the place of one still waiting.
    auto same = std::find_if(s.waiting.begin(), s.waiting.end(), [&r](const Request& w) { return SameKind(w, r); });
    if (same != s.waiting.end() && !interrupt) {
        *same = std::move(r);
        s.cv.notify_all();
        return;
    }
    if (same != s.waiting.end()) s.waiting.erase(same);
    const int p = r.priority;
    // What matters more goes first; among equals, the order asked, unless it interrupts.
    auto at = interrupt ? std::find_if(s.waiting.begin(), s.waiting.end(), [p](const Request& w) { return w.priority <= p; })
                        : std::find_if(s.waiting.begin(), s.waiting.end(), [p](const Request& w) { return w.priority < p; });
    s.waiting.insert(at, std::move(r));
    // A guidance prompt is never cut off by a lesser sound.
    if (s.current.active && (p > s.current.priority || (interrupt && p == s.current.priority))) CutCurrent();
    s.cv.notify_all();
}

void Engine_StopWave(const std::string& file) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.waiting.erase(std::remove_if(s.waiting.begin(), s.waiting.end(),
                                   [&file](const Request& w) { return w.wave && w.file == file; }),
                    s.waiting.end());
    if (s.current.active && s.current.file == file) CutCurrent();
}

void Engine_DropChannel(int32_t channel) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.waiting.erase(std::remove_if(s.waiting.begin(), s.waiting.end(),
                                   [channel](const Request& w) { return !w.wave && w.channel == channel; }),
                    s.waiting.end());
    if (s.current.active && s.current.file.empty() && s.current.channel == channel) CutCurrent();
}

void Engine_SetLevel(uint32_t level) {
    std::lock_guard<std::mutex> lock(S().m);
    S().level = std::min(level, kFullLevel);
}

void Engine_Mute() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.muted = true;
    s.waiting.clear();
    CutCurrent();
}

void Engine_EnableOutput(bool on) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.m);
    s.outputOn = on;
    if (!on) {
        s.waiting.clear();
        CutCurrent();
    }
}

void Engine_Test_UseNullSink(int32_t speed) {
    std::lock_guard<std::mutex> lock(S().m);
    S().testSpeed = speed;
}

void Engine_Test_HoldSink(bool hold) {
    std::lock_guard<std::mutex> lock(S().m);
    if (S().nullSink) S().nullSink->Hold(hold);
    S().cv.notify_all();
}

SoundManager_TestHeard Engine_Test_Heard(bool clear) {
    std::lock_guard<std::mutex> lock(S().m);
    return S().nullSink ? S().nullSink->Take(clear) : SoundManager_TestHeard();
}

bool Engine_Test_WaitIdle(int32_t timeoutMs) {
    State& s = S();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(s.m);
    while (!s.waiting.empty() || s.current.active || (s.sink && s.sink->Pending() > 0)) {
        if (s.cv.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return true;
}

bool Engine_Test_WaitHanded(size_t sounds, int32_t timeoutMs) {
    State& s = S();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(s.m);
    while (!s.nullSink || s.nullSink->HandedSounds() < sounds) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        s.cv.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2)));
    }
    return true;
}

}  // namespace sound
