// The SDL2 window: shows the composed screen, turns mouse and keyboard into the
// WM_ messages of the main window (mouse = touch, keys = hardware keys).
#include <algorithm>

#include "platform/gfx/GfxInternal.h"
#include "platform/gfx/GfxSdl.h"
#include "platform/vkl/VKL.h"

namespace gfx {
namespace {

// State of the one presenter window. PresenterOpen fills it, the pump and the drawing calls read
// it, and PresenterClose resets it. The texture is created last, so a non-null texture means that
// the window and renderer exist too.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    HWND target = nullptr;
    int width = 0, height = 0;
    bool video = false;   // the SDL video subsystem is ours to quit
    // Set by a left press and cleared by its release, so that moves reach the target only during a
    // drag.
    bool leftDown = false;
};

Window& W() {
    static Window w;
    return w;
}

// Clamps to the screen, since a drag can leave the picture: at width 800, x = 805 becomes 799 and
// x = -3 becomes 0.
LPARAM PointOf(int x, int y) {
    const Window& w = W();
    return PackPoint(std::max(0, std::min(x, w.width - 1)), std::max(0, std::min(y, w.height - 1)));
}

void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    if (W().target) PostMessageW(W().target, message, wParam, lParam);
}

// Runs on the UI thread inside GetMessageW; never blocks.
int Pump() {
    Window& w = W();
    int posted = 0;
    SDL_Event e;
    while (Sdl()->PollEvent(&e)) {
        // Counts events of the handled types, not messages: a right-button press posts nothing but
        // still counts. The default case takes its count back.
        ++posted;
        switch (e.type) {
        case SDL_QUIT:
            Post(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Post(WM_PAINT, 0, 0);
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                Post(WM_CLOSE, 0, 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                w.leftDown = true;
                Post(WM_LBUTTONDOWN, MK_LBUTTON, PointOf(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was not seen here is dropped, so the target gets no unpaired
            // WM_LBUTTONUP.
            if (e.button.button == SDL_BUTTON_LEFT && w.leftDown) {
                w.leftDown = false;
                Post(WM_LBUTTONUP, 0, PointOf(e.button.x, e.button.y));
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                Post(WM_MBUTTONUP, 0, PointOf(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (w.leftDown) Post(WM_MOUSEMOVE, MK_LBUTTON, PointOf(e.motion.x, e.motion.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = VirtualKeyOf(e.key.keysym.sym);
            if (vk >= 0) Post(e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, (WPARAM)vk, 0);
            break;
        }
        default:
            --posted;
            break;
        }
    }
    PresentIfPending();
    return posted;
}

}  // namespace

// Maps an SDL key code to a Windows virtual-key code, or -1 for keys without a mapping, which the
// pump drops. SDL letters are lower-case ASCII while Windows uses the upper-case codes, hence the
// shift to 'A'.
int VirtualKeyOf(int key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    if (key == SDLK_F13) return 124;
    if (key == SDLK_F14) return 125;
    // SDL places keypad 0 after 9, whereas Windows has it before 1, so 0 is handled in the switch.
    // Keypad 3 gives 97 + 2 = 99.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return 96;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 8;
    default: return -1;
    }
}

// While a window is open, a further call returns true and ignores its arguments: target and size
// stay those of the first call.
bool PresenterOpen(HWND target, int width, int height) {
    Window& w = W();
    if (w.window) return true;
    if (!Sdl()) {
        VKL_Fenrik_DebugPrintf("[GFX] window: %s\n", SdlLoadError());
        return false;
    }
    if (Sdl()->InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    w.video = true;
    w.window = Sdl()->CreateWindow("Navi", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                   height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (w.window) w.renderer = Sdl()->CreateRenderer(w.window, -1, 0);
    if (w.renderer) {
        Sdl()->RenderSetLogicalSize(w.renderer, width, height);   // mouse in screen pixels
        w.texture = Sdl()->CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB565,
                                         SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    // One check covers window, renderer and texture, because each is created only if the one
    // before it succeeded. The error text is read before PresenterClose, whose SDL calls could
    // replace it.
    if (!w.texture) {
        VKL_Fenrik_DebugPrintf("[GFX] window: %s\n", Sdl()->GetError());
        PresenterClose();
        return false;
    }
    // Set only after everything succeeded, so the cleanup of a failed open leaves the input pump
    // alone.
    w.target = target;
    w.width = width;
    w.height = height;
    WinCE_SetInputPump(Pump);
    return true;
}

void PresenterClose() {
    Window& w = W();
    if (w.target) WinCE_SetInputPump(nullptr);
    // Children go before their owners: destroying the renderer would also free its textures and
    // leave this pointer dangling.
    if (w.texture) Sdl()->DestroyTexture(w.texture);
    if (w.renderer) Sdl()->DestroyRenderer(w.renderer);
    if (w.window) Sdl()->DestroyWindow(w.window);
    if (w.video) Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
    // Back to the defaults, so a second close does nothing and PresenterOpen can start afresh.
    w = Window{};
}

bool PresenterActive() { return W().texture != nullptr; }

bool PresenterReadBack(std::vector<uint16_t>* pixels, int* width, int* height) {
    Window& w = W();
    if (!w.texture || !pixels) return false;
    pixels->assign((size_t)w.width * w.height, 0);
    // The row pitch is in bytes, two per RGB565 pixel. On failure the vector stays resized, but
    // width and height are not written.
    if (Sdl()->RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_RGB565, pixels->data(), w.width * 2) != 0)
        return false;
    *width = w.width;
    *height = w.height;
    return true;
}

void PresenterShow(const uint16_t* pixels, int width, int height) {
    Window& w = W();
    // A frame of another size is dropped, since the update below covers the whole texture and
    // would read past a smaller buffer.
    if (!w.texture || width != w.width || height != w.height) return;
    Sdl()->UpdateTexture(w.texture, nullptr, pixels, width * 2);
    // Clears the borders that the logical size leaves when the resized window has another aspect
    // ratio.
    Sdl()->RenderClear(w.renderer);
    Sdl()->RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    Sdl()->RenderPresent(w.renderer);
}

}  // namespace gfx
