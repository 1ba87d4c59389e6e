// Build-time maker of the program folder's sound files: 16-bit mono WAV files of chimes,
// pauses and espeak-ng speech.
//   soundgen OUT.wav PART...
//   PART: chime:HZ/MS[,HZ/MS...]   pause:MS   say:VOICE:TEXT (UTF-8)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engines/SoundManager/SoundSynth.h"

namespace {

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // Both helpers write the bytes as they lie in memory; WAV wants little-endian, so this relies
    // on a little-endian machine.
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8, plus the data.
    // 1000 samples give 2000 data bytes and 2036 here.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);   // PCM
    u16(1);   // mono
    u32(sound::kSoundRate);
    u32(sound::kSoundRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(samples.data()), data);
    return static_cast<bool>(f);
}

// Appends the part's samples to out. On false, samples may already have been added, so the caller
// has to give up the whole list, as main does.
bool AddPart(const std::string& part, sound::Speech& speech, std::vector<int16_t>* out) {
    if (part.rfind("chime:", 0) == 0) {
        std::vector<sound::Note> notes;
        size_t at = 6;
        while (at < part.size()) {
            int hz = 0, ms = 0;
            if (std::sscanf(part.c_str() + at, "%d/%d", &hz, &ms) != 2 || hz <= 0 || ms <= 0) return false;
            notes.push_back({hz, ms});
            // In "chime:880/120,660/200" the first note is read at 6, the comma is at 13 and the
            // next note starts at 14. A trailing comma ends the loop without an error.
            const size_t comma = part.find(',', at);
            at = comma == std::string::npos ? part.size() : comma + 1;
        }
        const std::vector<int16_t> chime = sound::Chime(notes);
        out->insert(out->end(), chime.begin(), chime.end());
        return !notes.empty();
    }
    if (part.rfind("pause:", 0) == 0) {
        const int ms = std::atoi(part.c_str() + 6);
        const std::vector<int16_t> silence = sound::Silence(ms);
        out->insert(out->end(), silence.begin(), silence.end());
        // atoi gives 0 for text that is no number, so that fails here as well.
        return ms > 0;
    }
    if (part.rfind("say:", 0) == 0) {
        // Only the first colon after the voice separates: "say:en:Time: now" speaks "Time: now"
        // with voice "en".
        const size_t colon = part.find(':', 4);
        if (colon == std::string::npos) return false;
        if (!speech.Open() || !speech.SetVoice(part.substr(4, colon - 4))) {
            std::fprintf(stderr, "soundgen: no espeak-ng voice %s\n", part.substr(4, colon - 4).c_str());
            return false;
        }
        const size_t before = out->size();
        speech.Say(part.substr(colon + 1), [out](const int16_t* s, size_t n) {
            out->insert(out->end(), s, s + n);
            return true;
        });
        // Judged by the samples that arrived, so a text that yields no sound fails the part.
        return out->size() > before;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: soundgen OUT.wav PART...\n");
        return 2;
    }
    sound::Speech speech;
    std::vector<int16_t> samples;
    // Parts are joined in argument order and the file is opened only after the last one, so a
    // failed part leaves an existing output untouched.
    for (int i = 2; i < argc; ++i) {
        if (!AddPart(argv[i], speech, &samples)) {
            std::fprintf(stderr, "soundgen: cannot make \"%s\"\n", argv[i]);
            return 1;
        }
    }
    if (!WriteWave(argv[1], samples)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
