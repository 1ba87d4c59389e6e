// Lifecycle of the closed engine libraries (support, symbol, map-data and sound
// libraries and the engine database) in the order the service director needs.
#pragma once

#include <cstdint>

int32_t ServerMain_InitEngines(void);          // phase 0; 1 on success
int32_t ServerMain_StartEngines(void);         // phase 1; 1 on success
int32_t ServerMain_StopEngines(void);          // 0
int32_t ServerMain_TermEngines(void);          // 0
int32_t ServerMain_StopEnginesReduced(void);   // while suspended; 0
int32_t ServerMain_TermEnginesReduced(void);   // while suspended; 0
int32_t ServerMain_StopSound(void);            // suspend; 0
int32_t ServerMain_StartSound(void);           // resume; 0

// Engine database start, called by the shell before the interface starts. A
// failure is traced and reported; the program goes on without persistence.
void EDBS_Start(void);
