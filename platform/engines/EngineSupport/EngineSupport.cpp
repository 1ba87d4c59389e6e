/*
 * Stands in for the support library: each lifecycle call puts its name in the shared engine trace,
 * where Init, Stop and Term give the trace's 0 and Start and CheckState give results that tests
 * can replace.
 */
#include "platform/engines/EngineSupport.h"

#include <atomic>

#include "platform/engines/EngineTrace.h"

namespace {
std::atomic<int32_t> g_startResult{1};
std::atomic<int32_t> g_checkState{0};
}  // namespace

int32_t EngineSupport_Init() { return EngineTrace_Call("EngineSupport_Init"); }

int32_t EngineSupport_Start() {
    // The 0 from the trace is dropped, since only 1 means started.
    EngineTrace_Call("EngineSupport_Start");
    return g_startResult;
}

int32_t EngineSupport_CheckState() {
    EngineTrace_Call("EngineSupport_CheckState");
    return g_checkState;
}

int32_t EngineSupport_Stop() { return EngineTrace_Call("EngineSupport_Stop"); }
int32_t EngineSupport_Term() { return EngineTrace_Call("EngineSupport_Term"); }

void EngineSupport_Test_SetStart(int32_t result) { g_startResult = result; }
void EngineSupport_Test_SetCheckState(int32_t result) { g_checkState = result; }
