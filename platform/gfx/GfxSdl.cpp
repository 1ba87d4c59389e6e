/*
 * Resolves SDL2 functions at run time with dlopen and dlsym into a table of function pointers. The
 * first call to either public function does the whole binding, and later calls read the same
 * stored result. The table is handed out only if every symbol was found; otherwise callers get
 * null and a text with the reason.
 */
#include "platform/gfx/GfxSdl.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace gfx {
namespace {

struct Binding {
    SdlApi api{};
    bool bound = false;
    std::string error;
};

// The slot's type sets the cast, so the compiler cannot notice a name paired with the wrong slot.
// Only the first failure is kept: with SDL_RenderClear and SDL_QueueAudio both missing, the error
// names SDL_RenderClear, which is looked up earlier.
template <typename F>
bool Bind(void* library, const char* name, F& slot, std::string& error) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot && error.empty()) error = std::string("SDL2 has no ") + name;
    return slot != nullptr;
}

Binding& Bound() {
    static Binding binding;
    static std::once_flag once;
    // Concurrent first callers wait here until binding ends. A failed load returns normally, so it
    // counts as done and is not retried.
    std::call_once(once, [] {
        // Never unloaded: SDL keeps threads and handlers of its own once started.
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror may return null, which a std::string must not be assigned from.
            const char* why = dlerror();
            binding.error = why ? why : "SDL2 cannot be loaded";
            return;
        }
        SdlApi& a = binding.api;
        std::string& e = binding.error;
        bool all = true;
        all &= Bind(library, "SDL_InitSubSystem", a.InitSubSystem, e);
        all &= Bind(library, "SDL_QuitSubSystem", a.QuitSubSystem, e);
        all &= Bind(library, "SDL_GetError", a.GetError, e);
        all &= Bind(library, "SDL_PollEvent", a.PollEvent, e);
        all &= Bind(library, "SDL_CreateWindow", a.CreateWindow, e);
        all &= Bind(library, "SDL_DestroyWindow", a.DestroyWindow, e);
        all &= Bind(library, "SDL_CreateRenderer", a.CreateRenderer, e);
        all &= Bind(library, "SDL_DestroyRenderer", a.DestroyRenderer, e);
        all &= Bind(library, "SDL_RenderSetLogicalSize", a.RenderSetLogicalSize, e);
        all &= Bind(library, "SDL_CreateTexture", a.CreateTexture, e);
        all &= Bind(library, "SDL_DestroyTexture", a.DestroyTexture, e);
        all &= Bind(library, "SDL_UpdateTexture", a.UpdateTexture, e);
        all &= Bind(library, "SDL_RenderClear", a.RenderClear, e);
        all &= Bind(library, "SDL_RenderCopy", a.RenderCopy, e);
        all &= Bind(library, "SDL_RenderPresent", a.RenderPresent, e);
        all &= Bind(library, "SDL_RenderReadPixels", a.RenderReadPixels, e);
        all &= Bind(library, "SDL_OpenAudioDevice", a.OpenAudioDevice, e);
        all &= Bind(library, "SDL_CloseAudioDevice", a.CloseAudioDevice, e);
        all &= Bind(library, "SDL_PauseAudioDevice", a.PauseAudioDevice, e);
        all &= Bind(library, "SDL_QueueAudio", a.QueueAudio, e);
        all &= Bind(library, "SDL_GetQueuedAudioSize", a.GetQueuedAudioSize, e);
        all &= Bind(library, "SDL_ClearQueuedAudio", a.ClearQueuedAudio, e);
        binding.bound = all;
    });
    return binding;
}

}  // namespace

const SdlApi* Sdl() {
    Binding& b = Bound();
    return b.bound ? &b.api : nullptr;
}

// Empty when binding succeeded; the pointer refers to the static string, so callers must not free
// it.
const char* SdlLoadError() { return Bound().error.c_str(); }

}  // namespace gfx
