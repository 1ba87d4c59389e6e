// Start and stop of the interface, in the order the shell calls them.
#pragma once

#include <cstdint>

#include "platform/wince/wince.h"

int NaviApp_Init();
int NaviApp_InitUI(HWND mainWindow);
int NaviApp_FirstCellParam();
int NaviApp_StartCells(int parameter);
int NaviApp_PostActivate(int active);
int NaviApp_BeforeStop();
int NaviApp_StopHook1();
int NaviApp_StopHook2();
int NaviApp_StopHook3();
int NaviApp_StopUI(int value);
int NaviApp_Final(int value);
