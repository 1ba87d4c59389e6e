#include "platform/engines/MM.h"

#include <atomic>

#include "platform/engines/EngineTrace.h"

namespace {
std::atomic<int32_t> g_failDSStop{0};
}  // namespace

int32_t MM_Initialize(int32_t mode) { return EngineTrace_Call("MM_Initialize", mode); }
int32_t MM_Start() { return EngineTrace_Call("MM_Start"); }
int32_t MM_Stop() { return EngineTrace_Call("MM_Stop"); }
int32_t MM_Finalize() { return EngineTrace_Call("MM_Finalize"); }

int32_t MM_DS_Stop() {
    EngineTrace_Call("MM_DS_Stop");
    return g_failDSStop ? -1 : 0;
}

void MM_Test_FailDSStop(int32_t fail) { g_failDSStop = fail; }
