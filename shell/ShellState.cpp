// The shell's process-wide state block.
#include "shell/ShellState.h"

#include <atomic>

namespace {

// Word 0 is read from any thread (posting UI events); the others are touched on
// the UI thread and by the service director, atomics keep them tear-free.
struct ShellStateBlock {
    // Null until a window is stored. The signal thread in main.cpp polls this word every 10 ms and
    // posts WM_CLOSE only once it is non-null.
    std::atomic<HWND> mainWindow{nullptr};
    std::atomic<HINSTANCE> instance{nullptr};
    std::atomic<uint32_t> lastKey{0};
    // Gate of the stop sequence: its service steps run only when this is 1, so the initial 0 skips
    // them.
    std::atomic<int32_t> stopServices{0};
    std::atomic<int32_t> cardRemovalMode{0};
    std::atomic<int32_t> activateHandling{0};
    std::atomic<int32_t> servicesStarted{0};
    std::atomic<int32_t> servicesSuspended{0};
};

// The atomics' initialisers are constants, so the block is ready before dynamic initialisation and
// before any thread starts.
ShellStateBlock g_shell;

}  // namespace

// Each accessor here is one atomic load or store of one word. Two calls together are not atomic: a
// get followed by a set can lose another thread's write between them, and two gets may see
// different moments.
HWND Shell_GetMainWindow() { return g_shell.mainWindow.load(); }
void Shell_SetMainWindow(HWND window) { g_shell.mainWindow = window; }
HINSTANCE Shell_GetInstance() { return g_shell.instance.load(); }
void Shell_SetInstance(HINSTANCE instance) { g_shell.instance = instance; }
uint32_t Shell_GetLastKey() { return g_shell.lastKey.load(); }
void Shell_SetLastKey(uint32_t virtualKey) { g_shell.lastKey = virtualKey; }
void Shell_SetStopServicesFlag(int32_t value) { g_shell.stopServices = value; }
int32_t Shell_GetStopServicesFlag() { return g_shell.stopServices.load(); }
void Shell_SetCardRemovalMode(int32_t mode) { g_shell.cardRemovalMode = mode; }
int32_t Shell_GetCardRemovalMode() { return g_shell.cardRemovalMode.load(); }
void Shell_SetActivateHandling(int32_t value) { g_shell.activateHandling = value; }
int32_t Shell_GetActivateHandling() { return g_shell.activateHandling.load(); }
void Shell_SetServicesStarted(int32_t value) { g_shell.servicesStarted = value; }
int32_t Shell_GetServicesStarted() { return g_shell.servicesStarted.load(); }
void Shell_SetServicesSuspended(int32_t value) { g_shell.servicesSuspended = value; }
int32_t Shell_GetServicesSuspended() { return g_shell.servicesSuspended.load(); }
