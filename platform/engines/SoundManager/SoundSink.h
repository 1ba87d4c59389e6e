// Where the engine's samples go: the SDL2 audio device when there is one, else a null
// sink that hears them at a device's pace.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engines/SoundManager.h"

namespace sound {

class Sink {
public:
    virtual ~Sink() = default;
    // Starts a new sound; what follows until the next Begin belongs to it.
    virtual void Begin(const std::string& what) = 0;
    virtual void Write(const int16_t* samples, size_t count) = 0;
    // Samples handed over and not yet heard.
    virtual size_t Pending() = 0;
    // Drops what is not yet heard (a sound cut off).
    virtual void Clear() = 0;
};

// Hears `speed` times faster than real time (0: at once), nothing while held. Only a sink
// made to `keep` them remembers the samples (for tests); a headless run forgets them.
class NullSink : public Sink {
public:
    NullSink(int speed, bool keep) : speed_(speed), keep_(keep) {}
    void Begin(const std::string& what) override;
    void Write(const int16_t* samples, size_t count) override;
    size_t Pending() override;
    void Clear() override;
    void Hold(bool hold);
    SoundManager_TestHeard Take(bool clear);
    size_t HandedSounds();

private:
    struct Chunk {
        size_t sound;
        std::vector<int16_t> samples;
        size_t used = 0;
    };
    void Advance();
    std::mutex m_;
    const int speed_;
    const bool keep_;
    bool held_ = false;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::deque<Chunk> pending_;
    size_t pendingCount_ = 0;
    size_t heardCount_ = 0;
    SoundManager_TestHeard heard_;
};

// The default audio device through SDL2; null (with the reason) when there is none.
std::unique_ptr<Sink> OpenDeviceSink(std::string* why);

}  // namespace sound
