#include "platform/engines/SoundManager/SoundSynth.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>

namespace sound {

std::vector<int16_t> Chime(const std::vector<Note>& notes) {
    std::vector<int16_t> out;
    const double twoPi = 2.0 * 3.14159265358979323846;
    for (const Note& n : notes) {
        const size_t count = static_cast<size_t>(n.lengthMs) * kSoundRate / 1000;
        const size_t attack = kSoundRate / 200;   // 5 ms, so the note starts without a click
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSoundRate;
            const double envelope = (i < attack ? static_cast<double>(i) / attack : 1.0) * std::exp(-4.0 * t) *
                                    (1.0 - static_cast<double>(i) / count);
            const double wave = std::sin(twoPi * n.frequency * t) + 0.3 * std::sin(twoPi * 2.0 * n.frequency * t);
            out.push_back(static_cast<int16_t>(std::lround(16000.0 * envelope * wave)));
        }
    }
    return out;
}

std::vector<int16_t> Silence(int lengthMs) {
    return std::vector<int16_t>(static_cast<size_t>(lengthMs) * kSoundRate / 1000, 0);
}

namespace {
using Out = std::function<bool(const int16_t*, size_t)>;

int OnSamples(short* samples, int count, espeak_EVENT* events) {
    const Out* out = events ? static_cast<const Out*>(events->user_data) : nullptr;
    if (!out || !samples || count <= 0) return 0;
    return (*out)(samples, static_cast<size_t>(count)) ? 0 : 1;
}
}  // namespace

Speech::~Speech() { Close(); }

bool Speech::Open() {
    // The library is started once for the whole run: it cannot be started again after it
    // has been shut down.
    static const bool ready = [] {
        // Small buffers: the first samples come out after 40 ms of speech has been made.
        return espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_DONT_EXIT) == kSoundRate;
    }();
    open_ = ready;
    voice_.clear();
    return open_;
}

void Speech::Close() { open_ = false; }

bool Speech::SetVoice(const std::string& name) {
    if (!open_) return false;
    if (name == voice_) return true;
    if (espeak_SetVoiceByName(name.c_str()) != EE_OK) return false;
    voice_ = name;
    return true;
}

bool Speech::Say(const std::string& utf8, const Out& out) {
    if (!open_ || voice_.empty()) return false;
    Out copy = out;
    espeak_SetSynthCallback(OnSamples);
    const espeak_ERROR e = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                        nullptr, &copy);
    return e == EE_OK;
}

}  // namespace sound
