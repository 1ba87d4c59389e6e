// Sound manager: volume, mute, the output switch, sound files and the guidance voice
// prompts, spoken with espeak-ng and played on the engine's own thread through the SDL2
// audio device, or into a null sink where there is none (NAVI_HEADLESS=1 or NAVI_SOUND=null
// ask for it). Every call is also recorded in order (SoundManager_Test_Log).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int32_t SoundManager_Init(int32_t mode);
int32_t SoundManager_Start();
int32_t SoundManager_Stop();
int32_t SoundManager_Term();

// Level 0..65535; -1 (nothing changes) when refused.
int32_t SoundManager_SetVolume(uint32_t level);
int32_t SoundManager_OnMute(int32_t value);
int32_t SoundManager_EnableOutput(int32_t flag);
int32_t SoundManager_Aux();
// Operation 6 of the sound manager, called once the start-up warning has gone; it changes
// nothing that is heard here (recorded like every call).
int32_t SoundManager_Call6(int32_t value);
// A further request to the sound manager with its value; nothing that is heard changes for
// it here (recorded like every call). 0.
int32_t SoundManager_Request(int32_t request, int32_t value);
int32_t SoundManager_Control(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t SoundManager_PlayWave(const char* soundFile, int32_t flag, int32_t value);

// Prompt texts: mode 1 appends the text of prompt `number` (12 route notice,
// 13 lead-in), mode 0 appends `text`. -1 when the result would not fit `size`.
enum { SOUNDMANAGER_APPEND_LITERAL = 0, SOUNDMANAGER_APPEND_PROMPT = 1 };
int32_t SoundManager_AppendText(char* buffer, size_t size, int32_t number, const char* text, int32_t mode);

struct SoundManager_TextRequest {
    int32_t languageFlag;   // 1 = the second voice language
    int32_t reserved;
    uint32_t length;        // bytes of `text` including the terminator
    const char* text;       // GBK; prompt codes such as "1110*" are allowed
};
struct SoundManager_PromptKind {
    int32_t kind;   // 6 notice, 8 result, 10 spoken text
    int32_t channel;
    int32_t option;
};
// A handle (> 0) for SoundManager_PlayPrompt, 0 on failure.
int32_t SoundManager_CreatePrompt(const SoundManager_TextRequest* text, const SoundManager_PromptKind* kind,
                                  int32_t third, int32_t fourth);
int32_t SoundManager_PlayPrompt(int32_t handle);

// Tests: what the null sink has heard, each sound with where it begins in the samples
// (22050 per second, mono) and when its first sample was handed over.
struct SoundManager_TestSound {
    std::string what;          // "prompt N" (the handle) or the sound file's path
    size_t first = 0;          // its first sample heard (when count > 0)
    size_t count = 0;          // samples of it heard
    size_t handed = 0;         // samples of it handed to the sink
    int64_t handedNs = 0;      // steady clock, its first sample handed over
};
struct SoundManager_TestHeard {
    std::vector<int16_t> samples;
    std::vector<SoundManager_TestSound> sounds;
};
// From the next start on use the null sink, hearing `speed` times faster than real time
// (0: at once); -1 goes back to the machine's own choice.
void SoundManager_Test_UseNullSink(int32_t speed);
// A held sink hears nothing, so the sound being played stays under way.
void SoundManager_Test_HoldSink(int32_t hold);
// `clear` starts the record afresh.
SoundManager_TestHeard SoundManager_Test_Heard(int32_t clear);
// Nothing waits or plays any more; false at the deadline.
bool SoundManager_Test_WaitIdle(int32_t timeoutMs);
// At least `sounds` sounds have handed samples to the sink since the last clear.
bool SoundManager_Test_WaitHanded(size_t sounds, int32_t timeoutMs);

// Tests: the calls recorded so far ("SoundManager_..."), oldest first; cleared by
// EngineTrace_Clear. Refuse volume changes from now on (1) or accept them (0).
std::vector<std::string> SoundManager_Test_Log();
void SoundManager_Test_RefuseVolume(int32_t refuse);
