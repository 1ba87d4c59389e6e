// Support library of the engines: started first and stopped last.
#pragma once

#include <cstdint>

int32_t EngineSupport_Init();
int32_t EngineSupport_Start();        // 1 when started
int32_t EngineSupport_CheckState();   // 0 when the engines may run
int32_t EngineSupport_Stop();
int32_t EngineSupport_Term();

// Tests: the results that Start and CheckState give from now on (defaults 1 and 0).
void EngineSupport_Test_SetStart(int32_t result);
void EngineSupport_Test_SetCheckState(int32_t result);
