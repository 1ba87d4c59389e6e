#include "platform/engines/SoundManager/SoundSynth.h"

#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <link.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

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

// The library is loaded afresh for each opening: once shut down it does not start again
// reliably in the same image (a later shutdown waits for ever on its own thread), and
// shutting it down ends that thread. No image is unloaded before the process ends: what
// one still holds after its shutdown would lose its module name with it, and the leak
// checker could neither tell it from a leak of ours nor take it for the library's (the
// sanitizers' suppressions name the library's modules). The first opening loads the
// installed library; each later one a copy of it, which loads as an image of its own.
struct Speech::Library {
    void* handle = nullptr;
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoice = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_Terminate) terminate = nullptr;
};

Speech::Speech() = default;
Speech::~Speech() { Close(); }

namespace {
constexpr const char* kLibrary = "libespeak-ng.so.1";

std::mutex g_imagesLock;
std::string g_installed;   // the installed library's path, once it has been loaded
bool g_installedUsed = false;

// An image of the library not started yet, kept until the end; null when none can be had.
void* FreshImage() {
    std::lock_guard<std::mutex> guard(g_imagesLock);
    if (!g_installedUsed) {
        void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) g_installed = map->l_name;
        g_installedUsed = true;
        return handle;
    }
    if (g_installed.empty()) return nullptr;
    // The copy goes once it is mapped; its file name stays the library's, and so does the
    // module name its frames are reported under.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/navi-speech-XXXXXX";
    if (!mkdtemp(pattern.data())) return nullptr;
    const std::string copy = pattern + "/" + kLibrary;
    std::error_code ec;
    void* handle = nullptr;
    if (std::filesystem::copy_file(g_installed, copy, ec)) handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::filesystem::remove_all(pattern, ec);
    return handle;
}
}  // namespace

bool Speech::Open() {
    if (lib_) return true;
    auto lib = std::make_unique<Library>();
    lib->handle = FreshImage();
    if (!lib->handle) return false;
    lib->initialize = reinterpret_cast<decltype(lib->initialize)>(dlsym(lib->handle, "espeak_Initialize"));
    lib->setCallback = reinterpret_cast<decltype(lib->setCallback)>(dlsym(lib->handle, "espeak_SetSynthCallback"));
    lib->setVoice = reinterpret_cast<decltype(lib->setVoice)>(dlsym(lib->handle, "espeak_SetVoiceByName"));
    lib->synth = reinterpret_cast<decltype(lib->synth)>(dlsym(lib->handle, "espeak_Synth"));
    lib->terminate = reinterpret_cast<decltype(lib->terminate)>(dlsym(lib->handle, "espeak_Terminate"));
    // Small buffers: the first samples come out after 40 ms of speech has been made.
    if (!lib->initialize || !lib->setCallback || !lib->setVoice || !lib->synth || !lib->terminate ||
        lib->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 40, nullptr, espeakINITIALIZE_DONT_EXIT) != kSoundRate) {
        if (lib->terminate) lib->terminate();
        return false;
    }
    lib_ = std::move(lib);
    voice_.clear();
    return true;
}

void Speech::Close() {
    if (!lib_) return;
    lib_->terminate();
    lib_.reset();   // its image stays loaded (see above)
}

bool Speech::SetVoice(const std::string& name) {
    if (!lib_) return false;
    if (name == voice_) return true;
    if (lib_->setVoice(name.c_str()) != EE_OK) return false;
    voice_ = name;
    return true;
}

bool Speech::Say(const std::string& utf8, const Out& out) {
    if (!lib_ || voice_.empty()) return false;
    Out copy = out;
    lib_->setCallback(OnSamples);
    return lib_->synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &copy) == EE_OK;
}

}  // namespace sound
