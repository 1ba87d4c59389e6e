// The interface's failed-check trace: the debug line with source and line, then
// the assertion hook (which returns).
#pragma once

#include "platform/vkl/VKL.h"

inline void UICheckFailed(const char* file, int line) {
    VKL_Fenrik_DebugPrintf("[UIFW] CHECK VALID FAILED @ %s line%d\n", file, line);
    VKL_Fenrik_AssertHook(0);
}

#define UI_CHECK_FAILED() UICheckFailed(__FILE__, __LINE__)
