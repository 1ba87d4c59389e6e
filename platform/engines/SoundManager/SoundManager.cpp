#include "platform/engines/SoundManager.h"

#include <atomic>
#include <cstring>

#include "platform/engines/EngineTrace.h"

namespace {
constexpr uint32_t kMaxVolume = 65535;

std::atomic<int32_t> g_refuseVolume{0};
std::atomic<int32_t> g_lastHandle{0};

std::string Args(std::initializer_list<std::string> parts) {
    std::string out = "(";
    for (const std::string& p : parts) {
        if (out.size() > 1) out += ",";
        out += p;
    }
    return out + ")";
}

std::string Num(int64_t value) { return std::to_string(value); }
}  // namespace

int32_t SoundManager_Init(int32_t mode) { return EngineTrace_Call("SoundManager_Init", mode); }
int32_t SoundManager_Start() { return EngineTrace_Call("SoundManager_Start"); }
int32_t SoundManager_Stop() { return EngineTrace_Call("SoundManager_Stop"); }
int32_t SoundManager_Term() { return EngineTrace_Call("SoundManager_Term"); }

int32_t SoundManager_SetVolume(uint32_t level) {
    EngineTrace_Call("SoundManager_SetVolume", level);
    return level > kMaxVolume || g_refuseVolume ? -1 : 0;
}

int32_t SoundManager_OnMute(int32_t value) { return EngineTrace_Call("SoundManager_OnMute", value); }
int32_t SoundManager_EnableOutput(int32_t flag) { return EngineTrace_Call("SoundManager_EnableOutput", flag); }
int32_t SoundManager_Aux() { return EngineTrace_Call("SoundManager_Aux"); }

int32_t SoundManager_Control(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    EngineTrace_Record("SoundManager_Control" + Args({Num(a), Num(b), Num(c), Num(d), Num(e)}));
    return 0;
}

int32_t SoundManager_PlayWave(const char* soundFile, int32_t flag, int32_t value) {
    EngineTrace_Record("SoundManager_PlayWave" + Args({soundFile ? soundFile : "", Num(flag), Num(value)}));
    return soundFile ? 0 : -1;
}

int32_t SoundManager_AppendText(char* buffer, size_t size, int32_t number, const char* text, int32_t mode) {
    if (!buffer || size == 0) return -1;
    const std::string piece = mode == SOUNDMANAGER_APPEND_PROMPT ? "#" + Num(number) : (text ? text : "");
    EngineTrace_Record("SoundManager_AppendText" + Args({Num(mode), piece}));
    const size_t used = strnlen(buffer, size);
    if (used == size || used + piece.size() + 1 > size) return -1;
    memcpy(buffer + used, piece.c_str(), piece.size() + 1);
    return 0;
}

int32_t SoundManager_CreatePrompt(const SoundManager_TextRequest* text, const SoundManager_PromptKind* kind,
                                  int32_t third, int32_t fourth) {
    if (!text || !kind || !text->text || text->length == 0) return 0;
    const std::string words(text->text, strnlen(text->text, text->length));
    EngineTrace_Record("SoundManager_CreatePrompt" + Args({Num(kind->kind), Num(kind->channel), Num(kind->option),
                                                           Num(text->languageFlag), words, Num(third),
                                                           Num(fourth)}));
    return ++g_lastHandle;
}

int32_t SoundManager_PlayPrompt(int32_t handle) {
    EngineTrace_Call("SoundManager_PlayPrompt", handle);
    return handle > 0 ? 0 : -1;
}

std::vector<std::string> SoundManager_Test_Log() { return EngineTrace_Get("SoundManager_"); }
void SoundManager_Test_RefuseVolume(int32_t refuse) { g_refuseVolume = refuse; }
