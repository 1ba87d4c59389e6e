// Sound manager: volume, mute, the output switch, sound files and the guidance
// voice prompts. There is no audio output yet: every call is recorded in order
// (SoundManager_Test_Log) so that tests can see what would have been heard.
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

// Tests: the calls recorded so far ("SoundManager_..."), oldest first; cleared by
// EngineTrace_Clear. Refuse volume changes from now on (1) or accept them (0).
std::vector<std::string> SoundManager_Test_Log();
void SoundManager_Test_RefuseVolume(int32_t refuse);
