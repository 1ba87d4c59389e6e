// The sound engine: one voice at a time on a thread of its own, a queue ordered by
// priority, volume, mute and the output switch applied as the samples are handed over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engines/SoundManager.h"
#include "platform/engines/SoundManager/SoundText.h"

namespace sound {

struct Request {
    std::string what;        // "prompt N" or the sound file's path
    bool wave = false;
    std::string file;
    PromptText text;
    int32_t languageFlag = 0;
    int32_t kind = 0;        // prompt kind; waves use kWaveKind
    int32_t channel = 0;
    int priority = 1;
};
constexpr int32_t kWaveKind = -1;

int PriorityOfKind(int32_t kind);

int32_t Engine_Start();
void Engine_Stop();
void Engine_Reset();     // forgets mute and volume, as a fresh library would
void Engine_Play(Request request);
void Engine_StopWave(const std::string& file);
void Engine_DropChannel(int32_t channel);
void Engine_SetLevel(uint32_t level);
void Engine_Mute();
void Engine_EnableOutput(bool on);

// Tests.
void Engine_Test_UseNullSink(int32_t speed);
void Engine_Test_HoldSink(bool hold);
SoundManager_TestHeard Engine_Test_Heard(bool clear);
bool Engine_Test_WaitIdle(int32_t timeoutMs);
bool Engine_Test_WaitHanded(size_t sounds, int32_t timeoutMs);

}  // namespace sound
