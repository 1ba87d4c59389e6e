/*
 * Two ways for samples to leave the engine. NullSink queues chunks and lets Advance move them to
 * the heard record according to the clock, the speed and the hold switch; no thread drives it, so
 * its methods bring the record up to date when they are called. DeviceSink passes samples to SDL's
 * own audio queue. OpenDeviceSink builds the latter, or returns null with a reason, and the sink
 * it returns owns both the device and the audio subsystem.
 */
#include "platform/engines/SoundManager/SoundSink.h"

#include <algorithm>

#include "platform/engines/SoundManager/SoundSynth.h"
#include "platform/gfx/GfxSdl.h"

namespace sound {

// Without keep_ the list never holds more than one sound, so index 0 in chunks still pending stays
// valid after the clear.
void NullSink::Begin(const std::string& what) {
    std::lock_guard<std::mutex> lock(m_);
    Advance();
    if (!keep_) heard_.sounds.clear();
    SoundManager_TestSound sound;
    sound.what = what;
    heard_.sounds.push_back(sound);
}

void NullSink::Write(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(m_);
    // Samples need a sound to belong to, so those arriving when none is recorded are dropped.
    if (heard_.sounds.empty() || count == 0) return;
    Advance();
    const auto now = std::chrono::steady_clock::now();
    if (pendingCount_ == 0) last_ = now;   // an idle device banks no time
    SoundManager_TestSound& sound = heard_.sounds.back();
    if (sound.handed == 0) sound.handedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    sound.handed += count;
    pending_.push_back({heard_.sounds.size() - 1, std::vector<int16_t>(samples, samples + count), 0});
    pendingCount_ += count;
    // At speed 0 this hears the new chunk at once, so nothing is pending afterwards unless the
    // sink is held.
    Advance();
}

size_t NullSink::Pending() {
    std::lock_guard<std::mutex> lock(m_);
    Advance();
    return pendingCount_;
}

void NullSink::Clear() {
    std::lock_guard<std::mutex> lock(m_);
    // What was due by now still counts as heard; only the rest is dropped.
    Advance();
    pending_.clear();
    pendingCount_ = 0;
}

void NullSink::Hold(bool hold) {
    std::lock_guard<std::mutex> lock(m_);
    Advance();
    held_ = hold;
    // The clock restarts here, so time spent held is not credited to the samples once the sink is
    // released.
    last_ = std::chrono::steady_clock::now();
}

SoundManager_TestHeard NullSink::Take(bool clear) {
    std::lock_guard<std::mutex> lock(m_);
    Advance();
    SoundManager_TestHeard out = heard_;
    if (clear) {
        heard_.samples.clear();
        heardCount_ = 0;
        // A sound still under way goes on as the first of the fresh record.
        if (!pending_.empty()) {
            SoundManager_TestSound last = heard_.sounds.back();
            last.first = 0;
            last.count = 0;
            heard_.sounds.assign(1, last);
            // The list now has a single entry, so each pending chunk must point to it; an old
            // index would reach past the end in Advance.
            for (Chunk& c : pending_) c.sound = 0;
        } else {
            heard_.sounds.clear();
        }
    }
    return out;
}

size_t NullSink::HandedSounds() {
    // No Advance is needed, since handed changes in Write and not as samples are heard.
    std::lock_guard<std::mutex> lock(m_);
    return static_cast<size_t>(std::count_if(heard_.sounds.begin(), heard_.sounds.end(),
                                             [](const SoundManager_TestSound& s) { return s.handed > 0; }));
}

// Moves into the heard samples what a device would have played since the last call.
void NullSink::Advance() {
    const auto now = std::chrono::steady_clock::now();
    size_t budget = pendingCount_;
    if (held_) {
        budget = 0;
    } else if (speed_ > 0) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        budget = std::min(budget, static_cast<size_t>(seconds * kSoundRate * speed_));
        if (budget == 0) return;   // the fraction counts towards the next call
    }
    last_ = now;
    // One budget may span chunks: with 500 to hear and chunks of 300 and 400, the first is removed
    // and the second stays with 200 used.
    while (budget > 0 && !pending_.empty()) {
        Chunk& c = pending_.front();
        const size_t n = std::min(budget, c.samples.size() - c.used);
        SoundManager_TestSound& sound = heard_.sounds[c.sound];
        // first is the sound's offset in the heard samples, fixed when its first sample is heard,
        // so a sound cut off before that keeps a count of 0.
        if (sound.count == 0) sound.first = heardCount_;
        if (keep_) heard_.samples.insert(heard_.samples.end(), c.samples.begin() + c.used, c.samples.begin() + c.used + n);
        heardCount_ += n;
        sound.count += n;
        c.used += n;
        budget -= n;
        pendingCount_ -= n;
        if (c.used == c.samples.size()) pending_.pop_front();
    }
}

namespace {
class DeviceSink : public Sink {
public:
    explicit DeviceSink(SDL_AudioDeviceID device) : device_(device) {}
    ~DeviceSink() override {
        gfx::Sdl()->CloseAudioDevice(device_);
        gfx::Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    }
    void Begin(const std::string&) override {}
    void Write(const int16_t* samples, size_t count) override {
        // SDL counts the queue in bytes: 512 samples are 1024 bytes. Pending divides by the same
        // size to get back to samples.
        gfx::Sdl()->QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(int16_t)));
    }
    size_t Pending() override { return gfx::Sdl()->GetQueuedAudioSize(device_) / sizeof(int16_t); }
    void Clear() override { gfx::Sdl()->ClearQueuedAudio(device_); }

private:
    SDL_AudioDeviceID device_;
};
}  // namespace

std::unique_ptr<Sink> OpenDeviceSink(std::string* why) {
    if (!gfx::Sdl()) {
        *why = gfx::SdlLoadError();
        return nullptr;
    }
    if (gfx::Sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = gfx::Sdl()->GetError();
        return nullptr;
    }
    // The zeroed spec leaves the callback null, which SDL requires for QueueAudio to work.
    SDL_AudioSpec want{};
    want.freq = kSoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    // The last 0 allows no changes to the format, so SDL converts for the hardware and the sink
    // can go on writing mono 16-bit samples at kSoundRate.
    const SDL_AudioDeviceID device = gfx::Sdl()->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        *why = gfx::Sdl()->GetError();
        // Undoes the InitSubSystem above, as no DeviceSink exists to do it in its destructor. The
        // error text is copied first, before another SDL call could replace it.
        gfx::Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; without this the queue would fill and never play.
    gfx::Sdl()->PauseAudioDevice(device, 0);
    return std::make_unique<DeviceSink>(device);
}

}  // namespace sound
