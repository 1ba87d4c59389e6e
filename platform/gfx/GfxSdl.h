// SDL2 (the window and the sound device), bound on first use: a run without either
// (headless with the null sound sink: tests, benchmarks, CI) never loads it, and its
// dozens of dependent libraries (display servers, sound servers) would otherwise be
// mapped and relocated before the first line of the program runs.
#pragma once

#include <SDL.h>

namespace gfx {

struct SdlApi {
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_RenderSetLogicalSize) RenderSetLogicalSize;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_RenderReadPixels) RenderReadPixels;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio;
};

// The bound library, or nullptr when it cannot be loaded (`SdlLoadError` says why).
// Safe from any thread; the library stays loaded until the process ends.
const SdlApi* Sdl();
const char* SdlLoadError();

}  // namespace gfx
