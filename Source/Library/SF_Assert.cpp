/*
 * Traces a failed check to the debug output; a null path prints as empty text.
 */
#include "Source/Library/SF_Assert.h"

#include "platform/vkl/VKL.h"

void SF_AssertFail(const char* sourcePath, int line) {
    VKL_Fenrik_DebugPrintf("[%10s:%4d]", sourcePath ? sourcePath : "", line);
    VKL_Fenrik_DebugPrintf("assert failure\n");
    VKL_Fenrik_AssertHook(0);
}
