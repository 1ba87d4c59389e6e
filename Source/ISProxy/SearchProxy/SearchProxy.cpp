/*
 * Brackets the search engine's life with the proxy's own state: the state is set up before the
 * engine is initialized, and the result callback is registered before the engine starts, so early
 * results have a receiver.
 */
#include "Source/ISProxy/SearchProxy/SearchProxy.h"

#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"
#include "platform/engines/IS_Search.h"

namespace {
// Start modes handed to the engine: each maps to itself.
const int32_t kModes[4] = {0, 1, 2, 3};
}  // namespace

int SP_Initialize(int32_t mode) {
    if (SP_InitModuleState() != 0) return -1;
    return IS_Search_Initialize(mode >= 0 && mode < 4 ? kModes[mode] : mode);
}

int SP_Start(void) {
    IS_Search_RegisterResultCallback(SP_PutResult, 0);
    return IS_Search_Start();
}

int SP_Stop(void) { return IS_Search_Stop(); }

int SP_UnInitialize(void) {
    SP_FreeModuleState();
    return IS_Search_Terminate();
}
