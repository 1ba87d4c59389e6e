#include "platform/engines/UG.h"

#include "platform/engines/EngineTrace.h"

int32_t UG_Initialize(int32_t mode) { return EngineTrace_Call("UG_Initialize", mode); }
int32_t UG_Start() { return EngineTrace_Call("UG_Start"); }
int32_t UG_Stop() { return EngineTrace_Call("UG_Stop"); }
int32_t UG_Finalize() { return EngineTrace_Call("UG_Finalize"); }
