/*
 * Traces each lifecycle call before the engine acts on it, and returns the engine's result.
 */
#include "platform/engines/RC.h"

#include "platform/engines/EngineTrace.h"
#include "platform/engines/RC/RCEngine.h"

int32_t RC_Initialize(int32_t mode) {
    EngineTrace_Call("RC_Initialize", mode);
    return RCEngine_Initialize(mode);
}
int32_t RC_Start() {
    EngineTrace_Call("RC_Start");
    return RCEngine_Start();
}
int32_t RC_Stop() {
    EngineTrace_Call("RC_Stop");
    return RCEngine_Stop();
}
int32_t RC_Finalize() {
    EngineTrace_Call("RC_Finalize");
    // This stops the engine directly, so the trace gets no RC_Stop entry.
    return RCEngine_Finalize();
}
