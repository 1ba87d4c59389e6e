// Sample making shared by the sound engine and the build-time sound generator: chimes
// and espeak-ng speech, 16-bit mono at kSoundRate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sound {

constexpr int kSoundRate = 22050;

struct Note {
    int frequency;   // Hz
    int lengthMs;
};
// Bell-like notes one after another, each a decaying sine with a soft overtone.
std::vector<int16_t> Chime(const std::vector<Note>& notes);
std::vector<int16_t> Silence(int lengthMs);

// espeak-ng, used from one thread at a time (the library keeps global state).
class Speech {
public:
    Speech();
    ~Speech();
    // False when the library or its voice data cannot be found.
    bool Open();
    void Close();
    bool IsOpen() const { return lib_ != nullptr; }
    // An espeak-ng voice name such as "cmn+f3"; false when no such voice.
    bool SetVoice(const std::string& name);
    // Speaks UTF-8 text; `out` receives the samples as they are made and stops the
    // synthesis by returning false. False when the text could not be spoken.
    bool Say(const std::string& utf8, const std::function<bool(const int16_t*, size_t)>& out);

private:
    struct Library;
    std::unique_ptr<Library> lib_;
    std::string voice_;
};

}  // namespace sound
