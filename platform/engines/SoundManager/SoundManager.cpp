/*
 * Turns the sound calls into work for the engine and records the calls in the engine trace. A wave
 * goes straight to Engine_Play, while a prompt takes two steps: SoundManager_CreatePrompt expands
 * the text and stores a finished request under a handle, and SoundManager_PlayPrompt takes that
 * request out and queues it. The handle counter and the map of waiting prompts share g_mutex,
 * which is released before the engine is called. Volume, mute and output changes pass directly to
 * the engine and leave waiting prompts alone.
 */
#include "platform/engines/SoundManager.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/engines/EngineTrace.h"
#include "platform/engines/SoundManager/SoundEngine.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kMaxVolume = 65535;
// Prompts created and not yet played; callers play them at once, so a few suffice.
constexpr size_t kMaxCreated = 32;

// Atomic because it is set and read without g_mutex; a nonzero value makes SoundManager_SetVolume
// answer -1.
std::atomic<int32_t> g_refuseVolume{0};
std::mutex g_mutex;
// Raised before use, so the first handle is 1 and 0 stays free to mean that no prompt was created.
int32_t g_lastHandle = 0;
std::map<int32_t, sound::Request> g_created;

// Joins the parts for a trace entry: "7" and "2" become "(7,2)". A length above 1 means something
// already follows the bracket, so a comma is due.
std::string Args(std::initializer_list<std::string> parts) {
    std::string out = "(";
    for (const std::string& p : parts) {
        if (out.size() > 1) out += ",";
        out += p;
    }
    return out + ")";
}

std::string Num(int64_t value) { return std::to_string(value); }

// A file name without a folder is one of the program folder's sounds.
std::string SoundPath(const char* soundFile) {
    // A slash of either kind marks a path, which is kept as given. If the program folder can't be
    // found, the bare name is passed on rather than refused.
    if (std::strchr(soundFile, '/') || std::strchr(soundFile, '\\')) return soundFile;
    char dir[1024];
    if (VKL_Fenrik_Get_Program_Dir(dir, sizeof dir) != 0) return soundFile;
    return std::string(dir) + "/" + soundFile;
}
}  // namespace

// Prompts created earlier and the handle counter survive this call; SoundManager_Term is what
// drops the prompts.
int32_t SoundManager_Init(int32_t mode) {
    sound::Engine_Reset();
    return EngineTrace_Call("SoundManager_Init", mode);
}

int32_t SoundManager_Start() {
    EngineTrace_Call("SoundManager_Start");
    return sound::Engine_Start();
}

int32_t SoundManager_Stop() {
    EngineTrace_Call("SoundManager_Stop");
    sound::Engine_Stop();
    return 0;
}

// The engine is stopped before the lock is taken, so g_mutex is not held during the stop. The
// counter is not set back, so a handle from before this call finds nothing later instead of naming
// a newer prompt.
int32_t SoundManager_Term() {
    sound::Engine_Stop();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_created.clear();
    return EngineTrace_Call("SoundManager_Term");
}

int32_t SoundManager_SetVolume(uint32_t level) {
    EngineTrace_Call("SoundManager_SetVolume", level);
    // 65535 is the highest level accepted. A refused level is still in the trace but leaves the
    // engine's volume as it was.
    if (level > kMaxVolume || g_refuseVolume) return -1;
    sound::Engine_SetLevel(level);
    return 0;
}

// Called when the driver turns mute on: silence at once. Mute off only changes the stored
// switch, which the engine reads before every sound.
int32_t SoundManager_OnMute(int32_t value) {
    sound::Engine_Mute();
    return EngineTrace_Call("SoundManager_OnMute", value);
}

int32_t SoundManager_EnableOutput(int32_t flag) {
    sound::Engine_EnableOutput(flag != 0);
    return EngineTrace_Call("SoundManager_EnableOutput", flag);
}

// There is no second output on this machine.
int32_t SoundManager_Aux() { return EngineTrace_Call("SoundManager_Aux"); }

int32_t SoundManager_Call6(int32_t value) { return EngineTrace_Call("SoundManager_Call6", value); }

int32_t SoundManager_Request(int32_t request, int32_t value) {
    EngineTrace_Record("SoundManager_Request" + Args({Num(request), Num(value)}));
    return 0;
}

// Operation 2 silences the prompts of channel c (0 the guidance engine's, 2 the route
// prompts): the one being spoken and those still waiting.
int32_t SoundManager_Control(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    EngineTrace_Record("SoundManager_Control" + Args({Num(a), Num(b), Num(c), Num(d), Num(e)}));
    // Other operations are recorded and answered with 0, without any effect on the engine.
    if (a == 2) sound::Engine_DropChannel(c);
    return 0;
}

// Flag 1 plays the file, 0 stops it.
int32_t SoundManager_PlayWave(const char* soundFile, int32_t flag, int32_t value) {
    EngineTrace_Record("SoundManager_PlayWave" + Args({soundFile ? soundFile : "", Num(flag), Num(value)}));
    if (!soundFile || !*soundFile) return -1;
    // Playing and stopping both go through SoundPath, so a sound started by its bare name is
    // stopped under the same full path.
    const std::string path = SoundPath(soundFile);
    if (flag == 0) {
        sound::Engine_StopWave(path);
        return 0;
    }
    sound::Request r;
    r.wave = true;
    r.file = path;
    r.what = path;
    r.kind = sound::kWaveKind;
    r.priority = sound::PriorityOfKind(sound::kWaveKind);
    sound::Engine_Play(std::move(r));
    return 0;
}

int32_t SoundManager_AppendText(char* buffer, size_t size, int32_t number, const char* text, int32_t mode) {
    if (!buffer || size == 0) return -1;
    const std::string piece = mode == SOUNDMANAGER_APPEND_PROMPT ? sound::PromptNumberText(number) : (text ? text : "");
    EngineTrace_Record("SoundManager_AppendText" + Args({Num(mode), piece}));
    // strnlen returns size when the buffer holds no terminator, and that case is refused too. The
    // piece must fit together with its own terminator: with size 16 and 10 used, 5 characters fit
    // (10 + 5 + 1 = 16) and 6 do not. On refusal the buffer is unchanged, as nothing is cut short.
    const size_t used = strnlen(buffer, size);
    if (used == size || used + piece.size() + 1 > size) return -1;
    memcpy(buffer + used, piece.c_str(), piece.size() + 1);
    return 0;
}

int32_t SoundManager_CreatePrompt(const SoundManager_TextRequest* text, const SoundManager_PromptKind* kind,
                                  int32_t third, int32_t fourth) {
    if (!text || !kind || !text->text || text->length == 0) return 0;
    // The length is an upper bound: the words end at the first zero byte or after text->length
    // bytes, so the text needs no terminator.
    const std::string words(text->text, strnlen(text->text, text->length));
    EngineTrace_Record("SoundManager_CreatePrompt" + Args({Num(kind->kind), Num(kind->channel), Num(kind->option),
                                                           Num(text->languageFlag), words, Num(third),
                                                           Num(fourth)}));
    sound::Request r;
    // Expansion runs before the lock and before a handle is drawn, so text that can't be expanded
    // uses up no number.
    if (!sound::ExpandPrompt(words.data(), words.size(), text->languageFlag, &r.text)) return 0;
    r.languageFlag = text->languageFlag;
    r.kind = kind->kind;
    r.channel = kind->channel;
    r.priority = sound::PriorityOfKind(kind->kind);
    std::lock_guard<std::mutex> lock(g_mutex);
    const int32_t handle = ++g_lastHandle;
    r.what = "prompt " + Num(handle);
    // The map is ordered by handle, so its first entry is the oldest prompt. Creating a 33rd drops
    // that one, and playing its handle then returns -1.
    g_created[handle] = std::move(r);
    while (g_created.size() > kMaxCreated) g_created.erase(g_created.begin());
    return handle;
}

int32_t SoundManager_PlayPrompt(int32_t handle) {
    EngineTrace_Call("SoundManager_PlayPrompt", handle);
    sound::Request r;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_created.find(handle);
        if (it == g_created.end()) return -1;
        // Taking the request out of the map under the lock makes a handle good for one play; a
        // second call with it returns -1.
        r = std::move(it->second);
        g_created.erase(it);
    }
    sound::Engine_Play(std::move(r));
    return 0;
}

std::vector<std::string> SoundManager_Test_Log() { return EngineTrace_Get("SoundManager_"); }
void SoundManager_Test_RefuseVolume(int32_t refuse) { g_refuseVolume = refuse; }
void SoundManager_Test_UseNullSink(int32_t speed) { sound::Engine_Test_UseNullSink(speed); }
void SoundManager_Test_HoldSink(int32_t hold) { sound::Engine_Test_HoldSink(hold != 0); }
SoundManager_TestHeard SoundManager_Test_Heard(int32_t clear) { return sound::Engine_Test_Heard(clear != 0); }
bool SoundManager_Test_WaitIdle(int32_t timeoutMs) { return sound::Engine_Test_WaitIdle(timeoutMs); }
bool SoundManager_Test_WaitHanded(size_t sounds, int32_t timeoutMs) {
    return sound::Engine_Test_WaitHanded(sounds, timeoutMs);
}
