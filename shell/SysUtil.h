// System utilities of the shell: screen size, companion programs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wince/wince.h"

bool SysUtil_LaunchProgram(LPCWSTR path);
int SysUtil_InitScreenSize();
int32_t SysUtil_GetScreenWidth();
int32_t SysUtil_GetScreenHeight();
void SysUtil_StartMemoryMonitor();
void SysUtil_RestartGpsHelper();
void SysUtil_KillGpsHelper();
void SysUtil_KillStartedGpsHelper();   // the helper this process started, if any

// <program folder>/<name>, bounded; -1 (and "") when it does not fit.
int SysUtil_ProgramFile(char* path, size_t size, const char* name);
