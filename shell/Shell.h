// The process skeleton: entry, single instance, main window, window procedure,
// message loop and the stop sequence.
#pragma once

#include <cstdint>

#include "platform/wince/wince.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
int Shell_AppMain(LPWSTR commandLine, int showCommand);
void Shell_CreateMainWindow(LPWSTR commandLine, int showCommand);
LRESULT Shell_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Shell_WndProcGuarded(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL Shell_ExitProgram(uint32_t ignored);
void Shell_ShowMainWindow();
void Shell_HideMainWindow();
void Shell_ActivateNextWindow();
void Shell_InitProgramVolume();
int Shell_IsProgramVolume(const void* noticeHeader);

// Start mode of a command line: 0 "Normal", 1 "Hot" (any case, whole line), -1 none.
int32_t Shell_StartModeOf(LPCWSTR commandLine);

// The message loop: dispatches until GetMessageW gives 0 (WM_QUIT) or fails (-1); the
// wParam of the message last taken, the code the program ends with.
int Shell_MessageLoop();

// Everything after the message loop, up to the window's destruction; returns
// `exitCode`. The service steps run only when the stop gate (word 3) is 1.
int Shell_StopSequence(int exitCode);

// Header of a WM_DEVICECHANGE removal notice: size, device type, reserved,
// then the device name.
struct ShellDeviceNotice {
    DWORD size;
    DWORD deviceType;
    DWORD reserved;
    WCHAR name[1];
};
static_assert(offsetof(ShellDeviceNotice, deviceType) == 4, "notice layout");
static_assert(offsetof(ShellDeviceNotice, name) == 12, "notice layout");
