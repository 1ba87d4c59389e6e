// The shell's process-wide state block: the main window, the instance and six
// flag words that the window procedure, the UI framework and the service
// director read and write. Kept free of other shell dependencies so that the
// lower layers can link it.
#pragma once

#include <cstdint>

#include "platform/wince/wince.h"

HWND Shell_GetMainWindow();                 // word 0
void Shell_SetMainWindow(HWND window);
HINSTANCE Shell_GetInstance();              // word 1
void Shell_SetInstance(HINSTANCE instance);
uint32_t Shell_GetLastKey();                // word 2: key last seen going down, 0 none
void Shell_SetLastKey(uint32_t virtualKey);
void Shell_SetStopServicesFlag(int32_t value);   // word 3
int32_t Shell_GetStopServicesFlag();
void Shell_SetCardRemovalMode(int32_t mode);     // word 4
int32_t Shell_GetCardRemovalMode();
void Shell_SetActivateHandling(int32_t value);   // word 5
int32_t Shell_GetActivateHandling();
void Shell_SetServicesStarted(int32_t value);    // word 6
int32_t Shell_GetServicesStarted();
void Shell_SetServicesSuspended(int32_t value);  // word 7
int32_t Shell_GetServicesSuspended();
