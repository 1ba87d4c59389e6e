#include "platform/engines/RC.h"

#include "platform/engines/EngineTrace.h"

int32_t RC_Initialize(int32_t mode) { return EngineTrace_Call("RC_Initialize", mode); }
int32_t RC_Start() { return EngineTrace_Call("RC_Start"); }
int32_t RC_Stop() { return EngineTrace_Call("RC_Stop"); }
int32_t RC_Finalize() { return EngineTrace_Call("RC_Finalize"); }
